// The price of a line drawn on the chart (273) through evaluate_operand with real tokens: the main
// runtime reads the drawn lines, the back-test has none.

#include "eval_fixture.h"

#include "strategy/eval/expression.h"

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

// Four lines, evaluated at bar 120. Line 5 holds a line too, but lies beyond the count.
void draw_lines(StrategyRuntime& rt) {
    DrawnLines& d = rt.drawn_lines;
    d.lines[1] = {0, 100, 7000, 110, 7100};
    d.lines[2] = {0, 105, 7000, 105, 7200};  // vertical
    d.lines[3] = {1, 110, 7100, 100, 7000};  // line 1 with its points swapped, of another kind
    d.lines[4] = {0, 100, 7100, 110, 7000};  // falling
    d.lines[5] = {0, 100, 7000, 110, 7100};
    d.count = 4;
    rt.evaluated_bar = 120;
    VariableStore& v = rt.variables;
    v.numeric[19] = 5;     // Vt
    v.numeric[20] = 50;    // Vu
    v.numeric[21] = 3.4f;  // Vv
    v.numeric[22] = 2.5f;  // Vw
    v.numeric[23] = 51;    // Vx
    v.numeric[24] = -1;    // Vy
    (void)v.assign_named(u("ten"), 10);
    (void)v.assign_named(u("back"), 30);
}

struct DrawnLineCase {
    const char* token;
    Outcome main;
};

TEST(DrawnLine, PriceOfTheLineAtTheBar) {
    const DrawnLineCase cases[] = {
        {"27301", num(7200)},  // 7000 + 10 x 20
        {"27302", num(0)},
        {"27303", num(7200)},
        {"27304", num(6900)},
        {"27305", num(0)},  // beyond the count
        {"27300", num(0)},
        {"27321", num(7180)},         // two bars back
        {"273c1", num(7160)},         // Vc 3.5, to even 4 bars back
        {"273#1ten", num(7100)},      // a declared offset
        {"273#1nobody", num(7200)},   // no such name: 0 bars back
        {"273e1ten", num(7100)},      // Ve -1 stands for a declared offset too
        {"273#4back", num(7200)},     // bar 90: the line goes on before its first point
        {"2730v", num(7200)},         // Vv 3.4: line 3
        {"2730w", num(0)},            // Vw 2.5: line 2
        {"2730t", num(0)},            // Vt 5
        {"2730u", num(0)},            // Vu 50, the last line there can be
        {"2730~", num(0)},            // slot 29 holds 0
        {"2730x", err(RunFault::Subscript)},  // 51
        {"2730y", err(RunFault::Subscript)},  // -1
        {"2730Z", err(RunFault::Subscript)},
        {"2730!", err(RunFault::Subscript)},
        {"2730", err(RunFault::InvalidArgument)},
    };
    for (const DrawnLineCase& c : cases) {
        Runtimes rts;
        draw_lines(rts.main);
        EXPECT_TRUE(same_outcome(c.main, evaluate_operand(rts.main, u(c.token)), {})) << c.token;
        // The back-test's value function has no drawn lines.
        draw_lines(rts.backtest);
        EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rts.backtest, u(c.token)), {})) << c.token;
    }
}

TEST(DrawnLine, NoLinesDrawnGivesZero) {
    Runtimes rts;
    rts.main.evaluated_bar = 120;
    for (const char* token : {"27300", "27301", "27309", "2730a"})
        EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rts.main, u(token)), {})) << token;
}

TEST(DrawnLine, TheBackTestExpressionEndsAtTheCode) {
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        Runtimes rts;
        StrategyRuntime& rt = rts.of(kind);
        draw_lines(rt);
        Evaluator evaluator(rt);
        const Result<float> got = evaluator.evaluate(expr("1 + @27301"));
        EXPECT_TRUE(same_outcome(num(kind == RuntimeKind::Main ? 7201.0f : kNoValue), got, {}));
    }
}

}  // namespace
}  // namespace kavo::testing
