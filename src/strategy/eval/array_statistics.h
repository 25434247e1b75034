#pragma once
// Trailing mean (fn::ArrayMean), exponential average (fn::ArrayEma) and standard deviation
// (fn::ArrayStdDev) of an array over a range of cells, and the cross table of two arrays
// (fn::ArrayCross). Each writes array_result cells 1 to 250 from its token's decoded payload.

#include "common/result.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runtime/strategy_runtime.h"

namespace kavo {

// These three catch every fault inside them and stop where it struck.
void array_mean(StrategyRuntime& rt, const payload::ArrayRangeValue& p);
void array_ema(StrategyRuntime& rt, const payload::ArrayRangeValue& p);
void array_stddev(StrategyRuntime& rt, const payload::ArrayRangeValue& p);
// A fault fails the run.
Status array_cross(StrategyRuntime& rt, const payload::ArrayPairFields& p);

}  // namespace kavo
