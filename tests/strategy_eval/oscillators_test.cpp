/*
 * Checks the oscillator calculators on small hand-made bar windows, on random walks and against
 * reference versions. A test builds a TestWindows whose newest bar sits at position 250, runs a
 * calculator through its windows and stores, and reads the result series back by position; filling
 * the series with kMark first makes entries show that the calculator left alone. The cross, state
 * and level functions take the same lengths as their calculator and are checked on the same
 * windows. The later tests compare batched, trail-fed and repeated calls bit for bit with plain
 * ones, where the generation of the windows decides whether an earlier result may stand.
 */
#include "indicator_reference.h"
#include "indicator_window.h"
#include "strategy/eval/oscillators.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

namespace kavo::testing {
namespace {

// ---- KD ----

// Three bars ending at 250: (H 12, L 8, C 12), a flat bar (10), (H 12, L 8, C 8). With n = 1 the
// run starts at bar 3 from K = D = 50; bars 3 to 247 hold no bar (0) and carry 50 forward.
TestWindows kd_window() {
    // A Bar lists close, high and low first, in that order. The last bar of the list lands at
    // position 250, so these three are 248, 249 and 250.
    return TestWindows(std::vector<Bar>{{12, 12, 8, 0, 0}, {10, 10, 10, 0, 0}, {8, 12, 8, 0, 0}});
}

// Follows K, D and J by hand from the seed. The seed goes into entry 2, just before the first
// computed bar 3, which is why entry 2 must read 50 while entry 1 still holds the mark.
TEST(Kd, ValuesFromTheSeed) {
    TestWindows t = kd_window();
    t.mark_series(kMark);
    ASSERT_TRUE(calc_kd(t.windows, t.stores, kFiveMinutes, 0, 1).ok());
    EXPECT_FLOAT_EQ(t.at(2).value1, 50);
    EXPECT_FLOAT_EQ(t.at(2).value2, 50);
    // An empty position has high and low both 0, so it counts as a flat bar. That keeps K and D at
    // exactly 50 up to the first real bar.
    EXPECT_FLOAT_EQ(t.at(247).value1, 50);
    // RSV 100: K = (50 + 50 + 100) / 3, D = (50 + 50 + K) / 3, J = 3K - 2D.
    EXPECT_FLOAT_EQ(t.at(248).value1, 66.666664f);
    EXPECT_FLOAT_EQ(t.at(248).value2, 55.555553f);
    // J multiplies the rounding of K by 3 and that of D by 2, so it is compared with a tolerance
    // and not as a neighbouring float.
    EXPECT_NEAR(t.at(248).value3, 88.888893, 1e-4);
    // A flat bar carries all three.
    EXPECT_FLOAT_EQ(t.at(249).value1, t.at(248).value1);
    EXPECT_FLOAT_EQ(t.at(249).value3, t.at(248).value3);
    // RSV 0: K = 2 x 66.666664 / 3, D = (2 x 55.555553 + K) / 3.
    EXPECT_NEAR(t.at(250).value1, 44.444443, 1e-4);
    EXPECT_NEAR(t.at(250).value2, 51.851849, 1e-4);
    // The fourth value is not part of KD and has to survive the run, as does any entry before the
    // seed.
    EXPECT_FLOAT_EQ(t.at(250).value4, kMark);
    EXPECT_FLOAT_EQ(t.at(1).value1, kMark);
}

// Too few bars, or a length below 1, is no error: the status stays ok and the result is marked
// instead. Callers therefore have to look for the mark and cannot rely on the status.
TEST(Kd, TooFewBarsMarkTheNewestEntries) {
    for (int n : {2, 0, -1}) {
        TestWindows t = kd_window();  // 3 bars; n = 2 needs 4
        t.mark_series(kMark);
        ASSERT_TRUE(calc_kd(t.windows, t.stores, kFiveMinutes, 0, n).ok());
        // The mark -1 goes into K and D from entry 240 on. Entry 239 and the third value keep what
        // they held, so J must not be read after such a run.
        EXPECT_FLOAT_EQ(t.at(240).value1, -1);
        EXPECT_FLOAT_EQ(t.at(250).value2, -1);
        EXPECT_FLOAT_EQ(t.at(250).value3, kMark);
        EXPECT_FLOAT_EQ(t.at(239).value1, kMark);
        // The marked entries hold K = D = -1, and the answers are the neutral ones: no cross and
        // state 0.
        EXPECT_FALSE(*kd_cross(t.windows, t.stores, kFiveMinutes, 0, n, 250));
        EXPECT_EQ(*kd_cross_state(t.windows, t.stores, kFiveMinutes, 0, n, 250), 0);
    }
}

// A cross compares K and D at entry b and at the entry before, while the state looks at which line
// is higher now. Equality before followed by a difference counts as a cross, so bar 248 crosses
// upward from 50 against 50.
TEST(Kd, CrossAndState) {
    struct Case {
        const char* what;
        int b;
        bool crossed;
        int16_t direction, state;
    };
    const std::vector<Case> cases = {
        {"equal before (50, 50), K above now", 248, true, 1, 1},
        {"K stays above (flat bar)", 249, false, 0, 1},
        {"K above before, below now", 250, true, -1, -1},
        {"equal at both bars", 247, false, 0, 0},
    };
    for (const Case& c : cases) {
        TestWindows t = kd_window();
        // The 5 is a value that no case expects, so a cross call that finds nothing has to be seen
        // writing 0 over it.
        t.stores.cross_direction = 5;
        EXPECT_EQ(*kd_cross(t.windows, t.stores, kFiveMinutes, 0, 1, c.b), c.crossed) << c.what;
        EXPECT_EQ(t.stores.cross_direction, c.direction) << c.what;
        EXPECT_EQ(*kd_cross_state(t.windows, t.stores, kFiveMinutes, 0, 1, c.b), c.state) << c.what;
        EXPECT_EQ(t.stores.cross_direction, c.direction) << "the state leaves the direction alone";
    }
}

// Recomputes KD with a plain scan of every window and demands identical floats. This guards any
// quicker way of tracking the highest high and lowest low, above all when an extreme leaves the
// window.
TEST(Kd, WindowExtremesMatchTheFullScan) {
    std::mt19937 gen(10);
    std::uniform_real_distribution<float> price(50, 150);
    for (int count : {250, 120, 30}) {
        std::vector<Bar> bars;
        for (int i = 0; i < count; ++i) {
            const float c = price(gen);
            // Every seventh bar is flat, which with n = 1 gives a window without a range and
            // exercises the carry of K and D. The other bars reach 1 to 3 above and below their
            // close.
            const float h = (i % 7 == 0) ? c : c + price(gen) / 50;  // some flat bars
            const float l = (i % 7 == 0) ? c : c - price(gen) / 50;
            bars.push_back({c, h, l, 0, 0});
        }
        for (int n : {1, 3, 9, 14}) {
            TestWindows t(bars);
            ASSERT_TRUE(calc_kd(t.windows, t.stores, kFiveMinutes, 0, n).ok());
            const WindowView& v = t.windows.minute[0];
            // The run starts at 3n + 5, or at the bar count if that is smaller. For n = 14 this is
            // 47 with 250 or 120 bars, but 30 with only 30 bars.
            const int first = std::min(count, 3 * n + 5);
            float k = 50, d = 50;
            for (int i = first; i <= 250; ++i) {
                // The scan also takes in empty positions. With 30 bars the first real one is at
                // 221, so for n = 3 the windows ending at 221 and 222 still contain zeros and have
                // a low of 0.
                float high = 0, low = 999999;
                for (int p = i - n + 1; p <= i; ++p) {
                    if (v.at(p, 2) > high) high = v.at(p, 2);
                    if (v.at(p, 3) < low) low = v.at(p, 3);
                }
                // Without a range the RSV would divide by zero, so K and D keep their previous
                // values.
                if (high != low) {
                    // The sums run in double and are narrowed to float once per result. The exact
                    // comparison below depends on this order of widening and rounding, so
                    // rearranging the arithmetic can change the last bit.
                    const float rsv = float((double(v.at(i, 4)) - low) / (double(high) - low) * 100.0);
                    k = float((double(k) + k + rsv) / 3.0);
                    d = float((double(d) + d + k) / 3.0);
                }
                ASSERT_EQ(t.at(i).value1, k) << "count " << count << " n " << n << " bar " << i;
                ASSERT_EQ(t.at(i).value2, d) << "count " << count << " n " << n << " bar " << i;
            }
        }
    }
}

// ---- MACD ----

// 30 bars of 10 and a newest close: S 3, A 1, B 3. The fast EMA is the close, the slow one
// halves the way to it, and the signal halves the way to DIF.
TestWindows macd_window(float newest) { return TestWindows(flat_then(30, 10, {newest})); }

// The lengths are passed as signal, fast, slow. An EMA of length L moves 2 / (L + 1) of the way to
// the new value: all of it for 1, half of it for 3. The signal thus goes from 0 to 5 when DIF
// jumps to 10.
TEST(Macd, DifAndSignal) {
    TestWindows t = macd_window(30);
    t.mark_series(kMark);
    ASSERT_TRUE(calc_macd(t.windows, t.stores, kFiveMinutes, 0, 3, 1, 3).ok());
    EXPECT_FLOAT_EQ(t.at(249).value1, 0);
    EXPECT_FLOAT_EQ(t.at(249).value2, 0);
    EXPECT_FLOAT_EQ(t.at(250).value1, 10);  // fast 30, slow (30 + 10) / 2
    EXPECT_FLOAT_EQ(t.at(250).value2, 5);
    EXPECT_FLOAT_EQ(t.at(250).value3, kMark);
    // The first bar used is 250 - (6S + B + 6) = 223: the seed difference from 222 on.
    EXPECT_FLOAT_EQ(t.at(222).value1, 0);
    EXPECT_FLOAT_EQ(t.at(221).value1, kMark);
}

// The guard depends on the signal length: 3 needs 9 bars and gets 8, while 84 would need 252 and
// gets a full window of 250. Both runs report ok and leave marks.
TEST(Macd, TooFewBars) {
    for (int sig : {3, 84}) {
        TestWindows t(std::vector<float>(sig == 3 ? 8 : 250, 10.0f));  // 3S needs 9 bars
        t.mark_series(kMark);
        ASSERT_TRUE(calc_macd(t.windows, t.stores, kFiveMinutes, 0, sig, 12, 26).ok());
        // MACD marks a missing result with 100 and -100 instead of -1. Read as plain numbers these
        // would look like DIF far above the signal, so the cross, state and level calls have to
        // recognise the mark first.
        EXPECT_FLOAT_EQ(t.at(240).value1, 100);
        EXPECT_FLOAT_EQ(t.at(250).value2, -100);
        EXPECT_FLOAT_EQ(t.at(239).value1, kMark);
        EXPECT_FALSE(*macd_cross(t.windows, t.stores, kFiveMinutes, 0, sig, 12, 26, 250));
        EXPECT_EQ(*macd_cross_state(t.windows, t.stores, kFiveMinutes, 0, sig, 12, 26, 250), 0);
        EXPECT_FLOAT_EQ(*macd_fast_level(t.windows, t.stores, kFiveMinutes, 0, sig, 12, 26, 5), -1);
    }
}

TEST(Macd, CrossStateAndLevel) {
    struct Case {
        const char* what;
        float newest;
        int b;
        bool crossed;
        int16_t direction, state;
    };
    // In the last case fast 210 minus slow 110 gives DIF 100 and signal 50, which would be an
    // upward cross from 0 and 0. Because 100 is also the mark for a missing result, the answer is
    // no cross and state 0.
    const std::vector<Case> cases = {
        {"equal before, DIF above now", 30, 250, true, 1, 1},
        {"equal before, DIF below now", -10, 250, true, -1, -1},
        {"equal at both bars", 30, 249, false, 0, 0},
        {"a real DIF of 100 is no value", 210, 250, false, 0, 0},  // fast 210, slow 110
    };
    for (const Case& c : cases) {
        TestWindows t = macd_window(c.newest);
        t.stores.cross_direction = 5;
        EXPECT_EQ(*macd_cross(t.windows, t.stores, kFiveMinutes, 0, 3, 1, 3, c.b), c.crossed) << c.what;
        EXPECT_EQ(t.stores.cross_direction, c.direction) << c.what;
        EXPECT_EQ(*macd_cross_state(t.windows, t.stores, kFiveMinutes, 0, 3, 1, 3, c.b), c.state) << c.what;
    }

    // DIF -10 and signal -5 against 0 and 0: the lowest value, level 0.
    TestWindows down = macd_window(-10);
    // The "x" makes it visible that the level call overwrites the stored date with "0".
    down.stores.range_extremes.level_max_date = "x";
    // The level places the newest DIF between the lowest and highest of both lines over the last 2
    // entries. Here these are -10, -5, 0 and 0, so DIF sits at the bottom.
    EXPECT_FLOAT_EQ(*macd_fast_level(down.windows, down.stores, kFiveMinutes, 0, 3, 1, 3, 2), 0);
    EXPECT_EQ(down.stores.range_extremes.level_max_date, "0");
    EXPECT_EQ(down.stores.range_extremes.level_min_date, "0");
    // DIF 10 and signal 5 against 0: the highest, level 100.
    TestWindows up = macd_window(30);
    EXPECT_FLOAT_EQ(*macd_fast_level(up.windows, up.stores, kFiveMinutes, 0, 3, 1, 3, 2), 100);
    // All equal: -1.
    TestWindows flat = macd_window(10);
    // With equal extremes there is no range to divide by, so the level answers with its no-value
    // mark.
    EXPECT_FLOAT_EQ(*macd_fast_level(flat.windows, flat.stores, kFiveMinutes, 0, 3, 1, 3, 2), -1);
}

// Unlike too few bars, these arguments give an error. The slow length 40 exceeds the 30 bars but
// passes the signal guard, which asks for only 9, and then ends as a subscript fault.
TEST(Macd, ReachesBeyondTheWindowEndTheRun) {
    TestWindows t(std::vector<float>(30, 10.0f));
    const Status slow_past_newest = calc_macd(t.windows, t.stores, kFiveMinutes, 0, 3, 1, 40);
    ASSERT_FALSE(slow_past_newest.ok());
    EXPECT_EQ(slow_past_newest.kind(), RunFault::Subscript) << slow_past_newest.error().toStdString();
    // A cross also needs the entry before b, and there is none before entry 0.
    const Result<bool> bar_zero = macd_cross(t.windows, t.stores, kFiveMinutes, 0, 3, 1, 3, 0);
    EXPECT_FALSE(bar_zero.ok());
    // Going back 252 entries from 250 would reach entry -1; 251 is the longest span that fits.
    const Result<float> long_level = macd_fast_level(t.windows, t.stores, kFiveMinutes, 0, 3, 1, 3, 252);
    EXPECT_FALSE(long_level.ok());
}

// ---- momentum and gaps ----

// Closes 10, 20, 40, 30 at 247 to 250, n 1, k 2: the run starts at bar 2, bars before 247 read
// 0, so MTM is 10, 10, 20, -10 and AVG 5, 10, 15, 5.
TestWindows mtm_window() { return TestWindows({10, 20, 40, 30}); }

// Momentum is the close minus the close n bars earlier, and the second value averages the last k
// momenta. At 247 the earlier close is an empty 0, hence 10, and the average is (0 + 10) / 2 = 5.
TEST(Momentum, ValuesAndAverage) {
    TestWindows t = mtm_window();
    t.mark_series(kMark);
    ASSERT_TRUE(calc_mtm(t.windows, t.stores, kFiveMinutes, 0, 1, 2).ok());
    const float mtm[] = {10, 10, 20, -10}, avg[] = {5, 10, 15, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(t.at(247 + i).value1, mtm[i]) << 247 + i;
        EXPECT_FLOAT_EQ(t.at(247 + i).value2, avg[i]) << 247 + i;
    }
    // The run starts at bar 2, so one momentum is there but k = 2 are needed. The calculator
    // writes 0 for the unfilled average and does not leave the mark standing.
    EXPECT_FLOAT_EQ(t.at(2).value2, 0);  // the average has not filled yet
    EXPECT_FLOAT_EQ(t.at(250).value3, kMark);

    // k = 250: the average never fills.
    ASSERT_TRUE(calc_mtm(t.windows, t.stores, kFiveMinutes, 0, 1, 250).ok());
    EXPECT_FLOAT_EQ(t.at(250).value2, 0);
}

TEST(Momentum, NoValue) {
    // The guard needs 2n bars, and a zero in either length leads to the same marked result as a
    // short window.
    for (auto [n, k] : std::vector<std::pair<int, int>>{{3, 2}, {0, 2}, {1, 0}}) {  // 4 bars; n = 3 needs 6
        TestWindows t = mtm_window();
        t.mark_series(kMark);
        ASSERT_TRUE(calc_mtm(t.windows, t.stores, kFiveMinutes, 0, n, k).ok());
        EXPECT_FLOAT_EQ(t.at(240).value1, 100);
        EXPECT_FLOAT_EQ(t.at(250).value2, -100);
        EXPECT_FLOAT_EQ(t.at(239).value1, kMark);
        EXPECT_FALSE(*mtm_cross(t.windows, t.stores, kFiveMinutes, 0, n, k, 250));
        EXPECT_EQ(*mtm_cross_state(t.windows, t.stores, kFiveMinutes, 0, n, k, 250), 0);
        EXPECT_FLOAT_EQ(*mtm_level(t.windows, t.stores, kFiveMinutes, 0, n, k, 2), -1);
    }
}

// Uses the same rules as the MACD cross: equality before and a difference now is a cross, and a
// momentum of exactly 100 is taken for the mark.
TEST(Momentum, CrossStateAndLevel) {
    struct Case {
        const char* what;
        std::vector<float> closes;
        int b;
        bool crossed;
        int16_t direction, state;
    };
    // For the first two cases the pairs of momentum and average are (10, 10) at 248, (20, 15) at
    // 249 and (-10, 5) at 250. The lines part upward at 249 and change sides at 250.
    const std::vector<Case> cases = {
        {"above before, below now", {10, 20, 40, 30}, 250, true, -1, -1},
        {"equal before (10, 10), above now", {10, 20, 40, 30}, 249, true, 1, 1},
        {"equal at both bars", {0, 0, 0, 0}, 250, false, 0, 0},
        {"a real momentum of 100 is no value", {0, 0, 0, 100}, 250, false, 0, 0},
    };
    for (const Case& c : cases) {
        TestWindows t(c.closes);
        t.stores.cross_direction = 5;
        EXPECT_EQ(*mtm_cross(t.windows, t.stores, kFiveMinutes, 0, 1, 2, c.b), c.crossed) << c.what;
        EXPECT_EQ(t.stores.cross_direction, c.direction) << c.what;
        EXPECT_EQ(*mtm_cross_state(t.windows, t.stores, kFiveMinutes, 0, 1, 2, c.b), c.state) << c.what;
    }
    TestWindows t = mtm_window();
    EXPECT_FLOAT_EQ(*mtm_level(t.windows, t.stores, kFiveMinutes, 0, 1, 2, 2), 0);  // -10 lowest of 20, 15, -10, 5
    TestWindows hundred({0, 0, 0, 100});
    EXPECT_FLOAT_EQ(*mtm_level(hundred.windows, hundred.stores, kFiveMinutes, 0, 1, 2, 2), -1);
    TestWindows flat(std::vector<float>(10, 5.0f));
    // The first bar still shows a momentum of 5, from 0 to 5, but the last 3 entries are all 0.
    // The span of 3 stays clear of the start, so the extremes are equal.
    EXPECT_FLOAT_EQ(*mtm_level(flat.windows, flat.stores, kFiveMinutes, 0, 1, 2, 3), -1);
    // N beyond 251 - m runs the momentum with too few bars: its mark answers before the scan.
    EXPECT_FLOAT_EQ(*mtm_level(t.windows, t.stores, kFiveMinutes, 0, 1, 2, 252), -1);
    // A window of no bars scans nothing: the level stands between the start values -9999 and 9999.
    TestWindows none = mtm_window();
    // Runs the calculator with the same arguments to learn the newest momentum, -10, that the
    // level call will place.
    ASSERT_TRUE(calc_mtm(none.windows, none.stores, kFiveMinutes, 0, 1, 2).ok());
    const double momentum = none.at(250).value1;
    // With nothing scanned the maximum is still -9999 and the minimum 9999, so the quotient is
    // (-10 - 9999) / -19998, about 50.05 percent. A span of 0 therefore gives a plausible-looking
    // level and not the mark -1.
    EXPECT_FLOAT_EQ(*mtm_level(none.windows, none.stores, kFiveMinutes, 0, 1, 2, 0), float((9999 - momentum) / 19998 * 100));
}

TEST(Momentum, GapType) {
    struct Case {
        const char* what;
        Bar today;
        int16_t expected;
    };
    // High 10 and low 8 are the edges of the gap. The comparisons are strict, so a bar that only
    // touches an edge gives 0.
    const Bar yesterday{9, 10, 8, 0, 0};
    const std::vector<Case> cases = {
        {"low above the previous high", {12, 12, 10.5f, 0, 0}, 1},
        {"low equal to the previous high", {12, 12, 10, 0, 0}, 0},
        {"high below the previous low", {7, 7.5f, 6, 0, 0}, -1},
        {"high equal to the previous low", {7, 8, 6, 0, 0}, 0},
        {"inside", {9, 9.5f, 8.5f, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        const TestWindows t(std::vector<Bar>{yesterday, c.today});
        EXPECT_EQ(*gap_type(t.windows, kFiveMinutes, 0), c.expected) << c.what;
    }
    const TestWindows t(std::vector<Bar>{yesterday});
    // The gap compares two neighbouring bars, and offset 250 leaves no position before the newest
    // one. The window number 14 is rejected as well.
    EXPECT_FALSE(gap_type(t.windows, kFiveMinutes, 250).ok());
    EXPECT_FALSE(gap_type(t.windows, 14, 0).ok());
}

// ---- RSI and wRSI ----

TEST(Rsi, FirstMeansThenTheChangePlane) {
    // m 240, n 2: the first means at 244 from closes 10, 14, 12 at 242..244 (gain 4, loss 2);
    // the smoothing then reads the change plane (+2, -2, 0), not the closes.
    std::vector<Bar> bars(241, Bar{10, 10, 10, 0, 0});
    // The 99 in the change field is bait: it would spoil the first means if they were taken from
    // the change plane and not from the closes.
    for (float c : {10.0f, 14.0f, 12.0f}) bars.push_back({c, c, c, 0, 99});
    // Here the bait is the close: the jump from 12 to 50 would show as a huge gain if the
    // smoothing used closes. Only the changes +2, -2 and 0 may count.
    for (float g : {2.0f, -2.0f, 0.0f}) bars.push_back({50, 50, 50, 0, g});
    bars.push_back({50, 50, 50, 0, 0});
    bars.push_back({50, 50, 50, 0, 0});
    bars.push_back({50, 50, 50, 0, 0});
    ASSERT_EQ(bars.size(), 250u);
    TestWindows t(bars);
    t.mark_series(kMark);
    ASSERT_TRUE(calc_rsi(t.windows, t.stores, kFiveMinutes, 240, 2).ok());
    EXPECT_FLOAT_EQ(t.at(242).value1, kMark);
    // The start position is m + 2n = 244, and the seed 50 goes into the entry before it. Entry 242
    // is not touched.
    EXPECT_FLOAT_EQ(t.at(243).value1, 50);
    EXPECT_FLOAT_EQ(t.at(244).value1, 66.666664f);  // U 2, L 1
    // Each step keeps (n - 1) / n of the old average and adds 1 / n of the new change. At 245, U =
    // (2 + 2) / 2 = 2 and L = (1 + 0) / 2 = 0.5, so the result is 100 - 100 / (1 + 4) = 80.
    EXPECT_FLOAT_EQ(t.at(245).value1, 80);          // U 2, L 0.5
    EXPECT_NEAR(t.at(246).value1, 44.444443, 1e-4); // U 1, L 1.25
    EXPECT_NEAR(t.at(247).value1, 44.444443, 1e-4); // U 0.5, L 0.625
}

TEST(Rsi, ShortWindowAndVanishingAverages) {
    // Four bars, n 2: the first means (at 4) read no bars, U = L = 0 keeps the seed 50 until
    // the change plane moves at 247: +2, -2, 0, +4.
    std::vector<Bar> bars;
    // All closes are equal, so any movement in the result has to come from the change field.
    for (float g : {2.0f, -2.0f, 0.0f, 4.0f}) bars.push_back({10, 10, 10, 0, g});
    TestWindows t(bars);
    t.mark_series(kMark);
    ASSERT_TRUE(calc_rsi(t.windows, t.stores, kFiveMinutes, 0, 2).ok());
    EXPECT_FLOAT_EQ(t.at(2).value1, kMark);
    EXPECT_FLOAT_EQ(t.at(4).value1, 50);
    // With both averages at 0 the ratio has no value, and calc_rsi carries the previous result
    // forward instead of dividing.
    EXPECT_FLOAT_EQ(t.at(246).value1, 50);
    // A loss average of 0 with a gain above 0 gives 100 directly, without forming the ratio's
    // infinity.
    EXPECT_FLOAT_EQ(t.at(247).value1, 100);             // U 1, L 0
    EXPECT_NEAR(t.at(248).value1, 33.333334, 1e-4);     // U 0.5, L 1
    EXPECT_NEAR(t.at(249).value1, 33.333334, 1e-4);     // U 0.25, L 0.5
    EXPECT_NEAR(t.at(250).value1, 89.473686, 1e-4);     // U 2.125, L 0.25
}

TEST(Rsi, TooFewBars) {
    struct Case {
        int count, n;
        bool wrsi;
    };
    // RSI with n = 2 needs 4 bars, and wRSI with the same length needs 74, so 3 and 73 are each
    // one short. The lengths 0 and -1 are refused even where there are bars enough.
    for (const Case& c : std::vector<Case>{{3, 2, false}, {4, 0, false}, {73, 2, true}, {250, -1, true}}) {
        TestWindows t(std::vector<float>(size_t(c.count), 10.0f));
        t.mark_series(kMark);
        const Status run = c.wrsi ? calc_wrsi(t.windows, t.stores, kFiveMinutes, 0, c.n)
                                  : calc_rsi(t.windows, t.stores, kFiveMinutes, 0, c.n);
        ASSERT_TRUE(run.ok());
        EXPECT_FLOAT_EQ(t.at(240).value1, -1) << c.count;
        EXPECT_FLOAT_EQ(t.at(250).value1, -1) << c.count;
        EXPECT_FLOAT_EQ(t.at(239).value1, kMark) << c.count;
        EXPECT_FLOAT_EQ(t.at(250).value2, kMark) << c.count;
    }
    // 74 bars are enough for wRSI with n 2.
    TestWindows t(std::vector<float>(74, 10.0f));
    ASSERT_TRUE(calc_wrsi(t.windows, t.stores, kFiveMinutes, 0, 2).ok());
    EXPECT_NE(t.at(250).value1, -1);
}

// Checks wRSI where its seeds can be followed by hand, then the positions of the seed and of the
// first value.
TEST(Rsi, WrsiFromItsSeeds) {
    struct Case {
        const char* what;
        int n;
        float before, newest;
        float expected;
    };
    // With n = 1 nothing of the older averages remains, so the newest change alone decides. An
    // unchanged close leaves both averages at 0 and gives 100, whereas calc_rsi would carry its
    // previous value.
    const std::vector<Case> cases = {
        {"n 1, a rise", 1, 10, 12, 100},
        {"n 1, unchanged", 1, 10, 10, 100},
        {"n 1, a fall", 1, 10, 8, 0},
    };
    for (const Case& c : cases) {
        TestWindows t(flat_then(250, c.before, {c.newest}));
        ASSERT_TRUE(calc_wrsi(t.windows, t.stores, kFiveMinutes, 0, c.n).ok());
        EXPECT_FLOAT_EQ(t.at(250).value1, c.expected) << c.what;
    }
    // n 2: t = 176, seed at 175, first value at 177 from U = L = 0.5 and a rise of 1:
    // U 0.75, L 0.25, 100 - 100 / 4.
    std::vector<float> closes(250, 10.0f);
    // Positions count from 1 and the vector from 0, hence p - 1. The only rise is the step from 10
    // to 11 at 177; after it the closes stay level.
    for (int p = 177; p <= 250; ++p) closes[size_t(p - 1)] = 11;
    TestWindows t(closes);
    t.mark_series(kMark);
    ASSERT_TRUE(calc_wrsi(t.windows, t.stores, kFiveMinutes, 0, 2).ok());
    EXPECT_FLOAT_EQ(t.at(174).value1, kMark);
    EXPECT_FLOAT_EQ(t.at(175).value1, 50);
    // Entries between the seed and the first value are skipped and keep their old contents. Here
    // that is 176 alone; in the wide case below it is 1 to 89.
    EXPECT_FLOAT_EQ(t.at(176).value1, kMark);
    EXPECT_FLOAT_EQ(t.at(177).value1, 75);
    // m + 2n = 180: t = 1, the seed goes into entry 0 and the first value into entry n.
    TestWindows wide(std::vector<float>(250, 10.0f));
    wide.mark_series(kMark);
    ASSERT_TRUE(calc_wrsi(wide.windows, wide.stores, kFiveMinutes, 0, 90).ok());
    EXPECT_FLOAT_EQ(wide.at(0).value1, 50);
    EXPECT_FLOAT_EQ(wide.at(89).value1, kMark);
    EXPECT_NE(wide.at(90).value1, kMark);
}

TEST(Rsi, ALargeOffsetReadsNothingStale) {
    // The run always starts at position m + 2n: for m above 125 - n the entry 250 - m of the
    // bar asked for lies before the seed, is not written, and keeps what the series held. What
    // the calculator writes never depends on what the series held before.
    struct Case {
        int m, n;
        bool entry_written;
    };
    // With n = 14 the seed entry is m + 27. For m = 111 that is 138 and the entry asked for is
    // 139, so it is written; for m = 112 they are 139 and 138, so it is not. With n = 2 the edge
    // lies between 123 and 124.
    const std::vector<Case> cases = {{0, 14, true}, {111, 14, true}, {112, 14, false}, {200, 14, false},
                                     {123, 2, true}, {124, 2, false}};
    for (const Case& c : cases) {
        // Both windows hold the same walk and differ only in the mark in their series. An entry
        // that is equal in both was written by the calculator, and one that differs was left alone
        // or derived from old contents.
        TestWindows a(random_walk(3)), b(random_walk(3));
        a.mark_series(kMark);
        b.mark_series(-kMark);
        ASSERT_TRUE(calc_rsi(a.windows, a.stores, kFiveMinutes, c.m, c.n).ok());
        ASSERT_TRUE(calc_rsi(b.windows, b.stores, kFiveMinutes, c.m, c.n).ok());
        const int seed = c.m + 2 * c.n - 1;
        for (int e = 0; e <= kSeriesLast; ++e) {
            // From the seed to 250 the two runs must agree exactly; outside that range, on both
            // sides, each series must still hold its own mark.
            if (e >= seed && e <= 250) {
                ASSERT_EQ(a.at(e).value1, b.at(e).value1) << "m " << c.m << " entry " << e;
            } else {
                ASSERT_EQ(a.at(e).value1, kMark) << "m " << c.m << " entry " << e;
                ASSERT_EQ(b.at(e).value1, -kMark) << "m " << c.m << " entry " << e;
            }
        }
        EXPECT_EQ(a.at(250 - c.m).value1 != kMark, c.entry_written) << "m " << c.m << " n " << c.n;
    }
}

// Arguments that cannot be computed end in a fault of a definite kind, in contrast to short
// windows, which report ok. The kind is compared too, so a changed order of checks inside a
// calculator can break this test.
TEST(Oscillators, BadArgumentsEndTheRun) {
    TestWindows t(std::vector<float>(250, 10.0f));
    struct Case {
        const char* what;
        Status status;
        RunFault fault;
    };
    IndicatorStores& s = t.stores;
    const PeriodWindows& w = t.windows;
    // The 16-bit limit is 32767. The momentum case needs 2 x 20000 = 40000 and the RSI case 1 + 2
    // x 16384 = 32769. For RSI with m = -10 and n = 5 the start is position 0, and its first means
    // would begin n bars earlier, at -5.
    const std::vector<Case> cases = {
        {"KD window 0", calc_kd(w, s, 0, 0, 9), RunFault::Subscript},
        {"MACD window 14", calc_macd(w, s, 14, 0, 9, 12, 26), RunFault::Subscript},
        {"momentum 2n + m beyond 16 bits", calc_mtm(w, s, kFiveMinutes, 0, 20000, 3), RunFault::Overflow},
        {"RSI m + 2n beyond 16 bits", calc_rsi(w, s, kFiveMinutes, 1, 16384), RunFault::Overflow},
        {"RSI negative offset puts the first close below 0", calc_rsi(w, s, kFiveMinutes, -10, 5),
         RunFault::Subscript},
        {"wRSI negative offset puts the start above 250", calc_wrsi(w, s, kFiveMinutes, -100, 5),
         RunFault::Subscript},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.status.ok()) << c.what;
        EXPECT_EQ(c.status.kind(), c.fault) << c.what << ": " << c.status.error().toStdString();
    }
    // Entry 0 has no predecessor for a cross. The state needs one entry only, so it is tested
    // beyond the upper end instead.
    EXPECT_FALSE(kd_cross(w, s, kFiveMinutes, 0, 9, 0).ok());
    EXPECT_FALSE(kd_cross_state(w, s, kFiveMinutes, 0, 9, 252).ok());
    EXPECT_FALSE(mtm_cross(w, s, kFiveMinutes, 0, 5, 3, 0).ok());
}

TEST(Oscillators, SameAsTheReferenceBitForBit) {
    // The kinds after each call describe a.x[0], a.x[1] and so on in that order. A new case has to
    // name one kind per index it uses, or the drawn arguments will not suit the call.
    constexpr ArgKind L = ArgKind::Length, E = ArgKind::Entry, S = ArgKind::Span;
    const std::vector<CalcCase> cases = {
        KAVO_CALC_CASE(calc_kd(w, s, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(kd_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, E),
        KAVO_CALC_CASE(kd_cross_state(w, s, a.window, a.m, a.x[0], a.x[1]), L, E),
        KAVO_CALC_CASE(calc_macd(w, s, a.window, a.m, a.x[0], a.x[1], a.x[2]), L, L, L),
        KAVO_CALC_CASE(macd_cross(w, s, a.window, a.m, a.x[0], a.x[1], a.x[2], a.x[3]), L, L, L, E),
        KAVO_CALC_CASE(macd_cross_state(w, s, a.window, a.m, a.x[0], a.x[1], a.x[2], a.x[3]), L, L, L, E),
        KAVO_CALC_CASE(macd_fast_level(w, s, a.window, a.m, a.x[0], a.x[1], a.x[2], a.x[3]), L, L, L, S),
        KAVO_CALC_CASE(calc_mtm(w, s, a.window, a.m, a.x[0], a.x[1]), L, L),
        KAVO_CALC_CASE(mtm_cross(w, s, a.window, a.m, a.x[0], a.x[1], a.x[2]), L, L, E),
        KAVO_CALC_CASE(mtm_cross_state(w, s, a.window, a.m, a.x[0], a.x[1], a.x[2]), L, L, E),
        KAVO_CALC_CASE(mtm_level(w, s, a.window, a.m, a.x[0], a.x[1], a.x[2]), L, L, S),
        KAVO_CALC_CASE(gap_type(w, a.window, a.m)),
        KAVO_CALC_CASE(calc_rsi(w, s, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(calc_wrsi(w, s, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(calc_williams_r(w, s, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(calc_psy(w, s, a.window, a.m, a.x[0]), L),
    };
    expect_same_as_reference(cases, 200);
}

// The shorter list is the first four calls of the longer one, so reordering the calls changes what
// it covers.
TEST(Oscillators, BatchesOfUpcomingBarsAreTheCallsBitForBit) {
    // Lengths and offsets around the guards, and more distinct calls than batch slots.
    const std::vector<BatchedCall> calls = {
        {KAVO_CALC_CASE(calc_kd(w, s, a.window, a.m, a.x[0]), ArgKind::Length), {kFiveMinutes, 0, {9}}},
        {KAVO_CALC_CASE(kd_cross(w, s, a.window, a.m, a.x[0], a.x[1]), ArgKind::Length, ArgKind::Entry), {kFiveMinutes, 0, {9, 250}}},
        {KAVO_CALC_CASE(calc_rsi(w, s, a.window, a.m, a.x[0]), ArgKind::Length), {kFiveMinutes, 0, {14}}},
        {KAVO_CALC_CASE(calc_kd(w, s, a.window, a.m, a.x[0]), ArgKind::Length), {kFiveMinutes, 3, {1}}},
        {KAVO_CALC_CASE(calc_rsi(w, s, a.window, a.m, a.x[0]), ArgKind::Length), {kFiveMinutes, 2, {1}}},
        {KAVO_CALC_CASE(calc_kd(w, s, a.window, a.m, a.x[0]), ArgKind::Length), {kFiveMinutes, 1, {40}}},
        {KAVO_CALC_CASE(calc_rsi(w, s, a.window, a.m, a.x[0]), ArgKind::Length), {kFiveMinutes, 0, {83}}},
        {KAVO_CALC_CASE(calc_kd(w, s, a.window, a.m, a.x[0]), ArgKind::Length), {kFiveMinutes, 100, {50}}},
        {KAVO_CALC_CASE(calc_rsi(w, s, a.window, a.m, a.x[0]), ArgKind::Length), {kFiveMinutes, -5, {20}}},
    };
    // As many calls as batch slots, so that each batch carries its rows and its trail to the next.
    const std::vector<BatchedCall> few(calls.begin(), calls.begin() + 4);
    // A comparison that no batch served would prove nothing.
    for (const bool plain : {false, true}) {
        // The return value tells how much was really served by a batch. The lower bound keeps the
        // comparison from passing when batching has silently stopped, and both kinds of lanes have
        // to reach it.
        EXPECT_GT(expect_batches_same_as_reference(calls, plain), 10000) << (plain ? "plain lanes" : "wide lanes");
        EXPECT_GT(expect_batches_same_as_reference(few, plain), 10000) << (plain ? "plain lanes" : "wide lanes");
    }
}

TEST(Oscillators, BatchesOverLongRunsOfEveryKindAreTheCallsBitForBit) {
    // The names w, s and a belong to the macro. Only the braces after it use this lambda's m and
    // n, so the call expression and the argument list must agree on the order.
    const auto kd = [](int m, int n) {
        return BatchedCall{KAVO_CALC_CASE(calc_kd(w, s, a.window, a.m, a.x[0]), ArgKind::Length), {kFiveMinutes, m, {n}}};
    };
    const auto cross = [](int n, int b) {
        return BatchedCall{KAVO_CALC_CASE(kd_cross(w, s, a.window, a.m, a.x[0], a.x[1]), ArgKind::Length, ArgKind::Entry),
                           {kFiveMinutes, 0, {n, b}}};
    };
    const auto rsi = [](int m, int n) {
        return BatchedCall{KAVO_CALC_CASE(calc_rsi(w, s, a.window, a.m, a.x[0]), ArgKind::Length), {kFiveMinutes, m, {n}}};
    };
    // As many calls as batch slots: offsets of one length join the same carried KD, whose lanes
    // are read before they join too (the cross at entry 120).
    const std::vector<BatchedCall> few = {kd(0, 9), cross(9, 250), kd(7, 9), cross(9, 120), rsi(0, 14), kd(0, 5)};
    // More KD lengths than rows slots, and RSI lengths from 1 to past the flat runs' first means.
    const std::vector<BatchedCall> many = {kd(0, 9), kd(0, 5), kd(2, 14), kd(0, 3), kd(1, 40), rsi(0, 1), rsi(3, 6), rsi(0, 60)};
    for (const bool plain : {false, true}) {
        // The two lists have different lower bounds: the long one has more KD lengths than can be
        // kept, so far fewer of its calls need to be served.
        EXPECT_GT(expect_long_runs_batched_same_as_reference(few, plain), 20000) << (plain ? "plain lanes" : "wide lanes");
        EXPECT_GT(expect_long_runs_batched_same_as_reference(many, plain), 2000) << (plain ? "plain lanes" : "wide lanes");
    }
}

// Here a call may continue from state that an earlier call left behind, its trail. The results
// must not depend on whether that happened, and the counts at the end prove that it did.
TEST(Oscillators, PerBarRunsFromTheTrailOfTheCallBeforeAreTheReferenceBitForBit) {
    const auto kd = [](int m, int n) {
        return BatchedCall{KAVO_CALC_CASE(calc_kd(w, s, a.window, a.m, a.x[0]), ArgKind::Length), {kFiveMinutes, m, {n}}};
    };
    const auto rsi = [](int m, int n) {
        return BatchedCall{KAVO_CALC_CASE(calc_rsi(w, s, a.window, a.m, a.x[0]), ArgKind::Length), {kFiveMinutes, m, {n}}};
    };
    // The cross uses the length 9 of the two KD calls beside it, so it takes part in the sharing.
    const BatchedCall cross{KAVO_CALC_CASE(kd_cross(w, s, a.window, a.m, a.x[0], a.x[1]), ArgKind::Length, ArgKind::Entry),
                            {kFiveMinutes, 0, {9, 250}}};
    // Offsets that move where the recursion starts share a trail: each call goes on from the
    // other's. The long list has more lengths than trail slots, so that slots are taken over.
    const std::vector<BatchedCall> shared = {kd(0, 9), kd(1, 9), cross, rsi(0, 6), rsi(2, 6), rsi(0, 14)};
    const std::vector<BatchedCall> many = {kd(0, 9), rsi(0, 14), kd(3, 1), rsi(2, 1),  kd(1, 40),
                                           rsi(0, 83), kd(100, 50), rsi(-5, 20), kd(0, 5), rsi(0, 2)};
    // RSI alone, so that its own runs show: lengths whose recursion forgets its start.
    const std::vector<BatchedCall> rsi_only = {rsi(0, 6), rsi(3, 6), rsi(0, 1), rsi(0, 2), rsi(0, 9)};
    // A comparison that no trail served would prove nothing.
    EXPECT_GT(expect_trails_same_as_reference(shared), 10000u);
    // Slots that are taken over must not leave another length's state behind, so this list checks
    // correctness under eviction as well as the number of trails used.
    EXPECT_GT(expect_trails_same_as_reference(many), 10000u);
    EXPECT_GT(expect_trails_same_as_reference(rsi_only), 10000u);
}

// Covers calculators that are checked by repeating a call instead of by a second implementation.
// The spans are integers, so the SAR arguments are divided by 64: a drawn 16 becomes 0.25, which a
// float holds exactly.
TEST(Oscillators, ARepeatedCallGivesWhatARealRepeatWould) {
    constexpr ArgKind L = ArgKind::Length, S = ArgKind::Span;
    // SAR steps and limits in 64ths, from the spans: 0.02 to 0.9 mostly, and the edges.
    const std::vector<CalcCase> cases = {
        KAVO_REPEAT_CASE(calc_bias(w, s, a.window, a.m, a.x[0]), L),
        KAVO_REPEAT_CASE(bias_level(w, s, a.window, a.m, a.x[0], a.x[1]), L, S),
        KAVO_REPEAT_CASE(calc_obv(w, s, a.window)),
        KAVO_REPEAT_CASE(calc_dmi(w, s, a.window, a.m, a.x[0]), L),
        KAVO_REPEAT_CASE(plus_di_level(w, s, a.window, a.m, a.x[0], a.x[1]), L, S),
        KAVO_REPEAT_CASE(minus_di_level(w, s, a.window, a.m, a.x[0], a.x[1]), L, S),
        KAVO_REPEAT_CASE(calc_cci(w, s, a.window, a.m, a.x[0]), L),
        KAVO_REPEAT_CASE(cci_level(w, s, a.window, a.m, a.x[0], a.x[1]), L, S),
        KAVO_REPEAT_CASE(sky_earth_signal(w, a.window, a.m)),
        KAVO_REPEAT_CASE(calc_sar(w, s, a.window, a.x[0], float(a.x[1]) / 64, float(a.x[2]) / 64), L, S, S),
    };
    expect_same_as_reference(cases, 200);
}

// ---- a repeated call on unchanged windows ----

PeriodWindows never_reused(const PeriodWindows& w) {
    // Generation 0 stands for views set by hand, whose results are not reused. Working on a copy
    // leaves the caller's generation as it was.
    PeriodWindows copy = w;
    copy.generation = 0;
    return copy;
}

// Pairs a calculator with a way of getting the same result that does not reuse an earlier one.
// Both take only m, so m = 0 against m = 1 is enough to make two different calls.
struct SeriesCalc {
    const char* name;
    std::function<Status(const PeriodWindows&, IndicatorStores&, int m)> fast, slow;
};
const std::vector<SeriesCalc>& series_calcs() {
    // The order matters a little: the reuse test takes the next entry, wrapping round at the end,
    // as its other calculator. Neighbours must therefore be different calculators.
    static const std::vector<SeriesCalc> calcs = {
        {"KD", [](auto& w, auto& s, int m) { return calc_kd(w, s, kFiveMinutes, m, 9); },
         [](auto& w, auto& s, int m) { return reference::calc_kd(w, s, kFiveMinutes, m, 9); }},
        {"MACD", [](auto& w, auto& s, int m) { return calc_macd(w, s, kFiveMinutes, m, 9, 12, 26); },
         [](auto& w, auto& s, int m) { return reference::calc_macd(w, s, kFiveMinutes, m, 9, 12, 26); }},
        {"MTM", [](auto& w, auto& s, int m) { return calc_mtm(w, s, kFiveMinutes, m, 10, 10); },
         [](auto& w, auto& s, int m) { return reference::calc_mtm(w, s, kFiveMinutes, m, 10, 10); }},
        {"RSI", [](auto& w, auto& s, int m) { return calc_rsi(w, s, kFiveMinutes, m, 14); },
         [](auto& w, auto& s, int m) { return reference::calc_rsi(w, s, kFiveMinutes, m, 14); }},
        {"wRSI", [](auto& w, auto& s, int m) { return calc_wrsi(w, s, kFiveMinutes, m, 14); },
         [](auto& w, auto& s, int m) { return reference::calc_wrsi(w, s, kFiveMinutes, m, 14); }},
        // The offset of W%R, PSY and BIAS moves at most where they start: the length changes too.
        {"W%R", [](auto& w, auto& s, int m) { return calc_williams_r(w, s, kFiveMinutes, m, 14 + m); },
         [](auto& w, auto& s, int m) { return reference::calc_williams_r(w, s, kFiveMinutes, m, 14 + m); }},
        {"PSY", [](auto& w, auto& s, int m) { return calc_psy(w, s, kFiveMinutes, m, 12 + m); },
         [](auto& w, auto& s, int m) { return reference::calc_psy(w, s, kFiveMinutes, m, 12 + m); }},
        // Without a plain copy: the same calculator on windows that never allow a reuse.
        {"BIAS", [](auto& w, auto& s, int m) { return calc_bias(w, s, kFiveMinutes, m, 10 + m); },
         [](auto& w, auto& s, int m) { return calc_bias(never_reused(w), s, kFiveMinutes, m, 10 + m); }},
        {"DMI", [](auto& w, auto& s, int m) { return calc_dmi(w, s, kFiveMinutes, m, 14); },
         [](auto& w, auto& s, int m) { return calc_dmi(never_reused(w), s, kFiveMinutes, m, 14); }},
        {"CCI", [](auto& w, auto& s, int m) { return calc_cci(w, s, kFiveMinutes, m, 14); },
         [](auto& w, auto& s, int m) { return calc_cci(never_reused(w), s, kFiveMinutes, m, 14); }},
        // The SAR has no bar offset: the step changes instead.
        {"SAR", [](auto& w, auto& s, int m) { return calc_sar(w, s, kFiveMinutes, 10, 0.02f * float(m + 1), 0.2f); },
         [](auto& w, auto& s, int m) {
             // Passes the step 0.02 for m = 0 and 0.04 for m = 1. Both lambdas have to use the
             // same expression, as the results are compared for equality.
             return calc_sar(never_reused(w), s, kFiveMinutes, 10, 0.02f * float(m + 1), 0.2f);
         }},
    };
    return calcs;
}

// Every input plane of the view's bars changes in place, the view itself does not. The shift
// differs from bar to bar, so that ratios of ranges and the order of closes change too.
void change_bars_behind_the_view(TestWindows& t) {
    // Leaves the generation alone on purpose. A caller that wants the new bars to be seen has to
    // raise it afterwards.
    float shift = 0.5f;
    for (auto& row : t.windows.minute_bars[0]) {
        // All planes of one bar get the same factor and shift, so its high stays at or above its
        // low. A close of 100 becomes 101.5 in one bar and 102.25 in the next; one shift for all
        // bars would leave the KD ratios unchanged.
        for (int plane : {2, 3, 4, 5, 7}) row[size_t(plane)] = row[size_t(plane)] * 1.01f + shift;
        shift = shift == 0.5f ? 1.25f : 0.5f;
    }
}

// Runs a calculator, changes the bars without notice, does one thing in between and runs the same
// call again. Stale results then reveal a reuse and fresh ones a recomputation, so each case can
// demand one or the other.
TEST(Reuse, OnlyTheSameCallOnTheSameGenerationSkipsTheWork) {
    enum class Between { Nothing, NewGeneration, OtherArguments, OtherCalculator, SeriesChanged, NewCount };
    struct Case {
        const char* what;
        Between between;
        uint32_t generation;
        bool reused;
    };
    // The bars change unannounced after the first call: a reused result still shows the old bars.
    const std::vector<Case> cases = {
        {"the same call again", Between::Nothing, 5, true},
        {"views set by hand (generation 0)", Between::Nothing, 0, false},
        {"a new generation", Between::NewGeneration, 5, false},
        {"the same calculator with another offset in between", Between::OtherArguments, 5, false},
        {"another calculator in between", Between::OtherCalculator, 5, false},
        {"the series written by hand in between", Between::SeriesChanged, 5, false},
        {"a view with another count", Between::NewCount, 5, false},
    };
    const std::vector<SeriesCalc>& calcs = series_calcs();
    for (size_t k = 0; k < calcs.size(); ++k) {
        const SeriesCalc& calc = calcs[k];
        for (const Case& c : cases) {
            TestWindows t(random_walk(uint32_t(k + 1)));
            // Set by hand, because the generation is what permits the reuse: 5 allows it and 0
            // forbids it.
            t.windows.generation = c.generation;
            t.stores = patterned_stores();
            ASSERT_TRUE(calc.fast(t.windows, t.stores, 0).ok());
            change_bars_behind_the_view(t);
            switch (c.between) {
            case Between::Nothing: break;
            case Between::NewGeneration: ++t.windows.generation; break;
            // The call with offset 1 replaces the series, so the earlier result for offset 0 is
            // gone although the generation is still 5.
            case Between::OtherArguments: ASSERT_TRUE(calc.fast(t.windows, t.stores, 1).ok()); break;
            case Between::OtherCalculator:
                ASSERT_TRUE(calcs[(k + 1) % calcs.size()].fast(t.windows, t.stores, 0).ok());
                break;
            case Between::SeriesChanged:
                t.stores.series()[200].value1 = -5;
                // A direct write to the series has to be announced. Without this call the stores
                // could still take the series for the result of the last calculation.
                t.stores.series_changed();
                break;
            case Between::NewCount: t.attach(249); break;
            }
            const IndicatorStores before = t.stores;
            // The slow run starts from a copy of the current stores, so entries that the
            // calculator does not write are the same on both sides of the comparison.
            IndicatorStores fresh = before;
            ASSERT_TRUE(calc.slow(t.windows, fresh, 0).ok());
            // If old and new bars gave the same series, a reuse could not be told from a
            // recomputation and the check below would pass for nothing.
            ASSERT_FALSE(same_series(fresh, before)) << calc.name << ", " << c.what << ": the change must show";
            ASSERT_TRUE(calc.fast(t.windows, t.stores, 0).ok());
            EXPECT_TRUE(same_series(t.stores, c.reused ? before : fresh)) << calc.name << ", " << c.what;
        }
    }
}

// Drives two sets of stores through the same random sequence, one with reuse and one without.
// Neither is reset between calls, so a wrong leftover can also surface several steps later.
TEST(Reuse, CallsInAnyOrderGiveTheReferenceResults) {
    // A run's pattern: several calculators and offsets per bar, repeats among them, and bars
    // that change with a new generation now and then, as the window builder does.
    constexpr ArgKind L = ArgKind::Length, E = ArgKind::Entry, S = ArgKind::Span;
    const std::vector<CalcCase> calls = {
        KAVO_CALC_CASE(calc_kd(w, s, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(kd_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, E),
        KAVO_CALC_CASE(calc_macd(w, s, a.window, a.m, a.x[0], a.x[1], a.x[2]), L, L, L),
        KAVO_CALC_CASE(macd_fast_level(w, s, a.window, a.m, a.x[0], a.x[1], a.x[2], a.x[3]), L, L, L, S),
        KAVO_CALC_CASE(calc_mtm(w, s, a.window, a.m, a.x[0], a.x[1]), L, L),
        KAVO_CALC_CASE(mtm_cross_state(w, s, a.window, a.m, a.x[0], a.x[1], a.x[2]), L, L, E),
        KAVO_CALC_CASE(calc_rsi(w, s, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(calc_wrsi(w, s, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(ma_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, L),
        KAVO_CALC_CASE(ema_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, L),
        KAVO_CALC_CASE(calc_williams_r(w, s, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(calc_psy(w, s, a.window, a.m, a.x[0]), L),
        KAVO_REPEAT_CASE(calc_bias(w, s, a.window, a.m, a.x[0]), L),
        KAVO_REPEAT_CASE(bias_level(w, s, a.window, a.m, a.x[0], a.x[1]), L, S),
        KAVO_REPEAT_CASE(calc_obv(w, s, a.window)),
        KAVO_REPEAT_CASE(calc_dmi(w, s, a.window, a.m, a.x[0]), L),
        KAVO_REPEAT_CASE(plus_di_level(w, s, a.window, a.m, a.x[0], a.x[1]), L, S),
        KAVO_REPEAT_CASE(calc_cci(w, s, a.window, a.m, a.x[0]), L),
        KAVO_REPEAT_CASE(cci_level(w, s, a.window, a.m, a.x[0], a.x[1]), L, S),
        KAVO_REPEAT_CASE(calc_sar(w, s, a.window, a.x[0], float(a.x[1]) / 64, float(a.x[2]) / 64), L, S, S),
    };
    // The fixed seeds here and for the walk make the sequence repeatable, so the step number in a
    // failure message can be reached again.
    std::mt19937 gen(5);
    TestWindows t(random_walk(9));
    // Has to be other than 0, or no result would be reused and the test would show nothing about
    // reuse.
    t.windows.generation = 1;
    IndicatorStores fast = patterned_stores(), slow = fast;
    // A small pool of argument sets per calculator, so that calls repeat.
    std::vector<std::vector<CalcArgs>> pools(calls.size());
    // Three argument sets for each of the 20 calls give 60 combinations over 3000 steps, so the
    // same call comes back many times, often with others in between.
    for (size_t c = 0; c < calls.size(); ++c)
        for (int k = 0; k < 3; ++k) pools[c].push_back(draw_args(gen, calls[c].args, 250));
    int differences = 0;
    // Both live outside the loop so that a step can repeat the call before it. If the very first
    // step repeats, it runs the first call with its first arguments.
    size_t c = 0, pick = 0;
    for (int step = 0; step < 3000; ++step) {
        // About one step in 40 changes the bars, some 75 times in all. The new generation must
        // come with the change, or the fast side would rightly keep its old result and differ.
        if (std::uniform_int_distribution<int>(0, 39)(gen) == 0) {
            change_bars_behind_the_view(t);
            ++t.windows.generation;
        }
        // About one step in three repeats the previous call. When the bars have just changed in
        // the same step, that repeat must be computed anew.
        if (std::uniform_int_distribution<int>(0, 2)(gen) != 0) {  // else the call before again
            c = size_t(std::uniform_int_distribution<int>(0, int(calls.size()) - 1)(gen));
            pick = size_t(std::uniform_int_distribution<int>(0, 2)(gen));
        }
        const CalcArgs& a = pools[c][pick];
        const std::string d = difference(calls[c].run(true, t.windows, fast, a), calls[c].run(false, t.windows, slow, a));
        // The counter goes up for every difference because it is incremented before the comparison
        // with 10; only the messages stop there. The total below therefore stays exact.
        if (!d.empty() && ++differences <= 10)
            ADD_FAILURE() << "step " << step << " " << calls[c].name << " " << describe(a) << ": " << d;
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace kavo::testing
