#pragma once
// Averages of bar closes that both the chart and the strategy calculators draw: the chart's
// exponential average and the Bollinger band of n closes.

#include "common/result.h"
#include "common/single_math.h"
#include "marketdata/bar_table.h"

#include <cmath>

namespace kavo {

// The chart's EMA at row k of its bars (oldest first, row 0 no bar): seeded with the mean of
// (high + low + 2 close) / 4 over the n bars ending 20 bars back, then stepped over the last 20
// closes; 0 below row n + 21. A row beyond the bar table fails.
Result<float> chart_ema(const BarTable& bars, int k, int n);

// The mean of n closes and twice their population deviation.
struct CloseBand {
    float mean = 0, spread = 0;
};
// Over the closes close_at(first) to close_at(last), each divided by n even when fewer are
// given; every sum is rounded to single precision after each addition.
template <class CloseAt>
CloseBand close_band(CloseAt close_at, int first, int last, int n) {
    float sum = 0;
    for (int p = first; p <= last; ++p) sum = single(double(sum) + close_at(p));
    const float mean = single(double(sum) / n);
    float squares = 0;
    for (int p = first; p <= last; ++p) {
        const double d = double(close_at(p)) - mean;
        squares = single(double(squares) + d * d);
    }
    const float variance = single(double(squares) / n);
    return {mean, single(2.0 * std::sqrt(double(variance)))};
}

}  // namespace kavo
