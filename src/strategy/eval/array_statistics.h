#pragma once
// Trailing mean (261), exponential average (263) and standard deviation (264) of an array over
// a range of cells, and the cross table of two arrays (198). Each writes array_result cells 1 to
// 250 from the whole token.

#include "common/result.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QStringView>

namespace kavo {

// These three catch every fault inside them and stop where it struck.
void array_mean(StrategyRuntime& rt, QStringView token);
void array_ema(StrategyRuntime& rt, QStringView token);
void array_stddev(StrategyRuntime& rt, QStringView token);
// A fault fails the run.
Status array_cross(StrategyRuntime& rt, QStringView token);

}  // namespace kavo
