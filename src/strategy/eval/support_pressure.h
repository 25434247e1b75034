#pragma once
// fn::SupportPressure: the support and pressure lines through the swing points of the hundred
// newest bars of the day or week window, priced at the newest bar, into array_result (support from
// cell 1, pressure from cell 101).

#include "strategy/runtime/strategy_runtime.h"

#include <QStringView>

namespace kavo {

// The whole token; catches every fault, leaving cells 1 to 250 at 0.
void support_pressure_lines(StrategyRuntime& rt, QStringView token);

}  // namespace kavo
