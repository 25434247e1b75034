#pragma once
// A run's chart marks, read back from its action log and its price markers into the chart's
// own mark types.

#include "chart/chart_marks.h"
#include "strategy/runner/strategy_runner.h"
#include "strategy/runtime/action_log.h"
#include "strategy/runtime/program_plot.h"

#include <optional>
#include <vector>

namespace kavo {

// One record of the bar; nothing for a record that draws nothing: a colour written as no colour,
// a figure's number that is no finite one.
std::optional<BarMark> bar_mark_of_record(int bar, const ActionRecord& record);

// A pane's program figures in entry order, with the range they brought in.
FigureMark figure_of_plot_entry(const ProgramPlot& plot, const PaneFigure& entry);
PaneFigures pane_figures_of(const ProgramPlot& plot, int pane);

// The marks of bars first_bar to last_bar, bar by bar, each bar's in record order.
std::vector<BarMark> bar_marks_of_log(const ActionLog& log, int first_bar, int last_bar);

// The read-out of the main chart's series 0 to 2 (area -1) or of pane i's series 3 (i + 1) to
// 3 (i + 1) + 2 for bar `bar`: each series' name, two blanks, its row for the bar and an arrow
// when it rose or fell against the row before; hidden without such a row.
std::array<ValueReadout, 3> shown_value_readout(const ShownValueTable& table, int area, int bar, int view_last_bar);

std::vector<PriceLevelMark> price_levels_of(const std::vector<PriceMarker>& markers);

}  // namespace kavo
