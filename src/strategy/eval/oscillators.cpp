#include "strategy/eval/oscillators.h"

#include "strategy/eval/calc_frame.h"

#include "common/basic_number.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace kavo {

using namespace calc;

namespace {

using Series = std::array<IndicatorPoint, kSeriesLast + 1>;

// Level of one line at entry 250 - m among its values of the N entries ending there, the dates
// of the extremes on the long windows.
template <class Line>
Result<float> line_level(const WindowView& v, IndicatorStores& s, int window, int m, int N, float sentinel, Line line) {
    RangeExtremeInfo& info = s.range_extremes;
    info.level_max_date = QStringLiteral("0");
    info.level_min_date = QStringLiteral("0");
    KAVO_SUM16(j, 250L - m);
    if (!entry_ok(j)) return entry_error(j);
    const float now = line(s.point(j));
    if (now == sentinel) return -1.0f;
    KAVO_SUM16(first, long(j) - N + 1);
    if (first < 0) return entry_error(first);
    float high = -9999, low = 9999;
    int high_at = -1, low_at = -1;
    for (int e = first; e <= j; ++e) {
        const float x = line(s.point(e));
        if (x > high) high = x, high_at = e;
        if (x < low) low = x, low_at = e;
    }
    if (window <= 3) {
        // Entry 251 has no bar whose date could be read; only the last entry scanned can be it.
        if (high_at > kNewestPosition || low_at > kNewestPosition) return position_error(kSeriesLast);
        if (high_at >= 0) info.level_max_date = single_text(v.at(high_at, kDate));
        if (low_at >= 0) info.level_min_date = single_text(v.at(low_at, kDate));
    }
    if (high == low) return -1.0f;
    return single((double(now) - low) / (double(high) - low) * 100.0);
}

// A level function: the line's calculator run N bars deeper, so that the N entries ending at
// 250 - m hold values, then the line's level there.
template <class Line, class RunDeeper>
Result<float> level_after(const PeriodWindows& w, IndicatorStores& s, int window, int m, int N, float sentinel, Line line,
                          RunDeeper run) {
    KAVO_WINDOW(v, w, window);
    KAVO_SUM16(deeper, long(m) + N);
    if (const Status done = run(deeper); !done.ok()) return done.failure();
    return line_level(v, s, window, m, N, sentinel, line);
}

// ---- W%R ----------------------------------------------------------------------------------

// The running extremes of the n positions ending at each position from n on, taken from blocks
// of n positions from position 1: the window ending at e is the tail of one block and the head
// of the next. A NaN never replaces an extreme, so it enters as the scan's start value; only the
// values reach the result (a zero low's sign cannot show in W%R), so any of equal values will do.
Status williams_run(const WindowView& v, IndicatorStores& s, int m, int n) {
    KAVO_SUM16(need, 2L * n + m);
    Series& series = s.series();
    if (n <= 0 || v.count() < need) {
        for (int e = 1; e <= kNewestPosition; ++e) series[size_t(e)].value1 = -1;
        return {};
    }
    if (n > kNewestPosition) return {};
    constexpr float kHighStart = 0, kLowStart = 999999;
    std::array<float, kPositions> high_head, low_head, high_tail, low_tail;
    for (int p = 1, in_block = 0; p <= kNewestPosition; ++p, in_block = in_block + 1 == n ? 0 : in_block + 1) {
        const float h = v.at(p, kHigh), l = v.at(p, kLow);
        const float hv = h == h ? h : kHighStart, lv = l == l ? l : kLowStart;
        high_head[size_t(p)] = in_block == 0 ? hv : std::max(high_head[size_t(p - 1)], hv);
        low_head[size_t(p)] = in_block == 0 ? lv : std::min(low_head[size_t(p - 1)], lv);
    }
    for (int p = kNewestPosition; p >= 1; --p) {
        const float h = v.at(p, kHigh), l = v.at(p, kLow);
        const float hv = h == h ? h : kHighStart, lv = l == l ? l : kLowStart;
        const bool block_end = p == kNewestPosition || p % n == 0;
        high_tail[size_t(p)] = block_end ? hv : std::max(high_tail[size_t(p + 1)], hv);
        low_tail[size_t(p)] = block_end ? lv : std::min(low_tail[size_t(p + 1)], lv);
    }
    for (int e = n; e <= kNewestPosition; ++e) {
        const int from = e - n + 1;
        const bool whole_block = (from - 1) % n == 0;
        const float top = whole_block ? high_head[size_t(e)] : std::max(high_tail[size_t(from)], high_head[size_t(e)]);
        const float bottom = whole_block ? low_head[size_t(e)] : std::min(low_tail[size_t(from)], low_head[size_t(e)]);
        const float high = top > kHighStart ? top : kHighStart;
        const float low = bottom < kLowStart ? bottom : kLowStart;
        series[size_t(e)].value1 =
            high != low ? single((double(high) - v.at(e, kClose)) / (double(high) - low) * 100.0) : -1.0f;
    }
    return {};
}

// ---- PSY ----------------------------------------------------------------------------------

// The rises of the n closes ending at each position, counted as the window slides.
Status psy_run(const WindowView& v, IndicatorStores& s, int m, int n) {
    KAVO_SUM16(need, long(m) + 2L * n);
    if (n <= 0 || v.count() < need) {
        fill_tail(s, -1, nullptr);
        return {};
    }
    KAVO_SUM16(start, 250L - need);
    const int t = start == 0 ? 1 : start;
    if (t > kNewestPosition) return {};
    if (t - n < 0) return position_error(t - n);
    std::array<uint8_t, kPositions> rise{};
    const int from = t - n + 1;
    for (int j = from; j <= kNewestPosition; ++j)
        rise[size_t(j)] = single(double(v.at(j, kClose)) - v.at(j - 1, kClose)) > 0;
    int k = 0;
    for (int j = from; j < t; ++j) k += rise[size_t(j)];
    const double len = n;
    Series& series = s.series();
    for (int i = t; i <= kNewestPosition; ++i) {
        k += rise[size_t(i)];
        series[size_t(i)].value1 = single(double(k) / len * 100.0);
        k -= rise[size_t(i - n + 1)];
    }
    return {};
}

// ---- BIAS ---------------------------------------------------------------------------------

Status bias_run(const WindowView& v, IndicatorStores& s, int m, int n) {
    KAVO_SUM16(need, 2L * n + m);
    Series& series = s.series();
    if (n <= 0 || v.count() < need) {
        fill_tail(s, 100, nullptr);
        return {};
    }
    KAVO_SUM16(e, 251L - need);
    KAVO_SUM16(f, long(e) + n - 1);
    if (f > kNewestPosition) return position_error(std::max(e, kNewestPosition + 1));
    const double len = float(n);
    float sum = 0;
    for (int p = e; p <= f; ++p) sum = raw(double(sum) + v.at(p, kClose));
    auto bias_at = [&](int i) {
        const float mean = raw(double(sum) / len);
        series[size_t(i)].value1 = mean > 0 ? single((double(v.at(i, kClose)) - mean) / mean * 100.0) : 0.0f;
    };
    bias_at(f);
    for (int i = f + 1; i <= kNewestPosition; ++i) {
        sum = raw(double(sum) + v.at(i, kClose) - v.at(i - n, kClose));
        bias_at(i);
    }
    return {};
}

// ---- the running line of fn::Obv ------------------------------------------------------------

Status obv_run(const WindowView& v, IndicatorStores& s, int window) {
    const int volume = volume_plane(window);
    float sum = 0;
    Series& series = s.series();
    for (int i = kPositions - v.count(); i <= kNewestPosition; ++i) {
        const double high = v.at(i, kHigh), low = v.at(i, kLow), close = v.at(i, kClose);
        if (raw(high - low) != 0)
            sum = raw(double(sum) + ((close - low) - (high - close)) / (high - low) * v.at(i, volume));
        series[size_t(i)].value1 = canon(sum);
    }
    return {};
}

// ---- DMI ----------------------------------------------------------------------------------

constexpr int kMovementRows = 850;  // the last row of the movement table

// The first row of the movement table belongs to position st; with st = 1 or 2 the aligned
// block reaches down into entries 0 to n, whose earlier values the call itself reads (the ADX
// seed in entry 0, the ADXR of the first n entries), so a repeat would not give the same series.
bool dmi_repeats_alike(const WindowView& v, int m, int n) {
    const long need = long(m) + 2L * n + 70;
    return n <= 0 || v.count() < need || 250 - need > 2;
}

Status dmi_run(const WindowView& v, IndicatorStores& s, int m, int n) {
    KAVO_SUM16(need, long(m) + 2L * n + 70);
    Series& series = s.series();
    if (n <= 0 || v.count() < need) {
        for (int e = 240; e <= kNewestPosition; ++e) series[size_t(e)] = {999, 999, 999, 999};
        return {};
    }
    KAVO_SUM16(start, 250L - need);
    const int st = start == 0 ? 1 : start;
    KAVO_SUM16(last_row, 252L - st);
    // The first averages read rows 1 to n of the table.
    if (n > kMovementRows)
        return run_error(RunFault::Subscript,
                         QStringLiteral("movement row %1 outside 0 to %2").arg(kMovementRows + 1).arg(kMovementRows));
    // Rows 0 and 1 stay 0; rows above 251 are never filled, and adding their 0 to a sum that
    // started at +0 changes nothing, so they are left out.
    std::array<float, kPositions + 1> plus{}, minus{}, range{};
    for (int p = st; p <= kNewestPosition; ++p) {
        const size_t r = size_t(p - st + 2);
        const float high = v.at(p, kHigh), low = v.at(p, kLow);
        const double high_before = v.at(p - 1, kHigh), low_before = v.at(p - 1, kLow);
        const double close_before = v.at(p - 1, kClose);
        float up = single(high - high_before);
        if (up < 0) up = 0;
        float down = single(low_before - low);
        if (down < 0) down = 0;
        if (up < down) up = 0;
        if (down < up) down = 0;
        float tr = single(double(high) - low);
        const float to_high = single(std::fabs(high - close_before));
        if (to_high > tr) tr = to_high;
        const float to_low = single(std::fabs(low - close_before));
        if (to_low > tr) tr = to_low;
        plus[r] = up;
        minus[r] = down;
        range[r] = tr;
    }
    const double len = float(n), rest = float(n - 1);
    float sum_plus = 0, sum_minus = 0, sum_range = 0;
    for (int r = 1; r <= std::min(n, kPositions); ++r) {
        sum_plus += plus[size_t(r)];
        sum_minus += minus[size_t(r)];
        sum_range += range[size_t(r)];
    }
    series[1].value1 = single(sum_plus / len);
    series[1].value2 = single(sum_minus / len);
    series[1].value3 = single(sum_range / len);
    for (int r = n + 1; r <= last_row; ++r) {
        const IndicatorPoint& before = series[size_t(r - n)];
        IndicatorPoint& cur = series[size_t(r - n + 1)];
        cur.value1 = single((rest * before.value1 + plus[size_t(r)]) / len);
        cur.value2 = single((rest * before.value2 + minus[size_t(r)]) / len);
        cur.value3 = single((rest * before.value3 + range[size_t(r)]) / len);
    }
    KAVO_SUM16(built, long(last_row) - n + 1);
    for (int h = 1; h <= built; ++h) {
        IndicatorPoint& cur = series[size_t(h)];
        if (cur.value3 != 0) {
            cur.value1 = single(double(cur.value1) / cur.value3 * 100.0);
            cur.value2 = single(double(cur.value2) / cur.value3 * 100.0);
        } else {
            cur.value1 = 0;
            cur.value2 = 0;
        }
        const double plus_di = cur.value1, minus_di = cur.value2;
        const float dx = plus_di == 0 && minus_di == 0
                             ? 0.0f
                             : single(std::fabs(plus_di - minus_di) / (plus_di + minus_di) * 100.0);
        cur.value3 = single((rest * series[size_t(h - 1)].value3 + dx) / len);
        if (h > n) cur.value4 = single((double(series[size_t(h - n)].value3) + cur.value3) / 2.0);
    }
    if (built >= 1)
        std::memmove(&series[size_t(kPositions - built)], &series[1], size_t(built) * sizeof(IndicatorPoint));
    return {};
}

// ---- CCI ----------------------------------------------------------------------------------

Status cci_run(const WindowView& v, IndicatorStores& s, int m, int n) {
    KAVO_SUM16(need, long(m) + 2L * n);
    Series& series = s.series();
    if (n <= 0 || v.count() < need) {
        fill_tail(s, 999, nullptr);
        return {};
    }
    KAVO_SUM16(start, 250L - need);
    const int d = start == 0 ? 1 : start;
    for (int p = d; p <= kNewestPosition; ++p)
        series[size_t(p - d + 1)].value1 =
            single((double(v.at(p, kLow)) + v.at(p, kHigh) + v.at(p, kClose)) / double(3.0f));
    KAVO_SUM16(filled, 251L - d);
    KAVO_SUM16(windows, long(filled) - n + 1);
    const double len = float(n);
    for (int j = 1; j <= windows; ++j) {
        const int end = j + n - 1;
        float sum = 0;
        for (int k = j; k <= end; ++k) sum += series[size_t(k)].value1;
        const float mean = raw(double(sum) / len);
        float deviation = 0;
        for (int k = j; k <= end; ++k)
            deviation = raw(double(deviation) + std::fabs(double(series[size_t(k)].value1) - mean));
        const float md = raw(double(deviation) / len);
        const float newest = series[size_t(end)].value1;
        series[size_t(j)].value1 =
            md != 0 ? single((double(newest) - mean) / (double(md) * 0.015)) : series[size_t(j - 1)].value1;
    }
    for (int h = windows; h >= 1; --h) series[size_t(250 - windows + h)].value1 = series[size_t(h)].value1;
    return {};
}

// ---- parabolic SAR --------------------------------------------------------------------------

float highest_high(const WindowView& v, int from, int to) {
    float top = -9999;
    for (int j = from; j <= to; ++j)
        if (v.at(j, kHigh) > top) top = v.at(j, kHigh);
    return top;
}
float lowest_low(const WindowView& v, int from, int to) {
    float bottom = 9999;
    for (int j = from; j <= to; ++j)
        if (v.at(j, kLow) < bottom) bottom = v.at(j, kLow);
    return bottom;
}

Status sar_run(const WindowView& v, IndicatorStores& s, int p, float step, float limit) {
    Series& series = s.series();
    if (v.count() < 60) {
        const float none = -1;
        fill_tail(s, -1, &none);
        return {};
    }
    KAVO_SUM16(first, 101L - p);
    if (!positions_ok(first, first)) return position_error(first);
    float af = step;
    // A rise over the lookback starts short; a fall, no change or no number starts long.
    bool is_long = !(single(double(v.at(first, kClose)) - v.at(100, kClose)) < 0);
    float extreme = 0;  // the long side's highest high, or the short side's lowest low
    if (!is_long) {
        const float stop = highest_high(v, first, 100);
        series[100].value1 = 0;
        series[100].value2 = stop;
        extreme = v.at(100, kLow);
        series[101].value1 = 0;
        series[101].value2 = single(double(stop) - (double(stop) - extreme) * af);
    } else {
        const float stop = lowest_low(v, first, 100);
        series[100].value1 = stop;
        series[100].value2 = 0;
        extreme = v.at(100, kHigh);
        series[101].value1 = single(double(stop) + (double(extreme) - stop) * af);
        series[101].value2 = 0;
    }
    for (int k = 101; k <= kNewestPosition; ++k) {
        IndicatorPoint& cur = series[size_t(k)];
        const float high = v.at(k, kHigh), low = v.at(k, kLow);
        bool reversed = false;
        if (is_long && low <= cur.value1) {
            cur.value2 = highest_high(v, k - p + 1, k);
            af = step;
            extreme = low;
            is_long = false;
            reversed = true;
        } else if (!is_long && high >= cur.value2) {
            cur.value1 = lowest_low(v, k - p + 1, k);
            af = step;
            extreme = high;
            is_long = true;
            reversed = true;
        }
        // The factor grows only with a new extreme, never on the bar that reversed.
        if (!reversed && (is_long ? high > extreme : low < extreme)) {
            extreme = is_long ? high : low;
            af = single(double(af) + step);
            if (af > limit) af = limit;
        }
        IndicatorPoint& next = series[size_t(k + 1)];
        if (is_long) {
            next.value1 = single(double(cur.value1) + (double(extreme) - cur.value1) * af);
            next.value2 = 0;
        } else {
            next.value2 = single(double(cur.value2) - (double(cur.value2) - extreme) * af);
            next.value1 = 0;
        }
    }
    return {};
}

}  // namespace

