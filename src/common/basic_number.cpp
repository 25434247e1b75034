/*
 * Rounds, divides and narrows numbers, and turns them into text and back. The integer conversions
 * go through to_integer, which rounds a half to the even neighbour, while the text side rounds
 * decimal digits in round_significant, a half away from zero. general_text and format_number both
 * build on the digits and exponent it returns. Conversions that can fail return an empty optional,
 * and format_number falls back to double_text for a pattern it cannot parse. No state is kept
 * between calls.
 */
#include "common/basic_number.h"

#include "common/basic_text.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace kavo {

namespace {

// Explicit rule rather than nearbyint, so that a changed FPU rounding mode cannot leak in.
double round_half_even(double v) {
    if (std::fabs(v) < 0x1p52) {
        // Through a 64-bit integer, exact here, instead of calls of floor and fmod.
        const int64_t t = int64_t(v);
        // The cast cuts toward zero, so a negative v may need one less to reach its floor. For
        // -2.5, t is -2, f is -3 and d is 0.5; f is odd, so the result is -2. In the same way 2.5
        // gives 2 and 3.5 gives 4.
        const int64_t f = double(t) > v ? t - 1 : t;
        const double d = v - double(f);
        if (d > 0.5) return double(f + 1);
        if (d < 0.5) return double(f);
        return f % 2 == 0 ? double(f) : double(f + 1);
    }
    // From 2^52 up a double has no fraction, so d is 0 here and v comes back unchanged.
    const double f = std::floor(v);
    const double d = v - f;
    if (d > 0.5) return f + 1.0;
    if (d < 0.5) return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

// The range is tested again after rounding, which decides at the ends: for int16_t, 32767.5 rounds
// to 32768 and fails, while -32768.5 rounds to -32768 and passes. The limits of both integer types
// used are exact in a double.
template <class Int>
std::optional<Int> to_integer(double v) {
    // Mostly a whole number in range already, which rounds to itself.
    if (v >= static_cast<double>(std::numeric_limits<Int>::min()) && v <= static_cast<double>(std::numeric_limits<Int>::max())) {
        // The range test must come first, because casting a value outside it is undefined. NaN
        // fails both comparisons and so does not get here.
        const Int i = static_cast<Int>(v);
        if (static_cast<double>(i) == v) return i;
    }
    if (!std::isfinite(v)) return std::nullopt;
    const double r = round_half_even(v);
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(r);
}

// A decimal rounded to a number of significant digits: value = d1.d2d3... x 10^exponent.
struct Decimal {
    bool negative = false;
    std::string digits;  // exactly the requested count, may end in zeros
    int exponent = 0;
};

struct Scientific {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// precision counts the digits after the point, so digits receives precision + 1 of them. The 32
// spare bytes leave room for the sign, the first digit, the point and the exponent.
Scientific scientific(double x, int precision) {
    std::string buf(static_cast<size_t>(precision) + 32, '\0');
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x,
                                   std::chars_format::scientific, precision);
    Scientific s;
    const char* p = buf.data();
    if (*p == '-') {
        s.negative = true;
        ++p;
    }
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') s.digits.push_back(*p);
    // Skips the "e" and a plus sign, which from_chars refuses; a minus sign is left for it to
    // read.
    if (p < res.ptr) std::from_chars(p + 1 + (p[1] == '+'), res.ptr, s.exponent);
    return s;
}

// Rounds the exact binary value of x (finite, non-zero) to `count` digits, a half away from
// zero. Ten guard digits decide almost always; only a guard of exactly 5000000000 may hide a
// 4999... and then the full expansion (a double has at most 767 significant digits) decides.
Decimal round_significant(double x, int count) {
    constexpr int kGuard = 10;
    Scientific s = scientific(x, count - 1 + kGuard);
    // digits[count] is the first guard digit and decides the rounding by itself, except in the
    // case below.
    bool up = s.digits[count] >= '5';
    if (s.digits.compare(count, kGuard, "5000000000") == 0) {
        s = scientific(x, 780);
        up = s.digits[count] >= '5';
    }
    Decimal d{s.negative, s.digits.substr(0, count), s.exponent};
    if (up) {
        // Carries through trailing nines. For 9.96 to two digits, "99" with guard 6 runs off the
        // front, so the digits become "10" and the exponent goes up by one.
        int i = count - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits = "1" + std::string(count - 1, '0');
            ++d.exponent;
        }
    }
    return d;
}

QString non_finite_text(double v) {
    if (std::isnan(v)) return QStringLiteral("1.#QNAN");
    return v < 0 ? QStringLiteral("-1.#INF") : QStringLiteral("1.#INF");
}

// Gives the shortest form within count digits: trailing zeros are dropped, and the size of the
// exponent picks between plain and scientific notation.
QString general_text(double v, int count) {
    if (!std::isfinite(v)) return non_finite_text(v);
    if (v == 0.0) return QStringLiteral("0");
    const Decimal d = round_significant(v, count);
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int e = d.exponent;

    std::string out = d.negative ? "-" : "";
    // With 15 digits, 1e15 has e = 15 and becomes "1E+15", while 1e14 is still written out. On the
    // small side 0.0001 stays plain and 0.00001 becomes "1E-05", the exponent being padded to two
    // digits.
    if (e >= count || e <= -5) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        std::string exp = std::to_string(e < 0 ? -e : e);
        if (exp.size() < 2) exp.insert(0, "0");
        out += (e < 0 ? "E-" : "E+") + exp;
    } else if (e >= 0) {
        const size_t int_len = static_cast<size_t>(e) + 1;
        // The dropped zeros are needed again before the point: 1200 has digits "12" and int_len 4,
        // so two zeros are added back.
        if (digits.size() <= int_len) {
            out += digits + std::string(int_len - digits.size(), '0');
        } else {
            out += digits.substr(0, int_len) + "." + digits.substr(int_len);
        }
    } else {
        // For 0.0012, e is -3, so two zeros stand between the point and "12".
        out += "0." + std::string(static_cast<size_t>(-e - 1), '0') + digits;
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

// "0", "00", "0.00": counts of zeros before and after the point; false for any other pattern.
bool parse_fixed_pattern(const QString& pattern, int& int_zeros, int& decimals, bool& grouped) {
    int_zeros = 0;
    decimals = 0;
    grouped = false;
    qsizetype i = 0;
    // Only a pattern led by "#" groups ("###,###,##0.00"), so that "0,00" stays no pattern.
    const bool placeholders = i < pattern.size() && pattern[i] == u'#';
    if (placeholders) {
        while (i < pattern.size() && (pattern[i] == u'#' || pattern[i] == u',')) grouped |= pattern[i++] == u',';
    }
    while (i < pattern.size() && (pattern[i] == u'0' || (placeholders && pattern[i] == u','))) {
        if (pattern[i] == u'0') ++int_zeros;
        else grouped = true;
        ++i;
    }
    // At least one "0" is required, so "#" alone and an empty pattern are refused. A point must be
    // followed by one or more zeros and nothing else.
    if (int_zeros == 0) return false;
    if (i == pattern.size()) return true;
    if (pattern[i] != u'.') return false;
    ++i;
    while (i < pattern.size() && pattern[i] == u'0') ++decimals, ++i;
    return decimals > 0 && i == pattern.size();
}

}  // namespace

std::optional<int16_t> to_int16(double v) { return to_integer<int16_t>(v); }
std::optional<int32_t> to_int32(double v) { return to_integer<int32_t>(v); }

// The two differ below zero: -2.5 gives -3 here and -2 in basic_fix.
double basic_int(double v) { return std::floor(v); }
double basic_fix(double v) { return std::trunc(v); }

// int_divide and int_mod share whole_division and differ in its last argument. Every outcome but
// Ok becomes an empty optional, so the caller cannot tell the failures apart.
std::optional<int32_t> int_divide(double a, double b) {
    const WholeQuotient q = whole_division(a, b, false);
    if (q.outcome != WholeDivision::Ok) return std::nullopt;
    return q.value;
}

std::optional<int32_t> int_mod(double a, double b) {
    const WholeQuotient q = whole_division(a, b, true);
    if (q.outcome != WholeDivision::Ok) return std::nullopt;
    return q.value;
}

float to_single(double v) {
    // Values from FLT_MAX up to half an ulp above it still round to FLT_MAX; a plain cast of
    // anything beyond FLT_MAX is undefined in C++, so both sides are spelled out.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
    const double a = std::fabs(v);
    if (a >= kOverflow) return v < 0 ? -std::numeric_limits<float>::infinity()
                                     : std::numeric_limits<float>::infinity();
    if (a > FLT_MAX) return v < 0 ? -FLT_MAX : FLT_MAX;
    return static_cast<float>(v);
}

// Refuses NaN, infinities and values that overflow a float. What lies just above FLT_MAX but still
// rounds to it passes.
std::optional<float> checked_single(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const float f = to_single(v);
    if (std::isinf(f)) return std::nullopt;
    return f;
}

// Reads a text that is a number from end to end, apart from blanks around it. "1.", ".5" and "1E5"
// are accepted; an empty text, a lone point, "1E" and "12x" are not.
std::optional<double> read_number(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_blank(text[begin])) ++begin;
    while (end > begin && is_blank(text[end - 1])) --end;

