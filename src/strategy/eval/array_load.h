#pragma once
// fn::LoadArray: fills up to three strategy arrays with the last 250 bars of one plane of a
// period window, a running mean, an indicator series or a variable's history, by sub-code.
// fn::ArrayValue: one cell of an array.

#include "common/result.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runtime/strategy_runtime.h"

namespace kavo {

// `window` 1 to 13 from the token's period letter. Shows nothing; a field outside its limits
// fails the run.
Status load_array(StrategyRuntime& rt, int window, const payload::ArrayLoad& p);

Result<float> array_cell_value(const StrategyRuntime& rt, const payload::ArrayCell& p);

}  // namespace kavo
