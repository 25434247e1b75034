/*
 * Moves a test clock by hand with at() and checks the bars the quote feed then has, both as
 * feed.bars() lists them and as the HTML pages that answer a query string. A page is parsed back
 * into a bar table and its rows are matched with the list. Table rows count from 1 and list
 * entries from 0, hence the "first + row - 1" in the loops. One kBarMs of the clock plays one
 * five-minute bar, and the last entry of the list is the bar still forming. A clock set back
 * leaves the feed where it was, so a test has to visit its moments in ascending order.
 */
#include "kavo-quote-server/quote_feed.h"

#include "common/roc_date.h"
#include "feed_fixture.h"
#include "marketdata/products.h"
#include "marketdata/sample_bars.h"
#include "marketdata/table_cells.h"

#include <QRegularExpression>

namespace {

using kavo::FeedBar;
using kavo::kBarClose;
using kavo::kBarDate;
using kavo::kBarHigh;
using kavo::kBarLow;
using kavo::kBarTime;
using kavo::kBarVolume;

// A dte of 999999 asks for the newest bars instead of those from a given date. NoCache and dmp
// choose no bars: queries without them are answered too.
const QString kAllTx = QStringLiteral("dte=999999&tme=0900&prod=TX&NoCache=4711&dmp=815");

// Matches date and time exactly and gives -1 when no bar has both, so callers assert the result
// before they use it as an index.
qsizetype index_of(const QList<FeedBar>& bars, int date, int time) {
    for (qsizetype i = 0; i < bars.size(); ++i) {
        if (bars[i].date == date && bars[i].time == time) return i;
    }
    return -1;
}

using QuoteFeedTest = FeedFixture;

// A page that cannot hold the whole list has to drop the oldest bars and keep the newest. The test
// shows that the page is also as full as it may be, not just within its limits.
TEST_F(QuoteFeedTest, AllBarsAreTheNewestThatAPageCarriesWhole) {
    const QList<FeedBar> all = feed.bars(QStringLiteral("TX"));
    const kavo::BarPageReply reply = feed.bar_page_reply(kAllTx);
    EXPECT_TRUE(reply.refusal.isEmpty()) << reply.refusal.toStdString();
    const ParsedPage parsed = page(kAllTx);
    ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
    EXPECT_EQ(parsed.count(), reply.bar_count);
    // The history alone is more than one page holds; one more row would have passed a limit.
    ASSERT_LT(parsed.count(), all.size());
    // The page is the tail of the list, so its row 1 is all[first] and all[first - 1] is the
    // newest bar left out. The assertion above makes sure that there is such a bar.
    const qsizetype first = all.size() - parsed.count();
    // The size of a page with one row less that of a page with none is what the left-out bar would
    // add. Rows differ in length, so it is measured on that very bar.
    const qsizetype row_size = kavo::bar_page_html({all[first - 1]}).size() - kavo::bar_page_html({}).size();
    EXPECT_TRUE(parsed.count() == kavo::max_page_bars() || reply.html.size() + row_size > kavo::kBarPageCharacterLimit);

    for (int row = 1; row <= parsed.count(); ++row) expect_bar(*parsed.bars, row, all[first + row - 1]);
    // The newest is the live day's forming first bar.
    EXPECT_EQ((*parsed.bars)(parsed.count(), kBarDate), float(kFriday));
    EXPECT_EQ((*parsed.bars)(parsed.count(), kBarTime), 850.0f);
}

// A date and time select the first bar that ends at or after them: 0957 has no bar of its own and
// starts at 10:00, and Saturday the 7th starts at Monday's 08:50.
TEST_F(QuoteFeedTest, BarsFromAGivenOneAreThatAndTheNewer) {
    at(20 * kBarMs + 3000);  // Friday's 10:30 bar forming
    const QList<FeedBar> all = feed.bars(QStringLiteral("TX"));
    const qsizetype thursday_1000 = index_of(all, kThursday, 1000);
    const qsizetype monday_0850 = index_of(all, 1150309, 850);
    ASSERT_GE(thursday_1000, 0);
    ASSERT_GE(monday_0850, 0);
    // Counts the Thursday bar itself and goes through the forming bar, which a page includes like
    // a completed one.
    const qsizetype to_end = all.size() - thursday_1000;
    struct Case {
        const char* name;
        const char* dte;
        const char* tme;
        qsizetype first;  // index into all; -1: no bars
        qsizetype count;
    };
    // B50312 and 1150312 have to name the same day, so the letter B stands for the leading 11 of
    // the year 115. The last case uses max_page_bars() as a mark for "as many as fit", not as an
    // exact count.
    const Case cases[] = {
        {"letter form", "B50312", "1000", thursday_1000, to_end},
        {"seven digits", "1150312", "1000", thursday_1000, to_end},
        {"between two bar ends", "B50312", "0957", thursday_1000, to_end},
        // The workstation asks from a Saturday after a Friday's last bar.
        {"a weekend day", "B50307", "0850", monday_0850, all.size() - monday_0850},
        {"the forming bar", "B50313", "1030", all.size() - 1, 1},
        {"after the forming bar", "B50313", "1035", -1, 0},
        {"a later day", "B50316", "0850", -1, 0},
        // Far back: the oldest bars, as many as a page holds.
        {"before the history", "A00101", "0850", 0, kavo::max_page_bars()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedPage parsed =
            page(QStringLiteral("dte=%1&tme=%2&prod=TX&NoCache=1&dmp=2").arg(QLatin1String(c.dte), QLatin1String(c.tme)));
        ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
        // Nothing to serve is still a page that parses, with zero rows; first is -1 here and must
        // not reach the indexing below.
        if (c.first < 0) {
            EXPECT_EQ(parsed.count(), 0);
            continue;
        }
        if (c.count == kavo::max_page_bars()) {
            // The character limit may bind before the row limit.
            EXPECT_GT(parsed.count(), 3000);
            EXPECT_LE(parsed.count(), c.count);
        } else {
            EXPECT_EQ(parsed.count(), c.count);
        }
        // Runs for the full page as well: whichever limit ended it, the rows have to follow the
        // list from c.first without a gap.
        for (int row = 1; row <= parsed.count(); ++row) expect_bar(*parsed.bars, row, all[c.first + row - 1]);
    }
}

// Within a bar, volume has to rise with each tick while high and low may only widen. The close may
// stay put from one tick to the next, so it only has to differ from the first close at some tick.
TEST_F(QuoteFeedTest, TheFormingBarGrowsWithTheClockAndEndsAsTheCompletedBar) {
    const QString live = QStringLiteral("dte=B50313&tme=0850&prod=TX");
    const int ticks = feed.ticks_per_bar();
    ASSERT_GE(ticks, 3);
    float first_close = 0;
    bool close_moved = false;
    kavo::BarTable::Row last{};
    for (int tick = 1; tick <= ticks; ++tick) {
        SCOPED_TRACE(testing::Message() << "tick " << tick);
        // The division rounds down and could fall just short of a tick's start; the added
        // millisecond puts the clock inside the tick. Tick 1 is asked at 1 ms, before any full
        // tick has passed.
        at((tick - 1) * kBarMs / ticks + 1);
        const ParsedPage parsed = page(live);
        ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
        ASSERT_EQ(parsed.count(), 1);
        const kavo::BarTable::Row& bar = parsed.bars->row(1);
        EXPECT_EQ(bar[kBarTime], 850.0f);
        EXPECT_LE(bar[kBarLow], bar[kBarClose]);
        EXPECT_GE(bar[kBarHigh], bar[kBarClose]);
        // The sequence numbers the ticks inside a bar from 1, and starts again at 1 with the next
        // bar, as checked after the loop.
        EXPECT_EQ(feed.bars(QStringLiteral("TX")).last().sequence, tick);
        if (tick == 1) {
            first_close = bar[kBarClose];
        } else {
            EXPECT_GT(bar[kBarVolume], last[kBarVolume]);
            EXPECT_GE(bar[kBarHigh], last[kBarHigh]);
            EXPECT_LE(bar[kBarLow], last[kBarLow]);
            close_moved = close_moved || bar[kBarClose] != first_close;
        }
        // A copy, since bar refers into the parsed page, which ends with this pass. After the loop
        // it holds the bar as its last tick left it, for comparison with the completed one.
        last = bar;
    }
    EXPECT_TRUE(close_moved);

    at(kBarMs);  // one bar later: 08:50 completed as it last stood, 08:55 forming
    const ParsedPage parsed = page(live);
    ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
    ASSERT_EQ(parsed.count(), 2);
    EXPECT_EQ(parsed.bars->row(1), last);
    EXPECT_EQ((*parsed.bars)(2, kBarTime), 855.0f);
    EXPECT_EQ(feed.bars(QStringLiteral("TX")).last().sequence, 1);

    // A clock that goes back holds the feed where it was.
    at(0);
    EXPECT_EQ(page(live).count(), 2);
}

// Looks at both sides of the day's end, one millisecond apart. Bar 60 ends 59 * 5 = 295 minutes
// after 08:50, at 13:45, and the next bar to form belongs to Monday, not Saturday.
TEST_F(QuoteFeedTest, AfterTheDaysLastBarTheNextWeekdayStarts) {
    at(60 * kBarMs - 1);
    QList<FeedBar> all = feed.bars(QStringLiteral("TX"));
    EXPECT_EQ(all.last().date, kFriday);
    EXPECT_EQ(all.last().time, 1345);
    const qsizetype friday_first = index_of(all, kFriday, 850);
    ASSERT_GE(friday_first, 0);
    EXPECT_EQ(all.size() - friday_first, kavo::kFeedBarsPerDay);

    at(60 * kBarMs);
    all = feed.bars(QStringLiteral("TX"));
    // Both references point into all, so it must not be assigned again while they are in use.
    const FeedBar& friday_last = all[all.size() - 2];
    const FeedBar& monday_first = all.last();
    EXPECT_EQ(friday_last.date, kFriday);
    EXPECT_EQ(friday_last.time, 1345);
    EXPECT_EQ(monday_first.date, kMonday);
    EXPECT_EQ(monday_first.time, 850);
    // The first bar of a day takes its change from the close of the last trading day, across the
    // weekend.
    EXPECT_EQ(float(monday_first.change), float(monday_first.close - friday_last.close));

    // The workstation's next ask after Friday's last bar: from Saturday 08:50.
    const ParsedPage parsed = page(QStringLiteral("dte=B50314&tme=0850&prod=TX"));
    ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
    ASSERT_EQ(parsed.count(), 1);
    expect_bar(*parsed.bars, 1, monday_first);
}

// Only weekdays are live days, so 2000 of them span 2000 / 5 * 7 = 2800 calendar days and end on a
// Friday again. Seven further bars are complete, so the eighth is forming: 08:50 plus 35 minutes
// is 09:25.
TEST_F(QuoteFeedTest, DatesKeepMovingAfterALongRun) {
    // 2000 live days are 400 weeks.
    at(2000LL * kavo::kFeedBarsPerDay * kBarMs + 7 * kBarMs);
    const ParsedPage parsed = page(kAllTx);
    ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
    // More than one day's bars are needed for the order check below to cross from one day to the
    // next.
    ASSERT_GT(parsed.count(), kavo::kFeedBarsPerDay);
    const kavo::BarTable& bars = *parsed.bars;
    // 2800 days after 13 March 2026 is 11 November 2033, the number 1221111 with the year counted
    // from 1911. Seven-digit dates like this stay below 2^24, so a float holds them exactly.
    EXPECT_EQ(bars(bars.count, kBarDate), float(kavo::roc_date_number(*kavo::roc_from_gregorian(QDate(2026, 3, 13).addDays(2800)))));
    EXPECT_EQ(bars(bars.count, kBarTime), 925.0f);
    // Each row must be strictly later than the one before, so a repeated bar fails just like one
    // out of order.
    for (int row = 2; row <= bars.count; ++row) {
        const bool later = bars(row, kBarDate) > bars(row - 1, kBarDate) ||
                           (bars(row, kBarDate) == bars(row - 1, kBarDate) && bars(row, kBarTime) > bars(row - 1, kBarTime));
        ASSERT_TRUE(later) << "row " << row;
    }
}

// The feed's history must be the very bars that the sample generator makes for a plan ending on
// Thursday the 12th, with no tolerance in the numbers. The live Friday then follows directly.
TEST_F(QuoteFeedTest, TxCarriesOnFromTheDemoInstallationsSampleBars) {
    kavo::SampleBarPlan plan;
    plan.last_day = QDate(2026, 3, 12);
    const QList<kavo::SampleBar> installed = kavo::generate_sample_bars(plan);
    const QList<FeedBar> served = feed.bars(QStringLiteral("TX"));
    ASSERT_GT(served.size(), installed.size());
    for (qsizetype i = 0; i < installed.size(); ++i) {
        const kavo::SampleBar& s = installed[i];
        const FeedBar& f = served[i];
        ASSERT_TRUE(s.date == f.date && s.time == f.time && s.open == f.open && s.high == f.high && s.low == f.low &&
                    s.close == f.close && s.change == f.change && s.volume == f.volume)
            << "bar " << i;
    }
    EXPECT_EQ(served[installed.size()].date, kFriday);

    // A second feed with the same options and clock time has to give the same page byte for byte.
    // The options take the address of clock, which is therefore declared first and outlives the
    // twin.
    qint64 clock = kStartMs;
    kavo::QuoteFeed twin(options_on(&clock));
    EXPECT_EQ(twin.bar_page_reply(kAllTx).html, feed.bar_page_reply(kAllTx).html);
}

TEST_F(QuoteFeedTest, EveryProductIsServedOnItsOwnTick) {
    at(30 * kBarMs + 4000);
    // A price cell with float noise ("701.3499999") or more decimals than any tick has.
    const QRegularExpression price(QStringLiteral("^-?[0-9]+(\\.[0-9]{1,2})?$"));
    QList<float> closes;
    for (const kavo::ProductInfo& info : kavo::kProducts) {
        const QString code = QLatin1String(info.symbol);
        SCOPED_TRACE(code.toStdString());
        const QByteArray html =
            feed.bar_page_reply(QStringLiteral("dte=999999&tme=0900&prod=%1").arg(code)).html;
        const ParsedPage parsed = parse_page(html);
        ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
        ASSERT_GT(parsed.count(), 3000);
        const kavo::BarTable& bars = *parsed.bars;
        for (int row = 1; row <= bars.count; ++row) {
            const float o = bars(row, kavo::kBarOpen), h = bars(row, kBarHigh), l = bars(row, kBarLow),
                        c = bars(row, kBarClose);
            ASSERT_TRUE(l > 0 && l <= std::min(o, c) && h >= std::max(o, c)) << "row " << row;
        }
        // The cells are read as text because the parsed floats would hide the noise: 701.3499999
        // and 701.35 become the same float.
        const kavo::Result<QStringList> cells = kavo::read_table_cells(QString::fromLatin1(html), kavo::kBarPageCellCapacity);
        ASSERT_TRUE(cells.ok());
        // Nine cells make a row, and cells 2 to 6 of it, counted from 0, are held to the price
        // pattern, which allows a minus sign.
        for (qsizetype i = 0; i + 9 <= cells->size(); i += 9) {
            for (int k = 2; k <= 6; ++k) ASSERT_TRUE(price.match(cells->at(i + k)).hasMatch()) << cells->at(i + k).toStdString();
        }
        // One last close per product in the order of kProducts, so that an index in closes also
        // names the product in the loop below.
        closes << bars(bars.count, kBarClose);
    }
    // Each walks on its own.
    for (qsizetype i = 1; i < closes.size(); ++i) EXPECT_NE(closes[i], closes[i - 1]) << kavo::kProducts[i].symbol;
}

// A query that cannot be read gets the same page as one without bars, byte for byte; the reason is
// given only in refusal, beside the page. %54 is T, so prod=%54X reads as TX.
TEST_F(QuoteFeedTest, QueriesAreReadAsTheServerPagesReadThem) {
    struct Case {
        const char* query;
        bool bars;
    };
    const Case cases[] = {
        {"dte=999999&tme=0900&prod=TX&NoCache=1&dmp=2", true},
        {"prod=TX&dte=999999", true},                  // any order; no tme for all bars
        {"DTE=999999&TME=0900&PROD=tx", true},         // names and codes in any case
        {"dte=B50312&tme=0900&prod=%54X", true},       // percent-encoded
        {"dte=B50312&tme=0900&prod=TX&prod=TE", true}, // the first of a repeated key
        {"", false},
        {"prod=TX", false},
        {"dte=999999&tme=0900", false},
        {"dte=999999&tme=0900&prod=", false},
        {"dte=999999&tme=0900&prod=XX", false},        // unknown product
        {"dte=B51399&tme=0900&prod=TX", false},        // no such day
        {"dte=B5031&tme=0900&prod=TX", false},
        {"dte=hello!&tme=0900&prod=TX", false},
        {"dte=B50312&prod=TX", false},                 // a date needs its time
        {"dte=B50312&tme=2460&prod=TX", false},
        {"dte=B50312&tme=900&prod=TX", false},
        {"dte=B50312&tme=09:0&prod=TX", false},
        {"%%%&&==&=&dte", false},
        {"dte=%ZZ%&tme=%&prod=%00", false},
    };
    const QByteArray empty = kavo::bar_page_html({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const kavo::BarPageReply reply = feed.bar_page_reply(QLatin1String(c.query));
        const ParsedPage parsed = parse_page(reply.html);
        ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
        EXPECT_EQ(parsed.count() > 0, c.bars);
        EXPECT_EQ(reply.refusal.isEmpty(), c.bars);
        if (!c.bars) {
            EXPECT_EQ(reply.html, empty);
        }
    }
}

}  // namespace
