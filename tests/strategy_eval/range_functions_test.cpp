// The range extremes with their runner-up, the Bollinger band at one bar and as a series, the
// swing points, the distance between dated bars, the amplitude and the candle figures, called
// directly on small windows.

#include "day_bars.h"
#include "indicator_window.h"
#include "strategy/eval/oscillators.h"
#include "strategy/eval/range_functions.h"
#include "strategy/runtime/run_error.h"
#include "window_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavo::testing {
namespace {

// Fills the record with values the calculators would not leave for these prices, so that a test
// can tell a field that was reset or written from one that was left alone.
void scribble_extremes(RangeExtremeInfo& info) {
    info.extreme_date = info.second_extreme_date = QStringLiteral("x");
    info.second_extreme_value = 55;
    info.extreme_bars_ago = 77;
}

// The date text of bar i (0 the oldest) of dated_long_bars.
std::string long_date(int i) { return std::to_string(1130001 + i); }

// ---- range extremes ----

struct ExtremeCase {
    const char* what;
    std::vector<float> prices;  // high = low = close, oldest first, the newest at 250
    bool high;
    int m, n;
    float value;
    float second;
    int extreme_bar;  // index into prices; -1: no date ("0") / no distance written
    int second_bar;   // -1: "0"
};

// The scan runs from the oldest bar to the newest. With lows 5, 3, 4 the 5 is taken first, 3
// replaces it and moves it to the runner-up, then 4 is below 5 and takes the runner-up's place. An
// equal price does not replace the extreme, so of two lows of 100 the older one keeps it. A
// runner-up of 0 in the last rows is the reset value, while 99999 is the start of a scan for lows
// that did find an extreme.
const std::vector<ExtremeCase> kExtremeCases = {
    {"a new low moves the low before it to the runner-up", {100, 105, 95, 110}, false, 0, 4, 95, 100, 2, 0},
    {"an equal low later is the runner-up", {100, 100}, false, 0, 2, 100, 100, 0, 1},
    {"highs 50, 70, 60", {50, 70, 60}, true, 0, 3, 70, 60, 1, 2},
    {"lows 5, 3, 4", {5, 3, 4}, false, 0, 3, 3, 4, 1, 2},
    {"highs 5, 7, 6", {5, 7, 6}, true, 0, 3, 7, 6, 1, 2},
    {"one bar: the low's runner-up is its start", {7, 8}, false, 1, 1, 7, 99999, 0, -1},
    {"one bar: the high's runner-up is its start", {7, 8}, true, 0, 1, 8, 0, 1, -1},
    {"m back: the newest bars are left out", {4, 1, 2, 3, 9}, false, 1, 3, 1, 2, 1, 2},
    {"exactly m + n bars", {4, 1, 2, 3, 9}, true, 2, 3, 4, 2, 0, 2},
    {"one bar fewer than m + n", {4, 1, 2, 3, 9}, true, 2, 4, -1, 0, -1, -1},
    {"n = 0", {4, 1, 2}, false, 0, 0, -1, 0, -1, -1},
    {"no low below the start records no extreme", {99999, 100000}, false, 0, 2, 99999, 0, -1, -1},
};

TEST(RangeExtremes, ValueRunnerUpAndWhereTheyLay) {
    for (const ExtremeCase& c : kExtremeCases) {
        // Position of prices[0], as the newest price always lies at 250: four prices start at 247.
        const int first = kNewestPosition + 1 - int(c.prices.size());
        auto call = [&](TestWindows& t, int code) {
            return c.high ? range_high(t.windows, t.stores.range_extremes, code, c.m, c.n)
                          : range_low(t.windows, t.stores.range_extremes, code, c.m, c.n);
        };
        // A minute window: the distance from 250 to the extreme, no dates.
        TestWindows minute(c.prices);
        scribble_extremes(minute.stores.range_extremes);
        const RangeExtremeInfo& mi = minute.stores.range_extremes;
        auto r = call(minute, kFiveMinutes);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(*r, c.value) << c.what;
        EXPECT_EQ(mi.second_extreme_value, c.second) << c.what;
        EXPECT_EQ(text(mi.extreme_date), "0") << c.what;
        EXPECT_EQ(text(mi.second_extreme_date), "0") << c.what;
        // For the lows 100, 105, 95, 110 the extreme is index 2 at position 249, one bar back: 250
        // - 247 - 2 = 1. Without an extreme the 77 survives, so the distance is not part of the
        // reset that clears the dates and the runner-up.
        EXPECT_EQ(mi.extreme_bars_ago, c.extreme_bar < 0 ? 77.0f : float(kNewestPosition - first - c.extreme_bar)) << c.what;

        // A day window: the dates, and the distance left as it was.
        TestWindows day;
        // The same prices again in a window with dates, since the two kinds of window fill
        // different parts of the record.
        day.set_long(LongWindow::Day, dated_long_bars(c.prices));
        scribble_extremes(day.stores.range_extremes);
        const RangeExtremeInfo& di = day.stores.range_extremes;
        r = call(day, kDay);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(*r, c.value) << c.what;
        EXPECT_EQ(di.second_extreme_value, c.second) << c.what;
        EXPECT_EQ(text(di.extreme_date), c.extreme_bar < 0 ? "0" : long_date(c.extreme_bar)) << c.what;
        EXPECT_EQ(text(di.second_extreme_date), c.second_bar < 0 ? "0" : long_date(c.second_bar)) << c.what;
        EXPECT_EQ(di.extreme_bars_ago, 77.0f) << c.what;
    }
}

TEST(RangeExtremes, ScansTheNBarsEndingMBack) {
    // 20 bars at positions 231 to 250; lower lows just outside 231 to 245 must not count.
    std::vector<Bar> bars;
    for (int p = 231; p <= 250; ++p) bars.push_back({0, 200.0f + float(p % 7), 100.0f + float(p % 7)});
    // Position 246 is the first bar newer than the scan: five back from 250 is 245. A scan that
    // ended one bar late would answer 1 instead of 50.
    bars[246 - 231].low = 1;
    bars[231 - 231].low = 50;  // the scan's oldest bar
    bars[238 - 231].high = 300;
    TestWindows t(bars);
    RangeExtremeInfo& info = t.stores.range_extremes;
    EXPECT_EQ(*range_low(t.windows, info, kFiveMinutes, 5, 15), 50);
    // The distance counts from the newest bar of the window, not from the end of the scan: 250 -
    // 231 = 19, although the scan ends at 245.
    EXPECT_EQ(info.extreme_bars_ago, 19);
    EXPECT_EQ(*range_high(t.windows, info, kFiveMinutes, 5, 15), 300);
    EXPECT_EQ(info.extreme_bars_ago, 12);
    // 5 + 16 needs 21 bars and the window holds 20, so the answer is -1 rather than the low of a
    // shortened range.
    EXPECT_EQ(*range_low(t.windows, info, kFiveMinutes, 5, 16), -1);
}

TEST(RangeExtremes, FaultsOfTheWindowAndTheOffset) {
    TestWindows t(std::vector<float>{1, 2, 3});
    RangeExtremeInfo& info = t.stores.range_extremes;
    scribble_extremes(info);
    auto r = range_low(t.windows, info, 14, 0, 2);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.kind(), RunFault::Subscript);
    // The record is reset before anything can fail.
    EXPECT_EQ(text(info.extreme_date), "0");
    EXPECT_EQ(info.second_extreme_value, 0);
    // A negative offset reaches past the newest bar.
    r = range_high(t.windows, info, kFiveMinutes, -1, 2);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.kind(), RunFault::Subscript);
    // 32767 is the largest signed 16-bit number, so adding the length of 1 goes past it. That is
    // an Overflow fault, found before the offset could be judged as too few bars or as a bad
    // position.
    r = range_high(t.windows, info, kFiveMinutes, 32767, 1);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.kind(), RunFault::Overflow);
    // The day window is empty here.
    EXPECT_EQ(*range_high(t.windows, info, kDay, 0, 1), -1);
}

