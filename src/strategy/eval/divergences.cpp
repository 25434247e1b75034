#include "strategy/eval/divergences.h"

#include "common/basic_number.h"
#include "strategy/eval/calc_frame.h"

#include <array>
#include <cmath>
#include <optional>

namespace kavo {

using namespace calc;

namespace {

// These functions answer 0 where the calculators raise a run failure, so every read is checked
// before it is made: a position outside 0 to 250, a zero divisor, a store beyond the single range.
bool finite(float v) { return std::isfinite(v); }
bool fits32(long v) { return v >= INT32_MIN && v <= INT32_MAX; }

// ---- volume-price ----------------------------------------------------------------------------

template <bool kHighSide>
int16_t volume_price_divergence(const PeriodWindows& w, int window, int m) {
    if (window <= 3) return 0;
    const WindowView* found = window_of(w, window);
    if (!found) return 0;
    const WindowView& v = *found;
    const int e = kNewestPosition - m;
    if (e < 0 || e > kNewestPosition) return 0;
    const int price = kHighSide ? kHigh : kLow;
    const float start = kHighSide ? 0.0f : 9999999.0f;
    const auto beyond = [](float x, float best) { return kHighSide ? x > best : x < best; };

    // With no bar beyond the start the first peak stays at position 0, and the price is what
    // the window holds there.
    const int a = e - 14 > 0 ? e - 14 : 1;
    int z1 = 0;
    float x1 = start;
    for (int p = a; p <= e - 1; ++p) {
        const float x = v.at(p, kChange);
        if (beyond(x, x1)) x1 = x, z1 = p;
    }
    const float p1 = v.at(z1, price);

    int z2 = 0;
    float x2 = start;
    float p2 = 0;
    for (int p = z1 + 2; p <= e - 1; ++p) {
        const float x = v.at(p, kChange);
        if (beyond(x, x2)) x2 = x, z2 = p, p2 = v.at(p, price);
    }
    // Only a later peak above (trough below) the first one counts.
    if (kHighSide ? p1 >= p2 : !(p1 > p2)) x2 = start;

    const float xe = v.at(e, kChange);
    const float pe = v.at(e, price);
    const bool second = kHighSide ? x2 > 0 : x2 < start;
    if (second && beyond(x2, xe) && beyond(pe, p2) && e - z2 > 1) return 2;
    if (x2 == start && beyond(x1, xe) && beyond(pe, p1) && e - z1 > 1) return 1;
    return 0;
}

// ---- average-price ---------------------------------------------------------------------------

template <bool kHighSide>
int16_t avg_price_divergence(const PeriodWindows& w, int window, int m, int n) {
    const WindowView* found = window_of(w, window);
    if (!found) return 0;
    const WindowView& v = *found;
    if (v.count() <= 2 * n) return 0;
    // n = 0 divides by zero in the first mean; below 0 the series has no entry for the bar
    // before the tested one.
    if (n <= 0) return 0;
    const int first = kNewestPosition - 3 * n - m;
    if (m < 0 || first < 0) return 0;
    const int e = kNewestPosition - m;

    // Typical prices T(1) to T(J) of the positions first to 250.
    const int bars = 3 * n + m + 1;
    std::array<float, kPositions + 1> typical{};
    for (int j = 1; j <= bars; ++j) {
        const int p = first + j - 1;
        typical[size_t(j)] = single((double(v.at(p, kHigh)) + v.at(p, kLow) + v.at(p, kClose)) / 3.0);
        if (!finite(typical[size_t(j)])) return 0;
    }
    // cci[k] belongs to the bar of T(k + n - 1); a flat stretch repeats the value before.
    const int values = bars - n + 1;
    std::array<float, kPositions + 1> cci{};
    for (int k = 1; k <= values; ++k) {
        float sum = 0;
        for (int i = k; i <= k + n - 1; ++i) sum = single(double(sum) + typical[size_t(i)]);
        const float mean = single(double(sum) / n);
        float spread = 0;
        for (int i = k; i <= k + n - 1; ++i) spread = single(double(spread) + std::fabs(double(typical[size_t(i)]) - mean));
        const float deviation = single(double(spread) / n);
        if (!finite(sum) || !finite(mean) || !finite(spread) || !finite(deviation)) return 0;
        if (deviation == 0) {
            cci[size_t(k)] = cci[size_t(k - 1)];
            continue;
        }
        cci[size_t(k)] = single((double(typical[size_t(k + n - 1)]) - mean) / (0.015 * deviation));
        if (!finite(cci[size_t(k)])) return 0;
    }
    // T(3n + 1) is the bar e, so its value is cci[2n + 2].
    const float now = cci[size_t(2 * n + 2)];
    const float before = cci[size_t(2 * n + 1)];
    if (kHighSide) return before > now && v.at(e - 1, kHigh) < v.at(e, kHigh) ? 1 : 0;
    return before < now && v.at(e - 1, kLow) > v.at(e, kLow) ? 1 : 0;
}

// ---- indicator ---------------------------------------------------------------------------------

constexpr int kFewestBars = 40;
constexpr int kLongestRange = 71;

template <bool kHighSide>
int16_t indicator_divergence(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m, int p, int q) {
    const WindowView* found = window_of(w, window);
    if (!found) return 0;
    const WindowView& v = *found;
    const int c = v.count();
    if (c < kFewestBars) return 0;
    const int e = kNewestPosition - m;
    if (e > kNewestPosition) return 0;
    const int f = c > kLongestRange - 1 ? e - (kLongestRange - 1) : e - c + 1;

    // Seeds: the means of the first q closes and of the p closes that end with them.
    const auto mean_close = [&](int from, int length, float& mean) {
        const int to = f + q - 1;
        if (from <= to && (from < 0 || to > kNewestPosition)) return false;
        float sum = 0;
        for (int b = from; b <= to; ++b) sum = single(double(sum) + v.at(b, kClose));
        if (length == 0) return false;
        mean = single(double(sum) / length);
        return finite(sum) && finite(mean);
    };
    float slow = 0, fast = 0;
    if (!mean_close(f, q, slow) || !mean_close(f + q - p, p, fast)) return 0;

    // dif[b - f + 1] is the bar b; dif[0] the seeds' difference, the bar f - 1.
    std::array<float, kLongestRange + 1> dif{};
    dif[0] = single(double(fast) - slow);
    if (!finite(dif[0])) return 0;
    for (int b = f + q; b <= e; ++b) {
        if (b < 0 || b - f + 1 < 0 || p + 1 == 0 || q + 1 == 0) return 0;
        const double close = v.at(b, kClose);
        fast = single(((p - 1) * double(fast) + 2 * close) / (p + 1));
        slow = single(((q - 1) * double(slow) + 2 * close) / (q + 1));
        dif[size_t(b - f + 1)] = single(double(fast) - slow);
        if (!finite(fast) || !finite(slow) || !finite(dif[size_t(b - f + 1)])) return 0;
    }
    const auto dif_at = [&](int b) { return dif[size_t(b - f + 1)]; };

    // The newest swing 3 to 40 bars back: no neighbour within 5 bars beyond it, and a pull-back
    // of at least 3 % of its price among the closes of those neighbours.
    const int price = kHighSide ? kHigh : kLow;
    int s = 0;
    bool swing = false;
    for (int k = e - 3; k >= e - 40 && !swing; --k) {
        if (k < 0) return 0;
        const float extreme = v.at(k, price);
        float pull = 0;
        bool beaten = false;
        const int last = k + 5 < e ? k + 5 : e;
        for (int i = k - 5; i <= last; ++i) {
            if (i == k) continue;
            if (i < 0) return 0;
            const float other = v.at(i, price);
            if (kHighSide ? other > extreme : other < extreme) {
                beaten = true;
                break;
            }
            const float back = single(kHighSide ? double(extreme) - v.at(i, kClose) : double(v.at(i, kClose)) - extreme);
            if (back > pull) pull = back;
        }
        if (beaten) continue;
        if (extreme == 0) return 0;
        if (single(double(pull) / extreme) >= 0.03) s = k, swing = true;
    }
    if (!swing) return 0;

    const double at_swing = v.at(s, price);
    const double now = v.at(e, price);
    const double close_now = v.at(e, kClose);
    const double close_before = v.at(e - 1, kClose);
    const float rise = single(close_now - close_before);
    bool divergence = false;
    if (kHighSide) {
        divergence = at_swing < now && dif_at(s) > dif_at(e) && std::fabs(at_swing - now) / at_swing < 0.07 &&
                     now > v.at(e - 1, kHigh) && now > v.at(e - 2, kHigh) && e - s > 5 &&
                     !(rise >= 0.03 * close_before) && !(rise >= 0.02 * close_before && close_now == now);
    } else {
        divergence = at_swing > now && dif_at(s) < dif_at(e) && std::fabs(at_swing - now) / at_swing < 0.07 &&
                     now < v.at(e - 1, kLow) && now < v.at(e - 2, kLow) && e - s > 5 &&
                     !(rise <= -0.03 * close_before) && !(rise <= -0.02 * close_before && close_now == now);
    }
    if (!divergence) return 0;

    // The distance is negative when the difference line crossed to the other side on the way.
    bool one_side = true;
    for (int b = s; b <= e; ++b)
        if (kHighSide ? dif_at(b) < 0 : dif_at(b) > 0) one_side = false;
    info.second_extreme_value = float(one_side ? e - s : -(e - s));
    return 1;
}

}  // namespace

int16_t high_volume_price_divergence(const PeriodWindows& w, int window, int m) {
    return volume_price_divergence<true>(w, window, m);
}
int16_t low_volume_price_divergence(const PeriodWindows& w, int window, int m) {
    return volume_price_divergence<false>(w, window, m);
}

int16_t high_avg_price_divergence(const PeriodWindows& w, int window, int m, int n) {
    return avg_price_divergence<true>(w, window, m, n);
}
int16_t low_avg_price_divergence(const PeriodWindows& w, int window, int m, int n) {
    return avg_price_divergence<false>(w, window, m, n);
}

int16_t high_indicator_divergence(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m, int, int p, int q) {
    return indicator_divergence<true>(w, info, window, m, p, q);
}
int16_t low_indicator_divergence(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m, int, int p, int q) {
    return indicator_divergence<false>(w, info, window, m, p, q);
}

int16_t manipulation_warning(const PeriodWindows& w, int m) {
    const WindowView& v = w.long_window(LongWindow::Day);
    const int e = kNewestPosition - m;
    if (e < 0 || e > kNewestPosition) return 0;
    const double volume = v.at(e, kLongVolume);
    const double day_trade = v.at(e, kDayTradeVolume);
    if (volume < 2000 || day_trade < 200) return 0;
    const double ratio = day_trade / volume;
    if (ratio < 0.05) return 0;

    if (e - 14 < 0) return 0;
    double sum = 0;
    for (int p = e - 14; p <= e; ++p) sum += v.at(p, kLongVolume);
    if (volume < 1.25 * (sum / 15)) return 0;
    if (e < 29) return 0;

    // The extremes are whole numbers: each bar's figure rounded.
    const auto extremes = [&](int from, int plane, long& most, long& least) {
        for (int p = from; p <= e; ++p) {
            const std::optional<int32_t> whole = to_int32(v.at(p, plane));
            if (!whole) return false;
            if (p == from || *whole > most) most = *whole;
            if (p == from || *whole < least) least = *whole;
        }
        return true;
    };
    long vmax = 0, vmin = 0, tmax = 0, tmin = 0;
    if (!extremes(e - 39 < 1 ? 1 : e - 39, kLongVolume, vmax, vmin)) return 0;
    if (!extremes(e - 21, kDayTradeVolume, tmax, tmin)) return 0;
    if (vmax == vmin || tmax == tmin) return 0;
    // A span beyond 32 bits overflows the whole numbers that hold it.
    if (!fits32(vmax - vmin) || !fits32(tmax - tmin)) return 0;
    const double volume_level = (volume - double(vmin)) / double(vmax - vmin);
    const double day_trade_level = (day_trade - double(tmin)) / double(tmax - tmin);
    if (ratio >= 0.2) return 1;
    if (day_trade_level >= 0.9 && ratio >= 0.1) return 1;
    if (volume_level >= 0.8 && day_trade_level >= 0.5) return 1;
    return 0;
}

}  // namespace kavo
