#pragma once
// The exact means of the closes a view of fixed rows reads, inline for the compiled pass and
// for exact_ma and exact_ma_cross alike.

#include "common/single_math.h"
#include "strategy/eval/exact_closes.h"

namespace kavo {

// exact_ma's mean of the n bars ending m bars back, for m >= 0 and n >= 1.
[[gnu::always_inline]] inline bool exact_close_mean(const ExactCloses& c, int m, int n, float& mean) {
    if (long(m) + n > c.reach || c.magnitudes[-m] - c.magnitudes[-m - n] >= kExactCloseUnits) return false;
    const double sum = double(c.units[-m] - c.units[-m - n]) * c.unit;
    mean = single(sum / n);
    return true;
}

// Whether the averages a1, b1 of the bar before and a0, b0 of this one cross, as ma_cross tells
// it (leaving equality counts, touching does not), its direction set.
[[gnu::always_inline]] inline bool averages_cross(IndicatorStores& s, float a1, float b1, float a0, float b0) {
    s.cross_direction = a1 >= b1 && a0 < b0 ? -1 : a1 <= b1 && a0 > b0 ? 1 : 0;
    return s.cross_direction != 0;
}

// exact_ma_cross with the view's closes, for m >= 0 and a, b >= 1.
[[gnu::always_inline]] inline bool exact_cross(IndicatorStores& s, const ExactCloses& c, int m, int a, int b, bool& crossed) {
    float now_a = 0, now_b = 0, before_a = 0, before_b = 0;
    if (!exact_close_mean(c, m, a, now_a) || !exact_close_mean(c, m, b, now_b) || !exact_close_mean(c, m + 1, a, before_a) ||
        !exact_close_mean(c, m + 1, b, before_b))
        return false;
    crossed = averages_cross(s, before_a, before_b, now_a, now_b);
    return true;
}

}  // namespace kavo
