/*
 * Holds the period table kPeriods and its look-ups against a second copy of the same rows written
 * out by hand. The first test walks the copy, finds each row by letter, window number and text,
 * and expects the same address each time, so a look-up has to return the table's own entry and not
 * an equal one. The others try keys that no row has, the file number two rows share, the order
 * within the selections, and the letter arithmetic, which also answers for letters without a row.
 * The tests share only constant data and may run in any order.
 */
#include "strategy/program/periods.h"

#include "support/qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

namespace kavo {
namespace {

// Every period written out by hand, a second spelling for kPeriods to match: the calculators'
// window number and their minute slot or day, week and month window, the token's caption, the
// period box's text, the label's text, the panel's minutes, the program file's number.
struct Written {
    char16_t letter;
    int window;
    // Set for the ten minute periods only, as long_window is for day, week and month only: each
    // row has exactly one of the two.
    std::optional<int> minute_slot;
    std::optional<int> long_window;
    const char* caption;
    const char* box_text;
    const char* long_text;
    int minutes;
    int file_number;
};
// The numbers follow from the letter: D is the fourth letter, so window 4 and minute slot 4 - 4 =
// 0; C is the third, so window 3 and long window 3 - 1 = 2. File numbers run from 102 for D to 111
// for M, and the day carries 111 too.
constexpr Written kWritten[] = {
    {u'A', 1, {}, 0, "日", "日線", "日線", 0, 111},
    {u'B', 2, {}, 1, "週", "週線", "週線", 0, 112},
    {u'C', 3, {}, 2, "月", "月線", "月線", 0, 113},
    {u'D', 4, 0, {}, "5分", "5分線", "5分鐘線", 5, 102},
    {u'E', 5, 1, {}, "10分", "10分線", "10分鐘線", 10, 103},
    {u'F', 6, 2, {}, "15分", "15分線", "15分鐘線", 15, 104},
    {u'G', 7, 3, {}, "20分", "20分線", "20分鐘線", 20, 105},
    {u'H', 8, 4, {}, "30分", "30分線", "30分鐘線", 30, 106},
    {u'I', 9, 5, {}, "60分", "60分線", "60分鐘線", 60, 107},
    {u'J', 10, 6, {}, "90分", "90分線", "90分鐘線", 90, 108},
    {u'K', 11, 7, {}, "120分", "120分線", "120分鐘線", 120, 109},
    {u'L', 12, 8, {}, "150分", "150分線", "150分鐘線", 150, 110},
    {u'M', 13, 9, {}, "300分", "300分線", "300分鐘線", 300, 111},
};

TEST(Periods, EveryLookUpFindsTheWrittenPeriod) {
    // The loop visits the written rows only, so without this a row added to kPeriods alone would
    // go unnoticed.
    ASSERT_EQ(kPeriods.size(), std::size(kWritten));
    for (const Written& w : kWritten) {
        SCOPED_TRACE(w.caption);
        const Period* p = period_of_letter(QChar(w.letter));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->window, w.window);
        EXPECT_EQ(minute_slot(*p), w.minute_slot);
        EXPECT_EQ(long_window(*p), w.long_window);
        EXPECT_EQ(QString::fromUtf16(p->caption), u(w.caption));
        EXPECT_EQ(QString::fromUtf16(p->box_text), u(w.box_text));
        EXPECT_EQ(QString::fromUtf16(p->long_text), u(w.long_text));
        EXPECT_EQ(p->minutes, w.minutes);
        EXPECT_EQ(p->file_number, w.file_number);
        // Pointers are compared, not contents. The file number is left out of these look-ups
        // because 111 belongs to two rows and leads back to M alone.
        EXPECT_EQ(period_of_window(w.window), p);
        EXPECT_EQ(period_with_text(&Period::caption, u(w.caption)), p);
        EXPECT_EQ(period_with_text(&Period::long_text, u(w.long_text)), p);
        EXPECT_EQ(period_with_text(&Period::box_text, u(w.box_text)), p);
    }
}

TEST(Periods, LookUpsOutsideTheTableFindNothing) {
    // @ and N are the neighbours just below A and just above M; the small letters show that case
    // counts.
    for (const QChar letter : {QChar(u'@'), QChar(u'N'), QChar(u'a'), QChar(u'm'), QChar(), QChar(u' ')})
        EXPECT_EQ(period_of_letter(letter), nullptr) << QString(letter).toStdString();
    for (const int window : {-1, 0, 14, 68}) EXPECT_EQ(period_of_window(window), nullptr) << window;
    for (const int number : {0, 100, 101, 114, 211}) EXPECT_EQ(period_of_file_number(number), nullptr) << number;
    // A text has to match whole: a trailing blank, a mere beginning such as 5分鐘, or the bare
    // letter or minutes find nothing.
    for (const char* text : {"", "5分 ", "日 ", "2分", "600分線", "5分鐘", "D", "5"}) {
        EXPECT_EQ(period_with_text(&Period::caption, u(text)), nullptr) << text;
        EXPECT_EQ(period_with_text(&Period::box_text, u(text)), nullptr) << text;
        EXPECT_EQ(period_with_text(&Period::long_text, u(text)), nullptr) << text;
    }
}

// A program file's 111 reads back as 300分, never as the day written with it.
TEST(Periods, FileNumbersReadBackAsTheirMinutePeriodFirst) {
    const struct {
        int number;
        char16_t letter;
    } cases[] = {{102, u'D'}, {103, u'E'}, {110, u'L'}, {111, u'M'}, {112, u'B'}, {113, u'C'}};
    for (const auto& c : cases) {
        const Period* p = period_of_file_number(c.number);
        ASSERT_NE(p, nullptr) << c.number;
        EXPECT_EQ(p->letter, c.letter) << c.number;
    }
}

TEST(Periods, SelectionsListTheirPeriodsInOrder) {
    EXPECT_EQ(period_texts(kMinutePeriods, &Period::box_text),
              (QStringList{u("5分線"), u("10分線"), u("15分線"), u("20分線"), u("30分線"), u("60分線"), u("90分線"),
                           u("120分線"), u("150分線"), u("300分線")}));
    EXPECT_EQ(period_texts(kMinutePeriods, &Period::caption),
              (QStringList{u("5分"), u("10分"), u("15分"), u("20分"), u("30分"), u("60分"), u("90分"), u("120分"),
                           u("150分"), u("300分")}));
    EXPECT_EQ(period_texts(kDayWeekMonth, &Period::caption), (QStringList{u("日"), u("週"), u("月")}));
    EXPECT_EQ(period_texts(kPeriods, &Period::long_text),
              (QStringList{u("日線"), u("週線"), u("月線"), u("5分鐘線"), u("10分鐘線"), u("15分鐘線"), u("20分鐘線"),
                           u("30分鐘線"), u("60分鐘線"), u("90分鐘線"), u("120分鐘線"), u("150分鐘線"),
                           u("300分鐘線")}));
    // A text outside the selection searched is not found there.
    EXPECT_EQ(period_with_text(&Period::box_text, u("日線"), kMinutePeriods), nullptr);
    EXPECT_EQ(period_with_text(&Period::caption, u("5分"), kDayWeekMonth), nullptr);
    // The address is that of the full table's third row, so a selection has to be a view into
    // kPeriods and not a copy of some rows.
    EXPECT_EQ(period_with_text(&Period::caption, u("月"), kDayWeekMonth), &kPeriods[2]);
}

// The numbers the calculators are handed, as the letters' arithmetic gives them, also for letters
// no window has (their refusals name the number).
TEST(Periods, CalculatorsNumbersOfALetter) {
    struct Case {
        char16_t letter;
        int window, minute_slot, long_window;
    };
    // The window is the letter's distance from A plus one and is not clamped: a lies 32 after A,
    // which gives 33, and @ gives 0. The minute slot is the window less 4, so it turns negative
    // for A to C; the long window is -1 for letters other than A to C.
    for (const Case& c : {Case{u'A', 1, -3, 0}, Case{u'C', 3, -1, 2}, Case{u'D', 4, 0, -1}, Case{u'M', 13, 9, -1},
                          Case{u'N', 14, 10, -1}, Case{u'a', 33, 29, -1}, Case{u'@', 0, -4, -1}}) {
        SCOPED_TRACE(std::string(1, char(c.letter)));
        EXPECT_EQ(letter_window(QChar(c.letter)), c.window);
        EXPECT_EQ(letter_minute_slot(QChar(c.letter)), c.minute_slot);
        EXPECT_EQ(letter_long_window(QChar(c.letter)), c.long_window);
    }
}

}  // namespace
}  // namespace kavo
