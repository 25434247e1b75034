// What the output statements send and show in the main window: statement SMS, the shared
// values of qupon.fan, the information rows over the chart and the panes, and the Debug rows of
// the bar under the cross-hair.

#include "settings/settings.h"
#include "app/shared_values.h"
#include "app/statement_sms.h"
#include "app/ui/debug_panel.h"
#include "app/ui/main_window.h"
#include "app/ui/run_outputs_view.h"
#include "app/ui/strategy_panel.h"
#include "chart/ui/chart_area.h"
#include "chart/ui/picture_box.h"
#include "support/main_window_fixture.h"
#include "support/loopback_http_server.h"
#include "support/qt_app.h"
#include "support/utf8.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

namespace {

using kavo::ProgramRowEntry;

// The & and = would break the query if sent as they are. The tail, secret, is the same before and
// after encoding, so a search for it finds the password in either form.
constexpr const char* kStatementPassword = "pw&=secret";

kavo::SystemSmsInputs statement_inputs_for(const QString& gateway) {
    kavo::SystemSmsInputs in;
    in.account = QStringLiteral("kavo01");
    in.password = QLatin1String(kStatementPassword);
    in.gateway = gateway;
    return in;
}

// send() returns while the request is still under way, so its status says nothing about the reply.
// The test runs the event loop until pending() is 0 and only then looks at what the server got.
TEST(StatementSms, OneGetToTheStatementsNumberWithEveryValueEncoded) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    server.serve(QStringLiteral("send_sms.php"), FixturePage::ok("OK"));
    kavo::StatementSms sms;
    const kavo::Status sent = sms.send(statement_inputs_for(server.base()), QStringLiteral("0911&x"), u("09:05:07 策略：買"));
    ASSERT_TRUE(sent.ok()) << sent.error().toStdString();
    ASSERT_TRUE(pump_until([&] { return sms.pending() == 0; }));
    ASSERT_EQ(server.requests.size(), 1);
    // The message is turned into Big5 bytes first and those bytes are percent-encoded; encoding
    // the Unicode text directly would send UTF-8 while the query says encoding=big5.
    const QByteArray message = QByteArray("09:05:07 ") + *kavo::CodePage::big5().encode(u("策略：買"));
    EXPECT_EQ(server.requests[0], u("send_sms.php?username=kavo01&password=pw%26%3Dsecret&type=now&encoding=big5&mobile=0911%26x&message=") +
                                      QString::fromLatin1(message.toPercentEncoding()) + u("&vldtme=3600"));
}

TEST(StatementSms, ARequestThatCannotBeMadeNamesTheStatementNotThePassword) {
    struct Case {
        const char* gateway;
        const char* message;
    };
    // The first two fail on the gateway, which is empty or of a scheme other than HTTP; the third
    // has an HTTP address but a character outside Big5.
    for (const Case& c : {Case{"", "x"}, Case{"ftp://h/", "x"}, Case{"http://h/", "\U0001F600"}}) {
        SCOPED_TRACE(c.gateway);
        kavo::StatementSms sms;
        const kavo::Status sent = sms.send(statement_inputs_for(QLatin1String(c.gateway)), QStringLiteral("0911"), u(c.message));
        ASSERT_FALSE(sent.ok());
        EXPECT_TRUE(sent.error().startsWith(u("發送簡訊未送出："))) << sent.error().toStdString();
        EXPECT_FALSE(sent.error().contains(QLatin1String("secret")));
        EXPECT_EQ(sms.pending(), 0);
    }
}

class SharedValuesTest : public InstallationFixture {};

