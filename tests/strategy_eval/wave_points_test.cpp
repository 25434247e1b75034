// The wave points of a minute window called directly on hand-made bars, and code 282 with its
// "/" arguments through the evaluator of either runtime.

#include "eval_fixture.h"
#include "indicator_window.h"
#include "strategy/eval/expression.h"
#include "strategy/eval/wave_points.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavo::testing {
namespace {

constexpr int kHighs = 1, kLows = 0;

// Fifteen bars at positions 236 to 250. With r = 2 the wave highs lie at 245 (a rising bar) and
// 240, the wave lows at 244 (a falling bar) and at 235, the empty position below the oldest bar.
std::vector<Bar> wave_bars() {
    const float highs[] = {12, 13, 14, 18, 30, 17, 16, 15, 14, 25, 20, 19, 18, 17, 16};
    std::vector<Bar> bars;
    for (float h : highs) {
        const float mid = h - 2;
        bars.push_back({mid, h, h - 4, 100, 0, mid, 0, 1000});
    }
    Bar& rising = bars[245 - 236];
    rising = {23, 25, 19, 777, 0, 20, 0, 1000};
    Bar& falling = bars[244 - 236];
    falling = {7, 14, 6, 444, 0, 13.5f, 0, 1000};
    bars[243 - 236].close = 12;
    return bars;
}

struct WaveCase {
    const char* what;
    int kind, n, r, field;
    float value;
};

TEST(WavePoints, FieldsOfTheNthWaveHighAndLow) {
    TestWindows t(wave_bars());
    const WaveCase cases[] = {
        {"high", kHighs, 1, 2, 1, 25},
        {"low", kHighs, 1, 2, 2, 19},
        {"bars back", kHighs, 1, 2, 3, 5},
        {"volume", kHighs, 1, 2, 4, 777},
        {"upper shadow of a rising bar: high - close", kHighs, 1, 2, 5, 2},
        {"lower shadow of a rising bar: open - low", kHighs, 1, 2, 6, 1},
        {"change", kHighs, 1, 2, 7, 16},
        {"close", kHighs, 1, 2, 8, 23},
        {"open", kHighs, 1, 2, 9, 20},
        {"field 0", kHighs, 1, 2, 0, 0},
        {"field 10", kHighs, 1, 2, 10, 0},
        {"field -1", kHighs, 1, 2, -1, 0},
        {"low's high", kLows, 1, 2, 1, 14},
        {"low's low", kLows, 1, 2, 2, 6},
        {"low's bars back", kLows, 1, 2, 3, 6},
        {"low's volume", kLows, 1, 2, 4, 444},
        {"upper shadow of a falling bar: high - open", kLows, 1, 2, 5, 0.5f},
        {"lower shadow of a falling bar: close - low", kLows, 1, 2, 6, 1},
        {"low's change", kLows, 1, 2, 7, -5},
        {"low's close", kLows, 1, 2, 8, 7},
        {"low's open", kLows, 1, 2, 9, 13.5f},
        {"any kind but 1 looks for lows", 7, 1, 2, 3, 6},
        {"the second high, after skipping r below the first", kHighs, 2, 2, 3, 10},
        {"the second low is the empty position below the oldest bar", kLows, 2, 2, 3, 15},
        {"its high reads 0", kLows, 2, 2, 1, 0},
        {"n beyond the highs found: one below the lowest position scanned", kHighs, 3, 2, 3, 16},
        {"...whose fields read 0", kHighs, 3, 2, 8, 0},
        {"r = 0: every position is a wave point", kHighs, 4, 0, 3, 3},
        {"r = 1", kHighs, 1, 1, 3, 5},  // 249 and 247 have higher neighbours, 246 the higher 245
        {"n = 0 stops at the first position that is no wave point", kHighs, 0, 2, 3, 2},
        {"r beyond the window reads nothing", kHighs, 1, 251, 3, 251},
    };
    for (const WaveCase& c : cases) {
        const Result<float> got = nth_wave_point(t.windows, 0, c.kind, c.n, c.r, c.field);
        ASSERT_TRUE(got.ok()) << c.what << ": " << got.error().toStdString();
        EXPECT_EQ(*got, c.value) << c.what;
    }
}

TEST(WavePoints, EqualNeighboursDoNotDisqualify) {
    // Prices 1, 9, 9, 9, 3, 4 at 245 to 250, r = 1: 248 is a wave high beside the equal 247,
    // and 246, the next candidate after the skip, one beside 247 again.
    TestWindows t(std::vector<float>{1, 9, 9, 9, 3, 4});
    EXPECT_EQ(*nth_wave_point(t.windows, 0, kHighs, 1, 1, 3), 2.0f);
    EXPECT_EQ(*nth_wave_point(t.windows, 0, kHighs, 2, 1, 3), 4.0f);
    // Lows: 249, then 247 between two equal lows.
    EXPECT_EQ(*nth_wave_point(t.windows, 0, kLows, 1, 1, 3), 1.0f);
    EXPECT_EQ(*nth_wave_point(t.windows, 0, kLows, 2, 1, 3), 3.0f);
}

TEST(WavePoints, PositionsOutsideTheWindowFail) {
    TestWindows t(wave_bars());
    // A full window of rising highs has no wave high: the scan reaches position 0.
    std::vector<float> rising;
    for (int k = 1; k <= 250; ++k) rising.push_back(float(k));
    TestWindows full(rising);
    struct Case {
        const char* what;
        const TestWindows& w;
        int slot, kind, n, r, field;
    };
    const Case cases[] = {
        {"r < 0", t, 0, kHighs, 1, -1, 3},
        {"r < 0, field 0", t, 0, kHighs, 1, -2, 0},
        {"r above 250 for a field that reads a position", t, 0, kHighs, 1, 251, 1},
        {"a neighbourhood below position 0", full, 0, kHighs, 1, 3, 0},
        {"the change at position 0", full, 0, kLows, 251, 0, 7},
        {"slot below D", t, -1, kHighs, 1, 2, 1},
        {"slot above M", t, 10, kHighs, 1, 2, 1},
    };
    for (const Case& c : cases) {
        const Result<float> got = nth_wave_point(c.w.windows, c.slot, c.kind, c.n, c.r, c.field);
        ASSERT_FALSE(got.ok()) << c.what;
        EXPECT_EQ(got.kind(), RunFault::Subscript) << c.what;
    }
    // Position 0 itself still reads; it is an empty position.
    EXPECT_EQ(*nth_wave_point(full.windows, 0, kLows, 251, 0, 1), 0.0f);
    EXPECT_EQ(*nth_wave_point(full.windows, 0, kLows, 250, 0, 7), 1.0f);
}

// ---- code 282 ----

struct WavePointCase {
    const char* token;
    Outcome main;
};

TEST(WavePointCode, ArgumentsOfTheToken) {
    TestWindows t(wave_bars());
    TestWindows other(std::vector<float>{1, 9, 1, 1});  // slot M
    const WavePointCase cases[] = {
        {"282高點/1/2/3/D", num(5)},
        {"282高點/1/2/1/D", num(25)},
        {"282低點/1/2/3/D", num(6)},
        {"282/1/2/3/D", num(6)},          // an empty kind word: lows
        {"282高點 /1/2/3/D", num(6)},     // not exactly the word
        {"282高點/Vd/2/3/D", num(10)},    // Vd 2.5: n 2
        {"282高點/Vc/0/3/D", num(3)},     // Vc 3.5: n 4
        {"282高點/1/Va/3/D", num(5)},     // Va 2.5: r 2
        {"282高點/1/Vz/3/D", num(10)},    // Vz 5: 245 lies within 5 of the higher 240
        {"282高點/1.5/2.5/3/D", num(10)}, // halves to even: n 2, r 2
        {"282高點/a#/0/3/D", num(9)},     // the named a holds 10: position 241
        {"282高點/nothing#/2/3/D", num(2)},  // 0: stops at the first non-wave position
        {"282高點/1/2/3xyz/D", num(5)},   // the field's first character
        {"282高點/1/2/0/D", num(0)},
        {"282高點/1/1/3/M", num(2)},
        {"282高點/1/2/3/Dxyz", num(5)},   // the letter's first character
        {"282高點/x/2/3/D", err(RunFault::TypeMismatch)},
        {"282高點//2/3/D", err(RunFault::TypeMismatch)},
        {"282高點/1/2/x/D", err(RunFault::TypeMismatch)},
        {"282高點/1/2//D", err(RunFault::TypeMismatch)},
        {"282高點/V/2/3/D", err(RunFault::InvalidArgument)},
        {"282高點/V!/2/3/D", err(RunFault::Subscript)},
        {"282高點/big#/2/3/D", err(RunFault::Overflow)},  // 40000 is no 16-bit number
        {"282高點/1/-1/3/D", err(RunFault::Subscript)},
        {"282高點/1/2/3/N", err(RunFault::Subscript)},
        {"282高點/1/2/3/C", err(RunFault::Subscript)},
        {"282高點/1/2/3/", err(RunFault::InvalidArgument)},
        {"282高點/1/2/3", err(RunFault::InvalidArgument)},  // the entry after the last is emptied
    };
    for (const WavePointCase& c : cases) {
        Runtimes rts;
        rts.main.windows.minute[0] = t.windows.minute[0];
        rts.main.windows.minute[9] = other.windows.minute[0];
        EXPECT_TRUE(same_outcome(c.main, evaluate_operand(rts.main, u(c.token)), {})) << c.token;
        // The back-test has no wave points: its value function gives 0 and splits nothing.
        rts.backtest.windows.minute[0] = t.windows.minute[0];
        rts.backtest.arg_list[1] = u("kept");
        EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rts.backtest, u(c.token)), {})) << c.token;
        EXPECT_EQ(rts.backtest.arg_list[1], u("kept")) << c.token;
    }
}

