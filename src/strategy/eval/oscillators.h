#pragma once
// The oscillators behind W%R, PSY, BIAS, the running volume line of fn::Obv, DMI, CCI, the
// CCI band signal and the parabolic SAR, with their levels. Each reads one period window
// (1 to 13) at the bar under evaluation and either answers one number or fills entries of
// indicator_series, which the caller reads at once. Too few bars give each calculator's fixed
// no-value fill; a window outside 1 to 13, a position or entry outside the window or the
// series, or a 16-bit overflow fails through the run's failure path, with the entries written
// until then left in place. Nothing allocates.

#include "common/result.h"
#include "strategy/runtime/indicator_stores.h"
#include "strategy/runtime/period_windows.h"

#include <cstdint>

namespace kavo {

// W%R into value1 of entries n to 250: 0 the close at the n-bar high, 100 at the low; -1 where
// the range is flat. Too few bars (c < 2n + m, or n < 1): -1 in entries 1 to 250.
Status calc_williams_r(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n);
// PSY: the share of strict rises among the last n closes, into value1 from 250 - m - 2n up.
// Too few bars: -1 at 240..250.
Status calc_psy(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n);
// BIAS: percent distance of the close from its n-bar mean, into value1 from 250 - n - m up; 0
// where the mean is not above 0. Too few bars: 100 at 240..250.
Status calc_bias(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n);
// The running sum over the window's bars of the volume weighted by where the close lies in the
// bar's range, into value1 of the bars held; a window without bars writes nothing.
Status calc_obv(const PeriodWindows& w, IndicatorStores& s, int window);
// Level of BIAS(n) at 250 - m within its values of the N bars ending there, 0 to 100; -1 for no
// value or a flat range. Sets level_max_date and level_min_date (dates on the long windows).
Result<float> bias_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int N);

// DMI: +DI, -DI, ADX and ADXR into value1..value4, aligned to end at entry 250. Too few bars
// (c < m + 2n + 70, or n < 1): 999 in all four at 240..250.
Status calc_dmi(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n);
Result<float> plus_di_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int N);
Result<float> minus_di_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int N);

// CCI of the typical price into value1, aligned to end at entry 250. Too few bars (c < m + 2n,
// or n < 1): 999 at 240..250.
Status calc_cci(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n);
Result<float> cci_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int N);

// +1 when the 9-bar CCI of the bar n back lies in the top 15 % of its last 66 values, -1 in the
// bottom 15 %, else 0. Every failure inside answers 0; writes no store.
int16_t sky_earth_signal(const PeriodWindows& w, int window, int n);

// Parabolic SAR over bars 100 to 250 into entries 100 to 251: value1 the long (sell) stop,
// value2 the short (buy-back) stop, 0 on the side not held. The bar offset is not read. Too few
// bars (c < 60): -1 in both at 240..250.
Status calc_sar(const PeriodWindows& w, IndicatorStores& s, int window, int p, float step, float limit);

}  // namespace kavo
