#include "strategy/eval/array_patterns.h"

#include "strategy/eval/array_fields.h"
#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

namespace {

Error not_yet() { return run_error(RunFault::NotAvailable, QStringLiteral("this array built-in is not built yet")); }

}  // namespace

Status array_divergence(StrategyRuntime&, QStringView) { return not_yet(); }
Status array_turning_points(StrategyRuntime&, QStringView) { return not_yet(); }
void consolidation_box(StrategyRuntime&, int, QStringView) {}

}  // namespace kavo
