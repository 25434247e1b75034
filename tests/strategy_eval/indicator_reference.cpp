// A copy of the indicator calculators before they were made fast; do not optimise it.
#include "indicator_reference.h"

#include "common/basic_number.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace kavo::reference {

namespace {

// Plane numbers within one window position. Plane 5 serves two readings: calc_avg_volume takes it
// as the volume of windows 1 to 3, and calc_rsi takes it as the bar's change.
constexpr int kHigh = 2;
constexpr int kLow = 3;
constexpr int kClose = 4;
constexpr int kChange = 5;
constexpr int kMinuteVolume = 7;
constexpr int kLongVolume = 5;
constexpr int kDate = 0;

Error position_error(int position) {
    return run_error(RunFault::Subscript, QStringLiteral("window position %1 outside 0 to 250").arg(position));
}
Error entry_error(int entry) {
    return run_error(RunFault::Subscript, QStringLiteral("series entry %1 outside 0 to 251").arg(entry));
}
Error overflow_error() { return run_error(RunFault::Overflow, QStringLiteral("bar offset or length beyond 16 bits")); }

bool fits16(long v) { return v >= INT16_MIN && v <= INT16_MAX; }
// Tests the low end of lo and the high end of hi, so it covers the whole range only when lo <= hi.
// Callers run it before they read any position.
bool positions_ok(int lo, int hi) { return lo >= 0 && hi <= kNewestPosition; }
// The series has one entry more than the window has positions: 251 is a valid entry but not a
// valid position. That is why series_level clamps an entry to kNewestPosition before it reads a
// date.
bool entry_ok(int e) { return e >= 0 && e <= kSeriesLast; }

// Lengths and offsets are 16-bit; a sum that leaves 16 bits is the run's overflow.
#define KAVO_REF_SUM16(var, expr)                     \
    const long var##_wide = long(expr);               \
    if (!fits16(var##_wide)) return overflow_error(); \
    const int var = int(var##_wide)

// Expands to several statements with an early return, so it belongs in the body of a function
// whose result can carry a failure, not under an unbraced if. The name becomes a reference into
// `windows`, which must outlive its use.
#define KAVO_REF_WINDOW(var, windows, code)                        \
    auto var##_found = reference::indicator_window(windows, code); \
    if (!var##_found.ok()) return var##_found.failure();           \
    const WindowView& var = **var##_found

// The sum is kept in single precision and runs from oldest to newest, while the division is done
// in double and rounded once. Another order or a wider sum could change the last bit, and the
// comparison is by bits.
float simple_mean(const WindowView& v, int lo, int hi, int n) {
    float sum = 0;
    for (int p = lo; p <= hi; ++p) sum += v.at(p, kClose);
    return to_single(double(sum) / n);
}

// Marks the newest eleven entries as having no value. A null v2 leaves value2 as it was, and
// entries below 240 and entry 251 keep what an earlier calculator left there.
void fill_tail(IndicatorStores& s, float v1, const float* v2) {
    for (int e = 240; e <= 250; ++e) {
        s.series()[size_t(e)].value1 = v1;
        if (v2) s.series()[size_t(e)].value2 = *v2;
    }
}

// Sliding extremes of n positions, identical in value to the scan from 0 (highs) and 999999
// (lows) with strict comparisons: only the values reach the result, never their positions.
class SlidingExtreme {
public:
    explicit SlidingExtreme(bool max) : max_(max) {}
    // Discards from the back the values the new one makes irrelevant, so the front holds the
    // extreme. For highs, pushing 5, 3, 4 leaves 5, 4: the 3 can no longer be the maximum while
    // the newer 4 is in range. Equal values are replaced by the newer one, which stays in range
    // longer.
    void push(int position, float v) {
        while (size_ > 0 && (max_ ? values_[back()] <= v : values_[back()] >= v)) --size_;
        const int slot = (head_ + size_) & kMask;
        positions_[size_t(slot)] = int16_t(position);
        values_[size_t(slot)] = v;
        ++size_;
    }
    // Positions are pushed in rising order, so the expired ones are all at the front and the loop
    // can stop at the first live one.
    void drop_before(int position) {
        while (size_ > 0 && positions_[size_t(head_)] < position) {
            head_ = (head_ + 1) & kMask;
            --size_;
        }
    }
    // Needs at least one live position. calc_kd ensures this by pushing bar i before it drops
    // anything older than i - n + 1, with n at least 1.
    float value() const { return values_[size_t(head_)]; }

private:
    static constexpr int kSlots = 256;  // at least 251 live positions; a power of two to wrap cheaply
    static constexpr int kMask = kSlots - 1;
    size_t back() const { return size_t((head_ + size_ - 1) & kMask); }
    bool max_;
    int head_ = 0;
    int size_ = 0;
    std::array<int16_t, kSlots> positions_{};
    std::array<float, kSlots> values_{};
};

// Finds a cross by asking calc for both lengths at offset m and again one bar earlier. The two
// earlier values may be equal, the two current ones may not: 10 and 10 followed by 9 and 10 is a
// downward cross, -1, while 10 and 10 followed by 10 and 10 is none.
template <class Calc>
Result<bool> cross_of(IndicatorStores& s, int m, int a, int b, Calc calc) {
    // Computed before the first calc, so m = 32767 gives the overflow error whatever the averages
    // would have been.
    KAVO_REF_SUM16(before, m + 1);
    auto a0 = calc(m, a);
    if (!a0.ok()) return a0.failure();
    auto b0 = calc(m, b);
    if (!b0.ok()) return b0.failure();
    auto a1 = calc(before, a);
    if (!a1.ok()) return a1.failure();
    auto b1 = calc(before, b);
    if (!b1.ok()) return b1.failure();
    // Reset only once all four values are there; a call that fails on the way leaves the direction
    // of the previous call in place.
    s.cross_direction = 0;
    if (*a1 >= *b1 && *a0 < *b0) {
        s.cross_direction = -1;
        return true;
    }
    if (*a1 <= *b1 && *a0 > *b0) {
        s.cross_direction = 1;
        return true;
    }
    return false;
}

// The cross of two lines of the series at entry b; `no_value` excludes the line's sentinel.
template <class First, class Second, class Valid>
Result<bool> series_cross(IndicatorStores& s, int b, First first, Second second, Valid valid) {
    // Entry 0 exists but has no predecessor to compare with, so b must be at least 1. The error
    // comes before the direction is reset.
    if (!entry_ok(b) || b < 1) return entry_error(b);
    const IndicatorPoint& now = s.series()[size_t(b)];
    const IndicatorPoint& prev = s.series()[size_t(b - 1)];
    s.cross_direction = 0;
    // The sentinel test applies to the newer entry; the earlier one takes part with whatever value
    // it holds.
    if (first(prev) >= second(prev) && first(now) < second(now) && valid(now)) {
        s.cross_direction = -1;
        return true;
    }
    if (first(prev) <= second(prev) && first(now) > second(now) && valid(now)) {
        s.cross_direction = 1;
        return true;
    }
    return false;
}

// Gives the side on which the first line lies at entry b: 1 above, -1 below, 0 when equal or when
// the entry holds no value. The stores are not changed, so cross_direction keeps its earlier
// setting.
template <class First, class Second, class Valid>
Result<int16_t> series_state(const IndicatorStores& s, int b, First first, Second second, Valid valid) {
    if (!entry_ok(b)) return entry_error(b);
    const IndicatorPoint& now = s.series()[size_t(b)];
    if (!valid(now)) return int16_t(0);
    if (first(now) > second(now)) return int16_t(1);
    if (first(now) < second(now)) return int16_t(-1);
    return int16_t(0);
}

// Level of entry j's first value within both values of entries j - N + 1 to j.
Result<float> series_level(const WindowView& v, IndicatorStores& s, int code, int m, int N, float sentinel) {
    // The dates are set to "0" before any check, so every early return, error or not, leaves them
    // at "0" rather than at the dates of a previous call.
    RangeExtremeInfo& info = s.range_extremes;
    info.level_max_date = QStringLiteral("0");
    info.level_min_date = QStringLiteral("0");
    // m = -1 gives entry 251, which passes the check although no window position matches it.
    const int j = kNewestPosition - m;
    if (!entry_ok(j)) return entry_error(j);
    // The sentinel is a value written by the calculator itself, so an exact comparison finds it.
    // The answer -1 lies outside the 0 to 100 scale of a real level.
    if (s.series()[size_t(j)].value1 == sentinel) return -1.0f;
    KAVO_REF_SUM16(first, long(j) - N + 1);
    if (first < 0) return entry_error(first);
    const bool dated = code <= 3;
    float high = -9999, low = 9999;
    int high_at = -1, low_at = -1;
    for (int e = first; e <= j; ++e) {
        const IndicatorPoint& p = s.series()[size_t(e)];
        for (float x : {p.value1, p.value2}) {
            // Strict comparisons keep the earliest of several equal entries, and so the date of
            // the oldest one is reported.
            if (x > high) high = x, high_at = e;
            if (x < low) low = x, low_at = e;
        }
    }
    // Dates are filled in for window codes 1 to 3; for the others they stay "0".
    if (dated && high_at >= 0) info.level_max_date = single_text(v.at(std::min(high_at, kNewestPosition), kDate));
    if (dated && low_at >= 0) info.level_min_date = single_text(v.at(std::min(low_at, kNewestPosition), kDate));
    // A span without any spread would divide by zero, so it is answered with -1 as well.
    if (high == low) return -1.0f;
    // With value1 at 3 and a span from -1 to 9 this is (3 + 1) / 10 * 100 = 40. The span includes
    // value2, so value1 need not touch 0 or 100.
    return to_single((double(s.series()[size_t(j)].value1) - low) / (double(high) - low) * 100.0);
}

}  // namespace

// Maps codes 1 to 3 to the long windows and 4 to 13 to the minute windows, so code 4 is minute[0].
// The pointer refers into `windows`; nothing is copied.
Result<const WindowView*> indicator_window(const PeriodWindows& windows, int code) {
    if (code >= 1 && code <= 3) return &windows.long_windows[size_t(code - 1)];
    if (code >= 4 && code <= 13) return &windows.minute[size_t(code - 4)];
    return run_error(RunFault::Subscript, QStringLiteral("window code %1 outside 1 to 13").arg(code));
}

// ---- moving averages -------------------------------------------------------------------------

Result<int32_t> calc_avg_volume(const PeriodWindows& w, int code, int m, int n) {
    KAVO_REF_WINDOW(v, w, code);
    KAVO_REF_SUM16(need, n + m);
    // Too few bars is an ordinary answer of 0, not an error, and it is tested before the positions
    // are.
    if (n < 1 || v.count() < need) return 0;
    // The n positions that end m bars before the newest. For n = 5 and m = 2, need is 7 and the
    // range is 244 to 248. A negative m pushes hi past 250 and ends in the position error.
    const int lo = 251 - need, hi = 250 - m;
    if (!positions_ok(lo, hi)) return position_error(lo < 0 ? lo : hi);
    const int plane = code <= 3 ? kLongVolume : kMinuteVolume;
    int32_t sum = 0;
    for (int p = lo; p <= hi; ++p) {
        // The sum is brought back to a whole number after each addition, so with fractional
        // volumes the result depends on rounding at every step and not just at the end. A sum that
        // does not fit 32 bits is the overflow error.
        const auto next = to_int32(double(sum) + v.at(p, plane));
        if (!next) return overflow_error();
        sum = *next;
    }
    const auto mean = to_int32(double(sum) / n);
    if (!mean) return overflow_error();
    return *mean;
}

Result<float> calc_ma(const PeriodWindows& w, int code, int m, int n) {
    KAVO_REF_WINDOW(v, w, code);
    KAVO_REF_SUM16(need, n + m);
    if (n < 1 || v.count() < need) return 0.0f;
    // Same range as in calc_avg_volume: n positions ending at 250 - m.
    const int lo = 251 - need, hi = 250 - m;
    if (!positions_ok(lo, hi)) return position_error(lo < 0 ? lo : hi);
    return simple_mean(v, lo, hi, n);
}

Result<float> calc_ema(const PeriodWindows& w, int code, int m, int n) {
    KAVO_REF_WINDOW(v, w, code);
    KAVO_REF_SUM16(need, n + m);
    if (n < 1 || v.count() < need) return 0.0f;
    // The average starts from a seed of n bars and is then smoothed over the last 20. For n = 10
    // and m = 0 the seed covers 221 to 230 and the smoothing 231 to 250. A need above 231 puts lo
    // below 0 and gives the position error, however many bars there are.
    const int lo = 231 - need, hi = 250 - m;
    if (!positions_ok(lo, hi)) return position_error(lo < 0 ? lo : hi);
    float sum = 0;
    // The seed weighs each bar as low + high + twice the close, over 4, and the sum is rounded to
    // single after each bar. The smoothing further down takes the close alone.
    for (int p = lo; p <= 230 - m; ++p)
        sum = to_single(double(sum) + (double(v.at(p, kLow)) + v.at(p, kHigh) + 2.0 * v.at(p, kClose)) / 4.0);
    float e = to_single(double(sum) / n);
    // alpha is rounded to single first and 1 - alpha is then formed from the rounded value in
    // double. For n = 10 alpha is 2 / 11. Using the exact fraction in either place would alter the
    // low bits.
    const float alpha = to_single(2.0 / (double(n) + 1.0));
    for (int p = 231 - m; p <= hi; ++p) e = to_single(double(alpha) * v.at(p, kClose) + (1.0 - double(alpha)) * e);
    return e;
}

namespace {

// The n-bar sums now and one bar earlier; nothing when the guard fails.
struct SumPair {
    // False means the guard failed and the sums are placeholders. Callers must test it, since sums
    // of 0 can also occur with real prices.
    bool valued = false;
    float now = 0;
    float before = 0;
};
Result<SumPair> ma_sums(const PeriodWindows& w, int code, int m, int n) {
    KAVO_REF_WINDOW(v, w, code);
    KAVO_REF_SUM16(need, n + m);
    if (n < 1 || v.count() < need) return SumPair{};
    // One position further back than calc_ma, because the earlier sum needs it. For n = 3 and m =
    // 0 the range is 247 to 250: `now` adds 248 to 250 and `before` adds 247 to 249.
    const int lo = 250 - need, hi = 250 - m;
    if (!positions_ok(lo, hi)) return position_error(lo < 0 ? lo : hi);
    SumPair out{true, 0, 0};
    // Both sums are added up in full. Deriving one from the other by adding and removing a bar
    // would round differently in single precision.
    for (int p = lo + 1; p <= hi; ++p) out.now += v.at(p, kClose);
    for (int p = lo; p <= hi - 1; ++p) out.before += v.at(p, kClose);
    return out;
}

struct AveragePair {
    bool valued = false;
    float cur = 0;
    float prev = 0;
};
// Divides the two sums of ma_sums into averages. A failed guard is passed on as a pair that is not
// valued.
Result<AveragePair> ma_pair(const PeriodWindows& w, int code, int m, int n) {
    auto sums = ma_sums(w, code, m, n);
    if (!sums.ok()) return sums.failure();
    if (!sums->valued) return AveragePair{};
    return AveragePair{true, to_single(double(sums->now) / n), to_single(double(sums->before) / n)};
}
Result<AveragePair> ema_pair(const PeriodWindows& w, int code, int m, int n) {
    KAVO_REF_WINDOW(v, w, code);
    KAVO_REF_SUM16(need, n + m);
    // This guard covers the current average. With exactly n + m bars the second calc_ema, one bar
    // deeper, fails its own guard and returns 0 as the previous average.
    if (n < 1 || v.count() < need) return AveragePair{};
    KAVO_REF_SUM16(before, m + 1);
    auto cur = reference::calc_ema(w, code, m, n);
    if (!cur.ok()) return cur.failure();
    auto prev = reference::calc_ema(w, code, before, n);
    if (!prev.ok()) return prev.failure();
    return AveragePair{true, *cur, *prev};
}

// A comparison with a value that is no number is false, so such a pair gives 0, the same as two
// equal values.
int16_t trend_of(float cur, float prev) { return cur > prev ? 1 : cur < prev ? -1 : 0; }
// The relative step in ten-thousandths: from 100 to 101 is 100. A previous average of 0 gives 0
// instead of a division by zero, which also covers the 0 that ema_pair receives when the earlier
// bar is missing.
float slope_of(float cur, float prev) {
    return prev == 0 ? 0.0f : to_single((double(cur) - prev) / prev * 10000.0);
}

}  // namespace

// Compares the sums rather than the averages. Dividing by n could round two different sums to the
// same mean and turn a small move into 0.
Result<int16_t> ma_trend(const PeriodWindows& w, int code, int m, int n) {
    auto sums = ma_sums(w, code, m, n);
    if (!sums.ok()) return sums.failure();
    return sums->valued ? trend_of(sums->now, sums->before) : int16_t(0);
}
Result<float> ma_slope(const PeriodWindows& w, int code, int m, int n) {
    auto p = ma_pair(w, code, m, n);
    if (!p.ok()) return p.failure();
    return p->valued ? slope_of(p->cur, p->prev) : 0.0f;
}
// The plain difference of the two averages already rounded to single, in price units; slope_of
// relates the same difference to the earlier average.
Result<float> ma_step_diff(const PeriodWindows& w, int code, int m, int n) {
    auto p = ma_pair(w, code, m, n);
    if (!p.ok()) return p.failure();
    return p->valued ? to_single(double(p->cur) - p->prev) : 0.0f;
}
Result<int16_t> ema_trend(const PeriodWindows& w, int code, int m, int n) {
    auto p = ema_pair(w, code, m, n);
    if (!p.ok()) return p.failure();
    return p->valued ? trend_of(p->cur, p->prev) : int16_t(0);
}
Result<float> ema_slope(const PeriodWindows& w, int code, int m, int n) {
    auto p = ema_pair(w, code, m, n);
    if (!p.ok()) return p.failure();
    return p->valued ? slope_of(p->cur, p->prev) : 0.0f;
}
Result<float> ema_step_diff(const PeriodWindows& w, int code, int m, int n) {
    auto p = ema_pair(w, code, m, n);
    if (!p.ok()) return p.failure();
    return p->valued ? to_single(double(p->cur) - p->prev) : 0.0f;
}

// The calculator handed to cross_of fixes window and code, and cross_of supplies the offset, m or
// m + 1, and the length. Where both averages lack bars both are 0, which is no cross.
Result<bool> ma_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int a, int b) {
    return cross_of(s, m, a, b, [&](int mm, int n) { return reference::calc_ma(w, code, mm, n); });
}
Result<bool> ema_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int a, int b) {
    return cross_of(s, m, a, b, [&](int mm, int n) { return reference::calc_ema(w, code, mm, n); });
}
// Compares the two averages at offset m alone and takes no stores, so the direction of an earlier
// ma_cross stays as it is.
Result<int16_t> ma_cross_state(const PeriodWindows& w, int code, int m, int a, int b) {
    auto x = reference::calc_ma(w, code, m, a);
    if (!x.ok()) return x.failure();
    auto y = reference::calc_ma(w, code, m, b);
    if (!y.ok()) return y.failure();
    return trend_of(*x, *y);
}

Result<float> chart_ema(const BarTable& bars, int k, int n) {
    // Tested before the length, so a row beyond the table is an error even when n would give 0.
    if (k > kBarCapacity) return fail(QStringLiteral("bar %1 beyond the bar table").arg(k), ErrorKind::Subscript);
    // A length below 1 has no average; the guard alone would divide by it.
    if (n < 1 || long(k) - 20 - n <= 0) return 0.0f;
    // The scheme of calc_ema over table rows, with k as the newest row. For k = 30 and n = 9 the
    // seed covers rows 2 to 10 and the smoothing rows 11 to 30. The guard above keeps the first
    // row read at 2 or higher.
    float sum = 0;
    for (int r = k - n - 19; r <= k - 20; ++r)
        sum = to_single(double(sum) +
                        (double(bars(r, kBarHigh)) + bars(r, kBarLow) + 2.0 * bars(r, kBarClose)) / 4.0);
    float e = to_single(double(sum) / n);
    const float alpha = to_single(2.0 / (double(n) + 1.0));
    for (int r = k - 19; r <= k; ++r) e = to_single(double(alpha) * bars(r, kBarClose) + (1.0 - double(alpha)) * e);
    return e;
}

// ---- KD ----------------------------------------------------------------------------------------

Status calc_kd(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n) {
    KAVO_REF_WINDOW(v, w, code);
    // 2L makes the product a long before the 16-bit test sees it. Calculators here that multiply a
    // length do the same.
    KAVO_REF_SUM16(need, 2L * n + m);
    auto& series = s.series();
    if (n < 1 || v.count() < need) {
        // With too few bars the first two values of the tail become -1 and value3 is left alone.
        // Two equal values make kd_cross and kd_cross_state report neither a cross nor a side.
        for (int e = 240; e <= 250; ++e) series[size_t(e)].value1 = series[size_t(e)].value2 = -1;
        return {};
    }
    KAVO_REF_SUM16(warm, 3L * n + m + 5);
    // The first bar to be calculated, used directly as a position. For n = 9 and m = 0 warm is 32,
    // so with 250 bars the calculation begins at 32 and runs to 250; with 20 bars it begins at 20.
    const int first = std::min(int(v.count()), warm);
    // A negative m can pass the count guard and still reach below position 0: n = 10, m = -15 and
    // 5 bars need 5, begin at 5 and would read from -4.
    if (first - n + 1 < 0 || first - 1 < 0) return position_error(std::min(first - n + 1, first - 1));
    // J of the seed entry as the later bars define it, so that a flat start copies no old value.
    series[size_t(first - 1)].value1 = series[size_t(first - 1)].value2 = series[size_t(first - 1)].value3 = 50;
    // Loaded with the n - 1 bars before the first one, so that pushing the first bar completes a
    // range of n.
    SlidingExtreme highs(true), lows(false);
    for (int p = first - n + 1; p < first; ++p) {
        highs.push(p, v.at(p, kHigh));
        lows.push(p, v.at(p, kLow));
    }
    for (int i = first; i <= kNewestPosition; ++i) {
        highs.push(i, v.at(i, kHigh));
        lows.push(i, v.at(i, kLow));
        // Dropping comes after pushing, so the queue holds bar i at least and value() has
        // something to read.
        highs.drop_before(i - n + 1);
        lows.drop_before(i - n + 1);
        const float high = std::max(0.0f, highs.value());
        const float low = std::min(999999.0f, lows.value());
        IndicatorPoint& cur = series[size_t(i)];
        const IndicatorPoint& prev = series[size_t(i - 1)];
        // No spread means no position within it. All three values are carried over, the third
        // included, so a long flat stretch repeats the last state.
        if (high == low) {
            cur.value1 = prev.value1;
            cur.value2 = prev.value2;
            cur.value3 = prev.value3;
            continue;
        }
        const float rsv = to_single((double(v.at(i, kClose)) - low) / (double(high) - low) * 100.0);
        // Each line keeps two thirds of its previous value. From 50 and 50 with rsv = 80, value1
        // is (50 + 50 + 80) / 3 = 60, value2 is (50 + 50 + 60) / 3 = 53.33 and value3 is 180 -
        // 106.67 = 73.33. value2 uses the new value1, so the order matters.
        cur.value1 = to_single((double(prev.value1) + prev.value1 + rsv) / 3.0);
        cur.value2 = to_single((double(prev.value2) + prev.value2 + cur.value1) / 3.0);
        cur.value3 = to_single(double(cur.value1) * 3.0 - (double(cur.value2) + cur.value2));
    }
    return {};
}

namespace {
float first_value(const IndicatorPoint& p) { return p.value1; }
float second_value(const IndicatorPoint& p) { return p.value2; }
}  // namespace

// Rebuilds the series first, so b refers to what this call wrote. Entries before the first
// calculated bar still hold values from earlier use of the stores. The test value1 > 0 shuts out
// the -1 of a short window, and a real 0 with it.
Result<bool> kd_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int b) {
    const Status run = reference::calc_kd(w, s, code, m, n);
    if (!run.ok()) return run.failure();
    return series_cross(s, b, first_value, second_value, [](const IndicatorPoint& p) { return p.value1 > 0; });
}
// Every entry counts as valid here, because the -1 of a short window stands in both values and
// compares as equal, which is 0.
Result<int16_t> kd_cross_state(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int b) {
    const Status run = reference::calc_kd(w, s, code, m, n);
    if (!run.ok()) return run.failure();
    return series_state(s, b, first_value, second_value, [](const IndicatorPoint&) { return true; });
}

// ---- MACD --------------------------------------------------------------------------------------

Status calc_macd(const PeriodWindows& w, IndicatorStores& s, int code, int m, int sig, int fast, int slow) {
    KAVO_REF_WINDOW(v, w, code);
    // The bars asked for and the last start that still leaves enough room. With lengths 9, 12, 26
    // and m = 0, wanted is 86 and reach is 223, so a full window starts at 164.
    KAVO_REF_SUM16(wanted, 6L * sig + m + slow + 6);
    KAVO_REF_SUM16(reach, 250L - 3L * sig);
    auto& series = s.series();
    const int taken = std::min(wanted, int(v.count()));
    int c = 250 - taken;
    // Entry c - 1 is written further down, so a start of 0 is moved to 1.
    if (c == 0) c = 1;
    // Too few bars for the signal line: with sig = 9 and 20 bars, c is 230 and beyond 223. The
    // tail then gets 100 and -100. This comes before the test of the lengths, so a short window
    // with a zero length in fast or slow still gives the sentinel and no error.
    if (c > reach) {
        const float low = -100;
        fill_tail(s, 100, &low);
        return {};
    }
    // The smoothing divides by each length and by the length + 1.
    if (sig < 1 || fast < 1 || slow < 1)
        return run_error(RunFault::DivisionByZero, QStringLiteral("MACD lengths %1, %2, %3").arg(sig).arg(fast).arg(slow));
    const int seed_end = c + slow - 1;
    // A fast length greater than c + slow would start its seed below position 0. The end is
    // reported first when both limits are broken.
    if (c + slow - fast < 0 || seed_end > kNewestPosition) return position_error(seed_end > 250 ? seed_end : c + slow - fast);
    float fast_sum = 0, slow_sum = 0;
    // Both seeds end on the same bar and differ in where they begin. With the numbers above, the
    // fast one adds 178 to 189 and the slow one 164 to 189.
    for (int p = c + slow - fast; p <= seed_end; ++p) fast_sum += v.at(p, kClose);
    for (int p = c; p <= seed_end; ++p) slow_sum += v.at(p, kClose);
    float fast_ema = to_single(double(fast_sum) / fast);
    float slow_ema = to_single(double(slow_sum) / slow);
    // DIF before the first smoothed bar is the seeds' difference, so that the signal's start
    // never reads what an earlier calculator left in the series.
    const float seed_dif = to_single(double(fast_ema) - slow_ema);
    for (int e = c - 1; e <= seed_end; ++e) series[size_t(e)].value1 = seed_dif;
    for (int i = seed_end + 1; i <= kNewestPosition; ++i) {
        const double close = v.at(i, kClose);
        // One fraction over length + 1, with no rounded alpha as in calc_ema. The two forms agree
        // in theory but not in the last bits, so they must not be exchanged.
        fast_ema = to_single((2.0 * close + (double(fast) - 1) * fast_ema) / (double(fast) + 1));
        slow_ema = to_single((2.0 * close + (double(slow) - 1) * slow_ema) / (double(slow) + 1));
        series[size_t(i)].value1 = to_single(double(fast_ema) - slow_ema);
    }
    float dif_sum = 0;
    // The signal line starts as the mean of the first sig differences. With 9 and 26 these are
    // entries 164 to 172, all still the seeds' difference. Since c is at most 250 - 3 * sig, the
    // start stays inside the series.
    for (int e = c; e <= c + sig - 1; ++e) dif_sum += series[size_t(e)].value1;
    series[size_t(c + sig - 1)].value2 = to_single(double(dif_sum) / sig);
    for (int i = c + sig; i <= kNewestPosition; ++i)
        series[size_t(i)].value2 = to_single(((double(sig) - 1) * series[size_t(i - 1)].value2 + 2.0 * series[size_t(i)].value1) /
                                             (double(sig) + 1));
    return {};
}

namespace {
// 100 is what fill_tail writes into value1 for MACD and momentum alike, so both use this test. A
// calculated value of exactly 100 counts as no value too.
bool dif_valued(const IndicatorPoint& p) { return p.value1 != 100; }
}  // namespace

Result<bool> macd_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int sig, int fast, int slow, int b) {
    const Status run = reference::calc_macd(w, s, code, m, sig, fast, slow);
    if (!run.ok()) return run.failure();
    return series_cross(s, b, first_value, second_value, dif_valued);
}
Result<int16_t> macd_cross_state(const PeriodWindows& w, IndicatorStores& s, int code, int m, int sig, int fast, int slow,
                                 int b) {
    const Status run = reference::calc_macd(w, s, code, m, sig, fast, slow);
    if (!run.ok()) return run.failure();
    return series_state(s, b, first_value, second_value, dif_valued);
}
Result<float> macd_fast_level(const PeriodWindows& w, IndicatorStores& s, int code, int m, int sig, int fast, int slow,
                              int N) {
    KAVO_REF_WINDOW(v, w, code);
    // Calculates as if the offset were N bars deeper, so that the series begins early enough for
    // the span of N entries. series_level is then asked with the original m, because the level
    // belongs to that bar.
    KAVO_REF_SUM16(deeper, long(m) + N);
    const Status run = reference::calc_macd(w, s, code, deeper, sig, fast, slow);
    if (!run.ok()) return run.failure();
    return series_level(v, s, code, m, N, 100);
}

