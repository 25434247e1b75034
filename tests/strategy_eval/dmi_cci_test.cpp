// DMI and CCI with their levels, on hand-made windows: the values, the compact block and its
// move, the no-value fills and the entries each call leaves alone.
#include "indicator_reference.h"
#include "indicator_window.h"
#include "strategy/eval/oscillators.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kavo::testing {
namespace {


bool same_point(const IndicatorPoint& a, const IndicatorPoint& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ---- DMI ----

TEST(Dmi, TheFirstAverageTakesTheZeroRow) {
    // n = 3, m = 0: the movements start at position 174. Two rises of 6 (174, 175) in ranges of
    // 12, then bars that move no more but keep the range 12.
    std::vector<Bar> bars(173, hlc(100, 88, 94));
    bars.push_back(hlc(106, 94, 100));
    while (bars.size() < 250) bars.push_back(hlc(112, 100, 106));
    TestWindows t(bars);
    t.mark_series(kMark);
    ASSERT_TRUE(calc_dmi(t.windows, t.stores, kFiveMinutes, 0, 3).ok());
    // First averages (0 + 6 + 6) / 3 = 4 and (0 + 12 + 12) / 3 = 8: +DI 50. Next, M+ 0 and TR 12:
    // 8/3 over 28/3, where averages of the two real rows (6 and 12) would give 33.3.
    EXPECT_EQ(t.at(175).value1, 50);
    EXPECT_FLOAT_EQ(t.at(176).value1, 28.57143f);
    EXPECT_EQ(t.at(175).value2, 0);
    // DX 100 throughout; the ADX starts from value3 of entry 0.
    EXPECT_EQ(t.at(175).value3, 38);  // (2 x 7 + 100) / 3
    EXPECT_FLOAT_EQ(t.at(176).value3, 58.666668f);
    // ADXR from the fourth entry of the block: (ADX 38 + ADX 81.62963) / 2; the first three
    // carry the value4 of entries 1 to 3.
    EXPECT_FLOAT_EQ(t.at(178).value4, 59.814816f);
    for (int e : {175, 176, 177}) EXPECT_EQ(t.at(e).value4, kMark) << e;
    // The block of 76 entries stays at 1 to 76 as built; 77 to 174 and entry 0 keep their values.
    EXPECT_TRUE(same_point(t.at(1), t.at(175)));
    EXPECT_TRUE(same_point(t.at(76), t.at(250)));
    for (int e : {0, 77, 174, 251}) {
        const IndicatorPoint& p = t.at(e);
        EXPECT_TRUE(p.value1 == kMark && p.value2 == kMark && p.value3 == kMark && p.value4 == kMark) << e;
    }
}

TEST(Dmi, MovementsOfOneBar) {
    // n = 1: each DI is the bar's own movement over its true range, the ADX its DX, and the
    // ADXR the mean of the ADX with the one before (0 over the flat bars).
    struct Case {
        const char* what;
        float high, low;
        float plus, minus, adx, adxr;
    };
    const std::vector<Case> cases = {
        {"equal movements keep both", 12, 6, 33.333332f, 33.333332f, 0, 0},
        {"the larger upward movement alone", 13, 7, 50, 0, 100, 50},
        {"the larger downward movement alone", 11, 5, 0, 50, 100, 50},
        {"an inside bar moves neither way", 10, 8, 0, 0, 0, 0},
        {"a gap: the true range from the close before", 20, 18, 90.909088f, 0, 100, 50},
    };
    for (const Case& c : cases) {
        std::vector<Bar> bars(249, hlc(10, 8, 9));
        bars.push_back(hlc(c.high, c.low, c.low));
        TestWindows t(bars);
        ASSERT_TRUE(calc_dmi(t.windows, t.stores, kFiveMinutes, 0, 1).ok()) << c.what;
        EXPECT_FLOAT_EQ(t.at(250).value1, c.plus) << c.what;
        EXPECT_FLOAT_EQ(t.at(250).value2, c.minus) << c.what;
        EXPECT_FLOAT_EQ(t.at(250).value3, c.adx) << c.what;
        EXPECT_FLOAT_EQ(t.at(250).value4, c.adxr) << c.what;
        EXPECT_EQ(t.at(249).value1, 0) << c.what;
    }
}

TEST(Dmi, AFlatWindowDecaysTheAdxSeed) {
    TestWindows t(std::vector<float>(250, 10.0f));
    t.mark_series(kMark);
    ASSERT_TRUE(calc_dmi(t.windows, t.stores, kFiveMinutes, 0, 2).ok());
    // 75 entries aligned from 176: no range, so no DI and no DX; the ADX halves from 7.
    const float adx[] = {3.5f, 1.75f, 0.875f, 0.4375f};
    for (int h = 1; h <= 4; ++h) {
        EXPECT_EQ(t.at(175 + h).value3, adx[h - 1]) << h;
        EXPECT_EQ(t.at(175 + h).value1, 0) << h;
        EXPECT_EQ(t.at(175 + h).value2, 0) << h;
    }
    EXPECT_EQ(t.at(176).value4, kMark);
    EXPECT_EQ(t.at(177).value4, kMark);
    EXPECT_EQ(t.at(178).value4, 2.1875f);  // (3.5 + 0.875) / 2
    EXPECT_EQ(t.at(175).value1, kMark);
}

TEST(Dmi, WhereTheSeriesLiesAfterTheCall) {
    // n = 14, m = 0 on a full window: 87 entries, built at 1 to 87 and moved to 164 to 250.
    TestWindows t(random_walk(8));
    t.stores = patterned_stores();
    const IndicatorStores before = t.stores;
    ASSERT_TRUE(calc_dmi(t.windows, t.stores, kFiveMinutes, 0, 14).ok());
    for (int h = 1; h <= 87; ++h) {
        const IndicatorPoint &built = t.at(h), &aligned = t.at(163 + h);
        EXPECT_EQ(built.value1, aligned.value1) << h;
        EXPECT_EQ(built.value3, aligned.value3) << h;
        // The first 14 carry the value4 that entries 1 to 14 held before; the built ones keep it.
        if (h <= 14) {
            EXPECT_EQ(aligned.value4, before.series()[size_t(h)].value4) << h;
            EXPECT_EQ(built.value4, before.series()[size_t(h)].value4) << h;
        } else {
            EXPECT_EQ(built.value4, aligned.value4) << h;
        }
    }
    for (int e : {0, 88, 163, 251}) EXPECT_TRUE(same_point(t.at(e), before.series()[size_t(e)])) << e;
}

TEST(Dmi, TooFewBars) {
    struct Case {
        int code, count, m, n;
    };
    const std::vector<Case> cases = {{kFiveMinutes, 75, 0, 3}, {kFiveMinutes, 80, 5, 3}, {kFiveMinutes, 250, 0, 0},
                                     {kFiveMinutes, 250, 3, -1}, {3, 0, 0, 1}};
    for (const Case& c : cases) {
        TestWindows t(std::vector<float>(size_t(c.count), 10.0f));
        t.mark_series(kMark);
        ASSERT_TRUE(calc_dmi(t.windows, t.stores, c.code, c.m, c.n).ok());
        for (int e = 240; e <= 250; ++e) {
            const IndicatorPoint& p = t.at(e);
            ASSERT_TRUE(p.value1 == 999 && p.value2 == 999 && p.value3 == 999 && p.value4 == 999) << e;
        }
        EXPECT_EQ(t.at(239).value1, kMark);
        EXPECT_EQ(t.at(251).value4, kMark);
    }
}

TEST(Dmi, TheFirstMovementIsNeverFromBeforePosition0) {
    // m + 2n = 180 would start at position 0; it starts at 1, as m + 2n = 179 does.
    TestWindows a(random_walk(6)), b(random_walk(6)), c(random_walk(6));
    for (TestWindows* t : {&a, &b, &c}) t->stores = patterned_stores();
    ASSERT_TRUE(calc_dmi(a.windows, a.stores, kFiveMinutes, 0, 90).ok());
    ASSERT_TRUE(calc_dmi(b.windows, b.stores, kFiveMinutes, -1, 90).ok());
    ASSERT_TRUE(calc_dmi(c.windows, c.stores, kFiveMinutes, -2, 90).ok());
    EXPECT_TRUE(same_series(a.stores, b.stores));
    EXPECT_FALSE(same_series(b.stores, c.stores));
}

TEST(Dmi, ACallThatReadsBackWhatItWroteIsNotReused) {
    // Starting at position 1 or 2, the moved block covers entries 0 to n, whose earlier values the
    // call reads: a second call on the same bars differs from the first.
    struct Case {
        int m, n;
    };
    for (const Case& c : std::vector<Case>{{178, 1}, {174, 2}}) {
        TestWindows t(random_walk(2));
        t.windows.generation = 4;
        t.stores = patterned_stores();
        PeriodWindows never_reused = t.windows;
        never_reused.generation = 0;
        IndicatorStores again = t.stores;
        ASSERT_TRUE(calc_dmi(t.windows, t.stores, kFiveMinutes, c.m, c.n).ok());
        const IndicatorStores first = t.stores;
        ASSERT_TRUE(calc_dmi(t.windows, t.stores, kFiveMinutes, c.m, c.n).ok());
        ASSERT_TRUE(calc_dmi(never_reused, again, kFiveMinutes, c.m, c.n).ok());
        ASSERT_TRUE(calc_dmi(never_reused, again, kFiveMinutes, c.m, c.n).ok());
        EXPECT_FALSE(same_series(first, again)) << "m " << c.m;
        EXPECT_TRUE(same_series(t.stores, again)) << "m " << c.m;
    }
}

// ---- DI levels ----

// n = 1 on a day window: flat bars (10, 8, 9), then +DI 50 at 248, no movement at 249 and
// -DI 3/7 at 250. Dates 1130000 + position.
std::vector<LongBar> di_days() {
    std::vector<LongBar> days;
    auto day = [&](float high, float low, float close) {
        LongBar b{};
        b[0] = float(1130000 + int(days.size()) + 1);
        b[2] = high, b[3] = low, b[4] = close;
        days.push_back(b);
    };
    while (days.size() < 247) day(10, 8, 9);
    day(13, 7, 10);
    day(13, 7, 10);
    day(11, 4, 6);
    return days;
}

TEST(DiLevels, WithinTheLastBarsAndTheirDates) {
    struct Case {
        const char* what;
        bool plus;
        int m, N;
        float level;
        const char *max_date, *min_date;
    };
    const std::vector<Case> cases = {
        {"+DI at the low of 50, 0, 0", true, 0, 3, 0, "1130248", "1130249"},
        {"-DI at the high of 0, 0, 42.9", false, 0, 3, 100, "1130250", "1130248"},
        {"+DI at the high of 0, 0, 50", true, 2, 3, 100, "1130248", "1130246"},
        {"+DI flat", true, 3, 3, -1, "1130245", "1130245"},
        {"-DI flat", false, 1, 2, -1, "1130248", "1130248"},
    };
    for (const Case& c : cases) {
        TestWindows t;
        t.set_long(LongWindow::Day, di_days());
        const Result<float> level = c.plus ? plus_di_level(t.windows, t.stores, 1, c.m, 1, c.N)
                                           : minus_di_level(t.windows, t.stores, 1, c.m, 1, c.N);
        ASSERT_TRUE(level.ok()) << c.what;
        EXPECT_FLOAT_EQ(*level, c.level) << c.what;
        EXPECT_EQ(t.stores.range_extremes.level_max_date.toStdString(), c.max_date) << c.what;
        EXPECT_EQ(t.stores.range_extremes.level_min_date.toStdString(), c.min_date) << c.what;
    }
    // 74 bars, one short of m + N + 2n + 70: the fill 999 reads as no value.
    const std::vector<LongBar> all = di_days();
    for (int m : {0, 10}) {
        TestWindows t;
        t.set_long(LongWindow::Week, std::vector<LongBar>(all.end() - 74, all.end()));
        EXPECT_EQ(*plus_di_level(t.windows, t.stores, 2, m, 1, 3), -1) << m;
        EXPECT_EQ(*minus_di_level(t.windows, t.stores, 2, m, 1, 3), -1) << m;
        EXPECT_EQ(t.stores.range_extremes.level_max_date, QStringLiteral("0"));
    }
}

// ---- CCI ----

TEST(Cci, BuiltInPlaceThenMoved) {
    // n = 3 over closes 10 (six bars at 244 to 249) and 13 (250): the windows of equal prices
    // repeat value1 of entry 0, the last one is (13 - 11) / (1.3333334 x 0.015).
    TestWindows t(flat_then(7, 10, {13}));
    t.mark_series(kMark);
    ASSERT_TRUE(calc_cci(t.windows, t.stores, kFiveMinutes, 0, 3).ok());
    const float aligned[] = {kMark, kMark, kMark, kMark, 100};
    for (int e = 246; e <= 250; ++e) EXPECT_EQ(t.at(e).value1, aligned[e - 246]) << e;
    // The five values as built, then the typical prices of the last two bars.
    for (int e = 1; e <= 5; ++e) EXPECT_EQ(t.at(e).value1, aligned[e - 1]) << e;
    EXPECT_EQ(t.at(6).value1, 10);
    EXPECT_EQ(t.at(7).value1, 13);
    for (int e : {0, 8, 245, 251}) EXPECT_EQ(t.at(e).value1, kMark) << e;
    EXPECT_EQ(t.at(250).value2, kMark);

    // One bar per window has no deviation: every entry repeats entry 0.
    TestWindows one(std::vector<float>{5, 9, 2});
    one.mark_series(kMark);
    one.stores.series()[0].value1 = 42;
    ASSERT_TRUE(calc_cci(one.windows, one.stores, kFiveMinutes, 0, 1).ok());
    for (int e : {1, 2, 3, 248, 249, 250}) EXPECT_EQ(one.at(e).value1, 42) << e;
    EXPECT_EQ(one.at(4).value1, kMark);
}

TEST(Cci, WhereTheSeriesLiesAfterTheCall) {
    // The array loader's call with n = 14: CCI in 1 to 16 as built, the typical prices of
    // positions 238 to 250 in 17 to 29, older values in 30 to 234, the aligned CCI in 235 to 250.
    std::vector<Bar> bars = random_walk(11);
    TestWindows t(bars);
    t.mark_series(kMark);
    ASSERT_TRUE(calc_cci(t.windows, t.stores, kFiveMinutes, 0, 14).ok());
    for (int e = 1; e <= 16; ++e) EXPECT_EQ(t.at(e).value1, t.at(234 + e).value1) << e;
    for (int e = 17; e <= 29; ++e) {
        const Bar& b = bars[size_t(e + 221 - 1)];  // position e + 221
        EXPECT_EQ(t.at(e).value1, float((double(b.low) + b.high + b.close) / 3.0)) << e;
    }
    for (int e = 30; e <= 234; ++e) ASSERT_EQ(t.at(e).value1, kMark) << e;
}

TEST(Cci, TooFewBars) {
    for (int n : {3, 0, -1}) {
        TestWindows t(std::vector<float>(7, 10.0f));  // m = 2, n = 3 needs 8
        t.mark_series(kMark);
        ASSERT_TRUE(calc_cci(t.windows, t.stores, kFiveMinutes, 2, n).ok());
        for (int e = 240; e <= 250; ++e) ASSERT_EQ(t.at(e).value1, 999) << e;
        EXPECT_EQ(t.at(239).value1, kMark);
        EXPECT_EQ(t.at(250).value2, kMark);
    }
}

TEST(CciLevel, WithinTheLastBarsAndTheirDates) {
    // n = 3 on a day window: closes 10 up to 247, then 13, 10, 10. CCI 100 at 248, -50 at 249
    // and 250; the flat windows before repeat entry 0 (7).
    const std::vector<LongBar> days = dated_long_bars(flat_then(250, 10, {13, 10, 10}));
    struct Case {
        const char* what;
        int m, N;
        float level;
        const char *max_date, *min_date;
    };
    const std::vector<Case> cases = {
        {"the lowest, first at 249", 0, 3, 0, "1130248", "1130249"},
        {"the highest", 2, 3, 100, "1130248", "1130246"},
        {"flat", 5, 3, -1, "1130243", "1130243"},
    };
    for (const Case& c : cases) {
        TestWindows t;
        t.set_long(LongWindow::Month, days);
        t.mark_series(kMark);
        const Result<float> level = cci_level(t.windows, t.stores, 3, c.m, 3, c.N);
        ASSERT_TRUE(level.ok()) << c.what;
        EXPECT_FLOAT_EQ(*level, c.level) << c.what;
        EXPECT_EQ(t.stores.range_extremes.level_max_date.toStdString(), c.max_date) << c.what;
        EXPECT_EQ(t.stores.range_extremes.level_min_date.toStdString(), c.min_date) << c.what;
    }
    // No value: too few bars for m + N + 2n, or a flat window repeating a 999 in entry 0.
    TestWindows few(std::vector<float>(8, 10.0f));
    EXPECT_EQ(*cci_level(few.windows, few.stores, kFiveMinutes, 0, 3, 3), -1);
    TestWindows flat(std::vector<float>(250, 10.0f));
    flat.stores.series()[0].value1 = 999;
    EXPECT_EQ(*cci_level(flat.windows, flat.stores, kFiveMinutes, 0, 3, 3), -1);
    EXPECT_EQ(flat.at(250).value1, 999);
}

TEST(DmiCci, BadArgumentsEndTheRun) {
    TestWindows t(std::vector<float>(250, 10.0f));
    t.mark_series(kMark);
    IndicatorStores& s = t.stores;
    const PeriodWindows& w = t.windows;
    struct Case {
        const char* what;
        Status status;
        RunFault fault;
    };
    auto status_of = [](const Result<float>& r) { return r.ok() ? Status{} : Status(r.failure()); };
    const std::vector<Case> cases = {
        {"DMI window 0", calc_dmi(w, s, 0, 0, 14), RunFault::Subscript},
        {"DMI m + 2n + 70 beyond 16 bits", calc_dmi(w, s, kFiveMinutes, 0, 16349), RunFault::Overflow},
        {"DMI a length beyond the movement table", calc_dmi(w, s, kFiveMinutes, -2000, 900), RunFault::Subscript},
        {"+DI level m + N beyond 16 bits", status_of(plus_di_level(w, s, kFiveMinutes, 32760, 1, 8)), RunFault::Overflow},
        {"-DI level N reaching below entry 0", status_of(minus_di_level(w, s, kFiveMinutes, 20, 1, 240)),
         RunFault::Subscript},
        {"CCI window 14", calc_cci(w, s, 14, 0, 14), RunFault::Subscript},
        {"CCI m + 2n beyond 16 bits", calc_cci(w, s, kFiveMinutes, 1, 16384), RunFault::Overflow},
        {"CCI level N reaching below entry 0", status_of(cci_level(w, s, kFiveMinutes, 20, 3, 240)),
         RunFault::Subscript},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.status.ok()) << c.what;
        EXPECT_EQ(c.status.kind(), c.fault) << c.what << ": " << c.status.error().toStdString();
    }
    // 16348 still fits: too few bars.
    EXPECT_TRUE(calc_dmi(w, s, kFiveMinutes, 0, 16348).ok());
    EXPECT_EQ(t.at(250).value1, 999);
}

}  // namespace
}  // namespace kavo::testing
