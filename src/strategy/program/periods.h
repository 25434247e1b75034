#pragma once
// The thirteen bar periods a program reads: the day, the week and the month, then the minute
// periods of 5 to 300 minutes. Every list of periods a window offers and every letter, window
// number, caption and file number of one comes from kPeriods, each list a selection of its rows.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>
#include <span>

namespace kavo {

struct Period {
    char16_t letter;           // a token's period letter
    int window;                // the window number the calculators take: the row's place from 1
    int minutes;               // 0 for the day, the week and the month
    const char16_t* caption;   // a token's, as the dialogs and the renderer name it: 日, 5分
    const char16_t* box_text;  // the period boxes': 日線, 5分線
    const char16_t* long_text; // the labels': 日線, 5分鐘線
    int file_number;             // a program file's first item; the day shares 300分's
};

inline constexpr std::array<Period, 13> kPeriods{{
    {u'A', 1, 0, u"日", u"日線", u"日線", 111},
    {u'B', 2, 0, u"週", u"週線", u"週線", 112},
    {u'C', 3, 0, u"月", u"月線", u"月線", 113},
    {u'D', 4, 5, u"5分", u"5分線", u"5分鐘線", 102},
    {u'E', 5, 10, u"10分", u"10分線", u"10分鐘線", 103},
    {u'F', 6, 15, u"15分", u"15分線", u"15分鐘線", 104},
    {u'G', 7, 20, u"20分", u"20分線", u"20分鐘線", 105},
    {u'H', 8, 30, u"30分", u"30分線", u"30分鐘線", 106},
    {u'I', 9, 60, u"60分", u"60分線", u"60分鐘線", 107},
    {u'J', 10, 90, u"90分", u"90分線", u"90分鐘線", 108},
    {u'K', 11, 120, u"120分", u"120分線", u"120分鐘線", 109},
    {u'L', 12, 150, u"150分", u"150分線", u"150分鐘線", 110},
    {u'M', 13, 300, u"300分", u"300分線", u"300分鐘線", 111},
}};

inline constexpr std::span<const Period, 3> kDayWeekMonth{kPeriods.data(), 3};
inline constexpr std::span<const Period, 10> kMinutePeriods{kPeriods.data() + 3, 10};

// A program's period index (StrategyProgram::program_period) is its file number less this.
inline constexpr int kPeriodFileNumberBase = 100;

// Nothing outside A to M.
constexpr const Period* period_of_letter(QChar letter) {
    for (const Period& p : kPeriods)
        if (p.letter == letter.unicode()) return &p;
    return nullptr;
}

// Nothing outside 1 to 13.
constexpr const Period* period_of_window(int window) {
    return window >= 1 && window <= int(kPeriods.size()) ? &kPeriods[size_t(window - 1)] : nullptr;
}

// The period a file number reads back as: 111 is 300分's, though the day is written as 111 too.
constexpr const Period* period_of_file_number(int number) {
    for (const Period& p : kMinutePeriods)
        if (p.file_number == number) return &p;
    for (const Period& p : kDayWeekMonth)
        if (p.file_number == number) return &p;
    return nullptr;
}

// The minute window of a period, D 0 to M 9; nothing for the day, the week and the month.
constexpr std::optional<int> minute_slot(const Period& p) {
    if (p.minutes == 0) return std::nullopt;
    return p.window - kMinutePeriods.front().window;
}

// The day, week or month window of a period, 0 to 2; nothing for a minute period.
constexpr std::optional<int> long_window(const Period& p) {
    if (p.minutes != 0) return std::nullopt;
    return p.window - kDayWeekMonth.front().window;
}

// The window number and the minute slot a calculator is handed for a letter: its period's, and for a
// letter outside A to M the number it stands at from A or D all the same, which no window has, so
// that the refusal names it.
constexpr int letter_window(QChar letter) { return int(letter.unicode()) - (kPeriods.front().letter - kPeriods.front().window); }
constexpr int letter_minute_slot(QChar letter) { return int(letter.unicode()) - kMinutePeriods.front().letter; }
static_assert(letter_window(QChar(u'M')) == kPeriods.back().window && letter_minute_slot(QChar(u'M')) == *minute_slot(kPeriods.back()));

// The day, week or month window of a letter, 0 to 2; -1 for any other letter.
constexpr int letter_long_window(QChar letter) {
    const Period* p = period_of_letter(letter);
    return p ? long_window(*p).value_or(-1) : -1;
}

// The first of `rows` whose text (caption, box_text or long_text) is `value`; nothing when none is.
const Period* period_with_text(const char16_t* Period::*text, QStringView value,
                               std::span<const Period> rows = kPeriods);

// One text of each of `rows`, in their order.
QStringList period_texts(std::span<const Period> rows, const char16_t* Period::*text);

}  // namespace kavo