// ---- Bollinger ----

TEST(Bollinger, BandAtOneBar) {
    struct Case {
        const char* what;
        std::vector<float> closes;
        int m, n;
        float upper, lower, width;
    };
    // For 10, 12, 14 the squared distances from 12 sum to 8 and are divided by n = 3, not by n -
    // 1. The root is 1.63299, the bands lie 3.26599 to either side and the width is 6.53197. In
    // the row of large closes the single-precision sum comes to 300000000 and the mean to
    // 100000000. The bands round to multiples of 8 and lie 32 apart, while the width is 26.1279,
    // so it must not be taken as the difference of the two rounded bands.
    const std::vector<Case> cases = {
        {"10, 12, 14: 12 and twice the root of 8/3", {10, 12, 14}, 0, 3, 15.265986442565918f, 8.734013557434082f,
         6.531972885131836f},
        {"equal closes", {7.5f, 7.5f, 7.5f, 7.5f}, 0, 4, 7.5f, 7.5f, 0},
        // Summed in doubles the mean would be 100000008, the lower band 100000000, the width 18.475208.
        {"every addition rounded to single", {100000000, 100000008, 100000008}, 0, 3, 100000016, 99999984, 26.127891540527344f},
        {"c = n + m: the n closes ending m back", {10, 12, 14, 99}, 1, 3, 15.265986442565918f, 8.734013557434082f,
         6.531972885131836f},
        {"c = n + m - 1", {10, 12, 14}, 1, 3, -1, -1, -1},
        {"n = 0", {10, 12, 14}, 0, 0, -1, -1, -1},
    };
    for (const Case& c : cases) {
        TestWindows t(c.closes);
        // Compared exactly, not within a tolerance, because the rounding of the intermediate steps
        // is part of what is being pinned.
        EXPECT_EQ(*bollinger_upper(t.windows, kFiveMinutes, c.m, c.n), c.upper) << c.what;
        EXPECT_EQ(*bollinger_lower(t.windows, kFiveMinutes, c.m, c.n), c.lower) << c.what;
        EXPECT_EQ(*bollinger_width(t.windows, kFiveMinutes, c.m, c.n), c.width) << c.what;
    }
    TestWindows t(std::vector<float>{10, 12, 14});
    EXPECT_EQ(*bollinger_upper(t.windows, kDay, 0, 3), -1) << "the day window is empty";
    // A bad window code and a negative offset are faults, whereas the empty day window above
    // answers -1.
    EXPECT_EQ(bollinger_width(t.windows, 0, 0, 3).kind(), RunFault::Subscript);
    EXPECT_EQ(bollinger_lower(t.windows, kFiveMinutes, -2, 3).kind(), RunFault::Subscript);
}