// ---- momentum ----------------------------------------------------------------------------------

Status calc_mtm(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int k) {
    KAVO_REF_WINDOW(v, w, code);
    // The first calculated bar, again used both as a count to reach and as a position. For n = 10
    // and m = 0 it is 20, whose difference reads position 10.
    KAVO_REF_SUM16(first, 2L * n + m);
    auto& series = s.series();
    if (n <= 0 || v.count() < first || k <= 0) {
        const float low = -100;
        fill_tail(s, 100, &low);
        return {};
    }
    if (first - n < 0 || first - 1 < 0) return position_error(std::min(first - n, first - 1));
    // The loop below does not read this entry, since it subtracts from entry `first` at the
    // earliest. It gives a cross asked at entry `first` a fixed predecessor in value1.
    series[size_t(first - 1)].value1 = 50;
    float sum = 0;
    for (int f = first; f <= kNewestPosition; ++f) {
        const int done = f - first + 1;
        IndicatorPoint& cur = series[size_t(f)];
        cur.value1 = to_single(double(v.at(f, kClose)) - v.at(f - n, kClose));
        // Until k differences exist the average is 0. With first = 20 and k = 3, entries 20 and 21
        // get 0 and entry 22 the mean of 20 to 22.
        if (done < k) {
            cur.value2 = 0;
            continue;
        }
        if (done == k) {
            sum = 0;
            for (int e = first; e <= f; ++e) sum += series[size_t(e)].value1;
        } else {
            // From here on the sum rolls: the new difference comes in and the one k bars back goes
            // out, at entry 23 that of entry 20. The rounding to single carries over from bar to
            // bar, so a fresh sum for each bar would not give the same bits.
            sum = to_single(double(sum) + cur.value1 - series[size_t(f - k)].value1);
        }
        cur.value2 = to_single(double(sum) / k);
    }
    return {};
}

