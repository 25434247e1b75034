#include "day_bars.h"
#include "indicator_window.h"
#include "strategy/eval/market_levels.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavo::testing {
namespace {

// Six days at positions 245 to 250, outer = inner volume (no split correction) unless noted:
//   245 close 100: the close before lies outside the window (0), so the line restarts at 0
//   246 close 150, volume 1000: day value 0.75 x 0.5 x 1000 = 375, line 375
//   247 close 75, volume 2000: -750, line -375
//   248 no outer or inner volume: no day value, the line repeats -375
//   249 close 0: -0.75 x 1000 = -750, line -1125 (the lowest)
//   250 after a close of 0 (outer 30, inner 10): the line restarts at 0
// Lowered by -1125 the line reads 1125, 1500, 750, 750, 0, 1125.
std::vector<DayBar> six_days() {
    return {
        {.close = 100, .volume = 1000, .ask = 10, .bid = 10}, {.close = 150, .volume = 1000, .ask = 10, .bid = 10},
        {.close = 75, .volume = 2000, .ask = 10, .bid = 10},  {.close = 75, .volume = 400},
        {.close = 0, .volume = 1000, .ask = 10, .bid = 10},   {.close = 50, .volume = 1000, .ask = 30, .bid = 10},
    };
}

TestWindows six_day_window() {
    TestWindows t;
    set_days(t, six_days());
    return t;
}

TEST(AccDist, LineAndDayValues) {
    TestWindows t = six_day_window();
    t.mark_series(kMark);
    ASSERT_TRUE(calc_acc_dist(t.windows, t.stores).ok());
    const float line[] = {1125, 1500, 750, 750, 0, 1125};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(t.at(245 + i).value1, line[i]) << 245 + i;
    const float day[] = {kMark, 375, -750, kMark, -750, kMark};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(t.at(245 + i).value2, day[i]) << 245 + i;
    // Entries before the data are lowered too; entries 0 and 1 and the other values never written.
    EXPECT_FLOAT_EQ(t.at(2).value1, kMark + 1125);
    EXPECT_FLOAT_EQ(t.at(244).value1, kMark + 1125);
    EXPECT_FLOAT_EQ(t.at(244).value2, kMark);
    EXPECT_FLOAT_EQ(t.at(1).value1, kMark);
    EXPECT_FLOAT_EQ(t.at(0).value1, kMark);
    EXPECT_FLOAT_EQ(t.at(250).value3, kMark);
    EXPECT_FLOAT_EQ(t.at(246).value4, kMark);
}

TEST(AccDist, DayValueOfOneBar) {
    struct Case {
        const char* what;
        int n;
        float value;
    };
    const std::vector<Case> cases = {
        {"an even split: 0.75 x r x volume", 4, 375},
        {"a fall", 3, -750},
        {"a close of 0", 1, -750},
        {"no outer or inner volume", 2, 0},
        {"the first bar: its close before is 0", 5, 0},
        {"the bar after a close of 0", 0, 0},
        {"before the data", 6, 0},
        {"far before position 0, nothing read", 300, 0},
    };
    TestWindows t = six_day_window();
    for (const Case& c : cases) {
        auto r = acc_dist_volume(t.windows, c.n);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_FLOAT_EQ(*r, c.value) << c.what;
    }
    // r = 0.02, outer share 0.75, u = 0.05: (0.015 - 0.05) x 1000.
    TestWindows split;
    set_days(split, {{.close = 100}, {.close = 102, .volume = 1000, .ask = 30, .bid = 10}});
    EXPECT_EQ(*acc_dist_volume(split.windows, 0), -35);
    EXPECT_EQ(acc_dist_volume(t.windows, -1).kind(), RunFault::Subscript);
}

TEST(AccDist, LevelAndChangeOverTheLastFiftyDays) {
    // Entries 201 to 244 held 0 and are lowered to 1125: the range is 0 (249) to 1500 (246).
    struct Case {
        int n;
        float level, change;
    };
    const std::vector<Case> cases = {
        {0, 75, 75},     // 1125, after 0
        {1, 0, -50},     // 0, after 750
        {3, 50, -50},    // 750, after 1500
        {4, 100, 25},    // 1500, after 1125
    };
    for (const Case& c : cases) {
        TestWindows t = six_day_window();
        t.stores.range_extremes.extreme_date = QStringLiteral("x");
        EXPECT_FLOAT_EQ(*acc_dist_level(t.windows, t.stores, c.n), c.level) << c.n;
        EXPECT_EQ(text(t.stores.range_extremes.level_max_date), day_text(1)) << c.n;
        EXPECT_EQ(text(t.stores.range_extremes.level_min_date), day_text(4)) << c.n;
        EXPECT_EQ(text(t.stores.range_extremes.extreme_date), "x");
        TestWindows u = six_day_window();
        EXPECT_FLOAT_EQ(*acc_dist_change(u.windows, u.stores, c.n), c.change) << c.n;
    }
}

TEST(AccDist, FlatLine) {
    // Fifty days from position 201 without a move: the line is 0 throughout.
    TestWindows t;
    set_days(t, std::vector<DayBar>(50, DayBar{.close = 10, .volume = 100, .ask = 10, .bid = 10}));
    EXPECT_EQ(*acc_dist_level(t.windows, t.stores, 0), -1);
    EXPECT_EQ(text(t.stores.range_extremes.level_max_date), day_text(0));
    EXPECT_EQ(text(t.stores.range_extremes.level_min_date), day_text(0));
    EXPECT_EQ(*acc_dist_change(t.windows, t.stores, 0), 0);
}

TEST(AccDist, EmptyDayWindow) {
    TestWindows t;
    t.mark_series(5);
    ASSERT_TRUE(calc_acc_dist(t.windows, t.stores).ok());
    EXPECT_FLOAT_EQ(t.at(2).value1, 5 - 99999);
    EXPECT_FLOAT_EQ(t.at(250).value1, 5 - 99999);
    EXPECT_FLOAT_EQ(t.at(250).value2, 5);
    EXPECT_FLOAT_EQ(t.at(1).value1, 5);

    t.stores.range_extremes.level_max_date = QStringLiteral("x");
    EXPECT_EQ(*acc_dist_level(t.windows, t.stores, 0), -1);
    EXPECT_EQ(text(t.stores.range_extremes.level_max_date), "0");
    EXPECT_EQ(*acc_dist_change(t.windows, t.stores, 0), 0);
    EXPECT_EQ(*acc_dist_volume(t.windows, 0), 0);
    for (int mode : {1, -1}) {
        RangeExtremeInfo& info = t.stores.range_extremes;
        info.extreme_date = info.second_extreme_date = QStringLiteral("x");
        info.second_extreme_value = 3;
        EXPECT_EQ(*range_max_acc_dist(t.windows, t.stores, 0, 10, mode), mode == 1 ? -99999 : 99999);
        EXPECT_EQ(text(info.extreme_date), "0");
        EXPECT_EQ(text(info.second_extreme_date), "0");
        EXPECT_EQ(info.second_extreme_value, 0);
    }
}

TEST(AccDist, EveryRunLowersTheEntriesBeforeTheData) {
    TestWindows t = six_day_window();
    t.windows.generation = 1;
    EXPECT_FLOAT_EQ(*acc_dist_level(t.windows, t.stores, 0), 75);
    // The same windows again: entries 201 to 244 are lowered once more, to 2250, while the line
    // at 245 to 250 is the same; its last move 1125 is half the range 0 to 2250.
    EXPECT_FLOAT_EQ(*acc_dist_change(t.windows, t.stores, 0), 50);
    EXPECT_FLOAT_EQ(t.at(244).value1, 2250);
    EXPECT_FLOAT_EQ(t.at(250).value1, 1125);

    // Rebuilt windows: day 4 closes at 75 (day value 0) and day 5 has no outer or inner volume,
    // so the line ends flat at its lowest, 0, and the lowest written value -375 lowers the rest.
    std::vector<DayBar> days = six_days();
    days[4].close = 75;
    days[5].ask = days[5].bid = 0;
    set_days(t, days);
    t.windows.generation = 2;
    EXPECT_FLOAT_EQ(*acc_dist_change(t.windows, t.stores, 0), 0);
    EXPECT_FLOAT_EQ(t.at(250).value1, 0);
    EXPECT_FLOAT_EQ(t.at(244).value1, 2625);
}

TEST(AccDist, AFullDayWindowGivesTheSameLineWhenAskedAgain) {
    std::vector<DayBar> days(250);
    for (int i = 0; i < 250; ++i) days[size_t(i)] = {.close = float(100 + i % 7), .volume = 1000, .ask = float(10 + i % 3), .bid = 10};
    TestWindows t;
    set_days(t, days);
    t.windows.generation = 1;
    const Result<float> first = acc_dist_level(t.windows, t.stores, 0);
    const auto line = t.stores.series();
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*acc_dist_level(t.windows, t.stores, 0), *first);
    for (int e = 2; e <= 250; ++e) EXPECT_EQ(t.at(e).value1, line[size_t(e)].value1) << e;
}