// Closes between 96 and 105.5 in steps of a quarter, which a float holds exactly. The pattern
// repeats only after 23 * 5 = 115 bars, so bands of neighbouring bars differ and an entry shifted
// by one is noticed.
std::vector<float> wavy_closes(int count) {
    std::vector<float> closes;
    for (int i = 0; i < count; ++i) closes.push_back(100.0f + float((i * 37) % 23) * 0.25f - float(i % 5));
    return closes;
}

TEST(Bollinger, SeriesHoldsTheBandOfEveryBarFromN) {
    for (int m : {0, 1}) {
        TestWindows t(wavy_closes(250));
        // Fills the series with 5, a number no band of these closes comes near, so that entries
        // the calculation does not write can be recognised.
        t.mark_series(5);
        ASSERT_TRUE(calc_bollinger(t.windows, t.stores, kFiveMinutes, m, 20).ok());
        for (int e = 0; e < 20; ++e) EXPECT_EQ(t.at(e).value1, 5) << e;
        // With m = 1 entry 20 reads position 0 too, which holds no bar and which the band of a
        // single bar does not take.
        EXPECT_NE(t.at(20).value1, 5);
        // Starts at 20 + m because the single-bar functions need n + m bars. With m = 1, entry 21
        // stands for the bar 230 back, and 230 + 20 uses exactly the 250 bars there are.
        for (int e = 20 + m; e <= kNewestPosition; ++e) {
            // Entry e is the band of the bar 250 - e + m bars back.
            const int back = kNewestPosition - e + m;
            EXPECT_EQ(t.at(e).value1, *bollinger_upper(t.windows, kFiveMinutes, back, 20)) << e;
            EXPECT_EQ(t.at(e).value2, *bollinger_lower(t.windows, kFiveMinutes, back, 20)) << e;
            EXPECT_EQ(t.at(e).value3, 5) << e;
            EXPECT_EQ(t.at(e).value4, 5) << e;
        }
        EXPECT_EQ(t.at(kSeriesLast).value1, 5);
    }
}