Status calc_williams_r(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    return memoised_series(s, memo_key(kWilliamsR, w, window, {m, n, 0, 0}), [&] { return williams_run(v, s, m, n); });
}

Status calc_psy(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    return memoised_series(s, memo_key(kPsy, w, window, {m, n, 0, 0}), [&] { return psy_run(v, s, m, n); });
}

Status calc_bias(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    return memoised_series(s, memo_key(kBias, w, window, {m, n, 0, 0}), [&] { return bias_run(v, s, m, n); });
}

Status calc_obv(const PeriodWindows& w, IndicatorStores& s, int window) {
    KAVO_WINDOW(v, w, window);
    return memoised_series(s, memo_key(kObv, w, window, {0, 0, 0, 0}), [&] { return obv_run(v, s, window); });
}

Result<float> bias_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int N) {
    return level_after(w, s, window, m, N, 100, first_value, [&](int deeper) { return calc_bias(w, s, window, deeper, n); });
}

Status calc_dmi(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    const CalcMemo key = dmi_repeats_alike(v, m, n) ? memo_key(kDmi, w, window, {m, n, 0, 0}) : CalcMemo{};
    return memoised_series(s, key, [&] { return dmi_run(v, s, m, n); });
}

Result<float> plus_di_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int N) {
    return level_after(w, s, window, m, N, 999, first_value, [&](int deeper) { return calc_dmi(w, s, window, deeper, n); });
}

