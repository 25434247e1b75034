#pragma once
// Numbers travel through an expression as texts: an operand as the text of a single (7
// significant digits), an operator's result as the text of a double (15), and every operator
// reads its sides back as singles. These give the number such a text reads back as, without
// making the text, bit for bit as the text would.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <limits>

namespace kavo {

namespace entry_numbers_detail {

inline constexpr std::array<double, 23> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 10^n for n from -16 to 29 (index n + 16): where the decimal exponent goes up.
inline constexpr std::array<double, 46> kDecades = {
    1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1,
    1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
    1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29};

// Scaling a magnitude by 10^k gives it seven digits before the point: the doubles nearest 10^k
// and 10^-k, exact where the power is a whole number (one correctly rounded division of exact
// operands gives the others).
struct Scale {
    double up;
    double down;
    int k;
};
// By a single's biased exponent: the scalings for the two decimal exponents its magnitudes span
// and where the upper one begins. NaN scalings where one of them lies beyond 10^-16 .. 10^29
// (and for zeros, subnormals, infinities and NaN) fail every test of the scaled value.
struct Binade {
    double upper_from;
    Scale lower;
    Scale upper;
};
inline constexpr std::array<Binade, 256> kBinades = [] {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const auto scale = [](int e10) {
        const int k = 6 - e10;
        if (e10 < -16 || e10 > 29 || k < -22 || k > 22) return Scale{nan, nan, k};
        return k >= 0 ? Scale{kPow10[size_t(k)], 1.0 / kPow10[size_t(k)], k} : Scale{1.0 / kPow10[size_t(-k)], kPow10[size_t(-k)], k};
    };
    std::array<Binade, 256> b{};
    for (int biased = 0; biased < 256; ++biased) {
        b[size_t(biased)] = {nan, {nan, nan, 0}, {nan, nan, 0}};
        if (biased == 0 || biased == 255) continue;
        // floor(e2 * log10 2), exact for these exponents: the lower decimal exponent.
        const int e10 = ((biased - 127) * 78913) >> 18;
        if (e10 + 1 < -16 || e10 + 1 > 29) continue;
        b[size_t(biased)] = {kDecades[size_t(e10 + 17)], scale(e10), scale(e10 + 1)};
    }
    return b;
}();

}  // namespace entry_numbers_detail

// operand_read_back_general without making the text and without a call, for a caller that
// reads many: false (out untouched) near a tie at the seventh digit and for anything but the
// magnitudes 10^-16 .. 10^29, where scaling to seven digits is no longer this accurate.
//
// Why the multiplications by inexact powers are enough: each scaling of a single to seven
// digits is off by at most about 2^-52 relative, under 2.3e-9 below 1e7, far inside the 1e-6 kept
// from a tie, so the digits and the decimal exponent are those of the exact value. The text's
// value d / 10^k reads as the double nearest it, q; d times the double nearest 10^-k is within
// 2^-52 relative of the exact value, so within 3 units of q's last place, and a single drops
// 29 bits of a double: unless those bits lie within 16 units of the midpoint between two
// singles, both round to the same single. Near it, the exact division decides.
inline bool operand_read_back_fast(float value, float& out, bool& reads_as_itself) {
    using namespace entry_numbers_detail;
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const Binade& b = kBinades[(bits >> 23) & 0xff];
    const double x = double(std::bit_cast<float>(bits & 0x7fffffffu));
    const Scale& s = x >= b.upper_from ? b.upper : b.lower;
    const double m = x * s.up;
    // Rounded to a whole number by the addition (m is far below 2^52).
    const double digits = (m + 0x1p52) - 0x1p52;
    // Ties, and a mistaken exponent at an inexact power of ten, take the text.
    if (!(std::fabs(m - digits) < 0.5 - 1e-6) || m < 1e6 || m > 9999999.0) return false;
    double read = digits * s.down;
    const uint64_t dropped = std::bit_cast<uint64_t>(read) & 0x1fffffffu;
    if (dropped - (0x10000000u - 16u) <= 32u) [[unlikely]]
        read = s.k >= 0 ? digits / kPow10[size_t(s.k)] : digits * kPow10[size_t(-s.k)];
    const float single = static_cast<float>(read);
    // The single's own seven digits are the same when its scaling lies as clearly within one
    // half of them.
    const double again = double(single) * s.up;
    reads_as_itself = again >= 1e6 && std::fabs(again - digits) < 0.5 - 1e-6;
    out = std::bit_cast<float>(std::bit_cast<uint32_t>(single) | (bits & 0x80000000u));
    return true;
}

float operand_read_back_general(float value);
// The same, telling whether the single it gives is known to read back as itself (false when
// that is not known).
float operand_read_back_general(float value, bool& reads_as_itself);
// Zero and the whole numbers of up to seven digits, which are their own text (-0 reads as 0).
// The truncating conversion gives 0x80000000 for NaN and for anything beyond 32 bits, which is
// no whole number below 1e7: fewer instructions than rounding in double and a test of the
// magnitude.
inline bool whole_below_1e7(float value) {
    const int32_t whole = _mm_cvtt_ss2si(_mm_set_ss(value));
    return uint32_t(whole) + 9999999u <= 19999998u && float(whole) == value;
}
// The same for an operator's result: zero and the whole numbers of up to seven digits, whose
// texts are theirs to any number of digits, so that each reads back as its own single.
inline bool whole_below_1e7(double value) {
    const int32_t whole = _mm_cvttsd_si32(_mm_set_sd(value));
    return uint32_t(whole) + 9999999u <= 19999998u && double(whole) == value;
}
// The single that the text of a finite single reads back as (-0 reads as 0); an infinity or NaN
// comes back as it is.
inline float operand_read_back(float value) {
    // Adding 0 turns -0 into 0 without a branch (truth values come as 0 and 1 in any order).
    if (whole_below_1e7(value)) return value + 0.0f;
    return operand_read_back_general(value);
}

enum class ReadBack : uint8_t { Ok, NotANumber, Overflow };
ReadBack result_read_back_general(double value, float& out);
// The single that the text of a finite double reads back as: the text of a double beyond the
// range of doubles does not read, one beyond the range of singles overflows.
inline ReadBack result_read_back(double value, float& out) {
    const double a = std::fabs(value);
    if (a > 1e-36 && a < 3e38) {
        // A double reads back as its nearest single unless it lies next to the midpoint between
        // two singles, where its text (at most 5e-15 relative away, 46 units of the double's
        // last place, then rounded to a double) may fall on the other side. The 29 bits a
        // single drops tell how far the double is from that midpoint.
        const uint64_t dropped = std::bit_cast<uint64_t>(value) & 0x1fffffffu;
        if (dropped - (0x10000000u - 256u) > 512u) {
            out = static_cast<float>(value);
            return ReadBack::Ok;
        }
    } else if (value == 0) {
        out = 0.0f;
        return ReadBack::Ok;
    }
    // Through a value of its own, so that the caller's `out` need not be kept in memory.
    float general = 0;
    const ReadBack read = result_read_back_general(value, general);
    if (read == ReadBack::Ok) out = general;
    return read;
}

// The plain compositions: make the text, read it. The reference for the two above.
float operand_read_back_by_text(float value);
ReadBack result_read_back_by_text(double value, float& out);

}  // namespace kavo
