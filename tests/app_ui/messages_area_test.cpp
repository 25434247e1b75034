// The messages in the main window: the toolbar's three windows, the agreement at start-up, the two
// panels of the real-time information area following the loaded program, and the key of table msg.
#include "app/ui/main_window.h"
#include "app/ui/messages_area.h"
#include "app/ui/strategy_panel.h"
#include "chart/ui/chart_area.h"
#include "common/code_page.h"
#include "messages/agreement_file.h"
#include "messages/message_program.h"
#include "platform/virtual_drive.h"
#include "strategy/runner/strategy_runner.h"
#include "widgets/twips.h"

#include "support/loopback_http_server.h"
#include "support/main_window_fixture.h"
#include "support/qt_app.h"
#include "support/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

// A reply page: one table row of cells; Big5 bytes as the server sends them.
QByteArray cells_page(const QStringList& cells) {
    // The cells go into the page unescaped, so they must not contain markup. The encoder's result
    // is dereferenced without a check, so each character has to exist in Big5.
    QString html = QStringLiteral("<html><body><table><tr>");
    for (const QString& cell : cells) html += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
    return *kavo::CodePage::big5().encode(html + QStringLiteral("</tr></table></body></html>"));
}

// Collects the item texts in display order, so a whole list can be compared in one expectation.
QStringList lines_of(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Lets the main window talk to a loopback server in place of its real sites. The addresses must be
// set in SetUp, before a test calls start_window, so that the window starts with them.
class MessagesAreaTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(server.listening());
        // Each address has a path prefix of its own (h1/, h2/, data/), so the server's request log
        // tells which one was asked.
        put(QStringLiteral("site1"), server.base() + QStringLiteral("h1/"));
        put(QStringLiteral("site2"), server.base() + QStringLiteral("h2/"));
        config.data_site = server.base() + QStringLiteral("data/");
    }
    // Fills the row's first field and leaves the other three empty. The assertion ends only this
    // helper when it fails; the calling test goes on.
    void put(const QString& key, const QString& value) {
        ASSERT_TRUE(kavo::SettingsTable(open("qupon.fan")).save(key, {value, {}, {}, {}}).ok());
    }
    // demo.rda is this product's default program: stage two loads and runs it.
    void start_with_demo_program() {
        // The three rows must be stored before the window starts, since loading the default
        // program is part of the start.
        put(QStringLiteral("defprg1"), QStringLiteral("Y"));
        put(QStringLiteral("defprg2"), QStringLiteral("TX"));
        put(QStringLiteral("defprg3"), QStringLiteral("demo.rda"));
        // The callback runs before stage two, so both answers are in place when the program is
        // started. The prompt gets "10" in its first box; the other seven stay as they are.
        start_window([](kavo::MainWindow& w) {
            w.strategy_panel()->answer_start_question = [] { return true; };
            w.strategy_panel()->answer_prompt = [](std::array<QLineEdit*, 8>& boxes) { boxes[0]->setText("10"); };
        });
    }
    kavo::MessagesArea& area() { return window->messages_area(); }
    const kavo::ChartArea::Tools& tools() { return window->chart().tools(); }
    QString today() const { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
    // Returns the text after the first question mark of a logged request. An index beyond the log
    // gives an empty string instead of a crash, so the comparison simply fails.
    QString query(int request) const { return server.requests.value(request).section(u'?', 1); }

    LoopbackHttpServer server;
};

