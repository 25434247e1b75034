#include "strategy/eval/support_pressure.h"

#include "strategy/eval/array_fields.h"
#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

void support_pressure_lines(StrategyRuntime&, QStringView) {}

}  // namespace kavo