Result<bool> mtm_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int k, int b) {
    const Status run = reference::calc_mtm(w, s, code, m, n, k);
    if (!run.ok()) return run.failure();
    return series_cross(s, b, first_value, second_value, dif_valued);
}
Result<int16_t> mtm_cross_state(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int k, int b) {
    const Status run = reference::calc_mtm(w, s, code, m, n, k);
    if (!run.ok()) return run.failure();
    return series_state(s, b, first_value, second_value, dif_valued);
}
Result<float> mtm_level(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int k, int N) {
    KAVO_REF_WINDOW(v, w, code);
    // Deeper by N for the same reason as in macd_fast_level.
    KAVO_REF_SUM16(deeper, long(m) + N);
    const Status run = reference::calc_mtm(w, s, code, deeper, n, k);
    if (!run.ok()) return run.failure();
    return series_level(v, s, code, m, N, 100);
}

Result<int16_t> gap_type(const PeriodWindows& w, int code, int m) {
    KAVO_REF_WINDOW(v, w, code);
    // The bar at offset m and the one before it. m = 250 leaves no earlier bar and gives the
    // position error.
    const int b = 250 - m;
    if (!positions_ok(b - 1, b)) return position_error(b > 250 ? b : b - 1);
    // Strict comparisons: a low that just touches the previous high is no gap.
    if (v.at(b, kLow) > v.at(b - 1, kHigh)) return int16_t(1);
    if (v.at(b, kHigh) < v.at(b - 1, kLow)) return int16_t(-1);
    return int16_t(0);
}

