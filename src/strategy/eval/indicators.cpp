#include "strategy/eval/indicators.h"

#include "common/basic_number.h"
#include "strategy/runtime/run_error.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kavo {

namespace {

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
bool positions_ok(int lo, int hi) { return lo >= 0 && hi <= kNewestPosition; }
bool entry_ok(int e) { return e >= 0 && e <= kSeriesLast; }

// Lengths and offsets are 16-bit; a sum that leaves 16 bits is the run's overflow.
#define KAVO_SUM16(var, expr)                         \
    const long var##_wide = long(expr);               \
    if (!fits16(var##_wide)) return overflow_error(); \
    const int var = int(var##_wide)

#define KAVO_WINDOW(var, windows, code)             \
    auto var##_found = indicator_window(windows, code); \
    if (!var##_found.ok()) return Error{var##_found.error()}; \
    const WindowView& var = **var##_found

float simple_mean(const WindowView& v, int lo, int hi, int n) {
    float sum = 0;
    for (int p = lo; p <= hi; ++p) sum += v.at(p, kClose);
    return to_single(double(sum) / n);
}

void fill_tail(IndicatorStores& s, float v1, const float* v2) {
    for (int e = 240; e <= 250; ++e) {
        s.indicator_series[size_t(e)].value1 = v1;
        if (v2) s.indicator_series[size_t(e)].value2 = *v2;
    }
}

// Sliding extremes of n positions, identical in value to the scan from 0 (highs) and 999999
// (lows) with strict comparisons: only the values reach the result, never their positions.
class SlidingExtreme {
public:
    explicit SlidingExtreme(bool max) : max_(max) {}
    void push(int position, float v) {
        while (size_ > 0 && (max_ ? values_[back()] <= v : values_[back()] >= v)) --size_;
        const int slot = (head_ + size_) & kMask;
        positions_[size_t(slot)] = int16_t(position);
        values_[size_t(slot)] = v;
        ++size_;
    }
    void drop_before(int position) {
        while (size_ > 0 && positions_[size_t(head_)] < position) {
            head_ = (head_ + 1) & kMask;
            --size_;
        }
    }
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

template <class Calc>
Result<bool> cross_of(IndicatorStores& s, int m, int a, int b, Calc calc) {
    KAVO_SUM16(before, m + 1);
    auto a0 = calc(m, a);
    if (!a0.ok()) return Error{a0.error()};
    auto b0 = calc(m, b);
    if (!b0.ok()) return Error{b0.error()};
    auto a1 = calc(before, a);
    if (!a1.ok()) return Error{a1.error()};
    auto b1 = calc(before, b);
    if (!b1.ok()) return Error{b1.error()};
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
    if (!entry_ok(b) || b < 1) return entry_error(b);
    const IndicatorPoint& now = s.indicator_series[size_t(b)];
    const IndicatorPoint& prev = s.indicator_series[size_t(b - 1)];
    s.cross_direction = 0;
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

template <class First, class Second, class Valid>
Result<int16_t> series_state(const IndicatorStores& s, int b, First first, Second second, Valid valid) {
    if (!entry_ok(b)) return entry_error(b);
    const IndicatorPoint& now = s.indicator_series[size_t(b)];
    if (!valid(now)) return int16_t(0);
    if (first(now) > second(now)) return int16_t(1);
    if (first(now) < second(now)) return int16_t(-1);
    return int16_t(0);
}

// Level of entry j's first value within both values of entries j - N + 1 to j.
Result<float> series_level(const WindowView& v, IndicatorStores& s, int code, int m, int N, float sentinel) {
    RangeExtremeInfo& info = s.range_extremes;
    info.level_max_date = QStringLiteral("0");
    info.level_min_date = QStringLiteral("0");
    const int j = kNewestPosition - m;
    if (!entry_ok(j)) return entry_error(j);
    if (s.indicator_series[size_t(j)].value1 == sentinel) return -1.0f;
    if (N < 1) return -1.0f;
    KAVO_SUM16(first, long(j) - N + 1);
    if (first < 0) return entry_error(first);
    const bool dated = code <= 3;
    float high = -9999, low = 9999;
    int high_at = -1, low_at = -1;
    for (int e = first; e <= j; ++e) {
        const IndicatorPoint& p = s.indicator_series[size_t(e)];
        for (float x : {p.value1, p.value2}) {
            if (x > high) high = x, high_at = e;
            if (x < low) low = x, low_at = e;
        }
    }
    if (dated && high_at >= 0) info.level_max_date = single_text(v.at(std::min(high_at, kNewestPosition), kDate));
    if (dated && low_at >= 0) info.level_min_date = single_text(v.at(std::min(low_at, kNewestPosition), kDate));
    if (high == low) return -1.0f;
    return to_single((double(s.indicator_series[size_t(j)].value1) - low) / (double(high) - low) * 100.0);
}

}  // namespace

Result<const WindowView*> indicator_window(const PeriodWindows& windows, int code) {
    if (code >= 1 && code <= 3) return &windows.long_windows[size_t(code - 1)];
    if (code >= 4 && code <= 13) return &windows.minute[size_t(code - 4)];
    return run_error(RunFault::Subscript, QStringLiteral("window code %1 outside 1 to 13").arg(code));
}

// ---- moving averages -------------------------------------------------------------------------

Result<int32_t> calc_avg_volume(const PeriodWindows& w, int code, int m, int n) {
    KAVO_WINDOW(v, w, code);
    KAVO_SUM16(need, n + m);
    if (n < 1 || v.count() < need) return 0;
    const int lo = 251 - need, hi = 250 - m;
    if (!positions_ok(lo, hi)) return position_error(lo < 0 ? lo : hi);
    const int plane = code <= 3 ? kLongVolume : kMinuteVolume;
    int32_t sum = 0;
    for (int p = lo; p <= hi; ++p) {
        const auto next = to_int32(double(sum) + v.at(p, plane));
        if (!next) return overflow_error();
        sum = *next;
    }
    const auto mean = to_int32(double(sum) / n);
    if (!mean) return overflow_error();
    return *mean;
}

Result<float> calc_ma(const PeriodWindows& w, int code, int m, int n) {
    KAVO_WINDOW(v, w, code);
    KAVO_SUM16(need, n + m);
    if (n < 1 || v.count() < need) return 0.0f;
    const int lo = 251 - need, hi = 250 - m;
    if (!positions_ok(lo, hi)) return position_error(lo < 0 ? lo : hi);
    return simple_mean(v, lo, hi, n);
}

Result<float> calc_ema(const PeriodWindows& w, int code, int m, int n) {
    KAVO_WINDOW(v, w, code);
    KAVO_SUM16(need, n + m);
    if (n < 1 || v.count() < need) return 0.0f;
    const int lo = 231 - need, hi = 250 - m;
    if (!positions_ok(lo, hi)) return position_error(lo < 0 ? lo : hi);
    float sum = 0;
    for (int p = lo; p <= 230 - m; ++p)
        sum = to_single(double(sum) + (double(v.at(p, kLow)) + v.at(p, kHigh) + 2.0 * v.at(p, kClose)) / 4.0);
    float e = to_single(double(sum) / n);
    const float alpha = to_single(2.0 / (double(n) + 1.0));
    for (int p = 231 - m; p <= hi; ++p) e = to_single(double(alpha) * v.at(p, kClose) + (1.0 - double(alpha)) * e);
    return e;
}

namespace {

// The n-bar sums now and one bar earlier; nothing when the guard fails.
struct SumPair {
    bool valued = false;
    float now = 0;
    float before = 0;
};
Result<SumPair> ma_sums(const PeriodWindows& w, int code, int m, int n) {
    KAVO_WINDOW(v, w, code);
    KAVO_SUM16(need, n + m);
    if (n < 1 || v.count() < need) return SumPair{};
    const int lo = 250 - need, hi = 250 - m;
    if (!positions_ok(lo, hi)) return position_error(lo < 0 ? lo : hi);
    SumPair out{true, 0, 0};
    for (int p = lo + 1; p <= hi; ++p) out.now += v.at(p, kClose);
    for (int p = lo; p <= hi - 1; ++p) out.before += v.at(p, kClose);
    return out;
}

struct AveragePair {
    bool valued = false;
    float cur = 0;
    float prev = 0;
};
Result<AveragePair> ma_pair(const PeriodWindows& w, int code, int m, int n) {
    auto sums = ma_sums(w, code, m, n);
    if (!sums.ok()) return Error{sums.error()};
    if (!sums->valued) return AveragePair{};
    return AveragePair{true, to_single(double(sums->now) / n), to_single(double(sums->before) / n)};
}
Result<AveragePair> ema_pair(const PeriodWindows& w, int code, int m, int n) {
    KAVO_WINDOW(v, w, code);
    KAVO_SUM16(need, n + m);
    if (n < 1 || v.count() < need) return AveragePair{};
    KAVO_SUM16(before, m + 1);
    auto cur = calc_ema(w, code, m, n);
    if (!cur.ok()) return Error{cur.error()};
    auto prev = calc_ema(w, code, before, n);
    if (!prev.ok()) return Error{prev.error()};
    return AveragePair{true, *cur, *prev};
}

int16_t trend_of(float cur, float prev) { return cur > prev ? 1 : cur < prev ? -1 : 0; }
float slope_of(float cur, float prev) {
    return prev == 0 ? 0.0f : to_single((double(cur) - prev) / prev * 10000.0);
}

}  // namespace

Result<int16_t> ma_trend(const PeriodWindows& w, int code, int m, int n) {
    auto sums = ma_sums(w, code, m, n);
    if (!sums.ok()) return Error{sums.error()};
    return sums->valued ? trend_of(sums->now, sums->before) : int16_t(0);
}
Result<float> ma_slope(const PeriodWindows& w, int code, int m, int n) {
    auto p = ma_pair(w, code, m, n);
    if (!p.ok()) return Error{p.error()};
    return p->valued ? slope_of(p->cur, p->prev) : 0.0f;
}
Result<float> ma_step_diff(const PeriodWindows& w, int code, int m, int n) {
    auto p = ma_pair(w, code, m, n);
    if (!p.ok()) return Error{p.error()};
    return p->valued ? to_single(double(p->cur) - p->prev) : 0.0f;
}
Result<int16_t> ema_trend(const PeriodWindows& w, int code, int m, int n) {
    auto p = ema_pair(w, code, m, n);
    if (!p.ok()) return Error{p.error()};
    return p->valued ? trend_of(p->cur, p->prev) : int16_t(0);
}
Result<float> ema_slope(const PeriodWindows& w, int code, int m, int n) {
    auto p = ema_pair(w, code, m, n);
    if (!p.ok()) return Error{p.error()};
    return p->valued ? slope_of(p->cur, p->prev) : 0.0f;
}
Result<float> ema_step_diff(const PeriodWindows& w, int code, int m, int n) {
    auto p = ema_pair(w, code, m, n);
    if (!p.ok()) return Error{p.error()};
    return p->valued ? to_single(double(p->cur) - p->prev) : 0.0f;
}

Result<bool> ma_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int a, int b) {
    return cross_of(s, m, a, b, [&](int mm, int n) { return calc_ma(w, code, mm, n); });
}
Result<bool> ema_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int a, int b) {
    return cross_of(s, m, a, b, [&](int mm, int n) { return calc_ema(w, code, mm, n); });
}
Result<int16_t> ma_cross_state(const PeriodWindows& w, int code, int m, int a, int b) {
    auto x = calc_ma(w, code, m, a);
    if (!x.ok()) return Error{x.error()};
    auto y = calc_ma(w, code, m, b);
    if (!y.ok()) return Error{y.error()};
    return trend_of(*x, *y);
}

Result<float> chart_ema(const BarTable& bars, int k, int n) {
    if (k > kBarCapacity) return run_error(RunFault::Subscript, QStringLiteral("bar %1 beyond the bar table").arg(k));
    // A length below 1 has no average; the guard alone would divide by it.
    if (n < 1 || long(k) - 20 - n <= 0) return 0.0f;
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
    KAVO_WINDOW(v, w, code);
    KAVO_SUM16(need, 2L * n + m);
    auto& series = s.indicator_series;
    if (n < 1 || v.count() < need) {
        for (int e = 240; e <= 250; ++e) series[size_t(e)].value1 = series[size_t(e)].value2 = -1;
        return {};
    }
    KAVO_SUM16(warm, 3L * n + m + 5);
    const int first = std::min(int(v.count()), warm);
    if (first - n + 1 < 0 || first - 1 < 0) return position_error(std::min(first - n + 1, first - 1));
    // J of the seed entry as the later bars define it, so that a flat start copies no old value.
    series[size_t(first - 1)].value1 = series[size_t(first - 1)].value2 = series[size_t(first - 1)].value3 = 50;
    SlidingExtreme highs(true), lows(false);
    for (int p = first - n + 1; p < first; ++p) {
        highs.push(p, v.at(p, kHigh));
        lows.push(p, v.at(p, kLow));
    }
    for (int i = first; i <= kNewestPosition; ++i) {
        highs.push(i, v.at(i, kHigh));
        lows.push(i, v.at(i, kLow));
        highs.drop_before(i - n + 1);
        lows.drop_before(i - n + 1);
        const float high = std::max(0.0f, highs.value());
        const float low = std::min(999999.0f, lows.value());
        IndicatorPoint& cur = series[size_t(i)];
        const IndicatorPoint& prev = series[size_t(i - 1)];
        if (high == low) {
            cur.value1 = prev.value1;
            cur.value2 = prev.value2;
            cur.value3 = prev.value3;
            continue;
        }
        const float rsv = to_single((double(v.at(i, kClose)) - low) / (double(high) - low) * 100.0);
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

Result<bool> kd_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int b) {
    const Status run = calc_kd(w, s, code, m, n);
    if (!run.ok()) return Error{run.error()};
    return series_cross(s, b, first_value, second_value, [](const IndicatorPoint& p) { return p.value1 > 0; });
}
Result<int16_t> kd_cross_state(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int b) {
    const Status run = calc_kd(w, s, code, m, n);
    if (!run.ok()) return Error{run.error()};
    return series_state(s, b, first_value, second_value, [](const IndicatorPoint&) { return true; });
}

// ---- MACD --------------------------------------------------------------------------------------

Status calc_macd(const PeriodWindows& w, IndicatorStores& s, int code, int m, int sig, int fast, int slow) {
    KAVO_WINDOW(v, w, code);
    KAVO_SUM16(wanted, 6L * sig + m + slow + 6);
    KAVO_SUM16(reach, 250L - 3L * sig);
    auto& series = s.indicator_series;
    const int taken = std::min(wanted, int(v.count()));
    int c = 250 - taken;
    if (c == 0) c = 1;
    if (c > reach) {
        const float low = -100;
        fill_tail(s, 100, &low);
        return {};
    }
    // The smoothing divides by each length and by the length + 1.
    if (sig < 1 || fast < 1 || slow < 1)
        return run_error(RunFault::DivisionByZero, QStringLiteral("MACD lengths %1, %2, %3").arg(sig).arg(fast).arg(slow));
    const int seed_end = c + slow - 1;
    if (c + slow - fast < 0 || seed_end > kNewestPosition) return position_error(seed_end > 250 ? seed_end : c + slow - fast);
    float fast_sum = 0, slow_sum = 0;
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
        fast_ema = to_single((2.0 * close + (double(fast) - 1) * fast_ema) / (double(fast) + 1));
        slow_ema = to_single((2.0 * close + (double(slow) - 1) * slow_ema) / (double(slow) + 1));
        series[size_t(i)].value1 = to_single(double(fast_ema) - slow_ema);
    }
    float dif_sum = 0;
    for (int e = c; e <= c + sig - 1; ++e) dif_sum += series[size_t(e)].value1;
    series[size_t(c + sig - 1)].value2 = to_single(double(dif_sum) / sig);
    for (int i = c + sig; i <= kNewestPosition; ++i)
        series[size_t(i)].value2 = to_single(((double(sig) - 1) * series[size_t(i - 1)].value2 + 2.0 * series[size_t(i)].value1) /
                                             (double(sig) + 1));
    return {};
}

namespace {
bool dif_valued(const IndicatorPoint& p) { return p.value1 != 100; }
}  // namespace

Result<bool> macd_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int sig, int fast, int slow, int b) {
    const Status run = calc_macd(w, s, code, m, sig, fast, slow);
    if (!run.ok()) return Error{run.error()};
    return series_cross(s, b, first_value, second_value, dif_valued);
}
Result<int16_t> macd_cross_state(const PeriodWindows& w, IndicatorStores& s, int code, int m, int sig, int fast, int slow,
                                 int b) {
    const Status run = calc_macd(w, s, code, m, sig, fast, slow);
    if (!run.ok()) return Error{run.error()};
    return series_state(s, b, first_value, second_value, dif_valued);
}
Result<float> macd_fast_level(const PeriodWindows& w, IndicatorStores& s, int code, int m, int sig, int fast, int slow,
                              int N) {
    KAVO_WINDOW(v, w, code);
    KAVO_SUM16(deeper, long(m) + N);
    const Status run = calc_macd(w, s, code, deeper, sig, fast, slow);
    if (!run.ok()) return Error{run.error()};
    return series_level(v, s, code, m, N, 100);
}

// ---- momentum ----------------------------------------------------------------------------------

Status calc_mtm(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int k) {
    KAVO_WINDOW(v, w, code);
    KAVO_SUM16(first, 2L * n + m);
    auto& series = s.indicator_series;
    if (n <= 0 || v.count() < first || k <= 0) {
        const float low = -100;
        fill_tail(s, 100, &low);
        return {};
    }
    if (first - n < 0 || first - 1 < 0) return position_error(std::min(first - n, first - 1));
    series[size_t(first - 1)].value1 = 50;
    float sum = 0;
    for (int f = first; f <= kNewestPosition; ++f) {
        const int done = f - first + 1;
        IndicatorPoint& cur = series[size_t(f)];
        cur.value1 = to_single(double(v.at(f, kClose)) - v.at(f - n, kClose));
        if (done < k) {
            cur.value2 = 0;
            continue;
        }
        if (done == k) {
            sum = 0;
            for (int e = first; e <= f; ++e) sum += series[size_t(e)].value1;
        } else {
            sum = to_single(double(sum) + cur.value1 - series[size_t(f - k)].value1);
        }
        cur.value2 = to_single(double(sum) / k);
    }
    return {};
}

Result<bool> mtm_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int k, int b) {
    const Status run = calc_mtm(w, s, code, m, n, k);
    if (!run.ok()) return Error{run.error()};
    return series_cross(s, b, first_value, second_value, dif_valued);
}
Result<int16_t> mtm_cross_state(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int k, int b) {
    const Status run = calc_mtm(w, s, code, m, n, k);
    if (!run.ok()) return Error{run.error()};
    return series_state(s, b, first_value, second_value, dif_valued);
}
Result<float> mtm_level(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int k, int N) {
    KAVO_WINDOW(v, w, code);
    KAVO_SUM16(deeper, long(m) + N);
    const Status run = calc_mtm(w, s, code, deeper, n, k);
    if (!run.ok()) return Error{run.error()};
    return series_level(v, s, code, m, N, 100);
}

Result<int16_t> gap_type(const PeriodWindows& w, int code, int m) {
    KAVO_WINDOW(v, w, code);
    const int b = 250 - m;
    if (!positions_ok(b - 1, b)) return position_error(b > 250 ? b : b - 1);
    if (v.at(b, kLow) > v.at(b - 1, kHigh)) return int16_t(1);
    if (v.at(b, kHigh) < v.at(b - 1, kLow)) return int16_t(-1);
    return int16_t(0);
}

// ---- RSI ---------------------------------------------------------------------------------------

Status calc_rsi(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n) {
    KAVO_WINDOW(v, w, code);
    KAVO_SUM16(first, long(m) + 2L * n);
    auto& series = s.indicator_series;
    if (n <= 0 || v.count() < first) {
        fill_tail(s, -1, nullptr);
        return {};
    }
    if (first - n < 0 || first - 1 < 0) return position_error(std::min(first - n, first - 1));
    const double len = n, rest = double(n) - 1;
    series[size_t(first - 1)].value1 = 50;
    float gains = 0, losses = 0;
    for (int j = first - n + 1; j <= first; ++j) {
        const float d = to_single(double(v.at(j, kClose)) - v.at(j - 1, kClose));
        if (d >= 0) gains += d;
        else losses += -d;
    }
    float up = to_single(gains / len), down = to_single(losses / len);
    for (int i = first; i <= kNewestPosition; ++i) {
        if (i > first) {
            const double g = v.at(i, kChange);
            if (g >= 0) {
                down = to_single(rest * down / len);
                up = to_single((double(up) * rest + g) / len);
            } else {
                down = to_single((-g + rest * down) / len);
                up = to_single(double(up) * rest / len);
            }
        }
        const float total = to_single(double(up) + down);
        series[size_t(i)].value1 = total != 0 ? to_single(double(up) / (double(up) + down) * 100.0) : series[size_t(i - 1)].value1;
    }
    return {};
}

Status calc_wrsi(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n) {
    KAVO_WINDOW(v, w, code);
    KAVO_SUM16(need, long(m) + 2L * n + 70);
    auto& series = s.indicator_series;
    if (n <= 0 || v.count() < need) {
        fill_tail(s, -1, nullptr);
        return {};
    }
    int t = 250 - need;
    if (t == 0) t = 1;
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
        series[size_t(i)].value1 = down == 0 ? 100.0f : to_single(100.0 - 100.0 / (double(to_single(double(up) / down)) + 1.0));
    }
    return {};
}

}  // namespace kavo
