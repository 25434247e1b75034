#pragma once
// Built-in 190: fills up to three strategy arrays with the last 250 bars of one plane of a
// period window, a running mean, an indicator series or a variable's history, by sub-code.
// Built-in 191: one cell of an array.

#include "common/result.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QStringView>

namespace kavo {

// `window` 1 to 13 from the token's period letter; the whole token is read. Shows nothing; a
// field outside its limits fails the run.
Status load_array(StrategyRuntime& rt, int window, QStringView token);

// Characters 4-5 the array, 6-8 the cell.
Result<float> array_cell_value(const StrategyRuntime& rt, QStringView token);

}  // namespace kavo
