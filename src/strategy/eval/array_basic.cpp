#include "strategy/eval/array_basic.h"

#include "strategy/eval/array_fields.h"
#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

namespace {

Error not_yet() { return run_error(RunFault::NotAvailable, QStringLiteral("this array built-in is not built yet")); }

}  // namespace

Status sort_array(StrategyRuntime&, int, int, int, QChar, int) { return not_yet(); }
Status array_arith(StrategyRuntime&, QStringView) { return not_yet(); }
Result<float> array_range_sum(StrategyRuntime&, QStringView) { return not_yet(); }
Status shift_array(StrategyRuntime&, QStringView) { return not_yet(); }
Status array_rank(StrategyRuntime&, QStringView) { return not_yet(); }
Status fill_array(StrategyRuntime&, QStringView) { return not_yet(); }

}  // namespace kavo
