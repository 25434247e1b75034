/*
 * Tests dates of the ROC calendar, whose year 1 is 1912, in their four forms: a number, a
 * six-character text, a year-month-day value and a Gregorian date. Tables check the conversions in
 * both directions, and walks over many dates check that sorting the texts sorts the dates. Years 1
 * to 359 are valid, because the text form has no letter beyond Z. Input that is no date gives an
 * empty optional or, on the way to Gregorian, an invalid QDate.
 */
#include "common/roc_date.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kavo {
namespace {

// Turns a missing text into a word that matches no date, so a failed comparison prints plainly and
// nothing is dereferenced.
std::string text_or_none(const std::optional<QString>& s) { return s ? s->toStdString() : "<none>"; }

// The number is year times 10000 plus month times 100 plus day. The text has room for two year
// characters, so from year 100 on a letter stands for the tens: A is 10, B is 11, up to Z for 35.
// Year 115 has 11 tens and a 5, so 1150314 is written B50314. Years below 100 keep two digits,
// with a zero in front if needed.
TEST(RocDate, NumberAndTextBothWays) {
    struct Case {
        int number;
        const char* text;
    };
    const std::vector<Case> cases = {
        {10101, "010101"},   {50101, "050101"},   {991231, "991231"},  {1000101, "A00101"},
        {1050715, "A50715"}, {1091231, "A91231"}, {1100101, "B00101"}, {1150314, "B50314"},
        {1191231, "B91231"}, {1200101, "C00101"}, {3500101, "Z00101"}, {3591231, "Z91231"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_or_none(roc_date_text(c.number)), c.text);
        EXPECT_EQ(roc_date_from_text(QString::fromLatin1(c.text)), c.number);
        const auto d = roc_date_from_number(c.number);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(roc_date_number(*d), c.number);
    }
}

// Reading is more tolerant than writing: the year may also be given as three plain digits, with a
// leading zero as in "0991231", and spaces or tabs around the text are ignored.
TEST(RocDate, ReadsPlainDigitTextsAndBlanks) {
    struct Case {
        const char* text;
        int number;
    };
    const std::vector<Case> cases = {
        {"1150314", 1150314}, {"1091231", 1091231}, {"0991231", 991231},
        {" B50314 ", 1150314}, {"\t991231\t", 991231}, {"  1100101", 1100101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(roc_date_from_text(QString::fromLatin1(c.text)), c.number);
    }
}

// Works because letters sort after digits: "991231" comes before "A00101", and "A91231" before
// "B00101". Code that sorts the texts directly depends on this.
TEST(RocDate, TextOrderIsDateOrder) {
    // Consecutive days across the six-digit/letter seam and across the first two letters.
    for (const auto& [from, to] : {std::pair{QDate(2010, 10, 1), QDate(2011, 3, 31)},
                                   std::pair{QDate(2020, 10, 1), QDate(2021, 3, 31)}}) {
        std::vector<QString> texts;
        for (QDate g = from; g <= to; g = g.addDays(1)) {
            const auto d = roc_from_gregorian(g);
            ASSERT_TRUE(d.has_value());
            const auto t = roc_date_text(roc_date_number(*d));
            ASSERT_TRUE(t.has_value());
            texts.push_back(*t);
        }
        EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end())) << from.toString().toStdString();
    }
    // The first and last day of every year of the range, through every letter.
    std::vector<QString> texts;
    for (int year = 1; year <= 359; ++year) {
        // Adds 101 for 1 January and 1231 for 31 December. Both exist in each year of the range,
        // so the results can be dereferenced unchecked.
        texts.push_back(*roc_date_text(year * 10000 + 101));
        texts.push_back(*roc_date_text(year * 10000 + 1231));
    }
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
}

TEST(RocDate, NonDatesAreRefused) {
    // Besides impossible days and months there are year 0 in 101, the first year past the range in
    // 3600101, and 29 February in the common years 114 and 189.
    const std::vector<int> numbers = {
        0,       -1,      -1150314, 101,     1150014, 1151314, 1150300, 1150332,
        1130230, 1140229, 1890229,  3600101, 9991231, 1150431,
    };
    for (int n : numbers) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(roc_date_from_number(n).has_value());
        EXPECT_FALSE(roc_date_text(n).has_value());
    }
    // "@" and "[" are the characters just before A and just after Z, so they catch a letter range
    // that is one too wide. "B5O314" has a letter O in place of a zero. Well-formed texts must
    // still name a real day: B30230 would be 30 February 113.
    const std::vector<QString> texts = {
        "",        "  ",       "99123",    "A5031",   "A503141",  "a50314",  "@50314",
        "[50314",  "B50314x",  "B 50314",  "+991231", "-991231",  "99.1231", "000000",
        "999999",  "B30230",   "A13230",   "3600101", "11503144", "B5O314",
        QString::fromUtf16(u"\uff21\uff15\uff10\uff13\uff11\uff14"),  // full-width "A50314"
    };
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_FALSE(roc_date_from_text(t).has_value());
    }
}