TEST(Bollinger, SeriesWithTooFewBarsOrAnOffsetBeyondTheFirstEntry) {
    // 24 bars are one fewer than the 5 + 20 needed. Entries 1 to 250 are then overwritten with -1
    // in the two band fields, so no values of an earlier calculation remain there, while entry 0
    // and the last entry stay untouched.
    TestWindows t(wavy_closes(24));
    t.mark_series(5);
    ASSERT_TRUE(calc_bollinger(t.windows, t.stores, kFiveMinutes, 5, 20).ok());
    for (int e = 1; e <= kNewestPosition; ++e) {
        EXPECT_EQ(t.at(e).value1, -1) << e;
        EXPECT_EQ(t.at(e).value2, -1) << e;
        EXPECT_EQ(t.at(e).value3, 5) << e;
    }
    EXPECT_EQ(t.at(0).value1, 5);
    EXPECT_EQ(t.at(kSeriesLast).value1, 5);
    t.mark_series(5);
    ASSERT_TRUE(calc_bollinger(t.windows, t.stores, kFiveMinutes, 0, 0).ok());
    EXPECT_EQ(t.at(100).value2, -1);

    // The first bands of m = 2 would read position -1.
    TestWindows full(wavy_closes(250));
    EXPECT_EQ(calc_bollinger(full.windows, full.stores, kFiveMinutes, 2, 20).kind(), RunFault::Subscript);
    EXPECT_EQ(calc_bollinger(full.windows, full.stores, 14, 0, 20).kind(), RunFault::Subscript);
}

TEST(Bollinger, SeriesOfTheSameCallIsReused) {
    TestWindows t(wavy_closes(250));
    t.windows.generation = 1;
    ASSERT_TRUE(calc_bollinger(t.windows, t.stores, kFiveMinutes, 0, 20).ok());
    const float band = t.at(200).value1;
    // The changed entry is the probe: if it is still 0 after the same call, the series was reused,
    // and if the band is back, it was computed again.
    t.stores.series()[200].value1 = 0;  // a repeated call does not look again
    ASSERT_TRUE(calc_bollinger(t.windows, t.stores, kFiveMinutes, 0, 20).ok());
    EXPECT_EQ(t.at(200).value1, 0);
    ASSERT_TRUE(calc_bollinger(t.windows, t.stores, kFiveMinutes, 0, 10).ok());
    EXPECT_EQ(t.at(200).value1, *bollinger_upper(t.windows, kFiveMinutes, 50, 10));
    // Other calculations have now run since the first call, so going back to length 20 has to
    // compute the band anew. Reusing the series on matching arguments from two calls ago would
    // return wrong values.
    ASSERT_TRUE(calc_williams_r(t.windows, t.stores, kFiveMinutes, 0, 5).ok());
    ASSERT_TRUE(calc_bollinger(t.windows, t.stores, kFiveMinutes, 0, 20).ok());
    EXPECT_EQ(t.at(200).value1, band);
}

// ---- swing points ----

// 60 day bars at positions 191 to 250: high = close = 100 except a peak of 120 at 215 and a
// ridge from 230 to 250 rising by 0.5 to 110 at 240 and falling after it; lows 1 below.
std::vector<LongBar> swing_bars() {
    std::vector<LongBar> bars;
    for (int p = 191; p <= 250; ++p) {
        LongBar b{};
        b[calc::kDate] = float(1130000 + p);
        float h = 100;
        if (p == 215) h = 120;
        // The ridge starts at 105 at position 230, reaches 110 at 240 and is back at 105 at 250.
        // Five bars after the top the close is still 107.5, a pull-back of 2.3 %, so the unchanged
        // bars do not make 240 a swing.
        if (p >= 230) h = 110.0f - 0.5f * float(std::abs(240 - p));
        b[calc::kHigh] = b[calc::kClose] = h;
        b[calc::kLow] = h - 1;
        bars.push_back(b);
    }
    return bars;
}
// Maps a window position to its index in swing_bars. p must lie between 191 and 250, as nothing
// checks it.
LongBar& at_position(std::vector<LongBar>& bars, int p) { return bars[size_t(p - 191)]; }

