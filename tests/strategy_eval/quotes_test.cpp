/*
 * Checks two readers of past quotes on small hand-made data whose answers can be worked out by
 * eye. hist_bar_quote looks up one bar of a minute window by days back and time, while daily_quote
 * folds the rows of one day, up to the run bar, into day figures. Both answer -1 as a normal value
 * when nothing fits, and report a Subscript fault for a window code or a row they cannot index.
 * The expected figures follow from the rows that minute_days and three_days build, so a change
 * there moves the case tables too.
 */
#include "indicator_window.h"
#include "marketdata/bar_table.h"
#include "strategy/eval/market_levels.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavo::testing {
namespace {

constexpr float kDayA = 1130102, kDayB = 1130103, kDayC = 1130104;

// ---- bar quote ----

// Positions 243 to 250: day A at 905, 910, 915; day B at 905, 910, 915; day C at 905, 910 (the
// newest). Each bar's close is its position, the other fields are offsets from it.
TestWindows minute_days() {
    const float dates[] = {kDayA, kDayA, kDayA, kDayB, kDayB, kDayB, kDayC, kDayC};
    const float times[] = {905, 910, 915, 905, 910, 915, 905, 910};
    std::vector<Bar> bars;
    for (int i = 0; i < 8; ++i) {
        const float p = float(243 + i);
        // The bar of day B at 905 is i = 3, position 246: close 246, open 246.5, high 247, low
        // 245, volume 2460, change 2.46. A wrong field or a neighbouring bar therefore shows up as
        // a different number.
        bars.push_back({.close = p, .high = p + 1, .low = p - 1, .volume = p * 10, .change = p / 100, .open = p + 0.5f,
                        .date = dates[i], .time = times[i]});
    }
    return TestWindows(bars);
}

TEST(BarQuote, BarOfAnEarlierDay) {
    struct Case {
        const char* what;
        int days_back;
        float time;
        int field;
        float value;
    };
    const std::vector<Case> cases = {
        {"today at 905", 0, 905, 4, 249},
        {"the newest bar is never matched", 0, 910, 4, -1},
        {"the day before at 910", 1, 910, 4, 247},
        {"two days back at 915", 2, 915, 4, 245},
        {"a time the day lacks: -1 on reaching the day before", 1, 920, 4, -1},
        {"days back beyond the data", 9, 905, 4, -1},
        {"open", 1, 905, 1, 246.5f},
        {"high", 1, 905, 2, 247},
        {"low", 1, 905, 3, 245},
        {"volume", 1, 905, 5, 2460},
        {"change", 1, 905, 6, 2.46f},
        {"field 7", 1, 905, 7, -1},
        {"field 0", 1, 905, 0, -1},
    };
    TestWindows t = minute_days();
    for (const Case& c : cases) {
        auto r = hist_bar_quote(t.windows, c.days_back, kFiveMinutes, c.time, c.field);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_FLOAT_EQ(*r, c.value) << c.what;
    }
}

TEST(BarQuote, OnlyMinuteWindows) {
    TestWindows t = minute_days();
    // Zero days back at 905 would find the bar at 249 in the five-minute window, so the fault here
    // comes from the window code alone.
    for (int code : {0, 1, 2, 3, 14}) {
        auto r = hist_bar_quote(t.windows, 0, code, 905, 4);
        ASSERT_FALSE(r.ok()) << code;
        EXPECT_EQ(r.kind(), RunFault::Subscript) << code;
    }
}

// ---- daily quote ----

// Rows 1 to 9 (date, open, high, low, close, volume): three days of three bars.
BarTable three_days() {
    const float rows[9][6] = {
        {kDayA, 10, 12, 9, 11, 100},  {kDayA, 11, 13, 10, 12, 200}, {kDayA, 12, 14, 11, 13, 300},
        {kDayB, 13, 16, 12, 15, 400}, {kDayB, 15, 18, 14, 17, 500}, {kDayB, 17, 17, 13, 14, 650},
        {kDayC, 14, 15, 11, 12, 700}, {kDayC, 12, 19, 12, 18, 800}, {kDayC, 18, 20, 17, 19, 900},
    };
    BarTable t(20);
    for (int r = 0; r < 9; ++r) {
        const int columns[] = {kBarDate, kBarOpen, kBarHigh, kBarLow, kBarClose, kBarVolume};
        for (int c = 0; c < 6; ++c) t(r + 1, columns[c]) = rows[r][c];
    }
    // Rows count from 1 and the table has room for 20, so rows 10 to 20 lie inside it but past the
    // count.
    t.count = 9;
    return t;
}

TEST(DailyQuote, DaysUpToTheRunBar) {
    struct Case {
        const char* what;
        int run_bar, days_back;
        float fields[6];
    };
    // Day B folds rows 4 to 6: first open 13, highest high 18, lowest low 12, last close 14,
    // volume 400 + 500 + 650 = 1550. With run bar 8 the high of 20 in row 9 must not count yet, so
    // today's high is 19.
    const std::vector<Case> cases = {
        {"today so far (rows 7, 8)", 8, 0, {14, 19, 11, 18, 1500, 18 - 14}},
        {"the day before, at the first bar of today", 7, 1, {13, 18, 12, 14, 1550, 14 - 13}},
        {"the day before, later today", 8, 1, {13, 18, 12, 14, 1550, 14 - 13}},
        {"the day before, at today's last bar", 9, 1, {13, 18, 12, 14, 1550, 14 - 13}},
        {"today at its first bar", 7, 0, {14, 15, 11, 12, 700, 12 - 14}},
        {"day B as today", 6, 0, {13, 18, 12, 14, 1550, 14 - 13}},
    };
    const BarTable bars = three_days();
    for (const Case& c : cases) {
        for (int field = 1; field <= 6; ++field) {
            auto r = daily_quote(bars, c.run_bar, c.days_back, field);
            ASSERT_TRUE(r.ok()) << c.what;
            EXPECT_FLOAT_EQ(*r, c.fields[field - 1]) << c.what << ", field " << field;
        }
        EXPECT_EQ(*daily_quote(bars, c.run_bar, c.days_back, 7), -1) << c.what;
    }
}

TEST(DailyQuote, DaysWithoutAnEarlierDay) {
    struct Case {
        const char* what;
        int run_bar, days_back;
    };
    // Two days back from row 8 is day A, whose three rows are present, yet the answer is -1: a day
    // counts when the table also holds a row of an earlier day before it.
    const std::vector<Case> cases = {
        {"the oldest day", 8, 2},
        {"days back beyond the data", 8, 5},
        {"today when every row so far is one day", 2, 0},
        {"row 0", 0, 0},
    };
    const BarTable bars = three_days();
    for (const Case& c : cases) {
        for (int field = 1; field <= 7; ++field) {
            auto r = daily_quote(bars, c.run_bar, c.days_back, field);
            ASSERT_TRUE(r.ok()) << c.what;
            EXPECT_EQ(*r, -1) << c.what << ", field " << field;
        }
    }
}

TEST(DailyQuote, LowsAboveTheStartAndRowsOutside) {
    BarTable bars = three_days();
    // The search for the low starts at 99999, so lows of 150000 do not replace it and the start
    // itself comes back.
    for (int r = 4; r <= 6; ++r) bars(r, kBarLow) = 150000;
    EXPECT_EQ(*daily_quote(bars, 8, 1, 3), 99999);
    for (int row : {-1, 21}) {
        auto r = daily_quote(bars, row, 0, 4);
        ASSERT_FALSE(r.ok()) << row;
        EXPECT_EQ(r.kind(), RunFault::Subscript) << row;
    }
    // Row 20 is past the nine filled rows but inside the table: the fault depends on the table's
    // size, not on its count.
    EXPECT_TRUE(daily_quote(bars, 20, 0, 4).ok()) << "the last row of the table";
}

}  // namespace
}  // namespace kavo::testing
