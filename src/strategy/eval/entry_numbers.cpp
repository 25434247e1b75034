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

// Without making the text; nothing near a tie at the seventh digit and for magnitudes whose
// scaling to seven digits is not one exact operation.
std::optional<float> fast_operand(float value, bool& reads_as_itself) {
    const double x = std::fabs(double(value));
    // Binary exponent of a normal float; an estimate of the decimal exponent, mended below.
    const int e2 = int((std::bit_cast<uint32_t>(value) >> 23) & 0xff) - 127;
    if (e2 <= -127 || e2 >= 128) return std::nullopt;
    // floor(e2 * log10 2), exact for these exponents, without a call of floor.
    int e10 = (e2 * 78913) >> 18;
    for (int pass = 0; pass < 2; ++pass) {
        const int k = 6 - e10;  // scale to seven digits before the point
        if (k > 22 || k < -22) return std::nullopt;
        // Both scalings are one correctly rounded operation on exact operands.
        const double m = k >= 0 ? x * kPow10[k] : x / kPow10[-k];
        if (m >= 1e7) {
            ++e10;
            continue;
        }
        if (m < 1e6) {
            --e10;
            continue;
        }
        const double whole = double(int64_t(m));  // m is positive and below 1e7: its floor
        const double frac = m - whole;
        // The scaled value is off by far less than 1e-8; a fraction near one half is a near tie.
        if (std::fabs(frac - 0.5) < 1e-6 || m > 9999999.0) return std::nullopt;
        const double digits = frac > 0.5 ? whole + 1 : whole;
        // The text's value, rounded to a double as reading it does: exact operands again.
        const double read = k >= 0 ? digits / kPow10[k] : digits * kPow10[-k];
        const float single = static_cast<float>(read);
        // The single's own seven digits are the same when its scaling, off by far less than
        // 1e-8 again, lies as clearly within one half of them.
        const double again = k >= 0 ? double(single) * kPow10[k] : double(single) / kPow10[-k];
        reads_as_itself = again >= 1e6 && std::fabs(again - digits) < 0.5 - 1e-6;
        return value < 0 ? -single : single;
    }
    return std::nullopt;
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
