#pragma once
// The number rules of the original Basic program: integer conversions, Int/Fix, "\" and Mod,
// single-precision stores, "reads as a number", and numbers to text.
// Every part of the system that converts or shows a number goes through here, so that all of
// them agree with each other and with the original bit for bit.

#include <QString>
#include <QStringView>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace kavo {

// Round half to even, then fit the type; nullopt on overflow, NaN or infinity (a run error).
std::optional<int16_t> to_int16(double v);
std::optional<int32_t> to_int32(double v);

double basic_int(double v);  // Int: floor
double basic_fix(double v);  // Fix: truncation toward zero

// to_int32 of a value below 1e7, the usual operand, without its call: half to even as to_int32
// rounds; false for any other value.
[[gnu::always_inline]] inline bool small_int32(double v, int32_t& out) {
    if (!(std::fabs(v) < 1e7)) return false;
    const int32_t t = int32_t(v);
    const int32_t floor = double(t) > v ? t - 1 : t;
    const double fraction = v - double(floor);
    out = fraction > 0.5 ? floor + 1 : fraction < 0.5 || floor % 2 == 0 ? floor : floor + 1;
    return true;
}

// "\" and Mod in one: both sides rounded half to even to 32 bits first; the quotient truncates
// toward zero, the remainder takes the sign of the dividend.
enum class WholeDivision : uint8_t {
    Ok,
    NotWhole32,  // a side does not round to a whole number of 32 bits (or is none)
    ByZero,      // the divisor rounds to 0
    Overflow,    // -2147483648 by -1, for Mod too: it divides with the same instruction as "\"
};
struct WholeQuotient {
    WholeDivision outcome;
    int32_t value;
};
[[gnu::always_inline]] inline WholeQuotient whole_division(double a, double b, bool mod) {
    int32_t i = 0;
    int32_t j = 0;
    if (!small_int32(a, i) || !small_int32(b, j)) {
        const std::optional<int32_t> x = to_int32(a);
        const std::optional<int32_t> y = to_int32(b);
        if (!x || !y) return {WholeDivision::NotWhole32, 0};
        i = *x;
        j = *y;
    }
    if (j == 0) return {WholeDivision::ByZero, 0};
    if (i == std::numeric_limits<int32_t>::min() && j == -1) return {WholeDivision::Overflow, 0};
    return {WholeDivision::Ok, mod ? i % j : i / j};
}
// The same, nullopt on any fault.
std::optional<int32_t> int_divide(double a, double b);
std::optional<int32_t> int_mod(double a, double b);

// Store into a single-precision variable (round to nearest). Beyond the float range the result
// is an infinity; checked_single reports that (and NaN/infinite input) as nullopt.
float to_single(double v);
std::optional<float> checked_single(double v);

// A decimal number with optional sign, point and exponent, blanks (spaces, tabs) around it
// allowed. Always the C locale. A value beyond the double range does not read; one below it
// reads as zero.
bool reads_as_number(const QString& text);
std::optional<double> read_number(QStringView text);
inline std::optional<double> read_number(const QString& text) { return read_number(QStringView(text)); }
// A text that reads as a number, rounded as to_int16 and to_int32 round; nothing otherwise.
inline std::optional<int16_t> read_int16(const QString& text) {
    const std::optional<double> v = read_number(text);
    return v ? to_int16(*v) : std::nullopt;
}
inline std::optional<int32_t> read_int32(const QString& text) {
    const std::optional<double> v = read_number(text);
    return v ? to_int32(*v) : std::nullopt;
}

// General format: at most 7 (single) or 15 (double) significant digits, shortest form, exponent
// form ("1.5E-10", "1E+100") when the decimal exponent is >= 7 (15) or <= -5. The exact binary
// value is rounded, a half away from zero. Infinities are "1.#INF"/"-1.#INF", NaN "1.#QNAN".
QString single_text(float v);
QString double_text(double v);

// Fixed patterns "0", "00", "0.00", ...: zero-padded integer part, exact count of decimals,
// rounded half away from zero after rounding v to 15 significant digits. A pattern may lead
// with "#" placeholders, and then a "," anywhere before the point groups the digits before the
// point by thousands ("###,###,##0.00": "-1,234,567.50"). Any other pattern gives double_text(v).
QString format_number(double v, const QString& pattern);

}  // namespace kavo
