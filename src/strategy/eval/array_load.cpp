#include "strategy/eval/array_load.h"

#include "strategy/eval/array_fields.h"
#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

namespace {

Error not_yet() { return run_error(RunFault::NotAvailable, QStringLiteral("this array built-in is not built yet")); }

}  // namespace

Status load_array(StrategyRuntime&, int, QStringView) { return not_yet(); }

Result<float> array_cell_value(const StrategyRuntime&, QStringView) { return not_yet(); }

}  // namespace kavo
