// The drawing statements: on the main chart through the chart-mark log, in the panes through
// the program plot; and the values they ask to have shown.

#include "strategy/runner/strategy_runner.h"

#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

bool StrategyRunner::exec_drawing(const RunLine& line, int last_bar) {
    (void)last_bar;
    error_ = run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version").arg(code_text(line.code)));
    return false;
}

}  // namespace kavo
