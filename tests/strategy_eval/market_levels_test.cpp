/*
 * Checks the calculators that place a bar's price, volume or day figure within a range of bars,
 * and those that measure the change since the last swing or sum net institutional trades. Each
 * test lays out a few bars, oldest first with the newest at position 250, and calls a calculator
 * with hand-computed expectations; m counts bars back from the newest and n is the length of the
 * range. The level calculators answer -1 for no value and also leave dates, extremes or distances
 * in the stores' range_extremes, so tests mark those fields first to see which ones a call writes.
 * Day bars reach a window through set_days, which has to run again after they change.
 */
#include "day_bars.h"
#include "indicator_window.h"
#include "strategy/eval/market_levels.h"
#include "strategy/runtime/run_error.h"
#include "window_numbers.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavo::testing {
namespace {

// Marks every field with a value no calculator is expected to produce here: dates "x", figures 55,
// distances 77. A field reset to "0" or 0 can then be told from one the call left alone, which
// fresh stores might not show.
void scribble_levels(RangeExtremeInfo& info) {
    info.extreme_date = info.second_extreme_date = info.level_max_date = info.level_min_date = QStringLiteral("x");
    info.second_extreme_value = info.range_max_volume = info.range_min_volume = info.range_max_daytrade = 55;
    info.max_bars_ago = info.min_bars_ago = 77;
}

// ---- price level ----

// Positions 246 to 250 (close, high, low): the range's highest high 15 is bar 2, its lowest
// low 6 is bar 3.
const std::vector<Bar> kPriceBars = {
    {10, 12, 8}, {14, 15, 9}, {7, 11, 6}, {12, 13, 10}, {13, 14, 11},
};

// The level is 100 * (close m back - lowest low) / (highest high - lowest low) over the n bars
// ending m back. With n = 0 the highest stays at 0 and the lowest at 9999, so the span is
// negative; dividing anyway would give (13 - 9999) / (0 - 9999), a believable 99.87, which is why
// the case insists on -1.
TEST(PriceLevel, CloseWithinTheRange) {
    struct Case {
        const char* what;
        int m, n;
        float level;
    };
    const std::vector<Case> cases = {
        {"all five: (13 - 6) / (15 - 6)", 0, 5, 700.0f / 9},
        {"the last two: (13 - 10) / (14 - 10)", 0, 2, 75},
        {"two ending one back: (12 - 6) / (13 - 6)", 1, 2, 600.0f / 7},
        {"n beyond the bars held is cut to them", 0, 9, 700.0f / 9},
        {"m + n beyond the bars held starts at the first bar: (14 - 8) / (15 - 8)", 3, 10, 600.0f / 7},
        {"an empty range: 0 - 9999 is no range", 0, 0, -1},
        {"m beyond the bars held: a close of 0 and no range", 7, 3, -1},
    };
    for (const Case& c : cases) {
        TestWindows t(kPriceBars);
        auto r = price_level(t.windows, t.stores, kFiveMinutes, c.m, c.n);
        // A failed result has no value to read, so the test stops here before *r; a merely wrong
        // value below lets the remaining cases run.
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_FLOAT_EQ(*r, c.level) << c.what;
    }
}

// A range whose highest and lowest agree would divide by zero, so it answers -1 just as an empty
// one does.
TEST(PriceLevel, FlatOrEmptyRangeAndHighLows) {
    TestWindows flat(std::vector<float>(5, 10.0f));
    EXPECT_EQ(*price_level(flat.windows, flat.stores, kFiveMinutes, 0, 5), -1);
    // The day window holds nothing.
    EXPECT_EQ(*price_level(flat.windows, flat.stores, kDay, 0, 5), -1);
    // Lows above the start of 9999 never replace it.
    TestWindows high(std::vector<Bar>{{18000, 20000, 15000}, {19000, 19500, 16000}});
    // One bar back with n = 2 leaves only the first bar: close 18000, high 20000. Its low of 15000
    // is above the starting 9999, so the span is 10001 rather than 5000 and the level is 8001 /
    // 10001, about 80.0, where the real low would give 60.
    EXPECT_FLOAT_EQ(*price_level(high.windows, high.stores, kFiveMinutes, 1, 2),
                    float((18000 - 9999.0) / (20000 - 9999.0) * 100));
}

TEST(PriceLevel, DatesOnTheDayWindowOnly) {
    TestWindows t(kPriceBars);
    // The day window gets the same prices as the minute window, so both calls below see the same
    // range and differ only in the dates they leave.
    std::vector<DayBar> days;
    for (const Bar& b : kPriceBars) days.push_back({.close = b.close, .high = b.high, .low = b.low});
    set_days(t, days);
    scribble_levels(t.stores.range_extremes);
    EXPECT_FLOAT_EQ(*price_level(t.windows, t.stores, kDay, 0, 5), 700.0f / 9);
    EXPECT_EQ(text(t.stores.range_extremes.level_max_date), day_text(1));
    EXPECT_EQ(text(t.stores.range_extremes.level_min_date), day_text(2));
    EXPECT_EQ(text(t.stores.range_extremes.extreme_date), "x") << "not a price level field";
    // This call uses the stores the day call has just filled, so the "0" dates below prove that a
    // minute window clears old dates instead of leaving them to be taken for its own.
    ASSERT_TRUE(price_level(t.windows, t.stores, kFiveMinutes, 0, 5).ok());
    EXPECT_EQ(text(t.stores.range_extremes.level_max_date), "0");
    EXPECT_EQ(text(t.stores.range_extremes.level_min_date), "0");
}

// ---- volume level ----

// Positions 245 to 250. The largest, 80, comes twice: the older one is the largest, the newer
// the second largest; 30 is the smallest.
const std::vector<float> kVolumes = {50, 80, 30, 80, 60, 40};

// Prices are flat at 10, so only the volumes can shape the answer.
std::vector<Bar> volume_bars(const std::vector<float>& volumes) {
    std::vector<Bar> bars;
    for (float v : volumes) bars.push_back({10, 10, 10, v});
    return bars;
}

// The volume level is the volume m back as a share of the largest in the range, without taking off
// the smallest: 100 * 40 / 80 = 50. Distances are counted in bars from the newest: the older 80 at
// position 246 is 4 back and the 30 at 247 is 3 back.
TEST(VolumeLevel, DistancesOnAMinuteWindow) {
    TestWindows t(volume_bars(kVolumes));
    scribble_levels(t.stores.range_extremes);
    EXPECT_FLOAT_EQ(*volume_level(t.windows, t.stores, kFiveMinutes, 0, 6), 50);
    // A reference into the stores, so the checks after the second call read what that call wrote.
    const RangeExtremeInfo& info = t.stores.range_extremes;
    EXPECT_FLOAT_EQ(info.range_max_volume, 80);
    EXPECT_FLOAT_EQ(info.second_extreme_value, 80);
    EXPECT_FLOAT_EQ(info.range_min_volume, 30);
    EXPECT_FLOAT_EQ(info.max_bars_ago, 4);
    EXPECT_FLOAT_EQ(info.min_bars_ago, 3);
    for (const QString* date :
         {&info.extreme_date, &info.second_extreme_date, &info.level_max_date, &info.level_min_date})
        EXPECT_EQ(text(*date), "0");
    // The same range with n beyond the bars held.
    EXPECT_FLOAT_EQ(*volume_level(t.windows, t.stores, kFiveMinutes, 0, 20), 50);
    EXPECT_FLOAT_EQ(info.max_bars_ago, 4);
}

// Same volumes as the minute test and the same level, but a day window records where its extremes
// lie as dates and leaves the distances alone. The largest's date goes into both extreme_date and
// level_max_date.
TEST(VolumeLevel, DatesOnADayWindow) {
    TestWindows t;
    std::vector<DayBar> days;
    for (float v : kVolumes) days.push_back({.close = 10, .volume = v});
    set_days(t, days);
    scribble_levels(t.stores.range_extremes);
    EXPECT_FLOAT_EQ(*volume_level(t.windows, t.stores, kDay, 0, 6), 50);
    const RangeExtremeInfo& info = t.stores.range_extremes;
    EXPECT_EQ(text(info.extreme_date), day_text(1));
    EXPECT_EQ(text(info.level_max_date), day_text(1));
    EXPECT_EQ(text(info.second_extreme_date), day_text(3)) << "the newer 80";
    EXPECT_EQ(text(info.level_min_date), day_text(2));
    EXPECT_FLOAT_EQ(info.second_extreme_value, 80);
    EXPECT_FLOAT_EQ(info.range_min_volume, 30);
    EXPECT_FLOAT_EQ(info.max_bars_ago, 77) << "a day scan sets no distances";
    EXPECT_FLOAT_EQ(info.min_bars_ago, 77);

    // Without the second 80 the second largest is the largest it replaced, with its date.
    days[3].volume = 20;
    // The volumes are now 50, 80, 30, 20, 60, 40: the largest is still day 1, the second is the 60
    // of day 4 and the smallest the 20 of day 3.
    set_days(t, days);
    EXPECT_FLOAT_EQ(*volume_level(t.windows, t.stores, kDay, 0, 6), 50);
    EXPECT_FLOAT_EQ(info.second_extreme_value, 60);
    EXPECT_EQ(text(info.second_extreme_date), day_text(4));
    EXPECT_EQ(text(info.level_min_date), day_text(3));
    // One back the current volume is 60 and the range is cut to the five bars of days 0 to 4, so
    // the level is 75 with the same two largest volumes.
    EXPECT_FLOAT_EQ(*volume_level(t.windows, t.stores, kDay, 1, 9), 100.0f * 60 / 80);
    EXPECT_FLOAT_EQ(info.second_extreme_value, 60);
    EXPECT_EQ(text(info.second_extreme_date), day_text(4));
    EXPECT_EQ(text(info.extreme_date), day_text(1)) << "cut to the bars held from 5 back";
}

// The distances count from the newest bar even when the range ends earlier: the 90 is the range's
// own last bar, yet its distance is 3, not 0, and the 10 at the far end is 6 back.
TEST(VolumeLevel, LargestAtTheBarMBack) {
    TestWindows t(volume_bars({10, 20, 30, 90, 5, 5, 5}));
    EXPECT_FLOAT_EQ(*volume_level(t.windows, t.stores, kFiveMinutes, 3, 4), 100);
    EXPECT_FLOAT_EQ(t.stores.range_extremes.max_bars_ago, 3);
    EXPECT_FLOAT_EQ(t.stores.range_extremes.min_bars_ago, 6);
}

TEST(VolumeLevel, EmptyRangeKeepsTheDistances) {
    // Two ways to an empty range: no length on a window with bars, and a length on a window
    // without any.
    for (int code : {kFiveMinutes, kDay}) {
        TestWindows t(volume_bars(kVolumes));
        scribble_levels(t.stores.range_extremes);
        // n = 0 on the minute window; nothing held in the day window.
        EXPECT_EQ(*volume_level(t.windows, t.stores, code, 0, code == kDay ? 5 : 0), -1) << code;
        const RangeExtremeInfo& info = t.stores.range_extremes;
        // The largest and smallest are left at the values the search starts from, 0 and 9999999,
        // which replace the marks; the distances are set only when a bar is found, so they keep
        // 77.
        EXPECT_EQ(info.range_max_volume, 0);
        EXPECT_EQ(info.range_min_volume, 9999999);
        EXPECT_EQ(info.second_extreme_value, 0);
        EXPECT_EQ(text(info.extreme_date), "0");
        EXPECT_EQ(info.max_bars_ago, 77);
        EXPECT_EQ(info.min_bars_ago, 77);
    }
}

// ---- day-trade volume level ----

// Positions 243 to 250: the six bars ending at 250 sum to 100; in the range 40 is the largest
// (bar 1), 30 the second (bar 4), 5 the smallest (bar 0).
const std::vector<float> kDayTrades = {5, 40, 10, 20, 30, 10, 20, 10};

TestWindows daytrade_window(const std::vector<float>& trades) {
    TestWindows t;
    std::vector<DayBar> days;
    for (float d : trades) days.push_back({.close = 10, .daytrade = d});
    set_days(t, days);
    return t;
}

// The sum of the six bars ending m back is set against single-day extremes, so the level can pass
// 100: (100 - 5) / (40 - 5) gives about 271. A change that clamps the answer or divides the sum by
// six would fail here.
TEST(DaytradeLevel, SixBarSumWithinSingleDays) {
    TestWindows t = daytrade_window(kDayTrades);
    scribble_levels(t.stores.range_extremes);
    EXPECT_FLOAT_EQ(*daytrade_volume_level(t.windows, t.stores, 0, 8), 100.0f * 95 / 35);
    const RangeExtremeInfo& info = t.stores.range_extremes;
    EXPECT_FLOAT_EQ(info.range_max_daytrade, 40);
    EXPECT_FLOAT_EQ(info.second_extreme_value, 30);
    EXPECT_EQ(text(info.extreme_date), day_text(1));
    EXPECT_EQ(text(info.level_max_date), day_text(1));
    EXPECT_EQ(text(info.second_extreme_date), day_text(4));
    EXPECT_EQ(text(info.level_min_date), day_text(0));
    EXPECT_FLOAT_EQ(info.range_max_volume, 55) << "not a day-trade field";

    // One back: the sum of positions 244 to 249 is 130, the range 30, 10, 20.
    EXPECT_FLOAT_EQ(*daytrade_volume_level(t.windows, t.stores, 1, 3), 600);
    // Fewer than six bars: the sum takes in what lies before the first bar (0 here).
    TestWindows few = daytrade_window({10, 20, 30});
    // The three bars sum to 60 and the range runs from 10 to 30, so (60 - 10) / 20 gives 250.
    EXPECT_FLOAT_EQ(*daytrade_volume_level(few.windows, few.stores, 0, 3), 250);
}

// Two separate ways to -1: a sum of 0, and a sum of 60 over a range with no span. The flat case
// still records its largest value, 10, so the stores can change although there is no level.
TEST(DaytradeLevel, NoSumOrFlatRange) {
    TestWindows zero = daytrade_window(std::vector<float>(8, 0.0f));
    scribble_levels(zero.stores.range_extremes);
    EXPECT_EQ(*daytrade_volume_level(zero.windows, zero.stores, 0, 8), -1);
    EXPECT_EQ(zero.stores.range_extremes.range_max_daytrade, 0);
    EXPECT_EQ(text(zero.stores.range_extremes.extreme_date), "0");
    EXPECT_EQ(text(zero.stores.range_extremes.level_min_date), "0");
    TestWindows flat = daytrade_window(std::vector<float>(8, 10.0f));
    EXPECT_EQ(*daytrade_volume_level(flat.windows, flat.stores, 0, 8), -1);
    EXPECT_EQ(flat.stores.range_extremes.range_max_daytrade, 10);
}

// ---- short-term change ----

TestWindows closes_window(const std::vector<float>& closes) {
    // Only closes are set, as the swing search is checked on closes alone.
    TestWindows t;
    std::vector<DayBar> days;
    for (float c : closes) days.push_back({.close = c});
    set_days(t, days);
    return t;
}

std::vector<float> rising_closes(int count, float from) {
    std::vector<float> closes;
    for (int i = 0; i < count; ++i) closes.push_back(from + float(i));
    return closes;
}

TEST(ShortTermChange, FromTheLastSwing) {
    // The scan covers up to n closes ending m back, and each needs five older bars to compare
    // with; so 20 closes from 100 with n = 10 reach back to 110, while 12 closes stop at the
    // sixth, 105. The last two swing cases differ in a single close, 104 against 111 just before
    // the 110: it decides whether 110 tops the five before it, and so whether the answer is -4.5
    // or 0.
    struct Case {
        const char* what;
        std::vector<float> closes;
        int m, n;
        float change;
    };
    const std::vector<Case> cases = {
        {"rising closes confirm no swing: the rise from the oldest scanned close 110", rising_closes(20, 100), 0, 10,
         float((119 - 110.0) / 110 * 100)},
        {"m + n + 5 beyond the bars held: back to the sixth bar held (105)", rising_closes(12, 100), 0, 10,
         float((111 - 105.0) / 105 * 100)},
        {"offset 2: reference 117, scan back to 108", rising_closes(20, 100), 2, 10, float((117 - 108.0) / 108 * 100)},
        {"six bars scan nothing", rising_closes(6, 100), 0, 10, 0},
        {"swing high 110 over the five before it", {100, 101, 102, 103, 104, 110, 108, 107, 106, 105}, 0, 5,
         float((105 - 110.0) / 110 * 100)},
        {"swing low 100 under the five before it", {110, 109, 108, 107, 106, 100, 102, 104, 105}, 0, 4, 5},
        {"a swing: the fall 5 beats the rise 3", {90, 91, 92, 93, 94, 95, 100, 101, 102, 103, 104, 110, 102, 105}, 0, 3,
         float((105 - 110.0) / 110 * 100)},
        {"no swing (111 before 110): 5 is not twice 3",
         {90, 91, 92, 93, 94, 95, 100, 101, 102, 103, 111, 110, 102, 105}, 0, 3, 0},
        {"no bars", {}, 0, 10, 0},
    };
    for (const Case& c : cases) {
        TestWindows t = closes_window(c.closes);
        auto r = short_term_change(t.windows, c.m, c.n);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_FLOAT_EQ(*r, c.change) << c.what;
    }
}

// ---- institutional and margin data ----

TEST(InstitutionalSum, WholeAfterEveryStep) {
    // The running sum is a whole number rounded at each step: 1.5 becomes 2, 3.5 becomes 4 and 5.5
    // becomes 6. Adding first and rounding once would start from 4.5, and cutting off fractions at
    // each step would give 3, so 6 pins down the order.
    struct Case {
        const char* what;
        std::vector<float> foreign, trust;
        bool take_foreign;
        int n;
        int32_t sum;
    };
    const std::vector<Case> cases = {
        {"1.5 three times holds 2, 4, 6", {1.5f, 1.5f, 1.5f}, {0, 0, 0}, true, 3, 6},
        {"the trust column", {1.5f, 1.5f, 1.5f}, {7, -2, 4}, false, 3, 9},
        {"n = 10 over 6 bars sums the 6", {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}, true, 10, 21},
        {"the newest two", {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}, true, 2, 11},
        {"n = 0", {1, 2}, {0, 0}, true, 0, 0},
        {"negative n", {1, 2}, {0, 0}, true, -3, 0},
        {"no bars", {}, {}, true, 5, 0},
    };
    for (const Case& c : cases) {
        TestWindows t;
        std::vector<DayBar> days;
        for (size_t i = 0; i < c.foreign.size(); ++i)
            days.push_back({.foreign_net = c.foreign[i], .trust_net = c.trust[i]});
        set_days(t, days);
        auto r = institutional_net_sum(t.windows, c.take_foreign, c.n);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(*r, c.sum) << c.what;
    }
    // Each 2e9 fits a 32-bit integer, whose limit is 2147483647, but their sum of 4e9 does not;
    // the call must report this rather than wrap around.
    TestWindows big;
    set_days(big, {{.foreign_net = 2e9f}, {.foreign_net = 2e9f}});
    EXPECT_EQ(institutional_net_sum(big.windows, true, 2).kind(), RunFault::Overflow);
}

// Four days: margin 300, 500, 100, 200; short 50, 50, 70, 60; foreign holding 2e7, 4e7, 3e7, 3e7.
std::vector<DayBar> balance_days() {
    // The newest value of each column lies strictly between its extremes, so a full-range level is
    // neither 0 nor 100. The two 50s test the tie rule, and the holdings all exceed 9999999 to
    // test where the search for the lowest starts.
    const float margin[] = {300, 500, 100, 200}, shorts[] = {50, 50, 70, 60}, holding[] = {2e7f, 4e7f, 3e7f, 3e7f};
    std::vector<DayBar> days;
    for (int i = 0; i < 4; ++i)
        days.push_back({.close = 10, .margin = margin[i], .short_balance = shorts[i], .foreign_holding = holding[i]});
    return days;
}

using FigureLevel = Result<float> (*)(const PeriodWindows&, IndicatorStores&, int, int);

// The three calculators share one signature, so a table of function pointers puts them through the
// same checks. The level is 100 * (value - lowest) / (highest - lowest): for the short column, (60
// - 50) / (70 - 50) gives 50. The one-bar range answers -1 but still dates both extremes to day 0.
TEST(FigureLevels, EachColumnWithItsDates) {
    struct Case {
        const char* what;
        FigureLevel level;
        int m, n;
        float value;
        int max_day, min_day;
    };
    const std::vector<Case> cases = {
        {"margin (200 - 100) / (500 - 100)", margin_level, 0, 4, 25, 1, 2},
        {"short: the tie at 50 keeps the older bar", short_level, 0, 4, 50, 2, 0},
        {"foreign holding finds its lowest above 9999999", foreign_holding_level, 0, 4, 50, 1, 0},
        {"a one-bar range is flat", margin_level, 3, 1, -1, 0, 0},
        {"margin one back, cut to the bars held: the lowest", margin_level, 1, 10, 0, 1, 2},
        {"short one back at the highest", short_level, 1, 3, 100, 2, 0},
        {"margin 500 of 300, 500: the highest", margin_level, 2, 2, 100, 1, 0},
    };
    for (const Case& c : cases) {
        TestWindows t;
        set_days(t, balance_days());
        scribble_levels(t.stores.range_extremes);
        auto r = c.level(t.windows, t.stores, c.m, c.n);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_FLOAT_EQ(*r, c.value) << c.what;
        const RangeExtremeInfo& info = t.stores.range_extremes;
        EXPECT_EQ(text(info.level_max_date), day_text(c.max_day)) << c.what;
        EXPECT_EQ(text(info.level_min_date), day_text(c.min_day)) << c.what;
        EXPECT_EQ(text(info.extreme_date), "x") << c.what;
    }
}

TEST(FigureLevels, StartOfTheLowestAndNoValue) {
    // The same holdings in the margin column: the lowest stays at 9999999.
    TestWindows t;
    std::vector<DayBar> days = balance_days();
    // No holding is below 9999999, so no bar replaces the starting lowest and its date stays "0".
    // The level is then about 66.7, where the foreign holding calculator gives 50 for the same
    // numbers.
    for (DayBar& d : days) d.margin = d.foreign_holding;
    set_days(t, days);
    EXPECT_FLOAT_EQ(*margin_level(t.windows, t.stores, 0, 4), float((3e7 - 9999999.0) / (4e7 - 9999999.0) * 100));
    EXPECT_EQ(text(t.stores.range_extremes.level_min_date), "0");

    // A current value of 0 answers -1 and leaves both dates "0".
    days.back().short_balance = 0;
    // A short balance of 0 on the newest day counts as no value, not as the lowest of the range,
    // which would answer 0; the marks show that both dates are reset too.
    set_days(t, days);
    scribble_levels(t.stores.range_extremes);
    EXPECT_EQ(*short_level(t.windows, t.stores, 0, 4), -1);
    EXPECT_EQ(text(t.stores.range_extremes.level_max_date), "0");
    EXPECT_EQ(text(t.stores.range_extremes.level_min_date), "0");

    // A flat range, and an empty day window.
    for (DayBar& d : days) d.short_balance = 70;
    set_days(t, days);
    EXPECT_EQ(*short_level(t.windows, t.stores, 0, 4), -1);
    TestWindows empty;
    EXPECT_EQ(*foreign_holding_level(empty.windows, empty.stores, 0, 4), -1);
}

// ---- failures ----

TEST(MarketLevels, BadArgumentsEndTheRun) {
    // Both windows hold bars. The calls are made while the table is built, one after another on
    // the same stores, and the loop below only inspects their results.
    TestWindows t(volume_bars(kVolumes));
    set_days(t, balance_days());
    IndicatorStores& s = t.stores;
    const PeriodWindows& w = t.windows;
    struct Case {
        const char* what;
        Result<float> result;
        RunFault fault;
    };
    // Offsets sit just past the limits: -1 asks for position 251 and 251 for position -1. The sums
    // pass 32767 narrowly: 2 + 32767 is 32769, and 32765 + 5 is 32770. The six-bar sum fails
    // earlier than the others, since from 246 back it would need positions 4 down to -1.
    const std::vector<Case> cases = {
        {"price level, window 0", price_level(w, s, 0, 0, 5), RunFault::Subscript},
        {"volume level, window 14", volume_level(w, s, 14, 0, 5), RunFault::Subscript},
        {"price level one bar past the newest", price_level(w, s, kFiveMinutes, -1, 3), RunFault::Subscript},
        {"volume level one bar past the newest", volume_level(w, s, kFiveMinutes, -1, 3), RunFault::Subscript},
        {"price level 251 back", price_level(w, s, kFiveMinutes, 251, 3), RunFault::Subscript},
        {"volume level m + n beyond 16 bits", volume_level(w, s, kFiveMinutes, 2, 32767), RunFault::Overflow},
        {"day-trade sum past the newest", daytrade_volume_level(w, s, -1, 3), RunFault::Subscript},
        {"day-trade sum below position 0", daytrade_volume_level(w, s, 246, 3), RunFault::Subscript},
        {"short-term change past the newest", short_term_change(w, -1, 3), RunFault::Subscript},
        {"short-term change m + n + 5 beyond 16 bits", short_term_change(w, 0, 32765), RunFault::Overflow},
        {"margin level past the newest", margin_level(w, s, -1, 3), RunFault::Subscript},
        {"foreign holding 251 back", foreign_holding_level(w, s, 251, 3), RunFault::Subscript},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.result.ok()) << c.what;
        EXPECT_EQ(c.result.kind(), c.fault) << c.what << ": " << c.result.error().toStdString();
    }
    // The day-trade sum reads down to position 0, and not below.
    EXPECT_TRUE(daytrade_volume_level(w, s, 245, 3).ok());
}

}  // namespace
}  // namespace kavo::testing
