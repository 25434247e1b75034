#include "strategy/eval/entry_numbers.h"

#include "common/basic_number.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

namespace kavo {

float operand_read_back_by_text(float value) { return to_single(*read_number(single_text(value))); }

ReadBack result_read_back_by_text(double value, float& out) {
    const std::optional<double> read = read_number(double_text(value));
    if (!read) return ReadBack::NotANumber;
    const std::optional<float> single = checked_single(*read);
    if (!single) return ReadBack::Overflow;
    out = *single;
    return ReadBack::Ok;
}

namespace {

using Wide = unsigned __int128;

constexpr std::array<Wide, 23> kWidePow10 = [] {
    std::array<Wide, 23> p{};
    p[0] = 1;
    for (size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
    return p;
}();

// The read-back of a normal single from its exact value, for the ties and near-ties that
// operand_read_back_fast leaves: its seven digits rounded a half away from zero, as single_text
// rounds the exact value, then read as the text reads: the double nearest the decimal (one
// correctly rounded division or product of exact operands), then the single nearest that.
// False beyond the magnitudes 10^-16 .. 10^29, whose scalings no longer fit these integers.
bool operand_read_back_exact(float value, float& out) {
    using namespace entry_numbers_detail;
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const int biased = int((bits >> 23) & 0xff);
    if (biased == 0 || biased == 0xff) return false;
    const Wide significand = (bits & 0x7fffffu) | 0x800000u;
    const int e2 = biased - 150;  // |value| = significand * 2^e2
    // floor(log10 |value|), or one below it, from the binary exponent; the digits tell which.
    int e10 = ((biased - 127) * 78913) >> 18;
    for (int tries = 0; tries < 3; ++tries) {
        const int k = 6 - e10;  // |value| * 10^k has seven digits before the point
        if (k < -22 || k > 22) return false;
        Wide digits = 0;
        bool up = false;
        if (k >= 0) {
            const Wide scaled = significand * kWidePow10[size_t(k)];
            if (e2 >= 0) {
                digits = scaled << e2;
            } else {
                const int shift = -e2;
                if (shift > 120) return false;
                digits = scaled >> shift;
                up = scaled - (digits << shift) >= Wide(1) << (shift - 1);
            }
        } else {
            // From 10^7 on a single is a whole number.
            const Wide whole = significand << e2;
            const Wide power = kWidePow10[size_t(-k)];
            digits = whole / power;
            up = 2 * (whole - digits * power) >= power;
        }
        if (digits < 1000000) {
            --e10;
            continue;
        }
        if (digits >= 10000000) {
            ++e10;
            continue;
        }
        uint64_t d = uint64_t(digits) + up;
        int places = k;
        if (d == 10000000) {
            d = 1000000;
            --places;
        }
        if (places < -22 || places > 22) return false;
        const double read = places >= 0 ? double(d) / kPow10[size_t(places)] : double(d) * kPow10[size_t(-places)];
        const float single = static_cast<float>(read);
        out = value < 0 ? -single : single;
        return true;
    }
    return false;
}

}  // namespace

float operand_read_back_general(float value) {
    bool reads_as_itself = false;
    return operand_read_back_general(value, reads_as_itself);
}

float operand_read_back_general(float value, bool& reads_as_itself) {
    reads_as_itself = false;
    if (value == 0.0f) return 0.0f;
    if (value - value != 0) return value;  // no finite number: no number's text either
    if (float fast = 0; operand_read_back_fast(value, fast, reads_as_itself)) return fast;
    if (float exact = 0; operand_read_back_exact(value, exact)) return exact;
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
