#pragma once
// Numbers travel through an expression as texts: an operand as the text of a single (7
// significant digits), an operator's result as the text of a double (15), and every operator
// reads its sides back as singles. These give the number such a text reads back as, without
// making the text, bit for bit as the text would.

#include <bit>
#include <cmath>
#include <cstdint>

namespace kavo {

float operand_read_back_general(float value);
// The same, telling whether the single it gives is known to read back as itself (false when
// that is not known).
float operand_read_back_general(float value, bool& reads_as_itself);
// Zero and the whole numbers of up to seven digits, which are their own text (-0 reads as 0).
// Told from the bits, which costs less than a conversion to an integer and back, and without a
// branch, so that a caller can test many values at once.
inline bool whole_below_1e7(float value) {
    const uint32_t a = std::bit_cast<uint32_t>(value) & 0x7fffffffu;
    const uint32_t point = (a >> 23) - 127u;  // the binary exponent; huge below 1
    return (a < 0x4b189680u) &                // below 1e7, and no NaN
           ((a == 0) | ((point < 24u) & (((a << 9) << (point & 31u)) == 0)));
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
    }
    return result_read_back_general(value, out);
}

// The plain compositions: make the text, read it. The reference for the two above.
float operand_read_back_by_text(float value);
ReadBack result_read_back_by_text(double value, float& out);

}  // namespace kavo
