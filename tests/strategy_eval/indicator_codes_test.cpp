// The value codes of the levels, oscillators, directional movement, stop-and-reverse,
// accumulation, money flow and quotes: each token must reach its calculator with the offset,
// window and lengths its payload rules give, and answer what the calculator left. The expected
// outcome is the calculator called directly on a runtime filled the same way.

#include "strategy/eval/indicators.h"
#include "strategy/eval/market_levels.h"
#include "strategy/eval/oscillators.h"
#include "strategy/eval/value_functions.h"

#include "eval_fixture.h"
#include "support/qt_printers.h"
#include "window_numbers.h"

#include <gtest/gtest.h>

#include <functional>

namespace kavo::testing {
namespace {

// A series entry 250 - m after the calculator ran.
Outcome entry(StrategyRuntime& rt, const Status& run, int m, float IndicatorPoint::*field) {
    // The calculator's call is an argument, so it has finished filling the series before this body
    // reads it. A failed run is answered with its own fault before the position is looked at.
    if (!run.ok()) return err(RunFault(run.kind()));
    // The newest bar's entry is at 250 and older ones lie below it: offset 10 reads 240 and offset
    // 250 reads 0. Offset 251 would be -1, which is the subscript fault a token with that offset
    // must also give.
    const int p = kNewestPosition - m;
    if (p < 0 || p > kSeriesLast) return err(RunFault::Subscript);
    return num(rt.indicators.series()[size_t(p)].*field);
}
template <class T>
Outcome then(const Result<T>& run, const float& field) {
    // `field` is a reference into the runtime's record, read only here, after the run. The value
    // the calculator itself returned is not used, only whether it failed.
    if (!run.ok()) return err(RunFault(run.kind()));
    return num(field);
}


using P = IndicatorPoint;

// In "062#D#  [a[b" the offset's "#" takes the first piece and the length's the second, giving 10
// and 20. In "0650D#  [b" the offset is a plain 0 and uses up no piece, so the length gets b's 20.
// A piece names a declared variable and a letter alone one of the V variables, so a is 10 in the
// first form and 2 in "065aDVxc".
TEST(IndicatorCodes, LevelsTakeTheirOffsetAndLengthRules) {
    expect_calls({
        // 062 and 065: the period letter, a declared offset by the first piece, "#" the next piece,
        // a "V" field its last character, any other text 1.
        {"0620D010", [](StrategyRuntime& rt) { return of(volume_level(rt.windows, rt.indicators, kD, 0, 10)); }},
        {"0623F002", [](StrategyRuntime& rt) { return of(volume_level(rt.windows, rt.indicators, 6, 3, 2)); }},
        {"062#D#  [a[b", [](StrategyRuntime& rt) { return of(volume_level(rt.windows, rt.indicators, kD, 10, 20)); }},
        {"0650D#  [b", [](StrategyRuntime& rt) { return of(price_level(rt.windows, rt.indicators, kD, 0, 20)); }},
        {"065aDVxc", [](StrategyRuntime& rt) { return of(price_level(rt.windows, rt.indicators, kD, 2, 4)); }},
        {"0650Dxyz", [](StrategyRuntime& rt) { return of(price_level(rt.windows, rt.indicators, kD, 0, 1)); }},
        // A variable padded before a declared offset's name names the variable, not the blank.
        {"0650DVa ", [](StrategyRuntime& rt) { return of(price_level(rt.windows, rt.indicators, kD, 0, 2)); }},
        // 063, 064, 066 to 068: the day window; "#" as a length counts 1, as an offset it stays -1.
        {"0631D010", [](StrategyRuntime& rt) { return of(daytrade_volume_level(rt.windows, rt.indicators, 1, 10)); }},
        {"0630D#  [a", [](StrategyRuntime& rt) { return of(daytrade_volume_level(rt.windows, rt.indicators, 0, 1)); }},
        {"0640M003", [](StrategyRuntime& rt) { return of(short_term_change(rt.windows, 0, 3)); }},
        {"0660D005", [](StrategyRuntime& rt) { return of(margin_level(rt.windows, rt.indicators, 0, 5)); }},
        {"0672DVxd", [](StrategyRuntime& rt) { return of(short_level(rt.windows, rt.indicators, 2, 2)); }},
        {"0680Dabc", [](StrategyRuntime& rt) { return of(foreign_holding_level(rt.windows, rt.indicators, 0, 1)); }},
        {"066#D005[a", [](StrategyRuntime& rt) { return of(margin_level(rt.windows, rt.indicators, -1, 5)); }},
    });
}

// Length fields are three characters wide and follow each other without a separator, so
// "003002004" is 3, 2 and 4. In "079#D#  #  #  [a[b[a[b" the pieces are used in token order,
// offset first: 10, then 20, 10 and 20. With a plain offset, as in "0950D#  #  [a[b", the first
// piece goes to the first length. The level codes answer what their calculator returns, the others
// the first value of the series entry at the offset.
TEST(IndicatorCodes, OscillatorsReadTrimmedAndUntrimmedFields) {
    expect_calls({
        {"0790D003002004", [](StrategyRuntime& rt) { return of(mtm_level(rt.windows, rt.indicators, kD, 0, 3, 2, 4)); }},
        {"079#D#  #  #  [a[b[a[b", [](StrategyRuntime& rt) { return of(mtm_level(rt.windows, rt.indicators, kD, 10, 20, 10, 20)); }},
        {"0791D a  2  3", [](StrategyRuntime& rt) { return of(mtm_level(rt.windows, rt.indicators, kD, 1, 2, 2, 3)); }},
        {"0800D005", [](StrategyRuntime& rt) { return entry(rt, calc_rsi(rt.windows, rt.indicators, kD, 0, 5), 0, &P::value1); }},
        {"0812D004", [](StrategyRuntime& rt) { return entry(rt, calc_wrsi(rt.windows, rt.indicators, kD, 2, 4), 2, &P::value1); }},
        {"0820D005", [](StrategyRuntime& rt) { return entry(rt, calc_bias(rt.windows, rt.indicators, kD, 0, 5), 0, &P::value1); }},
        {"0821Dxyz", [](StrategyRuntime& rt) { return entry(rt, calc_bias(rt.windows, rt.indicators, kD, 1, 1), 1, &P::value1); }},
        {"0830D003", [](StrategyRuntime& rt) { return entry(rt, calc_psy(rt.windows, rt.indicators, kD, 0, 3), 0, &P::value1); }},
        {"083#D#  [a[b", [](StrategyRuntime& rt) { return entry(rt, calc_psy(rt.windows, rt.indicators, kD, 10, 20), 10, &P::value1); }},
        {"0890D004", [](StrategyRuntime& rt) { return entry(rt, calc_cci(rt.windows, rt.indicators, kD, 0, 4), 0, &P::value1); }},
        {"0890D c ", [](StrategyRuntime& rt) { return entry(rt, calc_cci(rt.windows, rt.indicators, kD, 0, 4), 0, &P::value1); }},
        {"0903D004005", [](StrategyRuntime& rt) { return of(cci_level(rt.windows, rt.indicators, kD, 3, 4, 5)); }},
        {"0950D003004", [](StrategyRuntime& rt) { return of(bias_level(rt.windows, rt.indicators, kD, 0, 3, 4)); }},
        {"0950D#  #  [a[b", [](StrategyRuntime& rt) { return of(bias_level(rt.windows, rt.indicators, kD, 0, 10, 20)); }},
        {"1850D005", [](StrategyRuntime& rt) { return entry(rt, calc_williams_r(rt.windows, rt.indicators, kD, 0, 5), 0, &P::value1); }},
        {"185#D003[a", [](StrategyRuntime& rt) { return entry(rt, calc_williams_r(rt.windows, rt.indicators, kD, 10, 3), 10, &P::value1); }},
        {"0800N005", [](StrategyRuntime&) { return err(RunFault::Subscript); }},  // no window N
    });
}

// Codes 084, 085, 086 and 262 run the same calculator and differ only in the value they read from
// its entry, the first to the fourth. In the same way 093 reads the second value of the
// stop-and-reverse entry and 094 the first.
TEST(IndicatorCodes, DirectionalMovementAndStopAndReverse) {
    // For 093 and 094 the payload is three characters of length, four of step and four of limit:
    // "0100.020.20" is 10, 0.02 and 0.20. In "093#D#  #   0.20[a[b[a" the offset takes a, the
    // length b and the step a again, which gives 10, 20 and 10, while the limit stays the number
    // written.
    expect_calls({
        {"0840D003", [](StrategyRuntime& rt) { return entry(rt, calc_dmi(rt.windows, rt.indicators, kD, 0, 3), 0, &P::value1); }},
        {"0851D003", [](StrategyRuntime& rt) { return entry(rt, calc_dmi(rt.windows, rt.indicators, kD, 1, 3), 1, &P::value2); }},
        {"0860Dxyz", [](StrategyRuntime& rt) { return entry(rt, calc_dmi(rt.windows, rt.indicators, kD, 0, 1), 0, &P::value3); }},
        {"2620D003", [](StrategyRuntime& rt) { return entry(rt, calc_dmi(rt.windows, rt.indicators, kD, 0, 3), 0, &P::value4); }},
        {"0870D003004", [](StrategyRuntime& rt) { return of(plus_di_level(rt.windows, rt.indicators, kD, 0, 3, 4)); }},
        {"088#D#  #  [a[b[a", [](StrategyRuntime& rt) { return of(minus_di_level(rt.windows, rt.indicators, kD, 10, 20, 10)); }},
        {"0930D0100.020.20", [](StrategyRuntime& rt) { return entry(rt, calc_sar(rt.windows, rt.indicators, kD, 10, 0.02f, 0.2f), 0, &P::value2); }},
        {"0943D010 .05 0.3", [](StrategyRuntime& rt) { return entry(rt, calc_sar(rt.windows, rt.indicators, kD, 10, 0.05f, 0.3f), 3, &P::value1); }},
        // The step and the limit are not rounded: Vg 1.26, Vb -3.5.
        {"0940D Va  Vg  Vb", [](StrategyRuntime& rt) { return entry(rt, calc_sar(rt.windows, rt.indicators, kD, 2, 1.26f, -3.5f), 0, &P::value1); }},
        // A step far beyond any whole number is still only a step.
        {"0940D0101e200.20", [](StrategyRuntime& rt) { return entry(rt, calc_sar(rt.windows, rt.indicators, kD, 10, 1e20f, 0.2f), 0, &P::value1); }},
        {"093#D#  #   0.20[a[b[a", [](StrategyRuntime& rt) { return entry(rt, calc_sar(rt.windows, rt.indicators, kD, 20, 10, 0.2f), 10, &P::value2); }},
    });
}

// A number field is converted when the token is decoded; the outcome is what converting it on
// each evaluation gave: rounded half to even, or the run's overflow, on every bar again.
TEST(IndicatorCodes, NumberLengthsRoundOrFailOnEveryEvaluation) {
    struct Case {
        const char* token;
        Expected expected;
    };
    // 3.5 and 4.5 both become 4, the even neighbour. A length of 1e5 already overflows, and so
    // does a step of 1e99, which no single can hold, although steps are not rounded to whole
    // numbers.
    const std::vector<Case> cases = {
        {"0800D3.5", [](StrategyRuntime& rt) { return entry(rt, calc_rsi(rt.windows, rt.indicators, kD, 0, 4), 0, &P::value1); }},
        {"0800D4.5", [](StrategyRuntime& rt) { return entry(rt, calc_rsi(rt.windows, rt.indicators, kD, 0, 4), 0, &P::value1); }},
        {"0800D1e9", [](StrategyRuntime&) { return err(RunFault::Overflow); }},
        {"0600D1e5", [](StrategyRuntime&) { return err(RunFault::Overflow); }},
        {"0930D0101e990.20", [](StrategyRuntime&) { return err(RunFault::Overflow); }},
        {"0930D0100.050.30", [](StrategyRuntime& rt) { return entry(rt, calc_sar(rt.windows, rt.indicators, kD, 10, 0.05f, 0.3f), 0, &P::value2); }},
    };
    for (const Case& c : cases) {
        // The direct call and the token get separate runtimes, so the evaluation cannot pass by
        // reading a series that the direct call has filled.
        Runtimes direct, evaluated;
        const Outcome expected = c.expected(direct.main);
        // Decoded once, outside the loop, and then evaluated twice: a fault found in the number
        // field has to be kept in the operand and given again on the second evaluation, not only
        // on the first.
        const ValueOperand operand = ValueOperand::decode(u(c.token));
        for (int bar = 0; bar < 2; ++bar)
            EXPECT_TRUE(same_outcome(expected, evaluate_operand(evaluated.main, operand), {})) << c.token << " evaluation " << bar;
    }
}

// Here "#" as the offset is passed on as -1 and not looked up among the pieces. As a length it
// counts as 1: "1831D#  [a" gives length 1, not a's 10. Codes 182 and 183 share one calculator and
// differ in its last argument, 1 against -1. Text after the period letter is ignored where a code
// has no length, as in "1872Dwhatever".
TEST(IndicatorCodes, DayWindowIndicatorsKeepADeclaredOffset) {
    // Apart from 184, these calculators are given no window, so the period letter changes nothing
    // for them: "0922M" makes the same kind of call as a token with D.
    expect_calls({
        {"0910D", [](StrategyRuntime& rt) { return of(acc_dist_change(rt.windows, rt.indicators, 0)); }},
        {"091#D", [](StrategyRuntime& rt) { return of(acc_dist_change(rt.windows, rt.indicators, -1)); }},
        {"0922M", [](StrategyRuntime& rt) { return of(acc_dist_level(rt.windows, rt.indicators, 2)); }},
        {"1820D003", [](StrategyRuntime& rt) { return of(range_max_acc_dist(rt.windows, rt.indicators, 0, 3, 1)); }},
        {"1831D#  [a", [](StrategyRuntime& rt) { return of(range_max_acc_dist(rt.windows, rt.indicators, 1, 1, -1)); }},
        {"1860D", [](StrategyRuntime& rt) { return of(acc_dist_volume(rt.windows, 0)); }},
        {"1872Dwhatever", [](StrategyRuntime& rt) { return of(acc_dist_volume(rt.windows, 2)); }},
        {"1840D", [](StrategyRuntime& rt) { return num(sky_earth_signal(rt.windows, kD, 0)); }},
        {"184#D", [](StrategyRuntime& rt) { return num(sky_earth_signal(rt.windows, kD, -1)); }},
    });
}

TEST(IndicatorCodes, RangeVolumesAnswerTheRecordAndMoveTheDistance) {
    expect_calls({
        {"1570D010", [](StrategyRuntime& rt) {
             // The level is worked out only for what it leaves in the record; its own result
             // matters just for a failure.
             const Result<float> run = volume_level(rt.windows, rt.indicators, kD, 0, 10);
             return then(run, rt.indicators.range_extremes.range_max_volume);
         }},
        {"1880D010", [](StrategyRuntime& rt) {
             const Result<float> run = volume_level(rt.windows, rt.indicators, kD, 0, 10);
             return then(run, rt.indicators.range_extremes.range_min_volume);
         }},
        {"1580D#  [a", [](StrategyRuntime& rt) {
             // The "#" length counts as 1 here too, so the piece a, which would give 10, has no
             // effect.
             const Result<float> run = daytrade_volume_level(rt.windows, rt.indicators, 0, 1);
             return then(run, rt.indicators.range_extremes.range_max_daytrade);
         }},
    });
    // An offset beyond the bars held leaves an empty range: no largest volume, the smallest's start.
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        // Each runtime starts with a fresh set, so the 0 and the 9999999 cannot be left over from
        // an earlier token.
        Runtimes empty;
        EXPECT_TRUE(same_outcome(num(0), evaluate_operand(empty.of(kind), u("157#D010[n250")), {}));
        EXPECT_TRUE(same_outcome(num(9999999), evaluate_operand(empty.of(kind), u("188#D010[n250")), {}));
        EXPECT_TRUE(same_outcome(num(0), evaluate_operand(empty.of(kind), u("1580D010")), {}));  // the day window holds no day trades
    }

