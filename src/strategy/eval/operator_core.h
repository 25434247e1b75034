#pragma once
// What each operator of the strategy language means, for every way an expression is worked out:
// the evaluator's general and numeric ways, its flat program and the runner's compiled pass.
// The sides come as the singles they read back as (the exponent of "^" as the double its text
// reads as) and are worked in double. What an outcome other than a value does to its list is
// the caller's: the evaluator fails or ends the list, a fast form leaves the list to it.

#include "common/basic_number.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace kavo {

// "/" by zero ends its list with this value; so does a code the back-test runtime does not know.
inline constexpr float kNoValue = 54321.99f;

enum class Operator : uint8_t { Power, Times, Divide, IntDivide, Mod, Plus, Minus, Equal, Greater, GreaterEqual,
                                Less, LessEqual, NotEqual, Not, And, Or, Xor };

constexpr bool is_comparison(Operator op) { return op >= Operator::Equal && op <= Operator::NotEqual; }

// What "/" by zero gives where it is worked out.
enum class DivideByZero : uint8_t {
    EndsWithValue,  // the evaluator: the list ends, its value kNoValue
    Defers,         // the flat program, the compiled pass: no value; the evaluator works the list out
};

// Which comparisons take a side that is a text; the others read both sides as numbers.
enum class TextComparisons : uint8_t {
    All,        // the main runtime
    EqualOnly,  // the back-test runtime
};

enum class OperatorOutcome : uint8_t {
    Number,           // value: a double, whose text the next operator reads back
    Truth,            // value: 1 or 0, each its own text
    EndsWithNoValue,  // "/" by 0 in the evaluator; value: kNoValue
    Deferred,         // "/" by 0 in a fast form
    NotWhole32,       // "\", Mod: a side does not round to a whole number of 32 bits
    DivisionByZero,   // "\", Mod: the divisor rounds to 0; "^": 0 to a negative power
    Overflow,         // "\", Mod: -2147483648 by -1; "^": beyond the doubles
};

struct OperatorResult {
    OperatorOutcome outcome;
    double value;
    // Truth: the value as a truth, for the fast forms to store without going through a double
    bool truth = false;
};

// And, Or and Not take a side as true when it is above 0: a negative is as false as 0.
constexpr bool is_true(double v) { return v > 0; }

// A comparison from the order of its sides (below 0, 0, above 0), of numbers or of texts.
constexpr bool comparison_holds(Operator comparison, int order) {
    switch (comparison) {
    case Operator::Equal: return order == 0;
    case Operator::Greater: return order > 0;
    case Operator::GreaterEqual: return order >= 0;
    case Operator::Less: return order < 0;
    case Operator::LessEqual: return order <= 0;
    default: return order != 0;
    }
}

constexpr bool compare_numbers(Operator comparison, double a, double b) {
    switch (comparison) {
    case Operator::Equal: return a == b;
    case Operator::Greater: return a > b;
    case Operator::GreaterEqual: return a >= b;
    case Operator::Less: return a < b;
    case Operator::LessEqual: return a <= b;
    default: return a != b;
    }
}

constexpr OperatorResult divide_numbers(double a, double b, DivideByZero rule) {
    if (b == 0) {
        if (rule == DivideByZero::EndsWithValue) return {OperatorOutcome::EndsWithNoValue, kNoValue};
        return {OperatorOutcome::Deferred, 0};
    }
    return {OperatorOutcome::Number, a / b};
}

// "\" (mod false) and Mod on the sides rounded to 32 bits.
[[gnu::always_inline]] inline OperatorResult whole_divide(double a, double b, bool mod) {
    const WholeQuotient q = whole_division(a, b, mod);
    switch (q.outcome) {
    case WholeDivision::Ok: break;
    case WholeDivision::NotWhole32: return {OperatorOutcome::NotWhole32, 0};
    case WholeDivision::ByZero: return {OperatorOutcome::DivisionByZero, 0};
    case WholeDivision::Overflow: return {OperatorOutcome::Overflow, 0};
    }
    return {OperatorOutcome::Number, double(q.value)};
}

// The exponent is cut down to a whole number first, so a negative base takes any exponent:
// -8 ^ 0.5 is 1, 2 ^ -0.5 is 0.5.
inline OperatorResult raise_power(double base, double exponent) {
    exponent = std::floor(exponent);
    if (base == 0 && exponent < 0) return {OperatorOutcome::DivisionByZero, 0};
    const double p = std::pow(base, exponent);
    if (!std::isfinite(p)) return {OperatorOutcome::Overflow, 0};
    return {OperatorOutcome::Number, p};
}

