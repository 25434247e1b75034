/*
 * Drives the main window from its start to its close against the fixture's installation, its
 * databases and, where bars must be fetched, a loopback HTTP server. A typical test edits rows of
 * qupon.fan or qupon1.fan, builds the window, calls load() and then start_stage_two(), and judges
 * the outcome by the bars held, the controls, the stored rows and the texts the notifier recorded.
 * Rows that steer the start must be written before it runs. Modal prompts need their answering
 * handler set before the call that opens them, because that call does not return until the prompt
 * is closed. Panels built on first use are compared with reference ones made beforehand.
 */
#include "app/ui/main_window.h"

#include "online/online_mode.h"
#include "settings/password_hash.h"
#include "settings/ui/password_dialog.h"
#include "app/stage_two.h"
#include "backtest/ui/backtest_window.h"
#include "app/ui/debug_panel.h"
#include "app/ui/messages_area.h"
#include "app/ui/strategy_panel.h"
#include "orders/ui/manual_order_panel.h"
#include "settings/display_panels.h"
#include "settings/ui/display_panels.h"
#include "settings/ui/period_panel.h"
#include "settings/ui/system_panel.h"
#include "widgets/twips.h"
#include "chart/ui/chart_area.h"
#include "chart/ui/picture_box.h"
#include "common/basic_number.h"
#include "common/text_file.h"
#include "support/installation_fixture.h"
#include "support/loopback_http_server.h"
#include "support/qt_app.h"
#include "support/dialog_host.h"
#include "support/pump.h"
#include "support/recording_notifier.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <utility>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>

namespace {

// Holds what the window tests share. The windows are locals of the tests, so they are destroyed
// before the notifier and the installation they work with.
class MainWindowTest : public InstallationFixture {
protected:
    // Opens the settings database anew at each call, so a read after the window has acted sees
    // what is stored rather than what the window holds in memory.
    kavo::SettingsTable table() { return kavo::SettingsTable(open("qupon.fan")); }

    // Takes the window through both steps of its start, load() before start_stage_two(). The
    // window is not shown, so tests that use this must ask isHidden() or isVisibleTo(), or call
    // show() themselves before asking isVisible(). A failed load() is only recorded as a test
    // failure here; the window is returned all the same.
    std::unique_ptr<kavo::MainWindow> start() {
        auto window = std::make_unique<kavo::MainWindow>(root.path(), config, notifier);
        EXPECT_TRUE(window->load());
        window->start_stage_two();
        return window;
    }
    // Collects the texts the window would tell the user. Tests that start more than one window
    // clear it between rounds, since the messages otherwise add up.
    RecordingNotifier notifier;
};

}  // namespace

TEST_F(MainWindowTest, StageTwoLoadsTheBarsOfThisCopy) {
    auto window = start();
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(QLatin1Char('|')).toStdString();
    // The untouched sample table has 120 bars. With the settings as they come, the displayed bars
    // are as many as the base bars, and the view ends on the last one.
    EXPECT_EQ(window->bars().base_bars.count, 120);
    EXPECT_EQ(window->bars().display_bars.count, 120);
    EXPECT_EQ(window->bars().view.view_last_bar, 120);
    EXPECT_EQ(window->product().symbol, QStringLiteral("TX"));
    EXPECT_EQ(window->chart().product_label()->text(), QStringLiteral(" 台指期"));
    EXPECT_EQ(window->chart().product_combo()->count(), 12);
    EXPECT_EQ(window->chart().product_combo()->currentText(), QStringLiteral("TX 台指期"));
    // isVisibleTo() asks whether the label would show if the window did. isVisible() would be
    // false here in any case, as the window was not shown, and would prove nothing.
    EXPECT_FALSE(window->chart_tools_area().starting_label()->isVisibleTo(window.get()));
    // The copy's product row is added on its first start.
    auto row = table().read(QStringLiteral("prod1"));
    // The read yields a result around an optional: the result tells whether the query worked, the
    // optional whether the row exists. Both are passed before the fields are reached, hence the
    // double dereference below.
    ASSERT_TRUE(row->has_value());
    EXPECT_EQ((*row)->username, QStringLiteral("TX 台指期"));
}

// The first average has period 10 and its label shows, with the period in its text; the second is
// switched off, so its label is hidden rather than left empty.
TEST_F(MainWindowTest, TheChartDrawsTheAveragesOfTheSettings) {
    auto window = start();
    const kavo::ChartArea& chart = window->chart();
    EXPECT_EQ(chart.ma_settings.averages[0].period, 10);
    EXPECT_FALSE(chart.ma_label(0)->isHidden());
    EXPECT_TRUE(chart.ma_label(0)->text().startsWith(QStringLiteral("均線10: "))) << chart.ma_label(0)->text().toStdString();
    EXPECT_TRUE(chart.ma_label(1)->isHidden());
}

// Takes away one server row per round. A start lacking either must give exactly the one message
// and load no bars, although the bar table itself is still full.
TEST_F(MainWindowTest, MissingServerBaseClosesTheWindow) {
    for (const char* key : {"site1", "site2"}) {
        SCOPED_TRACE(key);
        auto db = open("qupon.fan");
        auto del = db.prepare(QStringLiteral("DELETE FROM url WHERE site_no = ?"));
        del->bind(1, key);
        ASSERT_TRUE(del->run().ok());
        notifier.clear();
        auto window = start();
        EXPECT_EQ(notifier.messages, QStringList{QStringLiteral("網址資料庫錯誤，請聯絡服務人員!!")});
        EXPECT_EQ(window->bars().base_bars.count, 0);
        // Puts the deleted row back, so that the second round lacks site2 alone and not site1 as
        // well.
        ASSERT_TRUE(table().save(QLatin1String(key), {QStringLiteral("http://127.0.0.1:1/"), {}, {}, {}}).ok());
    }
}

