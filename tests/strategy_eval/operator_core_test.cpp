// The operators' meanings, and the evaluator giving the same for the same expression in both
// runtimes, in its numeric and in its general way.
#include "strategy/eval/operator_core.h"

#include "eval_fixture.h"
#include "support/qt_printers.h"
#include "strategy/eval/entry_numbers.h"
#include "strategy/eval/expression.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace kavo::testing {
namespace {

using O = OperatorOutcome;
// The lowest signed 32-bit number, -2^31. Divided by -1 it would give 2147483648, one above the
// highest, which is why "\" and Mod by -1 overflow.
constexpr double kMin32 = -2147483648.0;

// The words go to the evaluator, while op, a and b go straight to the core, so the two columns
// must describe the same sum. Sides that a single cannot hold exactly are written as double(0.1f),
// the value the evaluator works with after reading them; the exponent 2.9 stays a plain double.
struct NumberCase {
    const char* words;
    Operator op;
    double a, b;  // the sides as they read back; for "^" the exponent as its text reads
    O outcome;
    double value;
};

// What the evaluator gives for an outcome of the core.
Outcome evaluated(const OperatorResult& r) {
    switch (r.outcome) {
    case O::Number: {
        // A number reaches the evaluator's result by way of its text and a single, so an outcome
        // that is fine for the core can still fail here. 10 ^ 39 is a Number with value 1e39, but
        // the largest single is about 3.4E+38, so the expected outcome becomes Overflow. Truths
        // and the no-value mark below skip the text and are converted directly.
        float single = 0;
        const ReadBack read = result_read_back_by_text(r.value, single);
        if (read == ReadBack::Ok) return num(single);
        return err(read == ReadBack::Overflow ? RunFault::Overflow : RunFault::TypeMismatch);
    }
    case O::Truth:
    case O::EndsWithNoValue: return num(float(r.value));
    case O::DivisionByZero: return err(RunFault::DivisionByZero);
    // The results passed in come from the call that ends "/" by 0 with a value, so no row leads
    // here. If one did, it would leave the switch for a fault that stands for none of the outcomes
    // in the table.
    case O::Deferred: break;
    // The core tells a side that does not fit 32 bits from a result that is too large, whereas the
    // evaluator reports one fault for both.
    case O::NotWhole32:
    case O::Overflow: return err(RunFault::Overflow);
    }
    return err(RunFault::InvalidArgument);
}

// Each row is checked against the core first, in both its treatments of "/" by 0, and then against
// the evaluator in both runtimes, once as written and once with a harmless power added. The
// evaluator's expected outcome is derived from the core's result, so a wrong core shows in the
// first checks and a disagreement between the two in the last.
TEST(OperatorCore, NumbersAsTheEvaluatorWorksThemOut) {
    // A leading minus belongs to the number: "-0.5 ^ 2.5" is (-0.5) ^ 2 = 0.25. In the same way
    // "-2 ^ 31" is -2147483648, which is how the rows with "\" and Mod get that side. Those two
    // round their sides before anything else, so "7.5 Mod 2" works on 8 and gives 0, "6.5 Mod 4"
    // works on 6 and gives 2, and a divisor of 0.5 becomes 0 and ends in DivisionByZero.
    const std::vector<NumberCase> cases = {
        {"2.5 + -3.5", Operator::Plus, 2.5, -3.5, O::Number, -1},
        {"2.5 - -3.5", Operator::Minus, 2.5, -3.5, O::Number, 6},
        {"2.5 * -3.5", Operator::Times, 2.5, -3.5, O::Number, -8.75},
        {"0.1 + 0.2", Operator::Plus, double(0.1f), double(0.2f), O::Number, double(0.1f) + double(0.2f)},
        // beyond the singles: the next read fails
        {"3E+38 * 10", Operator::Times, double(3e38f), 10, O::Number, double(3e38f) * 10},
        {"1 / 3", Operator::Divide, 1, 3, O::Number, 1.0 / 3.0},
        {"-7 / 2", Operator::Divide, -7, 2, O::Number, -3.5},
        {"7 / 0", Operator::Divide, 7, 0, O::EndsWithNoValue, double(kNoValue)},
        {"0 / 0", Operator::Divide, 0, 0, O::EndsWithNoValue, double(kNoValue)},
        {"-7 / -0", Operator::Divide, -7, -0.0, O::EndsWithNoValue, double(kNoValue)},
        // "\": the sides rounded half to even, the quotient truncated toward zero
        {"7 \\ 2", Operator::IntDivide, 7, 2, O::Number, 3},
        {"-7 \\ 2", Operator::IntDivide, -7, 2, O::Number, -3},
        {"7 \\ -2", Operator::IntDivide, 7, -2, O::Number, -3},
        {"-7 \\ -2", Operator::IntDivide, -7, -2, O::Number, 3},
        {"2.5 \\ 1", Operator::IntDivide, 2.5, 1, O::Number, 2},
        {"3.5 \\ 1", Operator::IntDivide, 3.5, 1, O::Number, 4},
        {"-2.5 \\ 1", Operator::IntDivide, -2.5, 1, O::Number, -2},
        {"7 \\ 2.5", Operator::IntDivide, 7, 2.5, O::Number, 3},
        {"7 \\ 0.6", Operator::IntDivide, 7, double(0.6f), O::Number, 7},
        {"7 \\ 0", Operator::IntDivide, 7, 0, O::DivisionByZero, 0},
        {"7 \\ 0.4", Operator::IntDivide, 7, double(0.4f), O::DivisionByZero, 0},
        {"7 \\ 0.5", Operator::IntDivide, 7, 0.5, O::DivisionByZero, 0},
        {"7 \\ -0.5", Operator::IntDivide, 7, -0.5, O::DivisionByZero, 0},
        {"1E+10 \\ 1", Operator::IntDivide, 1e10, 1, O::NotWhole32, 0},
        {"1 \\ 3E+09", Operator::IntDivide, 1, 3e9, O::NotWhole32, 0},
        // A side beyond 32 bits comes before a divisor of 0.
        {"1E+10 \\ 0", Operator::IntDivide, 1e10, 0, O::NotWhole32, 0},
        {"2 ^ 31 \\ 1", Operator::IntDivide, 2147483648.0, 1, O::NotWhole32, 0},
        {"-2 ^ 31 \\ 1", Operator::IntDivide, kMin32, 1, O::Number, kMin32},
        {"-2 ^ 31 \\ -1", Operator::IntDivide, kMin32, -1, O::Overflow, 0},
        // Mod takes the dividend's sign
        {"7 Mod 2", Operator::Mod, 7, 2, O::Number, 1},
        {"-7 Mod 2", Operator::Mod, -7, 2, O::Number, -1},
        {"7 Mod -2", Operator::Mod, 7, -2, O::Number, 1},
        {"-7 Mod -2", Operator::Mod, -7, -2, O::Number, -1},
        {"7.5 Mod 2", Operator::Mod, 7.5, 2, O::Number, 0},
        {"6.5 Mod 4", Operator::Mod, 6.5, 4, O::Number, 2},
        {"7 Mod 0", Operator::Mod, 7, 0, O::DivisionByZero, 0},
        {"7 Mod 0.4", Operator::Mod, 7, double(0.4f), O::DivisionByZero, 0},
        {"1E+10 Mod 3", Operator::Mod, 1e10, 3, O::NotWhole32, 0},
        {"-2 ^ 31 Mod 1", Operator::Mod, kMin32, 1, O::Number, 0},
        // the same instruction as "\": overflows too
        {"-2 ^ 31 Mod -1", Operator::Mod, kMin32, -1, O::Overflow, 0},
        // "^": the exponent cut down to a whole number first
        {"2 ^ 3", Operator::Power, 2, 3, O::Number, 8},
        {"-2 ^ 3", Operator::Power, -2, 3, O::Number, -8},
        {"2 ^ 2.9", Operator::Power, 2, 2.9, O::Number, 4},
        {"2 ^ -1", Operator::Power, 2, -1, O::Number, 0.5},
        {"2 ^ -0.5", Operator::Power, 2, -0.5, O::Number, 0.5},
        {"-8 ^ 0.5", Operator::Power, -8, 0.5, O::Number, 1},
        {"-2 ^ -1", Operator::Power, -2, -1, O::Number, -0.5},
        {"-0.5 ^ 2.5", Operator::Power, -0.5, 2.5, O::Number, 0.25},
        {"0 ^ 0", Operator::Power, 0, 0, O::Number, 1},
        {"0 ^ -1", Operator::Power, 0, -1, O::DivisionByZero, 0},
        {"0 ^ -0.5", Operator::Power, 0, -0.5, O::DivisionByZero, 0},
        {"10 ^ 39", Operator::Power, 10, 39, O::Number, 1e39},
        {"10 ^ 400", Operator::Power, 10, 400, O::Overflow, 0},
        {"-10 ^ 309", Operator::Power, -10, 309, O::Overflow, 0},
        // comparisons
        {"1 < 2", Operator::Less, 1, 2, O::Truth, 1},
        {"2 < 1", Operator::Less, 2, 1, O::Truth, 0},
        {"-1 <= -2", Operator::LessEqual, -1, -2, O::Truth, 0},
        {"-1 >= -1", Operator::GreaterEqual, -1, -1, O::Truth, 1},
        {"3 > 2", Operator::Greater, 3, 2, O::Truth, 1},
        {"2.5 = 2.5", Operator::Equal, 2.5, 2.5, O::Truth, 1},
        {"0 = -0", Operator::Equal, 0, -0.0, O::Truth, 1},
        {"2.5 <> 2.5", Operator::NotEqual, 2.5, 2.5, O::Truth, 0},
        // And, Or, Not: true is above 0, so a negative is false and a fraction true
        {"1 And 1", Operator::And, 1, 1, O::Truth, 1},
        {"1 And 0", Operator::And, 1, 0, O::Truth, 0},
        {"-1 And 1", Operator::And, -1, 1, O::Truth, 0},
        {"0.5 And 2", Operator::And, 0.5, 2, O::Truth, 1},
        {"-0.5 And 1", Operator::And, -0.5, 1, O::Truth, 0},
        {"0 Or 0", Operator::Or, 0, 0, O::Truth, 0},
        {"-1 Or 0", Operator::Or, -1, 0, O::Truth, 0},
        {"-1 Or 0.5", Operator::Or, -1, 0.5, O::Truth, 1},
        {"Not 0", Operator::Not, 0, 0, O::Truth, 1},
        {"Not -1", Operator::Not, 0, -1, O::Truth, 1},
        {"Not 0.5", Operator::Not, 0, 0.5, O::Truth, 0},
        {"Not 2", Operator::Not, 0, 2, O::Truth, 0},
        // Xor is 0 only when both sides are true or both are 0
        {"1 Xor 1", Operator::Xor, 1, 1, O::Truth, 0},
        {"1 Xor 0", Operator::Xor, 1, 0, O::Truth, 1},
        {"0 Xor 0", Operator::Xor, 0, 0, O::Truth, 0},
        {"-1 Xor -1", Operator::Xor, -1, -1, O::Truth, 1},
        {"-1 Xor 0", Operator::Xor, -1, 0, O::Truth, 1},
        {"-1 Xor 1", Operator::Xor, -1, 1, O::Truth, 1},
        {"0.5 Xor 2", Operator::Xor, 0.5, 2, O::Truth, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.words);
        // This setting concerns "/" alone: "7 / 0" ends with the no-value mark, while "\", Mod and
        // 0 to a negative power report DivisionByZero under either setting.
        const OperatorResult r = apply_operator(c.op, c.a, c.b, DivideByZero::EndsWithValue);
        EXPECT_EQ(r.outcome, c.outcome);
        // The remaining outcomes are faults, so their value column is a filler and is not
        // compared.
        if (r.outcome == c.outcome && (c.outcome == O::Number || c.outcome == O::Truth || c.outcome == O::EndsWithNoValue)) {
            // Comparing bits allows no tolerance and tells -0 from 0: "-2 ^ 31 Mod 1" has to give
            // a 0 without a sign.
            EXPECT_EQ(std::bit_cast<uint64_t>(r.value), std::bit_cast<uint64_t>(c.value)) << r.value;
        }
        // The fast forms leave "/" by 0 to the evaluator and agree on everything else.
        const OperatorResult fast = apply_operator(c.op, c.a, c.b, DivideByZero::Defers);
        EXPECT_EQ(fast.outcome, r.outcome == O::EndsWithNoValue ? O::Deferred : r.outcome);
        // For "7 / 0" the check ends with the outcome, since a deferred division has no result yet
        // that could match the other call's.
        if (fast.outcome == O::Number || fast.outcome == O::Truth) {
            EXPECT_EQ(std::bit_cast<uint64_t>(fast.value), std::bit_cast<uint64_t>(r.value));
        }

        // "+ 0 ^ 1" adds nothing but a "^", which takes the list the general way.
        const Outcome expected = evaluated(r);
        for (const std::string& words : {std::string(c.words), std::string(c.words) + " + 0 ^ 1"}) {
            for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
                // Runtimes and evaluator are made anew for each run, so neither a string result
                // nor any other state of an earlier expression can reach this one.
                Runtimes rts;
                Evaluator evaluator(rts.of(kind));
                const Result<float> got = evaluator.evaluate(expr(words.c_str()));
                // The runtime's string result is read only after a successful evaluation; with a
                // fault an empty string is passed instead.
                EXPECT_TRUE(same_outcome(expected, got, got.ok() ? rts.of(kind).string_result : QString()))
                    << words << (kind == RuntimeKind::Main ? " (main)" : " (back-test)");
            }
        }
    }
}

