#pragma once
// The divergence tests of a period window (1 to 13) at the bar m back, and the day
// window's price-manipulation warning. Each catches every fault inside itself (a window
// outside 1 to 13, a position outside the window, a zero in a ratio) and answers what it had
// found by then, 0 unless stated; none fails.

#include "strategy/runtime/indicator_stores.h"
#include "strategy/runtime/period_windows.h"

#include <cstdint>

namespace kavo {

// New high (low) against the change of the earlier peaks (troughs) of the 14 bars before: 2
// against the later of two, 1 against the only one, else 0. Minute windows only.
int16_t high_volume_price_divergence(const PeriodWindows& w, int window, int m);
int16_t low_volume_price_divergence(const PeriodWindows& w, int window, int m);

// Rising high (falling low) while the n-bar CCI of the typical price fell (rose): 1, else 0.
int16_t high_avg_price_divergence(const PeriodWindows& w, int window, int m, int n);
int16_t low_avg_price_divergence(const PeriodWindows& w, int window, int m, int n);

// A higher high (lower low) than the newest swing while the difference of the p- and q-bar
// exponential averages stands lower (higher): 1, and second_extreme_value the signed distance
// to the swing; else 0 with second_extreme_value unchanged. `a` does not enter the result.
int16_t high_indicator_divergence(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m, int a, int p, int q);
int16_t low_indicator_divergence(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m, int a, int p, int q);

// 1 when the day m back's volume and day-trade volume look like a price manipulation, else 0.
int16_t manipulation_warning(const PeriodWindows& w, int m);

}  // namespace kavo