// The bulletin is stored under the key k before anything else, so the test shows both directions:
// a read of k does not pick it up, and storing k does not change it.
TEST_F(SharedValuesTest, RoundTripBesideTheBulletins) {
    kavo::db::Database db = open("qupon.fan");
    auto board = db.prepare(QStringLiteral("INSERT INTO board (msg_date, seq, msg_txt, level) VALUES (?, 1, ?, '1')"));
    ASSERT_TRUE(board.ok());
    ASSERT_TRUE(board->bind(1, QStringLiteral("k")).bind(2, u("公告")).run().ok());

    kavo::SharedValues values(db);
    auto none = values.read(QStringLiteral("k"));
    ASSERT_TRUE(none.ok()) << none.error().toStdString();
    EXPECT_FALSE(none->has_value());

    // The third pair writes k again, so -3 has to replace 12.5. The second key contains a quote
    // and an SQL command and must come back as plain text, with the table board still there for
    // the query below.
    const std::pair<const char*, const char*> writes[] = {{"k", "12.5"}, {"a'b; DROP TABLE board", "1"}, {"k", "-3"}};
    for (const auto& [key, value] : writes) {
        const kavo::Status stored = values.store(QLatin1String(key), QLatin1String(value));
        ASSERT_TRUE(stored.ok()) << key << ": " << stored.error().toStdString();
    }
    EXPECT_EQ(values.read(QStringLiteral("k"))->value_or(QString()), QStringLiteral("-3"));
    EXPECT_EQ(values.read(QStringLiteral("a'b; DROP TABLE board"))->value_or(QString()), QStringLiteral("1"));

    // Another connection sees them; the bulletin under the same key is untouched.
    kavo::SharedValues again(open("qupon.fan"));
    EXPECT_EQ(again.read(QStringLiteral("k"))->value_or(QString()), QStringLiteral("-3"));
    auto rows = db.prepare(QStringLiteral("SELECT msg_txt FROM board WHERE msg_date = 'k'"));
    ASSERT_TRUE(rows.ok());
    ASSERT_TRUE(*rows->step());
    EXPECT_EQ(rows->text(0), u("公告"));
    EXPECT_FALSE(*rows->step());
}

// Each test gets a started window. host() is the strategy panel seen through the RemoteOutputs
// interface, while runtime() holds the rows and values that the tests fill by hand instead of
// running a program.
class StatementOutputsWindow : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        start_window();
        if (HasFatalFailure()) return;
    }
    kavo::StrategyPanel& panel() { return *window->strategy_panel(); }
    kavo::RemoteOutputs& host() { return panel(); }
    kavo::StrategyRuntime& runtime() { return window->strategy()->runtime; }
    QLabel* row(int i) { return panel().outputs_view().row_label(i); }

};

// The value is read through a connection of its own, so it must already be in the data base when
// the store returns.
TEST_F(StatementOutputsWindow, SharedValuesGoToTheSettingsDataBase) {
    ASSERT_TRUE(host().store_shared_value(u("共用"), QStringLiteral("12.5")).ok());
    kavo::SharedValues values(open("qupon.fan"));
    EXPECT_EQ(values.read(u("共用"))->value_or(QString()), QStringLiteral("12.5"));
}

