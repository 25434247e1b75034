#pragma once
// The wave points of a minute window: a wave high is a bar whose high no bar within r bars on
// either side exceeds, a wave low one whose low none undercuts. The scan runs back from the
// newest bar that has r bars after it.

#include "common/result.h"
#include "strategy/runtime/period_windows.h"

namespace kavo {

// One fact of the n-th most recent wave high (kind 1) or wave low (any other kind) with
// neighbourhood r of minute slot s (0 to 9): field 1 high, 2 low, 3 bars back from the newest
// bar, 4 volume, 5 upper shadow, 6 lower shadow, 7 change from the bar before, 8 close, 9 open,
// any other 0. Without an n-th point the answer is taken one below where the scan ran out. A
// slot outside 0 to 9, and any position read outside 0 to 250 (r < 0, a neighbourhood below
// position 0, a field read below it), fail through the run's failure path.
Result<float> nth_wave_point(const PeriodWindows& w, int s, int kind, int n, int r, int field);

}  // namespace kavo