// ---- RSI ---------------------------------------------------------------------------------------

Status calc_rsi(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n) {
    KAVO_REF_WINDOW(v, w, code);
    KAVO_REF_SUM16(first, long(m) + 2L * n);
    auto& series = s.series();
    if (n <= 0 || v.count() < first) {
        fill_tail(s, -1, nullptr);
        return {};
    }
    // The starting averages read closes from first - n on, and entry first - 1 gets the starting
    // value; a negative m can put either below 0.
    if (first - n < 0 || first - 1 < 0) return position_error(std::min(first - n, first - 1));
    const double len = n, rest = double(n) - 1;
    series[size_t(first - 1)].value1 = 50;
    float gains = 0, losses = 0;
    // The start takes n differences between closes, ending at bar `first`. The bars after it take
    // the stored change, so the two sources are not interchangeable where they differ.
    for (int j = first - n + 1; j <= first; ++j) {
        const float d = to_single(double(v.at(j, kClose)) - v.at(j - 1, kClose));
        if (d >= 0) gains += d;
        else losses += -d;
    }
    float up = to_single(gains / len), down = to_single(losses / len);
    for (int i = first; i <= kNewestPosition; ++i) {
        // Bar `first` is already part of the starting averages and is not smoothed in a second
        // time.
        if (i > first) {
            const double g = v.at(i, kChange);
            if (g >= 0) {
                // Both averages shrink by (n - 1) / n, and the change is added to one of them.
                // With n = 5, averages 1 and 0.5 and a change of 2, they become 1.2 and 0.4, and
                // the result is 1.2 / 1.6 * 100 = 75.
                down = to_single(rest * down / len);
                up = to_single((double(up) * rest + g) / len);
            } else {
                down = to_single((-g + rest * down) / len);
                up = to_single(double(up) * rest / len);
            }
        }
        const float total = to_single(double(up) + down);
        // Without any movement there is no ratio, so the previous entry is carried on. At bar
        // `first` that is the 50 set above.
        series[size_t(i)].value1 = total != 0 ? to_single(double(up) / (double(up) + down) * 100.0) : series[size_t(i - 1)].value1;
    }
    return {};
}

