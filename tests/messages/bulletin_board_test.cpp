// The bulletin board against the in-test page server and a settings data base of its own: the
// reply's triples, the table replaced only by a reply, row site1, and the window F_board.
#include "messages/bulletin_board.h"
#include "messages/ui/bulletin_board_window.h"

#include "support/loopback_http_server.h"
#include "support/pump.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>

namespace bulletin_board_test {

using namespace kavo;

const QString kBoardKey = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

// Puts each cell in a row of its own, so the triples come from the running order of the cells and
// not from table rows. The cells must be encodable in Big5, as the result is taken without a
// check.
QByteArray board_page(const QStringList& cells) {
    QString html = QStringLiteral("<html><table>");
    for (const QString& c : cells) html += QStringLiteral("<tr><td>") + c + QStringLiteral("</td></tr>");
    return *CodePage::big5().encode(html + QStringLiteral("</table></html>"));
}

// The cells as the reader gives them: the page's, then the empty one after the table.
QStringList read_cells(QStringList page) {
    page << QString();
    return page;
}

// The list passed in has one cell more than the page, and that last one must not complete a
// triple. Two page cells become three, yet give 0 bulletins; eight become nine, yet give 2. The
// count is thus the page's own cells divided by three, rounded down.
TEST(BulletinCells, TriplesOfThePageOwnCells) {
    struct Case {
        QStringList page;
        int bulletins;
    };
    const Case cases[] = {
        {{}, 0},
        {{"140512", "1"}, 0},
        {{"140512", "1", "a"}, 1},
        {{"140512", "1", "a", "140513", "2", "b"}, 2},
        // The seventh and eighth cells start no bulletin: the text after the table is no third.
        {{"140512", "1", "a", "140513", "2", "b", "140514"}, 2},
        {{"140512", "1", "a", "140513", "2", "b", "140514", "3"}, 2},
    };
    for (const Case& c : cases) {
        const Result<QList<BulletinRecord>> got = bulletins_of_cells(read_cells(c.page));
        ASSERT_TRUE(got.ok()) << c.page.join(u',').toStdString();
        EXPECT_EQ(got->size(), c.bulletins) << c.page.join(u',').toStdString();
    }
    // The triples keep the order of the page, here the later date first; sorting is no part of
    // this step. The level stays empty because the reply has no cell for it.
    const Result<QList<BulletinRecord>> two = bulletins_of_cells(read_cells({"140512", "7", "a", "140511", "2", "b"}));
    EXPECT_EQ(two->at(0), (BulletinRecord{"140512", 7, "a", ""}));
    EXPECT_EQ(two->at(1), (BulletinRecord{"140511", 2, "b", ""}));
}

// The first triple is good in each round, so this shows that one bad number refuses the whole
// reply instead of dropping a single bulletin. 40000 is a number but exceeds 32767.
TEST(BulletinCells, ANumberThatIsNoSixteenBitWholeNumberRefusesTheReply) {
    for (const char* seq : {"x", "", "40000"})
        EXPECT_FALSE(bulletins_of_cells(read_cells({"140512", "1", "a", "140512", u(seq), "b"})).ok()) << seq;
}

// The date is cut into pairs of digits without a check of its length, so "1405" still gets its
// second slash. Marks match the whole text and its case: "v" and "VP" give none. The top row is
// the count less 10, but at least 1: 25 gives 15, 11 gives 1, and 10 would give 0 and is raised to
// 1.
TEST(BulletinShown, DateMarkAndTopRow) {
    EXPECT_EQ(bulletin_date_text("140512"), "14/05/12");
    EXPECT_EQ(bulletin_date_text("1405"), "14/05/");
    EXPECT_EQ(bulletin_mark("V"), u("★"));
    EXPECT_EQ(bulletin_mark("P"), u("〒"));
    for (const char* other : {"", "v", "X", "VP"}) EXPECT_EQ(bulletin_mark(other), "") << other;
    EXPECT_EQ(bulletin_top_row(25), 15);
    EXPECT_EQ(bulletin_top_row(11), 1);
    EXPECT_EQ(bulletin_top_row(10), 1);
    EXPECT_EQ(bulletin_top_row(0), 1);
}

// Gives each test a page server and a settings file in a temporary folder, with tables url and
// board and a row site1 that leads to the server. The board and the helpers both reach the file
// through open(), so the helpers can prepare rows and see what the board stored.
class BulletinBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        ASSERT_TRUE(dir.isValid());
        Result<db::Database> db = open();
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        const QString t = QStringLiteral("TEXT");
        ASSERT_TRUE(db->create_table("url", {{"site_no", t, {}}, {"url", t, {}}, {"password", t, {}},
                                             {"port", "SMALLINT", {}}, {"username", t, {}}})
                        .ok());
        ASSERT_TRUE(db->create_table("board", {{"msg_date", t, {}}, {"seq", "SMALLINT", {}}, {"msg_txt", t, {}},
                                               {"level", t, {}}})
                        .ok());
        // The base ends in "h1/", the same prefix serve() registers its page under; the two must
        // change together.
        set_site1(server.base() + "h1/");
    }
    // Runs before the members are destroyed, so the cached data base is closed before dir removes
    // the file.
    void TearDown() override { db::Database::close_cached(); }

    // Used for the first opening and for each later one. Create mode keeps what is there: the
    // tables made in SetUp are found again by the calls that follow.
    Result<db::Database> open() {
        return db::Database::open(dir.path() + "/qupon.fan", kBoardKey, db::Database::Mode::Create);
    }
    void exec(const QString& sql, const QStringList& values = {}) {
        Result<db::Database> db = open();
        Result<db::Statement> st = db->prepare(sql);
        ASSERT_TRUE(st.ok()) << st.error().toStdString();
        // Parameters are numbered from 1, list items from 0. Values are bound as text, also for
        // the SMALLINT column seq.
        for (int i = 0; i < int(values.size()); ++i) st->bind(i + 1, values[i]);
        ASSERT_TRUE(st->run().ok());
    }
    // Deletes first, so that site1 has one row however often this is called.
    void set_site1(const QString& url) {
        exec("DELETE FROM url WHERE site_no = 'site1'");
        exec("INSERT INTO url (site_no, url) VALUES ('site1', ?)", {url});
    }
    void add_bulletin(const char* date, const char* seq, const char* text, const char* level) {
        exec("INSERT INTO board (msg_date, seq, msg_txt, level) VALUES (?, ?, ?, ?)", {date, seq, u(text), level});
    }
    // Reads through read_bulletins, so a comparison with it covers both the contents of the table
    // and the order they are read in.
    QList<BulletinRecord> stored() {
        Result<db::Database> db = open();
        Result<QList<BulletinRecord>> rows = read_bulletins(*db);
        EXPECT_TRUE(rows.ok());
        return rows ? *rows : QList<BulletinRecord>{};
    }
    // The callbacks capture the fixture, so a board must not outlive it. stored_base records what
    // the board hands to store_server_base1 and stays empty when it hands over nothing.
    BulletinBoardSetup setup() {
        BulletinBoardSetup s;
        s.open_settings = [this] { return open(); };
        s.store_server_base1 = [this](const QString& base) { stored_base = base; };
        s.settle_seconds = 0;
        return s;
    }
    void serve(const QStringList& cells) { server.serve("h1/qup_board_wln.asp", FixturePage::ok(board_page(cells))); }

    LoopbackHttpServer server;
    QTemporaryDir dir;
    QString stored_base;
};

