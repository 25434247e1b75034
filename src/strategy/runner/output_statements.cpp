// Debug rows and their file, command files, information rows, SMS and shared values.

#include "strategy/runner/strategy_runner.h"

#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

bool StrategyRunner::exec_output(const RunLine& line, int last_bar) {
    (void)last_bar;
    error_ = run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version").arg(code_text(line.code)));
    return false;
}

}  // namespace kavo
