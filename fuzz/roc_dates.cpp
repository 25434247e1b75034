// The ROC date codec: the date text of any form, the number it reads as, and the way back. A
// date that reads must write as text that reads as the same date, and convert to the Gregorian
// calendar and back unchanged. Input: UTF-8 text; its first four bytes are also taken as a
// number yyymmdd.

#include "fuzz_support.h"

#include "common/roc_date.h"

#include <cstring>

namespace {

void check_date(int yyymmdd) {
    const std::optional<kavo::RocDate> date = kavo::roc_date_from_number(yyymmdd);
    const std::optional<QString> text = kavo::roc_date_text(yyymmdd);
    KAVO_FUZZ_REQUIRE(date.has_value() == text.has_value());
    if (!date) return;
    KAVO_FUZZ_REQUIRE(kavo::roc_date_number(*date) == yyymmdd);
    KAVO_FUZZ_REQUIRE(kavo::roc_date_from_text(*text) == yyymmdd);
    const QDate gregorian = kavo::roc_to_gregorian(*date);
    KAVO_FUZZ_REQUIRE(gregorian.isValid() && kavo::roc_from_gregorian(gregorian) == date);
    KAVO_FUZZ_REQUIRE(kavo::roc_emmdd(*date) == QString::number(yyymmdd));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(kavo_fuzz::bytes(data, size));
    if (const std::optional<int> number = kavo::roc_date_from_text(text)) check_date(*number);

    if (size >= sizeof(int32_t)) {
        int32_t number = 0;
        std::memcpy(&number, data, sizeof number);
        check_date(number);
        const QDate gregorian = QDate::fromJulianDay(number);
        if (const std::optional<kavo::RocDate> date = kavo::roc_from_gregorian(gregorian)) {
            KAVO_FUZZ_REQUIRE(kavo::roc_to_gregorian(*date) == gregorian);
        }
    }
    return 0;
}
