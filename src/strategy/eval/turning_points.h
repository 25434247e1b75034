#pragma once
// The turning-point indicator: a fixed rule set on the 5-minute bars that judges the bar two bars
// before the addressed one, with the bar after it as confirmation. It reads the 5-minute window
// whatever period the program runs on, and keeps its working values in the runtime's
// TurningPointState. All arithmetic is single precision, sums in ascending position order.

#include "common/result.h"
#include "strategy/runtime/period_windows.h"
#include "strategy/runtime/turning_point_state.h"

#include <cstdint>

namespace kavo {

// 1 (a low has formed), -1 (a high has formed) or 0 for the bar n back. Recomputes the volume
// means and the CCI cells of `state`. An n outside 0 to 226 makes the means reach outside the
// window and fails through the run's failure path, leaving `state` as it was.
Result<int16_t> turning_point_signal(const PeriodWindows& w, TurningPointState& state, int n);

// The rule set's routines on the 5-minute window `v`; positions must keep every bar they read
// inside 0 to 250.

// Whether position i is a confirmed swing high (low), judged with the bar i + 1; i from 1 to
// 248. Reads the volume means of `state`.
bool tp_top_test(const WindowView& v, const TurningPointState& state, int i);
bool tp_bottom_test(const WindowView& v, const TurningPointState& state, int i);
// The CCI of p typical prices into the cells of `state`; with p < 1 or fewer than 2p bars cells
// 201 to 250 become 999.
void tp_cci_series(const WindowView& v, TurningPointState& state, int p);
// "U", "D" or "A": an upper (then a lower) shadow of at least 0.66 of the range.
char tp_candle_letter(const WindowView& v, int i);
// "U", "D" or "A": the close against the close 20 positions earlier; "A" for i up to 20.
char tp_trend_letter(const WindowView& v, int i);
// The closes of positions max(0, i - k + 1) to i, divided by k (k >= 1) however many there are.
float tp_mean_close(const WindowView& v, int k, int i);
// The volumes of positions max(1, i - 19) (max(1, i - 9)) to i, divided by 20 (10).
float avg_volume_20(const WindowView& v, int i);
float avg_volume_10(const WindowView& v, int i);

}  // namespace kavo
