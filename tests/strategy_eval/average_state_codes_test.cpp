// The number of trades of a long-window bar, the margin usage that has no value, and the
// trend, slope and cross state of moving averages: each token must reach its plane or its
// calculator with the offset, window and bar counts its payload rules give.

#include "strategy/eval/indicators.h"
#include "strategy/eval/value_functions.h"

#include "eval_fixture.h"
#include "indicator_window.h"
#include "support/qt_printers.h"
#include "window_numbers.h"

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

// A five-minute window of 60 bars that rise and fall, so that averages of different lengths,
// offsets and kinds part.
void zigzag(StrategyRuntime& rt) {
    // Slot 0 is the window that the letter D names, so the direct calls with kD and the tokens
    // with a D both read these rows.
    auto& rows = rt.windows.minute_bars[0];
    rows.clear();
    for (int k = 1; k <= 60; ++k) {
        // 37 and 23 share no factor, so the swing from -11 to 11 takes 23 bars to repeat, and the
        // quarter point per bar keeps later rounds from equalling earlier ones. Bar 1 closes at
        // 100 + 14 - 11 + 0.25 = 103.25, bar 2 at 100 + 5 - 11 + 0.5 = 94.5.
        const float c = float(100 + (k * 37) % 23 - 11) + float(k) / 4;
        rows.push_back({1150302, c - 0.5f, c + 1.5f, c - 1, c, 1, float(900 + 5 * k), float(1000 + k)});
    }
    // The view is given the row count, so it has to be made after the last push_back.
    rt.windows.minute[0] = WindowView::of_rows(rows, int(rows.size()));
}

// Each token against its direct call on the zigzag window, in both runtimes.
void expect_on_zigzag(const std::vector<CodeCase>& cases) {
    for (const CodeCase& c : cases) {
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            // Two separate sets, new for every token and kind, so that nothing the direct call
            // leaves in its runtime can reach the evaluated one.
            Runtimes direct, evaluated;
            zigzag(direct.of(kind));
            zigzag(evaluated.of(kind));
            // The expected value comes from the same calculators, so these cases check how a token
            // is decoded, not the arithmetic of the averages.
            const Outcome expected = c.expected(direct.of(kind));
            EXPECT_TRUE(same_outcome(expected, evaluate_operand(evaluated.of(kind), u(c.token)), {})) << c.token;
        }
    }
}

TEST(AverageStateCodes, TheWindowItselfTellsTheLengthsApart) {
    // Without this the cases below could pass with the wrong length or kind.
    Runtimes rts;
    zigzag(rts.main);
    const PeriodWindows& w = rts.main.windows;
    // 10 is the length a blank or unreadable field falls back to; it must differ from the 12 that
    // other tokens spell out.
    EXPECT_NE(*ma_slope(w, kD, 0, 10), *ma_slope(w, kD, 0, 12));
    EXPECT_NE(*ma_slope(w, kD, 0, 12), *ema_slope(w, kD, 0, 12));
    EXPECT_NE(*ma_slope(w, kD, 0, 20), *ma_slope(w, kD, 10, 20));
    // For "208#D#  [a[b" the offset takes a (10) and the length b (20). A cursor that stayed on
    // the first piece would give length 10, which this line tells apart.
    EXPECT_NE(*ma_slope(w, kD, 10, 20), *ma_slope(w, kD, 10, 10));
    // Lengths 4 and 2 are what Vc 3.5 and Vd 2.5 round to, so reading the wrong variable shows.
    EXPECT_NE(*ma_slope(w, kD, 0, 4), *ma_slope(w, kD, 0, 2));
    EXPECT_NE(*ma_trend(w, kD, 0, 5), *ema_trend(w, kD, 0, 5));
    EXPECT_NE(*ma_trend(w, kD, 0, 12), *ma_trend(w, kD, 4, 12));
    // Swapping the two lengths must change the state, or a token whose fields were read in reverse
    // would still pass.
    EXPECT_NE(*ma_cross_state(w, kD, 0, 3, 8), *ma_cross_state(w, kD, 0, 8, 3));
    EXPECT_NE(*ma_cross_state(w, kD, 0, 3, 8), *ma_cross_state(w, kD, 2, 3, 8));
    EXPECT_NE(*ma_cross_state(w, kD, 0, 20, 8), *ma_cross_state(w, kD, 10, 20, 8));
}

