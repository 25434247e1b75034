/*
 * Checks the two halves of the remote bar feed: merge_remote_rows, which folds polled rows into a
 * BarTable, and OdbcRemoteBarSource, which fetches them over ODBC. The merge tests build their
 * tables by hand and need no database. The poll tests share one PostgreSQL server, seeded once,
 * and reach it through a fixture that makes a new source for each poll. Rows leave a poll newest
 * first and the merge walks them backwards, so the table grows oldest first; the row limit test
 * runs both halves one after the other.
 */
#include "marketdata/remote_sql.h"

#include "marketdata/live_bars.h"

#include "platform/install_config.h"
#include "platform/odbc.h"

#include "support/pg_server.h"

#include <gtest/gtest.h>

namespace kavo {
namespace {

using pg_test::PgServer;

// ---- merge -----------------------------------------------------------------------------------

RemoteBarRow bar_row(int date, int time, float close) {
    // Open, high and low are derived from the close so that low <= open and close <= high, because
    // the merge refuses a row that breaks this. A close of 54 gives 53, 55, 52 and 54.
    return RemoteBarRow{date, time, close - 1, close + 1, close - 2, close, 100};
}

// Rows are numbered from 1, so the count is raised first and is then the index of the new row.
// Only three columns are written; the merge test below relies on the others being 0 in a new
// table.
void put_bar(BarTable& bars, int date, int time, float close) {
    BarTable::Row& row = bars.row(++bars.count);
    // A float holds whole numbers exactly up to 16777216, so a date such as 1100105 survives the
    // cast and can be compared for equality.
    row[kBarDate] = float(date);
    row[kBarTime] = float(time);
    row[kBarClose] = close;
}

TEST(MergeRemoteRows, ReplacesTheFirstBarOfTheSameTimeAndAppendsTheRestOldestFirst) {
    BarTable bars;
    put_bar(bars, 1100105, 900, 50);
    put_bar(bars, 1100105, 905, 51);
    put_bar(bars, 1100105, 905, 99);  // a duplicate: the first one takes the row
    // Set before the merge on the row that will be replaced: prices, volume and change are
    // rewritten there, but this column must keep its value.
    bars(2, kBarBuyMarks) = 3;

    // Newest first, as a poll returns them. Appending in this order would put 915 above 910 and
    // take both changes from the wrong neighbour.
    const std::vector<RemoteBarRow> rows = {
        {1100105, 915, 53.5f, 54.25f, 53.25f, 54, 7},
        {1100105, 910, 52.5f, 53.25f, 52.25f, 53, 6},
        {1100105, 905, 51.5f, 52.25f, 51.25f, 52, 5},
    };
    ASSERT_TRUE(merge_remote_rows(bars, rows).ok());

    ASSERT_EQ(bars.count, 5);
    // The change is the close less the close of the row above: 52 - 50 = 2 at row 2, 53 - 99 = -46
    // at row 4, whose neighbour is the untouched duplicate, and 54 - 53 = 1 at row 5.
    const struct {
        int row;
        float time, open, high, low, close, volume, change;
    } expected[] = {
        {2, 905, 51.5f, 52.25f, 51.25f, 52, 5, 2},
        {3, 905, 0, 0, 0, 99, 0, 0},
        {4, 910, 52.5f, 53.25f, 52.25f, 53, 6, -46},
        {5, 915, 53.5f, 54.25f, 53.25f, 54, 7, 1},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.row);
        EXPECT_EQ(bars(e.row, kBarDate), 1100105.0f);
        EXPECT_EQ(bars(e.row, kBarTime), e.time);
        EXPECT_EQ(bars(e.row, kBarOpen), e.open);
        EXPECT_EQ(bars(e.row, kBarHigh), e.high);
        EXPECT_EQ(bars(e.row, kBarLow), e.low);
        EXPECT_EQ(bars(e.row, kBarClose), e.close);
        EXPECT_EQ(bars(e.row, kBarVolume), e.volume);
        EXPECT_EQ(bars(e.row, kBarChange), e.change);
    }
    EXPECT_EQ(bars(2, kBarBuyMarks), 3.0f);
}

// In ten-thousandths, 0.03125 is 312.5 and goes to the even 312, while 0.09375 is 937.5 and goes
// to 938. Rounding half up would give 0.0313 in the first case. Without a row above, the close is
// measured against 0, so 45.5 is its own change.
TEST(MergeRemoteRows, ChangeIsRoundedToFourDecimalsHalfToEven) {
    const struct {
        const char* name;
        bool has_bar_before;
        float before, close, change;
    } cases[] = {
        // 0.03125 and 0.09375 are exact: ties at the fifth decimal.
        {"tie down to even", true, 100.0f, 100.03125f, 0.0312f},
        {"tie up to even", true, 100.0f, 100.09375f, 0.0938f},
        {"negative tie", true, 100.03125f, 100.0f, -0.0312f},
        {"float noise cut off", true, 45.67f, 45.68f, 0.01f},
        {"first bar: nothing before", false, 0, 45.5f, 45.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BarTable bars;
        if (c.has_bar_before) put_bar(bars, 1100105, 900, c.before);
        ASSERT_TRUE(merge_remote_rows(bars, {bar_row(1100105, 905, c.close)}).ok());
        EXPECT_EQ(bars(bars.count, kBarChange), c.change);
    }
}

TEST(MergeRemoteRows, AFullTableGivesWayAtItsOldEnd) {
    BarTable bars;
    // Leaves just the last row free. Splitting i into i / 100 and i % 100 keeps every date and
    // time pair distinct; i = 5 gives the bar 1000000 at 5, which a polled row replaces below.
    for (int i = 1; i < kBarCapacity; ++i) put_bar(bars, 1000000 + i / 100, i % 100, 10);
    const std::vector<RemoteBarRow> rows = {
        bar_row(1100106, 900, 30),  // needs row 16001
        bar_row(1000000, 5, 20),    // an existing bar, replaced, and then among the oldest that go
        bar_row(1100105, 900, 40),  // takes the last row
    };
    ASSERT_TRUE(merge_remote_rows(bars, rows).ok());
    // Taken from the back of the list, 1100105 fills the last row, the bar of 1000000 is replaced
    // in place, and 1100106 finds no room. The table then gives up kLiveRoomRows rows at its old
    // end before the append, hence the + 1.
    ASSERT_EQ(bars.count, kBarCapacity - kLiveRoomRows + 1);
    EXPECT_EQ(bars(bars.count - 1, kBarDate), 1100105.0f);
    EXPECT_EQ(bars(bars.count - 1, kBarClose), 40.0f);
    EXPECT_EQ(bars(bars.count, kBarDate), 1100106.0f);
    // 30 - 40: the neighbour must still be the bar of 1100105 after the rows have moved.
    EXPECT_EQ(bars(bars.count, kBarChange), -10.0f);
    // Only the replaced bar had a close of 20, so its absence shows that the rows dropped were the
    // oldest ones.
    for (int i = 1; i <= bars.count; ++i) ASSERT_NE(bars(i, kBarClose), 20.0f) << i;
}

// Each case breaks exactly one of the four relations between high or low and open or close, which
// ties every message to its own check. The message pads the time to four digits, 905 to 0905.
TEST(MergeRemoteRows, ARowWithItsPricesOutOfOrderRefusesThePollBeforeAnyMerge) {
    const struct {
        const char* name;
        RemoteBarRow row;
        QString error;
    } cases[] = {
        {"high below the open", {1100105, 905, 53, 52.5f, 52, 52.25f, 5},
         QStringLiteral("遠端 SQL 的K線資料錯誤：1100105 0905 最高價 52.5 低於開盤價 53")},
        {"high below the close", {1100105, 905, 52, 52.5f, 51, 53, 5},
         QStringLiteral("遠端 SQL 的K線資料錯誤：1100105 0905 最高價 52.5 低於收盤價 53")},
        {"low above the open", {1100105, 905, 51, 53, 51.5f, 52, 5},
         QStringLiteral("遠端 SQL 的K線資料錯誤：1100105 0905 最低價 51.5 高於開盤價 51")},
        {"low above the close", {1100105, 905, 52, 53, 51.5f, 51, 5},
         QStringLiteral("遠端 SQL 的K線資料錯誤：1100105 0905 最低價 51.5 高於收盤價 51")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BarTable bars;
        put_bar(bars, 1100105, 900, 50);
        // Newest first: the sound rows on either side would be merged first and last.
        const Status merged = merge_remote_rows(bars, {bar_row(1100105, 910, 54), c.row, bar_row(1100105, 900, 51)});
        ASSERT_FALSE(merged.ok());
        EXPECT_EQ(merged.error(), c.error);
        // The 900 row, merged first, would have turned this 50 into 51, and the 910 row would have
        // raised the count. Neither may happen, so all rows have to be checked before the first
        // one is written.
        ASSERT_EQ(bars.count, 1);
        EXPECT_EQ(bars(1, kBarClose), 50.0f);
    }
}

// ---- poll ------------------------------------------------------------------------------------

const QString kTx = QStringLiteral("select * from dbo.min5 where stk_no = 'TX'");

// Rows of the tables, inserted once per process.
QString seed_rows(const PgServer& server) {
    // The static runs the insert on the first call and keeps its error text, empty on success, so
    // a failed insert is reported to every later test and not tried again. The first character of
    // a date counts the hundred thousands: 'A91231' reads as 10 * 100000 + 91231 = 1091231 and
    // 'B00105' as 1100105. Digits sort before letters, so these texts also sort by date.
    static const QString error = server.exec(QStringLiteral(
        "INSERT INTO dbo.min5 VALUES"
        " ('TX', '991231', '1345', 1, 1, 1, 1, 1),"
        " ('TX', 'A91231', '1330', 2, 2, 2, 2, 2),"
        " ('TX', 'A91231', '1335', 3, 3, 3, 3, 3),"
        " ('TX', 'A91231', '1340', 4, 4.5, 3.5, 4.25, 40),"
        " ('TX', 'A91231', '1345', 5, 5.5, 4.5, 5.25, 50),"
        " ('TX', 'B00105', '0850', 6, 6.5, 5.5, 6.25, 60),"
        " ('TX', 'B00105', '0900', 7, 7.5, 6.5, 7.25, 70),"
        " ('TX', 'B00105  ', '0905 ', 8, 8.5, 7.5, 8.25, 80),"  // blanks of a char column
        " ('TE', 'B00105', '0910', 9, 9, 9, 9, 9);"
        "INSERT INTO dbo.min5 SELECT 'MTX', 'B00105', lpad(i::text, 4, '0'), i, i, i, i, i FROM generate_series(0, 1999) i;"
        // Prices to cut, one per row; the time gives the case.
        "INSERT INTO dbo.min5s VALUES"
        " ('DJ', 'B00105', '0001', 45.678, 1, 1, 1, 1),"
        " ('DJ', 'B00105', '0002', 100.005, 1, 1, 1, 1),"
        " ('DJ', 'B00105', '0003', 45.67, 1, 1, 1, 1),"
        " ('DJ', 'B00105', '0004', 45.0099, 1, 1, 1, 1),"
        " ('DJ', 'B00105', '0005', 45.67995, 1, 1, 1, 1),"
        " ('DJ', 'B00105', '0006', 0.0049, 1, 1, 1, 1),"
        " ('DJ', 'B00105', '0007', 17000.129, 1, 1, 1, 123456789);"
        // One value each that does not convert.
        "INSERT INTO dbo.min5 VALUES"
        " ('BAD_DATE', 'A912x1', '0900', 1, 1, 1, 1, 1),"
        " ('BAD_DAY', 'A91232', '0900', 1, 1, 1, 1, 1),"
        " ('BAD_TIME', 'B00105', '9:05', 1, 1, 1, 1, 1),"
        " ('NO_TIME', 'B00105', '', 1, 1, 1, 1, 1),"
        " ('NO_HIGH', 'B00105', '0900', 1, NULL, 1, 1, 1),"
        " ('HUGE_CLOSE', 'B00105', '0900', 1, 1, 1, 1e39, 1),"
        " ('NO_QTY', 'B00105', '0900', 1, 1, 1, 1, NULL);"));
    return error;
}

// The tests only read the shared tables after the seeding, so they do not depend on the order in
// which they run.
class RemoteSqlPoll : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a server that did not start shows
    // its own error and not that of a failed poll.
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error().toStdString();
        ASSERT_EQ(seed_rows(server), QString());
    }

    // Port 0 leads to the running server; the closed port case passes another number.
    InstallConfig config(const QString& password, int port = 0) const {
        InstallConfig c;
        c.remote_sql_connection = server.connection_pattern(port);
        c.remote_sql_password = password;
        return c;
    }

    struct Polled {
        Result<std::vector<RemoteBarRow>> rows;
        int pumps = 0;
    };
    // An empty password means the server's own one, so a test can leave it out. The source lives
    // only for this call, and no state of it carries over to the next poll.
    Polled poll(const QString& query, int last_date, int last_time, const QString& password = {}, int port = 0) const {
        OdbcRemoteBarSource source(config(password.isEmpty() ? server.password() : password, port));
        int pumps = 0;
        auto rows = source.poll(kHost, query, last_date, last_time, [&] { ++pumps; });
        return {std::move(rows), pumps};
    }

    const QString kHost = QStringLiteral("127.0.0.1");
    const PgServer& server = PgServer::get();
};

// The last bar itself is included: asking from 850 returns 850 again. A later date passes whatever
// its time, and the TE row at 910 stays out because the condition in the query must hold beside
// the added limits.
TEST_F(RemoteSqlPoll, TakesTheRowsFromTheLastBarOnNewestFirst) {
    const struct {
        const char* name;
        int last_date, last_time;
        std::vector<std::pair<int, int>> bars;  // (date, time) newest first
    } cases[] = {
        {"last bar in the A decade, newer ones in B", 1091231, 1340,
         {{1100105, 905}, {1100105, 900}, {1100105, 850}, {1091231, 1345}, {1091231, 1340}}},
        {"first bar of a day", 1100105, 850, {{1100105, 905}, {1100105, 900}, {1100105, 850}}},
        {"after the newest", 1100105, 910, {{1100105, 905}}},  // the blank-padded date sorts later
        {"no bar yet: everything", 0, 0,
         {{1100105, 905}, {1100105, 900}, {1100105, 850}, {1091231, 1345}, {1091231, 1340}, {1091231, 1335},
          {1091231, 1330}, {991231, 1345}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Polled polled = poll(kTx, c.last_date, c.last_time);
        ASSERT_TRUE(polled.rows.ok()) << polled.rows.error().toStdString();
        std::vector<std::pair<int, int>> got;
        for (const RemoteBarRow& r : *polled.rows) got.emplace_back(r.date, r.time);
        EXPECT_EQ(got, c.bars);
        // One callback for each row delivered, none for rows the limits leave out.
        EXPECT_EQ(polled.pumps, int(got.size()));
    }

    // The newest row is the one stored with trailing blanks. Its prices and volume are all
    // different, so two swapped columns would show.
    const Polled polled = poll(kTx, 1091231, 1340);
    ASSERT_TRUE(polled.rows.ok());
    const RemoteBarRow& newest = polled.rows->front();
    EXPECT_EQ(newest.open, 8.0f);
    EXPECT_EQ(newest.high, 8.5f);
    EXPECT_EQ(newest.low, 7.5f);
    EXPECT_EQ(newest.close, 8.25f);
    EXPECT_EQ(newest.volume, 80.0f);
}

// The table holds 2000 MTX rows with times 0 to 1999, so the newest 1500 run from 1999 down to
// 500. Times such as 0560 are among them: four digits are enough, and no clock check is made.
TEST_F(RemoteSqlPoll, TakesAtMostTheNewest1500Rows) {
    const Polled polled = poll(QStringLiteral("select * from dbo.min5 where stk_no = 'MTX'"), 1100105, 0);
    ASSERT_TRUE(polled.rows.ok()) << polled.rows.error().toStdString();
    const std::vector<RemoteBarRow>& rows = *polled.rows;
    ASSERT_EQ(rows.size(), size_t(kRemotePollRowLimit));
    EXPECT_EQ(rows.front().time, 1999);
    EXPECT_EQ(rows.back().time, 500);
    EXPECT_EQ(rows.back().close, 500.0f);
    EXPECT_EQ(polled.pumps, kRemotePollRowLimit);

    // The merge turns the order round, so the oldest polled row, 500, becomes row 1.
    BarTable bars;
    ASSERT_TRUE(merge_remote_rows(bars, rows).ok());
    ASSERT_EQ(bars.count, kRemotePollRowLimit);
    EXPECT_EQ(bars(1, kBarTime), 500.0f);
    EXPECT_EQ(bars(kRemotePollRowLimit, kBarTime), 1999.0f);
}

// The cases bound the small lift added before the cut: 45.0099 has to reach 45.01, so it is at
// least about 0.0001, and 17000.129 has to stay at 17000.12, so it is below 0.001.
TEST_F(RemoteSqlPoll, PricesKeepTwoDecimalsCutNotRounded) {
    const struct {
        int time;
        float open;
    } cases[] = {
        {1, 45.67f},
        {2, 100.0f},     // rounding would give 100.01
        {3, 45.67f},     // 45.6699999... in binary
        {4, 45.01f},     // in single precision first it would be 45.00
        {5, 45.68f},     // within the lift below a cent
        {6, 0.0f},
        {7, 17000.12f},
    };
    const Polled polled = poll(QStringLiteral("select * from dbo.min5s where stk_no = 'DJ'"), 0, 0);
    ASSERT_TRUE(polled.rows.ok()) << polled.rows.error().toStdString();
    ASSERT_EQ(polled.rows->size(), std::size(cases));
    // Matched by time and not by position, since the rows come newest first and the cases are
    // listed oldest first.
    for (const RemoteBarRow& r : *polled.rows) {
        SCOPED_TRACE(r.time);
        const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const auto& c) { return c.time == r.time; });
        // Has to be fatal, because c is dereferenced next.
        ASSERT_NE(c, std::end(cases));
        EXPECT_EQ(r.open, c->open);
        EXPECT_EQ(r.close, 1.0f);
    }
    // Time 7 is the newest row and so comes first. The literal is above 2^24 and becomes the
    // nearest float, 123456792, so the volume is compared at float precision only.
    EXPECT_EQ(polled.rows->front().volume, 123456789.0f);
}

// Each product has a single row with one bad value, such as a day 32, a NULL or 1e39, which
// exceeds the float range. The poll has to fail as a whole and name the column, and no callback is
// made for a row that did not convert.
TEST_F(RemoteSqlPoll, AValueThatDoesNotConvertFailsThePoll) {
    const struct {
        const char* product;
        const char* column;
    } cases[] = {
        {"BAD_DATE", "stk_date"}, {"BAD_DAY", "stk_date"}, {"BAD_TIME", "stk_hhmm"}, {"NO_TIME", "stk_hhmm"},
        {"NO_HIGH", "stk_h"},     {"HUGE_CLOSE", "stk_c"}, {"NO_QTY", "stk_qty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        const Polled polled = poll(QStringLiteral("select * from dbo.min5 where stk_no = '%1'").arg(QLatin1String(c.product)), 0, 0);
        ASSERT_FALSE(polled.rows.ok());
        EXPECT_TRUE(polled.rows.error().contains(QLatin1String(c.column))) << polled.rows.error().toStdString();
        EXPECT_EQ(polled.pumps, 0);
    }
}

// The table does not exist; its name in the error lets a reader see which query was refused.
TEST_F(RemoteSqlPoll, AQueryTheServerRefusesFailsThePoll) {
    const Polled polled = poll(QStringLiteral("select * from dbo.min5x where stk_no = 'TX'"), 1100105, 900);
    ASSERT_FALSE(polled.rows.ok());
    EXPECT_TRUE(polled.rows.error().contains(QLatin1String("min5x"))) << polled.rows.error().toStdString();
}

// The semicolon and the closing brace have a meaning in an ODBC connection string, so the password
// appears there in an escaped form. The message is searched for both the plain and the escaped
// form, and it still has to name the host.
TEST_F(RemoteSqlPoll, AHostThatRefusesTheConnectionFailsWithoutThePassword) {
    const QString wrong = QStringLiteral("wr;ong}pw");
    const struct {
        const char* name;
        QString password;
        int port;
    } cases[] = {
        {"closed port", server.password(), pg_test::free_port()},
        {"wrong password", wrong, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OdbcRemoteBarSource source(config(c.password, c.port));
        EXPECT_FALSE(source.test_connection(kHost));
        const Polled polled = poll(kTx, 1100105, 900, c.password, c.port);
        ASSERT_FALSE(polled.rows.ok());
        const QString& message = polled.rows.error();
        EXPECT_TRUE(message.contains(kHost)) << message.toStdString();
        EXPECT_FALSE(message.contains(c.password)) << message.toStdString();
        EXPECT_FALSE(message.contains(odbc::connection_value(c.password))) << message.toStdString();
        EXPECT_EQ(polled.pumps, 0);
    }
    // The same host accepts the right password, so the failures above come from the changed port
    // or password.
    EXPECT_TRUE(OdbcRemoteBarSource(config(server.password())).test_connection(kHost));
}

}  // namespace
}  // namespace kavo