TEST_F(StatementOutputsWindow, InformationRowsOfTheLastEntryAndOfABar) {
    kavo::ProgramRowTable& rows = runtime().program_rows;
    // The last entry of a row belongs to the last bar in view, so this has to be 10 for the three
    // entries to stand for bars 8 to 10.
    runtime().view_last_bar = 10;
    for (int bar = 8; bar <= 10; ++bar)
        ASSERT_TRUE(rows.append(1, u("均線"), ProgramRowEntry{QString::number(300 + bar), QString::number(bar), QStringLiteral("255")}));
    // An entry holds x, value and colour as text. Colours keep red in the lowest byte: 255 is red
    // and 65280, which is 255 * 256, is green.
    ASSERT_TRUE(rows.append(6, QStringLiteral("K"), ProgramRowEntry{QStringLiteral("150"), QStringLiteral("80"), QStringLiteral("65280")}));
    panel().run_finished();

    EXPECT_EQ(row(1)->text(), u("均線 10"));
    EXPECT_FALSE(row(1)->isHidden());
    EXPECT_EQ(row(1)->x(), kavo::to_pixels(310));
    EXPECT_EQ(row(1)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(row(1)->parentWidget()->objectName(), QStringLiteral("P_main_s"));
    EXPECT_EQ(row(6)->text(), QStringLiteral("K 80"));
    EXPECT_EQ(row(6)->parentWidget()->objectName(), QStringLiteral("P_d1_m_0"));
    EXPECT_EQ(row(6)->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    for (int i : {0, 2, 3, 4, 5, 7, 15}) EXPECT_TRUE(row(i)->isHidden()) << i;

    struct Case {
        int bar;
        const char* text;  // nullptr: hidden
        int x;
    };
    // Three entries end at bar 10, so bar 9 is entry 3 - (10 - 9) = 2. Bar 7 comes to 0, one
    // before the first entry: the caption stays without a value and x remains 308. Bar 6 comes to
    // -1 and bar 11 to 4, and both hide the row.
    const Case cases[] = {{9, "均線 9", 309}, {8, "均線 8", 308}, {7, "均線 ", 308}, {6, nullptr, 0}, {11, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        panel().outputs_view().show_program_rows_at(-1, c.bar);
        if (!c.text) {
            EXPECT_TRUE(row(1)->isHidden());
            continue;
        }
        EXPECT_FALSE(row(1)->isHidden());
        EXPECT_EQ(row(1)->text(), u(c.text));
        EXPECT_EQ(row(1)->x(), kavo::to_pixels(c.x));
    }

    // Moving the cross-hair over a pane shows the main chart's rows and the pane's at the bar.
    window->chart().crosshair_on = true;
    auto* pane = window->chart().findChild<kavo::PictureBox*>(QStringLiteral("P_d1_m_0"));
    ASSERT_NE(pane, nullptr);
    const kavo::ChartView& v = window->chart().view();
    const int chart_last = window->chart().bars().view.view_last_bar;
    // The cursor works with the chart's real bars, so the entries are tied to its last bar instead
    // of 10. One bar back, row 1 is at its second entry, 9, and row 6 with its single entry has
    // only the caption.
    runtime().view_last_bar = chart_last;
    // x_left() is given the width in twips and answers in them; half a pitch more puts the cursor
    // in the middle of the bar, away from its neighbours. The event needs pixels, hence the
    // division.
    const double x = v.x_left(chart_last - 1, chart_last, pane->width() * kavo::kTwipsPerPixel) + v.pitch() / 2;
    QMouseEvent move(QEvent::MouseMove, QPointF(x / kavo::kTwipsPerPixel, 5), pane->mapToGlobal(QPointF(x / kavo::kTwipsPerPixel, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pane, &move);
    EXPECT_EQ(row(1)->text(), u("均線 9"));
    EXPECT_EQ(row(6)->text(), QStringLiteral("K "));
    window->chart().crosshair_on = false;
    runtime().view_last_bar = 10;

    // A colour or x that is no number leaves the row's own.
    ASSERT_TRUE(rows.append(1, u("均線"), ProgramRowEntry{QStringLiteral("far"), QStringLiteral("11"), QStringLiteral("red")}));
    runtime().view_last_bar = 11;
    panel().run_finished();
    EXPECT_EQ(row(1)->text(), u("均線 11"));
    EXPECT_EQ(row(1)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(StatementOutputsWindow, APanePaintRefreshesTheProgramsRowsAndValuesAtTheLastBar) {
    kavo::ChartArea& chart = window->chart();
    const int last = chart.bars().view.view_last_bar;
    runtime().view_last_bar = last;
    ASSERT_TRUE(runtime().program_rows.append(0, u("主圖"), ProgramRowEntry{QStringLiteral("200"), QStringLiteral("a"), QStringLiteral("255")}));
    ASSERT_TRUE(runtime().program_rows.append(0, u("主圖"), ProgramRowEntry{QStringLiteral("200"), QStringLiteral("b"), QStringLiteral("255")}));
    ASSERT_TRUE(runtime().program_rows.append(9, QStringLiteral("P"), ProgramRowEntry{QStringLiteral("100"), QStringLiteral("c"), QStringLiteral("65280")}));
    // The newer value is below the one before it, which is where the ↓ in the expected text comes
    // from.
    for (float v : {3.0f, 2.5f}) ASSERT_TRUE(runtime().shown_values.record(1, u("均"), 255, v, true).ok());
    // Emptied so that any text found later was written by the repaint.
    QLabel* value = chart.value_label(-1, 1);
    value->clear();

    // The second pane's paint shows its own rows and the main chart's, and the main chart's values.
    chart.repaint_pane(1);
    EXPECT_EQ(row(0)->text(), u("主圖 b"));
    EXPECT_FALSE(row(0)->isHidden());
    EXPECT_EQ(row(9)->text(), QStringLiteral("P c"));
    EXPECT_EQ(row(9)->x(), kavo::to_pixels(100));
    EXPECT_TRUE(row(8)->isHidden());
    EXPECT_EQ(value->text(), u("均  2.5↓"));

    // Without the program's values a paint leaves the main chart's read-out alone.
    runtime().shown_values.start_fresh();
    value->clear();
    chart.repaint_pane(1);
    EXPECT_TRUE(value->text().isEmpty());
}

TEST_F(StatementOutputsWindow, CrosshairShowsTheDebugRowsOfTheBarUnderTheCursor) {
    kavo::ChartArea& chart = window->chart();
    kavo::DebugPanel* debug = window->debug_panel();
    ASSERT_NE(debug, nullptr);
    auto* picture = chart.findChild<kavo::PictureBox*>(QStringLiteral("P_main_s"));
    ASSERT_NE(picture, nullptr);
    const int last_bar = chart.bars().view.view_last_bar;
    ASSERT_GT(last_bar, 3);
    const int bar = last_bar - 2;
    runtime().debug_rows.append(bar, QStringLiteral("Va => 1"));
    runtime().debug_rows.append(bar, QStringLiteral("Vb => 2"));
    // Set by hand, since no program runs in this test; the last part clears it to show that the
    // read-out depends on it.
    window->strategy()->strategy_running = true;
    chart.crosshair_on = true;

    auto move_to = [&](int b) {
        const double x = chart.view().x_left(b, last_bar, picture->width() * kavo::kTwipsPerPixel) + chart.view().pitch() / 2;
        QMouseEvent event(QEvent::MouseMove, QPointF(x / kavo::kTwipsPerPixel, 10), picture->mapToGlobal(QPointF(x / 15, 10)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &event);
    };
    move_to(bar);
    EXPECT_EQ(panel().outputs_view().bar_under(chart.view().x_left(bar, last_bar, picture->width() * kavo::kTwipsPerPixel) + 1), bar);
    EXPECT_TRUE(debug->isVisible());
    EXPECT_EQ(debug->findChild<QLabel*>(QStringLiteral("L_txt_0"))->text(), QStringLiteral("Va => 1"));
    EXPECT_EQ(debug->findChild<QLabel*>(QStringLiteral("L_txt_1"))->text(), QStringLiteral("Vb => 2"));
    EXPECT_EQ(debug->findChild<QLabel*>(QStringLiteral("L_txt_2"))->text(), QString());

    // This bar has no debug rows, so the panel goes away rather than keeping the rows of the bar
    // before.
    move_to(bar + 1);
    EXPECT_FALSE(debug->isVisible());

    // Without a running strategy the read-out leaves the panel alone.
    window->strategy()->strategy_running = false;
    // The bar has rows, so the panel can stay hidden only because the strategy no longer runs.
    move_to(bar);
    EXPECT_FALSE(debug->isVisible());
}

}  // namespace
