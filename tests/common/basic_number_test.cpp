/*
 * Pins down how numbers are rounded, divided, stored as singles, read from text and written as
 * text. Table tests fix the edge cases by hand, and tests on generated values compare the code
 * with a second way of working out the answer: nearbyint for integer conversion, a shape check
 * plus an error bound for general text, and a store-and-reload comparison for singles. A refused
 * conversion shows up as an empty optional, so the tables hold optionals wherever a case may fail.
 * The tests can run in any order; the one that switches the process locale puts it back before it
 * checks its results.
 */
#include "common/basic_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kavo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives std::string, which compares by content with the const char* texts of the tables and prints
// readably when a check fails.
std::string str(const QString& s) { return s.toStdString(); }

// The value is rounded first and only then held against the range. So 32767.4 becomes 32767 and
// fits int16, while 32767.5 is a tie that goes to the even 32768 and is refused there, though
// int32 takes it. At the lower end the tie helps: -32768.5 goes to the even -32768 and fits.
// 0.49999999999999994 is the double just below one half; adding 0.5 and flooring would wrongly
// give 1, because that sum itself rounds up to 1.0.
TEST(BasicNumber, IntegerConversionRoundsHalfToEvenAndRefusesOverflow) {
    struct Case {
        double v;
        std::optional<int16_t> i16;
        std::optional<int32_t> i32;
    };
    const std::vector<Case> cases = {
        // halves
        {0.5, 0, 0},
        {1.5, 2, 2},
        {2.5, 2, 2},
        {3.5, 4, 4},
        {-0.5, 0, 0},
        {-1.5, -2, -2},
        {-2.5, -2, -2},
        {0.49999999999999994, 0, 0},
        {-0.49999999999999994, 0, 0},
        {2.5000000000000004, 3, 3},
        // plain
        {0.0, 0, 0},
        {-0.0, 0, 0},
        {2.4, 2, 2},
        {-2.6, -3, -3},
        // int16 boundaries
        {32767.0, 32767, 32767},
        {32767.4, 32767, 32767},
        {32766.5, 32766, 32766},
        {32767.5, std::nullopt, 32768},
        {-32768.0, -32768, -32768},
        {-32768.5, -32768, -32768},
        {-32768.6, std::nullopt, -32769},
        {-32769.5, std::nullopt, -32770},
        // int32 boundaries
        {2147483647.0, std::nullopt, 2147483647},
        {2147483646.5, std::nullopt, 2147483646},
        {2147483647.5, std::nullopt, std::nullopt},
        {-2147483648.5, std::nullopt, std::numeric_limits<int32_t>::min()},
        {-2147483649.0, std::nullopt, std::nullopt},
        {1e300, std::nullopt, std::nullopt},
        // not numbers
        {kInf, std::nullopt, std::nullopt},
        {-kInf, std::nullopt, std::nullopt},
        {kNaN, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Seventeen significant digits tell any two doubles apart; the stream's default of six
        // would print 2.5 and 2.5000000000000004 alike.
        SCOPED_TRACE(testing::Message() << "v = " << std::setprecision(17) << c.v);
        EXPECT_EQ(to_int16(c.v), c.i16);
        EXPECT_EQ(to_int32(c.v), c.i32);
    }
}

// Against the rounding of the default mode (to nearest, ties to even) on generated values:
// whole numbers, halves and fractions near them, both signs, inside and beyond both ranges.
TEST(BasicNumber, ConversionsRoundHalfToEvenOnGeneratedValues) {
    // Works the answer out in doubles, so a value far outside the integer range can still be
    // rounded and compared without an overflowing cast.
    auto expected = [](double v, double lo, double hi) -> std::optional<double> {
        const double r = std::nearbyint(v);
        // The test is written as a negated "inside" so that NaN, which fails both comparisons,
        // also ends up as refused.
        if (!(r >= lo && r <= hi)) return std::nullopt;
        return r;
    };
    // The fixed seed gives the same sequence of values on each run of a build, so a failure can be
    // repeated.
    std::mt19937_64 random(16);
    for (int i = 0; i < 200000; ++i) {
        // The numerator spans -3000000000 to 2999999999, which goes past both ends of int32.
        // Dividing by a power of two from 1 to 131072 is exact and shrinks it: with 131072 the
        // magnitude stays below 22889, well inside int16. The mix therefore hits accepted and
        // refused values of both types.
        const double whole = double(int64_t(random() % 6000000000ull) - 3000000000ll) / double(1 << (random() % 18));
        // Takes turns between three kinds of value. From a whole part of 2 they would be 2.5, a
        // neighbouring double one step above or below 2.5, and 2 itself. The neighbours catch a
        // rounding that treats almost-halves as ties.
        const double v = i % 3 == 0 ? whole + 0.5 : i % 3 == 1 ? std::nextafter(whole + 0.5, double(random() % 2 ? 1e300 : -1e300)) : whole;
        SCOPED_TRACE(testing::Message() << "v = " << std::setprecision(17) << v);
        const std::optional<double> e16 = expected(v, -32768, 32767);
        const std::optional<double> e32 = expected(v, -2147483648.0, 2147483647.0);
        const std::optional<int16_t> i16 = to_int16(v);
        const std::optional<int32_t> i32 = to_int32(v);
        // Presence is compared first, and ASSERT leaves the test on a mismatch. That is what
        // allows e16 and e32 to be dereferenced below after testing only i16 and i32.
        ASSERT_EQ(i16.has_value(), e16.has_value());
        ASSERT_EQ(i32.has_value(), e32.has_value());
        if (i16) {
            // Compared as doubles, so a -0.0 from nearbyint, as for -0.25, equals the integer 0.
            ASSERT_EQ(double(*i16), *e16);
        }
        if (i32) {
            ASSERT_EQ(double(*i32), *e32);
        }
    }
}

// The two differ only for negative values with a fraction: -2.5 gives -3 from the floor and -2
// from the truncation, and even -1e-300 floors to -1. The result remains a double, so 1e300 comes
// back unchanged instead of being refused for its size.
TEST(BasicNumber, IntFloorsAndFixTruncates) {
    struct Case {
        double v, int_, fix;
    };
    const std::vector<Case> cases = {
        {2.5, 2, 2},     {-2.5, -3, -2},   {-0.5, -1, 0},   {0.5, 0, 0},
        {3.0, 3, 3},     {-3.0, -3, -3},   {-1e-300, -1, 0}, {1e300, 1e300, 1e300},
        {-7.999, -8, -7}, {0.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v = " << c.v);
        EXPECT_EQ(basic_int(c.v), c.int_);
        EXPECT_EQ(basic_fix(c.v), c.fix);
    }
}

// Both operands go through half-to-even rounding before anything is divided: -7.5 by 2 becomes -8
// by 2, giving -4 and remainder 0, and 5 by 2.5 becomes 5 by 2, giving 2 and 1. The zero check
// must come after that rounding, since 0.4 and -0.5 both turn into 0. For the rounded operands,
// quotient times divisor plus remainder gives the dividend: -7 is -3 times 2 plus -1.
TEST(BasicNumber, IntegerDivideAndModRoundOperandsThenTruncate) {
    // Dividing this by -1 gives 2147483648, one more than int32 can hold. In C++ both the quotient
    // and the remainder of that pair are undefined on int32, so both functions must refuse it
    // before dividing.
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        double a, b;
        std::optional<int32_t> quotient, mod;
    };
    const std::vector<Case> cases = {
        // signs: quotient toward zero, Mod follows the dividend
        {7, 2, 3, 1},
        {-7, 2, -3, -1},
        {7, -3, -2, 1},
        {-7, 3, -2, -1},
        {-7, -3, 2, -1},
        {6, 3, 2, 0},
        {0, 5, 0, 0},
        // operands rounded half to even first
        {7.5, 2, 4, 0},
        {6.5, 2, 3, 0},
        {5, 1.5, 2, 1},
        {5, 2.5, 2, 1},
        {-7.5, 2, -4, 0},
        // division by zero, also after rounding
        {5, 0, std::nullopt, std::nullopt},
        {5, 0.4, std::nullopt, std::nullopt},
        {5, -0.5, std::nullopt, std::nullopt},
        // overflow
        {kMin, -1, std::nullopt, std::nullopt},
        {kMin, 1, std::numeric_limits<int32_t>::min(), 0},
        {2147483647.5, 1, std::nullopt, std::nullopt},
        {1, 2147483647.5, std::nullopt, std::nullopt},
        {kNaN, 1, std::nullopt, std::nullopt},
        {1, kInf, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " by " << c.b);
        EXPECT_EQ(int_divide(c.a, c.b), c.quotient);
        EXPECT_EQ(int_mod(c.a, c.b), c.mod);
    }
}

// Only overflow, infinity and NaN are refused. Losing precision is accepted, and so is underflow:
// 1e-46 is less than half of the smallest float and is stored as 0.
TEST(BasicNumber, SingleStoreRoundsToNearestAndReportsOverflow) {
    // Half an ulp above FLT_MAX is the first value that no longer rounds down to it.
    const double half_ulp_above = 0x1.ffffffp127;
    // One double step closer to zero is no longer a tie and rounds down to FLT_MAX, so the two
    // values enclose the exact limit of what can be stored.
    const double just_below = std::nextafter(half_ulp_above, 0.0);
    struct Case {
        double v;
        std::optional<float> stored;
    };
    const std::vector<Case> cases = {
        {0.1, 0.1f},
        {1.0 / 3.0, 1.0f / 3.0f},
        {16777217.0, 16777216.0f},  // a tie goes to even
        {16777219.0, 16777220.0f},
        {-0.0, -0.0f},
        {1e-46, 0.0f},
        {FLT_MAX, FLT_MAX},
        {just_below, FLT_MAX},
        {-just_below, -FLT_MAX},
        {half_ulp_above, std::nullopt},
        {-half_ulp_above, std::nullopt},
        {1e39, std::nullopt},
        {kInf, std::nullopt},
        {kNaN, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v = " << std::setprecision(17) << c.v);
        EXPECT_EQ(checked_single(c.v), c.stored);
        if (c.stored) {
            EXPECT_EQ(to_single(c.v), *c.stored);
        }
    }
    // The unchecked conversion passes an overflow on as an infinity of the same sign, where the
    // checked one gives an empty optional.
    EXPECT_EQ(to_single(half_ulp_above), std::numeric_limits<float>::infinity());
    EXPECT_EQ(to_single(-1e39), -std::numeric_limits<float>::infinity());
    // NaN compares unequal even to itself, so an equality check could not be used here.
    EXPECT_TRUE(std::isnan(to_single(kNaN)));
}

// Accepts a sign, digits with an optional point on either side, an exponent, and spaces or tabs
// around the whole. A number too small for a double reads as 0, as 1e-400 does, while one too
// large is refused in the next test.
TEST(BasicNumber, TextsThatReadAsNumbers) {
    struct Case {
        const char* text;
        double value;
    };
    const std::vector<Case> cases = {
        {"0", 0},         {"12", 12},        {"+5", 5},        {"-0.25", -0.25},
        {".5", 0.5},      {"5.", 5},         {"-.5", -0.5},    {"007", 7},
        {"1E5", 1e5},     {"1.5e-3", 1.5e-3}, {"2e+2", 200},   {"-1.25E02", -125},
        {" 42 ", 42},     {"\t-3\t", -3},    {"  1.5e1  ", 15}, {"0.1", 0.1},
        {"1e-400", 0},    {"1.7976931348623157e308", DBL_MAX},
        // Whole numbers read without a conversion by text up to 15 digits, by text beyond.
        {"-0", -0.0},     {"905", 905},      {"123456789012345", 123456789012345.0},
        {"-999999999999999", -999999999999999.0}, {"1234567890123456", 1234567890123456.0},
        {"12345678901234567890", 12345678901234567890.0}, {"0000000000000000001", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = read_number(QString::fromLatin1(c.text));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.value);
        // 0.0 and -0.0 compare equal, so the sign of "-0" needs its own check.
        EXPECT_EQ(std::signbit(*got), std::signbit(c.value));
        // The yes-or-no question must agree with the reader itself; the refusing test checks the
        // same from the other side.
        EXPECT_TRUE(reads_as_number(QString::fromLatin1(c.text)));
    }
}

// Several of these are texts that strtod would take: "0x10", "inf", "nan" and the leading line
// feed of "\n1". A number followed by leftovers, as in "12a" or "1e5.5", is refused as a whole
// instead of being read up to the first bad character.
TEST(BasicNumber, TextsThatDoNotReadAsNumbers) {
    const std::vector<QString> texts = {
        "",      " ",     "\t",     ".",      "+",     "-",      "1,000", "1,5",
        "12a",   "a12",   "0x10",   "--1",    "+-1",   "1e",     "1e+",   "e5",
        "1.2.3", "1 2",   "inf",    "nan",    "-inf",  "1e400",  "- 1",   "1e5.5",
        "\n1",   QString::fromUtf16(u"\uff11"),  // a full-width digit
    };
    for (const QString& t : texts) {
        SCOPED_TRACE(str(t));
        EXPECT_FALSE(read_number(t).has_value());
        EXPECT_FALSE(reads_as_number(t));
    }
}

TEST(BasicNumber, NumberTextIgnoresTheUserLocale) {
    // A null locale only asks for the current setting and changes nothing. The answer is copied
    // into a string because a later setlocale call may overwrite the text behind the pointer.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // The second locale is tried only if the first is not installed. A failed setlocale leaves the
    // locale as it was, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // All three results are gathered while the comma locale is active and checked after it has
    // been put back, so a failed check cannot leave it set for later tests.
    const auto dot = read_number("1.5");
    const auto comma = read_number("1,5");
    const QString text = double_text(1.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(dot, 1.5);
    EXPECT_FALSE(comma.has_value());
    EXPECT_EQ(str(text), "1.5");
}

// One row for both general text tests; the single test narrows the value before it writes it.
struct TextCase {
    double v;
    const char* text;
};

// Rounds to seven significant digits, drops trailing zeros and the sign of zero, then picks the
// notation. Whole parts of up to seven digits are written out, so 9999999 stays plain and 1e7
// becomes 1E+07. Small values stay plain down to 0.0001 and take an exponent from 0.00001 on.
TEST(BasicNumber, SingleTextHasSevenSignificantDigits) {
    const std::vector<TextCase> cases = {
        // zero and sign
        {0.0, "0"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {-0.25, "-0.25"},
        {98.5, "98.5"},
        {-98.5, "-98.5"},
        // rounding of the float's exact value
        {0.1, "0.1"},
        {1.2345678, "1.234568"},
        {1.0 / 3.0, "0.3333333"},
        {2.0 / 3.0, "0.6666667"},
        {17500.35, "17500.35"},
        {1234567.5, "1234568"},
        {1234568.5, "1234569"},  // an exact half goes away from zero
        {-1234568.5, "-1234569"},
        // exponent boundaries
        {1234567, "1234567"},
        {9999999, "9999999"},
        {12345678, "1.234568E+07"},
        {1e7, "1E+07"},
        {16777216, "1.677722E+07"},
        {0.0001, "0.0001"},
        {0.00012345678, "0.0001234568"},
        {0.00001, "1E-05"},
        {-0.00001, "-1E-05"},
        {1.5e-10, "1.5E-10"},
        {1e30, "1E+30"},
        {FLT_MAX, "3.402823E+38"},
        {FLT_MIN, "1.175494E-38"},
        {FLT_TRUE_MIN, "1.401298E-45"},
        {kInf, "1.#INF"},
        {-kInf, "-1.#INF"},
        {kNaN, "1.#QNAN"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The cast rounds the table's double to the nearest float, so the text is that of the
        // stored float: 0.1 turns into about 0.100000001490116, which seven digits show as 0.1
        // again.
        EXPECT_EQ(str(single_text(static_cast<float>(c.v))), c.text);
    }
}

// Same format with fifteen digits, enough to hide the error in 0.1 + 0.2 but also to show that of
// a widened 0.1f. The notation is chosen after rounding: 999999999999999.5 has fifteen digits
// before its point, yet it rounds up to sixteen and is written as 1E+15.
TEST(BasicNumber, DoubleTextHasFifteenSignificantDigits) {
    const std::vector<TextCase> cases = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {-0.25, "-0.25"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {-2.0 / 3.0, "-0.666666666666667"},
        {1.2345678, "1.2345678"},
        {static_cast<double>(0.1f), "0.100000001490116"},
        {123456789012344.5, "123456789012345"},  // an exact half goes away from zero
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {999999999999999.5, "1E+15"},
        {1e15, "1E+15"},
        {1234567890123456.0, "1.23456789012346E+15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1.5e-10, "1.5E-10"},
        {1e100, "1E+100"},
        {-1e-100, "-1E-100"},
        {DBL_MAX, "1.79769313486232E+308"},
        {DBL_TRUE_MIN, "4.94065645841247E-324"},
        {kInf, "1.#INF"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(str(double_text(c.v)), c.text);
    }
}

// The shape every general text must have: an optional "-", a mantissa in shortest form
// ("0.5", not ".5", "0.50" or "5."), and an exponent of sign and at least two digits.
// Returns the number of significant digits, or -1 when the shape is wrong.
int significant_digits_of(const std::string& t) {
    // Starts past the minus sign, so the mantissa cut out below has no sign.
    size_t i = t.empty() || t[0] != '-' ? 0 : 1;
    const size_t e = t.find('E');
    const std::string mantissa = t.substr(i, e == std::string::npos ? std::string::npos : e - i);
    if (mantissa.empty() || mantissa[0] == '.') return -1;
    const size_t point = mantissa.find('.');
    // After a point the last character must be a digit other than 0; this refuses "0.50" and "5.".
    if (point != std::string::npos && (mantissa.back() == '0' || mantissa.back() == '.')) return -1;
    // A leading 0 may stand only directly before the point: "0.5" passes and "05" does not.
    if (mantissa[0] == '0' && mantissa.size() > 1 && point != 1) return -1;
    if (e != std::string::npos) {
        const std::string exp = t.substr(e + 1);
        // Sign and two digits make at least three characters, so "1E+7" is refused and "1E+07"
        // passes.
        if (exp.size() < 3 || (exp[0] != '+' && exp[0] != '-')) return -1;
        // With an exponent the first digit must count, which rules out forms such as "0.5E+10".
        if (mantissa[0] == '0') return -1;
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    // Zeros in front only hold places: "0.05" gives the digits "005" and counts as one. A text of
    // nothing but zeros has no significant digit and returns -1, so callers must leave out the
    // value 0.
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return -1;
    digits = digits.substr(first);
    if (point == std::string::npos && e == std::string::npos) {
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();  // 1200: 2 digits
    }
    return static_cast<int>(digits.size());
}

// Checks that `text` is `value` rounded to `digits` significant digits in the general format.
// `slack` covers the error of reading the text back into a double.
void expect_general_text(const std::string& text, double value, int digits, double slack) {
    SCOPED_TRACE(testing::Message() << std::setprecision(17) << value << " -> " << text);
    const int count = significant_digits_of(text);
    ASSERT_GE(count, 1) << "malformed";
    EXPECT_LE(count, digits);
    const auto back = read_number(QString::fromStdString(text));
    ASSERT_TRUE(back.has_value());

    // The power of ten of the first digit, from which the weight of the last digit shown follows.
    // For 1234.5 and seven digits the decade is 3 and the unit 0.001, so the text may be off by
    // 0.0005. The factor just above 1 absorbs the error of pow itself.
    const int decade = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const double unit = std::pow(10.0, decade - (digits - 1));
    EXPECT_LE(std::fabs(*back - value), 0.5 * unit * (1 + 1e-9) + slack);

    // The notation is judged by the number shown, not by the value, because rounding can lift it
    // into the next decade. At seven digits 0.000099999999 is shown as 0.0001: its own decade is
    // -5, but the text's is -4, and that calls for plain notation.
    const int shown_decade = static_cast<int>(std::floor(std::log10(std::fabs(*back))));
    const bool exponent_form = text.find('E') != std::string::npos;
    EXPECT_EQ(exponent_form, shown_decade >= digits || shown_decade <= -5);
    EXPECT_EQ(text[0] == '-', value < 0);
}

TEST(BasicNumber, SingleTextRoundsEveryGeneratedFloat) {
    std::mt19937 bits(20260314);
    for (int n = 0; n < 200000; ++n) {
        // Random bits reach every magnitude, subnormals included, where random values in a range
        // would seldom be tiny. The cast matters because bit_cast needs equal sizes and the
        // generator's result type may be wider than 32 bits.
        const float f = std::bit_cast<float>(static_cast<uint32_t>(bits()));
        // Infinities and NaN have texts of another shape, and zero has no logarithm for the check
        // to use.
        if (!std::isfinite(f) || f == 0.0f) continue;
        expect_general_text(str(single_text(f)), f, 7, 0.0);
        // An ASSERT inside the helper returns only from the helper. Without this the loop would
        // run on and could report thousands of failures.
        if (HasFailure()) return;
    }
}

TEST(BasicNumber, DoubleTextRoundsEveryGeneratedDouble) {
    std::mt19937_64 bits(20260314);
    for (int n = 0; n < 200000; ++n) {
        const double d = std::bit_cast<double>(static_cast<uint64_t>(bits()));
        if (!std::isfinite(d) || d == 0.0) continue;
        // At fifteen digits the error of reading back is no longer negligible. Near 9.9 the
        // allowed half unit is 5e-15, and neighbouring doubles are already about 1.8e-15 apart, so
        // the bound is widened by two such steps. The float test can pass 0 because a double is
        // far finer than seven digits.
        const double ulp = std::fabs(std::nextafter(d, kInf) - d);
        expect_general_text(str(double_text(d)), d, 15, 2 * ulp);
        if (HasFailure()) return;
    }
}

// A float that holds a value written with at most 7 digits (what a user types or a file holds)
// shows a text that stores back into the very same float. Arbitrary floats need 9 digits for
// that, so this cannot hold for every bit pattern.
TEST(BasicNumber, StoredSevenDigitValuesSurviveTextAndBack) {
    std::mt19937 gen(115);
    std::uniform_int_distribution<int> mantissa(1, 9999999);
    // Keeps every value inside the range of a float: the largest, 9999999E31, is just under 1E+38,
    // and the smallest, 1E-44, is still above the smallest subnormal of about 1.4E-45.
    std::uniform_int_distribution<int> exponent(-44, 31);
    for (int n = 0; n < 200000; ++n) {
        const QString typed = QStringLiteral("%1%2E%3")
                                  .arg(QLatin1String(gen() % 2 ? "-" : ""))
                                  .arg(mantissa(gen))
                                  .arg(exponent(gen));
        const float f = to_single(*read_number(typed));
        if (f == 0.0f) continue;
        const QString shown = single_text(f);
        const auto back = read_number(shown);
        ASSERT_TRUE(back.has_value()) << str(shown);
        ASSERT_EQ(to_single(*back), f) << str(typed) << " shown as " << str(shown);
    }
}

// The value is first rounded to fifteen significant digits and then, half away from zero, to the
// decimals of the pattern. 1.005 is stored slightly below itself, and only the first step restores
// the tie that gives 1.01. The zeros before the point set the least number of whole digits, those
// after it the exact number of decimals. A minus sign goes when only zeros are left: -0.004 gives
// 0.00, but -0.005 gives -0.01.
TEST(BasicNumber, FixedPatternsPadAndRoundHalfAwayFromZero) {
    struct Case {
        double v;
        const char* pattern;
        const char* text;
    };
    const std::vector<Case> cases = {
        // halves, after rounding to 15 significant digits
        {1.005, "0.00", "1.01"},
        {2.5, "00", "03"},
        {0.5, "0", "1"},
        {1.5, "0", "2"},
        {-2.5, "0", "-3"},
        {0.125, "0.00", "0.13"},
        {0.1 + 0.2, "0.0000000000000000", "0.3000000000000000"},
        {2.675, "0.00", "2.68"},
        {1.0049999, "0.00", "1.00"},
        // padding and decimals
        {5, "000", "005"},
        {123.456, "0", "123"},
        {7, "0.0", "7.0"},
        {12345.678, "00.00", "12345.68"},
        {99.995, "0.00", "100.00"},
        {9.96, "00.0", "10.0"},
        {1e20, "0", "100000000000000000000"},
        {1.5e-7, "0.000000", "0.000000"},
        {1.5e-6, "0.000000", "0.000002"},
        // negatives and zero
        {-5, "00", "-05"},
        {-0.2, "00", "00"},
        {-0.004, "0.00", "0.00"},
        {-0.005, "0.00", "-0.01"},
        {0, "000", "000"},
        {-0.0, "0.0", "0.0"},
        // "#" placeholders, "," grouping by thousands
        {0, "###,###,##0.00", "0.00"},
        {999.995, "###,###,##0.00", "1,000.00"},
        {123456.5, "###,###,##0.00", "123,456.50"},
        {-1234567.125, "###,###,##0.00", "-1,234,567.13"},
        {12345678901.0, "###,###,##0.00", "12,345,678,901.00"},
        {-0.004, "###,###,##0.00", "0.00"},
        {100000, "###,###,##0", "100,000"},
        {999, "###,###,##0", "999"},
        {1234.5, "###0.0", "1234.5"},
        {1234, "#,#00", "1,234"},
        {5, "#,#00", "05"},
        // not a fixed pattern: general text
        {1.5, "#", "1.5"},
        {1.5, "#,##0.0#", "1.5"},
        {1.5, "", "1.5"},
        {1.5, "#.##", "1.5"},
        {1.5, "0.", "1.5"},
        {1.5, ".00", "1.5"},
        {1.5, "0,00", "1.5"},
        {1e20, "0.0E+00", "1E+20"},
        {kInf, "0.00", "1.#INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.v << " as " << c.pattern);
        // A pattern outside the fixed form is not an error: the number is written as general text,
        // so 1e20 with "0.0E+00" gives 1E+20. Infinity takes the same way even with a valid
        // pattern.
        EXPECT_EQ(str(format_number(c.v, QString::fromLatin1(c.pattern))), c.text);
    }
}

}  // namespace
}  // namespace kavo