Status calc_wrsi(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n) {
    KAVO_REF_WINDOW(v, w, code);
    // The extra 70 bars let the fixed starting averages of 0.5 fade. For n = 14 and m = 0, need is
    // 98, t is 152 and the first calculated bar is 165.
    KAVO_REF_SUM16(need, long(m) + 2L * n + 70);
    auto& series = s.series();
    if (n <= 0 || v.count() < need) {
        fill_tail(s, -1, nullptr);
        return {};
    }
    int t = 250 - need;
    // Entry t - 1 is written below, so t must be at least 1.
    if (t == 0) t = 1;
    // t + n - 2 is the earliest close the loop reads, one before its first bar.
    if (t > kNewestPosition || t + n - 2 < 0) return position_error(t > 250 ? t : t + n - 2);
    const double len = n, rest = double(n) - 1;
    series[size_t(t - 1)].value1 = 50;
    float up = 0.5f, down = 0.5f;
    for (int i = t + n - 1; i <= kNewestPosition; ++i) {
        const float g = to_single(double(v.at(i, kClose)) - v.at(i - 1, kClose));
        if (g >= 0) {
            up = to_single((rest * up + g) / len);
            down = to_single(rest * down / len);
        } else {
            up = to_single(rest * up / len);
            down = to_single((-double(g) + rest * down) / len);
        }
        // With n = 1 a rise leaves down at exactly 0, which is answered with 100 instead of a
        // division. Otherwise averages of 0.8 and 0.4 give a ratio of 2 and 100 - 100 / 3 = 66.67.
        // The ratio is rounded to single before it is used.
        series[size_t(i)].value1 = down == 0 ? 100.0f : to_single(100.0 - 100.0 / (double(to_single(double(up) / down)) + 1.0));
    }
    return {};
}

// ---- W%R and PSY --------------------------------------------------------------------------------

Status calc_williams_r(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n) {
    KAVO_REF_WINDOW(v, w, code);
    KAVO_REF_SUM16(need, 2L * n + m);
    auto& series = s.series();
    if (n <= 0 || v.count() < need) {
        // Clears entries 1 to 250, not just the tail, matching the loop below, which fills the
        // series from entry n on.
        for (int e = 1; e <= kNewestPosition; ++e) series[size_t(e)].value1 = -1;
        return {};
    }
    // Here m matters for the bar count alone; the same entries are calculated whatever the offset.
    // Starting at n keeps the oldest position read at 1.
    for (int e = n; e <= kNewestPosition; ++e) {
        float high = 0, low = 999999;
        for (int p = e - n + 1; p <= e; ++p) {
            if (v.at(p, kHigh) > high) high = v.at(p, kHigh);
            if (v.at(p, kLow) < low) low = v.at(p, kLow);
        }
        // Measured down from the high: a range of 100 to 110 with a close of 108 gives 20. A range
        // without spread gives -1, the same mark as too few bars.
        series[size_t(e)].value1 =
            high != low ? to_single((double(high) - v.at(e, kClose)) / (double(high) - low) * 100.0) : -1.0f;
    }
    return {};
}

Status calc_psy(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n) {
    KAVO_REF_WINDOW(v, w, code);
    KAVO_REF_SUM16(need, long(m) + 2L * n);
    if (n <= 0 || v.count() < need) {
        fill_tail(s, -1, nullptr);
        return {};
    }
    // A strongly negative m passes the bar count and fails here: m = -32768 with n = 1 makes need
    // -32766 and start 33016, beyond 16 bits.
    KAVO_REF_SUM16(start, 250L - need);
    int t = start;
    if (t == 0) t = 1;
    // The oldest close read is at t - n. For n = 83 and m = 0, t is 84 and that is 1; for n = 84
    // it is 82 - 84 = -2, the position error. When t lies beyond 250 the loop does not run, so
    // nothing is checked and the series stays as it was.
    if (t <= kNewestPosition && t - n < 0) return position_error(t - n);
    for (int i = t; i <= kNewestPosition; ++i) {
        // Counts the rises among n steps; an unchanged close is not one. Three rises in five steps
        // give 60.
        int k = 0;
        for (int j = i - n + 1; j <= i; ++j)
            if (to_single(double(v.at(j, kClose)) - v.at(j - 1, kClose)) > 0) ++k;
        s.series()[size_t(i)].value1 = to_single(double(k) / double(n) * 100.0);
    }
    return {};
}

// The sources batched after this one have macros of their own.
#undef KAVO_REF_SUM16
#undef KAVO_REF_WINDOW

}  // namespace kavo::reference

// ---- comparison with the fast calculators ----------------------------------------------------