// Character 4 of a token is the offset, character 5 the window letter, characters 6 to 8 the
// length, and a "1" as character 9 picks the exponential average. "2074D012" is therefore offset
// 4, length 12, simple. A blank or unreadable length becomes 10 here, whereas codes 059 and 060
// fall back to 1.
TEST(AverageStateCodes, TrendAndSlopeReadTheirFieldAsItStands) {
    expect_on_zigzag({
        {"2070D005", [](StrategyRuntime& rt) { return of(ma_trend(rt.windows, kD, 0, 5)); }},
        {"2070D0051", [](StrategyRuntime& rt) { return of(ema_trend(rt.windows, kD, 0, 5)); }},
        {"2074D012", [](StrategyRuntime& rt) { return of(ma_trend(rt.windows, kD, 4, 12)); }},
        {"2070D0121", [](StrategyRuntime& rt) { return of(ema_trend(rt.windows, kD, 0, 12)); }},
        {"2070D   ", [](StrategyRuntime& rt) { return of(ma_trend(rt.windows, kD, 0, 10)); }},
        {"207#D#  [a[b", [](StrategyRuntime& rt) { return of(ma_trend(rt.windows, kD, 10, 20)); }},
        {"2070A005", [](StrategyRuntime& rt) { return of(ma_trend(rt.windows, 1, 0, 5)); }},
        {"2080D010", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 0, 10)); }},
        {"2080D0121", [](StrategyRuntime& rt) { return of(ema_slope(rt.windows, kD, 0, 12)); }},
        {"2080D0122", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 0, 12)); }},
        {"2080D012 1", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 0, 12)); }},
        {"2082D 12", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 2, 12)); }},
        {"2080D   ", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 0, 10)); }},
        {"2080Dabc", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 0, 10)); }},
        {"2080DxVc", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 0, 10)); }},
        // "#" takes the piece at the cursor: the first without a declared offset.
        {"2080D#  [b", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 0, 20)); }},
        {"208#D#  [a[b", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 10, 20)); }},
        {"208#D0121[a", [](StrategyRuntime& rt) { return of(ema_slope(rt.windows, kD, 10, 12)); }},
        // "V" names the variable by the last character that is no blank; Vc 3.5 and Vd 2.5 to even.
        {"2080DVc ", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 0, 4)); }},
        {"2080DV d", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 0, 2)); }},
        {"2080DVz", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 0, 5)); }},
        {"2080DV  ", [](StrategyRuntime&) { return err(RunFault::Subscript); }},
        {"2080D2.5", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 0, 2)); }},
        {"2080D3.5", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 0, 4)); }},
        {"208cD012", [](StrategyRuntime& rt) { return of(ma_slope(rt.windows, kD, 4, 12)); }},
        {"2080N005", [](StrategyRuntime&) { return err(RunFault::Subscript); }},
        {"2070D9e9", [](StrategyRuntime&) { return err(RunFault::Overflow); }},
    });
}

