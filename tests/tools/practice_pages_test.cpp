/*
 * Requests practice scenarios and compares the bars read back with the feed's own list, then sends
 * one trade report. The first test goes through answer_request() as a request would, while the
 * query table calls the feed's page function directly to see the bar count and the refusal too.
 * Both pass the html to session_bars(), which decodes it, cuts it into cells and turns those into
 * bars, so a page that cannot be read back fails in either test.
 */
#include "kavo-quote-server/quote_http.h"
#include "marketdata/table_cells.h"
#include "practice/scenario_page.h"

#include "feed_fixture.h"

namespace {

using PracticePagesTest = FeedFixture;

// The page as the practice session reads it.
QList<kavo::ScenarioBar> session_bars(const QByteArray& html) {
    const kavo::Result<QString> text = kavo::CodePage::big5().decode(html);
    EXPECT_TRUE(text.ok());
    const kavo::Result<QStringList> cells = kavo::read_table_cells(text.value(), kavo::kScenarioCellCapacity);
    EXPECT_TRUE(cells.ok()) << cells.error().toStdString();
    const auto bars = kavo::scenario_bars(cells.value());
    EXPECT_TRUE(bars.ok()) << bars.error().toStdString();
    return bars.ok() ? bars.value() : QList<kavo::ScenarioBar>{};
}

TEST_F(PracticePagesTest, AScenarioIsThePreBarsBeforeItsStartAndTheBarsToTradeFromIt) {
    // The feed's own list is the reference: the start is looked up by date and time, and positions
    // in the page are then counted from it.
    const QList<kavo::FeedBar> all = feed.bars("TX");
    const auto start = std::find_if(all.cbegin(), all.cend(), [](const kavo::FeedBar& b) {
        return b.date == kThursday && b.time == 850;
    });
    ASSERT_NE(start, all.cend());
    const qsizetype from = start - all.cbegin();
    // The query asks for 600 bars before the start; with fewer in the feed the page would be
    // shorter and the index below would go negative.
    ASSERT_GE(from, 600);

    const kavo::HttpAnswer answer = kavo::answer_request(
        feed, exams, messages,
        {"GET", "/test712.asp?dte=B50312&tme=0850&prod=tx5&len=60&pre=600&NoCache=3&dmp=9", "HTTP/1.1"});
    ASSERT_EQ(answer.status, 200);
    const QList<kavo::ScenarioBar> bars = session_bars(answer.body);
    // 600 bars before the start and 60 from it on.
    ASSERT_EQ(bars.size(), 660);
    // The first and last bar of each part, where an error of one position would show. Index 600
    // maps to all[from], the start bar, and 599 to the bar just before it.
    for (int i : {0, 599, 600, 659}) {
        SCOPED_TRACE(i);
        const kavo::FeedBar& want = all[from - 600 + i];
        const kavo::ScenarioBar& got = bars[i];
        // The page reader holds floats, so the feed's value is converted the same way before
        // comparing for equality.
        EXPECT_EQ(got.date, float(want.date));
        EXPECT_EQ(got.time, float(want.time));
        EXPECT_EQ(got.open, float(want.open));
        EXPECT_EQ(got.high, float(want.high));
        EXPECT_EQ(got.low, float(want.low));
        EXPECT_EQ(got.close, float(want.close));
        EXPECT_EQ(got.change, float(want.change));
        EXPECT_EQ(got.volume, float(want.volume));
    }
    EXPECT_EQ(bars[600].date, float(kThursday));
    EXPECT_EQ(bars[600].time, 850.0f);
}

TEST_F(PracticePagesTest, ScenarioQueries) {
    struct Case {
        const char* query;
        int bars;
    };
    // The count is pre + len, cut to what the history holds: 10 + 60 gives 70, but a start at the
    // last bar gives 1. A pre of 99999 is cut to the page's limit instead of being refused.
    // Refused are an unknown product, an impossible date, a time without its leading zero, and a
    // len that is missing or not a number.
    const Case cases[] = {
        {"dte=B50312&tme=0850&prod=TX&len=60&pre=10", 70},
        {"DTE=B50312&TME=1345&PROD=tx5&LEN=60&PRE=0", 1},  // the history's last bar
        {"dte=1150312&tme=0850&prod=mtx5&len=5&pre=5", 10},
        {"dte=B50313&tme=0850&prod=tx5&len=60&pre=600", 0},  // nothing completed from there on
        {"dte=B50312&tme=0850&prod=tx5&len=60&pre=99999", kavo::kMaxScenarioBars},
        {"dte=B50312&tme=0850&prod=zz5&len=60&pre=600", 0},
        {"dte=B51399&tme=0850&prod=tx5&len=60&pre=600", 0},
        {"dte=B50312&tme=850&prod=tx5&len=60&pre=600", 0},
        {"dte=B50312&tme=0850&prod=tx5&len=x&pre=600", 0},
        {"dte=B50312&tme=0850&prod=tx5&pre=600", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const kavo::BarPageReply reply = feed.scenario_page_reply(QString::fromLatin1(c.query));
        EXPECT_EQ(reply.bar_count, c.bars);
        // A refused query still has to give a page that reads without an error, only with no bars
        // in it.
        EXPECT_EQ(session_bars(reply.html).size(), c.bars);
        // The refusal text and the bars exclude each other: a reply has one or the other.
        EXPECT_EQ(reply.refusal.isEmpty(), c.bars > 0) << reply.refusal.toStdString();
    }
}

TEST_F(PracticePagesTest, AReportIsTaken) {
    const kavo::HttpAnswer answer = kavo::answer_request(
        feed, exams, messages,
        {"GET", "/test79.asp?id=t1&testid=5&stuid=s9&seq=1&oseq=13&knum=601&odate=1150312&otme=0905&op=B"
                "&prc=17000&qty=2&perm=0&pos=2&NoCache=3&dmp=9",
         "HTTP/1.1"});
    EXPECT_EQ(answer.status, 200);
    // The order number in the note shows that the query was read and not merely answered with
    // status 200.
    EXPECT_TRUE(answer.note.contains(QStringLiteral("oseq=13"))) << answer.note.toStdString();
}

}  // namespace
