#pragma once
// A run's chart marks, read back from its action log and its price markers into the chart's
// own mark types.

#include "chart/chart_marks.h"
#include "strategy/runner/strategy_runner.h"
#include "strategy/runtime/action_log.h"

#include <optional>
#include <vector>

namespace kavo {

// One record of the bar; nothing for a record of another type or one that does not read back.
// Text mark: "1/<colour>/<U or other>/<text>"; a "/" inside the text stays part of it.
// Bar colour: "9/<body colour>/<outline flag>/<outline colour>/<wick colour>".
std::optional<BarMark> bar_mark_of_record(int bar, const QString& record);

// The marks of bars first_bar to last_bar, bar by bar, each bar's in record order.
std::vector<BarMark> bar_marks_of_log(const ActionLog& log, int first_bar, int last_bar);

std::vector<PriceLevelMark> price_levels_of(const std::vector<PriceMarker>& markers);

}  // namespace kavo
