/*
 * Checks the simple and exponential averages, the trends, slopes, steps and crosses built on them,
 * and the mean volume. Small tables hold results worked out by hand; further tests compare the
 * forms that use prepared sums with the plain calls, and the calls with a reference, down to the
 * bits. In the calls m is the number of newest bars skipped and n the length. A cross returns
 * whether it happened and leaves its direction in the stores passed to it, so tests preset that
 * field to see it overwritten.
 */
#include "indicator_reference.h"
#include "indicator_window.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

namespace kavo::testing {
namespace {

// A case whose units are whatever its finest close needs.
constexpr int kFinestCase = -2;
// The generated rows set this column alone and leave their other planes at 0.
constexpr int kClosePlane = 4;  // of a minute row

struct MaCase {
    const char* what;
    int code, m, n;
    float expected;
};

TEST(MovingAverages, SimpleAverageTable) {
    const TestWindows t({10, 20, 30, 40});
    // With m = 1 and n = 2 the 40 is skipped and 20 and 30 give 25. A range of n + m bars that the
    // window cannot fill gives a successful 0, not a fault, and so does a length of 0 or less.
    const std::vector<MaCase> cases = {
        {"all bars of the window", kFiveMinutes, 0, 4, 25},
        {"one bar more than the window", kFiveMinutes, 0, 5, 0},
        {"count = n + m", kFiveMinutes, 2, 2, 15},
        {"count = n + m - 1", kFiveMinutes, 2, 3, 0},
        {"one bar back", kFiveMinutes, 1, 2, 25},
        {"n = 0", kFiveMinutes, 0, 0, 0},
        {"negative n", kFiveMinutes, 0, -3, 0},
        {"day window holds no bars", 1, 0, 1, 0},
        {"month window holds no bars", 3, 0, 1, 0},
    };
    for (const MaCase& c : cases) {
        const Result<float> got = calc_ma(t.windows, c.code, c.m, c.n);
        ASSERT_TRUE(got.ok()) << c.what;
        EXPECT_FLOAT_EQ(*got, c.expected) << c.what;
    }
}

TEST(MovingAverages, MeanVolumeRoundsHalvesToEven) {
    struct Case {
        std::vector<float> volumes;
        int m, n;
        int32_t expected;
    };
    // Two roundings take part, one of the running sum after each bar and one of the mean, both to
    // the even neighbour at a half. For {1.5, 1.5} the sum goes 1.5 to 2, then 3.5 to 4, and 4 / 2
    // = 2. With m = 1 the bars 2 and 3 give 5 / 2 = 2.5, so 2.
    const std::vector<Case> cases = {
        {{1, 2}, 0, 2, 2},          // 1.5
        {{1, 2, 2}, 0, 3, 2},       // 1.67
        {{1, 2, 3, 4}, 0, 2, 4},    // 3.5
        {{1, 2, 3, 4}, 1, 2, 2},    // 2.5
        {{0.5, 0.5}, 0, 2, 0},      // the sum rounds after each bar: 0, then 0
        {{1.5, 1.5}, 0, 2, 2},      // 2, then 4
        {{1, 2, 3}, 0, 4, 0},       // too few bars
        {{1, 2, 3}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TestWindows t;
        for (float v : c.volumes) t.add({1, 1, 1, v, 0});
        t.attach();
        const Result<int32_t> got = calc_avg_volume(t.windows, kFiveMinutes, c.m, c.n);
        ASSERT_TRUE(got.ok());
        EXPECT_EQ(*got, c.expected) << c.volumes.size() << " bars, n " << c.n << ", m " << c.m;
    }
}

// Means over the rows a run fixed come from prefix sums where the single sum is exact, else from
// the plain sum: both must give the plain mean's bits, and the cross the same answer.
TEST(MovingAverages, MeansOverFixedRowsAreThePlainOnes) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // A float holds every whole number only up to 2^24, so lengths 15, 16 and 17 over closes of
    // this size put the sums on both sides of the point where float addition starts to round.
    constexpr float k2p20 = 1048576.0f;  // 16 of them reach 2^24
    struct Case {
        const char* what;
        std::function<float(int row, uint32_t random)> close;
        int scale;  // the units the sums are kept in: 2^-scale
    };
    // The expected scale follows the finest close that a scale can hold: quarters need 2, a single
    // 0.5 among whole closes needs 1, and 0x1p-16f needs 16. Closes that no scale holds, such as
    // 0.1, 0x1p-17f, NaN or an infinity, do not raise it.
    const std::vector<Case> cases = {
        {"whole", [](int, uint32_t r) { return float(int(r % 2001) - 1000); }, 0},
        {"quarters, negative and -0", [](int i, uint32_t r) { return i % 7 == 0 ? -0.0f : float(int(r % 801) - 400) / 4; }, 2},
        {"whole with one half", [](int i, uint32_t r) { return i == 150 ? 0.5f : float(r % 100); }, 1},
        {"whole with one tenth, finer than any scale", [](int i, uint32_t r) { return i == 150 ? 0.1f : float(r % 100); }, 0},
        {"fractions", [](int, uint32_t r) { return float(r % 100000) / 1000; }, kFinestCase},
        {"finest and finer fractions", [](int i, uint32_t r) { return float(r % 50) + (i % 50 == 0 ? 0x1p-17f : 0x1p-16f); }, 16},
        {"NaN and infinities", [](int i, uint32_t r) { return i == 100 ? kNan : i == 180 ? kInf : i == 181 ? -kInf : float(r % 100); }, 0},
        {"huge", [](int i, uint32_t r) { return i % 40 == 0 ? 1e30f : i % 40 == 1 ? 33554432.0f : float(r % 100); }, 0},
        {"sums just below and above 2^24", [](int, uint32_t r) { return k2p20 - float(r % 3); }, 0},
        {"sums of halves around 2^23", [](int, uint32_t r) { return k2p20 / 2 + float(r % 2) / 2; }, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::array<float, kMinutePlanes>> rows(320);
        // A fixed start makes the closes the same in each run of the test. It must not be 0, since
        // the shifts and xors below would then yield nothing but 0.
        uint32_t seed = 2463534242u;
        for (size_t i = 0; i < rows.size(); ++i) {
            seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
            rows[i][kClosePlane] = c.close(int(i), seed);
        }
        const auto check = [&](const char* stage) {
            // The newest row is left out, as a run leaves out the one a tick may change.
            IndicatorStores fixed, plain;
            // Rows 0 to 318 are fixed and row 319 is not. Windows ending on row 319 with m = 0
            // therefore average over a row outside the fixed ones, and the two calls must agree
            // there as well.
            fixed.fix_rows({rows.front().data(), rows[rows.size() - 2].data(), kMinutePlanes});
            PeriodWindows w;
            int differences = 0;
            for (int count : {250, 37}) {
                // The view ends at row r and reaches back count rows, so r starts at count - 1 to
                // keep the oldest bar at row 0.
                for (int r = count - 1; r < int(rows.size()); ++r) {
                    w.minute[0] = WindowView(rows[size_t(r)].data(), kMinutePlanes, count);
                    for (int m : {0, 1, 3}) {
                        for (int n : {1, 2, 5, 15, 16, 17, 20, 36, 60, 250}) {
                            const Result<float> fast = calc_ma(w, fixed, kFiveMinutes, m, n);
                            const Result<float> slow = calc_ma(w, kFiveMinutes, m, n);
                            // A failed ASSERT leaves only this lambda, so the next stage and the
                            // remaining cases still run.
                            ASSERT_EQ(fast.ok(), slow.ok());
                            // Bits are compared because a NaN is unequal to itself as a float,
                            // while -0 and 0 would pass as equal. The counter stands last in the
                            // condition, so it counts real differences, and after ten of them,
                            // means and crosses together, no more are printed.
                            if (fast.ok() && std::bit_cast<uint32_t>(*fast) != std::bit_cast<uint32_t>(*slow) &&
                                ++differences <= 10) {
                                ADD_FAILURE() << c.what << ", " << stage << ": row " << r << " count " << count << " m " << m
                                              << " n " << n << ": " << *fast << " against " << *slow;
                            }
                        }
                        // Both stores live through the whole loop, so whatever a cross keeps in
                        // them for one window or offset is still there at the next and must not
                        // answer for it. The plain store has no fixed rows and serves as the
                        // yardstick for result and direction.
                        const Result<bool> fast = ma_cross(w, fixed, kFiveMinutes, m, 5, 16);
                        const Result<bool> slow = ma_cross(w, plain, kFiveMinutes, m, 5, 16);
                        ASSERT_EQ(fast.ok(), slow.ok());
                        if (fast.ok() && (*fast != *slow || fixed.cross_direction != plain.cross_direction) &&
                            ++differences <= 10) {
                            ADD_FAILURE() << c.what << ", " << stage << ": cross at row " << r << " m " << m;
                        }
                    }
                }
            }
            // The scale for the "fractions" closes depends on the low bits of the generated
            // values, so it is not pinned down. The marker -2 cannot be mistaken for an expected
            // scale, as those in the table start at 0.
            if (c.scale != kFinestCase) {
                EXPECT_EQ(fixed.close_sums.scale, c.scale) << c.what;
            }
            // The scale has to be read before this call, which empties the sums it belongs to.
            fixed.release_rows();
            EXPECT_TRUE(fixed.close_sums.units.empty()) << c.what;
        };
        check("as made");
        // Sums of an earlier run must not survive: the rows change between runs.
        for (size_t i = 0; i < rows.size(); i += 3) rows[i][kClosePlane] = std::isfinite(rows[i][kClosePlane]) ? -rows[i][kClosePlane] : 7;
        // Every third close now has its sign turned, or is 7 where it was not finite: the infinity
        // at row 180 goes, the NaN at row 100 and the infinity at row 181 stay. No close becomes
        // finer, so the same scales are expected.
        check("changed");
    }
}

// The same over the generated windows, each run bar by bar over its rows with the rows fixed,
// for the crosses and the MACD seeds that take the exact sums. A cross asked the other way round
// right after (answered from the first) and one of another offset in between (which is not); a
// cross of averages of 3 and 35 bars, which end on one row and meet in one slot of the means' memo.
TEST(MovingAverages, FixedRowsRunsAreTheCallsBitForBit) {
    constexpr ArgKind L = ArgKind::Length;
    // The order of the calls is part of the test, as a cross may be answered from the one before
    // it. The ma_cross of 26 and 12 right after the ema_cross of the same lengths asks that an
    // answer for one kind of average is not handed out for the other.
    const std::vector<BatchedCall> calls = {
        {KAVO_CALC_CASE(ma_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, L), {kFiveMinutes, 0, {3, 35}}},
        {KAVO_CALC_CASE(ma_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, L), {kFiveMinutes, 0, {5, 20}}},
        {KAVO_CALC_CASE(ma_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, L), {kFiveMinutes, 0, {20, 5}}},
        {KAVO_CALC_CASE(ma_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, L), {kFiveMinutes, 1, {60, 2}}},
        {KAVO_CALC_CASE(ma_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, L), {kFiveMinutes, 0, {2, 60}}},
        {KAVO_CALC_CASE(ma_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, L), {kFiveMinutes, 1, {2, 60}}},
        {KAVO_CALC_CASE(ema_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, L), {kFiveMinutes, 0, {12, 26}}},
        {KAVO_CALC_CASE(ema_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, L), {kFiveMinutes, 0, {26, 12}}},
        {KAVO_CALC_CASE(ma_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, L), {kFiveMinutes, 0, {26, 12}}},
        {KAVO_CALC_CASE(calc_macd(w, s, a.window, a.m, a.x[0], a.x[1], a.x[2]), L, L, L), {kFiveMinutes, 0, {9, 12, 26}}},
        {KAVO_CALC_CASE(calc_macd(w, s, a.window, a.m, a.x[0], a.x[1], a.x[2]), L, L, L), {kFiveMinutes, 2, {5, 30, 10}}},
    };
    (void)expect_batches_same_as_reference(calls, false);
}

TEST(MovingAverages, ExponentialAverage) {
    // 24 bars of 10 and a newest close of 30: seed 10, alpha 0.5, one step to 30.
    std::vector<Bar> bars(23, Bar{10, 10, 10, 0, 0});
    bars.push_back({30, 30, 30, 0, 0});
    // An average of length 3 takes 3 seed bars and 20 steps, and the one a bar earlier needs one
    // bar more: 24 bars let both start from real closes.
    const TestWindows t(bars);
    // For n = 3 alpha is 2 / (3 + 1) = 0.5, so the last step goes from 10 to 10 + 0.5 x (30 - 10)
    // = 20. With m = 1 the 30 is skipped and the average stays at 10.
    EXPECT_FLOAT_EQ(*calc_ema(t.windows, kFiveMinutes, 0, 3), 20);
    EXPECT_FLOAT_EQ(*calc_ema(t.windows, kFiveMinutes, 1, 3), 10);
    EXPECT_FLOAT_EQ(*ema_step_diff(t.windows, kFiveMinutes, 0, 3), 10);
    EXPECT_EQ(*ema_trend(t.windows, kFiveMinutes, 0, 3), 1);
    // The slope is the step relative to the earlier average, in ten-thousandths: (20 - 10) / 10 x
    // 10000.
    EXPECT_FLOAT_EQ(*ema_slope(t.windows, kFiveMinutes, 0, 3), 10000);
    // n = 1: alpha 1, so the close of the bar itself.
    EXPECT_FLOAT_EQ(*calc_ema(t.windows, kFiveMinutes, 0, 1), 30);

    // Three bars of 10 and n = 3: the seed reads no bar (0), 17 steps of 0, then 5, 7.5, 8.75.
    // The earlier EMA fails its guard, so it counts as 0.
    const TestWindows short_window({10, 10, 10});
    EXPECT_FLOAT_EQ(*calc_ema(short_window.windows, kFiveMinutes, 0, 3), 8.75f);
    EXPECT_EQ(*ema_trend(short_window.windows, kFiveMinutes, 0, 3), 1);
    // The earlier average is 0 here and cannot be divided by, so the slope is 0, while the step
    // below keeps the whole 8.75 - 0.
    EXPECT_FLOAT_EQ(*ema_slope(short_window.windows, kFiveMinutes, 0, 3), 0);
    EXPECT_FLOAT_EQ(*ema_step_diff(short_window.windows, kFiveMinutes, 0, 3), 8.75f);
    // Length 4 asks for one bar more than the window holds, so the result is 0 without any steps.
    EXPECT_FLOAT_EQ(*calc_ema(short_window.windows, kFiveMinutes, 0, 4), 0);
}

TEST(MovingAverages, TrendSlopeAndStep) {
    struct Case {
        const char* what;
        std::vector<float> closes;
        int n;
        int16_t trend;
        float slope, step;
    };
    // Each case compares the average at the newest bar with the one a bar earlier. Only the newer
    // range has to be filled: with n = 4 over four bars the earlier average is (0 + 10 + 20 + 30)
    // / 4 = 15, not 0, and the slope is 10 / 15 x 10000. That differs from the EMA, whose earlier
    // average counts as 0 in that situation.
    const std::vector<Case> cases = {
        {"rising: 35 against 25", {10, 20, 30, 40}, 2, 1, 4000, 10},
        {"falling: 15 against 25", {40, 30, 20, 10}, 2, -1, -4000, -10},
        {"flat", {10, 10, 10}, 2, 0, 0, 0},
        {"earlier average reads a position without bar: 25 against 15", {10, 20, 30, 40}, 4, 1, 6666.667f, 10},
        {"zero earlier average gives slope 0", {0, 0, 10}, 1, 1, 0, 10},
        {"too few bars", {10, 20}, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TestWindows t(c.closes);
        EXPECT_EQ(*ma_trend(t.windows, kFiveMinutes, 0, c.n), c.trend) << c.what;
        EXPECT_FLOAT_EQ(*ma_slope(t.windows, kFiveMinutes, 0, c.n), c.slope) << c.what;
        EXPECT_FLOAT_EQ(*ma_step_diff(t.windows, kFiveMinutes, 0, c.n), c.step) << c.what;
    }
}

TEST(MovingAverages, CrossOfTwoAverages) {
    // MA(1) is the close, MA(2) the mean of two closes; the last three closes decide.
    struct Case {
        const char* what;
        std::vector<float> closes;
        bool crossed;
        int16_t direction;
    };
    // Parting from equality counts as a cross, arriving at it does not. For {10, 20, 10} the short
    // average is 20 against 15 one bar back and 10 against 15 now, so the direction is -1. For
    // {10, 5} the long average one bar back counts as 0, which puts the 10 above it, and now 5 is
    // below 7.5.
    const std::vector<Case> cases = {
        {"above to below", {10, 20, 10}, true, -1},
        {"below to above", {20, 10, 20}, true, 1},
        {"equal before, above now", {10, 10, 20}, true, 1},
        {"equal before, below now", {10, 10, 0}, true, -1},
        {"above before, equal now", {10, 20, 20}, false, 0},
        {"below before, equal now", {20, 10, 10}, false, 0},
        {"equal at both bars", {10, 10, 10}, false, 0},
        {"order unchanged", {10, 20, 30}, false, 0},
        {"longer average one bar back lacks bars: compared against 0", {10, 5}, true, -1},
        {"no average one bar back (both 0), the short one now above the missing long one", {10}, true, 1},
    };
    for (const Case& c : cases) {
        TestWindows t(c.closes);
        // 7 is no direction, so a call that leaves the field alone is caught, also in the cases
        // without a cross, which must write 0.
        t.stores.cross_direction = 7;
        const Result<bool> got = ma_cross(t.windows, t.stores, kFiveMinutes, 0, 1, 2);
        ASSERT_TRUE(got.ok()) << c.what;
        EXPECT_EQ(*got, c.crossed) << c.what;
        EXPECT_EQ(t.stores.cross_direction, c.direction) << c.what;
    }
}

TEST(MovingAverages, CrossesThatNeverFire) {
    TestWindows t({10, 20, 10, 30});
    for (bool ema : {false, true}) {
        t.stores.cross_direction = 1;
        auto same = ema ? ema_cross(t.windows, t.stores, kFiveMinutes, 0, 2, 2) : ma_cross(t.windows, t.stores, kFiveMinutes, 0, 2, 2);
        EXPECT_FALSE(*same);
        EXPECT_EQ(t.stores.cross_direction, 0);
        // The cross of equal lengths has just put the direction to 0, so it is set again to show
        // that an empty window clears it too.
        t.stores.cross_direction = 1;
        auto day = ema ? ema_cross(t.windows, t.stores, 1, 0, 1, 2) : ma_cross(t.windows, t.stores, 1, 0, 1, 2);
        EXPECT_FALSE(*day);
        EXPECT_EQ(t.stores.cross_direction, 0);
    }
}

TEST(MovingAverages, CrossState) {
    const TestWindows t({10, 20});
    struct Case {
        int code, a, b;
        int16_t expected;
    };
    // The state is the order of the two averages at one bar, not a change of order, so two bars
    // are enough and no stores are passed. In the empty day window neither average has bars, which
    // counts as equal.
    for (const Case& c : std::vector<Case>{{kFiveMinutes, 1, 2, 1},  // 20 against 15
                                           {kFiveMinutes, 2, 1, -1},
                                           {kFiveMinutes, 2, 2, 0},
                                           {kFiveMinutes, 1, 5, 1},  // MA(5) lacks bars: 0
                                           {1, 1, 2, 0}}) {
        EXPECT_EQ(*ma_cross_state(t.windows, c.code, 0, c.a, c.b), c.expected) << c.a << " " << c.b;
    }
}

TEST(MovingAverages, ChartEma) {
    BarTable bars;
    for (int r = 1; r <= 30; ++r) {
        bars(r, kBarClose) = float(r);
        bars(r, kBarHigh) = float(r + 1);
        bars(r, kBarLow) = float(r - 1);
    }
    // The average exists from the row where k - 20 - n is at least 1. For n = 1 that is row 22;
    // row 21 still gives a successful 0.
    EXPECT_FLOAT_EQ(*chart_ema(bars, 21, 1), 0);   // k - 20 - n = 0
    EXPECT_FLOAT_EQ(*chart_ema(bars, 22, 1), 22);  // alpha 1: the close itself
    EXPECT_FLOAT_EQ(*chart_ema(bars, 25, 0), 0);   // no length, no average

    BarTable flat;
    for (int r = 1; r <= 24; ++r) flat(r, kBarClose) = flat(r, kBarHigh) = flat(r, kBarLow) = 10;
    flat(24, kBarClose) = 30;
    // 23 - 20 - 3 = 0 is one row too early. At row 24 twenty steps follow the seed, and the last
    // alone moves the value: 10 + 0.5 x (30 - 10) = 20.
    EXPECT_FLOAT_EQ(*chart_ema(flat, 23, 3), 0);
    EXPECT_FLOAT_EQ(*chart_ema(flat, 24, 3), 20);  // seed rows 2 to 4 of 10, one step to 30

    // A row outside the table is a fault, unlike a row too early for the average, which gives 0.
    const Result<float> beyond = chart_ema(bars, kBarCapacity + 1, 3);
    ASSERT_FALSE(beyond.ok());
    EXPECT_EQ(beyond.kind(), RunFault::Subscript) << beyond.error().toStdString();
}

TEST(MovingAverages, BadArgumentsEndTheRun) {
    // The window is full because a range longer than the bars held gives 0, which would hide the
    // faults of reading a wrong position.
    TestWindows full(std::vector<float>(250, 10.0f));
    struct Case {
        const char* what;
        int code, m, n;
        RunFault fault;
    };
    // The newest bar is at position 250, so m = -1 with n = 2 would read positions 250 and 251. 1
    // + 32767 = 32768 no longer fits a signed 16-bit number.
    const std::vector<Case> cases = {
        {"window 0", 0, 0, 1, RunFault::Subscript},
        {"window 14", 14, 0, 1, RunFault::Subscript},
        {"negative offset reaches past position 250", kFiveMinutes, -1, 2, RunFault::Subscript},
        {"n + m beyond 16 bits", kFiveMinutes, 1, 32767, RunFault::Overflow},
    };
    for (const Case& c : cases) {
        for (auto got : {calc_ma(full.windows, c.code, c.m, c.n), ma_slope(full.windows, c.code, c.m, c.n),
                         calc_ema(full.windows, c.code, c.m, c.n)}) {
            ASSERT_FALSE(got.ok()) << c.what;
            EXPECT_EQ(got.kind(), c.fault) << c.what << ": " << got.error().toStdString();
        }
        const Result<int32_t> volume = calc_avg_volume(full.windows, c.code, c.m, c.n);
        EXPECT_FALSE(volume.ok()) << c.what;
        const Result<bool> cross = ma_cross(full.windows, full.stores, c.code, c.m, c.n, 1);
        EXPECT_FALSE(cross.ok()) << c.what;
    }
    // The EMA's seed starts 20 bars before the guarded range: n = 231 fits a full window, 232
    // does not.
    EXPECT_TRUE(calc_ema(full.windows, kFiveMinutes, 0, 231).ok());
    // The seed's n positions and the 20 steps end at position 250. For n = 231 they cover
    // positions 0 to 250, and position 0 may be read although it holds no bar; n = 232 would begin
    // at -1.
    const Result<float> seed_outside = calc_ema(full.windows, kFiveMinutes, 0, 232);
    ASSERT_FALSE(seed_outside.ok());
    EXPECT_EQ(seed_outside.kind(), RunFault::Subscript) << seed_outside.error().toStdString();
    // n + m = 250: the earlier average reads position 0, which is no error.
    EXPECT_TRUE(ma_trend(full.windows, kFiveMinutes, 0, 250).ok());
}

TEST(MovingAverages, SameAsTheReferenceBitForBit) {
    constexpr ArgKind L = ArgKind::Length;
    const std::vector<CalcCase> cases = {
        KAVO_CALC_CASE(calc_avg_volume(w, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(calc_ma(w, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(calc_ema(w, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(ma_trend(w, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(ma_slope(w, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(ma_step_diff(w, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(ema_trend(w, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(ema_slope(w, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(ema_step_diff(w, a.window, a.m, a.x[0]), L),
        KAVO_CALC_CASE(ma_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, L),
        KAVO_CALC_CASE(ema_cross(w, s, a.window, a.m, a.x[0], a.x[1]), L, L),
        KAVO_CALC_CASE(ma_cross_state(w, a.window, a.m, a.x[0], a.x[1]), L, L),
    };
    expect_same_as_reference(cases, 200);

    // The chart's EMA reads a bar table instead of a window.
    for (const GeneratedWindow& g : generated_windows()) {
        // The table below is filled from row 1 to row 250, so shorter windows are left to the
        // comparison above.
        if (g.count != 250) continue;
        BarTable bars;
        for (int r = 1; r <= 250; ++r) {
            const Bar& b = g.bars[size_t(r - 1)];
            bars(r, kBarClose) = b.close;
            bars(r, kBarHigh) = b.high;
            bars(r, kBarLow) = b.low;
        }
        // The rows and lengths meet on both sides of the limit k - 20 - n = 1: row 100 gives 1
        // with length 79 and 0 with 80, and rows 21 and 22 do the same for length 1. Row 0 and the
        // row past the capacity lie outside the table.
        for (int k : {0, 21, 22, 40, 100, 250, kBarCapacity, kBarCapacity + 1}) {
            for (int n : {-1, 0, 1, 2, 5, 20, 79, 80, 200}) {
                // chart_ema takes no stores, so one untouched object serves both outcomes, and the
                // results or faults alone decide.
                const IndicatorStores none;
                const std::string d = difference(outcome_of(chart_ema(bars, k, n), none),
                                                 outcome_of(reference::chart_ema(bars, k, n), none));
                EXPECT_TRUE(d.empty()) << g.name << " row " << k << " n " << n << ": " << d;
            }
        }
    }
}

}  // namespace
}  // namespace kavo::testing
