// The decoded evaluator against the plain reading of the algorithm, on generated expressions.
#include "eval_fixture.h"
#include "reference_evaluator.h"

#include "common/basic_number.h"
#include "strategy/eval/expression.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <limits>
#include <random>

namespace kavo::testing {
namespace {

const QStringList& token_pool() {
    // Built on the first call and shared from then on. A word listed twice is drawn twice as
    // often, because the lists are filled by an even draw over the positions.
    static const QStringList pool = [] {
        QStringList p;
        const char* const words[] = {
            // numbers, among them texts that do not survive seven digits
            "0", "1", "2", "3", "-1", "-7", "0.5", "2.5", "0.1", "100", "1E+10", "16777217", "12345.678", "1E-07",
            "3E+38", "65536",
            // operators, twice as often
            "+", "-", "*", "/", "\\", "Mod", "^", "=", ">", ">=", "<", "<=", "<>", "Not", "And", "Or", "Xor",
            "+", "-", "*", "/", "\\", "Mod", "^", "=", ">", ">=", "<", "<=", "<>", "Not", "And", "Or", "Xor",
            "(", "(", "(", ")", ")", ")",
            "Va", "Vb", "Vc", "Vg", "Vh", "Vz", "S1$", "S2$", "S3$", "S4$", "S5$",
            "#price", "#up", "#nothing", "\"abc\"", "\"12\"", "\"\"", "\"1e39\"", "P1", "P2", "P3", "P9",
            "@0340D", "@0313D", "@037cD", "@034#Dn251", "@034#Dn250", "@0340N", "@0360E", "@0350M", "@0380A",
            "@054外資3", "@0550D", "@096##[up#", "@097##", "@0960002", "@098101", "@0291061", "@028107",
            "@017", "@999", "@326", "@273", "@0590D010", "@025abc", "@02512.5", "@",
        };
        for (const char* w : words) p << expr(w).value(0, QString());
        // Added by hand as a token of 124 characters, far longer than the words in the table.
        p << (QStringLiteral("223^") + QString(120, u'y'));
        return p;
    }();
    return pool;
}

// Operands joined by operators, with groups: mostly lists that evaluate to the end.
QStringList well_formed(std::mt19937& random) {
    static const QStringList operands = expr("0 1 2 3 -1 0.5 2.5 0.1 100 16777217 12345.678 1E-07 65536 Va Vb Vc Vg Vz "
                                             "S1$ S5$ #price #up \"abc\" \"12\" P1 @0340D @0313D @037cD @0360E "
                                             "@0350M @0380A @054外資3 @0960002 @098101 @0291061");
    // Repeats weight the choice: + and - stand here three times, * and / twice and the others
    // once.
    static const QStringList operators = expr("+ - * / \\ Mod ^ = > >= < <= <> And Or Xor + - * / + -");
    return random_expression(random, operands, operators, 6, 10);
}

// Called for both runtimes with the same `va` before each expression, so that neither reading
// starts from different variables. The texts are chosen for conversion: an empty one, 1e39, which
// is beyond the largest single of about 3.4e38, and a 7 between blanks.
void prepare(StrategyRuntime& rt, float va) {
    rt.variables.numeric[0] = va;
    rt.variables.text[2] = QString();
    rt.variables.text[3] = QStringLiteral("1e39");
    rt.variables.text[4] = QStringLiteral(" 7 ");
    rt.variables.parameters[2] = QString();
}

// A success counts as a text only if the string result is not empty, so an expression that gives
// an empty text is counted among the values.
struct Outcomes {
    int values = 0;
    int texts = 0;
    int faults = 0;
};

// 30000 generated expressions in each runtime, the fast and the plain reading side by side. With
// `odd_bars` the newest five-minute open and close are also no number, beyond the range or tiny.
void compare_generated(uint32_t seed, bool odd_bars, std::array<Outcomes, 2>& out) {
    const QStringList& pool = token_pool();
    // An infinity in a variable is no number to the texts: numeric lists then take the general way.
    const float va_values[] = {2.5f, 0.0f, -0.0f, -1.5f, 1e-3f, 123456.7f, 3e38f, std::numeric_limits<float>::infinity()};
    const float bar_values[] = {120.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                3e38f, std::numeric_limits<float>::quiet_NaN(), 1e-40f};
    // One generator runs on through both runtimes, so they see different expressions, while a
    // fixed seed repeats the whole sequence on each run.
    std::mt19937 random(seed);
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        // Evaluation writes its string result and argument parts into the runtime, so each reading
        // needs a set of its own for these to be compared.
        Runtimes fast_rts;
        Runtimes plain_rts;
        StrategyRuntime& fast_rt = fast_rts.of(kind);
        StrategyRuntime& plain_rt = plain_rts.of(kind);
        // Both evaluators live through all 30000 expressions, so anything one of them carries over
        // from an earlier list would show as a difference.
        Evaluator fast(fast_rt);
        ReferenceEvaluator plain(plain_rt);
        Outcomes& counted = out[kind == RuntimeKind::Main ? 0 : 1];
        for (int i = 0; i < 30000; ++i) {
            const float va = va_values[random() % std::size(va_values)];
            prepare(fast_rt, va);
            prepare(plain_rt, va);
            if (odd_bars) {
                const float v = bar_values[random() % std::size(bar_values)];
                // The value is drawn once and put into both runtimes; drawing inside this loop
                // would give the two readings different bars.
                for (StrategyRuntime* r : {&fast_rt, &plain_rt}) {
                    r->windows.minute_bars[0].back()[kBarOpen] = v;
                    r->windows.minute_bars[0].back()[kBarClose] = v;
                }
            }
            QStringList tokens;
            if (i % 2 == 0) {
                tokens = well_formed(random);
            } else {
                // Lengths run from 0 to 23, so the empty list is tried too. Tokens are drawn
                // without regard to grammar, which brings unmatched brackets, operands side by
                // side and operators with nothing to work on.
                const int length = int(random() % 24);
                for (int t = 0; t < length; ++t) tokens << pool[int(random() % pool.size())];
            }

            const Result<float> a = fast.evaluate(tokens);
            const Result<float> b = plain.evaluate_expression(tokens);
            const std::string shown = (QStringLiteral("[") + tokens.join(QStringLiteral("] [")) + QStringLiteral("]")).toStdString();
            ASSERT_EQ(a.ok(), b.ok()) << shown << "\n" << (a.ok() ? b.error() : a.error()).toStdString();
            if (a.ok()) {
                // Bits are compared instead of values, so 0 and -0 count as different and a NaN
                // can equal itself.
                ASSERT_EQ(std::bit_cast<uint32_t>(*a), std::bit_cast<uint32_t>(*b))
                    << shown << "\n" << single_text(*a).toStdString() << " against " << single_text(*b).toStdString();
                ++(fast_rt.string_result.isEmpty() ? counted.values : counted.texts);
            } else {
                // Only the kinds of failure have to agree; the two texts are printed but not
                // compared.
                ASSERT_EQ(a.kind(), b.kind()) << shown << "\n" << a.error().toStdString() << " against " << b.error().toStdString();
                ++counted.faults;
            }
            // What is left in the runtime is compared after faults as well as after successes.
            ASSERT_EQ(fast_rt.string_result, plain_rt.string_result) << shown;
            ASSERT_EQ(fast_rt.argument_parts.count, plain_rt.argument_parts.count) << shown;
            ASSERT_EQ(fast_rt.argument_parts.names[1], plain_rt.argument_parts.names[1]) << shown;
        }
    }
}

TEST(GeneratedExpressions, DecodedFormEqualsThePlainReading) {
    std::array<Outcomes, 2> out;
    compare_generated(4101, false, out);
    // The generator reaches every kind of outcome.
    for (const Outcomes& o : out) {
        // Of the 30000 expressions in each runtime these floors claim 13000. They guard against a
        // change to the word lists that would leave one kind of outcome almost untested while the
        // comparison still passed.
        EXPECT_GT(o.values, 8000);
        EXPECT_GT(o.texts, 2000);
        EXPECT_GT(o.faults, 3000);
    }
}

TEST(GeneratedExpressions, DecodedFormEqualsThePlainReadingOnOddBarValues) {
    std::array<Outcomes, 2> out;
    compare_generated(4102, true, out);
    // Here it is enough that some expressions still give a number.
    for (const Outcomes& o : out) EXPECT_GT(o.values, 0);
}

}  // namespace
}  // namespace kavo::testing