TEST(SwingPoints, NewestSwingHighOfTheDayWindow) {
    struct Case {
        const char* what;
        void (*change)(std::vector<LongBar>&);
        int m;
        float value;
        int position;  // 0: no swing, "0"
    };
    // A swing high is the newest bar with no higher high within five bars on either side, at least
    // three newer bars in the range, and a close among those neighbours more than 3 % below it.
    // Closes before the peak count too: 96.99 at 208 makes 213 the swing, the newest bar that
    // still has 208 within five. In the same way 110.5 at 235 is confirmed by the close of 105 at
    // 230, 5 % lower. With m = 8 the range ends at 242, which leaves 240 two newer bars and rules
    // it out.
    const std::vector<Case> cases = {
        {"a close of 106 near 110 is a pull-back of 3.6 %", [](auto& b) { at_position(b, 243)[calc::kClose] = 106; }, 0, 110, 240},
        {"closes no lower than 107.5 (2.3 %): the older peak", [](auto&) {}, 0, 120, 215},
        {"an equal high among the neighbours",
         [](auto& b) {
             at_position(b, 243)[calc::kClose] = 106;
             at_position(b, 236)[calc::kHigh] = 110;
         },
         0, 110, 240},
        {"a higher neighbour five bars on, at the end of the range",
         [](auto& b) {
             at_position(b, 243)[calc::kClose] = 106;
             at_position(b, 245)[calc::kHigh] = 110.5f;
         },
         5, 120, 215},
        {"a higher neighbour five bars before is itself the swing",
         [](auto& b) {
             at_position(b, 243)[calc::kClose] = 106;
             at_position(b, 235)[calc::kHigh] = 110.5f;
         },
         0, 110.5f, 235},
        {"the range ending m back leaves the peak too new", [](auto& b) { at_position(b, 243)[calc::kClose] = 106; }, 8, 120, 215},
        {"the range ending m back still sees the pull-back", [](auto& b) { at_position(b, 243)[calc::kClose] = 106; }, 5, 110, 240},
        {"position 247 is the newest candidate", [](auto& b) { at_position(b, 247)[calc::kHigh] = 140; }, 0, 140, 247},
        {"position 248 is only a neighbour", [](auto& b) { at_position(b, 248)[calc::kHigh] = 140; }, 0, 120, 215},
        {"the oldest candidate has five bars before it",
         [](auto& b) {
             at_position(b, 215)[calc::kHigh] = 100;
             at_position(b, 196)[calc::kHigh] = 130;
         },
         0, 130, 196},
        {"a bar with fewer before it is no candidate",
         [](auto& b) {
             at_position(b, 215)[calc::kHigh] = 100;
             at_position(b, 195)[calc::kHigh] = 130;
         },
         0, 0, 0},
        {"a pull-back of exactly 3 % is, as a single, below it",
         [](auto& b) {
             at_position(b, 215)[calc::kHigh] = 100;
             at_position(b, 208)[calc::kClose] = 97;
         },
         0, 0, 0},
        {"a pull-back just above 3 %: the newest bar that has it",
         [](auto& b) {
             at_position(b, 215)[calc::kHigh] = 100;
             at_position(b, 208)[calc::kClose] = 96.99f;
         },
         0, 100, 213},
        {"a declared offset of -1 finds none", [](auto& b) { at_position(b, 243)[calc::kClose] = 106; }, -1, 0, 0},
    };
    for (const Case& c : cases) {
        // Built afresh for each case, since the change edits the bars in place.
        std::vector<LongBar> bars = swing_bars();
        c.change(bars);
        TestWindows t;
        t.set_long(LongWindow::Day, bars);
        scribble_extremes(t.stores.range_extremes);
        auto r = prev_swing_high(t.windows, t.stores.range_extremes, kDay, c.m);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(*r, c.value) << c.what;
        EXPECT_EQ(text(t.stores.range_extremes.extreme_date), c.position ? std::to_string(1130000 + c.position) : "0") << c.what;
        // The swing search writes its date to the same record as the range extremes but leaves the
        // runner-up's value alone.
        EXPECT_EQ(t.stores.range_extremes.second_extreme_value, 55) << c.what;
    }
}

