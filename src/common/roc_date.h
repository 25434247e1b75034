#pragma once
// The one codec of ROC calendar dates (ROC year = Gregorian year - 1911), as numbers yyymmdd
// and as the text of date columns, where text order must equal date order.

#include <QDate>
#include <QString>
#include <optional>

namespace kavo {

struct RocDate {
    int year;
    int month;
    int day;
    bool operator==(const RocDate&) const = default;
};

// ROC years 1 to 359 (the last that the decade letters "A" to "Z" can write).
std::optional<RocDate> roc_date_from_number(int yyymmdd);
int roc_date_number(const RocDate& date);

QDate roc_to_gregorian(const RocDate& date);  // an invalid QDate for a non-date
std::optional<RocDate> roc_from_gregorian(const QDate& date);

// Years below 100: six digits ("050101"); from 100 on: the decade letter ("A" = 100-109,
// "B" = 110-119, ..., "Z" = 350-359) and the last five digits ("B50314").
std::optional<QString> roc_date_text(int yyymmdd);
// Reads the letter form and plain six- or seven-digit texts; blanks (spaces, tabs) around it
// allowed.
std::optional<int> roc_date_from_text(QStringView text);

// The ROC year with all its digits, mm and dd: the day stamp of log file names ("1150314").
QString roc_emmdd(const RocDate& date);
// Of a Gregorian day; empty before the ROC calendar.
QString roc_emmdd(const QDate& date);

// The ROC year of a Gregorian day of any year: 0 and below before the ROC calendar.
int roc_year(const QDate& date);
// The Gregorian year of an ROC year of any number.
int gregorian_year(int year);
// The date boxes' text of a day: roc_emmdd's form ("991231", "1000101"), for any day a calendar
// can show, so the year may be 0, negative or past 359.
QString roc_calendar_text(const QDate& date);

}  // namespace kavo