TEST_F(BulletinBoardTest, TheReplyReplacesTheTableAndIsListedByDateAndNumber) {
    add_bulletin("130101", "1", "舊公告", "V");
    // The page gives its bulletins in the reverse of the expected order, and the two of 140512
    // differ only in number, so both sort keys are tested. The bulletin of 130101 added above must
    // be gone afterwards.
    serve({"140513", "2", u("第三則"), "140512", "9", u("第二則"), "140512", "1", u("第一則")});
    BulletinBoard board(setup());
    const BulletinRefresh got = board.refresh();

    ASSERT_EQ(server.requests.size(), 1);
    // The two numbers vary from request to request, so the test checks their ranges, 1 to 100 and
    // 1 to 100000, instead of exact values.
    const QRegularExpression keys("^h1/qup_board_wln\\.asp\\?NoCache=(\\d+)&dmp=(\\d+)$");
    const QRegularExpressionMatch m = keys.match(server.requests[0]);
    ASSERT_TRUE(m.hasMatch()) << server.requests[0].toStdString();
    EXPECT_GE(m.captured(1).toInt(), 1);
    EXPECT_LE(m.captured(1).toInt(), 100);
    EXPECT_GE(m.captured(2).toInt(), 1);
    EXPECT_LE(m.captured(2).toInt(), 100000);
    EXPECT_EQ(stored_base, server.base() + "h1/");

    EXPECT_EQ(got.end, BulletinRefresh::End::Listed);
    EXPECT_EQ(got.message, "");
    const QList<BulletinRecord> expected{{"140512", 1, u("第一則"), ""},
                                         {"140512", 9, u("第二則"), ""},
                                         {"140513", 2, u("第三則"), ""}};
    EXPECT_EQ(got.rows, expected);
    EXPECT_EQ(stored(), expected);
}