// An operator on two numbers; Not takes only b. Inline in every tier's loop, where the operator
// is mostly known at compile time.
[[gnu::always_inline]] inline OperatorResult apply_operator(Operator op, double a, double b, DivideByZero rule) {
    // Converted, not chosen: a comparison of prices goes either way from bar to bar.
    auto truth = [](bool t) { return OperatorResult{OperatorOutcome::Truth, double(t), t}; };
    switch (op) {
    case Operator::Plus: return {OperatorOutcome::Number, a + b};
    case Operator::Minus: return {OperatorOutcome::Number, a - b};
    case Operator::Times: return {OperatorOutcome::Number, a * b};
    case Operator::Divide: return divide_numbers(a, b, rule);
    case Operator::IntDivide: return whole_divide(a, b, false);
    case Operator::Mod: return whole_divide(a, b, true);
    case Operator::Power: return raise_power(a, b);
    // One case each, with the comparison known: no second dispatch.
    case Operator::Equal: return truth(compare_numbers(Operator::Equal, a, b));
    case Operator::Greater: return truth(compare_numbers(Operator::Greater, a, b));
    case Operator::GreaterEqual: return truth(compare_numbers(Operator::GreaterEqual, a, b));
    case Operator::Less: return truth(compare_numbers(Operator::Less, a, b));
    case Operator::LessEqual: return truth(compare_numbers(Operator::LessEqual, a, b));
    case Operator::NotEqual: return truth(compare_numbers(Operator::NotEqual, a, b));
    // Without a branch: the fast forms work many of these in a row.
    case Operator::And: return truth(int(is_true(a)) & int(is_true(b)));
    case Operator::Or: return truth(int(is_true(a)) | int(is_true(b)));
    // 0 when both sides are true or both are 0, so -1 Xor -1 is 1.
    case Operator::Xor: return truth(!((int(is_true(a)) & int(is_true(b))) | (int(a == 0) & int(b == 0))));
    case Operator::Not: return truth(!is_true(b));
    }
    return {OperatorOutcome::Number, 0};
}

template <Operator op>
using OperatorConstant = std::integral_constant<Operator, op>;

// visit(OperatorConstant<op>{}) for the operator `op`: a loop over steps gets code of its own for
// each operator, where the outcome of apply_operator is known, instead of a second dispatch on it.
template <class Visit>
[[gnu::always_inline]] inline decltype(auto) visit_operator(Operator op, Visit&& visit) {
    switch (op) {
    case Operator::Power: return visit(OperatorConstant<Operator::Power>{});
    case Operator::Times: return visit(OperatorConstant<Operator::Times>{});
    case Operator::Divide: return visit(OperatorConstant<Operator::Divide>{});
    case Operator::IntDivide: return visit(OperatorConstant<Operator::IntDivide>{});
    case Operator::Mod: return visit(OperatorConstant<Operator::Mod>{});
    case Operator::Plus: return visit(OperatorConstant<Operator::Plus>{});
    case Operator::Minus: return visit(OperatorConstant<Operator::Minus>{});
    case Operator::Equal: return visit(OperatorConstant<Operator::Equal>{});
    case Operator::Greater: return visit(OperatorConstant<Operator::Greater>{});
    case Operator::GreaterEqual: return visit(OperatorConstant<Operator::GreaterEqual>{});
    case Operator::Less: return visit(OperatorConstant<Operator::Less>{});
    case Operator::LessEqual: return visit(OperatorConstant<Operator::LessEqual>{});
    case Operator::NotEqual: return visit(OperatorConstant<Operator::NotEqual>{});
    case Operator::Not: return visit(OperatorConstant<Operator::Not>{});
    case Operator::And: return visit(OperatorConstant<Operator::And>{});
    case Operator::Or: return visit(OperatorConstant<Operator::Or>{});
    case Operator::Xor: break;
    }
    return visit(OperatorConstant<Operator::Xor>{});
}

// Whether `op` works on texts when a side is no number: "+" joins them, a comparison compares
// them. Any other operator reads both sides as numbers.
constexpr bool takes_texts(Operator op, TextComparisons rule) {
    return op == Operator::Plus || op == Operator::Equal || (is_comparison(op) && rule == TextComparisons::All);
}

// "+" with a text side: the two texts joined, marked as a text.
inline QString joined_texts(const QString& left, const QString& right) { return u'^' + left + right; }

// A comparison with a text side: the texts without their marks, by their character codes.
inline bool compare_texts(Operator comparison, QString left, QString right) {
    left.remove(u'^');
    right.remove(u'^');
    return comparison_holds(comparison, QString::compare(left, right, Qt::CaseSensitive));
}

}  // namespace kavo