// Closing with ksave at Y writes the bars to a text file in Big5, one value a line. Three bars are
// kept to make the expected length easy to count.
TEST_F(MainWindowTest, ClosingSavesThePaneCodesAndTheBackup) {
    ASSERT_TRUE(table().save(QStringLiteral("pt"), {QStringLiteral("010313"), {}, {}, {}}).ok());
    ASSERT_TRUE(table().save(QStringLiteral("ksave"), {QStringLiteral("Y"), {}, {}, {}}).ok());
    {
        // The inner scope closes this database handle before the window starts and opens the same
        // file.
        auto db = open("qupon1.fan");
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM ts5 WHERE rowid > 3")).ok());
    }
    auto window = start();
    window->close();
    EXPECT_EQ((*table().read(QStringLiteral("pt")))->url, QStringLiteral("010313"));
    const auto lines = kavo::read_values(folder() + QStringLiteral("/ksave5TX.dat"), kavo::CodePage::big5());
    ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
    ASSERT_EQ(lines->size(), 24);
    // Newest first: the third bar's time leads.
    auto db = open("qupon1.fan");
    auto newest = db.prepare(QStringLiteral("SELECT stk_date, stk_hhmm, stk_c FROM ts5 ORDER BY stk_date DESC, stk_hhmm DESC"));
    ASSERT_TRUE(*newest->step());
    EXPECT_EQ(lines->at(0), newest->text(0));
    EXPECT_EQ(lines->at(1), newest->text(1));
    // The stored price is a double, while the backup holds the text of a single. Narrowing to
    // float first gives the same digits as the file; formatting the double directly could differ.
    EXPECT_EQ(lines->at(5), kavo::single_text(float(newest->real(2))));
}

// The counterpart of the test above: without ksave set to Y, closing leaves no backup file, and
// the pane codes are those of the installation.
TEST_F(MainWindowTest, ClosingWithoutBackupWritesNone) {
    auto window = start();
    window->close();
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/ksave5TX.dat")));
    EXPECT_EQ((*table().read(QStringLiteral("pt")))->url, QStringLiteral("000102"));
}

TEST_F(MainWindowTest, EmptyBarTableIsDownloadedAtStart) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    // The second host has the two bars and the first, set up next, answers correctly but with
    // none. An empty page must therefore lead to the next host just as a missing answer might.
    server.serve(QStringLiteral("h2/qupon11.asp"),
                 FixturePage::ok(bar_page({bar("B50312", "1345", "100"), bar("B50313", "0850", "101")})));
    server.serve(QStringLiteral("h1/qupon11.asp"), FixturePage::ok(bar_page({})));
    ASSERT_TRUE(table().save(QStringLiteral("site1"), {server.base() + QStringLiteral("h1/"), {}, {}, {}}).ok());
    ASSERT_TRUE(table().save(QStringLiteral("site2"), {server.base() + QStringLiteral("h2/"), {}, {}, {}}).ok());
    ASSERT_TRUE(open("qupon1.fan").exec(QStringLiteral("DELETE FROM ts5")).ok());

    auto window = start();
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(QLatin1Char('|')).toStdString();
    // The first host had no bars, so the second was asked.
    ASSERT_EQ(server.requests.size(), 2) << server.requests.join(QLatin1Char(' ')).toStdString();
    // With no bar stored there is no last bar to continue from, so the request carries the fixed
    // date 999999 and time 0900. Once bars exist, the date sent begins with B5, as the online test
    // checks.
    EXPECT_TRUE(server.requests[0].contains(QStringLiteral("h1/qupon11.asp?dte=999999&tme=0900&prod=TX")));
    EXPECT_TRUE(server.requests[1].contains(QStringLiteral("h2/qupon11.asp")));
    EXPECT_EQ(window->bars().base_bars.count, 2) << notifier.messages.join(QLatin1Char('|')).toStdString();
    auto count = open("qupon1.fan").prepare(QStringLiteral("SELECT count(*) FROM ts5"));
    ASSERT_TRUE(*count->step());
    // The downloaded bars were also written to ts5, not just held in memory.
    EXPECT_EQ(count->integer(0), 2);
}

