// The position signal 250: opens and closes positions in the book by its four kinds.

#include "strategy/runner/strategy_runner.h"

#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

bool StrategyRunner::exec_position_signal(const RunLine& line) {
    error_ = run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version").arg(code_text(line.code)));
    return false;
}

}  // namespace kavo
