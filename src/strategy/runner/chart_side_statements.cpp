// The information labels beside the main chart and the indicators of the panes.

#include "strategy/runner/strategy_runner.h"

#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

bool StrategyRunner::exec_chart_side(const RunLine& line, int last_bar) {
    (void)last_bar;
    error_ = run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version").arg(code_text(line.code)));
    return false;
}

}  // namespace kavo