// The choice of quote source is saved at each switch of host. While that save keeps failing the
// user is told once; a save that succeeds in between makes the next failure news again.
TEST_F(MainWindowTest, AFailedSaveOfTheQuoteSourceIsToldOnce) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    server.serve(QStringLiteral("h1/qupon11.asp"), FixturePage::ok(bar_page({})));
    server.serve(QStringLiteral("h2/qupon11.asp"), FixturePage::ok(bar_page({})));
    ASSERT_TRUE(table().save(QStringLiteral("site1"), {server.base() + QStringLiteral("h1/"), {}, {}, {}}).ok());
    ASSERT_TRUE(table().save(QStringLiteral("site2"), {server.base() + QStringLiteral("h2/"), {}, {}, {}}).ok());
    ASSERT_TRUE(open("qupon1.fan").exec(QStringLiteral("DELETE FROM ts5")).ok());
    // Refuses updates of the serv row and of no other, so the rest of the settings can still be
    // saved. The word in RAISE is what the notifier's message is searched for below.
    ASSERT_TRUE(open("qupon.fan").exec(QStringLiteral("CREATE TRIGGER no_source BEFORE UPDATE ON url WHEN OLD.site_no = 'serv' "
                                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")).ok());
    // Counts by content, because the refusal's full text includes wording around the trigger's own
    // word.
    auto refused = [&] {
        return std::count_if(notifier.messages.cbegin(), notifier.messages.cend(),
                             [](const QString& m) { return m.contains(QStringLiteral("refused")); });
    };
    const QString no_bars = QString::fromUtf16(kavo::kNoBarsDownloaded);

    // Both hosts are empty: the start's download switches to the second host, a reload back.
    auto window = start();
    // The first message is compared with itself, which leaves its wording open but fixes the count
    // at two and the second as the no-bars text. value(0) gives an empty string for an empty list,
    // so a missing message fails the comparison instead of crashing. The next check then shows
    // that the refusal is the first.
    EXPECT_EQ(notifier.messages, (QStringList{notifier.messages.value(0), no_bars}));
    EXPECT_EQ(refused(), 1) << notifier.messages.join(QLatin1Char('|')).toStdString();
    notifier.clear();
    window->chart().tools().reload->click();
    // Two requests from the start and two from the reload, as both hosts are asked each time.
    ASSERT_EQ(server.requests.size(), 4) << server.requests.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(notifier.messages, QStringList{no_bars}) << "a failing save is told once, not at every switch";

    // Once saves succeed again, the choice is stored and a later failure is told again.
    ASSERT_TRUE(open("qupon.fan").exec(QStringLiteral("DROP TRIGGER no_source")).ok());
    // With the trigger gone this reload's save goes through. That both stores the current source
    // and ends the silence about failures.
    window->chart().tools().reload->click();
    auto row = table().read(QStringLiteral("serv"));
    ASSERT_TRUE(row.ok() && row->has_value());
    EXPECT_EQ((*row)->url, QString::number(window->state().settings.quote_source));
    ASSERT_TRUE(open("qupon.fan").exec(QStringLiteral("CREATE TRIGGER no_source BEFORE UPDATE ON url WHEN OLD.site_no = 'serv' "
                                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")).ok());
    // Drops what the successful reload told, so that the count below covers the last reload alone.
    notifier.clear();
    window->chart().tools().reload->click();
    EXPECT_EQ(refused(), 1) << notifier.messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowTest, FailedDownloadAtStartIsTold) {
    LoopbackHttpServer server;
    // The hosts fail with different codes so that the message shows whose failure is reported: it
    // is the first host's 500, once, and not the second's 503.
    server.serve(QStringLiteral("h1/qupon11.asp"), FixturePage::error(500));
    server.serve(QStringLiteral("h2/qupon11.asp"), FixturePage::error(503));
    ASSERT_TRUE(table().save(QStringLiteral("site1"), {server.base() + QStringLiteral("h1/"), {}, {}, {}}).ok());
    ASSERT_TRUE(table().save(QStringLiteral("site2"), {server.base() + QStringLiteral("h2/"), {}, {}, {}}).ok());
    ASSERT_TRUE(open("qupon1.fan").exec(QStringLiteral("DELETE FROM ts5")).ok());
    auto window = start();
    EXPECT_EQ(notifier.messages, QStringList{QStringLiteral("Error: 500: Internal Server Error")});
    EXPECT_EQ(window->bars().base_bars.count, 0);
}

// Follows a product change through the window, the settings row and the next start, with a failed
// change in between.
TEST_F(MainWindowTest, TheProductBoxSwitchesTheProductOfThisCopy) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    // Both hosts serve the same two bars, so the outcome does not depend on which of them is asked
    // first.
    const QByteArray page = bar_page({bar("B50312", "1345", "100"), bar("B50313", "0850", "101")});
    server.serve(QStringLiteral("h1/qupon11.asp"), FixturePage::ok(page));
    server.serve(QStringLiteral("h2/qupon11.asp"), FixturePage::ok(page));
    ASSERT_TRUE(table().save(QStringLiteral("site1"), {server.base() + QStringLiteral("h1/"), {}, {}, {}}).ok());
    ASSERT_TRUE(table().save(QStringLiteral("site2"), {server.base() + QStringLiteral("h2/"), {}, {}, {}}).ok());
    auto window = start();
    QComboBox* combo = window->chart().product_combo();
    QPushButton* button = window->chart().tools().product;
    EXPECT_TRUE(combo->isHidden());
    button->click();
    EXPECT_FALSE(combo->isHidden());
    button->click();
    EXPECT_TRUE(combo->isHidden());
    button->click();

    // Choosing an entry in code moves the index but does not emit activated(), which Qt sends for
    // a user's choice. The signal is therefore emitted by hand. An ASSERT in here leaves the
    // lambda only, not the test.
    const auto pick = [&](const QString& caption) {
        const int index = combo->findText(caption);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    pick(QStringLiteral("TE 電子期"));
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window->product().symbol, QStringLiteral("TE"));
    EXPECT_EQ(window->chart().product_label()->text(), QStringLiteral(" 電子期"));
    // The 120 bars of the former product are gone from memory; these two are the ones downloaded
    // for TE.
    EXPECT_EQ(window->bars().base_bars.count, 2);
    auto rows = open("qupon.fan").prepare(QStringLiteral("SELECT url, username FROM url WHERE site_no = 'prod1'"));
    ASSERT_TRUE(*rows->step());
    EXPECT_EQ(rows->text(0), QStringLiteral("TE"));
    EXPECT_EQ(rows->text(1), QStringLiteral("TE 電子期"));
    // No second row: the switch changed the existing prod1 row instead of adding another.
    EXPECT_FALSE(*rows->step());
    rows->reset();

    // A product whose bars do not come is told, and the box goes back to the chart's product.
    server.serve(QStringLiteral("h1/qupon11.asp"), FixturePage::error(500));
    server.serve(QStringLiteral("h2/qupon11.asp"), FixturePage::error(500));
    pick(QStringLiteral("MTX 小台指期"));
    EXPECT_EQ(notifier.messages.size(), 1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("TE 電子期"));
    EXPECT_EQ(window->product().symbol, QStringLiteral("TE"));

    // The next start is of the new product, with its bars.
    window.reset();
    auto again = start();
    EXPECT_EQ(again->product().symbol, QStringLiteral("TE"));
    EXPECT_EQ(again->chart().product_combo()->currentText(), QStringLiteral("TE 電子期"));
    // Both hosts still answer with error 500 at this point, so the two bars can only come from
    // what the earlier switch stored.
    EXPECT_EQ(again->bars().base_bars.count, 2);
}

// The prompt allows three entries. In the first case 9 is wrong and 123 right, so the start goes
// on; in the second three wrong entries end it without loading bars.
TEST_F(MainWindowTest, StartupLockAsksThePassword) {
    struct Case {
        QStringList typed;
        bool started;
    };
    const Case cases[] = {{{QStringLiteral("9"), QStringLiteral("123")}, true},
                          {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(table().save(QStringLiteral("password"), {QStringLiteral("hint"), kavo::hash_password(QStringLiteral("123")), 1, {}}).ok());
        notifier.clear();
        auto window = std::make_unique<kavo::MainWindow>(root.path(), config, notifier);
        ASSERT_TRUE(window->load());
        // Answer the modal prompt as a user would, one entry after the other.
        DialogHost dialogs;
        // Must be set before start_stage_two(), which does not return while the modal prompt is
        // open.
        dialogs.answer([&](kavo::PasswordWindow& prompt) {
            QLineEdit* box = prompt.controls().T_password;
            EXPECT_EQ(box->objectName(), QStringLiteral("T_password"));
            for (const QString& typed : c.typed) {
                ASSERT_TRUE(prompt.isVisible()) << "the prompt closed before " << typed.toStdString();
                box->setText(typed);
                // setText() alone submits nothing; the emitted signal stands for the Enter key.
                // The prompt must still be visible before each entry and gone after the last,
                // which pins the moment it closes.
                emit box->returnPressed();
            }
            EXPECT_FALSE(prompt.isVisible());
        });
        window->start_stage_two();
        EXPECT_EQ(window->bars().base_bars.count, c.started ? 120 : 0);
        // One message per wrong entry: 2 - 1 = 1 when the last entry was right, 3 - 0 = 3 when
        // none was.
        EXPECT_EQ(notifier.messages.count(QStringLiteral("密碼錯誤!!")), c.typed.size() - (c.started ? 1 : 0));
    }
}

TEST_F(MainWindowTest, AnySizeLaysOut) {
    auto window = start();
    // From far smaller than the controls need to larger than common screens. The chart's height
    // must stay above zero even where the other areas would leave it no room.
    for (QSize size : {QSize(10, 10), QSize(320, 200), QSize(1281, 900), QSize(5000, 3000)}) {
        window->resize(size);
        // Qt holds back the resize event of a window that is not shown, so the layout is made to
        // run by sending one directly.
        QResizeEvent event(size, window->size());
        QApplication::sendEvent(window.get(), &event);
        EXPECT_GT(window->chart().chart_height(), 0);
    }
    // The right-hand switch buttons show and hide the information panels.
    QWidget* message_panel = window->message_frame();
    window->manual_button()->click();
    EXPECT_FALSE(message_panel->isVisibleTo(window.get()));
    window->info_button()->click();
    EXPECT_TRUE(message_panel->isVisibleTo(window.get()));
}

// The controls the tests reach by member keep the names the user's tools read.
TEST_F(MainWindowTest, TheControlsKeepTheirNames) {
    auto window = start();
    // This and the calls below build the controls that exist only after first use. They have to
    // run before the table of names, which takes the pointers as they are at that moment.
    window->backtest_area().open_backtest_window();
    kavo::ChartArea& chart = window->chart();
    kavo::ManualOrderPanel& manual = *window->manual_order_panel();
    kavo::StrategyPanel& strategy = *window->strategy_panel();
    // P_imm's controls and P_mnu are made when P_imm first opens.
    window->manual_button()->click();
    // The parameter prompt is built when a program first asks.
    strategy.answer_prompt = [](std::array<QLineEdit*, 8>&) {};
    // No parameters are declared, as building the prompt is the point. The empty handler above
    // takes the user's place.
    strategy.ask_parameters({});
    const std::pair<QObject*, const char*> names[] = {
        {window->chart_tools_area().starting_label(), "L_starting"},
        {chart.tools().reload, "C_reload"},
        {chart.tools().online, "C_online"},
        {chart.visible_chart(), "P_main_s"},
        {chart.pane_picture(0), "P_d1_m_0"},
        {chart.pane_name(0), "L_d1_name_0"},
        {window->message_frame(), "P_msg"},
        {window->report_frame(), "P_rep"},
        {window->manual_button(), "C_mnu"},
        {window->info_button(), "C_ord"},
        {window->messages_area().report_panel().controls().MSF1, "MSF1"},
        {manual.notice_caption(), "Label42"},
        {manual.notice_detail(), "L_mnu"},
        {manual.notice_close(), "C_mnuclose"},
        {strategy.prompt_ok(), "C_spari"},
        {strategy.prompt_box(0), "T_spari0"},
        {strategy.prompt_heading(), "L_spar_head"},
        {window->debug_panel()->line(0), "L_txt_0"},
        {window->backtest_area().backtest_window()->controls().editor, "C_multi2"},
    };
    for (const auto& [object, name] : names) {
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->objectName(), QLatin1String(name));
    }
}

// Each control of a panel where it is, in the panel's order; what the controls hold the panels'
// own tests check.
QStringList panel_controls(const QWidget& panel) {
    QStringList shown;
    // Climbs from the parent of the widget, so a combo box itself is still listed and only what
    // lies inside it is left out. The climb ends at the panel, because findChildren() returns
    // descendants of it.
    auto inside_a_box = [&panel](const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p != &panel; p = p->parentWidget()) {
            if (qobject_cast<const QComboBox*>(p)) return true;  // its list, made when first shown
        }
        return false;
    };
    for (const QWidget* w : panel.findChildren<QWidget*>()) {
        if (inside_a_box(w)) continue;
        // The geometry is relative to the widget's own parent and visibility is asked relative to
        // the panel. Two panels can thus be compared even if they sit in different places or one
        // of them is not shown.
        const QRect g = w->geometry();
        shown << QStringLiteral("%1 %2 %3,%4 %5x%6 %7")
                     .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                     .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                     .arg(w->isVisibleTo(&panel));
    }
    return shown;
}

// P_sys, P_ma and P_min are built when their buttons first open them: each is then what a panel
// made at start is, in its place, with its controls wired.
TEST_F(MainWindowTest, TheHiddenPanelsAreBuiltWhenFirstOpened) {
    auto window = start();
    window->show();
    kavo::ChartArea& chart = window->chart();
    const kavo::MainState& state = window->state();
    // A copy, so that the reference panel works on values apart from the window's own.
    kavo::Settings settings = state.settings;
    kavo::SystemPanel system(settings, {});
    kavo::MaPanelModel ma_model(chart.ma_settings);
    kavo::MaPanel ma(ma_model, {});
    kavo::PeriodPanel period;
    // The panel is given as a function and not as a pointer, since it is null until the button is
    // first clicked and must be asked for again afterwards.
    struct Case {
        const char* name;
        QPushButton* button;
        std::function<QWidget*()> panel;
        QWidget* parent;
        QPoint place;
        const QWidget& made_at_start;
        std::function<void()> close;  // by a control of the panel
    };
    // P_min opens beside its button. The right edge of a QRect is its last pixel, so a button at x
    // 10 and 40 wide ends at 49; adding 2 puts the panel at 51 and leaves one pixel free. The
    // corner is mapped because the button's geometry is in its parent's coordinates, while the
    // panel's place is in the chart's.
    const Case cases[] = {
        {"P_sys", chart.tools().settings, [&] { return window->system_panel(); }, window.get(), QPoint(5, 40), system,
         [&] { window->system_panel()->close_button()->click(); }},
        {"P_ma", chart.tools().averages, [&] { return window->ma_panel(); }, &chart,
         QPoint(kavo::to_pixels(1575), kavo::to_pixels(420)), ma, [&] { window->ma_panel()->cancel_button()->click(); }},
        {"P_min", chart.tools().period, [&] { return window->period_panel(); }, &chart,
         chart.tools().period->parentWidget()->mapTo(&chart, chart.tools().period->geometry().topRight()) + QPoint(2, 0),
         period, [&] { window->period_panel()->period_button(1)->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.panel(), nullptr);
        c.button->click();
        QWidget* panel = c.panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->objectName(), QLatin1String(c.name));
        EXPECT_EQ(panel->parentWidget(), c.parent);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->pos(), c.place);
        EXPECT_EQ(panel->size(), c.made_at_start.size());
        EXPECT_EQ(panel_controls(*panel), panel_controls(c.made_at_start));
        // Closed by its own control first, then opened and closed by the button. The button must
        // follow the panel's real state: after the panel closed itself, the next click has to open
        // it, not hide it.
        c.close();
        EXPECT_TRUE(panel->isHidden());
        c.button->click();
        EXPECT_EQ(c.panel(), panel) << "built once";
        EXPECT_TRUE(panel->isVisible());
        c.button->click();
        EXPECT_TRUE(panel->isHidden());
    }
    // The P_min case was closed by clicking period_button(1), so the period has changed too. The
    // two later clicks on the tool button only open and close the panel and leave the choice
    // alone.
    EXPECT_EQ(window->bars().period_index, 3) << "P_min's button picked its period";
    EXPECT_EQ(chart.period_caption()->text(), QStringLiteral("10分鐘線"));
}

// P_imm's controls and P_mnu are made when P_imm first opens or P_mnu first shows: then they are
// what a window that made them before it showed has, in their places, and wired.
TEST_F(MainWindowTest, TheManualOrderControlsAreMadeWhenFirstShown) {
    // The reference makes its controls before show(), the windows in the loop after it. Any
    // difference in layout or painting between the two orders shows up in the comparisons.
    auto made_at_start = start();
    made_at_start->manual_order_panel()->make_controls();
    made_at_start->show();
    made_at_start->manual_button()->click();
    const kavo::ManualOrderPanel& reference = *made_at_start->manual_order_panel();
    QWidget* reference_panel = reference.start_button()->parentWidget();
    struct Case {
        const char* what;
        std::function<void(kavo::MainWindow&)> first_show;
    };
    // Either way in must make both parts, so the loop checks the panel and the notice in both
    // cases, though only one of them was asked for.
    const Case cases[] = {
        {"P_imm opened", [](kavo::MainWindow& w) { w.manual_button()->click(); }},
        {"P_mnu shown",
         [](kavo::MainWindow& w) { w.manual_order_panel()->show_notice(QStringLiteral("需停止手動下單!!"), QString()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = start();
        window->show();
        kavo::ManualOrderPanel& manual = *window->manual_order_panel();
        EXPECT_EQ(manual.start_button(), nullptr);
        EXPECT_EQ(manual.notice(), nullptr);
        c.first_show(*window);
        ASSERT_NE(manual.start_button(), nullptr);
        QWidget* panel = manual.start_button()->parentWidget();
        EXPECT_EQ(panel->objectName(), QStringLiteral("P_imm"));
        EXPECT_EQ(panel_controls(*panel), panel_controls(*reference_panel));
        // Rendering both panels to images also catches differences in text, font and colour that
        // the list of controls leaves out. grab() paints a widget that is not on the screen as
        // well, which the notice case needs.
        EXPECT_EQ(panel->grab().toImage(), reference_panel->grab().toImage());
        ASSERT_NE(manual.notice(), nullptr);
        EXPECT_EQ(manual.notice()->parentWidget(), &window->chart());
        EXPECT_EQ(manual.notice()->geometry(), reference.notice()->geometry());
        EXPECT_EQ(panel_controls(*manual.notice()), panel_controls(*reference.notice()));

        QPushButton* start_button = manual.start_button();
        // Switches to the information panel and back, which must bring up the same button again.
        // In the notice case this is the first time the manual panel is opened.
        window->info_button()->click();
        window->manual_button()->click();
        EXPECT_EQ(manual.start_button(), start_button) << "made once";
        EXPECT_TRUE(start_button->isVisible());
        // Shows that controls made late are connected: the start button frees the confirm button,
        // and confirming starts the monitor, arms manual orders and recolours the start button.
        start_button->click();
        EXPECT_TRUE(manual.confirm_button()->isEnabled());
        manual.confirm_button()->click();
        EXPECT_TRUE(manual.monitor().isActive());
        EXPECT_TRUE(window->strategy_control()->manual_order_armed);
        EXPECT_EQ(start_button->palette().color(QPalette::Button), QColor(255, 45, 150));
    }
}

// P_spar is built when a program first asks for its parameters: in its place over the chart,
// its boxes answered and read, hidden again once they are.
TEST_F(MainWindowTest, TheParameterPromptIsBuiltWhenAProgramFirstAsks) {
    auto window = start();
    window->show();
    kavo::StrategyPanel& strategy = *window->strategy_panel();
    EXPECT_EQ(strategy.prompt(), nullptr);
    // Eight places, of which the first alone is declared. Its box offers the default 5 and can be
    // edited; the second, undeclared, is empty and disabled.
    std::array<kavo::ParameterDeclaration, 8> declarations{};
    declarations[0] = {true, QStringLiteral("length"), QStringLiteral("5")};
    QStringList offered;
    // Runs while the prompt is open, so visibility is checked in here; once ask_parameters() has
    // returned the prompt is hidden again.
    strategy.answer_prompt = [&](std::array<QLineEdit*, 8>& boxes) {
        offered << boxes[0]->text() << boxes[1]->text();
        EXPECT_TRUE(boxes[0]->isVisible());
        EXPECT_TRUE(boxes[0]->isEnabled());
        EXPECT_FALSE(boxes[1]->isEnabled());
        boxes[0]->setText(QStringLiteral("7"));
    };
    QFrame* first = nullptr;
    for (const char* round : {"first", "second"}) {
        SCOPED_TRACE(round);
        offered.clear();
        const std::array<QString, 8> entered = strategy.ask_parameters(declarations);
        QFrame* prompt = strategy.prompt();
        ASSERT_NE(prompt, nullptr);
        if (!first) first = prompt;
        EXPECT_EQ(prompt, first) << "built once";
        EXPECT_EQ(prompt->objectName(), QStringLiteral("P_spar"));
        EXPECT_EQ(prompt->parentWidget(), &window->chart());
        EXPECT_EQ(prompt->geometry(), kavo::twips(3000, 900, 4200, 4500, kavo::PixelFraction::dropped));
        EXPECT_TRUE(prompt->isHidden());
        // The second round offers 5 again and not the 7 entered in the first, so the reused boxes
        // are refilled from the declarations.
        EXPECT_EQ(offered, (QStringList{QStringLiteral("5"), QString()}));
        EXPECT_EQ(entered[0], QStringLiteral("7"));
        EXPECT_EQ(strategy.prompt_heading()->text(), QStringLiteral("請輸入策略參數"));
    }
}

TEST_F(MainWindowTest, OpensCentredOnTheScreen) {
    // Each way on its own: centred where the window fits the screen's free area, else from its
    // start, so that the title bar stays on the screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Compares doubled centres to stay in whole numbers. With a free area from 0 to 1920 and a
    // width of 1280, a start of 320 gives 640 + 1280 = 1920, an exact match. The allowance of 4 is
    // two pixels of shift, for rounding and odd sizes.
    auto check = [](int start, int extent, int area_start, int area_extent, const char* axis) {
        if (extent <= area_extent) {
            EXPECT_LE(std::abs(2 * start + extent - (2 * area_start + area_extent)), 4) << axis;
        } else {
            EXPECT_EQ(start, area_start) << axis;
        }
    };
    // The second size is larger than the free area both ways, whatever the screen, so the other
    // branch is reached too.
    for (QSize size : {QSize(1280, 713), area.size() + QSize(300, 200)}) {
        SCOPED_TRACE(size.width());
        auto window = std::make_unique<kavo::MainWindow>(root.path(), config, notifier);
        ASSERT_TRUE(window->load());
        window->resize(size);
        window->show_centred();
        ASSERT_TRUE(window->isVisible());
        // Measured with the frame, since it is the title bar that has to stay on the screen. The
        // size set above covers the contents alone.
        const QRect frame = window->frameGeometry();
        check(frame.left(), frame.width(), area.left(), area.width(), "across");
        check(frame.top(), frame.height(), area.top(), area.height(), "down");
    }
}

TEST_F(MainWindowTest, ReportGridEndsInsideTheWindow) {
    for (QSize size : {QSize(1280, 713), QSize(1280, 1000)}) {
        SCOPED_TRACE(size.height());
        auto window = std::make_unique<kavo::MainWindow>(root.path(), config, notifier);
        ASSERT_TRUE(window->load());
        window->resize(size);
        window->show();
        QWidget* panel = window->report_frame();
        QWidget* grid = window->messages_area().report_panel().controls().MSF1;
        ASSERT_TRUE(panel->isAncestorOf(grid));
        // The grid lies deeper inside the report panel, so its corner is mapped to the window
        // before its bottom edge is compared with the panel's.
        const QRect in_window(grid->mapTo(window.get(), QPoint(0, 0)), grid->size());
        EXPECT_LE(panel->geometry().bottom(), window->rect().bottom());
        EXPECT_LT(in_window.bottom(), panel->geometry().bottom()) << "the grid's frame shows inside the panel's";
        EXPECT_GT(grid->height(), 250);
    }
}

// P_msg gives the message list, and P_rep the report grid and the report list's drop-down, their
// looks: they paint as they did with those looks as sheets of their own.
TEST_F(MainWindowTest, TheMessageAndReportListsLookAsWithSheetsOfTheirOwn) {
    auto window = start();
    window->show();
    const auto& report = window->messages_area().report_panel().controls();
    QListWidget* messages = window->messages_area().message_panel().controls().List1;
    // The items give the lists text to paint, so the text colour is compared as well as the
    // background. The drop-down has to be open, or its view would not be laid out for painting.
    report.MSF1->setItem(0, 1, new QTableWidgetItem(QStringLiteral("策略 12")));
    report.Cb_rep->addItems({QStringLiteral("報表一"), QStringLiteral("報表二")});
    report.Cb_rep->showPopup();
    messages->addItem(QStringLiteral("#1  0901 今日留倉空單"));
    // The widget that gets the sheet and the one painted differ for the drop-down: its rule is set
    // on the combo box but styles the view inside.
    struct Case {
        const char* what;
        QWidget* sheet_holder;
        QWidget* painted;
        const char* sheet;
        QColor background;
    };
    const Case cases[] = {
        {"the message list", messages, messages,
         "QListWidget { background: black; color: white; border: 1px solid rgb(64,64,64); }", Qt::black},
        {"the grid", report.MSF1, report.MSF1,
         "QTableWidget { background: white; color: black; border: 1px solid gray; }", Qt::white},
        {"the drop-down", report.Cb_rep, report.Cb_rep->view(),
         "QComboBox QAbstractItemView { background: white; color: black; }", Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage given = c.painted->grab().toImage();
        // A spot near the bottom edge, below the few entries, where only background is painted.
        // Without this check two equally wrong pictures would pass as equal.
        EXPECT_EQ(given.pixelColor(given.width() / 2, given.height() - 4), c.background);
        c.sheet_holder->setStyleSheet(QLatin1String(c.sheet));
        EXPECT_EQ(given, c.painted->grab().toImage());
    }
    report.Cb_rep->hidePopup();
}

// The label is what follows the code in the caption, with its space kept: TX 台指期 gives " 台指期". A
// caption that is just the code leaves an empty label.
TEST(StageTwo, ProductRows) {
    struct Case {
        const char* code;
        const char* caption;
        const char* label;
    };
    const Case cases[] = {
        {"TX", "TX 台指期", " 台指期"},
        {"TXA", "TXA 台指期A", " 台指期A"},
        {"NK", "NK 日經225", " 日經225"},
        {"tx", "tx", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kavo::product_label(QLatin1String(c.code), QString::fromUtf8(c.caption)), QString::fromUtf8(c.label));
    }
    const QStringList items = kavo::full_product_items();
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[3], QStringLiteral("MTX 小台指期"));
    EXPECT_EQ(items[4], QStringLiteral("TXA 台指期A"));
    EXPECT_EQ(items[11], QStringLiteral("DAX 德國指數"));
    // After DJ come a space and eleven characters, twelve in all, which the label cuts to ten.
    EXPECT_EQ(kavo::product_label(QStringLiteral("DJ"), QStringLiteral("DJ 小道瓊與其他很長的名稱")).size(), 10);
}

// True at 6:00:00 but no longer at 6:00:59, so whoever asks has to do so within that second.
// 18:00:00 shows that the hour is taken on the 24-hour clock.
TEST(EndOfDay, OnlyTheSecondOfSix) {
    EXPECT_TRUE(kavo::is_end_of_day(6, 0, 0));
    EXPECT_FALSE(kavo::is_end_of_day(5, 59, 59));
    EXPECT_FALSE(kavo::is_end_of_day(6, 0, 59));
    EXPECT_FALSE(kavo::is_end_of_day(18, 0, 0));
}

namespace {

// Adds hosts that have news for the stored bars. The server is a member so that it outlives the
// windows, which may still poll until they are destroyed.
class OnlineWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        // Comes first, because the rows saved below need the installation's database in place.
        MainWindowTest::SetUp();
        ASSERT_TRUE(server.listening());
        ASSERT_TRUE(table().save(QStringLiteral("site1"), {server.base() + QStringLiteral("h1/"), {}, {}, {}}).ok());
        ASSERT_TRUE(table().save(QStringLiteral("site2"), {server.base() + QStringLiteral("h2/"), {}, {}, {}}).ok());
        // The sample bars end with 13 March's 13:45 bar; the hosts bring the next morning's bar.
        server.serve(QStringLiteral("h1/qupon11.asp"),
                     FixturePage::ok(bar_page({bar("B50313", "1345", "100"), bar("B50316", "0850", "101")})));
    }
    LoopbackHttpServer server;
};

}  // namespace

TEST_F(OnlineWindowTest, TheButtonGoesOnlineAndTheFeedTickPolls) {
    auto window = start();
    // Replaces the question that going online may ask, so that no dialog waits for a user. It has
    // to be set before the click.
    window->online_area().answer_reload_question = [] { return 0; };
    QPushButton* button = window->chart().tools().online;
    ASSERT_TRUE(button->isEnabled());
    button->click();
    ASSERT_TRUE(window->online()->online());
    EXPECT_FALSE(window->chart().product_combo()->isEnabled());
    // Yellow by its palette: a style sheet would fill the pixmap cache at every poll's repaint.
    EXPECT_TRUE(button->styleSheet().isEmpty());
    EXPECT_EQ(button->palette().color(QPalette::Button), QColor(255, 255, 0));

    // Polling needs the event loop, which pump_until() runs. The served page repeats the last
    // stored bar and adds one, so 120 + 2 - 1 = 121: the repeated bar must not be counted twice.
    ASSERT_TRUE(pump_until([&] { return window->bars().base_bars.count == 121; }));
    ASSERT_FALSE(server.requests.isEmpty());
    EXPECT_TRUE(server.requests[0].startsWith(QStringLiteral("h1/qupon11.asp?dte=B5")));
    // Bars are numbered from 1, so the count itself is the index of the last one.
    EXPECT_EQ(window->bars().display_bars(window->bars().display_bars.count, kavo::kBarClose), 101.0f);

    button->click();  // offline: the new bar is stored
    EXPECT_FALSE(window->online()->online());
    // The settings button, which going online does not colour, serves as the pattern of an
    // ordinary one.
    EXPECT_EQ(button->palette(), window->chart().tools().settings->palette()) << "the button's own colours again";
    EXPECT_TRUE(window->chart().product_combo()->isEnabled());
    auto count = open("qupon1.fan").prepare(QStringLiteral("SELECT count(*) FROM ts5"));
    ASSERT_TRUE(*count->step());
    EXPECT_EQ(count->integer(0), 121);
}

TEST_F(OnlineWindowTest, StageTwoGoesOnlineInsideTheClockWindow) {
    ASSERT_TRUE(table().save(QStringLiteral("defonl"), {QStringLiteral("Y"), {}, {}, {}}).ok());
    auto window = std::make_unique<kavo::MainWindow>(root.path(), config, notifier);
    ASSERT_TRUE(window->load());
    int calls = 0;
    // Before six: the start waits; the clock reaches six after a few looks.
    window->online_area().clock = [&calls] { return ++calls < 4 ? QTime(5, 59, 59) : QTime(6, 0, 0); };
    window->start_stage_two();
    // Checked straight after the call and without pumping events, which shows that the waiting
    // happens inside start_stage_two().
    EXPECT_GE(calls, 4);
    ASSERT_TRUE(window->online());
    EXPECT_TRUE(window->online()->online());
    EXPECT_TRUE(pump_until([&] { return !server.requests.isEmpty(); }));
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(QLatin1Char('|')).toStdString();
}

// The program picker (F_save_pattern3) belongs to the window that asks for it: the back-test window's comes up
// over the back-test window, which stays in front of the main window when it closes.
TEST_F(MainWindowTest, TheProgramPickerIsTheAskingWindowsOwn) {
    auto window = start();
    window->show();
    window->chart().tools().backtest->click();
    kavo::BacktestWindow* backtest = window->backtest_area().backtest_window();
    ASSERT_NE(backtest, nullptr);
    struct Case {
        const char* what;
        QPushButton* open;
        QWidget* asker;
    };
    for (const Case& c : {Case{"main window", window->chart().tools().program_open, window.get()},
                          Case{"back-test window", backtest->controls().program_open, backtest}}) {
        SCOPED_TRACE(c.what);
        QWidget* parent = nullptr;
        // Tells a picker without a parent from one that did not open at all; the parent pointer
        // would be null in both cases.
        bool asked = false;
        DialogHost dialogs;
        dialogs.answer([&](QDialog& dialog) {
            asked = true;
            parent = dialog.parentWidget();
            EXPECT_EQ(dialog.objectName(), QStringLiteral("F_save_pattern3"));
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("檔案管理"));
            // Closes the picker without a choice, which lets the click that opened it return.
            dialog.reject();
        });
        c.open->click();
        EXPECT_TRUE(asked);
        EXPECT_EQ(parent, c.asker);
    }
}