    Runtimes rts;
    StrategyRuntime& rt = rts.main;
    RangeExtremeInfo& info = rt.indicators.range_extremes;
    // The distances start out all different, so the shared one can match the largest's or the
    // smallest's only if the evaluation sets it. Both sides are read after the call, so the check
    // holds whether or not the calculator has replaced the starting values.
    info.max_bars_ago = 3;
    info.min_bars_ago = 4;
    info.extreme_bars_ago = 0;
    if (evaluate_operand(rt, u("1570D010")).ok()) {
        EXPECT_EQ(info.extreme_bars_ago, info.max_bars_ago);
    }
    if (evaluate_operand(rt, u("1880D010")).ok()) {
        EXPECT_EQ(info.extreme_bars_ago, info.min_bars_ago);
    }
}

// After the period letter 209 has one character for the kind and then the length: "2090D114" is
// kind 1 over 14 bars and "2091D2005" kind 2 over 5. A blank length falls back to 14, while a kind
// that is no number, as in "x14", is a type mismatch.
TEST(IndicatorCodes, MoneyFlowAndTheRunningVolumeLine) {
    // Code 274 has no length. Its "#" offset takes the name right after the letter, and the series
    // is calculated before the position is checked, so n251 runs the calculator and then ends in
    // the subscript fault.
    expect_calls({
        {"2090D114", [](StrategyRuntime& rt) { return of(calc_mfi(rt.windows, kD, 0, 1, 14)); }},
        {"2091D2005", [](StrategyRuntime& rt) { return of(calc_mfi(rt.windows, kD, 1, 2, 5)); }},
        {"2090D3   ", [](StrategyRuntime& rt) { return of(calc_mfi(rt.windows, kD, 0, 3, 14)); }},
        {"2090D1Vc ", [](StrategyRuntime& rt) { return of(calc_mfi(rt.windows, kD, 0, 1, 4)); }},
        {"209#D1#  [a[b", [](StrategyRuntime& rt) { return of(calc_mfi(rt.windows, kD, 10, 1, 20)); }},
        {"2090Dx14", [](StrategyRuntime&) { return err(RunFault::TypeMismatch); }},
        {"2740D", [](StrategyRuntime& rt) { return entry(rt, calc_obv(rt.windows, rt.indicators, kD), 0, &P::value1); }},
        {"274#Dn250", [](StrategyRuntime& rt) { return entry(rt, calc_obv(rt.windows, rt.indicators, kD), 250, &P::value1); }},
        {"274#Dn251", [](StrategyRuntime& rt) { return entry(rt, calc_obv(rt.windows, rt.indicators, kD), 251, &P::value1); }},
    });
}

// These tokens are split at "/" instead of by width: the offset in days, the period letter, the
// time and the field. Only the number that starts the field counts, so "4.收盤價" is 4 and "x" is 0.
// A time that is no number is a type mismatch, while an empty period letter is an invalid
// argument.
TEST(IndicatorCodes, QuotesOfEarlierDays) {
    expect_calls({
        {"2561/D/930/4.收盤價", [](StrategyRuntime& rt) { return of(hist_bar_quote(rt.windows, 1, kD, 930, 4)); }},
        {"256a/M/910/1", [](StrategyRuntime& rt) { return of(hist_bar_quote(rt.windows, 2, 13, 910, 1)); }},
        {"2560/D/930/x", [](StrategyRuntime& rt) { return of(hist_bar_quote(rt.windows, 0, kD, 930, 0)); }},
        {"2560/A/930/1", [](StrategyRuntime& rt) { return of(hist_bar_quote(rt.windows, 0, 1, 930, 1)); }},
        {"2560/D/late/1", [](StrategyRuntime&) { return err(RunFault::TypeMismatch); }},
        {"2560//930/1", [](StrategyRuntime&) { return err(RunFault::InvalidArgument); }},
        {"2690/4", [](StrategyRuntime&) { return num(-1); }},  // no bars to aggregate
    });

    // Two days of three bars; the day quote aggregates up to the bar under evaluation.
    BarTable bars;
    // Each row holds date, open, high, low and close; the volume is added in the loop as 100 times
    // the row number, so that any sum of volumes tells which bars went into it.
    const float rows[][5] = {{1150301, 10, 12, 9, 11}, {1150301, 11, 14, 10, 13}, {1150301, 13, 13, 8, 9},
                             {1150302, 9, 10, 7, 8},   {1150302, 8, 15, 8, 14},  {1150302, 14, 16, 13, 15}};
    // The table's rows are counted from 1 and the array's from 0, hence the r - 1.
    for (int r = 1; r <= 6; ++r) {
        bars(r, kBarDate) = rows[r - 1][0];
        bars(r, kBarOpen) = rows[r - 1][1];
        bars(r, kBarHigh) = rows[r - 1][2];
        bars(r, kBarLow) = rows[r - 1][3];
        bars(r, kBarClose) = rows[r - 1][4];
        bars(r, kBarVolume) = float(100 * r);
    }
    // Set by hand, since writing the cells directly is not relied on to count the rows.
    bars.count = 6;
    for (const char* token : {"2690/1", "2690/2.最高價", "2691/5", "2690/6", "2691/7", "269a/4"}) {
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            Runtimes rts;
            StrategyRuntime& rt = rts.of(kind);
            rt.bar_table = &bars;
            rt.bar_table_count = 6;
            // Bar 5 is the middle bar of the second day. Bar 6 would raise that day's high from 15
            // to 16 and its close from 14 to 15, so taking in bars after the one under evaluation
            // shows in the result.
            rt.evaluated_bar = 5;
            const QString t = u(token);
            // The expected arguments are read from the token by position: character 3 is the
            // number of days back, with "a" standing for the variable that holds 2, and character
            // 5, after the "/", is the field's digit. Any name after that digit is left out.
            const int days = t[3] == u'a' ? 2 : t[3].digitValue();
            const Outcome expected = of(daily_quote(bars, 5, days, t[5].digitValue()));
            EXPECT_TRUE(same_outcome(expected, evaluate_operand(rt, t), {})) << token;
        }
    }
}

