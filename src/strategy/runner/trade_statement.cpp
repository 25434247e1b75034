// The position actions 276, their block 277 and the price-marker line 275.

#include "strategy/runner/strategy_runner.h"

#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

bool StrategyRunner::exec_trade_statement(const QString& token, int code, int bar, int last_bar) {
    (void)token, (void)bar, (void)last_bar;
    error_ = run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version").arg(code_text(code)));
    return false;
}

bool StrategyRunner::exec_action_block(const RunLine& line, int last_bar, bool& end_pass) {
    (void)last_bar, (void)end_pass;
    error_ = run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version").arg(code_text(line.code)));
    return false;
}

}  // namespace kavo
