#include "strategy/eval/entry_numbers.h"

#include "common/basic_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace kavo {
namespace {

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

void expect_operand(float f) {
    ASSERT_EQ(bits(operand_read_back(f)), bits(operand_read_back_by_text(f))) << single_text(f).toStdString() << " " << f;
    // A read-back said to read back as itself does.
    bool itself = false;
    const float read = operand_read_back_general(f, itself);
    if (itself) {
        ASSERT_EQ(bits(operand_read_back_by_text(read)), bits(read)) << single_text(f).toStdString() << " " << f;
    }
}

void expect_result(double d) {
    float fast = 0;
    float text = 0;
    const ReadBack a = result_read_back(d, fast);
    const ReadBack b = result_read_back_by_text(d, text);
    ASSERT_EQ(int(a), int(b)) << double_text(d).toStdString();
    if (a == ReadBack::Ok) {
        ASSERT_EQ(bits(fast), bits(text)) << double_text(d).toStdString();
    }
}

TEST(EntryNumbers, OperandTextsReadBackAsTheirText) {
    // Prices, halves and quarters, eighths (eight digits at 17234.125), ties at the seventh
    // digit, integers past seven digits, powers of ten and their neighbours.
    std::vector<float> values = {0.0f, -0.0f, 17234.5f, 17234.25f, 17234.125f, 1234567.5f, -1234567.5f, 16777216.0f,
                                 12345678.0f, 0.1f, 0.3f, 1e-5f, 9.9999995e-6f, FLT_MAX, -FLT_MAX, FLT_MIN, 1e38f,
                                 54321.99f, 9999999.5f, 1.0000001f, 1e7f, 1e-38f, 2e-45f};
    for (int e = -45; e <= 38; ++e) {
        const float p = std::pow(10.0f, float(e));
        values.insert(values.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, FLT_MAX)});
    }
    // Averages: fractions without an end, and the sevenths of magnitudes where seven digits are
    // finer than a single's step (about 8.6e9).
    for (int k = -20000; k <= 20000; ++k)
        values.insert(values.end(), {k / 8.0f, k / 100.0f, 17000 + k / 64.0f, 17000 + k / 7.0f, 8.5899e9f + k * (1024 / 7.0f)});
    for (float f : values) expect_operand(f);

    std::mt19937 random(20260315);
    for (int i = 0; i < 300000; ++i) {
        const float f = std::bit_cast<float>(uint32_t(random()));
        if (std::isfinite(f)) expect_operand(f);
    }
}

// Millions of singles of every kind the text form treats apart: every binade (subnormal and
// huge included) of both signs, the neighbours of seven-digit ties at every decimal exponent,
// and the neighbours of the powers of ten, where the decimal exponent changes.
TEST(EntryNumbers, GeneratedOperandsReadBackAsTheirText) {
    std::mt19937 random(20261216);
    for (uint32_t exponent = 0; exponent < 255; ++exponent) {
        for (int i = 0; i < 4000; ++i) {
            const uint32_t sign = uint32_t(i & 1) << 31;
            const float f = std::bit_cast<float>(sign | exponent << 23 | (uint32_t(random()) & 0x7fffffu));
            expect_operand(f);
        }
    }
    std::uniform_int_distribution<int> digits(1000000, 9999999);
    std::uniform_int_distribution<int> decade(-45, 38);
    for (int i = 0; i < 150000; ++i) {
        // d.5 at the seventh digit, then the singles around it.
        const long double tie = (digits(random) + 0.5L) * std::pow(10.0L, decade(random) - 6);
        float f = float(tie);
        if (!std::isfinite(f) || f == 0) continue;
        if (i & 1) f = -f;
        for (int s = 0; s < 4; ++s) f = std::nextafter(f, 0.0f);
        for (int s = 0; s < 9; ++s, f = std::nextafter(f, std::copysign(FLT_MAX, f))) expect_operand(f);
    }
    for (int e = -45; e <= 38; ++e) {
        float f = float(std::pow(10.0L, e));
        for (int s = 0; s < 1000 && f > 0; ++s) f = std::nextafter(f, 0.0f);
        for (int s = 0; s < 2001 && std::isfinite(f); ++s, f = std::nextafter(f, FLT_MAX)) {
            expect_operand(f);
            expect_operand(-f);
        }
    }
}

TEST(EntryNumbers, ResultTextsReadBackAsTheirText) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> price(-20000.0f, 20000.0f);
    for (int i = 0; i < 100000; ++i) {
        const double a = price(random);
        const double b = price(random);
        expect_result(a + b);
        expect_result(a * b);
        if (b != 0) expect_result(a / b);
    }
    // Next to the midpoint between two singles, where the 15-digit text decides the side.
    for (int i = 0; i < 100000; ++i) {
        const float f = std::bit_cast<float>(uint32_t(random()) & 0x7effffffu);
        if (!std::isnormal(f)) continue;
        const double mid = (double(f) + double(std::nextafter(f, FLT_MAX))) / 2;
        const int steps = int(random() % 2001) - 1000;
        double d = mid;
        for (int s = 0; s < std::abs(steps); ++s) d = std::nextafter(d, steps < 0 ? 0.0 : DBL_MAX);
        expect_result(d);
        expect_result(-d);
    }
    for (int i = 0; i < 100000; ++i) {
        const double d = std::bit_cast<double>(uint64_t(random()) << 32 | random());
        if (std::isfinite(d)) expect_result(d);
    }
    for (double d : {0.0, -0.0, 1.0 / 3, 3.4028235e38, 3.40282356e38, 3.5e38, -3.5e38, 1e300, 1.7976931348623157e308,
                     1e-40, 1e-50, double(FLT_MAX), double(FLT_MIN)})
        expect_result(d);
}

}  // namespace
}  // namespace kavo