// These codes run no calculator; they answer whatever the last one left. Each is therefore read
// twice on one runtime, once from a fresh record and once after the record has been filled by
// hand.
TEST(IndicatorCodes, RecordReadersAnswerWhatTheLastCalculatorLeft) {
    struct Read {
        const char* token;
        float before;  // a fresh record
        float after;   // the record below
    };
    const std::vector<Read> reads = {
        {"163", 0, 1150302}, {"165", 0, 77.5f}, {"166", 0, 1150227}, {"167", 0, 1150301},
        {"168", 0, 0},       {"177", 0, -1},    {"280", 0, 6},
    };
    for (const Read& r : reads) {
        Runtimes rts;
        StrategyRuntime& rt = rts.main;
        // Dates are held as text but answered as numbers, and a date not yet set must give 0, not
        // a type mismatch.
        EXPECT_TRUE(same_outcome(num(r.before), evaluate_operand(rt, u(r.token)), {})) << r.token;
        RangeExtremeInfo& info = rt.indicators.range_extremes;
        // The values differ from one another, so a code that read its neighbour's field would be
        // caught. The dates have seven digits and stay below 2^24, so a single holds them exactly.
        info.extreme_date = u("1150302");
        info.second_extreme_value = 77.5f;
        info.second_extreme_date = u("1150227");
        info.level_max_date = u("1150301");
        info.level_min_date = u("0");
        info.extreme_bars_ago = 6;
        // The cross direction lies beside the range record and not in it, so it is set apart from
        // the others.
        rt.indicators.cross_direction = -1;
        EXPECT_TRUE(same_outcome(num(r.after), evaluate_operand(rt, u(r.token)), {})) << r.token;
    }
}

}  // namespace
}  // namespace kavo::testing

