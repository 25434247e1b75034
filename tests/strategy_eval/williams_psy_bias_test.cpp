// W%R, PSY, BIAS, the running line of built-in 274 and the BIAS level, on hand-made windows.
#include "indicator_window.h"
#include "strategy/eval/oscillators.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavo::testing {
namespace {

// ---- W%R ----

TEST(WilliamsR, EachEntryScansItsOwnBars) {
    // Bars at 247 to 250; older positions read 0, so their highs and lows are 0.
    TestWindows t(std::vector<Bar>{hlc(10, 6, 8), hlc(12, 8, 12), hlc(11, 9, 9), hlc(10, 10, 10)});
    // The series is filled with kMark first, so an entry the call leaves alone can be told from
    // one it sets. The four bars are exactly the 2n + m that the calculation asks for with n = 2
    // and m = 0.
    t.mark_series(kMark);
    ASSERT_TRUE(calc_williams_r(t.windows, t.stores, kFiveMinutes, 0, 2).ok());
    EXPECT_EQ(t.at(1).value1, kMark) << "entries below n are not written";
    EXPECT_EQ(t.at(2).value1, -1) << "two empty positions: high 0 equals low 0";
    EXPECT_EQ(t.at(246).value1, -1);
    // Each value is (H - close) / (H - L) * 100 over the entry and the one before it. Here that is
    // (10 - 8) / (10 - 0) * 100 = 20, because the empty position 246 pulls the low down to 0.
    EXPECT_EQ(t.at(247).value1, 20) << "H 10 of 247, L 0 of 246";
    EXPECT_EQ(t.at(248).value1, 0) << "close at the highest high";
    EXPECT_EQ(t.at(249).value1, 75) << "(12 - 9) / (12 - 8)";
    EXPECT_EQ(t.at(250).value1, 50) << "(11 - 10) / (11 - 9)";
    EXPECT_EQ(t.at(250).value2, kMark);
    EXPECT_EQ(t.at(0).value1, kMark);
    EXPECT_EQ(t.at(251).value1, kMark);
}

// The scan for the highest high starts at 0 and the one for the lowest low at 999999, so bars
// outside those bounds are measured against the start value. With highs below 0 the result is (0 +
// 7) / (0 + 10) * 100 = 70; with lows above 999999 it is 200000 / 1000001 * 100, just under 20.
TEST(WilliamsR, OneBarAgainstTheScanStartValues) {
    struct Case {
        const char* what;
        Bar bar;
        float expected;
    };
    const std::vector<Case> cases = {
        {"close at the low", hlc(10, 6, 6), 100},
        {"close at the high", hlc(10, 6, 10), 0},
        {"a flat bar", hlc(10, 10, 10), -1},
        {"highs below 0 keep the start 0", hlc(-5, -10, -7), 70},
        {"lows above 999999 keep the start 999999", hlc(2000000, 1500000, 1800000), 19.999981f},
    };
    for (const Case& c : cases) {
        // The leading bar only brings the count to 2n + m = 2. With n = 1 its range 40 to 50 stays
        // out of the value at 250.
        TestWindows t(std::vector<Bar>{hlc(50, 40, 45), c.bar});
        ASSERT_TRUE(calc_williams_r(t.windows, t.stores, kFiveMinutes, 0, 1).ok());
        EXPECT_FLOAT_EQ(t.at(250).value1, c.expected) << c.what;
    }
}

// The first two cases are one bar short: 3 against 2 * 2 + 0 = 4, and 9 against 2 * 4 + 2 = 10.
// The next two have a full window, so there the length alone leads to the fill.
TEST(WilliamsR, TooFewBarsMarkEveryEntry) {
    struct Case {
        int code, count, m, n;
    };
    // 2n + m - 1 bars, a length of 0 or below, and a day window without bars.
    const std::vector<Case> cases = {{kFiveMinutes, 3, 0, 2}, {kFiveMinutes, 9, 2, 4}, {kFiveMinutes, 250, 0, 0},
                                     {kFiveMinutes, 250, 0, -3}, {1, 0, 0, 2}};
    for (const Case& c : cases) {
        TestWindows t(std::vector<float>(size_t(c.count), 10.0f));
        t.mark_series(kMark);
        ASSERT_TRUE(calc_williams_r(t.windows, t.stores, c.code, c.m, c.n).ok());
        // The fill of -1 covers entries 1 to 250, including those below n that a normal run skips.
        // It is also the value of a flat range, so -1 by itself does not tell the two apart.
        for (int e = 1; e <= 250; ++e) ASSERT_EQ(t.at(e).value1, -1) << "entry " << e << ", n " << c.n;
        EXPECT_EQ(t.at(0).value1, kMark);
        EXPECT_EQ(t.at(251).value1, kMark);
        EXPECT_EQ(t.at(100).value2, kMark);
    }
    // 2n + m bars are enough: the entries below n stay.
    TestWindows t(std::vector<float>(10, 10.0f));
    t.mark_series(kMark);
    ASSERT_TRUE(calc_williams_r(t.windows, t.stores, kFiveMinutes, 2, 4).ok());
    // Entry 3 is the last one below n = 4. Had ten bars counted as too few, it would hold the fill
    // -1 instead of kMark.
    EXPECT_EQ(t.at(3).value1, kMark);
}

// ---- PSY ----

TEST(Psy, ThreeBarsGiveOnlyQuarters) {
    // Closes at 241 to 250. With n = 3 the run writes 244 to 250 and reads from 241.
    TestWindows t(std::vector<float>{10, 10, 10, 10, 11, 12, 13, 13, 12, 12});
    // The first entry written is 250 - m - 2n = 244, and each entry compares n closes with the
    // close before them, so the lowest position read is 244 - 3 = 241, the oldest bar.
    t.mark_series(kMark);
    ASSERT_TRUE(calc_psy(t.windows, t.stores, kFiveMinutes, 0, 3).ok());
    // Each value is the share of rises among the entry's last three steps. At 247 the closes 10,
    // 11, 12, 13 give three rises and 100; at 249 the closes 12, 13, 13, 12 give one and 33.3.
    const float expected[] = {0, 33.333332f, 66.666664f, 100, 66.666664f, 33.333332f, 0};
    for (int e = 244; e <= 250; ++e) EXPECT_EQ(t.at(e).value1, expected[e - 244]) << "entry " << e;
    EXPECT_EQ(t.at(243).value1, kMark);
    EXPECT_EQ(t.at(248).value1, 66.666664f) << "an unchanged close is no rise";
}

TEST(Psy, HowFarTheRunReaches) {
    // Closes below 0 rising at every bar: position 0, which holds no bar, reads 0, above the
    // close at 1, so a count that took in the step from 0 to 1 would fall below 100.
    std::vector<float> closes;
    for (int p = 1; p <= 250; ++p) closes.push_back(float(p - 1000));
    struct Case {
        const char* what;
        int m, n;
        bool ok;
        int first_written;  // 0: nothing written
        float first_value;  // at the first entry written; 100 at the later ones
    };
    // The start 250 - m - 2n is raised to 1 when it comes out as 0, and the lowest read is n below
    // the start. So n = 83 starts at 84 and reads from 1, n = 84 starts at 82 and reads -2, and m
    // = 246 with n = 2 starts at 1 and reads -1. With m = -20 and n = 5 the start is 260, past the
    // last entry.
    const std::vector<Case> cases = {
        {"n 83 reads from position 1", 0, 83, true, 84, 100},
        {"n 84 reads position -2", 0, 84, false, 0, 0},
        {"m + 2n = 250 starts at 1, whose step from position 0 is a fall", 248, 1, true, 1, 0},
        {"m + 2n = 250 with n 2 reads position -1", 246, 2, false, 0, 0},
        {"an offset that puts the start above 250 writes nothing", -20, 5, true, 0, 0},
    };
    for (const Case& c : cases) {
        TestWindows t(closes);
        t.mark_series(kMark);
        const Status run = calc_psy(t.windows, t.stores, kFiveMinutes, c.m, c.n);
        ASSERT_EQ(run.ok(), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(run.kind(), RunFault::Subscript) << c.what;
        }
        // A failing case has first_written 0, so this loop also requires that the run stopped
        // before it wrote any entry.
        for (int e = 0; e <= kSeriesLast; ++e) {
            const bool written = c.first_written > 0 && e >= c.first_written && e <= 250;
            const float expected = !written ? kMark : e == c.first_written ? c.first_value : 100.0f;
            ASSERT_EQ(t.at(e).value1, expected) << c.what << ", entry " << e;
        }
    }
}

// A length of 0 or below takes the same path as a short window, although 2n + m is then no more
// than the five bars present. Unlike the W%R fill, this one reaches only from 240 to 250.
TEST(Psy, TooFewBars) {
    for (int n : {3, 0, -1}) {
        TestWindows t(std::vector<float>(5, 10.0f));  // n = 3 needs 6
        t.mark_series(kMark);
        ASSERT_TRUE(calc_psy(t.windows, t.stores, kFiveMinutes, 0, n).ok());
        for (int e = 240; e <= 250; ++e) ASSERT_EQ(t.at(e).value1, -1) << "n " << n << ", entry " << e;
        EXPECT_EQ(t.at(239).value1, kMark);
        EXPECT_EQ(t.at(251).value1, kMark);
    }
}

// ---- BIAS ----

TEST(Bias, DistanceFromTheRunningMean) {
    struct Case {
        const char* what;
        std::vector<float> closes;  // positions 247 to 250
        float at248, at249, at250;
    };
    // n = 2: the first mean covers 247 and 248; each later one moves by one close.
    const std::vector<Case> cases = {
        {"positive means", {10, 30, 20, 40}, 50, -20, 33.333332f},
        {"a mean of 0 gives 0 and the sum moves on", {10, -10, 10, 20}, 0, 0, 33.333332f},
        {"a negative mean gives 0", {-10, -20, 5, 5}, 0, 0, 0},
        {"a close twice its mean", {3, 0, 10, 2}, -100, 100, -66.666664f},
    };
    for (const Case& c : cases) {
        TestWindows t(c.closes);
        t.mark_series(kMark);
        ASSERT_TRUE(calc_bias(t.windows, t.stores, kFiveMinutes, 0, 2).ok()) << c.what;
        EXPECT_EQ(t.at(247).value1, kMark) << c.what;
        EXPECT_FLOAT_EQ(t.at(248).value1, c.at248) << c.what;
        EXPECT_FLOAT_EQ(t.at(249).value1, c.at249) << c.what;
        EXPECT_FLOAT_EQ(t.at(250).value1, c.at250) << c.what;
        EXPECT_EQ(t.at(250).value2, kMark) << c.what;
    }
}

// The fill here is 100, not -1. A close at twice its mean gives the same number, and bias_level
// reads both as no value.
TEST(Bias, TooFewBars) {
    for (int n : {3, 0, -2}) {
        TestWindows t(std::vector<float>(5, 10.0f));  // n = 3 needs 6
        t.mark_series(kMark);
        ASSERT_TRUE(calc_bias(t.windows, t.stores, kFiveMinutes, 0, n).ok());
        for (int e = 240; e <= 250; ++e) ASSERT_EQ(t.at(e).value1, 100) << "n " << n << ", entry " << e;
        EXPECT_EQ(t.at(239).value1, kMark);
    }
}

// ---- BIAS level ----

// Closes 10 up to position 246, then 12, 9, 11, 10. BIAS(2) is 0 up to 246, then
// 9.090909 at 247, -14.285714 at 248, 10 at 249 and -4.7619047 at 250. Dates 1130000 + position.
std::vector<float> level_closes() {
    std::vector<float> closes(246, 10.0f);
    for (float c : {12.0f, 9.0f, 11.0f, 10.0f}) closes.push_back(c);
    return closes;
}
// These numbers stay below 2^24, so a float holds each of them exactly and neighbouring positions
// keep distinct dates.
float date_of(int position) { return float(1130000 + position); }

TEST(BiasLevel, WithinTheLastBarsAndTheirDates) {
    const std::vector<float> closes = level_closes();
    const std::vector<LongBar> days = dated_long_bars(closes);
    struct Case {
        const char* what;
        int m, N;
        float level;
        const char *max_date, *min_date;
    };
    // The level is the place of the BIAS at 250 - m between the lowest and highest of the N
    // entries ending there. For m = 0 and N = 3 these are 248 to 250, giving (-4.76 + 14.29) / (10
    // + 14.29) * 100 = 39.2. For m = 5 they are 243 to 245, all 0, so the oldest keeps both dates.
    const std::vector<Case> cases = {
        {"between the extremes", 0, 3, 39.215687f, "1130249", "1130248"},
        {"the highest of its bars", 1, 3, 100, "1130249", "1130248"},
        {"the lowest of its bars", 2, 2, 0, "1130247", "1130248"},
        {"a flat range: the first bar holds both extremes", 5, 3, -1, "1130243", "1130243"},
    };
    for (const Case& c : cases) {
        TestWindows t;
        t.set_long(LongWindow::Day, days);
        auto level = bias_level(t.windows, t.stores, 1, c.m, 2, c.N);
        ASSERT_TRUE(level.ok()) << c.what;
        EXPECT_FLOAT_EQ(*level, c.level) << c.what;
        EXPECT_EQ(t.stores.range_extremes.level_max_date.toStdString(), c.max_date) << c.what;
        EXPECT_EQ(t.stores.range_extremes.level_min_date.toStdString(), c.min_date) << c.what;
    }
    // The same closes on a minute window: the same level, no dates.
    std::vector<Bar> bars;
    for (size_t i = 0; i < closes.size(); ++i) bars.push_back({closes[i], closes[i], closes[i], 0, 0, 0, date_of(int(i) + 1)});
    TestWindows t(bars);
    // The bars above do carry dates, so the "0" expected below comes from the kind of window and
    // not from missing data. The old text shows that the call resets the field rather than leaving
    // it.
    t.stores.range_extremes.level_max_date = QStringLiteral("before");
    EXPECT_FLOAT_EQ(*bias_level(t.windows, t.stores, kFiveMinutes, 0, 2, 3), 39.215687f);
    EXPECT_EQ(t.stores.range_extremes.level_max_date, QStringLiteral("0"));
    EXPECT_EQ(t.stores.range_extremes.level_min_date, QStringLiteral("0"));
}

TEST(BiasLevel, NoValue) {
    // 7 bars: BIAS(2) over N = 4 one offset deeper needs 8, so the fill 100 stands at 240 to 250.
    const std::vector<float> closes = level_closes();
    const std::vector<float> seven(closes.end() - 7, closes.end());
    // The entry tested is 250 - m, so the two offsets probe both ends of the fill, 250 and 240.
    for (int m : {0, 10}) {
        TestWindows t(seven);
        t.stores.range_extremes.level_min_date = QStringLiteral("before");
        EXPECT_EQ(*bias_level(t.windows, t.stores, kFiveMinutes, m, 2, 4), -1) << "m " << m;
        EXPECT_EQ(t.stores.range_extremes.level_min_date, QStringLiteral("0"));
    }
    // A real BIAS of 100 (a close twice its two-bar mean) reads as no value too.
    TestWindows twice(flat_then(250, 10, {0, 10}));
    EXPECT_EQ(*bias_level(twice.windows, twice.stores, kFiveMinutes, 0, 2, 3), -1);
    // With m = 20 the entry tested was not written: the level takes what the series held, and
    // N = 240 takes the scan below entry 0.
    TestWindows old(seven);
    old.mark_series(kMark);
    // The entry tested is 230, below the fill, and it holds kMark rather than 100, so the call
    // goes on to scan. The 240 entries ending at 230 would reach down to -9.
    const auto deep = bias_level(old.windows, old.stores, kFiveMinutes, 20, 2, 240);
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.kind(), RunFault::Subscript);
    old.mark_series(kMark);
    // The scan covers 228 to 230, where the other two entries still hold kMark. The expected 100
    // means the planted 9 is taken as the highest of the three, though no bar stands behind any of
    // them.
    old.stores.series()[230].value1 = 9;
    EXPECT_FLOAT_EQ(*bias_level(old.windows, old.stores, kFiveMinutes, 20, 2, 3), 100);
}