TEST(SwingPoints, PullBackNeededByWindowAndTheLowMirror) {
    // A spike of 110 over closes of 100 (9.1 %), a dip to 90 under them (11.1 %).
    std::vector<LongBar> bars(40);
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i][calc::kDate] = float(1130001 + i);
        bars[i][calc::kHigh] = 101;
        bars[i][calc::kLow] = 99;
        bars[i][calc::kClose] = 100;
    }
    bars[25][calc::kHigh] = 110;
    bars[20][calc::kLow] = 90;
    struct Case {
        int code;
        float high, low;
    };
    // The spike pulls back (110 - 100) / 110 = 9.1 % and the dip (100 - 90) / 90 = 11.1 %, each
    // measured against the swing price itself. Both are enough for the day and week windows and
    // too little for the month window.
    for (const Case& c : {Case{kDay, 110, 90}, Case{kWeek, 110, 90}, Case{kMonth, 0, 0}}) {
        TestWindows t;
        t.set_long(LongWindow(c.code - 1), bars);
        RangeExtremeInfo& info = t.stores.range_extremes;
        EXPECT_EQ(*prev_swing_high(t.windows, info, c.code, 0), c.high) << c.code;
        EXPECT_EQ(text(info.extreme_date), c.high ? long_date(25) : "0") << c.code;
        EXPECT_EQ(*prev_swing_low(t.windows, info, c.code, 0), c.low) << c.code;
        // Both searches write the same date field, so it has to be read before the next call
        // replaces it.
        EXPECT_EQ(text(info.extreme_date), c.low ? long_date(20) : "0") << c.code;
    }
    // A lower low within five bars rules the dip out.
    bars[17][calc::kLow] = 89;
    TestWindows t;
    t.set_long(LongWindow::Day, bars);
    EXPECT_EQ(*prev_swing_low(t.windows, t.stores.range_extremes, kDay, 0), 89);
    EXPECT_EQ(text(t.stores.range_extremes.extreme_date), long_date(17));
}

TEST(SwingPoints, MinuteWindowsAndFaults) {
    TestWindows t(std::vector<float>(60, 100));
    RangeExtremeInfo& info = t.stores.range_extremes;
    scribble_extremes(info);
    // A minute window answers 0 and clears the date without looking for a swing, while window code
    // 0 further down is a fault.
    EXPECT_EQ(*prev_swing_high(t.windows, info, kFiveMinutes, 0), 0);
    EXPECT_EQ(text(info.extreme_date), "0");
    EXPECT_EQ(*prev_swing_low(t.windows, info, 13, 0), 0);
    EXPECT_EQ(prev_swing_low(t.windows, info, 0, 0).kind(), RunFault::Subscript);
    // A swing candidate with a price of 0 has no pull-back share.
    std::vector<LongBar> bars(20);
    for (LongBar& b : bars) {
        b[calc::kHigh] = 5;
        b[calc::kClose] = b[calc::kLow] = 4;
    }
    // The share is divided by the swing price. The newer bars have closes equal to their lows,
    // hence no pull-back, so the search goes on to bar 10 and divides by its low of 0, which is
    // reported as a fault.
    bars[10][calc::kLow] = 0;
    t.set_long(LongWindow::Day, bars);
    EXPECT_EQ(prev_swing_low(t.windows, info, kDay, 0).kind(), RunFault::DivisionByZero);
}

// ---- bar distance ----

