#pragma once
// The range and band values of a period window (1 to 13) at the bar under evaluation: the
// range extremes with their runner-up and where they lay, the Bollinger band, the swing points,
// the distance between two dated bars, the range amplitude and the candle figures. Too few bars
// give each function's fixed no-value answer; a window outside 1 to 13 or a position
// outside the window fails through the run's failure path.

#include "common/result.h"
#include "strategy/runtime/indicator_stores.h"
#include "strategy/runtime/period_windows.h"

namespace kavo {

// The lowest low (highest high) of the n bars ending m bars back, -1 with fewer than m + n bars
// or n < 1. Resets and fills extreme_date, second_extreme_date and second_extreme_value; on a
// minute window sets extreme_bars_ago.
Result<float> range_low(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m, int n);
Result<float> range_high(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m, int n);

// The n-bar mean of the close plus and minus two population deviations, and their distance;
// -1 with fewer than n + m bars or n < 1.
Result<float> bollinger_upper(const PeriodWindows& w, int window, int m, int n);
Result<float> bollinger_lower(const PeriodWindows& w, int window, int m, int n);
Result<float> bollinger_width(const PeriodWindows& w, int window, int m, int n);
// Both bands at every bar from n to 250 into value1 (upper) and value2 (lower); -1 in entries 1
// to 250 with too few bars. The chart's band overlay reads the same series.
Status calc_bollinger(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n);

// The newest swing high (low) of a day, week or month window before 250 - m, 0 when none, on
// a minute window or for a negative m; extreme_date becomes its date ("0" first). A swing
// candidate priced 0 fails the run, as its pull-back share would divide by 0.
Result<float> prev_swing_high(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m);
Result<float> prev_swing_low(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m);
// Bars between the bar dated the later of two dates and the one dated the earlier; 0 when one
// is not found and on minute windows.
Result<float> bar_distance(const PeriodWindows& w, int window, float first_date, float second_date);
// (highest - lowest) / lowest in percent with two decimals over the n bars ending m back; -1
// with too few bars, 0 when the lowest low is not above 0.
Result<float> range_amplitude(const PeriodWindows& w, int window, int m, int n);

// The body of the bar m back as a percent of the previous close; -1 without a previous close.
Result<float> body_percent(const PeriodWindows& w, int window, int m);
// The upper (lower) shadow of the bar m back in percent of the previous close; -1 without one.
Result<float> shadow_percent(const PeriodWindows& w, int window, int m, bool upper);
// The day window's day-trade volume of the day m back in percent of its volume, cut to two
// decimals; 0 without volume.
Result<float> day_trade_ratio(const PeriodWindows& w, int m);

}  // namespace kavo