TEST(AccDist, StrongestDayOfARange) {
    struct Case {
        const char* what;
        int m, n, mode;
        float best, second;
        const char* best_date;  // day index, or "0"
        const char* second_date;
    };
    // Day values: 375 (day 1), -750 (day 2), -750 (day 4).
    const std::vector<Case> cases = {
        {"accumulation: the next best replaces the start value", 0, 6, 1, 375, -750, "1", "2"},
        {"distribution: an equal later day becomes the second", 0, 6, -1, -750, -750, "2", "4"},
        {"any mode but 1 is distribution", 0, 6, 7, -750, -750, "2", "4"},
        {"bars before the data are skipped", 0, 300, 1, 375, -750, "1", "2"},
        {"one day value: the start value is the second", 4, 1, 1, 375, -99999, "1", "0"},
        {"one day value, distribution", 4, 1, -1, 375, 99999, "1", "0"},
        {"the replaced best moves to the second with its date", 2, 3, -1, -750, 375, "2", "1"},
    };
    auto date_of = [](const char* day) {
        return std::string(day) == "0" ? std::string("0") : day_text(std::stoi(day));
    };
    for (const Case& c : cases) {
        TestWindows t = six_day_window();
        auto r = range_max_acc_dist(t.windows, t.stores, c.m, c.n, c.mode);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_FLOAT_EQ(*r, c.best) << c.what;
        const RangeExtremeInfo& info = t.stores.range_extremes;
        EXPECT_FLOAT_EQ(info.second_extreme_value, c.second) << c.what;
        EXPECT_EQ(text(info.extreme_date), date_of(c.best_date)) << c.what;
        EXPECT_EQ(text(info.second_extreme_date), date_of(c.second_date)) << c.what;
    }
}

TEST(AccDist, PositionsOutsideEndTheRun) {
    TestWindows t = six_day_window();
    struct Case {
        const char* what;
        Result<float> result;
    };
    const std::vector<Case> cases = {
        {"level past entry 251", acc_dist_level(t.windows, t.stores, -2)},
        {"level below entry 0", acc_dist_level(t.windows, t.stores, 251)},
        {"change: the entry before entry 0", acc_dist_change(t.windows, t.stores, 250)},
        {"range past the newest bar", range_max_acc_dist(t.windows, t.stores, -1, 2, 1)},
        {"day value past the newest bar", acc_dist_volume(t.windows, -1)},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.result.ok()) << c.what;
        EXPECT_EQ(c.result.kind(), RunFault::Subscript) << c.what;
    }
    // Entry 251 is room in the series, not past it.
    EXPECT_TRUE(acc_dist_level(t.windows, t.stores, -1).ok());
}

}  // namespace
}  // namespace kavo::testing
