// The number rules: "reads as a number" on any text, then the value through the integer
// conversions, Int/Fix, "\" and Mod, the single store and the number texts. A number text the
// system writes must read as a number again. Input: UTF-8, the number text, then after a line
// break a format pattern.

#include "fuzz_support.h"

#include "common/basic_number.h"

#include <cmath>

namespace {

double reads_again(const QString& text) {
    const std::optional<double> again = kavo::read_number(text);
    KAVO_FUZZ_REQUIRE(again.has_value());
    return *again;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = QString::fromUtf8(kavo_fuzz::bytes(data, size));
    const qsizetype cut = input.indexOf(u'\n');
    const QString text = cut < 0 ? input : input.left(cut);
    const QString pattern = cut < 0 ? QStringLiteral("0.00") : input.mid(cut + 1);

    const std::optional<double> value = kavo::read_number(text);
    KAVO_FUZZ_REQUIRE(kavo::reads_as_number(text) == value.has_value());
    if (!value) return 0;
    const double v = *value;
    KAVO_FUZZ_REQUIRE(std::isfinite(v));

    (void)kavo::to_int16(v);
    (void)kavo::to_int32(v);
    (void)kavo::basic_int(v);
    (void)kavo::basic_fix(v);
    for (double b : {v, 3.0, -7.5, 0.0}) {
        (void)kavo::int_divide(v, b);
        (void)kavo::int_mod(v, b);
        (void)kavo::int_divide(b, v);
        (void)kavo::int_mod(b, v);
    }
    const float single = kavo::to_single(v);
    const std::optional<float> checked = kavo::checked_single(v);
    if (checked) KAVO_FUZZ_REQUIRE(*checked == single);

    // A double keeps any 15 digits: the text of a Double reads as a value with the same text
    // (but below the normal range, where it keeps fewer). A float keeps only 6, so the text of
    // a Single, of 7, only has to read.
    const QString text15 = kavo::double_text(v);
    const double v15 = reads_again(text15);
    if (std::fpclassify(v) != FP_SUBNORMAL) KAVO_FUZZ_REQUIRE(kavo::double_text(v15) == text15);
    if (std::isfinite(single)) (void)reads_again(kavo::single_text(single));
    // A pattern that groups by thousands writes commas, which the reader stops at.
    (void)reads_again(kavo::format_number(v, pattern).remove(u','));
    return 0;
}
