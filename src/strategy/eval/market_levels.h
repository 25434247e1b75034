#pragma once
// Where the bar under evaluation stands within its recent range (price, volume, day-trade
// volume, margin and short balances, foreign holdings), the short-term move from the last swing,
// the institutional sums, the accumulation and distribution figures, the money flow and the
// quotes of earlier trading days. Each answers one number; the level and range calculators also
// leave the extremes they found in range_extremes, and the accumulation line fills
// the series. A position or entry outside the window or the series, a window outside
// 1 to 13 or an integer overflow fails through the run's failure path. Nothing allocates.

#include "common/result.h"
#include "marketdata/bar_table.h"
#include "strategy/runtime/indicator_stores.h"
#include "strategy/runtime/period_windows.h"

#include <cstdint>

namespace kavo {

// Close of 250 - m within the highs and lows of the n bars ending there, 0 to 100; -1 flat.
Result<float> price_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n);
// Volume of 250 - m over the largest of the range, x 100; -1 when that is 0. Leaves the
// largest, second largest and smallest volumes with their dates or distances.
Result<float> volume_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n);
// The day window's six-bar day-trade sum ending m back within the range of single days.
Result<float> daytrade_volume_level(const PeriodWindows& w, IndicatorStores& s, int m, int n);
// Percent move of the day close m back from the last swing high or low within n bars; 0 none.
Result<float> short_term_change(const PeriodWindows& w, int m, int n);

// Net buying of the foreign investors (foreign) or investment trusts summed over the newest n
// days of the day window, the running sum a whole number after every addition.
Result<int32_t> institutional_net_sum(const PeriodWindows& w, bool foreign, int n);
Result<float> margin_level(const PeriodWindows& w, IndicatorStores& s, int m, int n);
Result<float> short_level(const PeriodWindows& w, IndicatorStores& s, int m, int n);
Result<float> foreign_holding_level(const PeriodWindows& w, IndicatorStores& s, int m, int n);

// Accumulation and distribution of the day window: the line into value1 and the day values into
// value2 of entries 2 to 250, the line lowered so that its lowest written value is 0.
Status calc_acc_dist(const PeriodWindows& w, IndicatorStores& s);
// The day value of the bar n back; 0 when it has none.
Result<float> acc_dist_volume(const PeriodWindows& w, int n);
// Level of the line at 250 - n within entries 201 to 250; -1 for a negative line or flat range.
Result<float> acc_dist_level(const PeriodWindows& w, IndicatorStores& s, int n);
// The line's last move at 250 - n as a percentage of its range over entries 201 to 250; 0 none.
Result<float> acc_dist_change(const PeriodWindows& w, IndicatorStores& s, int n);
// The strongest accumulation (mode 1) or distribution (any other mode) day value of the n days
// ending m back; -99999 or 99999 when no day has a value.
Result<float> range_max_acc_dist(const PeriodWindows& w, IndicatorStores& s, int m, int n, int mode);

// Money flow of the n bars ending m back: variant 1 the money flow index (down to 2 decimals),
// any other the close-location flow (down to 3 decimals); 0 with too few bars or no flow.
Result<float> calc_mfi(const PeriodWindows& w, int window, int m, int variant, int n);

// A field (1 open .. 5 volume, 6 change) of the bar of a minute window (4 to 13) with time
// hhmm on the trading day `days_back` days before the newest bar's; -1 when there is none.
Result<float> hist_bar_quote(const PeriodWindows& w, int days_back, int window, float bar_time, int field);
// A field of the trading day `days_back` days before the day of row `run_bar`, aggregated from
// rows 1 to run_bar of the bars (oldest first); -1 when that day is not wholly there.
Result<float> daily_quote(const BarTable& bars, int run_bar, int days_back, int field);

}  // namespace kavo
