// The value codes of the range extremes, Bollinger band, candle figures, swings, bar distance,
// amplitude, day-trade ratio and random numbers: each token reaches its calculator with the
// offset, window and length its payload rules give, and the range record it leaves is what the
// read-back codes answer afterwards.

#include "strategy/eval/range_functions.h"
#include "strategy/eval/value_functions.h"

#include "eval_fixture.h"
#include "support/qt_printers.h"
#include "window_numbers.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace kavo::testing {
namespace {

// The filled runtime's five-minute window holds 20 bars, its day window 5; "up" is 7.5 (8 as an
// offset), "a" 10, Va 2.5, Vc 3.5.

TEST(RangeCodes, RangeAndBandTakeAPieceOffsetAndAnUntrimmedLength) {
    expect_calls({
        {"1500D005", [](StrategyRuntime& rt) { return of(range_low(rt.windows, rt.indicators.range_extremes, kD, 0, 5)); }},
        {"1513D002", [](StrategyRuntime& rt) { return of(range_high(rt.windows, rt.indicators.range_extremes, kD, 3, 2)); }},
        // "#" as the offset takes the first piece, "#" as the length the next one.
        {"150#D#  [up[a", [](StrategyRuntime& rt) { return of(range_low(rt.windows, rt.indicators.range_extremes, kD, 8, 10)); }},
        {"151#D003[a", [](StrategyRuntime& rt) { return of(range_high(rt.windows, rt.indicators.range_extremes, kD, 10, 3)); }},
        {"151aDVxc", [](StrategyRuntime& rt) { return of(range_high(rt.windows, rt.indicators.range_extremes, kD, 2, 4)); }},
        {"1510Dxyz", [](StrategyRuntime& rt) { return of(range_high(rt.windows, rt.indicators.range_extremes, kD, 0, 1)); }},
        // A variable padded before a declared offset's name names the variable, not the blank.
        {"151#DVa [a", [](StrategyRuntime& rt) { return of(range_high(rt.windows, rt.indicators.range_extremes, kD, 10, 2)); }},
        {"1500N005", [](StrategyRuntime&) { return err(RunFault::Subscript); }},  // no window N
        {"1520D005", [](StrategyRuntime& rt) { return of(bollinger_upper(rt.windows, kD, 0, 5)); }},
        {"1531D004", [](StrategyRuntime& rt) { return of(bollinger_lower(rt.windows, kD, 1, 4)); }},
        {"154#D#  [a[up", [](StrategyRuntime& rt) { return of(bollinger_width(rt.windows, kD, 10, 8)); }},
        {"1520A006", [](StrategyRuntime&) { return num(-1); }},  // one more than the day bars
        {"1690D005", [](StrategyRuntime& rt) { return of(range_amplitude(rt.windows, kD, 0, 5)); }},
        {"169#D#  [up[a", [](StrategyRuntime& rt) { return of(range_amplitude(rt.windows, kD, 8, 10)); }},
        {"1692DVxz", [](StrategyRuntime& rt) { return of(range_amplitude(rt.windows, kD, 2, 5)); }},
        {"1690Dxyz", [](StrategyRuntime& rt) { return of(range_amplitude(rt.windows, kD, 0, 1)); }},
    });
}

TEST(RangeCodes, CandleFiguresSwingsAndDistanceTakeTheirOffsets) {
    expect_calls({
        // A declared offset of 155, 180 and 181 is the named variable from character 6.
        {"1550D", [](StrategyRuntime& rt) { return of(body_percent(rt.windows, kD, 0)); }},
        {"155#Dup", [](StrategyRuntime& rt) { return of(body_percent(rt.windows, kD, 8)); }},
        {"155#Dnone", [](StrategyRuntime& rt) { return of(body_percent(rt.windows, kD, 0)); }},
        {"1802D", [](StrategyRuntime& rt) { return of(shadow_percent(rt.windows, kD, 2, true)); }},
        {"181#Dup", [](StrategyRuntime& rt) { return of(shadow_percent(rt.windows, kD, 8, false)); }},
        {"1800N", [](StrategyRuntime&) { return err(RunFault::Subscript); }},
        // 160, 161 and 179 keep a declared offset as -1.
        {"1600A", [](StrategyRuntime& rt) { return of(prev_swing_high(rt.windows, rt.indicators.range_extremes, kDay, 0)); }},
        {"161#A", [](StrategyRuntime&) { return num(0); }},
        {"1610D", [](StrategyRuntime&) { return num(0); }},
        {"1790D", [](StrategyRuntime& rt) { return of(day_trade_ratio(rt.windows, 0)); }},
        {"1791M", [](StrategyRuntime& rt) { return of(day_trade_ratio(rt.windows, 1)); }},
        {"179#D", [](StrategyRuntime&) { return err(RunFault::Subscript); }},
        // 164: the letters of two numeric variables.
        {"1640Aab", [](StrategyRuntime& rt) { return of(bar_distance(rt.windows, kDay, 2.5f, -3.5f)); }},
        {"1640Dab", [](StrategyRuntime&) { return num(0); }},
        {"1640A a", [](StrategyRuntime&) { return err(RunFault::Subscript); }},
    });
}

// Lows and highs for the range codes and a swing high: 30 day bars of high 101, low 99 and
// close 100, a high of 110 at position 241, lows 100, 105, 95, 110, 97 at 246 to 250; four
// five-minute bars with highs 50, 70, 60, 65.
void fill_ranges(StrategyRuntime& rt) {
    PeriodWindows& w = rt.windows;
    auto& days = w.long_bars[int(LongWindow::Day)];
    days.assign(30, {});
    for (size_t i = 0; i < days.size(); ++i) {
        days[i][0] = float(1130101 + i);
        days[i][2] = 101;
        days[i][3] = 99;
        days[i][4] = 100;
    }
    days[20][2] = 110;
    const float lows[] = {100, 105, 95, 110, 97};
    for (int i = 0; i < 5; ++i) days[size_t(25 + i)][3] = lows[i];
    w.long_windows[int(LongWindow::Day)] = WindowView::of_rows(days, int(days.size()));
    auto& minute = w.minute_bars[0];
    minute.clear();
    for (float high : {50.0f, 70.0f, 60.0f, 65.0f}) minute.push_back({1150302, high, high, high - 1, high, 0, 900, 1});
    w.minute[0] = WindowView::of_rows(minute, int(minute.size()));
}

TEST(RangeCodes, ReadBacksReportTheLastRangeOrSwing) {
    struct Step {
        const char* token;
        float value;
    };
    const std::vector<Step> steps = {
        {"1510D004", 70},
        {"165", 65},
        {"280", 2},  // 70 lay two bars back
        {"163", 0},  // no dates on a minute window
        {"166", 0},
        {"1500A005", 95},
        {"163", 1130128},
        {"166", 1130130},
        {"165", 97},
        {"280", 2},  // a day window leaves the distance of the minute one
        {"1501A001", 110},
        {"165", 99999},
        {"166", 0},
        {"1600A", 110},
        {"163", 1130121},
        {"165", 99999},  // the swing leaves the runner-up alone
        {"1610A", 0},
        {"163", 0},
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        Runtimes r;
        StrategyRuntime& rt = r.of(kind);
        fill_ranges(rt);
        for (const Step& s : steps) {
            const Result<float> got = evaluate_operand(rt, u(s.token));
            EXPECT_TRUE(same_outcome(num(s.value), got, {})) << s.token;
        }
    }
}

TEST(RangeCodes, RndAnswersTheRuntimesSequenceFromZeroUpToOne) {
    RandomNumbers numbers;
    std::vector<float> first;
    for (int i = 0; i < 2000; ++i) {
        const float x = numbers.next();
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 1.0f);
        first.push_back(x);
    }
    EXPECT_GT(std::set<float>(first.begin(), first.end()).size(), 1990u);
    numbers.reseed();
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(numbers.next(), first[i]) << i;

    Runtimes r;
    r.main.random.reseed();
    for (size_t i = 0; i < 20; ++i) EXPECT_TRUE(same_outcome(num(first[i]), evaluate_operand(r.main, u("189")), {})) << i;
}

}  // namespace
}  // namespace kavo::testing
