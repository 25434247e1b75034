#pragma once
// The indicator calculators as they were before they were made fast, kept unchanged so that
// tests can compare the fast ones with them bit for bit.

#include "common/result.h"
#include "marketdata/bar_table.h"
#include "strategy/runtime/indicator_stores.h"
#include "strategy/runtime/period_windows.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "indicator_window.h"

namespace kavo::reference {


// The window of a code 1 to 13; the long windows hold no bars.
Result<const WindowView*> indicator_window(const PeriodWindows& windows, int code);

// Moving averages. No value: 0.
Result<int32_t> calc_avg_volume(const PeriodWindows& w, int code, int m, int n);
Result<float> calc_ma(const PeriodWindows& w, int code, int m, int n);
// Seeded by the mean typical price of the n bars ending 20 bars before, then 20 smoothing steps.
Result<float> calc_ema(const PeriodWindows& w, int code, int m, int n);
Result<int16_t> ma_trend(const PeriodWindows& w, int code, int m, int n);
Result<float> ma_slope(const PeriodWindows& w, int code, int m, int n);      // 1/10000 of the earlier average
Result<float> ma_step_diff(const PeriodWindows& w, int code, int m, int n);
Result<int16_t> ema_trend(const PeriodWindows& w, int code, int m, int n);
Result<float> ema_slope(const PeriodWindows& w, int code, int m, int n);
Result<float> ema_step_diff(const PeriodWindows& w, int code, int m, int n);
// Leaving equality counts as a cross, touching does not. Sets cross_direction.
Result<bool> ma_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int a, int b);
Result<bool> ema_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int a, int b);
Result<int16_t> ma_cross_state(const PeriodWindows& w, int code, int m, int a, int b);
// The chart's EMA at row k of its bars (oldest first, row 0 no bar).
Result<float> chart_ema(const BarTable& bars, int k, int n);

// KD: K, D, J into value1..value3 up to entry 250; too few bars: K = D = -1 at 240..250.
Status calc_kd(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n);
// b is the entry tested, 250 - m for the built-ins.
Result<bool> kd_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int b);
Result<int16_t> kd_cross_state(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int b);

// MACD: DIF and signal into value1, value2; too few bars: 100 and -100 at 240..250.
// sig the signal length, fast and slow the EMA lengths.
Status calc_macd(const PeriodWindows& w, IndicatorStores& s, int code, int m, int sig, int fast, int slow);
Result<bool> macd_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int sig, int fast, int slow, int b);
Result<int16_t> macd_cross_state(const PeriodWindows& w, IndicatorStores& s, int code, int m, int sig, int fast, int slow,
                                 int b);
// Level of DIF within the DIF and signal values of the last N bars, 0 to 100; -1 no value.
Result<float> macd_fast_level(const PeriodWindows& w, IndicatorStores& s, int code, int m, int sig, int fast, int slow,
                              int N);

// Momentum over n bars and its k-bar average into value1, value2; no value: 100 and -100.
Status calc_mtm(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int k);
Result<bool> mtm_cross(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int k, int b);
Result<int16_t> mtm_cross_state(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int k, int b);
Result<float> mtm_level(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int k, int N);
// +1 the bar's low above the previous high, -1 its high below the previous low, else 0.
Result<int16_t> gap_type(const PeriodWindows& w, int code, int m);

// RSI (first means of close differences, then smoothing over the change plane) and wRSI (seeds
// 0.5 at position 180 - m - 2n) into value1; too few bars: -1 at 240..250.
Status calc_rsi(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n);
Status calc_wrsi(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n);

// W%R into value1 of entries n to 250, each from a scan of its n bars; too few bars: -1 at 1..250.
Status calc_williams_r(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n);
// PSY into value1 from 250 - m - 2n up, each from a count of its n rises; too few: -1 at 240..250.
Status calc_psy(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n);

}  // namespace kavo::reference