    std::string ascii;  // what from_chars gets: no "+" (it refuses one)
    qsizetype i = begin;
    bool negative = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        if (negative) ascii.push_back('-');
        ++i;
    }
    // A whole number of up to 15 digits, the commonest text (times, quantities), is exact in a
    // double: what from_chars gives, without the copy.
    {
        uint64_t whole = 0;
        qsizetype j = i;
        // Stopping after 16 digits keeps the sum far from overflowing and is enough to tell that a
        // text is too long for this path.
        for (; j < end && j - i < 16 && is_digit(text[j]); ++j) whole = whole * 10 + (text[j].unicode() - u'0');
        if (j == end && j > i && j - i <= 15) return negative ? -double(whole) : double(whole);
    }
    // The decimal exponent of the leading digit, to tell overflow from underflow below.
    long magnitude = 0;
    bool seen_nonzero = false;
    int mantissa_digits = 0;
    for (; i < end && is_digit(text[i]); ++i, ++mantissa_digits) {
        ascii.push_back(static_cast<char>(text[i].unicode()));
        if (seen_nonzero) ++magnitude;
        else if (text[i] != u'0') seen_nonzero = true;
    }
    if (i < end && text[i] == u'.') {
        ascii.push_back('.');
        ++i;
        for (; i < end && is_digit(text[i]); ++i, ++mantissa_digits) {
            ascii.push_back(static_cast<char>(text[i].unicode()));
            // Zeros after the point lower the magnitude until the first other digit: "0.05" ends
            // at -2, while "500" ends at 2.
            if (!seen_nonzero) {
                --magnitude;
                if (text[i] != u'0') seen_nonzero = true;
            }
        }
    }
    if (mantissa_digits == 0) return std::nullopt;
    if (i < end && (text[i] == u'E' || text[i] == u'e')) {
        ascii.push_back('e');
        ++i;
        bool exp_negative = false;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) {
            exp_negative = text[i] == u'-';
            ascii.push_back(static_cast<char>(text[i].unicode()));
            ++i;
        }
        long exp = 0;
        int exp_digits = 0;
        for (; i < end && is_digit(text[i]); ++i, ++exp_digits) {
            ascii.push_back(static_cast<char>(text[i].unicode()));
            // The exponent stops growing once it has reached 100000, so a long run of digits
            // cannot overflow it.
            if (exp < 100000) exp = exp * 10 + (text[i].unicode() - u'0');
        }
        if (exp_digits == 0) return std::nullopt;
        magnitude += exp_negative ? -exp : exp;
    }
    if (i != end) return std::nullopt;

    double value = 0.0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars reports both directions with the same error. "1e400" has magnitude 400 and is
        // refused, while "1e-400" has -400 and reads as zero, keeping its sign.
        if (magnitude > 0) return std::nullopt;
        return negative ? -0.0 : 0.0;
    }
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size()) return std::nullopt;
    return value;
}