TEST_F(MessagesAreaTest, TheToolbarsThreeButtonsWaitForStageTwoAndEachOpensOneWindow) {
    server.serve(QStringLiteral("h1/qup_board_wln.asp"),
                 FixturePage::ok(cells_page({u("1151217"), u("1"), u("系統維護公告")})));
    bool disabled_before = false;
    start_window([&](kavo::MainWindow& w) {
        const kavo::ChartArea::Tools& t = w.chart().tools();
        // The state is recorded inside the callback, the moment before stage two, and judged after
        // the start has finished.
        disabled_before = !t.messages->isEnabled() && !t.message_sender->isEnabled() && !t.bulletins->isEnabled();
    });
    EXPECT_TRUE(disabled_before);
    for (QPushButton* b : {tools().messages, tools().message_sender, tools().bulletins}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }

    tools().messages->click();
    QPointer<kavo::InstantMessageWindow> messages = area().message_window();
    ASSERT_TRUE(messages);
    EXPECT_TRUE(messages->isVisible());
    EXPECT_EQ(messages->windowTitle(), QString::fromUtf16(kavo::kInstantMessageCaption));
    // A second click must bring back the window already open, not make another; the same is
    // checked for the sender below.
    tools().messages->click();
    EXPECT_EQ(area().message_window(), messages.data());

    tools().message_sender->click();
    QPointer<kavo::MessageSenderWindow> sender = area().sender_window();
    ASSERT_TRUE(sender);
    EXPECT_EQ(sender->windowTitle(), QString::fromUtf16(kavo::kMessageSenderCaption));
    tools().message_sender->click();
    EXPECT_EQ(area().sender_window(), sender.data());

    // Set before the board opens, so that the single timer tick sent below is enough to make it
    // fetch.
    area().board_settle_seconds = 0;
    tools().bulletins->click();
    QPointer<kavo::BulletinBoardWindow> board = area().bulletin_board();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->windowTitle(), QString::fromUtf16(kavo::kBulletinBoardCaption));
    // Emits the timer's signal directly instead of waiting for it. The empty braces stand for the
    // private argument Qt gives this signal.
    board->controls().Timer1->timeout({});
    // Looks at the last request only, because other requests may have been logged since the start.
    ASSERT_TRUE(server.requests.value(server.requests.size() - 1).startsWith(QStringLiteral("h1/qup_board_wln.asp?")));
    const QTableWidget* grid = board->controls().MSF1;
    ASSERT_GE(grid->rowCount(), 1);
    bool listed = false;
    // The column is left open, so a changed column order does not break the test. A cell without
    // an item gives a null pointer, hence the check before its text is read.
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->item(0, c) && grid->item(0, c)->text() == u("系統維護公告")) listed = true;
    }
    EXPECT_TRUE(listed);
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'|').toStdString();

    // The windows go with the main window, also while they are open.
    window.reset();
    // A QPointer turns null when its object is deleted, so these checks prove that the windows are
    // destroyed and not merely hidden.
    EXPECT_FALSE(messages);
    EXPECT_FALSE(sender);
    EXPECT_FALSE(board);
}

TEST_F(MessagesAreaTest, TheAgreementShowsAtStartUntilTickedOff) {
    // Both steps must come before the start, so that it finds no earlier tick. The result of the
    // removal is ignored, since the file need not exist.
    agreement_ticked_off = false;
    QFile::remove(folder() + QStringLiteral("/anno.inf"));
    start_window();
    QPointer<kavo::AgreementWindow> shown = area().agreement();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle(), QString::fromUtf16(kavo::kAgreementCaption));
    // The tick is set before the window is left, so that it is there to be kept for the next
    // start.
    shown->controls().Chk_anno->click();
    shown->controls().C_exit->click();

    // The flag is still false at this second start, so the agreement stays away because of the
    // tick made above.
    start_window();
    EXPECT_FALSE(area().agreement());
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'|').toStdString();
}

// Follows the loaded program's identity into the requests: the runner holds author and name, the
// message query sends both, and the report query sends the name. The buttons of both panels are
// enabled only with a program loaded; the layout test below checks the opposite case.
TEST_F(MessagesAreaTest, TheLoadedProgramsAuthorAndNameKeyBothPanels) {
    start_with_demo_program();
    const kavo::MessagePanelControls& m = area().message_panel().controls();
    const kavo::ReportPanelControls& r = area().report_panel().controls();
    EXPECT_TRUE(m.C_start->isEnabled());
    EXPECT_TRUE(r.C_rep->isEnabled());
    const kavo::StrategyRunner& runner = *window->strategy();
    // Asserted and not just expected, because the queries compared below are built from these two
    // values.
    ASSERT_EQ(runner.program_name(), u("demo"));
    ASSERT_FALSE(runner.program.author_code.isEmpty());

    // Drops the requests made during the start, so index 0 is the first one caused by the click.
    server.requests.clear();
    server.serve(QStringLiteral("h1/msg_download.asp"),
                 FixturePage::ok(cells_page({u("1"), u("0901"), u("今日留倉空單")})));
    m.C_start->click();
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].section(u'?', 0, 0), u("h1/msg_download.asp"));
    // The number sent is 0 because no message has been received yet in this test.
    EXPECT_EQ(query(0), u("mem=") + config.member_code + u("&prg=demo&dte=") + today() + u("&seq=0"));
    // One row of three cells becomes two list lines: number and time in the first, the text
    // indented by six spaces in the second.
    EXPECT_EQ(lines_of(m.List1), (QStringList{u("#1  0901"), u("      今日留倉空單")}));
    EXPECT_TRUE(window->strategy_panel()->last_sound().endsWith(u("DOORBEL2.WAV")))
        << window->strategy_panel()->last_sound().toStdString();
    m.C_start->click();

    // The names come from the server bases, the table from the data site.
    server.requests.clear();
    server.serve(QStringLiteral("h1/onfm_name.asp"), FixturePage::ok(cells_page({u("今日交易統計"), u("持倉明細")})));
    server.serve(QStringLiteral("data/onfm_data.asp"), FixturePage::ok(cells_page({u("2"), u("項目^數值^口數^3")})));
    r.C_rep->click();
    // The server names two reports but the box holds three entries, so one entry does not come
    // from the reply.
    ASSERT_EQ(r.Cb_rep->count(), 3);
    r.Cb_rep->setCurrentIndex(1);
    // Changing the index in code does not emit activated, which Qt keeps for a choice made by the
    // user; the test has to emit it to request the table.
    emit r.Cb_rep->activated(1);
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(query(0), u("dte=") + today() + u("&trd=demo"));
    EXPECT_EQ(server.requests[1].section(u'?', 0, 0), u("data/onfm_data.asp"));
    ASSERT_NE(r.MSF1->item(1, 1), nullptr);
    // The second cell holds four values separated by carets, laid out two to a row. The fourth has
    // index 3 = 1 * 2 + 1, which is row 1, column 1.
    EXPECT_EQ(r.MSF1->item(1, 1)->text(), u("3"));
    r.C_rep->click();
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'|').toStdString();
}

