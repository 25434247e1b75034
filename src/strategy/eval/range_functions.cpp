/*
 * Each public function here reduces one period window to a price, a percentage, a bar distance or
 * a band series, with 250 as the newest position and 250 - m as the end of the range. Functions
 * that take n first compare the bar count with m + n and give their no-value answer; only then do
 * m and n become positions, which still fails for a negative m. Mirrored pairs share one helper
 * and differ in the comparison or line they pass in. The extreme and swing scans also write
 * RangeExtremeInfo, and calc_bollinger alone writes to the stores.
 */
#include "strategy/eval/range_functions.h"

#include "marketdata/bar_averages.h"
#include "strategy/eval/calc_frame.h"

#include "common/basic_number.h"

#include <algorithm>
#include <cmath>

namespace kavo {

using namespace calc;

namespace {

// The n bars ending m back, as positions; an offset that reaches past either end of the window
// is the run's subscript fault.
struct Span {
    int lo = 0, hi = -1;
};
Result<Span> span_of(int m, int n) {
    // With m = 5 and n = 20 this is 226 to 245, exactly n bars; a negative m puts hi past 250 and
    // fails.
    const Span s{251 - n - m, 250 - m};
    if (!positions_ok(s.lo, s.hi)) return position_error(s.lo < 0 ? s.lo : s.hi);
    return s;
}

// The extreme and runner-up scan of the range functions: `better(x, y)` is x strictly beyond y.
// The dates are kept as positions and turned into text once the scan is done.
template <class Beyond>
Result<float> range_extreme(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m, int n, int plane,
                            float start, Beyond beyond) {
    // The reset comes before the first return, so a no-value or failed call cannot leave an
    // earlier call's dates or runner-up behind.
    info.extreme_date = kNoDate;
    info.second_extreme_date = kNoDate;
    info.second_extreme_value = 0;
    KAVO_WINDOW(v, w, window);
    KAVO_SUM16(reach, long(m) + n);
    if (v.count() < reach || n <= 0) return -1.0f;
    const Result<Span> span = span_of(m, n);
    if (!span) return span.failure();
    // Only the day, week and month windows keep dates; the others record how far the extreme lies
    // from position 250, not from the end of the range.
    const bool dated = window <= 3;
    int extreme_at = -1, second_at = -1;
    float best = start;
    for (int p = span->lo; p <= span->hi; ++p) {
        const float x = v.at(p, plane);
        // The old best must become the runner-up before best is overwritten. The test is strict,
        // so of equal extremes the oldest bar keeps the place and a later equal one becomes the
        // runner-up: highs 10, 12, 12 give best 12 at the second bar and a runner-up of 12 at the
        // third.
        if (beyond(x, best)) {
            info.second_extreme_value = best;
            if (dated) {
                second_at = extreme_at;
                extreme_at = p;
            } else {
                info.extreme_bars_ago = float(kNewestPosition - p);
            }
            best = x;
        } else if (beyond(x, info.second_extreme_value)) {
            info.second_extreme_value = x;
            if (dated) second_at = p;
        }
    }
    if (dated) {
        info.extreme_date = date_text(v, extreme_at);
        info.second_extreme_date = date_text(v, second_at);
    }
    return best;
}

// The band of the n closes ending at `hi`.
CloseBand band_ending(const WindowView& v, int hi, int n) {
    return close_band([&v](int p) { return v.at(p, kClose); }, hi - n + 1, hi, n);
}

enum class BandLine { Upper, Lower, Width };

Result<float> band_value(const PeriodWindows& w, int window, int m, int n, BandLine line) {
    KAVO_WINDOW(v, w, window);
    KAVO_SUM16(reach, long(n) + m);
    if (v.count() < reach || n <= 0) return -1.0f;
    const Result<Span> span = span_of(m, n);
    if (!span) return span.failure();
    const CloseBand b = band_ending(v, span->hi, n);
    switch (line) {
    case BandLine::Upper: return single(double(b.mean) + b.spread);
    case BandLine::Lower: return single(double(b.mean) - b.spread);
    case BandLine::Width: return single(2.0 * b.spread);
    }
    return -1.0f;
}

// Entry b takes the n closes ending at b - m, so with n = 20 and m = 0 entry 20 covers positions 1
// to 20. Entries below n stay untouched on success, while too few bars overwrite 1 to 250.
Status bollinger_run(const WindowView& v, IndicatorStores& s, int m, int n) {
    KAVO_SUM16(reach, long(n) + m);
    auto& series = s.series();
    if (v.count() < reach || n < 1) {
        for (int e = 1; e <= kNewestPosition; ++e) series[size_t(e)].value1 = series[size_t(e)].value2 = -1;
        return {};
    }
    // The first band reads n - m positions back from entry n; the last ends m before 250.
    if (!positions_ok(1 - m, kNewestPosition - m)) return position_error(m > 0 ? 1 - m : kNewestPosition - m);
    for (int b = n; b <= kNewestPosition; ++b) {
        const CloseBand band = band_ending(v, b - m, n);
        series[size_t(b)].value1 = single(double(band.mean) + band.spread);
        series[size_t(b)].value2 = single(double(band.mean) - band.spread);
    }
    return {};
}

// The swing test of the long windows: five bars either side, a minimum pull-back per window.
// `beyond(x, y)`: x rules out a candidate y; `pull(k, i)`: the move from candidate k to close i.
template <class Beyond, class Pull>
Result<float> prev_swing(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m, int plane, Beyond beyond,
                         Pull pull) {
    info.extreme_date = kNoDate;
    KAVO_WINDOW(v, w, window);
    if (window >= 4) return 0.0f;
    // A declared offset reaches here as -1: the neighbours would lie past the newest bar, and
    // no swing is answered.
    if (m < 0) return 0.0f;
    const double least = window == 1 ? 0.03 : window == 2 ? 0.08 : 0.12;
    const int c = v.count();
    // Five older neighbours must exist: with 100 bars the oldest sits at 151, so the last
    // candidate is 156.
    const int lowest = c >= kNewestPosition ? 6 : 251 - c + 5;
    const int end = kNewestPosition - m;
    // The walk starts three bars before the end, so the newest candidates are judged on three or
    // four newer neighbours instead of five. Going from new to old makes the first candidate that
    // passes the answer.
    for (int k = end - 3; k >= lowest; --k) {
        const float x = v.at(k, plane);
        double P = 0;
        bool swing = true;
        for (int i = k - 5; i <= std::min(k + 5, end); ++i) {
            if (i == k) continue;
            // An equal neighbour does not rule the candidate out. The pull-back is measured to the
            // closes on both sides, not to the opposite extreme.
            if (beyond(v.at(i, plane), x)) {
                swing = false;
                break;
            }
            P = std::max(P, pull(x, v.at(i, kClose)));
        }
        if (!swing) continue;
        // The pull-back is a share of the candidate's price, and a price of 0 has none.
        if (x == 0) return run_error(RunFault::DivisionByZero, QStringLiteral("swing candidate at %1 has price 0").arg(k));
        // A day high of 100 with a neighbouring close of 96 has a pull-back of 0.04 and passes
        // 0.03; on a week window the same move fails against 0.08, and the search goes on to older
        // bars.
        if (double(single(P / x)) >= least) {
            info.extreme_date = date_text(v, k);
            return x;
        }
    }
    return 0.0f;
}

// Close m back and the one before it; a position outside the window fails the run.
Result<int> bar_and_before(int m) {
    const long b = 250L - m;
    if (b - 1 < 0 || b > kNewestPosition) return position_error(int(b > kNewestPosition ? b : b - 1));
    return int(b);
}

}  // namespace

// The start value has to lie above real lows, since a bar counts only when it goes below it; the
// high scan starts at 0 for the same reason.
Result<float> range_low(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m, int n) {
    return range_extreme(w, info, window, m, n, kLow, 99999.0f, [](float x, float y) { return x < y; });
}

Result<float> range_high(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m, int n) {
    return range_extreme(w, info, window, m, n, kHigh, 0.0f, [](float x, float y) { return x > y; });
}

Result<float> bollinger_upper(const PeriodWindows& w, int window, int m, int n) { return band_value(w, window, m, n, BandLine::Upper); }
Result<float> bollinger_lower(const PeriodWindows& w, int window, int m, int n) { return band_value(w, window, m, n, BandLine::Lower); }
Result<float> bollinger_width(const PeriodWindows& w, int window, int m, int n) { return band_value(w, window, m, n, BandLine::Width); }

Status calc_bollinger(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    // The key carries the window, m and n; a further input that changes the bands would have to
    // join it.
    return memoised_series(s, memo_key(kBollinger, w, window, {m, n, 0, 0}), [&] { return bollinger_run(v, s, m, n); });
}

Result<float> prev_swing_high(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m) {
    return prev_swing(
        w, info, window, m, kHigh, [](float x, float candidate) { return x > candidate; },
        [](float candidate, float close) { return double(candidate) - close; });
}

Result<float> prev_swing_low(const PeriodWindows& w, RangeExtremeInfo& info, int window, int m) {
    return prev_swing(
        w, info, window, m, kLow, [](float x, float candidate) { return x < candidate; },
        [](float candidate, float close) { return double(close) - candidate; });
}

Result<float> bar_distance(const PeriodWindows& w, int window, float first_date, float second_date) {
    KAVO_WINDOW(v, w, window);
    if (window >= 4) return 0.0f;
    const float newer = std::max(first_date, second_date), older = std::min(first_date, second_date);
    const int lowest = v.count() >= kNewestPosition ? 1 : 251 - v.count();
    int N = -1;
    for (int p = kNewestPosition; p >= lowest; --p) {
        const float date = v.at(p, kDate);
        // Both tests run on the same bar, so two equal dates give 0 at once. The older date counts
        // only after the newer one is found: dates at positions 240 and 233 give 7.
        if (N < 0 && date == newer) N = p;
        if (N >= 0 && date == older) return float(N - p);
    }
    return 0.0f;
}

Result<float> range_amplitude(const PeriodWindows& w, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    KAVO_SUM16(reach, long(m) + n);
    if (v.count() < reach || n < 1) return -1.0f;
    const Result<Span> span = span_of(m, n);
    if (!span) return span.failure();
    float highest = 0, lowest = 999999;
    for (int p = span->lo; p <= span->hi; ++p) {
        const float high = v.at(p, kHigh), low = v.at(p, kLow);
        if (high > highest) highest = high;
        if (low < lowest) lowest = low;
    }
    if (!(lowest > 0)) return 0.0f;
    // Scaling by 10000 before rounding keeps two decimals of the percentage: a high of 105 over a
    // low of 100 gives 500, then 5.
    return single(std::nearbyint((double(highest) - lowest) / lowest * 10000.0) / 100.0);
}

Result<float> body_percent(const PeriodWindows& w, int window, int m) {
    KAVO_WINDOW(v, w, window);
    const Result<int> b = bar_and_before(m);
    if (!b) return b.failure();
    const float before = v.at(*b - 1, kClose);
    if (!(before > 0)) return -1.0f;
    return single((double(v.at(*b, kClose)) - v.at(*b, kOpen)) / before * 100.0);
}

Result<float> shadow_percent(const PeriodWindows& w, int window, int m, bool upper) {
    KAVO_WINDOW(v, w, window);
    const Result<int> b = bar_and_before(m);
    if (!b) return b.failure();
    const float before = v.at(*b - 1, kClose);
    if (!(before > 0)) return -1.0f;
    const float open = v.at(*b, kOpen), close = v.at(*b, kClose);
    // With open 100, close 104, high 106 and low 97, the upper shadow is 2 and the lower 3;
    // swapping open and close changes neither.
    const double shadow = upper ? double(v.at(*b, kHigh)) - std::max(open, close) : double(std::min(open, close)) - v.at(*b, kLow);
    return single(shadow / before * 100.0);
}

Result<float> day_trade_ratio(const PeriodWindows& w, int m) {
    const WindowView& day = w.long_window(LongWindow::Day);
    const long at = 250L - m;
    if (at < 0 || at > kNewestPosition) return position_error(int(at));
    const float volume = day.at(int(at), kLongVolume);
    if (!(volume > 0)) return 0.0f;
    // The floor cuts rather than rounds: 2 of 3 gives 6666.67, then 66.66.
    return single(std::floor(double(day.at(int(at), kDayTradeVolume)) / volume * 10000.0) / 100.0);
}

}  // namespace kavo
