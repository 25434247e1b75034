// The turning-point indicator: its routines on small hand-made 5-minute windows, the signal's
// long, short and quiet answers with the offsets it accepts, and code 257 through the evaluator.

#include "eval_fixture.h"
#include "indicator_window.h"
#include "strategy/eval/turning_points.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kavo::testing {
namespace {

// `count` bars of O = H = L = C = price, ending at position 250.
struct FiveMinuteBars {
    // The braces follow the field order of Bar: close, high, low, volume, then open in sixth
    // place. Tests that build a Bar by hand rely on the same order.
    explicit FiveMinuteBars(int count, float price = 100, float volume = 100) {
        for (int k = 0; k < count; ++k) bars.push_back({price, price, price, volume, 0, price, 0, 1000});
    }
    // Turns a window position into an index, with the last bar at 250. With 250 bars position 1 is
    // index 0; with 18 bars index 0 is position 233. The position must be one the bars cover, from
    // 251 less their count up to 250.
    Bar& at(int position) { return bars[size_t(position - (kNewestPosition + 1 - int(bars.size())))]; }
    // Only the four prices change; volume and time stay, so moving a price leaves the volume means
    // as they were.
    void flat(int position, float price) {
        Bar& b = at(position);
        b.open = b.high = b.low = b.close = price;
    }
    std::vector<Bar> bars;
};

// Narrows to single precision. The expected values call it after each arithmetic step, since
// rounding once at the end could differ in the last bit and the comparisons are exact.
float f(double v) { return float(v); }

// ---- the small routines ----

TEST(TurningPointRoutines, CandleLetterByTheShareOfEachShadow) {
    struct Case {
        const char* what;
        float open, high, low, close;
        char letter;
    };
    // Each shadow is measured against the range from high to low. With open and close at 17, high
    // 50 and low 0 the upper shadow is 33 / 50 = 0.66, which already counts; at 17.5 it is 32.5 /
    // 50 = 0.65 and does not. The flat bar meets both conditions, and the lower shadow's letter
    // wins.
    const Case cases[] = {
        {"a flat bar: both shadows are not below 0.66 of a zero range", 100, 100, 100, 100, 'D'},
        {"long upper shadow", 100, 110, 99, 101, 'U'},
        {"long lower shadow", 101, 102, 90, 100, 'D'},
        {"short shadows", 100, 106, 99, 105, 'A'},
        {"upper shadow exactly 0.66 of the range", 17, 50, 0, 17, 'U'},
        {"upper shadow just below it", 17.5f, 50, 0, 17.5f, 'A'},
        {"shadows of half the range each", 50, 100, 0, 50, 'A'},
    };
    for (const Case& c : cases) {
        // A window made from a single bar holds it at the newest position, which is where the
        // letter is asked for.
        TestWindows t(std::vector<Bar>{{c.close, c.high, c.low, 0, 0, c.open}});
        EXPECT_EQ(tp_candle_letter(t.windows.minute[0], kNewestPosition), c.letter) << c.what;
    }
}

TEST(TurningPointRoutines, TrendLetterAgainstTwentyPositionsEarlier) {
    FiveMinuteBars bars(250);
    bars.flat(1, 50);    // position 21 - 20
    bars.flat(21, 60);   // above it
    bars.flat(2, 70);
    bars.flat(22, 60);   // below it
    bars.flat(3, 60);
    bars.flat(23, 60);   // equal
    bars.flat(20, 90);   // 20 against 0: never compared
    TestWindows t(bars.bars);
    const WindowView& v = t.windows.minute[0];
    EXPECT_EQ(tp_trend_letter(v, 21), 'U');
    EXPECT_EQ(tp_trend_letter(v, 22), 'D');
    EXPECT_EQ(tp_trend_letter(v, 23), 'A');
    // The earlier position would be 0, before the first bar, so the answer is the letter for no
    // trend although bar 20 stands at 90.
    EXPECT_EQ(tp_trend_letter(v, 20), 'A');
}

TEST(TurningPointRoutines, MeansDivideByTheirCountWhateverWasSummed) {
    FiveMinuteBars bars(250);
    for (int p = 1; p <= kNewestPosition; ++p) {
        // With the close equal to the position and the volume ten times it, each mean can be
        // worked out by hand: closes 9 to 20 average 14.5, volumes 11 to 30 average 205.
        bars.flat(p, float(p));
        bars.at(p).volume = float(10 * p);
    }
    TestWindows t(bars.bars);
    const WindowView& v = t.windows.minute[0];
    EXPECT_EQ(tp_mean_close(v, 12, 20), 14.5f);   // 9 to 20
    // The window reaches back past the first bar. Position 0 adds nothing, so the sum is 1 + 2 =
    // 3, and 3 / 12 = 0.25; dividing by the bars found would give 1.5.
    EXPECT_EQ(tp_mean_close(v, 12, 2), 0.25f);    // 0 to 2, still by 12
    EXPECT_EQ(tp_mean_close(v, 1, 7), 7.0f);
    EXPECT_EQ(avg_volume_20(v, 30), 205.0f);      // 11 to 30
    EXPECT_EQ(avg_volume_20(v, 5), 7.5f);         // 1 to 5, by 20
    EXPECT_EQ(avg_volume_10(v, 30), 255.0f);      // 21 to 30
    EXPECT_EQ(avg_volume_10(v, 3), 6.0f);         // 1 to 3, by 10

    // The sum runs oldest first in single precision: the small closes after a large one are lost.
    TestWindows order(std::vector<float>{16777216, 1, 1});
    // Above 16777216 neighbouring floats are 2 apart, so adding 1 rounds back to the same number,
    // twice. Summing the newest first would keep the ones and reach 16777218, which is how this
    // line fixes the order.
    EXPECT_EQ(tp_mean_close(order.windows.minute[0], 3, kNewestPosition), f(16777216.0 / 3));
}

// The CCI of p typical prices ending at `end`, window by window.
float reference_cci(const WindowView& v, int p, int end, float if_flat) {
    std::vector<float> tp;
    // The first sum is rounded to float before the third price is added, and the total is rounded
    // again before the division. The order of the columns matters for an exact match.
    for (int q = end - p + 1; q <= end; ++q) tp.push_back(f(double(f(double(v.at(q, 2)) + v.at(q, 3))) + v.at(q, 4)) / 3.0f);
    float sum = 0;
    for (float x : tp) sum = f(double(sum) + x);
    const float m = f(double(sum) / p);
    float spread = 0;
    for (float x : tp) spread = f(double(spread) + std::fabs(f(double(x) - m)));
    const float d = f(double(spread) / p);
    // Without spread the quotient would be zero by zero. The caller supplies the value for that
    // case, because the series carries on its previous value there.
    if (d == 0) return if_flat;
    return f(double(f(double(tp.back()) - m)) / f(0.015 * d));
}

TEST(TurningPointRoutines, CciSeriesIntoTheUpperCells) {
    // Varying bars, then twelve flat ones: a flat stretch repeats the CCI before it.
    std::vector<Bar> bars;
    // The 32 bars take positions 219 to 250: these twenty end at 238 and the flat ones start at
    // 239. A window of nine is therefore wholly flat from position 247 on, and 246 is the last one
    // with spread.
    for (int k = 0; k < 20; ++k) {
        const float c = 100 + float((k * 7) % 11);
        bars.push_back({c, c + float(k % 3), c - float(k % 4), 0, 0, c});
    }
    for (int k = 0; k < 12; ++k) bars.push_back({90, 90, 90, 0, 0, 90});
    TestWindows t(bars);
    const WindowView& v = t.windows.minute[0];
    TurningPointState s;
    // A marker in all cells shows afterwards which ones the routine wrote.
    s.cci_values.fill(-7);
    tp_cci_series(v, s, 9);
    // A window without spread repeats the value before it, the first one cell 0's.
    float before = -7;
    // With p = 9 the first result goes to cell 200 + 9. The loop carries the expected value along
    // as the series does, so a flat window is expected to repeat its neighbour and not to give 0.
    for (int i = 209; i <= kNewestPosition; ++i) {
        const float expected = reference_cci(v, 9, i, before);
        EXPECT_EQ(s.cci_values[size_t(i)], expected) << i;
        before = expected;
    }
    EXPECT_EQ(s.cci_values[209], -7);  // only empty positions
    EXPECT_NE(s.cci_values[246], -7);
    EXPECT_EQ(s.cci_values[247], s.cci_values[246]);  // the flat stretch
    EXPECT_EQ(s.cci_values[kNewestPosition], s.cci_values[246]);
    // Cells 1 to 50 are left out here because the routine uses them as working space; the next
    // test looks at them.
    for (int i = 51; i <= 208; ++i) ASSERT_EQ(s.cci_values[size_t(i)], -7) << i;
    EXPECT_EQ(s.cci_values[0], -7);

    // Three typical prices 1, 2, 3: (3 - 2) / (0.015 x 2/3).
    TestWindows small(std::vector<float>{5, 5, 5, 1, 2, 3});
    // Six bars are the fewest that p = 3 accepts, which is why three bars of 5 come first; they
    // lie outside the last window. The mean there is 2, the mean deviation (1 + 0 + 1) / 3, and
    // the result 1 / 0.01 = 100.
    TurningPointState three;
    tp_cci_series(small.windows.minute[0], three, 3);
    EXPECT_NEAR(three.cci_values[kNewestPosition], 100.0f, 1e-3f);
    EXPECT_EQ(three.cci_values[kNewestPosition], reference_cci(small.windows.minute[0], 3, kNewestPosition, 0));
}

TEST(TurningPointRoutines, FlatWindowsRepeatCellZeroAndTheCopiesStayBelow) {
    TestWindows t(std::vector<float>(250, 100));
    TurningPointState s;
    s.cci_values.fill(-7);
    // Nothing in a flat window produces a value, so this one spreads to all results. That it
    // equals the number of results, 50 - 9 + 1 = 42, is a coincidence: cells 1 to 42 would be the
    // same range with another marker.
    s.cci_values[0] = 42;
    tp_cci_series(t.windows.minute[0], s, 9);
    for (int i = 1; i <= 42; ++i) EXPECT_EQ(s.cci_values[size_t(i)], 42) << i;   // the values in place
    for (int i = 43; i <= 50; ++i) EXPECT_EQ(s.cci_values[size_t(i)], 100) << i; // typical prices
    for (int i = 51; i <= 208; ++i) EXPECT_EQ(s.cci_values[size_t(i)], -7) << i;
    for (int i = 209; i <= kNewestPosition; ++i) EXPECT_EQ(s.cci_values[size_t(i)], 42) << i;
}

TEST(TurningPointRoutines, CciNeedsTwicePBarsAndAPositiveP) {
    struct Case {
        int bars, p;
        bool filled;  // 999 in cells 201 to 250
    };
    // For p = 9 the limit is 18 bars, so 17 and 18 stand on either side of it. A p of zero or less
    // is refused even with a full window.
    for (const Case& c : {Case{17, 9, true}, Case{18, 9, false}, Case{250, 0, true}, Case{250, -3, true}}) {
        TestWindows t(std::vector<float>(size_t(c.bars), 100));
        TurningPointState s;
        s.cci_values.fill(-7);
        tp_cci_series(t.windows.minute[0], s, c.p);
        // Compares two truth values, so the row that is not filled also requires that no cell in
        // this range holds 999.
        for (int i = 201; i <= kNewestPosition; ++i)
            ASSERT_EQ(s.cci_values[size_t(i)] == 999, c.filled) << c.bars << " bars, p " << c.p << ", cell " << i;
        // The filled condition is part of the loop test: when the series is really worked out, the
        // low cells serve as working space and would not keep the marker.
        for (int i = 0; i <= 200 && c.filled; ++i) ASSERT_EQ(s.cci_values[size_t(i)], -7) << i;
    }
}

// ---- the swing tests ----

// Flat bars at 100 with volume 100, the 20- and 10-bar volume means 100, the test position 100.
constexpr int kI = 100;
// One rule of the swing tests. The change is a plain function pointer, so its lambda can capture
// nothing and works only on the bars and state it is handed.
struct SwingCase {
    const char* what;
    void (*change)(FiveMinuteBars&, TurningPointState&);
    bool swing;
};

// On its own this makes a valid top: 20 points between the high and the next close, with volume at
// its means. A row then breaks or bends one condition.
void top_base(FiveMinuteBars& b, TurningPointState&) { b.at(kI).high = 120; }
void bottom_base(FiveMinuteBars& b, TurningPointState&) { b.at(kI).low = 80; }

// Runs the rows against the top or the bottom test. Each row starts from new bars and a new state,
// so the changes do not add up.
void run_swing_cases(bool top, const std::vector<SwingCase>& cases) {
    for (const SwingCase& c : cases) {
        FiveMinuteBars bars(250);
        TurningPointState s;
        // The swing tests take these means from the state and do not work them out from the bars,
        // so a row can set a mean of 50 while the bars keep a volume of 100.
        s.volume_mean20 = s.volume_mean10 = 100;
        (top ? top_base : bottom_base)(bars, s);
        // Comes after the base shape, so that a row can replace the high or low just set, and
        // before the window is built from the bars.
        c.change(bars, s);
        TestWindows t(bars.bars);
        const WindowView& v = t.windows.minute[0];
        EXPECT_EQ(top ? tp_top_test(v, s, kI) : tp_bottom_test(v, s, kI), c.swing) << c.what;
    }
}

TEST(TurningPointRoutines, TopTestRules) {
    using B = FiveMinuteBars;
    using S = TurningPointState;
    // The next volume counts as thin below 67, unless the bar or the one before it traded more
    // than 200. A close of 70 gives a 12-bar mean of (11 x 100 + 70) / 12 = 97.5 and a bound of
    // 72.5, so it is rejected. A large body on the bar before is ignored when that bar's time is
    // 1345.
    run_swing_cases(true, {
        {"a high 20 above the next close", [](B&, S&) {}, true},
        {"the next bar closes above its open", [](B& b, S&) { b.at(kI + 1).close = 100.5f; }, false},
        {"next volume 70: below 0.75 x 100 but not below 0.67 x 100", [](B& b, S&) { b.at(kI + 1).volume = 70; }, true},
        {"next volume 60: a thin confirmation", [](B& b, S&) { b.at(kI + 1).volume = 60; }, false},
        {"thin after a spike above twice the mean", [](B& b, S&) { b.at(kI + 1).volume = 60, b.at(kI).volume = 201; }, true},
        {"thin after a volume of exactly twice the mean", [](B& b, S&) { b.at(kI + 1).volume = 60, b.at(kI).volume = 200; }, false},
        {"thin after a spike on the bar before", [](B& b, S&) { b.at(kI + 1).volume = 60, b.at(kI - 1).volume = 250; }, true},
        {"high exactly 13 above the next close", [](B& b, S&) { b.at(kI).high = 113; }, true},
        {"high 12.5 above it", [](B& b, S&) { b.at(kI).high = 112.5f; }, false},
        {"a body of 37", [](B& b, S&) { b.at(kI).close = 137, b.at(kI).high = 150; }, true},
        {"a body of 37 with the next close above the bar's open",
         [](B& b, S&) {
             b.at(kI).close = 137, b.at(kI).high = 150;
             // The bar still falls, from 101 to 100.5, so the rule on the next bar's direction is
             // met. What rejects the top is the close above the open of 100.
             b.at(kI + 1).open = 101, b.at(kI + 1).close = 100.5f;
         },
         false},
        {"a body of 37 on the bar before", [](B& b, S&) { b.at(kI - 1).close = 137; }, false},
        {"a body of 37 on the day's last bar before", [](B& b, S&) { b.at(kI - 1).close = 137, b.at(kI - 1).time = 1345; }, true},
        {"two bodies of 25", [](B& b, S&) { b.at(kI).close = 125, b.at(kI - 1).close = 125; }, false},
        {"two bodies of 25 after the day's last bar", [](B& b, S&) { b.at(kI).close = 125, b.at(kI - 1).close = 125, b.at(kI - 1).time = 1345; }, true},
        {"a close more than 25 below its 12-bar mean", [](B& b, S&) { b.at(kI).close = 70; }, false},
        {"the mean's bound is 25 below the mean",
         [](B& b, S&) { b.at(kI).close = 73; },  // mean 97.75 - 25 = 72.75
         true},
    });
    // Below position 12 the mean is not consulted.
    FiveMinuteBars bars(250);
    // The twelve bars ending here would start at position 0, before the first bar.
    bars.at(11).high = 120;
    bars.at(11).close = 70;
    TestWindows t(bars.bars);
    TurningPointState s;
    s.volume_mean20 = 100;
    EXPECT_TRUE(tp_top_test(t.windows.minute[0], s, 11));
}

TEST(TurningPointRoutines, BottomTestRules) {
    using B = FiveMinuteBars;
    using S = TurningPointState;
    // With means of 100 and 50 the volume bound is 0.65 x 75 = 48.75. Those rows also give the
    // tested bar a volume of 250, above twice the mean, so that the thin rule does not decide
    // them. A volume of 66 passes the bound of 65 but is thin, being below 67. A close of 130
    // exceeds its mean of 102.5 by more than 25.
    run_swing_cases(false, {
        {"a low 20 below the next close", [](B&, S&) {}, true},
        {"the next bar closes below its open", [](B& b, S&) { b.at(kI + 1).close = 99.5f; }, false},
        {"next volume below 0.65 of the two means' average",
         [](B& b, S& s) { s.volume_mean10 = 50, b.at(kI).volume = 250, b.at(kI + 1).volume = 48; },  // bound 48.75
         false},
        {"next volume just above it", [](B& b, S& s) { s.volume_mean10 = 50, b.at(kI).volume = 250, b.at(kI + 1).volume = 49; }, true},
        {"a thin confirmation", [](B& b, S&) { b.at(kI + 1).volume = 66; }, false},
        {"close exactly 13 above the low", [](B& b, S&) { b.at(kI).low = 87; }, true},
        {"close 12.5 above it", [](B& b, S&) { b.at(kI).low = 87.5f; }, false},
        {"a falling body of 37 with the next close below the bar's open",
         [](B& b, S&) { b.at(kI).open = 137, b.at(kI).high = 137; },
         false},
        {"a falling body of 37 with the next close at the bar's open",
         [](B& b, S&) {
             b.at(kI).open = 137, b.at(kI).high = 137;
             // Replaces the whole bar, so close and open are both 137: it does not fall, and its
             // close is not below the tested bar's open.
             b.at(kI + 1) = {137, 137, 137, 100, 0, 137, 0, 1000};
         },
         true},
        {"a falling body of 37 on the bar before", [](B& b, S&) { b.at(kI - 1).open = 137; }, false},
        {"the same on the day's last bar", [](B& b, S&) { b.at(kI - 1).open = 137, b.at(kI - 1).time = 1345; }, true},
        {"two falling bodies of 25", [](B& b, S&) { b.at(kI).open = 125, b.at(kI - 1).open = 125; }, false},
        {"a close more than 25 above its 12-bar mean", [](B& b, S&) { b.at(kI).close = 130; }, false},
        {"a burst on the confirming bar with a 6-point upper shadow",
         [](B& b, S&) { b.at(kI + 1).volume = 300, b.at(kI + 1).high = 106; },
         false},
        {"the same burst with a shorter shadow", [](B& b, S&) { b.at(kI + 1).volume = 300, b.at(kI + 1).high = 105.5f; }, true},
        {"a shadow of 6 on less than twice the volume", [](B& b, S&) { b.at(kI + 1).volume = 199, b.at(kI + 1).high = 106; }, true},
    });
}

// ---- the signal ----

struct SignalCase {
    const char* what;
    int bars;
    float volume;
    float jump;  // positions 249 and 250 moved to 100 + jump
    int16_t signal;
    // The means the call must leave in the state, whichever signal it returns.
    float mean20, mean10;
};

TEST(TurningPointSignal, ExtremeCciOnTheConfirmingBarAndTheQuietCase) {
    // A single moved bar at the end of a flat window of p bars has a CCI of p / 0.03 in size, so
    // the direction of the jump decides, not its height. The means end at position 248: 17 bars
    // begin at 234, so 15 of them count and 15 x 100 / 20 = 75, while the last ten are complete
    // and give 100.
    const SignalCase cases[] = {
        {"flat bars: no signal", 250, 100, 0, 0, 100, 100},
        {"a jump up on the confirming bar: short", 250, 100, 10, -1, 100, 100},
        {"a drop on the confirming bar: long", 250, 100, -10, 1, 100, 100},
        {"volume mean 450 still counts as quiet", 250, 450, 10, -1, 450, 450},
        {"volume mean above 450: no signal", 250, 451, 10, 0, 451, 451},
        // 17 bars: too few for the CCI, whose cells read 999; the means still divide by 20 and 10.
        {"too few bars for the CCI", 17, 100, 0, -1, 75, 100},
        {"18 bars", 18, 100, 0, 0, 80, 100},
    };
    for (const SignalCase& c : cases) {
        FiveMinuteBars bars(c.bars, 100, c.volume);
        bars.flat(249, 100 + c.jump);
        bars.flat(250, 100 + c.jump);
        TestWindows t(bars.bars);
        TurningPointState s;
        s.cci_values[100] = 5;
        const Result<int16_t> got = turning_point_signal(t.windows, s, 0);
        ASSERT_TRUE(got.ok()) << c.what;
        EXPECT_EQ(*got, c.signal) << c.what;
        EXPECT_EQ(s.volume_mean20, c.mean20) << c.what;
        EXPECT_EQ(s.volume_mean10, c.mean10) << c.what;
        EXPECT_EQ(s.cci_values[100], 5) << c.what << ": a cell below 200 + p is not written";
    }
}

TEST(TurningPointSignal, QuietBarRulesFollowTheTrend) {
    // Closes rising (falling) by 2 a bar: both mean steps are +2 (-2), a rising (falling) class.
    // The test bar 248 is quiet, its close near the 12-bar mean, and the confirming bar reaches
    // 5 beyond it: a long (short) signal. Every later rule needs a swing the bars do not make.
    struct Case {
        const char* what;
        bool rising;
        float extreme_249;  // the high (rising) or low (falling) of the confirming bar
        float volume_248;
        int16_t signal;
    };
    // In the rising rows bar 248 closes at 496 and bar 249 at 498, so a high of 505 clears both by
    // 5. In the falling rows they close at 504 and 502; a low of 502 is just that bar's own price,
    // only 2 under the bar before. The loud row sets 700 against a 20-bar mean of 130.
    const Case cases[] = {
        {"rising: the confirming high 5 above the close", true, 505, 100, 1},
        {"rising, but the test bar is loud", true, 505, 700, 0},
        {"falling: the confirming low 5 below the close", false, 495, 100, -1},
        {"falling, the confirming low not low enough", false, 502, 100, 0},
    };
    for (const Case& c : cases) {
        FiveMinuteBars bars(250);
        for (int p = 1; p <= kNewestPosition; ++p) bars.flat(p, c.rising ? float(2 * p) : float(1000 - 2 * p));
        (c.rising ? bars.at(249).high : bars.at(249).low) = c.extreme_249;
        bars.at(248).volume = c.volume_248;
        TestWindows t(bars.bars);
        TurningPointState s;
        const Result<int16_t> got = turning_point_signal(t.windows, s, 0);
        ASSERT_TRUE(got.ok()) << c.what;
        EXPECT_EQ(*got, c.signal) << c.what;
    }
}

TEST(TurningPointSignal, OffsetsFromZeroTo226) {
    FiveMinuteBars bars(250);
    TestWindows t(bars.bars);
    // These lie just outside both ends of the range, further out, and at the lowest 16-bit value.
    for (int n : {-1, 227, 300, -32768}) {
        TurningPointState s;
        // Shows that a refused offset is turned away before the state is touched.
        s.volume_mean20 = 5;
        const Result<int16_t> got = turning_point_signal(t.windows, s, n);
        ASSERT_FALSE(got.ok()) << n;
        EXPECT_EQ(got.kind(), RunFault::Subscript) << n;
        EXPECT_EQ(s.volume_mean20, 5) << n;
    }
    TurningPointState s;
    // The tested bar is 248 - 226 = 22, whose twenty-bar mean runs from position 3.
    const Result<int16_t> deepest = turning_point_signal(t.windows, s, 226);
    ASSERT_TRUE(deepest.ok());
    EXPECT_EQ(*deepest, 0);
    EXPECT_EQ(s.volume_mean20, 100);  // positions 3 to 22

    // The jump one bar further back is seen with n = 1.
    FiveMinuteBars moved(250);
    // Offset 1 tests bar 247 and confirms on 248, so the jump has to begin there and hold to the
    // newest bar to repeat the earlier short case.
    moved.flat(248, 110);
    moved.flat(249, 110);
    moved.flat(250, 110);
    TestWindows m(moved.bars);
    TurningPointState ms;
    EXPECT_EQ(*turning_point_signal(m.windows, ms, 1), -1);
}

// ---- code 257 ----

TEST(TurningPointCode, OffsetsOfTheTokenInBothRuntimes) {
    FiveMinuteBars bars(250);
    bars.flat(249, 110);
    bars.flat(250, 110);
    TestWindows t(bars.bars);
    struct Case {
        const char* token;
        int n;  // the direct call's offset; -1 a failure of `fault`
        RunFault fault;
    };
    // The fourth character gives the offset, as a digit or a variable letter. A "#", or a letter
    // whose variable holds -1, sends the lookup to the name after the fifth character, where 7.5
    // rounds to 8. The value 250 is a valid integer but beyond 226, so it fails later than "big",
    // which does not fit an integer at all.
    const Case cases[] = {
        {"2570D", 0, {}},
        {"2570E", 0, {}},  // the letter is not read
        {"2579D", 9, {}},
        {"257aD", 2, {}},          // Va 2.5
        {"257#Dup", 8, {}},        // 7.5
        {"257eDup", 8, {}},        // Ve holds -1: the named variable
        {"257#Dnothing", 0, {}},
        {"257#Dn250", -1, RunFault::Subscript},
        {"257#Dbig", -1, RunFault::Overflow},
    };
    for (const Case& c : cases) {
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            Runtimes rts;
            StrategyRuntime& rt = rts.of(kind);
            rt.windows.minute[0] = t.windows.minute[0];
            const Result<float> got = evaluate_operand(rt, u(c.token));
            // A failing row has no direct result to compare with, and -1 must not reach the
            // dereferenced call below.
            if (c.n < 0) {
                EXPECT_TRUE(same_outcome(err(c.fault), got, {})) << c.token;
                continue;
            }
            // The direct call starts from a state of its own. Comparing the means and cells as
            // well as the number shows that the evaluator passes the runtime's own state to the
            // routine.
            TurningPointState fresh;
            const int16_t expected = *turning_point_signal(t.windows, fresh, c.n);
            EXPECT_TRUE(same_outcome(num(expected), got, {})) << c.token;
            EXPECT_EQ(rt.turning_points.volume_mean20, fresh.volume_mean20) << c.token;
            EXPECT_EQ(rt.turning_points.cci_values, fresh.cci_values) << c.token;
        }
    }
    // The table compares the evaluator with the routine, so a change in both would go unnoticed;
    // this line pins the signal itself.
    Runtimes rts;
    rts.main.windows.minute[0] = t.windows.minute[0];
    EXPECT_TRUE(same_outcome(num(-1), evaluate_operand(rts.main, u("2570D")), {}));
}

TEST(TurningPointCode, StateOutlivesTheEvaluationsOfARuntime) {
    Runtimes rts;
    StrategyRuntime& rt = rts.main;
    FiveMinuteBars full(250, 100, 300);
    TestWindows t(full.bars);
    rt.windows.minute[0] = t.windows.minute[0];
    ASSERT_TRUE(evaluate_operand(rt, u("2570D")).ok());
    EXPECT_EQ(rt.turning_points.volume_mean20, 300);
    // A shorter window: the CCI cells become 999, the means are worked out again.
    FiveMinuteBars few(10, 100, 300);
    TestWindows s(few.bars);
    rt.windows.minute[0] = s.windows.minute[0];
    // Lies between the working cells and the results, so it can change only if the state is reset
    // between evaluations.
    rt.turning_points.cci_values[150] = 3;
    ASSERT_TRUE(evaluate_operand(rt, u("2570D")).ok());
    EXPECT_EQ(rt.turning_points.volume_mean20, 120);  // the 8 bars of 229 to 248, by 20
    EXPECT_EQ(rt.turning_points.cci_values[150], 3);
    EXPECT_EQ(rt.turning_points.cci_values[201], 999);
}

}  // namespace
}  // namespace kavo::testing
