#pragma once
// What the exact means of a view of fixed rows read (exact_means.h), without the means: for
// those who keep it.

#include "strategy/runtime/indicator_stores.h"
#include "strategy/runtime/period_windows.h"

#include <cstdint>

namespace kavo {

// A sum of closes is exact while their magnitudes add up to less than 2^24 units.
inline constexpr int64_t kExactCloseUnits = int64_t(1) << 24;
// What exact_ma reads of one view, found once for every average asked of it while neither the
// view nor the fixed rows change: the closes' sums up to the row of its newest position.
struct ExactCloses {
    const int64_t* units = nullptr;  // entry -m: the sum up to the row m bars back, in `unit`s
    const int64_t* magnitudes = nullptr;
    double unit = 1;
    int reach = 0;  // the most bars from the newest back that are held fixed rows; 0 for none
};
ExactCloses exact_closes(const WindowView& v, IndicatorStores& s);

}  // namespace kavo