// Two fields of three characters follow the window letter. A blank or absent one is a subscript
// error, not length 10 as for trend and slope. "246#D#  #  [a[b[up" takes its pieces in order:
// offset 10, then lengths 20 and 8.
TEST(AverageStateCodes, CrossStateReadsTwoTrimmedFieldsWithoutFallBack) {
    expect_on_zigzag({
        {"2460D003008", [](StrategyRuntime& rt) { return of(ma_cross_state(rt.windows, kD, 0, 3, 8)); }},
        {"2460D008003", [](StrategyRuntime& rt) { return of(ma_cross_state(rt.windows, kD, 0, 8, 3)); }},
        {"2462D 3  8 ", [](StrategyRuntime& rt) { return of(ma_cross_state(rt.windows, kD, 2, 3, 8)); }},
        // After field a the cursor moves on; up 7.5 to even.
        {"246#D#  #  [a[b[up", [](StrategyRuntime& rt) { return of(ma_cross_state(rt.windows, kD, 10, 20, 8)); }},
        {"2460D#  #  [a[b", [](StrategyRuntime& rt) { return of(ma_cross_state(rt.windows, kD, 0, 10, 20)); }},
        {"2460D#  005[b", [](StrategyRuntime& rt) { return of(ma_cross_state(rt.windows, kD, 0, 20, 5)); }},
        // Any other text names the variable by its last character.
        {"2460Dc  d  ", [](StrategyRuntime& rt) { return of(ma_cross_state(rt.windows, kD, 0, 4, 2)); }},
        {"2460DVd xyz", [](StrategyRuntime& rt) { return of(ma_cross_state(rt.windows, kD, 0, 2, 5)); }},
        {"2460D   005", [](StrategyRuntime&) { return err(RunFault::Subscript); }},
        {"2460D003", [](StrategyRuntime&) { return err(RunFault::Subscript); }},
        {"2460DABC005", [](StrategyRuntime&) { return err(RunFault::Subscript); }},
        {"2460B003005", [](StrategyRuntime& rt) { return of(ma_cross_state(rt.windows, 2, 0, 3, 5)); }},
        {"2460@003005", [](StrategyRuntime&) { return err(RunFault::Subscript); }},
    });
}

TEST(AverageStateCodes, TheEmptyDayWindowGivesZero) {
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const char* token : {"2070A005", "2070A0051", "2080A   ", "2080A0051", "2460A003005", "2050A", "2060A"}) {
            // A bare runtime instead of the fixture's, whose day window already holds five bars.
            StrategyRuntime rt{kind};
            EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rt, u(token)), {})) << token;
        }
    }
}

// Day, week and month bars whose plane 19 and plane 24 differ at every bar.
void trade_counts(StrategyRuntime& rt) {
    for (int window = 0; window < kLongWindows; ++window) {
        std::vector<LongBar> bars(3);
        for (int k = 0; k < 3; ++k) {
            // Each value spells out its source: thousands for the window, 190 or 240 for the
            // plane, the last digit for the bar. The day window's newest bar holds 1000 + 240 + 2
            // = 1242 in plane 24, so a wrong result shows which part was misread.
            bars[size_t(k)][19] = float(1000 * (window + 1) + 190 + k);
            bars[size_t(k)][24] = float(1000 * (window + 1) + 240 + k);
        }
        rt.windows.long_bars[size_t(window)] = bars;
        // Built over the stored rows, not the local vector, which ends with this pass of the loop.
        rt.windows.long_windows[size_t(window)] = WindowView::of_rows(rt.windows.long_bars[size_t(window)], 3);
    }
}

// The day window answers from plane 24, week and month from plane 19. Bars count back from the
// newest: "2052C" is the month's oldest, 3190, and "205dB" rounds Vd 2.5 to 2 and gives 2190. A
// minute letter gives 0 even when "#" has no piece to read, while "205#A" fails, so the window is
// settled before the offset.
TEST(TradeCountCodes, ThePlaneOfTheLongWindowsBar) {
    const std::pair<const char*, Outcome> cases[] = {
        {"2050A", num(1242)},  {"2051A", num(1241)}, {"2050B", num(2192)}, {"2052C", num(3190)},
        {"205dB", num(2190)},  {"205dA", num(1240)}, {"205zC", num(0)},    {"2050D", num(0)},
        {"2050M", num(0)},     {"2050", num(0)},     {"205#D", num(0)},    {"205#A", err(RunFault::Subscript)},
        {"205#C", err(RunFault::Subscript)},
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const auto& [token, outcome] : cases) {
            Runtimes rts;
            trade_counts(rts.of(kind));
            EXPECT_TRUE(same_outcome(outcome, evaluate_operand(rts.of(kind), u(token)), {})) << token;
        }
    }
}

TEST(TradeCountCodes, MarginUsageHasNoValue) {
    for (const char* token : {"2060D", "206#A", "2060A", "206"}) {
        Runtimes rts;
        // Filled planes make the 0 meaningful, since a read of plane 19 or 24 would return a
        // count. "206#A" also gives 0 where "205#A" fails, so the missing piece does not matter
        // here.
        trade_counts(rts.main);
        EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rts.main, u(token)), {})) << token;
    }
}

}  // namespace
}  // namespace kavo::testing
