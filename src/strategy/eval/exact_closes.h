#pragma once
// What the exact means of a view of fixed rows read (exact_means.h), without the means: for
// those who keep it.

#include "strategy/runtime/indicator_stores.h"
#include "strategy/runtime/period_windows.h"

#include <algorithm>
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
// The sums, made at the first mean that asks.
void make_close_sums(IndicatorStores& s);

// The row of the fixed rows that the view's newest position reads, when the view is of fixed rows
// with their stride: an average ending m bars back then needs no more checks than that its
// oldest bar is a fixed row too. In line: the compiled pass asks it on every bar.
inline ExactCloses exact_closes(const WindowView& v, IndicatorStores& s) {
    const FixedRows& rows = s.fixed_rows;
    const auto address = [](const float* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::uintptr_t newest = address(v.newest());
    if (!rows.first || v.stride() != rows.stride || newest < address(rows.first) || newest > address(rows.last)) return {};
    if (s.close_sums.scale < 0) [[unlikely]] make_close_sums(s);
    const IndicatorStores::CloseSums& sums = s.close_sums;
    const uint64_t offset = newest - address(rows.first);
    const uint64_t row = (offset >> sums.row_shift) * sums.row_inverse;
    if ((offset & ((uint64_t(1) << sums.row_shift) - 1)) != 0 || row + 1 >= sums.units.size()) return {};
    const int reach = int(std::min<uint64_t>(row + 1, uint64_t(std::min(v.count(), kNewestPosition + 1))));
    return {sums.units.data() + row + 1, sums.magnitudes.data() + row + 1, sums.unit, reach};
}

}  // namespace kavo
