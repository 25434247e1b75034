// The text functions on S1$..S10$ and the functions of one variable, through the value functions
// as the evaluator calls them.

#include "eval_fixture.h"

#include <cmath>

namespace kavo::testing {
namespace {

// One token, evaluated on its own. After an expected fault the text is not compared, so those rows
// leave it at its default. A text beginning with "!" marks a function that returns a number,
// whereas an empty text is a real expectation.
struct TextCase {
    const char* token;
    Outcome outcome;        // the value, or the fault
    const char* text = "";  // what function_text holds after a text function
};

// Each row gets new runtimes, once per kind, so nothing that one token leaves in function_text or
// arg_list can help the next. The setup must run before the token is evaluated, because the tokens
// read the variables it fills.
void expect_text_cases(const std::vector<TextCase>& cases, const std::function<void(StrategyRuntime&)>& setup) {
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const TextCase& c : cases) {
            Runtimes rts;
            StrategyRuntime& rt = rts.of(kind);
            setup(rt);
            // A text function has to overwrite this marker. Without it, a row expecting "" could
            // pass although the function never stored its result.
            rt.function_text = u("left over");
            const Result<float> got = evaluate_operand(rt, u(c.token));
            EXPECT_TRUE(same_outcome(c.outcome, got, {})) << c.token;
            if (got.ok() && !c.outcome.failed && *c.text != '!') {
                EXPECT_EQ(rt.function_text, u(c.text)) << c.token;
            }
        }
    }
}

// The digits after the three-digit code pick a variable counted from zero: 101 and 301 both reach
// text[1], which is S2$, so 225301/2 cuts "abc" to "ab". A name such as &S10$ counts from one and
// reaches text[9].
TEST(TextFunctions, CutSearchAndMeasureTextVariables) {
    // S1$ "12", S2$ "abc" (fixture), S3$ empty, S4$ "  a b  ", S5$ four Chinese characters,
    // S10$ "bc"; Va 2.5, Vc 3.5.
    auto setup = [](StrategyRuntime& rt) {
        rt.variables.text[3] = u("  a b  ");
        rt.variables.text[4] = u("台指期貨");
        rt.variables.text[9] = u("bc");
        // The tab lies inside the text, so 229105 must return it unchanged; of these texts only
        // S4$ has outer blanks to lose.
        rt.variables.text[5] = u("ab\tc");
    };
    const char* keep = "!";  // a number: function_text is not looked at
    // Starts count from one. 227301/2/9 begins at the "b" of "abc" and stops where the text ends,
    // a start of 7 gives an empty text, and 0 is a fault. 228301/3/b begins after the only "b" and
    // so finds nothing.
    expect_text_cases(
        {
            {"224101", num(3), keep},
            {"224102", num(0), keep},
            {"224104", num(4), keep},
            {"224099", err(RunFault::Subscript)},
            {"224110", err(RunFault::Subscript)},
            {"224abc", err(RunFault::TypeMismatch)},
            {"225301/2", num(0), "ab"},
            {"225301/0", num(0), ""},
            {"225301/10", num(0), "abc"},
            {"225301/Va", num(0), "ab"},  // 2.5 to even
            {"225301/Vc", num(0), "abc"},  // 3.5 to even: 4
            {"225301/-1", err(RunFault::InvalidArgument)},
            {"225310/1", err(RunFault::Subscript)},
            {"225301/x", err(RunFault::TypeMismatch)},
            {"226301/2", num(0), "bc"},
            {"226304/3", num(0), "指期貨"},
            {"227301/2/1", num(0), "b"},
            {"227301/2/9", num(0), "bc"},
            {"227301/7/2", num(0), ""},
            {"227301/0/1", err(RunFault::InvalidArgument)},
            {"227301/1/-1", err(RunFault::InvalidArgument)},
            {"228301/1/b", num(2), keep},
            {"228301/3/b", num(0), keep},
            {"228301/4/a", num(0), keep},   // a start past the end
            {"228301/1/B", num(0), keep},
            {"228301/1/&S10$", num(2), keep},
            {"228309/1/&S2$", num(0), keep},
            {"228309/1/c", num(2), keep},
            {"228301/1/&S0$", err(RunFault::Subscript)},
            {"228301/0/b", err(RunFault::InvalidArgument)},
            {"229103", num(0), "a b"},
            {"229105", num(0), "ab\tc"},
            {"230Va", num(0), "  "},
            {"2303", num(0), "   "},
            {"230up#", num(0), "        "},  // 7.5 to even: 8
            {"230-1", err(RunFault::InvalidArgument)},
            {"231Va", num(0), "2.5"},
            {"231abc", num(0), "abc"},
            {"231price#", num(0), "100"},
            {"231V!", err(RunFault::Subscript)},
            {"23212.5", num(12.5f), keep},
            {"232abc", num(0), keep},
            {"232S1$", num(12), keep},
            {"232S2$", err(RunFault::TypeMismatch)},
            {"232up#", num(7.5f), keep},
        },
        setup);
}

