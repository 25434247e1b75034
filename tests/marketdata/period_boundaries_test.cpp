/*
 * Checks the lists that cut a trading session into periods, giving the first bar and the end of
 * each, and the lookups that answer from them. A PeriodBoundaries is built for one session number
 * from the standard tables. The helpers read a list from row 1 up to the XXXX that closes it. The
 * tests compare these lists with worked ones, check their lengths and hold the number lookups
 * against the text lookups.
 */
#include "marketdata/period_boundaries.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "support/qt_printers.h"

using kavo::PeriodBoundaries;

namespace {

PeriodBoundaries build(int session) {
    return PeriodBoundaries(kavo::standard_session_times()[session], kavo::standard_period_steps(), session);
}

// The row limit is tested before the text is read, so a list that fills all its rows ends without
// a read past them.
QStringList first_list(const PeriodBoundaries& b, int period) {
    QStringList out;
    for (int row = 1; row <= kavo::kBoundaryRows && b.first_bar_text(period, row) != QLatin1String("XXXX"); ++row) {
        out << b.first_bar_text(period, row);
    }
    return out;
}

// Read apart from the first bars, as the two lists can differ in length: session 13 with period 11
// has four first bars and five ends.
QStringList end_list(const PeriodBoundaries& b, int period) {
    QStringList out;
    for (int row = 1; row <= kavo::kBoundaryRows && b.end_text(period, row) != QLatin1String("XXXX"); ++row) {
        out << b.end_text(period, row);
    }
    return out;
}

// Skipping empty parts turns an empty text into an empty list, not a list of one empty string, as
// the unfilled session needs.
QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

}  // namespace

// Both numbers are hhmm, so 130 is one hour 30: 45 + 30 = 75 minutes carry an hour, and 845 + 130
// is 1015. Nothing wraps at midnight: 2355 + 10 gives 2405.
TEST(AddCarried, MinutesCarryIntoHours) {
    const int cases[][3] = {{845, 15, 900}, {845, 130, 1015}, {1359, 10, 1409}, {2355, 10, 2405}, {600, 500, 1100}, {845, 5, 850}};
    for (const auto& c : cases) EXPECT_EQ(kavo::add_carried(c[0], c[1]), c[2]) << c[0] << "+" << c[1];
}

// Bars are named by their end, so a session opening at 845 has 0850 as its first. In period 8 of
// session 1 the first end is 845 + 130 = 1015 and the next first bar 1015 + 5 = 1020. The last
// period is cut at the close: 1345, not 1445.
TEST(PeriodBoundaries, WorkedLists) {
    struct Case {
        int session;
        int period;
        const char* first;
        const char* end;
    };
    const Case cases[] = {
        {1, 8, "0850 1020 1150 1320", "1015 1145 1315 1345"},
        {1, 11, "0850", "1345"},
        {5, 7, "0905 1005 1105 1205 1305 1405 1505", "1000 1100 1200 1300 1400 1500 1600"},
        {5, 11, "0905", "1600"},
        {13, 7, "0850 0950 1050 1150 1250 1505 1605 1705 1805 1905 2005 2105 2205 2305 0005 0105 0205 0305 0405",
         "0945 1045 1145 1245 1345 1345 1600 1700 1800 1900 2000 2100 2200 2300 0000 0100 0200 0300 0400 0500"},
        {13, 8, "0850 1020 1150 1320 1505 1635 1805 1935 2105 2235 0005 0135 0305 0435",
         "1015 1145 1315 1345 1630 1800 1930 2100 2230 0000 0130 0300 0430 0500"},
        {13, 11, "0850 1505 2005 0105", "1345 1845 2345 0445 0500"},
        {10, 11, "0605 1340 2115 0450", "1330 2100 0430 0500"},
        {25, 7, "0705 0805 0905 1005 1105 1205 1305 1405 1505 1605 1705 1805 1905 2005 2105 2205 2305 0005 0105 0205 0305 0405 0505",
         "0800 0900 1000 1100 1200 1300 1400 1500 1600 1700 1800 1900 2000 2100 2200 2300 0000 0100 0200 0300 0400 0500 0600"},
        {0, 3, "0000", ""},  // a session row never filled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "session " << c.session << " period " << c.period);
        const PeriodBoundaries b = build(c.session);
        EXPECT_EQ(first_list(b, c.period), words(c.first));
        EXPECT_EQ(end_list(b, c.period), words(c.end));
    }
}

TEST(PeriodBoundaries, ListShapes) {
    const PeriodBoundaries tx = build(1);
    const QStringList tx10_first = first_list(tx, 3), tx10_end = end_list(tx, 3);
    // 0845 to 1345 is 300 minutes, hence 30 periods of ten. The size is asserted because front and
    // back need a list that is not empty.
    ASSERT_EQ(tx10_first.size(), 30);
    EXPECT_EQ(tx10_first.front(), QStringLiteral("0850"));
    EXPECT_EQ(tx10_first.back(), QStringLiteral("1340"));
    ASSERT_EQ(tx10_end.size(), 30);
    EXPECT_EQ(tx10_end.front(), QStringLiteral("0855"));
    EXPECT_EQ(tx10_end.back(), QStringLiteral("1345"));
    const QStringList tx15_first = first_list(tx, 4), tx15_end = end_list(tx, 4);
    EXPECT_EQ(tx15_first.size(), 20);
    EXPECT_EQ(tx15_first.back(), QStringLiteral("1335"));
    EXPECT_EQ(tx15_end.size(), 20);
    EXPECT_EQ(tx15_end.front(), QStringLiteral("0900"));

    const QStringList nk60 = end_list(build(9), 7);
    EXPECT_EQ(nk60.mid(nk60.size() - 2), (QStringList{QStringLiteral("0430"), QStringLiteral("0445")}));

    // The longest list: ten minutes over the 23 hours of the US winter session.
    const PeriodBoundaries winter = build(25);
    EXPECT_EQ(first_list(winter, 3).size(), 138);
    for (int p = kavo::kFirstPeriod; p <= kavo::kLastPeriod; ++p) {
        EXPECT_EQ(winter.first_bar_text(p, 290), QStringLiteral("XXXX"));
        EXPECT_EQ(winter.end_text(p, 290), QStringLiteral("XXXX"));
    }
}

// The table answers must equal the plain scan of the lists, for every session, period and time.
TEST(PeriodBoundaries, TablesAnswerAsTheScan) {
    for (int session : {1, 9, 12, 13, 25}) {
        const PeriodBoundaries b = build(session);
        for (int p = kavo::kFirstPeriod; p <= kavo::kLastPeriod; ++p) {
            // At minute 59 a step of 41 reaches the next full hour, as from 0059 to 0100. From
            // 2400 on, multiples of 97 are kept, the first being 2425.
            for (int t = 0; t < 10000; t += (t % 100 < 59 || t >= 2400) ? 1 : 41) {
                if (t >= 2400 && t % 97 != 0) continue;  // a sample of the texts that are no clock times
                const QString text = QStringLiteral("%1").arg(t, 4, 10, QLatin1Char('0'));
                ASSERT_EQ(b.is_first_bar(p, t), b.is_first_bar(p, text)) << session << " " << p << " " << t;
                // The number lookup returns an int, so it is padded to four digits before it can
                // equal the text: 5 becomes 0005.
                ASSERT_EQ(QStringLiteral("%1").arg(b.period_end(p, t), 4, 10, QLatin1Char('0')), b.period_end(p, text))
                    << session << " " << p << " " << t;
            }
        }
    }
}
