#pragma once
// The indicator calculators: moving averages and their trends, slopes and crosses, KD, MACD,
// momentum and gaps, RSI and wRSI. Each answers one question about one period window at the bar
// under evaluation: window 1 to 13 (1 day, 2 week, 3 month, 4 to 13 the minute windows),
// bar offset m (position 250 - m), and lengths. Too few bars give a fixed no-value result; a
// window outside 1 to 13, a position outside the window or the series, or a 16-bit
// overflow fails through the run's failure path. Nothing allocates. A series calculator or an
// average cross called again with the same arguments on windows of the same non-zero generation
// reuses what the earlier call left (IndicatorStores::series_memo, cross_memo). In a run that
// fixed its rows, KD and RSI work out their output for the views of upcoming bars together and
// serve it to those bars' calls (IndicatorStores::batches).

#include "common/result.h"
#include "marketdata/bar_averages.h"
#include "marketdata/bar_table.h"
#include "strategy/runtime/indicator_stores.h"
#include "strategy/runtime/period_windows.h"

#include <cstdint>

namespace kavo {

// Window 1 to 13; the long windows hold no bars.
Result<const WindowView*> indicator_window(const PeriodWindows& windows, int window);

// Moving averages. No value: 0.
Result<int32_t> calc_avg_volume(const PeriodWindows& w, int window, int m, int n);
Result<float> calc_ma(const PeriodWindows& w, int window, int m, int n);
// The same, reusing a mean of the rows a run fixed that an earlier call of the run worked out.
Result<float> calc_ma(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n);
// The same where the rows it averages are fixed and their sum is exact, without a fault to
// tell: false when they are not.
bool exact_ma(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, float& mean);
// Seeded by the mean typical price of the n bars ending 20 bars before, then 20 smoothing steps.
Result<float> calc_ema(const PeriodWindows& w, int window, int m, int n);
Result<int16_t> ma_trend(const PeriodWindows& w, int window, int m, int n);
Result<float> ma_slope(const PeriodWindows& w, int window, int m, int n);      // 1/10000 of the earlier average
Result<float> ma_step_diff(const PeriodWindows& w, int window, int m, int n);
Result<int16_t> ema_trend(const PeriodWindows& w, int window, int m, int n);
Result<float> ema_slope(const PeriodWindows& w, int window, int m, int n);
Result<float> ema_step_diff(const PeriodWindows& w, int window, int m, int n);
// Leaving equality counts as a cross, touching does not. Sets cross_direction.
Result<bool> ma_cross(const PeriodWindows& w, IndicatorStores& s, int window, int m, int a, int b);
// The same as exact_ma does it (crossed: the cross's answer).
bool exact_ma_cross(const PeriodWindows& w, IndicatorStores& s, int window, int m, int a, int b, bool& crossed);
Result<bool> ema_cross(const PeriodWindows& w, IndicatorStores& s, int window, int m, int a, int b);
Result<int16_t> ma_cross_state(const PeriodWindows& w, int window, int m, int a, int b);

// KD: K, D, J into value1..value3 up to entry 250; too few bars: K = D = -1 at 240..250.
Status calc_kd(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n);
// b is the entry tested, 250 - m for the built-ins.
Result<bool> kd_cross(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int b);
Result<int16_t> kd_cross_state(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int b);

// MACD: DIF and signal into value1, value2; too few bars: 100 and -100 at 240..250.
// sig the signal length, fast and slow the EMA lengths.
Status calc_macd(const PeriodWindows& w, IndicatorStores& s, int window, int m, int sig, int fast, int slow);
Result<bool> macd_cross(const PeriodWindows& w, IndicatorStores& s, int window, int m, int sig, int fast, int slow, int b);
Result<int16_t> macd_cross_state(const PeriodWindows& w, IndicatorStores& s, int window, int m, int sig, int fast, int slow,
                                 int b);
// Level of DIF within the DIF and signal values of the last N bars, 0 to 100; -1 no value.
Result<float> macd_fast_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int sig, int fast, int slow,
                              int N);

// Momentum over n bars and its k-bar average into value1, value2; no value: 100 and -100.
Status calc_mtm(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int k);
Result<bool> mtm_cross(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int k, int b);
Result<int16_t> mtm_cross_state(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int k, int b);
Result<float> mtm_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int k, int N);
// +1 the bar's low above the previous high, -1 its high below the previous low, else 0.
Result<int16_t> gap_type(const PeriodWindows& w, int window, int m);

// RSI (first means of close differences, then smoothing over the change plane) and wRSI (seeds
// 0.5 at position 180 - m - 2n) into value1; too few bars: -1 at 240..250.
Status calc_rsi(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n);
Status calc_wrsi(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n);

}  // namespace kavo