TEST(TextFunctions, ListArgumentsStayInTheArgumentList) {
    Runtimes rts;
    ASSERT_TRUE(evaluate_operand(rts.main, u("227301/2/1")).ok());
    // Entry 1 is the first argument without the code 227, which puts the start in entry 2 and the
    // length in entry 3. Entry 4 is empty because the main runtime blanks the entry after the last
    // argument.
    EXPECT_EQ(rts.main.arg_list[1], u("301"));
    EXPECT_EQ(rts.main.arg_list[3], u("1"));
    EXPECT_TRUE(rts.main.arg_list[4].isEmpty());
}

TEST(TextFunctions, ATextResultReachesTheExpression) {
    Runtimes rts;
    StrategyRuntime& rt = rts.main;
    Evaluator evaluator(rt);
    // The number a text function returns is 0, so the comparison must take "ab" from the stored
    // text. Truth is checked only as a value other than zero.
    const Result<float> same = evaluator.evaluate(DecodedExpression::decode(expr("@225301/2 = \"ab\""), rt.kind));
    ASSERT_TRUE(same.ok()) << same.error().toStdString();
    EXPECT_NE(*same, 0.0f);
    const Result<float> text = evaluator.evaluate(DecodedExpression::decode(expr("@226301/2"), rt.kind));
    ASSERT_TRUE(text.ok());
    // An expression that ends in a text leaves it here with a caret in front.
    EXPECT_EQ(rt.string_result, u("^bc"));
}

// The variable is counted from zero after the code: 100 is Va and 125 is Vz, while 099 and 131
// fall outside. The exponential of 100 is about 2.7e43, above the largest float of about 3.4e38,
// hence the overflow.
TEST(MathFunctions, OfOneVariable) {
    // Va 2.5, Vb -3.5, Ve -1, Vz 5 (fixture); Vy 0 and the named price 100.
    const struct {
        const char* token;
        Outcome outcome;
    } cases[] = {
        {"130100", num(float(std::sqrt(2.5)))},
        {"130101", err(RunFault::InvalidArgument)},
        {"130price#", num(10)},
        {"130nothing#", num(0)},
        {"131101", num(-1)},
        {"131124", num(0)},
        {"131125", num(1)},
        {"132nothing#", num(1)},
        {"132125", num(float(std::exp(5.0)))},
        {"132price#", err(RunFault::Overflow)},
        {"133104", err(RunFault::InvalidArgument)},
        {"133124", err(RunFault::InvalidArgument)},
        {"133125", num(float(std::log(5.0)))},
        {"134100", num(float(std::sin(2.5)))},
        {"135100", num(float(std::cos(2.5)))},
        {"136100", num(float(std::tan(2.5)))},
        {"137101", num(float(std::atan(-3.5)))},
        {"130099", err(RunFault::Subscript)},
        {"130131", err(RunFault::Subscript)},
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const auto& c : cases) {
            Runtimes rts;
            StrategyRuntime& rt = rts.of(kind);
            // Index 24 is Vy. The zero is the edge where 131124 gives 0 and 133124 is refused.
            rt.variables.numeric[24] = 0;
            EXPECT_TRUE(same_outcome(c.outcome, evaluate_operand(rt, u(c.token)), {})) << c.token;
        }
    }
}

}  // namespace
}  // namespace kavo::testing
