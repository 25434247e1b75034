// Expressions of prices, variables and constants run as one flat program; they must give what the
// plain reading gives on every value the bars can hold, above all the values whose texts round.
#include "eval_fixture.h"
#include "reference_evaluator.h"

#include "common/basic_number.h"
#include "strategy/eval/entry_numbers.h"
#include "strategy/eval/expression.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

namespace kavo::testing {
namespace {

// Whole prices, fractions, ties and near ties at the seventh digit, the edges of the whole
// numbers that are their own text. (Infinities are the generated expressions' test's: the flat
// program leaves them to the usual way.)
float bar_value(std::mt19937& random) {
    const float price = float(int(random() % 40000) - 2000);
    switch (random() % 12) {
    case 0:
    case 1:
    case 2: return price;
    case 3: return price + float(random() % 8) / 8;
    case 4: return price / 100;
    case 5: {
        // Half a unit of the seventh digit past a seven-digit decimal, and its neighbours.
        const double tie = (double(1000000 + random() % 9000000) + 0.5) * std::pow(10.0, int(random() % 16) - 10);
        float f = float(tie);
        for (int k = int(random() % 5); k > 0; --k) f = std::nextafter(f, random() % 2 ? FLT_MAX : 0.0f);
        return random() % 2 ? f : -f;
    }
    case 6: {
        const float edges[] = {0.0f, -0.0f, 1.0f, -1.0f, 9999999.0f, -9999999.0f, 1e7f, 8388607.0f, 8388608.0f,
                               8388608.5f, 16777216.0f, 0.5f, 1e-40f, FLT_MAX, 3e38f, 54321.99f};
        return edges[random() % std::size(edges)];
    }
    case 7: return std::nextafter(price, random() % 2 ? FLT_MAX : -FLT_MAX);
    case 8: return std::bit_cast<float>(uint32_t(random()) & 0xbfffffffu);  // finite, any magnitude
    case 9:
        return price * 1000;
    default: return float(random() % 2);
    }
}

QStringList price_expression(std::mt19937& random) {
    static const QStringList operands = expr("@0310D @0320D @0330D @0340D @0341D @0342D @0313D @0344D Va Vb Vc "
                                             "#price #nothing 0 1 3 0.5 0.1 12345.678 16777217 1E-07");
    static const QStringList operators = expr("+ - * / \\ Mod = > >= < <= <> And Or Xor + - * / > < ^");
    return random_expression(random, operands, operators, 4, 9);
}

TEST(FlatExpressions, EqualThePlainReadingOnRoundingValues) {
    std::mt19937 random(5309);
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        Runtimes fast_rts;
        Runtimes plain_rts;
        Evaluator fast(fast_rts.of(kind));
        ReferenceEvaluator plain(plain_rts.of(kind));
        std::vector<std::array<float, kMinutePlanes>> rows(6);
        for (int i = 0; i < 20000; ++i) {
            for (auto& row : rows)
                for (int plane = 1; plane <= 4; ++plane) row[size_t(plane)] = bar_value(random);
            float va = bar_value(random);
            float vb = bar_value(random);
            float price = bar_value(random);
            for (StrategyRuntime* rt : {&fast_rts.of(kind), &plain_rts.of(kind)}) {
                rt->windows.minute[0] = WindowView::of_rows(rows, int(rows.size()));
                rt->variables.numeric[0] = va;
                rt->variables.numeric[1] = vb;
                (void)rt->variables.assign_named(u("price"), price);
            }
            const QStringList tokens = price_expression(random);
            // The same expression, once decoded, on the bars as they change.
            const DecodedExpression decoded = DecodedExpression::decode(tokens, kind);
            for (int pass = 0; pass < 2; ++pass) {
                if (pass == 1) std::swap(rows[0], rows[1]);
                const Result<float> a = fast.evaluate(decoded);
                const Result<float> b = plain.evaluate_expression(tokens);
                const std::string shown =
                    (QStringLiteral("[") + tokens.join(QStringLiteral("] [")) + QStringLiteral("]")).toStdString();
                ASSERT_EQ(a.ok(), b.ok()) << shown << "\n" << (a.ok() ? b.error() : a.error()).toStdString();
                if (a.ok()) {
                    ASSERT_EQ(std::bit_cast<uint32_t>(*a), std::bit_cast<uint32_t>(*b))
                        << shown << "\n" << single_text(*a).toStdString() << " against " << single_text(*b).toStdString();
                } else {
                    ASSERT_EQ(a.kind(), b.kind()) << shown << "\n" << a.error().toStdString() << " against " << b.error().toStdString();
                }
                ASSERT_EQ(fast_rts.of(kind).string_result, plain_rts.of(kind).string_result) << shown;
            }
        }
    }
}

// The whole-number tests against the plain conversion to an integer and back, and the read-backs,
// fast and exact, against the texts.
TEST(FlatExpressions, WholeNumbersAreToldFromTheirBits) {
    auto by_conversion = [](float v) { return v > -1e7f && v < 1e7f && float(int32_t(v)) == v; };
    std::vector<float> values = {0.0f, -0.0f, 1e7f, -1e7f, 9999999.0f, 8388608.0f, 8388607.5f, 16777216.0f, 0.5f, 1.0f,
                                 FLT_MIN, FLT_TRUE_MIN, FLT_MAX, std::numeric_limits<float>::infinity(), std::nanf("")};
    for (int k = -30; k <= 30; ++k) {
        for (float base : {1e7f, 8388608.0f, 1.0f, 0.5f, 1024.0f}) {
            float f = base;
            for (int s = 0; s < std::abs(k); ++s) f = std::nextafter(f, k < 0 ? 0.0f : FLT_MAX);
            values.insert(values.end(), {f, -f});
        }
    }
    std::mt19937 random(77);
    for (int i = 0; i < 400000; ++i) {
        values.push_back(std::bit_cast<float>(uint32_t(random())));
        values.push_back(float(int(random() % 20000001) - 10000000) / float(1 << (random() % 4)));
    }
    // Ties and near-ties at the seventh digit, which the exact form decides: halves, quarters
    // and eighths of seven and eight digits, whole numbers of eight, and fractions in every decade.
    for (int i = 0; i < 100000; ++i) {
        values.push_back(float(10000000 + int(random() % 6777216)));
        values.push_back(float(int(random() % 2000001) - 1000000) / float(1 << (random() % 7)));
        values.push_back(float(int(random() % 20000001)) * std::pow(10.0f, float(int(random() % 40) - 20)) / 8.0f);
    }
    for (float v : values) {
        ASSERT_EQ(whole_below_1e7(v), by_conversion(v)) << v;
        if (std::isfinite(v)) {
            ASSERT_EQ(std::bit_cast<uint32_t>(operand_read_back(v)), std::bit_cast<uint32_t>(operand_read_back_by_text(v))) << v;
        }
    }
    // The same of results, which may lie between two singles, within a unit of a whole number
    // or beyond 32 bits.
    auto result_by_conversion = [](double v) { return v > -1e7 && v < 1e7 && double(int32_t(v)) == v; };
    std::vector<double> results = {0.0, -0.0, 1e7, -1e7, 9999999.0, 1e7 - 1e-9, -1e7 + 1e-9, 4294967296.0, 2147483648.0,
                                   -2147483648.0, 1e300, std::numeric_limits<double>::infinity(), std::nan("")};
    for (float v : values) {
        const double d = v;
        results.insert(results.end(), {d, std::nextafter(d, 0.0), std::nextafter(d, 1e300), d + 0.5, d * 3});
    }
    for (double v : results) ASSERT_EQ(whole_below_1e7(v), result_by_conversion(v)) << v;
}

}  // namespace
}  // namespace kavo::testing