TEST_F(BulletinBoardTest, ARequestThatBringsNothingUsableKeepsTheOldBulletins) {
    struct Case {
        const char* what;
        FixturePage page;
        QString message;  // "Error: " for any failure of the request
    };
    QStringList too_many;
    // The page itself has exactly as many cells as the list can hold. The empty cell read after
    // the table is the one too many.
    for (int i = 0; i < kBulletinCellCapacity; ++i) too_many << "x";
    const Case cases[] = {
        {"an HTTP error", FixturePage::error(503), "Error: 503: Service Unavailable"},
        {"no reply at all", FixturePage::closed(), "Error: "},
        {"more cells than the list holds", FixturePage::ok(board_page(too_many)),
         QString::fromUtf16(kBulletinTooManyCellsMessage)},
        {"a number that is none", FixturePage::ok(board_page({"140512", "x", "a"})), ""},
        {"bytes that are no Big5", FixturePage::ok(QByteArray("<td>140512</td><td>1</td><td>") + "\x81\x30" + "</td>"), ""},
    };
    add_bulletin("140512", "1", "重要", "V");
    add_bulletin("140512", "2", "私人", "P");
    // Read the same way as the later check, so the order matches. The cases share one table, and a
    // case that changed it would also upset those after it.
    const QList<BulletinRecord> before = stored();
    for (const Case& c : cases) {
        server.serve("h1/qup_board_wln.asp", c.page);
        BulletinBoard board(setup());
        const BulletinRefresh got = board.refresh();
        EXPECT_EQ(got.end, BulletinRefresh::End::Listed) << c.what;
        // The bare "Error: " stands for a failure whose wording is left open, so just the start is
        // compared. An empty message means the reply is refused without a word to the user.
        if (c.message == "Error: ") EXPECT_TRUE(got.message.startsWith(c.message)) << c.what;
        else EXPECT_EQ(got.message, c.message) << c.what;
        // The critical icon belongs to failures of the request. A reply that arrived but could not
        // be used has none, even when it brings a message.
        EXPECT_EQ(got.icon, c.message.startsWith("Error: ") ? kavo::NoticeIcon::critical : kavo::NoticeIcon::none) << c.what;
        EXPECT_EQ(got.rows, before) << c.what;
        EXPECT_EQ(stored(), before) << c.what;
    }
}

TEST_F(BulletinBoardTest, WithoutRowSite1NothingIsAskedAndNothingChanges) {
    add_bulletin("140512", "1", "留著", "");
    exec("DELETE FROM url");
    // A good page is served on purpose: if the board did ask, the request would be recorded and
    // the old bulletin replaced.
    serve({"140513", "1", "new"});
    BulletinBoard board(setup());
    const BulletinRefresh got = board.refresh();
    EXPECT_EQ(got.end, BulletinRefresh::End::Closes);
    EXPECT_EQ(got.message, u("網址資料庫錯誤，請聯絡服務人員!!"));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(stored_base, "");
    EXPECT_EQ(stored().size(), 1);
}