TEST(BarDistance, BarsBetweenTwoDatesOfALongWindow) {
    TestWindows t(std::vector<float>(30, 1));
    t.set_long(LongWindow::Week, dated_long_bars(std::vector<float>(250, 1)));  // position p dated 1130000 + p
    std::vector<LongBar> repeated = dated_long_bars({1, 1, 1, 1});
    repeated[1][calc::kDate] = repeated[0][calc::kDate];
    repeated[3][calc::kDate] = repeated[2][calc::kDate];
    t.set_long(LongWindow::Month, repeated);  // 1130001 at 247, 248; 1130003 at 249, 250
    struct Case {
        const char* what;
        int code;
        float first, second, bars;
    };
    // The result is the difference of the two positions without its sign: 250 - 240 = 10 in either
    // order. A result of 0 can mean equal dates, a date no bar holds, or a window without dates,
    // so a caller cannot tell these apart.
    const std::vector<Case> cases = {
        {"250 and 240", kWeek, 1130250, 1130240, 10},
        {"the same in the other order", kWeek, 1130240, 1130250, 10},
        {"the oldest bar", kWeek, 1130001, 1130250, 249},
        {"equal dates", kWeek, 1130100, 1130100, 0},
        {"a newer date no bar holds", kWeek, 1130251, 1130240, 0},
        {"an older date no bar holds", kWeek, 1130250, 1130000, 0},
        {"the newest of a repeated date, the newest of the other", kMonth, 1130001, 1130003, 2},
        {"a minute window", kFiveMinutes, 1130250, 1130240, 0},
        {"the empty day window", kDay, 1130250, 1130240, 0},
    };
    for (const Case& c : cases) {
        auto r = bar_distance(t.windows, c.code, c.first, c.second);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(*r, c.bars) << c.what;
    }
    EXPECT_EQ(bar_distance(t.windows, 14, 1, 2).kind(), RunFault::Subscript);
}

// ---- amplitude ----

TEST(RangeAmplitude, PercentWithTwoDecimals) {
    struct Case {
        const char* what;
        std::vector<Bar> bars;  // close, high, low
        int m, n;
        float amplitude;
    };
    // The highest high and the lowest low may come from different bars, and the share is taken of
    // the low: 12 / 98 is 12.2449 %, rounded to 12.24. A half goes to the even digit, so 0.025
    // becomes 0.02 and 0.005 becomes 0. A lowest low of 0 gives 0 instead of a division fault.
    const std::vector<Case> cases = {
        {"(110 - 98) / 98", {{100, 105, 100}, {100, 110, 98}}, 0, 2, 12.24f},
        {"at most two decimals", {{100, 101.23456f, 100}}, 0, 1, 1.23f},
        {"a half goes to the even neighbour: 2.5 / 100", {{10000, 10002.5f, 10000}}, 0, 1, 0.02f},
        {"a half goes to the even neighbour: 0.5 / 100", {{10000, 10000.5f, 10000}}, 0, 1, 0},
        {"the n bars ending m back", {{1, 300, 1}, {100, 105, 100}, {100, 110, 98}, {1, 500, 1}}, 1, 2, 12.24f},
        {"a lowest low of 0", {{0, 5, 0}, {3, 5, 2}}, 0, 2, 0},
        {"exactly m + n bars", {{100, 110, 100}, {1, 1, 1}}, 1, 1, 10},
        {"one bar fewer than m + n", {{100, 110, 100}, {1, 1, 1}}, 1, 2, -1},
        {"n = 0", {{100, 110, 100}}, 0, 0, -1},
    };
    for (const Case& c : cases) {
        TestWindows t(c.bars);
        auto r = range_amplitude(t.windows, kFiveMinutes, c.m, c.n);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(*r, c.amplitude) << c.what;
    }
    // A window of 30 bars: m = 5 with n = 26 is too many, with n = 25 a value.
    TestWindows t(std::vector<float>(30, 100));
    // 5 + 26 asks for 31 of the 30 bars and gives -1; 5 + 25 uses exactly the 30, and equal prices
    // give a true 0.
    EXPECT_EQ(*range_amplitude(t.windows, kFiveMinutes, 5, 26), -1);
    EXPECT_EQ(*range_amplitude(t.windows, kFiveMinutes, 5, 25), 0);
    EXPECT_EQ(*range_amplitude(t.windows, kWeek, 0, 1), -1);
    EXPECT_EQ(range_amplitude(t.windows, kFiveMinutes, -1, 2).kind(), RunFault::Subscript);
}

// ---- candle figures ----

