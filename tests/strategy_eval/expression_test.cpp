#include "strategy/eval/expression.h"

#include "common/basic_number.h"
#include "eval_fixture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

constexpr RunFault kMismatch = RunFault::TypeMismatch;

struct ExpressionCase {
    const char* words;
    Outcome main;
    Outcome backtest;
};

void run_expressions(const std::vector<ExpressionCase>& cases) {
    for (const ExpressionCase& c : cases) {
        Runtimes rts;
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            StrategyRuntime& rt = rts.of(kind);
            rt.string_result = u("before");
            Evaluator evaluator(rt);
            const Result<float> got = evaluator.evaluate(expr(c.words));
            const Outcome& expected = kind == RuntimeKind::Main ? c.main : c.backtest;
            // A failed evaluation leaves the previous text.
            const QString text = got.ok() ? rt.string_result : QString();
            EXPECT_TRUE(same_outcome(expected, got, text))
                << c.words << (kind == RuntimeKind::Main ? " (main)" : " (back-test)");
            if (!got.ok()) {
                EXPECT_EQ(rt.string_result, u("before")) << c.words;
            }
        }
    }
}

TEST(Expression, OperatorsLevelsAndNumbers) {
    const float no_value_plus_5 = float(double(kNoValue) + 5);
    run_expressions({
        {"1 + 2 * 3", num(7), num(7)},
        {"2 ^ 3 ^ 2", num(64), num(64)},
        {"2 * 3 ^ 2", num(18), num(18)},
        {"-2 ^ 3", num(-8), num(-8)},
        {"2 ^ 2.9", num(4), num(4)},
        {"2 ^ -1", num(0.5f), num(0.5f)},
        {"0 ^ -1", err(RunFault::DivisionByZero), err(RunFault::DivisionByZero)},
        {"10 - 2 - 3", num(5), num(5)},
        {"7 \\ 2", num(3), num(3)},
        {"-7 \\ 2", num(-3), num(-3)},
        {"-7 Mod 2", num(-1), num(-1)},
        {"7 Mod -2", num(1), num(1)},
        {"2.5 \\ 1", num(2), num(2)},
        {"3.5 \\ 1", num(4), num(4)},
        {"7 Mod 0", err(RunFault::DivisionByZero), err(RunFault::DivisionByZero)},
        {"7 \\ 0.4", err(RunFault::DivisionByZero), err(RunFault::DivisionByZero)},
        {"1E+10 \\ 1", err(RunFault::Overflow), err(RunFault::Overflow)},
        {"1 / 3", num(1.0f / 3.0f), num(1.0f / 3.0f)},
        {"0.1 + 0.2", num(0.3f), num(0.3f)},
        // The operand's text has 7 digits: 16777216 reads back as 16777220.
        {"16777217 + 0", num(16777220), num(16777220)},
        {"3E+38 * 10", err(RunFault::Overflow), err(RunFault::Overflow)},
        {"Not 0 And 1", num(1), num(1)},
        {"Not 1 + 1", num(0), num(0)},
        {"Not ( 0 )", num(1), num(1)},
        {"1 < 2 = 1", num(1), num(1)},
        {"3 > 2 > 1", num(0), num(0)},
        {"1 Or 0 And 0", num(1), num(1)},
        {"1 Xor 1 Or 1", num(0), num(0)},
        {"1 Xor 0", num(1), num(1)},
        {"1 Xor 1", num(0), num(0)},
        {"0 Xor 0", num(0), num(0)},
        {"-1 Xor -1", num(1), num(1)},
        {"Va Vb", num(2.5f), num(2.5f)},
        {"#price * 2", num(200), num(200)},
        {"#nothing + 1", num(1), num(1)},
        {"( 2 + 3 ) * ( 4 - 1 )", num(15), num(15)},
        {"( ( 1 + 2 ) * 3 )", num(9), num(9)},
        {"Va / 0 + 5", num(kNoValue), num(kNoValue)},
        {"( Va / 0 ) + 5", num(no_value_plus_5), num(no_value_plus_5)},
        {"1 / 0 * 2", num(kNoValue), num(kNoValue)},
        {"( 1 / 0 ) * 2", num(float(double(kNoValue) * 2)), num(float(double(kNoValue) * 2))},
    });
}

TEST(Expression, TextsAndTheTextRegister) {
    run_expressions({
        {"\"abc\" = \"abc\"", num(1), num(1)},
        {"\"abc\" = \"abd\"", num(0), num(0)},
        {"\"abc\" < \"abd\"", num(1), err(kMismatch)},
        {"\"ab\" < \"abc\"", num(1), err(kMismatch)},
        {"\"abc\" > 1", num(1), err(kMismatch)},
        {"S1$ = \"12\"", num(1), num(1)},
        // Compared as numbers, but the register's text is the result.
        {"S1$ = 12", txt(u("12")), txt(u("12"))},
        {"S1$ > 5", txt(u("12")), txt(u("12"))},
        {"S2$ > 5", num(1), err(kMismatch)},
        {"S1$ + 1", txt(u("12")), txt(u("12"))},
        {"S1$ * 2", txt(u("12")), txt(u("12"))},
        {"S2$ * 2", err(kMismatch), err(kMismatch)},
        {"S2$", txt(u("abc")), txt(u("abc"))},
        {"\"abc\"", txt(u("^^abc")), txt(u("^^abc"))},
        {"\"abc\" + 5", txt(u("^^^abc5")), txt(u("^^^abc5"))},
        // A folded text group is a literal again: one more marker each time.
        {"( \"a\" ) + 1", txt(u("^^^^^a1")), txt(u("^^^^^a1"))},
        {"( S1$ ) + 1", txt(u("^^^121")), txt(u("^^^121"))},
        // An operator read as an operand is its symbol.
        {"1 + + 2", txt(u("^1+")), txt(u("^1+"))},
        {"P1", num(10), num(kNoValue)},
        {"P2 + 1", txt(u("^x1")), num(kNoValue)},
        {"P9", err(RunFault::Subscript), num(kNoValue)},
        {"@326", err(RunFault::Subscript), num(kNoValue)},
        {"@326２", err(RunFault::Subscript), num(kNoValue)},  // only "0" to "9" number a parameter here
        {"\"abc\" ( 1", txt(u("^^abc")), both(kNoValue, u("^^abc"))},
    });
}

