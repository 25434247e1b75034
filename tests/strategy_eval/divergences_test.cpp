// The divergence tests and the manipulation warning: each pattern on a small window, the faults
// they answer 0 for, and the tokens that reach them.

#include "eval_fixture.h"
#include "indicator_window.h"
#include "support/qt_printers.h"
#include "strategy/eval/divergences.h"
#include "strategy/eval/value_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace kavo::testing {
namespace {

// The day window made of the five-minute window's bars, plane for plane.
void copy_to_day(TestWindows& t) {
    std::vector<LongBar> rows;
    for (const auto& row : t.windows.minute_bars[0]) {
        LongBar b{};
        for (int plane = 0; plane < kMinutePlanes; ++plane) b[size_t(plane)] = row[size_t(plane)];
        rows.push_back(b);
    }
    t.set_long(LongWindow::Day, rows);
}

// ---- volume-price ----------------------------------------------------------------------------

struct Move {
    int position;
    float change;
    float price;  // the high; the low on the low side
};

// `count` bars ending at position 250, each falling by 1 with high 95 and low 90, except the
// moves given.
std::vector<Bar> change_bars(const std::vector<Move>& moves, int count = 20, Bar plain = {95, 95, 90, 0, -1}) {
    std::vector<Bar> bars(size_t(count), plain);
    for (const Move& mv : moves) {
        Bar& b = bars[size_t(mv.position - (kNewestPosition + 1 - count))];
        b.change = mv.change;
        b.high = mv.price;
    }
    return bars;
}

// The low side's picture of the same bars: changes turned round, prices reflected at 200.
std::vector<Bar> reflected(std::vector<Bar> bars) {
    for (Bar& b : bars) {
        const float high = b.high;
        b.change = -b.change;
        b.high = 200 - b.low;
        b.low = 200 - high;
        b.close = 200 - b.close;
    }
    return bars;
}

struct VolumeCase {
    const char* what;
    std::vector<Move> moves;
    int m;
    int16_t result;
};

TEST(VolumePriceDivergence, PeaksAndTheirMirrorTroughs) {
    const std::vector<VolumeCase> cases = {
        {"a new high on a weaker rise than the only peak", {{240, 30, 100}, {250, 10, 101}}, 0, 1},
        {"beyond a later, higher peak on a weaker rise", {{240, 30, 100}, {245, 20, 102}, {250, 10, 103}}, 0, 2},
        {"above the first peak but not the later one", {{240, 30, 100}, {245, 20, 102}, {250, 10, 101.5f}}, 0, 0},
        {"a later peak no higher than the first is dropped", {{240, 30, 100}, {245, 20, 100}, {250, 10, 101}}, 0, 1},
        {"of equal rises the older is the first peak", {{238, 30, 99}, {240, 30, 100}, {250, 10, 101}}, 0, 2},
        {"the peak on the bar before", {{249, 30, 100}, {250, 10, 101}}, 0, 0},
        {"the later peak on the bar before", {{240, 30, 100}, {249, 20, 102}, {250, 10, 103}}, 0, 0},
        {"a rise as strong as the peak's", {{240, 30, 100}, {250, 30, 101}}, 0, 0},
        {"a high equal to the peak's", {{240, 30, 100}, {250, 10, 100}}, 0, 0},
        {"the peak 14 bars back counts", {{236, 30, 100}, {240, 5, 96}, {250, 10, 101}}, 0, 1},
        {"one 15 bars back does not", {{235, 30, 100}, {240, 5, 96}, {250, 10, 101}}, 0, 0},
        {"m bars back", {{237, 30, 100}, {247, 10, 101}}, 3, 1},
    };
    for (const VolumeCase& c : cases) {
        TestWindows high(change_bars(c.moves));
        EXPECT_EQ(high_volume_price_divergence(high.windows, kFiveMinutes, c.m), c.result) << c.what;
        TestWindows low(reflected(change_bars(c.moves)));
        EXPECT_EQ(low_volume_price_divergence(low.windows, kFiveMinutes, c.m), c.result) << c.what << " (low)";
    }
}

TEST(VolumePriceDivergence, StartValuesOfTheSearches) {
    // No bar rising: the first peak stays at position 0, which holds no bar, so any high above
    // 0 on a falling bar is beyond it.
    TestWindows falling(change_bars({{250, -2, 96}}));
    EXPECT_EQ(high_volume_price_divergence(falling.windows, kFiveMinutes, 0), 1);
    TestWindows rising_bar(change_bars({{250, 2, 96}}));
    EXPECT_EQ(high_volume_price_divergence(rising_bar.windows, kFiveMinutes, 0), 0);
    // Every change is below the troughs' start: the smallest rise is the trough.
    std::vector<Bar> rises = change_bars({}, 20, {105, 110, 105, 0, 8});
    rises[size_t(240 - 231)].change = 5, rises[size_t(240 - 231)].low = 100;
    rises.back().change = 6, rises.back().low = 99;
    TestWindows low(rises);
    EXPECT_EQ(low_volume_price_divergence(low.windows, kFiveMinutes, 0), 1);
}

TEST(VolumePriceDivergence, MinuteWindowsOnlyAndFaults) {
    TestWindows t(change_bars({{240, 30, 100}, {250, 10, 101}}));
    copy_to_day(t);
    EXPECT_EQ(high_volume_price_divergence(t.windows, kFiveMinutes, 0), 1);
    EXPECT_EQ(high_volume_price_divergence(t.windows, 1, 0), 0);  // the same bars as days
    for (int m : {300, -1, 251})
        EXPECT_EQ(high_volume_price_divergence(t.windows, kFiveMinutes, m), 0) << m;
    EXPECT_EQ(high_volume_price_divergence(t.windows, 14, 0), 0);
    EXPECT_EQ(low_volume_price_divergence(t.windows, 0, 0), 0);
}

// ---- average-price ---------------------------------------------------------------------------

// With n = 2 the CCI of a bar is +66.7 when its typical price rose and -66.7 when it fell; an
// unchanged typical price repeats the value before.
struct AvgCase {
    const char* what;
    std::vector<Bar> bars;  // close, high, low; oldest first, the newest at 250
    int m, n;
    int16_t high, low;
};

TEST(AveragePriceDivergence, TypicalPriceCciAgainstHighsAndLows) {
    const Bar flat{100, 100.5f, 99.5f};
    const Bar up_to_99{99, 100, 98};    // typical 99
    const Bar down_to_94{91, 101, 90};  // typical 94, a higher high
    const Bar down_to_101{101, 102, 100};
    const Bar up_to_105{108, 110, 99};  // typical 105.67, a lower low
    const std::vector<AvgCase> cases = {
        {"a higher high as the CCI turns down", {flat, flat, {97, 98, 96}, up_to_99, down_to_94}, 0, 2, 1, 0},
        {"c = 2n", {{97, 98, 96}, up_to_99, down_to_94, flat}, 1, 2, 0, 0},
        {"c = 2n + 1", {flat, {97, 98, 96}, up_to_99, down_to_94, flat}, 1, 2, 1, 0},
        {"m = 2, the oldest typical prices before the first bar", {{97, 98, 96}, up_to_99, down_to_94, flat, flat}, 2, 2, 1, 0},
        {"an equal high", {flat, flat, {97, 98, 96}, up_to_99, {91, 100, 90}}, 0, 2, 0, 0},
        {"a lower low as the CCI turns up", {flat, flat, {103, 104, 102}, down_to_101, up_to_105}, 0, 2, 0, 1},
        {"an equal low", {flat, flat, {103, 104, 102}, down_to_101, {108, 110, 100}}, 0, 2, 0, 0},
        // Typical 103, 101, 101, 100: the unchanged bar keeps the fall before it, so the newest
        // fall is no turn.
        {"a flat typical price repeats the CCI before", {flat, {103, 104, 102}, {101, 102, 100}, {100, 102.5f, 100.5f}, {99, 103, 98}}, 0, 2, 0, 0},
        {"constant prices", std::vector<Bar>(12, flat), 0, 3, 0, 0},
    };
    for (const AvgCase& c : cases) {
        TestWindows t(c.bars);
        EXPECT_EQ(high_avg_price_divergence(t.windows, kFiveMinutes, c.m, c.n), c.high) << c.what;
        EXPECT_EQ(low_avg_price_divergence(t.windows, kFiveMinutes, c.m, c.n), c.low) << c.what;
    }
}

TEST(AveragePriceDivergence, EveryWindowAndFaults) {
    TestWindows t(std::vector<Bar>{{100, 100.5f, 99.5f}, {100, 100.5f, 99.5f}, {97, 98, 96}, {99, 100, 98}, {91, 101, 90}});
    copy_to_day(t);
    EXPECT_EQ(high_avg_price_divergence(t.windows, 1, 0, 2), 1);
    EXPECT_EQ(high_avg_price_divergence(t.windows, 2, 0, 2), 0);  // the week window is empty
    EXPECT_EQ(high_avg_price_divergence(t.windows, 14, 0, 2), 0);
    EXPECT_EQ(high_avg_price_divergence(t.windows, kFiveMinutes, 300, 2), 0);
    EXPECT_EQ(high_avg_price_divergence(t.windows, kFiveMinutes, -1, 2), 0);
    EXPECT_EQ(low_avg_price_divergence(t.windows, kFiveMinutes, 0, 0), 0);
    EXPECT_EQ(high_avg_price_divergence(t.windows, kFiveMinutes, 0, -1), 0);
    // The typical prices start at 250 - 3n: position 1 for n = 83, below 0 for n = 84.
    std::vector<Bar> full(247, Bar{100, 101, 99});
    full.insert(full.end(), {{97, 98, 96}, {99, 100, 98}, {91, 101, 90}});
    TestWindows long_one(full);
    EXPECT_EQ(high_avg_price_divergence(long_one.windows, kFiveMinutes, 0, 83), 1);
    EXPECT_EQ(high_avg_price_divergence(long_one.windows, kFiveMinutes, 0, 84), 0);
}

// ---- indicator -------------------------------------------------------------------------------

struct Ohlc {
    float close, high, low;
};

// `count` bars ending at 250 - m: flat at 95 before the rise to a swing high of 110, then the
// bars after it (e - s - 1 of them) and the tested bar; m flat bars at 100 after it.
struct Shape {
    int count = 60;
    int gap = 6;  // e - s
    std::vector<Ohlc> between = {};  // the bars between s and e; default a plateau at 108
    Ohlc now = {109, 111, 108.5f};
    int m = 0;
    Ohlc flat = {95, 95.5f, 94.5f};
    std::vector<Ohlc> rise = {{100, 100.5f, 99.5f}, {105, 105.5f, 104.5f}, {109, 110, 108.5f}};
};

std::vector<Bar> shape_bars(const Shape& s) {
    std::vector<Ohlc> tail = s.rise;
    if (s.between.empty()) tail.insert(tail.end(), size_t(s.gap - 1), Ohlc{108, 109, 107.5f});
    else tail.insert(tail.end(), s.between.begin(), s.between.end());
    tail.push_back(s.now);
    tail.insert(tail.end(), size_t(s.m), Ohlc{100, 100.5f, 99.5f});
    std::vector<Bar> bars(size_t(s.count + s.m - int(tail.size())), Bar{s.flat.close, s.flat.high, s.flat.low});
    for (const Ohlc& o : tail) bars.push_back({o.close, o.high, o.low});
    return bars;
}

// The low side's picture: prices reflected at 220, twice the swing's 110, so that every ratio
// against the swing stays as it was.
std::vector<Bar> reflected_at(std::vector<Bar> bars, float axis) {
    for (Bar& b : bars) {
        const float high = b.high;
        b.high = axis - b.low;
        b.low = axis - high;
        b.close = axis - b.close;
    }
    return bars;
}

constexpr float kDistanceBefore = 42;

// The bars between a swing 9 bars back and the tested bar: the plateau, then the bars given.
std::vector<Ohlc> plateau_then(const std::vector<Ohlc>& last) {
    std::vector<Ohlc> bars(8 - last.size(), Ohlc{108, 109, 107.5f});
    bars.insert(bars.end(), last.begin(), last.end());
    return bars;
}

TestWindows windows_of(const std::vector<Bar>& bars) { return TestWindows(bars, std::min(int(bars.size()), kNewestPosition)); }

struct IndicatorCase {
    const char* what;
    Shape shape;
    int16_t result;
    float distance;  // 165 afterwards
};

TEST(IndicatorDivergence, HigherHighOnALowerDifferenceLine) {
    const std::vector<Ohlc> dip = {{104, 104.5f, 103.5f}, {100, 100.5f, 99.5f}, {97, 97.5f, 96.5f},
                                   {97, 97.5f, 96.5f},    {101, 101.5f, 100.5f}, {104, 104.5f, 103.5f},
                                   {107, 107.5f, 106.5f}};
    const std::vector<IndicatorCase> cases = {
        {"a plateau after the swing", {}, 1, 6},
        {"c = 40", {.count = 40}, 1, 6},
        {"c = 39", {.count = 39}, 0, kDistanceBefore},
        {"m bars back", {.m = 7}, 1, 6},
        {"e - s = 5", {.gap = 5}, 0, kDistanceBefore},
        {"e - s = 9", {.gap = 9}, 1, 9},
        {"the line dips below 0 between the two highs", {.gap = 8, .between = dip, .now = {108, 111, 107.5f}}, 1, -8},
        {"7.5 % above the swing", {.now = {109, 118.25f, 108.5f}}, 0, kDistanceBefore},
        {"6.5 % above the swing", {.now = {109, 117.15f, 108.5f}}, 1, 6},
        {"not above the swing", {.now = {109, 110, 108.5f}}, 0, kDistanceBefore},
        {"not above the bar before", {.gap = 9, .between = plateau_then({{108, 111.2f, 107.5f}})}, 0, kDistanceBefore},
        {"not above the bar two before", {.gap = 9, .between = plateau_then({{108, 111.2f, 107.5f}, {108, 109, 107.5f}})}, 0, kDistanceBefore},
        {"closing at its high 2.5 % up", {.now = {110.7f, 110.7f, 108.5f}}, 0, kDistanceBefore},
        {"closing 2.5 % up below its high", {.now = {110.7f, 111.5f, 108.5f}}, 1, 6},
        {"closing 3.2 % up", {.now = {111.5f, 112, 108.5f}}, 0, kDistanceBefore},
        {"closing at its high 1.9 % up", {.now = {110.1f, 110.1f, 108.5f}}, 1, 6},
        {"a pull-back of 2.3 % is no swing", {.flat = {107.5f, 108, 107}, .rise = {{108, 108.5f, 107.5f}, {108.5f, 109, 108}, {109, 110, 108.5f}}}, 0, kDistanceBefore},
    };
    for (const IndicatorCase& c : cases) {
        for (bool high_side : {true, false}) {
            const std::vector<Bar> bars = shape_bars(c.shape);
            TestWindows t = windows_of(high_side ? bars : reflected_at(bars, 220));
            RangeExtremeInfo& info = t.stores.range_extremes;
            info.second_extreme_value = kDistanceBefore;
            const int16_t r = high_side ? high_indicator_divergence(t.windows, info, kFiveMinutes, c.shape.m, 9, 3, 6)
                                        : low_indicator_divergence(t.windows, info, kFiveMinutes, c.shape.m, 9, 3, 6);
            EXPECT_EQ(r, c.result) << c.what << (high_side ? "" : " (low)");
            EXPECT_EQ(info.second_extreme_value, c.distance) << c.what << (high_side ? "" : " (low)");
        }
    }
}

TEST(IndicatorDivergence, SwingSearchDetails) {
    RangeExtremeInfo info;
    // A pull-back of exactly 3 % of the swing is, as a single, just short of 3 %.
    Shape exact{.flat = {97, 97.5f, 96.5f}, .rise = {{98, 98.5f, 97.5f}, {99, 99.5f, 98.5f}, {99.5f, 100, 99}}};
    exact.between = std::vector<Ohlc>(5, Ohlc{99, 99.5f, 98.5f});
    exact.now = {99.5f, 101, 99};
    TestWindows t(shape_bars(exact));
    EXPECT_EQ(high_indicator_divergence(t.windows, info, kFiveMinutes, 0, 9, 3, 6), 0);
    exact.flat = {96.9f, 97.5f, 96.5f};
    TestWindows deeper(shape_bars(exact));
    EXPECT_EQ(high_indicator_divergence(deeper.windows, info, kFiveMinutes, 0, 9, 3, 6), 1);
    // The signal length does not enter the result.
    EXPECT_EQ(high_indicator_divergence(deeper.windows, info, kFiveMinutes, 0, -50, 3, 6), 1);
    // A fast line slower than the slow one turns the difference round.
    EXPECT_EQ(high_indicator_divergence(deeper.windows, info, kFiveMinutes, 0, 9, 6, 3), 0);
}

TEST(IndicatorDivergence, FaultsGiveZero) {
    TestWindows t(shape_bars({}));
    RangeExtremeInfo& info = t.stores.range_extremes;
    info.second_extreme_value = kDistanceBefore;
    for (int m : {300, -1, 251}) EXPECT_EQ(high_indicator_divergence(t.windows, info, kFiveMinutes, m, 9, 3, 6), 0) << m;
    EXPECT_EQ(high_indicator_divergence(t.windows, info, 14, 0, 9, 3, 6), 0);
    EXPECT_EQ(low_indicator_divergence(t.windows, info, 0, 0, 9, 3, 6), 0);
    EXPECT_EQ(high_indicator_divergence(t.windows, info, kFiveMinutes, 0, 9, 3, 0), 0);   // a mean of no closes
    EXPECT_EQ(high_indicator_divergence(t.windows, info, kFiveMinutes, 0, 9, 0, 6), 0);
    EXPECT_EQ(high_indicator_divergence(t.windows, info, kFiveMinutes, 0, 9, -1, 6), 0);  // p + 1 = 0
    EXPECT_EQ(high_indicator_divergence(t.windows, info, kFiveMinutes, 0, 9, 3, 250), 0);  // seeds past 250
    EXPECT_EQ(info.second_extreme_value, kDistanceBefore);
    // With more than 70 bars the range starts 70 bars before e: position 0 for e = 70, below
    // it for e = 60.
    TestWindows at70 = windows_of(shape_bars({.m = 180}));
    EXPECT_EQ(high_indicator_divergence(at70.windows, info, kFiveMinutes, 180, 9, 3, 6), 1);
    TestWindows at60 = windows_of(shape_bars({.m = 190}));
    EXPECT_EQ(high_indicator_divergence(at60.windows, info, kFiveMinutes, 190, 9, 3, 6), 0);
}

// ---- manipulation warning --------------------------------------------------------------------

// A day window of `count` days ending at position e: volumes 2000 with `big` 30 days back and
// 100000 at 40 days back, just outside the 40 days; day-trade volumes `mid` over the 22 days
// with `low` 5 days back and `high` 10 days back, 100000 before them.
struct Days {
    float volume, day_trade;
    float big = 10000;
    float low = 100, high = 1000;
    std::optional<float> mid = {};  // halfway between low and high unless given
    int e = kNewestPosition;
    int count = 60;
};

std::vector<LongBar> day_bars(const Days& d) {
    std::vector<LongBar> bars(size_t(d.count), LongBar{});
    const int first = kNewestPosition + 1 - d.count;
    for (int p = first; p <= kNewestPosition; ++p) {
        LongBar& b = bars[size_t(p - first)];
        const int back = d.e - p;
        b[5] = back == 0 ? d.volume : back == 30 ? d.big : back == 40 ? 100000 : 2000;
        b[17] = back == 0 ? d.day_trade : back == 5 ? d.low : back == 10 ? d.high : back <= 21 ? d.mid.value_or((d.low + d.high) / 2) : 100000;
    }
    return bars;
}

int16_t warning(const Days& d, int m = 0) {
    TestWindows t;
    t.set_long(LongWindow::Day, day_bars(d));
    return manipulation_warning(t.windows, m);
}

TEST(ManipulationWarning, VolumeAndDayTradeLevels) {
    struct Case {
        const char* what;
        Days days;
        int16_t result;
    };
    const std::vector<Case> cases = {
        {"R = 0.233", {.volume = 3000, .day_trade = 699}, 1},
        {"R = 0.12, Lt = 0.95", {.volume = 3000, .day_trade = 360, .low = 170, .high = 370}, 1},
        {"R = 0.12, Lt = 0.85, Lv = 0.7", {.volume = 2700, .day_trade = 324, .big = 3000, .low = 154, .high = 354}, 0},
        {"R = 0.06, Lv = 0.8, Lt = 0.5", {.volume = 4000, .day_trade = 240, .big = 4500, .low = 140, .high = 340}, 1},
        {"R = 0.06, Lv = 0.79, Lt = 0.5", {.volume = 4000, .day_trade = 240, .big = 4540, .low = 140, .high = 340}, 0},
        {"R = 0.06, Lv = 0.8, Lt = 0.49", {.volume = 4000, .day_trade = 240, .big = 4500, .low = 142, .high = 342}, 0},
        {"R = 0.04", {.volume = 5000, .day_trade = 200, .big = 5000, .low = 100, .high = 200}, 0},
        {"V = 1999", {.volume = 1999, .day_trade = 1000}, 0},
        {"T = 199", {.volume = 2000, .day_trade = 199, .low = 50, .high = 199}, 0},
        {"V below 1.25 times the 15-day mean", {.volume = 2500, .day_trade = 750}, 0},
        {"V above it", {.volume = 2550, .day_trade = 750}, 1},
        {"equal day-trade extremes", {.volume = 3000, .day_trade = 750, .low = 750, .high = 750, .mid = 750}, 0},
        {"figures round to equal extremes", {.volume = 3000, .day_trade = 750, .low = 750.4f, .high = 750.4f, .mid = 750.4f}, 0},
        {"figures round to different extremes", {.volume = 3000, .day_trade = 750, .low = 750.6f, .high = 750.6f, .mid = 750.6f}, 1},
        {"e = 29", {.volume = 3000, .day_trade = 699, .e = 29, .count = 250}, 1},
        {"e = 28", {.volume = 3000, .day_trade = 699, .e = 28, .count = 250}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(warning(c.days, kNewestPosition - c.days.e), c.result) << c.what;
}

TEST(ManipulationWarning, WindowEdgesAndFaults) {
    const Days lv{.volume = 4000, .day_trade = 240, .big = 4500, .low = 140, .high = 340};
    // A volume of 100000 one day inside the 40 days lowers the volume level below 0.8.
    std::vector<LongBar> bars = day_bars(lv);
    bars[size_t(bars.size() - 40)][5] = 100000;
    TestWindows t;
    t.set_long(LongWindow::Day, bars);
    EXPECT_EQ(manipulation_warning(t.windows, 0), 0);
    for (int m : {300, -1, 251}) EXPECT_EQ(warning(lv, m), 0) << m;
    // The minute windows are not read.
    TestWindows minutes(std::vector<Bar>(60, Bar{100, 100, 100, 5000}));
    EXPECT_EQ(manipulation_warning(minutes.windows, 0), 0);
}

// ---- the tokens ------------------------------------------------------------------------------

// The runtime of the evaluator tests, its five-minute window replaced by the given bars (and a
// named variables "three" of 3 and "six" of 6 added).
struct Tokens {
    explicit Tokens(const std::vector<Bar>& bars) {
        fill_runtime(rt);
        (void)rt.variables.assign_named(u("three"), 3);
        (void)rt.variables.assign_named(u("six"), 6);
        TestWindows t(bars);
        rt.windows.minute_bars[0] = t.windows.minute_bars[0];
        rt.windows.minute[0] = WindowView::of_rows(rt.windows.minute_bars[0], std::min(int(bars.size()), kNewestPosition));
    }
    StrategyRuntime rt{RuntimeKind::Main};
};

struct DivergenceTokenCase {
    const char* token;
    float value;
};

void expect_values(const std::vector<Bar>& bars, const std::vector<DivergenceTokenCase>& cases) {
    for (const DivergenceTokenCase& c : cases) {
        Tokens t(bars);
        const Result<float> got = evaluate_operand(t.rt, u(c.token));
        ASSERT_TRUE(got.ok()) << c.token;
        EXPECT_EQ(*got, c.value) << c.token;
    }
}

// Named variables of the fixture: a 10, b 20, price 100; Vc 3.5, Ve -1.
TEST(DivergenceTokens, VolumePriceTakesADeclaredOffsetByName) {
    // The pattern of a new high 10 bars back.
    std::vector<Bar> bars = change_bars({{230, 30, 100}, {240, 10, 101}}, 30);
    expect_values(bars, {
        {"1700D", 0},
        {"170#Da", 1},      // m is the variable named by the text from character 6
        {"170#Dprice", 0},  // 100 bars back
        {"170#Dnone", 0},   // no such name: m = 0
        {"1700A", 0},
        {"1700N", 0},       // no window N: caught
        {"171#Da", 0},
    });
    expect_values(reflected(bars), {{"171#Da", 1}, {"1710D", 0}, {"170#Da", 0}});
}

TEST(DivergenceTokens, AveragePriceTakesTheDeclaredNameAtTheCursor) {
    // The CCI turning down on a higher high 10 bars back, with n = 2 (or 3).
    std::vector<Bar> bars(20, Bar{100, 100.5f, 99.5f});
    bars.insert(bars.end(), {{97, 98, 96}, {99, 100, 98}, {91, 101, 90}});
    bars.insert(bars.end(), 10, Bar{100, 100.5f, 99.5f});
    expect_values(bars, {
        {"175#D002[a", 1},
        {"175#D#  [a[three", 1},  // the offset takes the first declared name, n the second
        {"175#D  #[a[b", 0},      // n = 20
        {"1750D#  [a[three", 0},  // m = 0; n = 10
        {"175#D c [a", 1},        // Vc: 3.5 rounds to 4
        {"176#D002[a", 0},
        {"175#D002[a", 1},
        {"1750Z002", 0},
    });
}

TEST(DivergenceTokens, IndicatorTakesThreeFieldsAndLeavesTheDistance) {
    const std::vector<Bar> bars = shape_bars({.m = 10});
    expect_values(bars, {
        {"172#D009003006[a", 1},
        {"172#D#  #  006[a[b[three", 1},  // offset a, signal b, fast three
        {"172#D  9  #  6[a[three", 1},    // the cursor moves only when a field takes a declared name
        {"172#D  9  #  6[a[six", 0},      // fast as slow: no difference at all
        {"1720D009003006", 0},
        {"172#D009 Ve006[a", 0},          // Ve: -1, a fault of the averages
        {"172#D009xyc006[a", 1},          // the last character names the variable: Vc, 4
        {"173#D009003006[a", 0},
        {"172#N009003006[a", 0},
    });
    expect_values(reflected_at(bars, 220), {{"173#D009003006[a", 1}, {"172#D009003006[a", 0}});

    Tokens t(bars);
    t.rt.indicators.range_extremes.second_extreme_value = kDistanceBefore;
    ASSERT_EQ(*evaluate_operand(t.rt, u("1720D009003006")), 0);
    EXPECT_EQ(*evaluate_operand(t.rt, u("165")), kDistanceBefore);
    ASSERT_EQ(*evaluate_operand(t.rt, u("172#D009003006[a")), 1);
    EXPECT_EQ(*evaluate_operand(t.rt, u("165")), 6);
}

TEST(DivergenceTokens, ManipulationWarningKeepsItsOffsetAndReadsTheDay) {
    Tokens t({});
    t.rt.windows.long_bars[0] = day_bars({.volume = 3000, .day_trade = 699, .e = 249});
    t.rt.windows.long_windows[0] = WindowView::of_rows(t.rt.windows.long_bars[0], 60);
    const std::vector<DivergenceTokenCase> cases = {{"1741D", 1}, {"1740D", 0}, {"1741N", 1}, {"174#D", 0}, {"174aD", 0}};
    for (const DivergenceTokenCase& c : cases) {
        const Result<float> got = evaluate_operand(t.rt, u(c.token));
        ASSERT_TRUE(got.ok()) << c.token;
        EXPECT_EQ(*got, c.value) << c.token;
    }
}

}  // namespace
}  // namespace kavo::testing
