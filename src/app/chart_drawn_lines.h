#pragma once
// The user's lines of the chart, as the strategy value functions read them.

#include "chart/chart_cursor.h"
#include "strategy/runtime/drawn_lines.h"

namespace kavo {

DrawnLines strategy_drawn_lines(const ChartDrawnLines& chart);

}  // namespace kavo