TEST(Expression, MalformedLists) {
    run_expressions({
        {"", err(kMismatch), err(kMismatch)},
        {"- 5", err(kMismatch), err(kMismatch)},
        {"= 5", err(kMismatch), err(kMismatch)},
        {"Not", err(kMismatch), err(kMismatch)},
        {"1 +", err(kMismatch), err(kMismatch)},
        // An operator last reads what moving down left behind the end.
        {"1 + 2 -", num(1), num(1)},
        {"( )", err(kMismatch), err(kMismatch)},
        {"( 1 + 2", num(0), num(kNoValue)},
        {"5 ) 7", num(7), num(7)},
        {") 7", err(kMismatch), err(kMismatch)},
        {"@999 + 1", num(0), num(kNoValue)},
        {"1 + @999", num(0), num(kNoValue)},
        {"@017 Va", num(0), num(kNoValue)},
        {"@", err(kMismatch), err(kMismatch)},
        // Tokens after an unlisted code are never evaluated.
        {"@999 @025abc", num(0), num(kNoValue)},
        {"@273", err(RunFault::InvalidArgument), num(kNoValue)},  // a drawn line without its number
        {"@130099 + 1", err(RunFault::Subscript), err(RunFault::Subscript)},  // Sqr of no variable
        // An array cell whose array field "0D" is no number.
        {"@1910D", err(kMismatch), err(kMismatch)},
        {"@225abc", err(kMismatch), err(kMismatch)},  // "abc" names no text variable
        {"@128x", err(kMismatch), err(kMismatch)},  // no item number
        {"@260", err(kMismatch), err(kMismatch)},  // no bars-back digit
    });
}

TEST(Expression, RangeLengthAndLongLiterals) {
    Runtimes rts;
    Evaluator evaluator(rts.main);
    QStringList zeros = expr("Not ( 0");
    for (int i = 0; i < 98; ++i) zeros << expr("+ 0");
    zeros << expr(")");
    ASSERT_EQ(zeros.size(), 200);
    EXPECT_TRUE(same_outcome(num(1), evaluator.evaluate(zeros), rts.main.string_result));
    QStringList ones = expr("1");
    for (int i = 0; i < 100; ++i) ones << expr("+ 1");
    ASSERT_EQ(ones.size(), 201);
    EXPECT_TRUE(same_outcome(err(RunFault::Subscript), evaluator.evaluate(ones), {}));

    const QString long_text(150, u'x');
    ASSERT_TRUE(evaluator.evaluate(QStringList{u("223^") + long_text}).ok());
    EXPECT_EQ(rts.main.string_result, u("^^") + long_text.left(99));
    // Folding makes the group a literal again, whose marker takes one more character.
    ASSERT_TRUE(evaluator.evaluate(QStringList{u("006"), u("223^") + long_text, u("007")}).ok());
    EXPECT_EQ(rts.main.string_result, u("^^^^") + long_text.left(97));
}

TEST(Expression, DecodedOnceEvaluatesEveryBar) {
    Runtimes rts;
    Evaluator evaluator(rts.main);
    const DecodedExpression x = DecodedExpression::decode(expr("Va * 2 + @0340D"), RuntimeKind::Main);
    for (float v : {1.0f, 2.5f, -4.0f}) {
        rts.main.variables.numeric[0] = v;
        EXPECT_TRUE(same_outcome(num(v * 2 + 120), evaluator.evaluate(x), rts.main.string_result));
    }
    // An expression decoded for one runtime does not run in the other.
    Evaluator backtest(rts.backtest);
    EXPECT_TRUE(same_outcome(err(RunFault::InvalidArgument), backtest.evaluate(x), {}));
    EXPECT_TRUE(same_outcome(err(kMismatch), evaluator.evaluate(DecodedExpression()), {}));
}

TEST(Expression, ValueFunctionsRunInTokenOrderBeforeTheOperators) {
    // The first Max splits its names and the Min after it, without "[", reads them; a group
    // runs before the rest of its line, so there the Min finds no names.
    Runtimes rts;
    Evaluator evaluator(rts.main);
    EXPECT_TRUE(same_outcome(num(15), evaluator.evaluate(expr("@096##[up# + @097##")), rts.main.string_result));
    rts.main.argument_parts = {};
    EXPECT_TRUE(same_outcome(err(RunFault::InvalidArgument), evaluator.evaluate(expr("( @097## ) + @096##[up#")), {}));
    // And and Or evaluate both sides.
    EXPECT_TRUE(same_outcome(err(RunFault::Subscript), evaluator.evaluate(expr("0 And @130099")), {}));
}

}  // namespace
}  // namespace kavo::testing