// ---- the running line of built-in 274 ----

TEST(Obv, VolumeWeightedByTheCloseInItsRange) {
    struct Row {
        const char* what;
        Bar bar;
        float line;
    };
    // The rows form one window at 246 to 250 and each line value builds on the one before, so
    // their order matters. A bar adds volume * ((close - low) - (high - close)) / (high - low);
    // the last one adds 40 * (3 - 1) / 4 = 20 to 50. The flat bar has no range to divide by and
    // leaves the sum as it was.
    const std::vector<Row> rows = {
        {"close at the high adds the volume", {10, 10, 6, 100}, 100},
        {"close at the low takes it away", {6, 10, 6, 50}, 50},
        {"close in the middle adds nothing", {8, 10, 6, 70}, 50},
        {"high equal to low repeats the sum", {9, 9, 9, 30}, 50},
        {"a close a quarter below the high adds half", {9, 10, 6, 40}, 70},
    };
    std::vector<Bar> bars;
    for (const Row& r : rows) bars.push_back(r.bar);
    TestWindows t(bars);
    t.mark_series(kMark);
    ASSERT_TRUE(calc_obv(t.windows, t.stores, kFiveMinutes).ok());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(t.at(246 + int(i)).value1, rows[i].line) << rows[i].what;
    EXPECT_EQ(t.at(245).value1, kMark) << "no entry below the window's bars";
    EXPECT_EQ(t.at(251).value1, kMark);
    EXPECT_EQ(t.at(250).value2, kMark);

    // A day window keeps its volume in plane 5; one without bars writes nothing.
    LongBar day{};
    // High and close are both 10 and the low is 6, so the whole volume of 80 is added.
    day[2] = 10, day[3] = 6, day[4] = 10, day[5] = 80, day[7] = 1000;
    TestWindows d;
    d.set_long(LongWindow::Day, {day});
    d.mark_series(kMark);
    ASSERT_TRUE(calc_obv(d.windows, d.stores, 1).ok());
    EXPECT_EQ(d.at(250).value1, 80);
    EXPECT_EQ(d.at(249).value1, kMark);
    // Window 2 was given no bars. The 80 read next is what the call on window 1 left in the
    // series, so a caller cannot take a filled series as proof that the last call wrote it.
    ASSERT_TRUE(calc_obv(d.windows, d.stores, 2).ok());
    EXPECT_EQ(d.at(250).value1, 80);
}