namespace kavo::testing {

namespace {

// Hexadecimal notation shows the value exactly, and the bits tell apart what prints alike. A float
// argument is widened first, so the bits shown are those of the double.
std::string float_text(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    std::ostringstream out;
    out << std::hexfloat << v << " (bits " << std::hex << bits << ")";
    return out.str();
}
// Stricter than ==: -0 and +0 differ. It is also more lenient in one case: a value that is no
// number equals another with the same bits.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// An empty text means equal. Otherwise it names the first difference found, looking at the status,
// the answer, the direction, the series and the range extremes in that order.
std::string difference(const CalcOutcome& fast, const CalcOutcome& slow) {
    std::ostringstream out;
    if (fast.ok != slow.ok || fast.error != slow.error || fast.kind != slow.kind)
        out << "status " << fast.ok << " \"" << fast.error.toStdString() << "\" (kind " << int(fast.kind) << ") against "
            << slow.ok << " \"" << slow.error.toStdString() << "\" (kind " << int(slow.kind) << ")";
    else if (!same_bits(fast.value, slow.value))
        out << "answer " << float_text(fast.value) << " against " << float_text(slow.value);
    else if (fast.stores.cross_direction != slow.stores.cross_direction)
        out << "cross direction " << fast.stores.cross_direction << " against " << slow.stores.cross_direction;
    if (!out.str().empty()) return out.str();
    // Every entry is compared, including those the calculator was not meant to touch, so a stray
    // write or a missing one shows up as well.
    for (size_t e = 0; e < fast.stores.series().size(); ++e) {
        const IndicatorPoint& a = fast.stores.series()[e];
        const IndicatorPoint& b = slow.stores.series()[e];
        const float fa[] = {a.value1, a.value2, a.value3, a.value4};
        const float fb[] = {b.value1, b.value2, b.value3, b.value4};
        for (int f = 0; f < 4; ++f) {
            if (!same_bits(fa[f], fb[f])) {
                out << "entry " << e << " value" << f + 1 << " " << float_text(fa[f]) << " against " << float_text(fb[f]);
                return out.str();
            }
        }
    }
    const RangeExtremeInfo& x = fast.stores.range_extremes;
    const RangeExtremeInfo& y = slow.stores.range_extremes;
    const bool same_extremes = x.extreme_date == y.extreme_date && x.second_extreme_date == y.second_extreme_date &&
                               same_bits(x.second_extreme_value, y.second_extreme_value) &&
                               x.level_max_date == y.level_max_date && x.level_min_date == y.level_min_date &&
                               same_bits(x.range_max_volume, y.range_max_volume) &&
                               same_bits(x.range_min_volume, y.range_min_volume) &&
                               same_bits(x.range_max_daytrade, y.range_max_daytrade) &&
                               same_bits(x.max_bars_ago, y.max_bars_ago) && same_bits(x.min_bars_ago, y.min_bars_ago) &&
                               same_bits(x.extreme_bars_ago, y.extreme_bars_ago);
    // The text quotes the level dates alone. If those are equal in the message, the difference
    // lies in another of the fields compared above.
    if (!same_extremes)
        out << "range extremes: level dates " << x.level_max_date.toStdString() << "/" << x.level_min_date.toStdString()
            << " against " << y.level_max_date.toStdString() << "/" << y.level_min_date.toStdString();
    return out.str();
}

// Gives each entry values of its own, entry 5 for example 1005, -1005, 1.25 and -2.5, so a value
// left standing or copied from a neighbour can be recognised. The direction 7 is none of -1, 0 and
// 1 and shows whether a call set it.
IndicatorStores patterned_stores() {
    IndicatorStores s;
    for (size_t e = 0; e < s.series().size(); ++e) {
        const float f = float(e);
        s.series()[e] = {1000 + f, -1000 - f, 0.25f * f, -0.5f * f};
    }
    s.cross_direction = 7;
    s.range_extremes.level_max_date = QStringLiteral("max before");
    s.range_extremes.level_min_date = QStringLiteral("min before");
    return s;
}

namespace {

// The close moves in steps of whole hundredths, and high and low are drawn around it so that low
// <= close <= high. The draws are separate statements in a fixed order; adding one shifts every
// later value from the same generator.
std::vector<Bar> walk_of(std::mt19937& gen, int rows) {
    std::vector<Bar> bars;
    double close = 100;
    for (int i = 0; i < rows; ++i) {
        // Taken as a float, so that the change is the difference of the two closes as stored, not
        // of the unrounded ones.
        const float before = float(close);
        close += std::round(std::uniform_real_distribution<double>(-1.5, 1.5)(gen) * 100) / 100;
        const float c = float(close);
        const float high = float(c + std::uniform_real_distribution<double>(0, 1)(gen));
        const float low = float(c - std::uniform_real_distribution<double>(0, 1)(gen));
        const float volume = float(std::uniform_int_distribution<int>(0, 5000)(gen));
        bars.push_back({c, high, low, volume, float(double(c) - before)});
    }
    return bars;
}

}  // namespace

std::vector<Bar> random_walk(uint32_t seed) {
    std::mt19937 gen(seed);
    return walk_of(gen, 250);
}

std::vector<GeneratedWindow> generated_windows() {
    // One generator serves all kinds in turn, so adding or moving a kind or a count changes the
    // data of everything generated after it.
    std::mt19937 gen(2024);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); };
    auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    constexpr int kRows = 250;

    auto walk = [&] { return walk_of(gen, kRows); };
    auto flat_runs = [&] {
        std::vector<Bar> bars;
        double close = 50;
        while (int(bars.size()) < kRows) {
            const bool flat = whole(0, 1) == 0;
            for (int run = whole(1, 40); run > 0 && int(bars.size()) < kRows; --run) {
                const float before = float(close);
                if (!flat) close += std::round(real(-1, 1) * 10) / 10;
                const float c = float(close);
                // In a flat run close, high and low coincide, which leads the calculators to their
                // branches for a range without spread.
                const float spread = flat ? 0.0f : float(real(0, 0.5));
                bars.push_back({c, c + spread, c - spread, float(whole(0, 3)), float(double(c) - before)});
            }
        }
        return bars;
    };
    // Few distinct prices: equal extremes, equal closes, equal averages; halves in the volumes,
    // and change values that differ from the close differences.
    auto ties = [&] {
        std::vector<Bar> bars;
        for (int i = 0; i < kRows; ++i) {
            const float c = 100 + 0.5f * float(whole(-3, 3));
            bars.push_back({c, c + 0.5f * float(whole(0, 1)), c - 0.5f * float(whole(0, 1)), 0.5f * float(whole(0, 6)),
                            0.5f * float(whole(-2, 2))});
        }
        return bars;
    };
    // Mostly a walk, with some fields replaced by values at the edges of single precision.
    auto extremes = [&] {
        const float inf = std::numeric_limits<float>::infinity();
        const float edge_values[] = {0.0f, -0.0f, 1e-45f, -1e-45f, 1e-38f, 3e38f, -3e38f, FLT_MAX, inf, -inf,
                                  std::numeric_limits<float>::quiet_NaN(), 1e30f, -5.0f, 2147483520.0f};
        std::vector<Bar> bars = walk();
        for (Bar& b : bars) {
            // Each field is replaced with a chance of 1 in 25, independently, so a bar can end up
            // with its high below its low.
            for (float* f : {&b.close, &b.high, &b.low, &b.volume, &b.change})
                if (whole(0, 24) == 0) *f = edge_values[whole(0, int(std::size(edge_values)) - 1)];
        }
        return bars;
    };
    // Signed zeros and ones everywhere: equal extremes, vanishing averages, -0 against +0.
    auto signed_zeros = [&] {
        const float values[] = {-0.0f, 0.0f, 1.0f, -1.0f, 0.5f};
        std::vector<Bar> bars(kRows);
        for (Bar& b : bars)
            for (float* f : {&b.close, &b.high, &b.low, &b.volume, &b.change}) *f = values[whole(0, 4)];
        return bars;
    };
    auto big_volumes = [&] {
        std::vector<Bar> bars = walk();
        // Up to 400 million a bar: six such volumes pass the 32-bit limit and bring
        // calc_avg_volume to its overflow error.
        for (Bar& b : bars) b.volume = float(whole(0, 400)) * 1e6f;
        return bars;
    };

    std::vector<GeneratedWindow> out;
    // Each window has 250 rows, of which `count` are declared. Several counts sit at a guard: 98
    // is what calc_wrsi needs with n = 14 and m = 0, and 97 is one short; 86 is what calc_macd
    // wants with 9, 12, 26.
    for (int count : {0, 1, 2, 3, 4, 5, 8, 13, 19, 20, 21, 28, 33, 40, 60, 86, 97, 98, 120, 150, 164, 181, 200, 231, 232,
                      249, 250})
        out.push_back({"random walk", walk(), count});
    for (int count : {3, 30, 100, 175, 250}) {
        out.push_back({"flat runs", flat_runs(), count});
        out.push_back({"ties", ties(), count});
    }
    for (int count : {12, 100, 250}) out.push_back({"extreme values", extremes(), count});
    for (int count : {40, 250}) out.push_back({"signed zeros", signed_zeros(), count});
    out.push_back({"big volumes", big_volumes(), 250});
    out.push_back({"all zero", std::vector<Bar>(kRows, Bar{}), 250});
    return out;
}

std::string describe(const CalcArgs& a) {
    std::ostringstream out;
    out << "window " << a.window << " m " << a.m << " args " << a.x[0] << ", " << a.x[1] << ", " << a.x[2] << ", " << a.x[3];
    return out.str();
}