TEST_F(MessagesAreaTest, ThePanelsShareTheRightColumnWithTheOrderList) {
    start_window();
    // Nothing loaded: nothing to receive for.
    EXPECT_FALSE(area().message_panel().controls().C_start->isEnabled());
    EXPECT_FALSE(area().report_panel().controls().C_rep->isEnabled());

    window->show();
    window->resize(1280, 900);
    // Lets the pending show and resize events run; before that the geometries read below could be
    // those of the old size.
    QCoreApplication::processEvents();
    // The window's rule (its height less 4945) would end the grid below the window; it ends 60
    // twips above the bottom of its panel, which ends with the window (the panel's top is 5520).
    const int height_twips = 900 * 15;
    // With 15 twips to the pixel, the window is 13500 twips high. The grid gets 13500 - 5520 - 420
    // - 60 = 7500 twips, or 500 pixels. The other rule gives 13500 - 4945 = 8555, which from a top
    // of 5940 would reach 14495, beyond the window.
    EXPECT_EQ(area().report_panel().controls().MSF1->height(),
              kavo::twips(0, 0, 3675, height_twips - 5520 - 420 - 60, kavo::PixelFraction::dropped).height());
    // The order list ends above the message controls, the message list above the program's name.
    const QRect orders = window->order_list()->geometry();
    const QRect start = area().message_panel().controls().C_start->geometry();
    const QRect messages = area().message_panel().controls().List1->geometry();
    // QRect::bottom is the last pixel row inside the rectangle, so these comparisons still allow
    // neighbors to share one row.
    EXPECT_LE(orders.bottom(), start.top());
    EXPECT_LE(messages.bottom(), window->strategy_panel()->program_label()->geometry().top());
}

// Builds a working base whose table msg has no key and holds two rows with the same key values,
// then expects the start to keep one of them and to add the key.
TEST_F(MessagesAreaTest, StartUpKeysTableMsgOfAnOlderWorkingBase) {
    {
        // The block ends the life of this handle and its statements before the cached connections
        // are closed below.
        kavo::db::Database working = open("qupon1.fan");
        // Without the index both inserts succeed, which is how the duplicates get in.
        ASSERT_TRUE(working.exec(QStringLiteral("DROP INDEX IF EXISTS msg_key")).ok());
        for (const char* text : {"old", "new"}) {
            auto q = working.prepare(
                QStringLiteral("INSERT INTO msg (auth_str, prg, dte, seq, tme, msg) VALUES ('a', 'p', 'd', 1, 't', ?)"));
            ASSERT_TRUE(q.ok());
            q->bind(1, QLatin1String(text));
            ASSERT_TRUE(q->run().ok());
        }
    }
    // Makes the window open the file anew instead of reusing the connection the test has worked
    // with.
    kavo::db::Database::close_cached();
    start_window();
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'|').toStdString();
    kavo::db::Database working = open("qupon1.fan");
    auto rows = working.prepare(QStringLiteral("SELECT msg FROM msg"));
    ASSERT_TRUE(rows.ok());
    QStringList texts;
    while (rows->step().value()) texts << rows->text(0);
    // Of the two duplicates the row inserted last survives.
    EXPECT_EQ(texts, QStringList{u("new")});
    // Preparing succeeds because the statement itself is valid; the key is enforced only when the
    // row is written, so the failure is expected from run().
    auto again = working.prepare(
        QStringLiteral("INSERT INTO msg (auth_str, prg, dte, seq, tme, msg) VALUES ('a', 'p', 'd', 1, 't', 'x')"));
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again->run().ok());
}

// The messages reach a program's users under its author: the installation's member code, which the
// program writer, the generator's compiler and the sniper's all put into their files.
TEST_F(MessagesAreaTest, TheInstallationsProgramsCarryItsMemberCode) {
    // Needs no window: the three files are read straight from the installation, with drive c:
    // mapped below the test's root.
    const kavo::DriveMapper drives(root.path());
    for (const char* file : {"demo.rda", "demo_generator.rda", "qtrd.rda"}) {
        EXPECT_EQ(kavo::read_author_code(drives, QStringLiteral("c:\\mirvap\\") + QLatin1String(file), kavo::CodePage::big5()),
                  config.member_code)
            << file;
    }
}

}  // namespace
