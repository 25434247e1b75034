#pragma once
// What every indicator calculator shares: the planes it reads, the failures of the run it
// raises, the 16-bit argument rule, single-precision stores and the reuse of a series call.
// For the calculators' own sources only.

#include "common/basic_number.h"
#include "common/result.h"
#include "common/single_math.h"
#include "strategy/program/periods.h"
#include "strategy/runtime/indicator_stores.h"
#include "strategy/runtime/period_windows.h"
#include "strategy/runtime/run_error.h"

#include <array>
#include <cstdint>
#include <limits>

namespace kavo::calc {

using kavo::canon;
using kavo::kQuietNaN;
using kavo::raw;
using kavo::single;

constexpr int kOpen = 1;
constexpr int kHigh = 2;
constexpr int kLow = 3;
constexpr int kClose = 4;
constexpr int kChange = 5;
constexpr int kMinuteTime = 6;
constexpr int kMinuteVolume = 7;
constexpr int kLongVolume = 5;
constexpr int kDate = 0;
constexpr int kPositions = kNewestPosition + 1;
// Figures of the day window.
constexpr int kDayForeignNet = 7;
constexpr int kDayTrustNet = 8;
constexpr int kDayBidVolume = 13;
constexpr int kDayAskVolume = 14;
constexpr int kDayMarginBalance = 15;
constexpr int kDayShortBalance = 16;
constexpr int kDayTradeVolume = 17;
constexpr int kDayForeignHolding = 20;

inline Error window_error(int window) {
    return run_error(RunFault::Subscript, QStringLiteral("window code %1 outside 1 to 13").arg(window));
}
inline Error position_error(int position) {
    return run_error(RunFault::Subscript, QStringLiteral("window position %1 outside 0 to 250").arg(position));
}
inline Error entry_error(int entry) {
    return run_error(RunFault::Subscript, QStringLiteral("series entry %1 outside 0 to 251").arg(entry));
}
inline Error overflow_error() { return run_error(RunFault::Overflow, QStringLiteral("bar offset or length beyond 16 bits")); }

// The volume plane of a window: minute windows keep it in plane 7, the long ones in 5.
inline int volume_plane(int window) { return window < kMinutePeriods.front().window ? kLongVolume : kMinuteVolume; }

inline bool fits16(long v) { return v >= INT16_MIN && v <= INT16_MAX; }
inline bool positions_ok(int lo, int hi) { return lo >= 0 && hi <= kNewestPosition; }
inline bool entry_ok(int e) { return e >= 0 && e <= kSeriesLast; }

// The periods' windows are numbered day, week, month, then the minute periods (periods.h).
inline const WindowView* window_of(const PeriodWindows& windows, int window) {
    constexpr int first_long = kDayWeekMonth.front().window;
    constexpr int first_minute = kMinutePeriods.front().window;
    if (window >= first_long && window < first_minute) return &windows.long_windows[size_t(window - first_long)];
    if (window >= first_minute && window <= kMinutePeriods.back().window) return &windows.minute[size_t(window - first_minute)];
    return nullptr;
}

// Lengths and offsets are 16-bit; a sum that leaves 16 bits is the run's overflow.
#define KAVO_SUM16(var, expr)                         \
    const long var##_wide = long(expr);               \
    if (!fits16(var##_wide)) return overflow_error(); \
    const int var = int(var##_wide)

#define KAVO_WINDOW(var, windows, window)                     \
    const WindowView* var##_found = window_of(windows, window); \
    if (!var##_found) return window_error(window);            \
    const WindowView& var = *var##_found



// The later of equal values wins, as in SlidingExtreme; only -0 and +0 can tell the difference.
inline float later_max(float earlier, float later) { return earlier > later ? earlier : later; }
inline float later_min(float earlier, float later) { return earlier < later ? earlier : later; }

// The dates a calculator reports are the text of a long window's date number; "0" for none.
inline const QString kNoDate = QStringLiteral("0");
inline QString date_text(const WindowView& v, int p) { return p < 0 ? kNoDate : single_text(v.at(p, kDate)); }

inline float first_value(const IndicatorPoint& p) { return p.value1; }
inline float second_value(const IndicatorPoint& p) { return p.value2; }

inline void fill_tail(IndicatorStores& s, float v1, const float* v2) {
    IndicatorStores::Series& series = s.series();
    for (int e = 240; e <= 250; ++e) {
        series[size_t(e)].value1 = v1;
        if (v2) series[size_t(e)].value2 = *v2;
    }
}

// ---- reuse of results ---------------------------------------------------------------------

// One per series calculator whose output a repeated call may reuse.
enum Calculator { kKd = 1, kMacd, kMtm, kRsi, kWrsi, kMaCross, kEmaCross, kWilliamsR, kPsy, kBias, kObv, kDmi, kCci, kSar, kAccDist, kBollinger };

[[gnu::always_inline]] inline CalcMemo memo_key(Calculator calculator, const PeriodWindows& w, int window,
                                                std::array<int, 4> args) {
    CalcMemo key;
    const WindowView* v = window_of(w, window);
    if (!v || w.generation == 0) return key;
    key.calculator = calculator;
    key.windows = &w;
    key.generation = w.generation;
    key.window = window;
    key.view = *v;
    key.args = args;
    return key;
}

// A calculator's arguments compared one by one: the array's own == calls memcmp, on every call.
[[gnu::always_inline]] inline bool same_args(const std::array<int, 4>& a, const std::array<int, 4>& b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// The memo's call, with `args` for the key's.
[[gnu::always_inline]] inline bool same_call(const CalcMemo& memo, const CalcMemo& key, const std::array<int, 4>& args) {
    return key.calculator != 0 && memo.calculator == key.calculator && memo.windows == key.windows &&
           memo.generation == key.generation && memo.window == key.window && same_args(memo.args, args) &&
           memo.view == key.view;
}
[[gnu::always_inline]] inline bool same_call(const CalcMemo& memo, const CalcMemo& key) { return same_call(memo, key, key.args); }

// Runs a series calculator unless the series still holds the output of the same call.
template <class Run>
Status memoised_series(IndicatorStores& s, const CalcMemo& key, Run run) {
    if (same_call(s.series_memo, key)) return {};
    Status done = run();
    // A failed call may have written part of its output.
    s.series_memo = done.ok() ? key : CalcMemo{};
    return done;
}

}  // namespace kavo::calc