// The window is full, so a short one cannot explain any result here. The overflow cases also fix
// an order: 2n + m is checked for 16 bits before the bar count and the length are, since 32767 + 2
// would otherwise count as too few bars and n = -16385 as a length below 0, both ending in a fill
// without an error.
TEST(WilliamsPsyBias, BadArgumentsEndTheRun) {
    TestWindows t(std::vector<float>(250, 10.0f));
    IndicatorStores& s = t.stores;
    const PeriodWindows& w = t.windows;
    struct Case {
        const char* what;
        Status status;
        RunFault fault;
    };
    // bias_level returns a value or a failure while the other calls return a bare Status, so this
    // brings both to one type for the table. A success becomes a default Status, which the check
    // below rejects.
    auto status_of = [](const Result<float>& r) { return r.ok() ? Status{} : Status(r.failure()); };
    const std::vector<Case> cases = {
        {"W%R window 0", calc_williams_r(w, s, 0, 0, 5), RunFault::Subscript},
        {"W%R 2n + m beyond 16 bits", calc_williams_r(w, s, kFiveMinutes, 1, 16384), RunFault::Overflow},
        {"PSY window 14", calc_psy(w, s, 14, 0, 5), RunFault::Subscript},
        {"PSY m + 2n beyond 16 bits", calc_psy(w, s, kFiveMinutes, 32767, 1), RunFault::Overflow},
        {"BIAS 2n + m beyond 16 bits", calc_bias(w, s, kFiveMinutes, -1, -16385), RunFault::Overflow},
        {"BIAS a negative offset reads past 250", calc_bias(w, s, kFiveMinutes, -10, 3), RunFault::Subscript},
        {"274 window -1", calc_obv(w, s, -1), RunFault::Subscript},
        {"BIAS level m + N beyond 16 bits", status_of(bias_level(w, s, kFiveMinutes, 32767, 2, 1)), RunFault::Overflow},
        {"BIAS level a negative offset tests entry 252", status_of(bias_level(w, s, kFiveMinutes, -2, 2, 2)),
         RunFault::Subscript},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.status.ok()) << c.what;
        EXPECT_EQ(c.status.kind(), c.fault) << c.what << ": " << c.status.error().toStdString();
    }
}

}  // namespace
}  // namespace kavo::testing