TEST(WavePointCode, SplitsIntoTheArgumentList) {
    Runtimes rts;
    TestWindows t(wave_bars());
    rts.main.windows.minute[0] = t.windows.minute[0];
    rts.main.arg_list[6] = u("old");
    rts.main.arg_list[7] = u("older");
    ASSERT_TRUE(evaluate_operand(rts.main, u("282高點/1/2/3/D")).ok());
    const QStringList pieces{u("高點"), u("1"), u("2"), u("3"), u("D"), QString(), u("older")};
    for (int i = 0; i < pieces.size(); ++i) EXPECT_EQ(rts.main.arg_list[size_t(i + 1)], pieces[i]) << i + 1;
}

TEST(WavePointCode, TheBackTestExpressionEndsAtTheCode) {
    TestWindows t(wave_bars());
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        Runtimes rts;
        StrategyRuntime& rt = rts.of(kind);
        rt.windows.minute[0] = t.windows.minute[0];
        Evaluator evaluator(rt);
        const Result<float> got = evaluator.evaluate(expr("1 + @282高點/1/2/3/D"));
        EXPECT_TRUE(same_outcome(num(kind == RuntimeKind::Main ? 6.0f : kNoValue), got, {}));
    }
}

}  // namespace
}  // namespace kavo::testing