Result<float> minus_di_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int N) {
    return level_after(w, s, window, m, N, 999, second_value, [&](int deeper) { return calc_dmi(w, s, window, deeper, n); });
}

Status calc_cci(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    return memoised_series(s, memo_key(kCci, w, window, {m, n, 0, 0}), [&] { return cci_run(v, s, m, n); });
}

Result<float> cci_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int N) {
    return level_after(w, s, window, m, N, 999, first_value, [&](int deeper) { return calc_cci(w, s, window, deeper, n); });
}

// A value beyond the single range, or one that is no number, is the floating-point fault that
// ends the signal with 0.
int16_t sky_earth_signal(const PeriodWindows& w, int window, int n) {
    const WindowView* found = window_of(w, window);
    if (!found) return 0;
    const WindowView& v = *found;
    // Bars 171 - n to 250 - n.
    if (n < 0 || n > 171) return 0;
    constexpr int kPoints = 80, kSpan = 9, kValues = kPoints - kSpan + 1;
    std::array<float, kPoints + 1> p{};
    for (int k = 1; k <= kPoints; ++k) {
        const int j = 170 - n + k;
        p[size_t(k)] = single((double(v.at(j, kLow)) + v.at(j, kHigh) + v.at(j, kClose)) / double(3.0f));
        if (!std::isfinite(p[size_t(k)])) return 0;
    }
    for (int t = 1; t <= kValues; ++t) {
        float sum = 0;
        for (int i = t; i < t + kSpan; ++i) sum += p[size_t(i)];
        const float mean = single(double(sum) / 9.0);
        float spread = 0;
        for (int i = t; i < t + kSpan; ++i) spread = single(double(spread) + std::fabs(double(p[size_t(i)]) - mean));
        const float dev = single(double(spread) / 9.0);
        if (!std::isfinite(sum) || !std::isfinite(spread)) return 0;
        if (dev == 0) {
            p[size_t(t)] = p[size_t(t - 1)];
            continue;
        }
        p[size_t(t)] = single((double(p[size_t(t + kSpan - 1)]) - mean) / (double(dev) * 0.015));
        if (!std::isfinite(p[size_t(t)])) return 0;
    }
    float hi = -99999, lo = 99999;
    for (int t = 7; t <= kValues; ++t) {
        if (p[size_t(t)] > hi) hi = p[size_t(t)];
        if (p[size_t(t)] < lo) lo = p[size_t(t)];
    }
    const float span = single(double(hi) - lo);
    const float upper = single(double(hi) - double(span) * 0.15);
    const float lower = single(double(span) * 0.15 + lo);
    if (!std::isfinite(span) || !std::isfinite(upper) || !std::isfinite(lower)) return 0;
    const float newest = p[size_t(kValues)];
    if (newest > upper) return 1;
    if (newest < lower) return -1;
    return 0;
}

Status calc_sar(const PeriodWindows& w, IndicatorStores& s, int window, int p, float step, float limit) {
    KAVO_WINDOW(v, w, window);
    return memoised_series(s, memo_key(kSar, w, window, {p, std::bit_cast<int>(step), std::bit_cast<int>(limit), 0}),
                           [&] { return sar_run(v, s, p, step, limit); });
}

}  // namespace kavo