TEST(CandleFigures, BodyAndShadowsInPercentOfThePreviousClose) {
    struct Case {
        const char* what;
        Bar bar;  // close, high, low, volume, change, open
        float before;
        float body, upper, lower;
    };
    // Each figure is a share of the close before the bar, not of its own open. For the first row
    // the body is 103 - 100 = 3, the upper shadow 104 - 103 = 1 and the lower one 100 - 99.5 =
    // 0.5. A falling bar has a negative body, and its shadows start from the open at the top and
    // the close at the bottom. With a previous close of 50, one point counts as 2 %.
    const std::vector<Case> cases = {
        {"open 100, close 103", {103, 104, 99.5f, 0, 0, 100}, 100, 3, 1, 0.5f},
        {"open 100, close 102, high 105, low 99", {102, 105, 99, 0, 0, 100}, 100, 2, 3, 1},
        {"falling: open 102, close 100", {100, 105, 99, 0, 0, 102}, 100, -2, 3, 1},
        {"close equal to open", {100, 101, 98, 0, 0, 100}, 50, 0, 2, 4},
        {"no previous close", {103, 104, 99, 0, 0, 100}, 0, -1, -1, -1},
    };
    for (const Case& c : cases) {
        TestWindows t(std::vector<Bar>{{c.before, c.before, c.before}, c.bar});
        EXPECT_FLOAT_EQ(*body_percent(t.windows, kFiveMinutes, 0), c.body) << c.what;
        EXPECT_FLOAT_EQ(*shadow_percent(t.windows, kFiveMinutes, 0, true), c.upper) << c.what;
        EXPECT_FLOAT_EQ(*shadow_percent(t.windows, kFiveMinutes, 0, false), c.lower) << c.what;
    }
    // The newest bar of ones would give a body of 0, so a result of 3 shows that both the bar and
    // its previous close were taken one bar further back.
    TestWindows t(std::vector<Bar>{{100, 100, 100}, {103, 104, 99, 0, 0, 100}, {1, 1, 1, 0, 0, 1}});
    EXPECT_FLOAT_EQ(*body_percent(t.windows, kFiveMinutes, 1), 3) << "the bar m back";
    EXPECT_EQ(*body_percent(t.windows, kDay, 0), -1) << "the empty day window";
    EXPECT_EQ(*shadow_percent(t.windows, kMonth, 0, true), -1);
    // 250 bars back is position 0, and the previous close would then lie at position -1, outside
    // the window.
    EXPECT_EQ(body_percent(t.windows, kFiveMinutes, 250).kind(), RunFault::Subscript);
    EXPECT_EQ(shadow_percent(t.windows, kFiveMinutes, -1, false).kind(), RunFault::Subscript);
    EXPECT_EQ(body_percent(t.windows, 0, 0).kind(), RunFault::Subscript);
}

TEST(CandleFigures, DayTradeRatioCutToTwoDecimals) {
    struct Case {
        float daytrade, volume;
        int m;
        float ratio;
    };
    // The ratio is cut, not rounded: 2 of 3 is 66.666 % and gives 66.66, unlike the amplitude,
    // which rounds. A day without volume gives 0 rather than a division fault.
    const std::vector<Case> cases = {
        {1, 3, 0, 33.33f}, {2, 3, 0, 66.66f}, {7, 100, 0, 7}, {5, 0, 0, 0}, {1, 8, 1, 12.5f},
    };
    for (const Case& c : cases) {
        TestWindows t;
        std::vector<DayBar> days = {{.volume = c.volume, .daytrade = c.daytrade}};
        // Adds a newer day with a ratio of 100, which moves the day under test one bar back;
        // reading the wrong day would then give 100 instead of 12.5.
        if (c.m == 1) days.push_back({.volume = 1, .daytrade = 1});
        set_days(t, days);
        EXPECT_EQ(*day_trade_ratio(t.windows, c.m), c.ratio) << c.daytrade << " of " << c.volume;
    }
    TestWindows t;
    // Without day bars the ratio is 0, where the candle figures answer -1.
    EXPECT_EQ(*day_trade_ratio(t.windows, 0), 0) << "the empty day window";
    EXPECT_EQ(day_trade_ratio(t.windows, -1).kind(), RunFault::Subscript);
}

}  // namespace
}  // namespace kavo::testing
