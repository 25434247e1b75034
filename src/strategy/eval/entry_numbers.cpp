#include "strategy/eval/entry_numbers.h"

#include "common/basic_number.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

namespace kavo {

namespace {

constexpr std::array<double, 23> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The scalings by 10^k and 10^-k for k from -22 to 22 as multipliers (index k + 22): the
// doubles nearest them, exact where the power is a whole number (one correctly rounded division
// of exact operands gives the others).
struct Scale {
    double up;
    double down;
};
constexpr std::array<Scale, 45> kScales = [] {
    std::array<Scale, 45> s{};
    for (int k = 0; k <= 22; ++k) {
        s[size_t(22 + k)] = {kPow10[size_t(k)], 1.0 / kPow10[size_t(k)]};
        s[size_t(22 - k)] = {1.0 / kPow10[size_t(k)], kPow10[size_t(k)]};
    }
    return s;
}();
// 10^n for n from -16 to 29 (index n + 16): where the decimal exponent goes up.
constexpr std::array<double, 46> kDecades = {
    1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1,
    1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
    1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29};

// Without making the text; nothing near a tie at the seventh digit and for magnitudes beyond
// 10^-16 .. 10^29, where scaling to seven digits is no longer this accurate.
//
// Why the multiplications by inexact powers are enough: each scaling of a single to seven
// digits is off by at most 2^-52 relative, under 2.3e-9 below 1e7, far inside the 1e-6 kept
// from a tie, so the digits and the decimal exponent are those of the exact value. The text's
// value d / 10^k reads as the double nearest it, q; d times the double nearest 10^-k is within
// 2^-52 relative of the exact value, so within 3 units of q's last place, and a single drops
// 29 bits of a double: unless those bits lie within 16 units of the midpoint between two
// singles, both round to the same single. Near it, the exact division decides.
std::optional<float> fast_operand(float value, bool& reads_as_itself) {
    const double x = std::fabs(double(value));
    // floor(e2 * log10 2) from the binary exponent e2, exact for these exponents: the decimal
    // exponent or one below it.
    const int e2 = int((std::bit_cast<uint32_t>(value) >> 23) & 0xff) - 127;
    int e10 = (e2 * 78913) >> 18;
    if (unsigned(e10 + 17) > 45u) return std::nullopt;
    e10 += x >= kDecades[size_t(e10 + 17)];
    const int k = 6 - e10;  // scale to seven digits before the point
    if (k < -22 || k > 22) return std::nullopt;
    const Scale& s = kScales[size_t(k + 22)];
    const double m = x * s.up;
    // Rounded to a whole number by the addition (m is far below 2^52).
    const double digits = (m + 0x1p52) - 0x1p52;
    // Ties, and a mistaken exponent at an inexact power of ten, take the text.
    if (!(std::fabs(m - digits) < 0.5 - 1e-6) || m < 1e6 || m > 9999999.0) return std::nullopt;
    double read = digits * s.down;
    const uint64_t dropped = std::bit_cast<uint64_t>(read) & 0x1fffffffu;
    if (dropped - (0x10000000u - 16u) <= 32u) [[unlikely]]
        read = k >= 0 ? digits / kPow10[size_t(k)] : digits * kPow10[size_t(-k)];
    const float single = static_cast<float>(read);
    // The single's own seven digits are the same when its scaling lies as clearly within one
    // half of them.
    const double again = double(single) * s.up;
    reads_as_itself = again >= 1e6 && std::fabs(again - digits) < 0.5 - 1e-6;
    return value < 0 ? -single : single;
}

}  // namespace

float operand_read_back_by_text(float value) { return to_single(*read_number(single_text(value))); }

ReadBack result_read_back_by_text(double value, float& out) {
    const std::optional<double> read = read_number(double_text(value));
    if (!read) return ReadBack::NotANumber;
    const std::optional<float> single = checked_single(*read);
    if (!single) return ReadBack::Overflow;
    out = *single;
    return ReadBack::Ok;
}

float operand_read_back_general(float value) {
    bool reads_as_itself = false;
    return operand_read_back_general(value, reads_as_itself);
}

float operand_read_back_general(float value, bool& reads_as_itself) {
    reads_as_itself = false;
    if (value == 0.0f) return 0.0f;
    if (value - value != 0) return value;  // no finite number: no number's text either
    if (const std::optional<float> fast = fast_operand(value, reads_as_itself)) return *fast;
    return operand_read_back_by_text(value);
}

ReadBack result_read_back_general(double value, float& out) {
    if (value == 0.0) {
        out = 0.0f;
        return ReadBack::Ok;
    }
    return result_read_back_by_text(value, out);
}

}  // namespace kavo