// Draws one argument set, with one value for each kind, in order. Arguments that make sense are
// mixed with ones at and beyond the limits, so the error paths are compared too.
CalcArgs draw_args(std::mt19937& gen, const std::vector<ArgKind>& kinds, int count) {
    auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    auto one_of = [&](const std::vector<int>& v) { return v[size_t(whole(0, int(v.size()) - 1))]; };
    static const std::vector<int> offsets = {-32768, -300, -251, -100, -21, -20, -10, -2, -1, 0, 0, 0, 0, 1, 1, 2, 3,
                                             5, 10, 11, 19, 20, 21, 50, 100, 109, 110, 111, 124, 125, 126, 127, 180,
                                             200, 229, 230, 231, 239, 240, 248, 249, 250, 251, 252, 32767};
    static const std::vector<int> lengths = {-32768, -1, 0, 1, 1, 2, 2, 3, 4, 5, 6, 9, 12, 14, 20, 26, 33, 40, 60, 83,
                                             84, 85, 90, 100, 124, 125, 126, 180, 230, 231, 232, 249, 250, 251, 252,
                                             10000, 16383, 16384, 32767};
    static const std::vector<int> spans = {-1, 0, 1, 2, 3, 5, 10, 30, 100, 249, 250, 251, 252, 32767};
    CalcArgs a;
    // In 3 of 20 draws the window code is replaced, with 0 and 14 as codes that do not exist;
    // otherwise the default of CalcArgs stands.
    if (whole(0, 19) < 3) a.window = one_of({0, 1, 2, 3, 5, 13, 14});
    const int how_far = whole(0, 19);
    // 8 of 20 draws take a small offset, 5 one from -2 to 252 and 7 one from the list of edges,
    // where 0 and 1 are repeated to come up more often.
    a.m = how_far < 8 ? whole(0, 5) : how_far < 13 ? whole(-2, 252) : one_of(offsets);
    // The guards compare the bar count with sums of m and multiples of the lengths.
    const int base = count - a.m;
    // Lengths on both sides of a guard. With 250 bars, m = 0, d = 2 and off = 70 they are 90 and
    // 91: calc_wrsi needs exactly 250 for the first and 252 for the second.
    std::vector<int> near;
    for (int d : {1, 2, 3, 6})
        for (int off : {0, 5, 6, 32, 70}) near.push_back((base - off) / d), near.push_back((base - off) / d + 1);
    for (size_t i = 0; i < kinds.size(); ++i) {
        int& v = a.x[i];
        switch (kinds[i]) {
        case ArgKind::Length: {
            const int how = whole(0, 9);
            // Three tenths from the fixed list, three tenths near a guard, and the rest short
            // enough that three lengths fit into the bars left after m.
            v = how < 3 ? one_of(lengths) : how < 6 ? one_of(near) : whole(1, std::max(1, base / 3));
            break;
        }
        case ArgKind::Entry:
            // Half the entries lie at or beside the bar the offset points to, the other half at
            // the ends of the series and of the filled tail.
            v = whole(0, 1) == 0 ? 250 - a.m + whole(-1, 1) : one_of({-1, 0, 1, 2, 100, 239, 240, 249, 250, 251, 252});
            break;
        case ArgKind::Span: v = whole(0, 2) == 0 ? whole(1, 60) : one_of(spans); break;
        }
    }
    return a;
}

