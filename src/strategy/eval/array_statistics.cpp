#include "strategy/eval/array_statistics.h"

#include "strategy/eval/array_fields.h"
#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

namespace {

Error not_yet() { return run_error(RunFault::NotAvailable, QStringLiteral("this array built-in is not built yet")); }

}  // namespace

void array_mean(StrategyRuntime&, QStringView) {}
void array_ema(StrategyRuntime&, QStringView) {}
void array_stddev(StrategyRuntime&, QStringView) {}
Status array_cross(StrategyRuntime&, QStringView) { return not_yet(); }

}  // namespace kavo