bool reads_as_number(const QString& text) { return read_number(text).has_value(); }

// Seven digits hide the noise of widening: 0.1f is about 0.100000001490116 as a double but prints
// as 0.1.
QString single_text(float v) { return general_text(static_cast<double>(v), 7); }
QString double_text(double v) { return general_text(v, 15); }

// Rounds twice, first to 15 significant digits and then to the pattern's decimals, so that 1.005,
// stored a little below that value, becomes 1.00500000000000 and prints with "0.00" as 1.01.
QString format_number(double v, const QString& pattern) {
    int int_zeros = 0;
    int decimals = 0;
    bool grouped = false;
    if (!std::isfinite(v) || !parse_fixed_pattern(pattern, int_zeros, decimals, grouped))
        return double_text(v);

    // Integer and fraction digits of |v| rounded to 15 significant digits.
    bool negative = false;
    std::string int_part = "0";
    std::string frac_part;
    if (v != 0.0) {
        const Decimal d = round_significant(v, 15);
        negative = d.negative;
        const int point = d.exponent + 1;  // digits before the decimal point
        const int n = static_cast<int>(d.digits.size());
        // Splits the digits at the point. 0.05 has exponent -2, so point is -1 and one zero goes
        // before its digits; a number longer than its 15 digits is filled up with zeros.
        if (point <= 0) {
            frac_part = std::string(static_cast<size_t>(-point), '0') + d.digits;
        } else if (point >= n) {
            int_part = d.digits + std::string(static_cast<size_t>(point - n), '0');
        } else {
            int_part = d.digits.substr(0, point);
            frac_part = d.digits.substr(point);
        }
    }

    // The first digit to be cut off decides, so it must be read before resize drops it.
    const bool up = frac_part.size() > static_cast<size_t>(decimals) &&
                    frac_part[decimals] >= '5';
    frac_part.resize(static_cast<size_t>(decimals), '0');
    // Both parts are joined so that a carry can cross the point: 9.99 with one decimal is "99",
    // becomes "00" and gets a "1" in front, which splits into 10.0.
    std::string all = int_part + frac_part;
    if (up) {
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0 && all[i] == '9') all[i--] = '0';
        if (i >= 0) ++all[i];
        else all.insert(0, "1");
    }
    const size_t int_len = all.size() - static_cast<size_t>(decimals);
    int_part = all.substr(0, int_len);
    frac_part = all.substr(int_len);
    const size_t first = int_part.find_first_not_of('0');
    // Leading zeros go first, then the pattern's count is filled up again: 0.5 prints as ".5"
    // inside here and gets its "0" from "0.0".
    int_part = first == std::string::npos ? std::string() : int_part.substr(first);
    if (int_part.size() < static_cast<size_t>(int_zeros))
        int_part.insert(0, static_cast<size_t>(int_zeros) - int_part.size(), '0');
    if (grouped) {
        // Works from the right, so positions further left stay valid after an insertion: 1234567
        // becomes 1234,567 and then 1,234,567.
        for (size_t at = int_part.size(); at > 3; at -= 3) int_part.insert(at - 3, 1, ',');
    }

    // A value that rounds to zero loses its minus sign: -0.001 with "0.00" prints as 0.00.
    const bool zero = all.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero) ? "-" : "";
    out += int_part;
    if (decimals > 0) out += "." + frac_part;
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

}  // namespace kavo