// The years differ by 1911, so 115 is 2026, and leap years follow the Gregorian year, not the ROC
// one: 89 is 2000 and has a 29 February.
TEST(RocDate, GregorianConversion) {
    struct Case {
        RocDate roc;
        QDate gregorian;
    };
    const std::vector<Case> cases = {
        {{115, 3, 14}, QDate(2026, 3, 14)},
        {{99, 12, 31}, QDate(2010, 12, 31)},
        {{1, 1, 1}, QDate(1912, 1, 1)},
        {{359, 12, 31}, QDate(2270, 12, 31)},
        {{89, 2, 29}, QDate(2000, 2, 29)},  // divisible by 400
        {{101, 2, 29}, QDate(2012, 2, 29)},
        {{113, 2, 29}, QDate(2024, 2, 29)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(roc_date_number(c.roc));
        EXPECT_EQ(roc_to_gregorian(c.roc), c.gregorian);
        EXPECT_EQ(roc_from_gregorian(c.gregorian), c.roc);
        EXPECT_EQ(roc_date_from_number(roc_date_number(c.roc)), c.roc);
    }
    // Gregorian century rule: 2100 (ROC 189) has no 29 February.
    EXPECT_FALSE(roc_to_gregorian({189, 2, 29}).isValid());
    EXPECT_FALSE(roc_to_gregorian({114, 2, 29}).isValid());
    // One day before and one day after the range, 1912 to 2270, are refused, and so is a date that
    // is itself invalid.
    EXPECT_FALSE(roc_from_gregorian(QDate(1911, 12, 31)).has_value());
    EXPECT_FALSE(roc_from_gregorian(QDate(2271, 1, 1)).has_value());
    EXPECT_FALSE(roc_from_gregorian(QDate()).has_value());
}

// The stamp writes the year without padding or letters, so its length varies: year 5 gives
// "50101", where the six-character text has "050101". Stamps of different lengths therefore do not
// sort by date.
TEST(RocDate, DayStampOfLogFileNames) {
    struct Case {
        RocDate roc;
        const char* stamp;
    };
    const std::vector<Case> cases = {
        {{115, 3, 14}, "1150314"},
        {{110, 1, 1}, "1100101"},
        {{99, 12, 31}, "991231"},
        {{5, 1, 1}, "50101"},
    };
    for (const Case& c : cases) EXPECT_EQ(roc_emmdd(c.roc).toStdString(), c.stamp);
}

TEST(RocDate, YearAndCalendarTextOfAnyDay) {
    // The calendar text keeps writing where the ROC calendar ends; the day stamp stops there.
    struct Case {
        QDate day;
        int year;
        const char* calendar;
        const char* stamp;
    };
    const std::vector<Case> cases = {
        {QDate(2010, 12, 31), 99, "991231", "991231"},
        {QDate(2011, 1, 1), 100, "1000101", "1000101"},
        {QDate(2011, 10, 9), 100, "1001009", "1001009"},
        {QDate(2026, 3, 14), 115, "1150314", "1150314"},
        {QDate(1921, 2, 3), 10, "100203", "100203"},
        {QDate(1912, 1, 1), 1, "10101", "10101"},
        {QDate(2270, 12, 31), 359, "3591231", "3591231"},
        {QDate(1911, 12, 31), 0, "01231", ""},
        {QDate(1900, 1, 1), -11, "-110101", ""},
        {QDate(2271, 1, 1), 360, "3600101", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        // Plain subtraction without a range check: 1911 gives 0 and 1900 gives -11. The calendar
        // text puts month and day behind that number, hence "-110101", and gregorian_year undoes
        // the subtraction for the same years.
        EXPECT_EQ(roc_year(c.day), c.year);
        EXPECT_EQ(gregorian_year(c.year), c.day.year());
        EXPECT_EQ(roc_calendar_text(c.day).toStdString(), c.calendar);
        // Given a QDate outside the range, the stamp is an empty text, so a caller has to handle
        // that before using it in a name.
        EXPECT_EQ(roc_emmdd(c.day).toStdString(), c.stamp);
    }
}

}  // namespace
}  // namespace kavo
