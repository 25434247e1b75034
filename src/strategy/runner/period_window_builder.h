#pragma once
// Fills the minute windows of a runtime for the bar being executed, from the five-minute base
// bars. Each used period's bars are folded once into a series, so that a window is a view into
// it: the period bars before the one that holds the current base bar, then that one as far as
// the current base bar goes.

#include "marketdata/bar_table.h"
#include "marketdata/period_boundaries.h"
#include "strategy/runtime/period_windows.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kavo {

using PeriodMask = std::array<bool, kMinuteSlots>;  // slot 0 (5 minutes) to 9 (300 minutes)

// The starts of each period's bars in the back-test's session: for period index 3 to 11 the
// times (hhmm) of the first five-minute bar of each period bar.
using BacktestPeriodStarts = std::array<std::vector<int16_t>, kLastPeriod + 1>;

class PeriodWindowBuilder {
public:
    // The main window: first-bar and label lists from the product's boundaries.
    PeriodWindowBuilder(const BarTable& base_bars, const DayIndex& day_index, const PeriodBoundaries& boundaries);
    // The back-test window: its own first-bar lists, labels are the newest bar's time, no floors.
    PeriodWindowBuilder(const BarTable& base_bars, const BacktestPeriodStarts& starts);

    // Base rows from `first_row` on may differ from what was folded (1 after a load, the last
    // row after a live tick).
    void base_bars_changed(int first_row);

    // The windows of the periods in `mask` at the bar of `bar_date` and `bar_time`; the others
    // get count 0. `run_bar_number` is 1 on a run's first bar; `program_period` the program's
    // period index 2 to 11.
    void build(PeriodWindows& windows, const PeriodMask& mask, float bar_date, float bar_time, int run_bar_number,
               int program_period);
};

}  // namespace kavo
