// Tokens whose layout only the codec of their family reads right: each pinned with what a reader
// taking the characters by hand would get and what the evaluator reads through the codec.

#include "strategy/eval/value_functions.h"

#include "eval_fixture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

// The fixture's D window: closes 101 to 120, volumes 1001 to 1020; day foreign nets 10 to 50.
// History: Va held 10 + j, j bars back; the named variable "longname" holds 3.
TEST(PayloadReadings, TokensTheCodecReadsByItsLayout) {
    struct Case {
        const char* token;
        Outcome misread;
        Outcome read;
    };
    const Case cases[] = {
        // An indicator's fields end at the first "[": a short field right before the names reads
        // its number, not the fall-back 1 (80 bars are more than the window holds).
        {"059#D80[變數1", num(1020), num(0)},
        {"059#D10[變數1", num(1020), num(1016)},  // 1015.5 to even
        // A variable right before the names names it, not "[".
        {"060#DVc[abc", err(kSubscript), num(118.5f)},  // Vc 3.5 rounds to 4
        {"2090D1Va[x", err(kSubscript), num(100)},      // the money flow's bar count alike
        // The EMA flag stands before the names: a "1" after "[" is a name.
        {"060#D10[1", num(120), num(115.5f)},  // misread: the EMA of the fall-back 1
        // fn::InstitutionalRange's days are ten characters, not five.
        {"054外資0000003", num(0), num(120)},
        {"054外資123456", num(150), err(RunFault::Overflow)},
        // fn::HistoryVariable holds a declared position and a declared variable of 20 characters
        // each; ten cut "_longname#Va" before its variable, which then read as S10$.
        {"260_longname#Va", both(0, u("~")), num(13)},
    };
    for (const Case& c : cases) {
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            Runtimes rts;
            StrategyRuntime& rt = rts.of(kind);
            (void)rt.variables.assign_named(u("longname"), 3);
            for (int j = 5; j >= 0; --j) {
                rt.history.shift(rt.variables.named_count);
                rt.history.record_numeric(0, 10.0f + j);
            }
            const Result<float> got = evaluate_operand(rt, u(c.token));
            EXPECT_TRUE(same_outcome(c.read, got, rt.function_text)) << c.token << " misread as " << describe(c.misread);
        }
    }
}

}  // namespace
}  // namespace kavo::testing
