// The parabolic SAR and the CCI band signal, on hand-made windows.
#include "indicator_reference.h"
#include "indicator_window.h"
#include "strategy/eval/oscillators.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace kavo::testing {
namespace {

// 250 bars (high 100, low 90, close 95) with some replaced, by position.
std::vector<Bar> bars_with(const std::map<int, Bar>& at) {
    std::vector<Bar> bars(250, hlc(100, 90, 95));
    // Positions count from 1, so bar 1 sits at index 0. A key must lie in 1 to 250: 0 would wrap
    // to a huge index and 251 would write past the end.
    for (const auto& [position, bar] : at) bars[size_t(position - 1)] = bar;
    return bars;
}

// ---- parabolic SAR ----

TEST(Sar, StopsThroughTwoReversals) {
    // Lookback p = 2, step 0.125, limit 0.3125: every stop is exact in binary.
    TestWindows t(bars_with({{100, hlc(100, 92, 95)},
                             {101, hlc(108, 95, 95)},
                             {102, hlc(110, 96, 95)},
                             {103, hlc(105, 101, 95)},
                             {104, hlc(106, 103.116943359375f, 95)},
                             {105, hlc(105.639617919921875f, 102, 95)}}));
    // Every entry gets a known value first, so the checks on entries 99, 150 and 251 can tell a
    // field that was left alone from one that was written.
    t.mark_series(kMark);
    ASSERT_TRUE(calc_sar(t.windows, t.stores, kFiveMinutes, 2, 0.125f, 0.3125f).ok());
    struct Row {
        const char* what;
        int entry;
        float long_stop, short_stop;
    };
    // Each stop comes from the one before it as stop + AF * (extreme - stop). Entry 102 is 91.25 +
    // 0.25 * (108 - 91.25) = 95.4375; entry 104 is 99.98828125 + 0.3125 * (110 - 99.98828125) =
    // 103.116943359375, which the low of bar 104 then touches. An entry that reverses holds both
    // fields: the stop that was hit and the new one on the other side.
    const std::vector<Row> rows = {
        {"equal closes over the lookback start long at its lowest low", 100, 90, 0},
        {"a step of 0.125 toward the high of bar 100", 101, 91.25f, 0},
        {"a new high: AF 0.25", 102, 95.4375f, 0},
        {"another: AF 0.375 cut to the limit", 103, 99.98828125f, 0},
        {"a low equal to the stop reverses; the new stop is the high of bars 103 and 104, not 110", 104,
         103.116943359375f, 106},
        {"AF back at the step; a high equal to the stop reverses to the low of bars 104 and 105", 105, 102,
         105.639617919921875f},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(t.at(r.entry).value1, r.long_stop) << r.what;
        EXPECT_EQ(t.at(r.entry).value2, r.short_stop) << r.what;
    }
    // 102 + 0.125 * (105.639617919921875 - 102): the reversal at bar 105 also starts a new
    // extreme, so the old high of 110 no longer counts.
    EXPECT_EQ(t.at(106).value1, 102.4549560546875f) << "from the high of bar 105 with AF at the step";
    EXPECT_EQ(t.at(99).value1, kMark);
    EXPECT_EQ(t.at(99).value2, kMark);
    EXPECT_EQ(t.at(150).value3, kMark);
    EXPECT_EQ(t.at(251).value4, kMark);
}

TEST(Sar, StartingSide) {
    struct Case {
        const char* what;
        std::map<int, Bar> at;
        int p;
        float step;
        IndicatorPoint first, second;  // entries 100 and 101
    };
    // With p = 3 the closes fall from 95 to 94 and the lowest low is 90 at bar 99; the next stop
    // is 90 + 0.02 * (100 - 90) = 90.2. With p = 2 they rise from 90 at bar 99 to 95 at bar 100
    // and the highest high is 104; the next stop is 104 - 0.125 * (104 - 92) = 102.5.
    const std::vector<Case> cases = {
        {"a fall starts long at the lowest low",
         {{98, hlc(100, 95, 95)}, {99, hlc(100, 90, 95)}, {100, hlc(100, 93, 94)}, {101, hlc(100, 95, 95)}},
         3,
         0.02f,
         {90, 0},
         {90.2f, 0}},
        {"a rise starts short at the highest high",
         {{99, hlc(100, 90, 90)}, {100, hlc(104, 92, 95)}},
         2,
         0.125f,
         {0, 104},
         {0, 102.5f}},
    };
    for (const Case& c : cases) {
        TestWindows t(bars_with(c.at));
        ASSERT_TRUE(calc_sar(t.windows, t.stores, kFiveMinutes, c.p, c.step, 0.2f).ok()) << c.what;
        // Compared with a tolerance because 0.02 has no exact binary form, unlike the steps of the
        // test above.
        EXPECT_FLOAT_EQ(t.at(100).value1, c.first.value1) << c.what;
        EXPECT_FLOAT_EQ(t.at(100).value2, c.first.value2) << c.what;
        EXPECT_FLOAT_EQ(t.at(101).value1, c.second.value1) << c.what;
        EXPECT_FLOAT_EQ(t.at(101).value2, c.second.value2) << c.what;
    }
}

TEST(Sar, WithoutLookbackEveryBarReverses) {
    // p = 0: the searches find nothing and give their start values 9999 and -9999; every bar of a
    // constant window then touches the stop half way to it.
    TestWindows t(std::vector<float>(250, 100.0f));
    t.mark_series(kMark);
    ASSERT_TRUE(calc_sar(t.windows, t.stores, kFiveMinutes, 0, 0.5f, 1).ok());
    EXPECT_EQ(t.at(100).value1, 9999);
    EXPECT_EQ(t.at(100).value2, 0);
    // Odd entries move the long stop to 9999 + 0.5 * (100 - 9999) = 5049.5, which lies above the
    // low, so the side flips to -9999. Even entries move that to -9999 + 0.5 * (100 + 9999) =
    // -4949.5, below the high, and flip back to 9999.
    for (int k = 101; k <= 250; ++k) {
        const bool from_long = k % 2 == 1;
        ASSERT_EQ(t.at(k).value1, from_long ? 5049.5f : 9999) << k;
        ASSERT_EQ(t.at(k).value2, from_long ? -9999 : -4949.5f) << k;
    }
    // No bar 251 exists to touch this stop, so the entry has no reversal and its short side stays
    // 0.
    EXPECT_EQ(t.at(251).value1, 5049.5f) << "the stop for the bar after the newest";
    EXPECT_EQ(t.at(251).value2, 0);
    EXPECT_EQ(t.at(99).value1, kMark);

    // A negative lookback has empty searches too.
    TestWindows negative(std::vector<float>(250, 100.0f));
    negative.mark_series(kMark);
    ASSERT_TRUE(calc_sar(negative.windows, negative.stores, kFiveMinutes, -5, 0.5f, 1).ok());
    // Both series were marked alike before the run, so the comparison also covers the entries
    // neither run wrote.
    EXPECT_EQ(std::memcmp(&t.stores.series(), &negative.stores.series(), sizeof(IndicatorStores::Series)), 0);
}

TEST(Sar, TooFewBarsAndTheLookbackRange) {
    TestWindows few(std::vector<float>(59, 100.0f));
    few.mark_series(kMark);
    ASSERT_TRUE(calc_sar(few.windows, few.stores, kFiveMinutes, 10, 0.02f, 0.2f).ok());
    // One bar short of the 60 that suffice below, the run still succeeds but puts -1 in entries
    // 240 to 250 only.
    for (int e = 240; e <= 250; ++e) {
        ASSERT_EQ(few.at(e).value1, -1) << e;
        ASSERT_EQ(few.at(e).value2, -1) << e;
    }
    for (int e : {100, 239, 251}) EXPECT_EQ(few.at(e).value1, kMark) << e;

    TestWindows enough(std::vector<float>(60, 100.0f));
    enough.mark_series(kMark);
    ASSERT_TRUE(calc_sar(enough.windows, enough.stores, kFiveMinutes, 10, 0.02f, 0.2f).ok());
    EXPECT_NE(enough.at(100).value2, kMark);
    EXPECT_NE(enough.at(251).value2, kMark);
    EXPECT_EQ(enough.at(99).value2, kMark);

    TestWindows t(std::vector<float>(250, 100.0f));
    struct Case {
        int code, p;
        RunFault fault;
    };
    // The lookback starts at bar 100 - p + 1: -1 for p = 102 and 251 for p = -150, both outside
    // bars 0 to 250. For p = -32768, 100 + 32768 is more than a signed 16-bit integer holds. The
    // last case fails on the window code, not on p.
    const std::vector<Case> cases = {{kFiveMinutes, 102, RunFault::Subscript},
                                     {kFiveMinutes, -150, RunFault::Subscript},
                                     {kFiveMinutes, -32768, RunFault::Overflow},
                                     {0, 10, RunFault::Subscript}};
    for (const Case& c : cases) {
        // Marked again for each case, since all of them share one set of stores.
        t.mark_series(kMark);
        const Status run = calc_sar(t.windows, t.stores, c.code, c.p, 0.02f, 0.2f);
        ASSERT_FALSE(run.ok()) << c.p;
        EXPECT_EQ(run.kind(), c.fault) << c.p;
        EXPECT_EQ(t.at(100).value1, kMark) << "nothing written";
    }
    EXPECT_TRUE(calc_sar(t.windows, t.stores, kFiveMinutes, 101, 0.02f, 0.2f).ok()) << "reads bar 0";
}

TEST(Sar, AnotherStepOrLimitIsAnotherCall) {
    const std::vector<Bar> walk = random_walk(12);
    struct Case {
        float step, limit;
    };
    // Each case changes one parameter only, so leaving either the step or the limit out of the
    // check for a repeated call would fail here.
    for (const Case& c : std::vector<Case>{{0.04f, 0.2f}, {0.02f, 0.1f}}) {
        TestWindows t(walk);
        // The generation stays the same for both calls, so nothing but the parameters tells the
        // second from the first.
        t.windows.generation = 2;
        ASSERT_TRUE(calc_sar(t.windows, t.stores, kFiveMinutes, 10, 0.02f, 0.2f).ok());
        ASSERT_TRUE(calc_sar(t.windows, t.stores, kFiveMinutes, 10, c.step, c.limit).ok());
        TestWindows fresh(walk);
        ASSERT_TRUE(calc_sar(fresh.windows, fresh.stores, kFiveMinutes, 10, c.step, c.limit).ok());
        EXPECT_EQ(std::memcmp(&t.stores.series(), &fresh.stores.series(), sizeof(IndicatorStores::Series)),
                  0)
            << c.step << " " << c.limit;
    }
}

// ---- CCI band signal ----

// Typical prices alternating 11 (odd positions) and 10, `last` at the bar n back, 15 after it.
std::vector<Bar> band_bars(int n, float last) {
    std::vector<Bar> bars;
    for (int p = 1; p <= 250; ++p) {
        // With n = -1 neither of the first two conditions is ever met, and the whole window
        // alternates.
        const float v = p == 250 - n ? last : p > 250 - n ? 15.0f : p % 2 == 0 ? 10.0f : 11.0f;
        bars.push_back(hlc(v, v, v));
    }
    return bars;
}

TEST(SkyEarth, WhereTheNewestCciLiesInItsRange) {
    // The alternating prices swing the 9-bar CCI between about -60 and 60; a jump to 20 gives
    // about 300, a drop to 0 about -300, 10.5 about 0.
    struct Case {
        const char* what;
        int pattern_n, n;
        float last;
        int16_t signal;
    };
    // A lone outlier after eight bars averaging 10.5 gives 9 / (2 * 0.015) = 300 whatever its
    // size, with the sign of the jump. The signal looks at the 80 bars ending n back: bars 171 to
    // 250 for n = 0, and from bar -1 for n = 172, which answers 0 instead of failing.
    const std::vector<Case> cases = {
        {"a jump into the top band", 0, 0, 20, 1},
        {"a drop into the bottom band", 0, 0, 0, -1},
        {"between the bands", 0, 0, 10.5f, 0},
        {"n 171 reads bars 0 to 79", 171, 171, 20, 1},
        {"n 171, the bottom band", 171, 171, 0, -1},
        {"n 172 reaches below bar 0", 172, 172, 20, 0},
        {"a negative n reaches above bar 250", 0, -1, 20, 0},
    };
    for (const Case& c : cases) {
        TestWindows t(band_bars(c.pattern_n, c.last));
        t.mark_series(kMark);
        EXPECT_EQ(sky_earth_signal(t.windows, kFiveMinutes, c.n), c.signal) << c.what;
        EXPECT_EQ(t.at(250).value1, kMark) << "no store is written";
    }
}

TEST(SkyEarth, FaultsAndFlatWindowsAnswer0) {
    // Equal prices have a mean deviation of 0, which the CCI would divide by. The temporary
    // windows live until the end of the full expression, so passing a member of one is valid.
    EXPECT_EQ(sky_earth_signal(TestWindows(std::vector<float>(250, 42.0f)).windows, kFiveMinutes, 0), 0)
        << "a constant window";
    EXPECT_EQ(sky_earth_signal(TestWindows(std::vector<Bar>(250)).windows, kFiveMinutes, 0), 0) << "all zero";
    // The same bars give 1 under the five-minute code, so the 0 here comes from the window code
    // alone.
    EXPECT_EQ(sky_earth_signal(TestWindows(band_bars(0, 20)).windows, 14, 0), 0) << "window 14";
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        int position;
        float high;
        int16_t signal;
    };
    // Position 171 is the oldest of the 80 bars and 170 the one just before them, which pins the
    // edge of the range from both sides.
    const std::vector<Case> cases = {
        {"no number among the 80 bars", 200, nan, 0},
        {"an infinity among them", 171, inf, 0},
        {"no number before them is not read", 170, nan, 1},
    };
    for (const Case& c : cases) {
        std::vector<Bar> bars = band_bars(0, 20);
        // Replacing the high alone is enough, because it is part of the typical price.
        bars[size_t(c.position - 1)].high = c.high;
        EXPECT_EQ(sky_earth_signal(TestWindows(bars).windows, kFiveMinutes, 0), c.signal) << c.what;
    }
}

TEST(SkyEarth, EveryWindowCodeTheSameWay) {
    std::vector<LongBar> days;
    for (const Bar& b : band_bars(0, 20)) {
        LongBar d{};
        // A long bar keeps high, low and close in elements 2, 3 and 4; the rest stay 0.
        d[2] = b.high, d[3] = b.low, d[4] = b.close;
        days.push_back(d);
    }
    TestWindows t;
    t.set_long(LongWindow::Week, days);
    // Code 2 selects the week window, where the jump to 20 in the last bar gives the same 1 as in
    // the minute window.
    EXPECT_EQ(sky_earth_signal(t.windows, 2, 0), 1);
    EXPECT_EQ(sky_earth_signal(t.windows, 1, 0), 0) << "an empty day window reads 0 everywhere";
}

}  // namespace
}  // namespace kavo::testing