// A page without cells is a valid reply with no bulletins, so it clears the table, unlike the
// failed requests above.
TEST_F(BulletinBoardTest, AnEmptyReplyEmptiesTheTable) {
    add_bulletin("140512", "1", "舊", "");
    serve({});
    BulletinBoard board(setup());
    const BulletinRefresh got = board.refresh();
    EXPECT_TRUE(got.rows.isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}

// Adds the window to the board's fixture. The window is made without a parent and either closes
// and deletes itself during the test or is deleted in TearDown.
class BulletinBoardWindowTest : public BulletinBoardTest {
protected:
    void TearDown() override {
        // The window goes first, because its board works on the data base that the base class
        // closes next.
        delete window.data();
        BulletinBoardTest::TearDown();
    }
    void open_window() {
        BulletinBoardWindowSetup s;
        s.board = setup();
        s.notifier = &notifier;
        window = new BulletinBoardWindow(s);
        // Connected before show(), so that a refresh started by showing the window is counted.
        QObject::connect(window, &BulletinBoardWindow::refreshed, [this] { ++refreshes; });
        window->show();
    }
    // Reads date, mark and text of a row. The row must exist, since item() returns null outside
    // the grid.
    QStringList row_texts(int row) const {
        QStringList out;
        for (int column = 0; column < 3; ++column) out << window->controls().MSF1->item(row, column)->text();
        return out;
    }

    RecordingNotifier notifier;
    QPointer<BulletinBoardWindow> window;
    // Counts refreshed signals. It stays 0 when the window closes before a refresh is complete.
    int refreshes = 0;
};

TEST_F(BulletinBoardWindowTest, DesignAndTheListOfTwentyFiveBulletins) {
    QStringList cells;
    for (int i = 1; i <= 25; ++i) cells << "140512" << QString::number(i) << QStringLiteral("bulletin %1").arg(i);
    serve(cells);
    open_window();
    EXPECT_EQ(window->windowTitle(), u("站務公告"));
    EXPECT_EQ(window->objectName(), "F_board");
    EXPECT_EQ(window->controls().Label1->text(), u("標示欄　★表示重要訊息　〒表示私人訊息"));
    // The list is filled after show() from the event loop, so the grid must not be read before the
    // first refresh is reported.
    ASSERT_TRUE(pump_until([this] { return refreshes == 1; }));

    QTableWidget& grid = *window->controls().MSF1;
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), u("日期"));
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), u("標示"));
    EXPECT_EQ(grid.horizontalHeaderItem(2)->text(), u("公　告　內　容"));
    EXPECT_EQ(grid.rowCount(), 25);  // with the header row, 26
    EXPECT_EQ(row_texts(0), (QStringList{"14/05/12", "", "bulletin 1"}));
    EXPECT_EQ(row_texts(24), (QStringList{"14/05/12", "", "bulletin 25"}));
    EXPECT_EQ(grid.item(0, 2)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(grid.item(0, 0)->foreground().color(), QColor(0, 0, 128));
    // top_row() counts the header as row 0, while the grid numbers its rows without it. With 25
    // bulletins the top row is 25 - 10 = 15, which is grid row 14, as rowAt(0) at the upper edge
    // confirms.
    EXPECT_EQ(window->top_row(), 15);
    EXPECT_EQ(grid.rowAt(0), 14);
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(BulletinBoardWindowTest, AFailedRequestIsToldOverTheOldBulletinsWithTheirMarks) {
    // Added out of order, so the rows below also show that the old bulletins are sorted when
    // listed. Level "X" has no mark and leaves its column empty.
    add_bulletin("140512", "2", "私人", "P");
    add_bulletin("140512", "1", "重要", "V");
    add_bulletin("140511", "5", "一般", "X");
    server.serve("h1/qup_board_wln.asp", FixturePage::error(503));
    open_window();
    ASSERT_TRUE(pump_until([this] { return refreshes == 1; }));
    EXPECT_EQ(notifier.messages, QStringList{"Error: 503: Service Unavailable"});
    EXPECT_EQ(notifier.icons, std::vector{kavo::NoticeIcon::critical});
    ASSERT_EQ(window->controls().MSF1->rowCount(), 3);
    EXPECT_EQ(row_texts(0), (QStringList{"14/05/11", "", u("一般")}));
    EXPECT_EQ(row_texts(1), (QStringList{"14/05/12", u("★"), u("重要")}));
    EXPECT_EQ(row_texts(2), (QStringList{"14/05/12", u("〒"), u("私人")}));
    EXPECT_TRUE(window);
}

TEST_F(BulletinBoardWindowTest, WithoutRowSite1TheWindowSaysSoAndCloses) {
    exec("DELETE FROM url");
    open_window();
    ASSERT_TRUE(pump_until([this] { return window.isNull(); }));
    EXPECT_EQ(notifier.messages, QStringList{u("網址資料庫錯誤，請聯絡服務人員!!")});
    // Closing for want of site1 is no refresh, so the signal must not have been sent.
    EXPECT_EQ(refreshes, 0);
}

TEST_F(BulletinBoardWindowTest, ClosesWhenAnotherWindowBecomesActive) {
    serve({"140512", "1", "a"});
    open_window();
    window->activateWindow();
    // Waits for the refresh as well as the focus, so that the closing below does not fall into a
    // waiting request, which has a test of its own.
    ASSERT_TRUE(pump_until([this] { return refreshes == 1 && window->isActiveWindow(); }));
    QWidget other;
    other.show();
    other.activateWindow();
    EXPECT_TRUE(pump_until([this] { return window.isNull(); }));
}

TEST_F(BulletinBoardWindowTest, ClosingWhileTheRequestWaitsLeavesNothingBehind) {
    // The page comes 300 ms late, which leaves time to close the window while the request is out.
    // Its bulletin has the date and number of the stored one, so the text is what tells whether
    // the late reply was stored.
    server.serve("h1/qup_board_wln.asp", FixturePage::slow(board_page({"140512", "1", "late"}), 300));
    add_bulletin("140512", "1", "舊", "");
    open_window();
    // The condition checks the QPointer first, as it may be evaluated after the window is gone.
    // The closing happens inside the wait for the reply, so the board must cope with being closed
    // beneath it.
    RunWhen close([this] { return window && window->board().busy(); }, [this] { window->close(); });
    ASSERT_TRUE(pump_until([this] { return window.isNull(); }));
    EXPECT_TRUE(close.done());
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first().msg_txt, u("舊"));
}

}  // namespace bulletin_board_test