// Two expected outcomes are kept because the runtimes differ in the comparisons they allow on
// texts. The left and right columns feed the core directly and must be what the words turn into.
struct TextCase {
    const char* words;
    Operator op;
    const char* left;
    const char* right;  // the sides' texts as the operator sees them
    Outcome main;
    Outcome backtest;
};

TEST(OperatorCore, TextsJoinAndCompareAsTheEvaluatorDoes) {
    const Outcome mismatch = err(RunFault::TypeMismatch);
    // A quoted text reaches the operator with "^^" in front, a number as its bare digits. Joining
    // puts one more "^" before both sides: "^" + "^^abc" + "5" is "^^^abc5". The marks take part
    // in comparisons as well: "^^abc" > "1" holds because "^" has code 94 and "1" has 49. For
    // "^^B" and "^^a" the codes 66 and 97 decide, and "^^ab" comes before "^^abc" as the shorter
    // of two equal beginnings.
    const std::vector<TextCase> cases = {
        {"\"abc\" + 5", Operator::Plus, "^^abc", "5", txt(u("^^^abc5")), txt(u("^^^abc5"))},
        {"5 + \"abc\"", Operator::Plus, "5", "^^abc", txt(u("^5^^abc")), txt(u("^5^^abc"))},
        {"\"abc\" = \"abc\"", Operator::Equal, "^^abc", "^^abc", num(1), num(1)},
        {"\"abc\" = \"abd\"", Operator::Equal, "^^abc", "^^abd", num(0), num(0)},
        // the other comparisons take texts in the main runtime only
        {"\"abc\" < \"abd\"", Operator::Less, "^^abc", "^^abd", num(1), mismatch},
        {"\"ab\" < \"abc\"", Operator::Less, "^^ab", "^^abc", num(1), mismatch},
        {"\"abd\" >= \"abc\"", Operator::GreaterEqual, "^^abd", "^^abc", num(1), mismatch},
        {"\"abc\" <= \"abc\"", Operator::LessEqual, "^^abc", "^^abc", num(1), mismatch},
        {"\"abc\" <> \"abc\"", Operator::NotEqual, "^^abc", "^^abc", num(0), mismatch},
        // by character codes: capitals first
        {"\"B\" > \"a\"", Operator::Greater, "^^B", "^^a", num(0), mismatch},
        {"\"abc\" > 1", Operator::Greater, "^^abc", "1", num(1), mismatch},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.words);
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            // The rule is the one thing that differs between the runtimes for the core. "=" and
            // "+" take texts under both, the other comparisons in the table under All alone.
            const TextComparisons rule = kind == RuntimeKind::Main ? TextComparisons::All : TextComparisons::EqualOnly;
            const Outcome& expected = kind == RuntimeKind::Main ? c.main : c.backtest;
            // The mismatch is the starting value because the core only says whether it takes
            // texts. When it refuses, as for "<" in the back-test, nothing below replaces it and
            // it is compared as the outcome.
            Outcome core = mismatch;
            if (takes_texts(c.op, rule)) {
                // "+" is no comparison and must not reach compare_texts; its result is a text,
                // whereas a comparison gives the number 1 or 0.
                core = c.op == Operator::Plus ? txt(joined_texts(u(c.left), u(c.right)))
                                              : num(compare_texts(c.op, u(c.left), u(c.right)) ? 1 : 0);
            }
            // The core is held to the table separately from the evaluator, so a failure shows
            // which of the two departs from the expected outcome.
            EXPECT_EQ(describe(core), describe(expected));
            Runtimes rts;
            Evaluator evaluator(rts.of(kind));
            const Result<float> got = evaluator.evaluate(expr(c.words));
            EXPECT_TRUE(same_outcome(expected, got, got.ok() ? rts.of(kind).string_result : QString()))
                << (kind == RuntimeKind::Main ? "main" : "back-test");
        }
    }
}

}  // namespace
}  // namespace kavo::testing
