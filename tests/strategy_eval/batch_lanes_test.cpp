#include "strategy/eval/batch_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#pragma GCC diagnostic ignored "-Wpsabi"

namespace kavo::calc {
namespace {

[[gnu::target("avx2,fma")]] void fused_quotients(const double* s, double c, double* out) {
    Double4 x;
    std::memcpy(&x, s, sizeof x);
    const Double4 q = divide_by_whole(x, c, 1.0 / c);
    std::memcpy(out, &q, sizeof q);
}

bool fused_unit() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

// Dividends whose quotients by c lie on, next to and around the midpoints between two singles
// and between two doubles, exact quotients, the sums the lanes divide, and the edges of range.
std::vector<double> dividends(double c, std::mt19937_64& random) {
    std::vector<double> out;
    auto around = [&](double s) {
        for (int k = -3; k <= 3; ++k) {
            double x = s;
            for (int i = 0; i < std::abs(k); ++i) x = std::nextafter(x, k < 0 ? -INFINITY : INFINITY);
            out.push_back(x);
            out.push_back(-x);
        }
    };
    std::uniform_real_distribution<float> price(0.0f, 2000.0f);
    std::uniform_int_distribution<int> scale(-140, 120);
    for (int i = 0; i < 300; ++i) {
        const float f = std::ldexp(price(random), scale(random));
        const double single_step = double(std::nextafter(f, INFINITY)) - f;
        const double single_mid = f + single_step / 2;
        const double d = std::bit_cast<double>(random() >> 2);
        const double double_mid = d + (std::nextafter(d, INFINITY) - d) / 2;  // rounds to one side
        around(single_mid * c);
        around(double(f) * c);
        around(double_mid * c);
        around(d * c);
        // As the lanes form them: a sum of singles, and the average's step rest * x + y.
        const float g = price(random);
        out.push_back(double(f) + f + g);
        out.push_back(std::fma(c - 1, double(f), double(g)));
    }
    for (int e = -1074; e <= 1023; e += 7) around(std::ldexp(1.0, e));
    around(DBL_MAX / 4);
    around(double(FLT_MAX) * c);
    around(double(FLT_MIN) * c);
    around(double(std::numeric_limits<float>::denorm_min()) * c);
    for (int i = 0; i < 2000; ++i) out.push_back(std::bit_cast<double>(random()));
    out.insert(out.end(), {0.0, -0.0, INFINITY, -INFINITY, std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN(), std::bit_cast<double>(0x7ff0000000000001u),
                           std::numeric_limits<double>::denorm_min(), DBL_MAX, -DBL_MAX});
    while (out.size() % 4 != 0) out.push_back(1.0);
    return out;
}

TEST(BatchLanes, DivisionByAWholeNumberIsTheTrueQuotientBitForBit) {
    if (!fused_unit()) GTEST_SKIP() << "no fused multiply-add";
    // KD's 3, RSI's 14, the lengths a user may give (up to 2^15), powers of two and the largest
    // divisor the division is made for.
    std::vector<double> divisors = {1, 2, 3, 5, 7, 9, 14, 20, 83, 100, 255, 4095, 12345, 16383, 32767, 32768,
                                    1099511627777.0, 281474976710655.0, 281474976710656.0};
    std::mt19937_64 random(20261216);
    std::uniform_int_distribution<int> length(1, 32767);
    for (int i = 0; i < 60; ++i) divisors.push_back(length(random));
    for (const double c : divisors) {
        // Shuffled, so that every kind of operand shares a group of lanes with every other.
        std::vector<double> s = dividends(c, random);
        std::shuffle(s.begin(), s.end(), random);
        for (size_t i = 0; i < s.size(); i += 4) {
            double q[4];
            fused_quotients(&s[i], c, q);
            for (size_t l = 0; l < 4; ++l) {
                const double want = s[i + l] / c;
                // Made for finite dividends and normal quotients: the lanes divide sums of
                // singles that they made sure of, at least 2^-149 unless zero, by at most 2^15.
                // The others only share groups with them.
                if (!std::isfinite(s[i + l]) || (want != 0 && std::fabs(want) < DBL_MIN)) continue;
                ASSERT_EQ(std::bit_cast<uint64_t>(q[l]), std::bit_cast<uint64_t>(want))
                    << std::hexfloat << s[i + l] << " / " << std::defaultfloat << c << ": " << std::hexfloat << q[l]
                    << " for " << want;
            }
        }
    }
}

}  // namespace
}  // namespace kavo::calc