namespace kavo::testing {

// What one calculator call left behind: its answer and every store.
struct CalcOutcome {
    bool ok = false;
    QString error;
    ErrorKind kind = ErrorKind::General;
    double value = 0;  // the answer widened exactly (a Status answers 0)
    IndicatorStores stores;
};

// The stores a call answers with; the batches of upcoming bars are no answer, and large.
inline IndicatorStores answered_stores(const IndicatorStores& s) {
    IndicatorStores out;
    // Entry by entry, so that a lane the call was served stays pending for the next call.
    IndicatorStores::Series& series = out.series();
    for (int e = 0; e <= kSeriesLast; ++e) series[size_t(e)] = s.point(e);
    out.cross_direction = s.cross_direction;
    out.range_extremes = s.range_extremes;
    out.series_memo = s.series_memo;
    out.cross_memo = s.cross_memo;
    return out;
}

template <class T>
CalcOutcome outcome_of(const Result<T>& r, const IndicatorStores& s) {
    return {r.ok(), r.error(), r.kind(), r.ok() ? double(*r) : 0.0, answered_stores(s)};
}
inline CalcOutcome outcome_of(const Status& r, const IndicatorStores& s) {
    return {r.ok(), r.error(), r.kind(), 0.0, answered_stores(s)};
}
// A calculator that traps its own failures.
inline CalcOutcome outcome_of(int16_t v, const IndicatorStores& s) {
    return {true, {}, ErrorKind::General, double(v), answered_stores(s)};
}

// Empty when the two are the same bit for bit; else the first difference.
std::string difference(const CalcOutcome& fast, const CalcOutcome& slow);

// Stores filled with a distinct value per field, so that a field written by one side only shows.
IndicatorStores patterned_stores();

// Bars of several kinds (random walks, flat runs, ties on a coarse grid, extreme and non-finite
// values, signed zeros), always 250 of them, with the view holding only the newest `count`.
struct GeneratedWindow {
    std::string name;
    std::vector<Bar> bars;
    int count = 0;
};
std::vector<GeneratedWindow> generated_windows();
// 250 bars of a random walk with spreads, change values and whole volumes.
std::vector<Bar> random_walk(uint32_t seed);

// Window number, bar offset and up to four further arguments of one call.
struct CalcArgs {
    int window = kFiveMinutes, m = 0;
    std::array<int, 4> x{};
};
std::string describe(const CalcArgs& a);

// How the arguments after m are drawn: lengths near the window's guards, series entries, or
// level spans.
enum class ArgKind { Length, Entry, Span };

// One calculator, run either the fast way or the reference way.
struct CalcCase {
    const char* name;
    std::vector<ArgKind> args;
    std::function<CalcOutcome(bool fast, const PeriodWindows&, IndicatorStores&, const CalcArgs&)> run;
};

// A case that runs `call` (a calculator call on w, s and a, without its namespace) either way.
#define KAVO_CALC_CASE(call, ...)                                                                        \
    ::kavo::testing::CalcCase {                                                                          \
        #call, {__VA_ARGS__},                                                                            \
            [](bool fast, const ::kavo::PeriodWindows& w, ::kavo::IndicatorStores& s,                    \
               const ::kavo::testing::CalcArgs& a) {                                                     \
                (void)s;                                                                                 \
                return fast ? ::kavo::testing::outcome_of(::kavo::call, s)                               \
                            : ::kavo::testing::outcome_of(::kavo::reference::call, s);                   \
            }                                                                                            \
    }

// A case for a calculator without a fast form: the call made twice, the second time either
// reusing the first call's output where the windows allow it (fast) or computed again from the
// stores the first call left (reference), so that a reuse that a real repeat would not give shows.
#define KAVO_REPEAT_CASE(call, ...)                                                                      \
    ::kavo::testing::CalcCase {                                                                          \
        #call, {__VA_ARGS__},                                                                            \
            [](bool fast, const ::kavo::PeriodWindows& windows, ::kavo::IndicatorStores& s,              \
               const ::kavo::testing::CalcArgs& a) {                                                     \
                ::kavo::PeriodWindows w = windows;                                                       \
                w.generation = fast ? std::max<uint32_t>(windows.generation, 1) : 0;                     \
                (void)::kavo::call;                                                                      \
                return ::kavo::testing::outcome_of(::kavo::call, s);                                     \
            }                                                                                            \
    }

// One call of a batched calculator with its arguments.
struct BatchedCall {
    CalcCase calc;
    CalcArgs args;
};

// Runs `calls` in turn at every bar of generated runs (each generated window's rows with its
// count; the rows of all of them one after the other, the count growing, shrinking and the view
// leaving for other bars and coming back): the fast way with the rows fixed for the run, so
// that batches serve, and the reference way, each keeping its stores from bar to bar; reports
// every difference. Answers how many calls a batch served. `plain_lanes` as in IndicatorStores.
int expect_batches_same_as_reference(const std::vector<BatchedCall>& calls, bool plain_lanes);

// Long generated runs, 1500 bars of each kind: a walk, one with gaps, flat runs (some longer
// than a window), and prices at the edges of the range with a few non-finite values.
std::vector<GeneratedWindow> generated_runs();
// The same as expect_batches_same_as_reference over each of them, from its first bar on, each a
// new run in the stores of the one before.
int expect_long_runs_batched_same_as_reference(const std::vector<BatchedCall>& calls, bool plain_lanes);

// Runs `calls` in turn at every bar of generated runs without fixed rows, so that each per-bar
// run of KD and RSI may go on from the trail of the call before: each generated window's rows
// with its count growing to it; then all of them one after the other, where now and then the
// newest bar changes in place and is asked again (as a tick does), a view a few bars back or
// of other bars is asked, or the count drops. Reports every difference from the reference
// calls; answers how many runs went on from a trail.
uint64_t expect_trails_same_as_reference(const std::vector<BatchedCall>& calls);

// Arguments drawn around the edges that matter for a window of `count` bars.
CalcArgs draw_args(std::mt19937& gen, const std::vector<ArgKind>& kinds, int count);

// Runs every case on every generated window with `draws` argument sets each, both ways from the
// same stores, and reports every difference.
void expect_same_as_reference(const std::vector<CalcCase>& cases, int draws);

// Whether the view is a later lane of a batch: the call was served from an earlier bar's batch.
inline bool served(const IndicatorStores& s, const WindowView& v) {
    for (const SeriesBatch& b : s.batches) {
        if (b.calculator == 0 || b.first_view.stride() != v.stride() || b.first_view.count() != v.count()) continue;
        for (int lane = 1; lane < b.lanes; ++lane)
            if (b.first_view.newest() + std::ptrdiff_t(lane) * v.stride() == v.newest()) return true;
    }
    return false;
}

}  // namespace kavo::testing