void expect_same_as_reference(const std::vector<CalcCase>& cases, int draws) {
    const std::vector<GeneratedWindow> windows = generated_windows();
    const IndicatorStores start = patterned_stores();
    std::mt19937 gen(77);
    int differences = 0;
    for (const GeneratedWindow& g : windows) {
        TestWindows t(g.bars, g.count);
        for (const CalcCase& c : cases) {
            for (int k = 0; k < draws; ++k) {
                const CalcArgs a = draw_args(gen, c.args, g.count);
                // Both sides start from the same fresh copy in each draw, so no call depends on
                // the one before it.
                IndicatorStores fast_stores = start, slow_stores = start;
                const CalcOutcome fast = c.run(true, t.windows, fast_stores, a);
                const CalcOutcome slow = c.run(false, t.windows, slow_stores, a);
                const std::string d = difference(fast, slow);
                // The counter rises for every difference, but at most 20 are printed; the final
                // check still sees the full number.
                if (!d.empty() && ++differences <= 20)
                    ADD_FAILURE() << c.name << " on " << g.name << " (" << g.count << " bars), " << describe(a) << ": " << d;
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

namespace {

// A run over rows kept oldest first: the view of each bar in turn, the same for both sides.
struct RunStep {
    WindowView view;
    std::string where;
};

std::vector<std::array<float, kMinutePlanes>> rows_of(const std::vector<Bar>& bars) {
    // Uses TestWindows to turn bars into rows in the layout of the minute windows. The rows are
    // returned by value and so outlive the local object.
    TestWindows t(bars);
    return t.windows.minute_bars[0];
}


}  // namespace

namespace {

// Both ways over one run of views into `rows`, in stores that may hold an earlier run's: the
// fast way with the rows fixed, so that batches serve, counting the calls a batch served, and
// the reference way. The views' generations go on from `generation`.
void batched_run(const std::vector<BatchedCall>& calls, bool plain_lanes, const std::string& name,
                 const std::vector<std::array<float, kMinutePlanes>>& rows, const std::vector<RunStep>& steps,
                 IndicatorStores& fast_stores, IndicatorStores& slow_stores, uint32_t& generation,
                 int& differences, int& served_calls) {
    PeriodWindows w;
    // The stores receive addresses of the first and last row, so `rows` must not be resized or
    // moved during the run.
    fast_stores.fix_rows({rows.front().data(), rows.back().data(), kMinutePlanes});
    fast_stores.plain_batch_lanes = plain_lanes;
    for (size_t b = 0; b < steps.size(); ++b) {
        w.minute[0] = steps[b].view;
        // Each step gets a number of its own, because the view changes while the PeriodWindows
        // object stays the same.
        w.generation = ++generation;
        for (const BatchedCall& call : calls) {
            const CalcOutcome fast = call.calc.run(true, w, fast_stores, call.args);
            // Asked straight after the fast call, before the series can be overwritten from the
            // reference side.
            if (served(fast_stores, steps[b].view)) ++served_calls;
            const CalcOutcome slow = call.calc.run(false, w, slow_stores, call.args);
            const std::string d = difference(fast, slow);
            if (d.empty()) continue;
            if (++differences <= 20)
                ADD_FAILURE() << call.calc.name << " on " << name << ", " << steps[b].where << ", " << describe(call.args)
                              << ": " << d;
            // Both sides go on from the same stores, so that one difference is reported once.
            fast_stores.series() = slow_stores.series();
            fast_stores.cross_direction = slow_stores.cross_direction;
            // The series has just been written from outside the calculators, so the fast stores
            // are told before the next call.
            fast_stores.series_changed();
        }
    }
}

}  // namespace

// Returns how many calls a batch served, so that a caller can tell a real comparison of batches
// from one in which none was used.
int expect_batches_same_as_reference(const std::vector<BatchedCall>& calls, bool plain_lanes) {
    const std::vector<GeneratedWindow> windows = generated_windows();
    int differences = 0, served_calls = 0;
    auto run = [&](const std::string& name, const std::vector<std::array<float, kMinutePlanes>>& rows,
                   const std::vector<RunStep>& steps) {
        // Each run starts with new stores and a generation of 0, while the two counters go on over
        // all runs.
        IndicatorStores fast_stores = patterned_stores(), slow_stores = patterned_stores();
        uint32_t generation = 0;
        batched_run(calls, plain_lanes, name, rows, steps, fast_stores, slow_stores, generation, differences,
                    served_calls);
    };

    // Each generated window's rows, every view of its count from the oldest one on.
    for (const GeneratedWindow& g : windows) {
        // With no bars the first row below would be -1.
        if (g.count == 0) continue;
        const auto rows = rows_of(g.bars);
        std::vector<RunStep> steps;
        // Row count - 1 is the first with `count` bars up to and including it. A view points at
        // its newest row and reaches back from there.
        for (int r = g.count - 1; r < int(rows.size()); ++r)
            steps.push_back({WindowView(rows[size_t(r)].data(), kMinutePlanes, g.count), "row " + std::to_string(r)});
        run(g.name + " (" + std::to_string(g.count) + " bars)", rows, steps);
    }

    // All of them one after the other: the count grows to 250, then takes a floor for a while;
    // twice the view leaves for bars outside the fixed rows and comes back further on.
    std::vector<Bar> all;
    for (const GeneratedWindow& g : windows) all.insert(all.end(), g.bars.begin(), g.bars.end());
    const auto rows = rows_of(all);
    const auto other = rows_of(random_walk(5));
    std::vector<RunStep> steps;
    int count = 0;
    for (int r = 0; r < int(rows.size()); ++r) {
        const int phase = r % 1500;
        if (phase >= 700 && phase < 730) {
            // Rows 100 to 129 of the other bars, each with at least the 100 bars its view
            // declares. r goes on counting meanwhile, so the run resumes on a later row.
            const int o = 100 + (phase - 700);
            steps.push_back({WindowView(other[size_t(o)].data(), kMinutePlanes, 100), "other bars " + std::to_string(o)});
            if (phase == 729) r += 17;  // back a few bars on
            continue;
        }
        // Grows by one a row, with r + 1 as a limit so that no view reaches before the first row.
        // Under the floor it falls to 200 at once, and afterwards climbs back by one a row to 250.
        count = std::min({count + 1, r + 1, phase >= 900 && phase < 1100 ? 200 : 250});
        steps.push_back({WindowView(rows[size_t(r)].data(), kMinutePlanes, count),
                         "row " + std::to_string(r) + " of " + std::to_string(count)});
    }
    run("all generated bars", rows, steps);
    EXPECT_EQ(differences, 0);
    return served_calls;
}

std::vector<GeneratedWindow> generated_runs() {
    std::mt19937 gen(77);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); };
    auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    constexpr int kRows = 1500;
    std::vector<GeneratedWindow> out;
    out.push_back({"walk", walk_of(gen, kRows), 250});
    // Now and then every price jumps by up to a half, up or down.
    std::vector<Bar> gaps = walk_of(gen, kRows);
    double factor = 1;
    for (size_t i = 0; i < gaps.size(); ++i) {
        // The factor stays in force after a jump and the next one multiplies it, so the level
        // shifts for good. On average one bar in a hundred jumps.
        if (whole(0, 99) == 0) factor *= real(0.5, 1.5);
        // Reads the previous close after it was rescaled, so the recomputed change fits the new
        // prices and includes the jump.
        const float before = i > 0 ? gaps[i - 1].close : 0.0f;
        for (float* f : {&gaps[i].close, &gaps[i].high, &gaps[i].low}) *f = float(*f * factor + 100);
        gaps[i].change = float(double(gaps[i].close) - before);
    }
    out.push_back({"gaps", gaps, 250});
    // Flat stretches of one bar to a few windows, a walk between them.
    std::vector<Bar> flats;
    double close = 50;
    while (int(flats.size()) < kRows) {
        const bool flat = whole(0, 1) == 0;
        // One flat stretch in five lasts 200 to 600 bars, so many views of 250 see no movement at
        // all; the others last 1 to 40.
        for (int run = flat && whole(0, 4) == 0 ? whole(200, 600) : whole(1, 40); run > 0 && int(flats.size()) < kRows; --run) {
            const float before = float(close);
            if (!flat) close += std::round(real(-1, 1) * 10) / 10;
            const float c = float(close);
            const float spread = flat ? 0.0f : float(real(0, 0.5));
            flats.push_back({c, c + spread, c - spread, 0, float(double(c) - before)});
        }
    }
    out.push_back({"flat runs", flats, 250});
    // A walk through prices beyond KD's ceiling of the low, below zero, tiny and huge, and a few
    // values no batch may read: no number, an infinity.
    std::vector<Bar> extremes = walk_of(gen, kRows);
    // Each applies to 300 bars in turn, and the first comes round again for the last 300. -1 is no
    // factor but a mark for subtracting 200, which turns a price of 100 into -100.
    const float scales[] = {20000, -1, 1e-6f, 1e30f};
    for (size_t i = 0; i < extremes.size(); ++i) {
        const float scale = scales[(i / 300) % std::size(scales)];
        const float before = i > 0 ? extremes[i - 1].close : 0.0f;
        for (float* f : {&extremes[i].close, &extremes[i].high, &extremes[i].low}) *f = scale < 0 ? *f - 200 : *f * scale;
        extremes[i].change = float(double(extremes[i].close) - before);
        // About one bar in 300 gets one odd field. This happens after its change was computed, but
        // a close hit here also enters the change of the next bar.
        if (whole(0, 299) == 0) {
            const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
            float* fields[] = {&extremes[i].close, &extremes[i].high, &extremes[i].low, &extremes[i].change};
            *fields[whole(0, 3)] = odd[whole(0, 1)];
        }
    }
    out.push_back({"extreme values", extremes, 250});
    return out;
}

int expect_long_runs_batched_same_as_reference(const std::vector<BatchedCall>& calls, bool plain_lanes) {
    int differences = 0, served_calls = 0;
    // One pair of stores for all of them: each kind is a new run over other rows of the same
    // count, which must read nothing made of the run before.
    IndicatorStores fast_stores = patterned_stores(), slow_stores = patterned_stores();
    // Goes on across the runs, unlike in expect_batches_same_as_reference: the stores are shared,
    // so a number must not come up twice for different bars.
    uint32_t generation = 0;
    for (const GeneratedWindow& g : generated_runs()) {
        const auto rows = rows_of(g.bars);
        // From the first bar on: the count grows to 250.
        std::vector<RunStep> steps;
        for (int r = 0; r < int(rows.size()); ++r)
            steps.push_back({WindowView(rows[size_t(r)].data(), kMinutePlanes, std::min(r + 1, g.count)), "row " + std::to_string(r)});
        batched_run(calls, plain_lanes, g.name, rows, steps, fast_stores, slow_stores, generation, differences,
                    served_calls);
    }
    EXPECT_EQ(differences, 0);
    return served_calls;
}

// Compares calls on rows that were not fixed and returns the sum of the fast stores' trail_hits,
// which lets a caller see whether trails were used at all.
uint64_t expect_trails_same_as_reference(const std::vector<BatchedCall>& calls) {
    int differences = 0;
    uint64_t hits = 0;
    std::mt19937 gen(11);
    auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    const auto other = rows_of(random_walk(5));
    // The rows are taken by reference and not const, because a disturbed run alters the newest bar
    // in place.
    auto run = [&](const std::string& name, std::vector<std::array<float, kMinutePlanes>>& rows, int cap, bool disturb) {
        PeriodWindows w;
        IndicatorStores fast_stores = patterned_stores(), slow_stores = patterned_stores();
        uint32_t generation = 0;
        auto call_all = [&](const WindowView& v, const std::string& where) {
            w.minute[0] = v;
            w.generation = ++generation;
            for (const BatchedCall& call : calls) {
                const CalcOutcome fast = call.calc.run(true, w, fast_stores, call.args);
                const CalcOutcome slow = call.calc.run(false, w, slow_stores, call.args);
                const std::string d = difference(fast, slow);
                if (d.empty()) continue;
                if (++differences <= 20)
                    ADD_FAILURE() << call.calc.name << " on " << name << ", " << where << ", " << describe(call.args)
                                  << ": " << d;
                fast_stores.series() = slow_stores.series();
                fast_stores.cross_direction = slow_stores.cross_direction;
                fast_stores.series_changed();
            }
        };
        int count = 0;
        for (int r = 0; r < int(rows.size()); ++r) {
            // As above, the count grows by one a row up to the cap; after a cut in case 2 it grows
            // again from the lower value.
            count = std::min({count + 1, r + 1, cap});
            const std::string where = "row " + std::to_string(r) + " of " + std::to_string(count);
            call_all(WindowView(rows[size_t(r)].data(), kMinutePlanes, count), where);
            if (!disturb) continue;
            // About a quarter of the rows are followed by a disturbance; the rest go straight to
            // the next bar.
            switch (whole(0, 15)) {
            case 0: {  // the newest bar changes in place, as a tick changes it, and is asked again
                // Close, high and change move together, so the bar stays consistent: the high is
                // not left below the raised close, and the change grows by the same half. The row
                // keeps its new values for all later views.
                auto& row = rows[size_t(r)];
                row[4] += 0.5f;
                row[2] = std::max(row[2], row[4]);
                row[5] += 0.5f;
                call_all(WindowView(row.data(), kMinutePlanes, count), where + ", newest bar changed");
                break;
            }
            case 1:  // a few bars back
                // The limit of 8 matches the largest step back, so the row stays at 0 or above.
                // The count is cut to the bars that exist up to that row.
                if (r >= 8) {
                    const int back = whole(1, 8);
                    call_all(WindowView(rows[size_t(r - back)].data(), kMinutePlanes, std::min(count, r - back + 1)),
                             where + ", " + std::to_string(back) + " bars back");
                }
                break;
            // Shortens the history without moving the view; the effect appears at the next row.
            case 2: count = std::max(1, count - whole(1, 40)); break;
            case 3: {
                const int o = whole(0, int(other.size()) - 1);
                call_all(WindowView(other[size_t(o)].data(), kMinutePlanes, o + 1), where + ", other bars");
                break;
            }
            default: break;
            }
        }
        // The stores are local to one run, so their count is added up before they go.
        hits += fast_stores.trail_hits;
    };

    for (const GeneratedWindow& g : generated_windows()) {
        if (g.count == 0) continue;
        // A fresh, modifiable copy for each window. These runs are undisturbed, with the count
        // growing from 1 to the window's own.
        auto rows = rows_of(g.bars);
        run(g.name + " (" + std::to_string(g.count) + " bars)", rows, g.count, false);
    }
    std::vector<Bar> all;
    for (const GeneratedWindow& g : generated_windows()) all.insert(all.end(), g.bars.begin(), g.bars.end());
    auto rows = rows_of(all);
    run("all generated bars", rows, 250, true);
    EXPECT_EQ(differences, 0);
    return hits;
}

}  // namespace kavo::testing