namespace kavo::testing {
namespace {

// J and the histogram from the entry the calculator left, as the value functions form them.
Outcome formed(StrategyRuntime& rt, const Status& run, int m, double (*of)(const IndicatorPoint&)) {
    // The order is that of `entry`: first the run's own fault, then the position.
    if (!run.ok()) return err(RunFault(run.kind()));
    const int p = kNewestPosition - m;
    if (p < 0 || p > kSeriesLast) return err(RunFault::Subscript);
    // The value is formed in double and rounded to a single once, at the end. Rounding in between
    // could differ from the value function in the last bit.
    return num(float(of(rt.indicators.series()[size_t(p)])));
}
// With a first value of 80 and a second of 70 this is 240 - 140 = 100. The result is not held
// between 0 and 100: 90 and 60 give 150.
double kd_j(const IndicatorPoint& e) { return 3.0 * e.value1 - 2.0 * e.value2; }
// The cast widens the first value before subtracting, so the difference is taken in double and not
// in single.
double histogram(const IndicatorPoint& e) { return double(e.value1) - e.value2; }

// The cross states take the series position as well as the offset, and the two must agree: offset
// 0 goes with 250, offset 1 with 249 and offset 10 with 240. Codes 252 and 253 have no calculator
// of their own for the answer; they run the full one and form the value from two numbers of its
// entry.
TEST(IndicatorCodes, CrossStatesStepsAndExtraLines) {
    // In "248#D#  #   c [a[b[a" the pieces fill the offset and the first two lengths, 10, 20 and
    // 10, and the trimmed c gives 4. For 251 the character after the three of the length picks the
    // average, so "0051" is 5 bars exponential and "0050" is 5 bars simple. Its fallback for other
    // text is 10 bars, where 247 and 252 fall back to 1.
    expect_calls({
        // 247 and 252: one untrimmed field, "V" its last letter, any other text 1; a declared
        // offset by the first piece and "#" by the next.
        {"2470D003", [](StrategyRuntime& rt) { return of(kd_cross_state(rt.windows, rt.indicators, kD, 0, 3, 250)); }},
        {"247#D#  [a[b", [](StrategyRuntime& rt) { return of(kd_cross_state(rt.windows, rt.indicators, kD, 10, 20, 240)); }},
        {"2470Dxyz", [](StrategyRuntime& rt) { return of(kd_cross_state(rt.windows, rt.indicators, kD, 0, 1, 250)); }},
        {"2520D003", [](StrategyRuntime& rt) { return formed(rt, calc_kd(rt.windows, rt.indicators, kD, 0, 3), 0, kd_j); }},
        {"2522DVxc", [](StrategyRuntime& rt) { return formed(rt, calc_kd(rt.windows, rt.indicators, kD, 2, 4), 2, kd_j); }},
        {"252#D003[n251", [](StrategyRuntime&) { return err(RunFault::Subscript); }},  // position -1
        // 248, 249 and 253: trimmed fields in token order, each "#" the next piece.
        {"2480D003004005", [](StrategyRuntime& rt) { return of(macd_cross_state(rt.windows, rt.indicators, kD, 0, 3, 4, 5, 250)); }},
        {"248#D#  #   c [a[b[a", [](StrategyRuntime& rt) { return of(macd_cross_state(rt.windows, rt.indicators, kD, 10, 20, 10, 4, 240)); }},
        {"2490D003002", [](StrategyRuntime& rt) { return of(mtm_cross_state(rt.windows, rt.indicators, kD, 0, 3, 2, 250)); }},
        {"2491D 3  2 ", [](StrategyRuntime& rt) { return of(mtm_cross_state(rt.windows, rt.indicators, kD, 1, 3, 2, 249)); }},
        {"2530D003004005", [](StrategyRuntime& rt) { return formed(rt, calc_macd(rt.windows, rt.indicators, kD, 0, 3, 4, 5), 0, histogram); }},
        {"2530M003004005", [](StrategyRuntime& rt) { return formed(rt, calc_macd(rt.windows, rt.indicators, 13, 0, 3, 4, 5), 0, histogram); }},
        // 251: "1" after the length takes the exponential average; any other text 10 bars; "V"
        // the last letter but blanks.
        {"2510D005", [](StrategyRuntime& rt) { return of(ma_step_diff(rt.windows, kD, 0, 5)); }},
        {"2510D0051", [](StrategyRuntime& rt) { return of(ema_step_diff(rt.windows, kD, 0, 5)); }},
        {"2511D0050", [](StrategyRuntime& rt) { return of(ma_step_diff(rt.windows, kD, 1, 5)); }},
        {"2510Dxyz", [](StrategyRuntime& rt) { return of(ma_step_diff(rt.windows, kD, 0, 10)); }},
        {"2510DVa ", [](StrategyRuntime& rt) { return of(ma_step_diff(rt.windows, kD, 0, 2)); }},
        {"2470N003", [](StrategyRuntime&) { return err(RunFault::Subscript); }},
    });
}

}  // namespace
}  // namespace kavo::testing
