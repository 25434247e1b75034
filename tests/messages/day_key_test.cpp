/*
 * Checks that a date becomes a key of year, month and day, with zeros before single digits.
 */
#include "messages/day_key.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace day_key_test {

TEST(GregorianDayKey, EightDigitsWithLeadingZeros) {
    EXPECT_EQ(kavo::gregorian_day_key(QDate(2026, 3, 5)), "20260305");
    EXPECT_EQ(kavo::gregorian_day_key(QDate(2026, 12, 17)), "20261217");
}

}  // namespace day_key_test
