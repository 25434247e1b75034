/*
 * Converts ROC dates between yyymmdd numbers, split fields, Gregorian QDates and the sortable text
 * of date columns. Both text directions go through roc_date_from_number, which splits the number
 * and has is_valid check the fields, so neither accepts a day that does not exist. The stamp and
 * calendar formatters apply no such check to the fields they are given.
 */
#include "common/roc_date.h"

#include "common/basic_text.h"

namespace kavo {

namespace {

constexpr int kYearOffset = 1911;
constexpr int kLastYear = 359;
constexpr int kFirstLetterYear = 100;

// The day is checked in the Gregorian year, so leap days come out right: 1130229 is valid because
// 113 + 1911 = 2024 is a leap year.
bool is_valid(const RocDate& d) {
    return d.year >= 1 && d.year <= kLastYear &&
           QDate::isValid(d.year + kYearOffset, d.month, d.day);
}

}  // namespace

std::optional<RocDate> roc_date_from_number(int yyymmdd) {
    if (yyymmdd <= 0) return std::nullopt;
    const RocDate d{yyymmdd / 10000, yyymmdd / 100 % 100, yyymmdd % 100};
    if (!is_valid(d)) return std::nullopt;
    return d;
}

int roc_date_number(const RocDate& date) {
    return date.year * 10000 + date.month * 100 + date.day;
}

QDate roc_to_gregorian(const RocDate& date) {
    if (!is_valid(date)) return QDate();
    return QDate(date.year + kYearOffset, date.month, date.day);
}

std::optional<RocDate> roc_from_gregorian(const QDate& date) {
    if (!date.isValid()) return std::nullopt;
    const RocDate d{date.year() - kYearOffset, date.month(), date.day()};
    if (d.year < 1 || d.year > kLastYear) return std::nullopt;
    return d;
}

std::optional<QString> roc_date_text(int yyymmdd) {
    const auto d = roc_date_from_number(yyymmdd);
    if (!d) return std::nullopt;
    // The padding keeps text order equal to date order: 50101 gives "050101", and digits sort
    // before the letters used from year 100 on.
    if (d->year < kFirstLetterYear) return QStringLiteral("%1").arg(yyymmdd, 6, 10, QChar(u'0'));
    // For 1150314 the letter is 'A' + (11 - 10) = "B" and the remainder is 50314, giving "B50314".
    const QChar letter(u'A' + (d->year / 10 - kFirstLetterYear / 10));
    return letter + QStringLiteral("%1").arg(yyymmdd % 100000, 5, 10, QChar(u'0'));
}

std::optional<int> roc_date_from_text(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_blank(text[begin])) ++begin;
    while (end > begin && is_blank(text[end - 1])) --end;
    const qsizetype len = end - begin;
    if (len != 6 && len != 7) return std::nullopt;

    int number = 0;
    qsizetype i = begin;
    const QChar first = text[begin];
    // "B50314" starts the number at 11, and its five digits then make 1150314. A letter in a
    // seven-character text is refused by the digit check below.
    if (len == 6 && first >= u'A' && first <= u'Z') {
        number = kFirstLetterYear / 10 + (first.unicode() - u'A');  // the decade
        ++i;
    }
    for (; i < end; ++i) {
        if (!is_digit(text[i])) return std::nullopt;
        number = number * 10 + (text[i].unicode() - u'0');
    }
    if (!roc_date_from_number(number)) return std::nullopt;
    return number;
}

QString roc_emmdd(const RocDate& date) {
    return QStringLiteral("%1%2%3")
        .arg(date.year)
        .arg(date.month, 2, 10, QChar(u'0'))
        .arg(date.day, 2, 10, QChar(u'0'));
}

QString roc_emmdd(const QDate& date) {
    const auto roc = roc_from_gregorian(date);
    return roc ? roc_emmdd(*roc) : QString();
}

int roc_year(const QDate& date) { return date.year() - kYearOffset; }

int gregorian_year(int year) { return year + kYearOffset; }

QString roc_calendar_text(const QDate& date) { return roc_emmdd(RocDate{roc_year(date), date.month(), date.day()}); }

}  // namespace kavo
