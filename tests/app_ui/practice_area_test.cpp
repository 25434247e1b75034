// 交易訓練 on the chart: the menu, F_inp3, a scenario replayed on the chart's bars with the panel's
// orders, the close, and the product's bars coming back before going online; in an examination
// the orders go to both hosts.
#include "app/ui/main_window.h"
#include "app/ui/online_area.h"
#include "app/ui/practice_area.h"
#include "chart/ui/chart_area.h"
#include "backtest/ui/date_range_dialog.h"
#include "common/roc_date.h"
#include "practice/ui/practice_panel.h"
#include "practice/ui/listing_grid.h"
#include "practice/ui/new_identity_dialog.h"
#include "practice/ui/practice_settings_dialog.h"
#include "practice/ui/student_exam_window.h"
#include "practice/ui/teacher_login_dialog.h"
#include "practice/ui/teacher_menu_window.h"
#include "practice/ui/teacher_password_dialog.h"
#include "practice/ui/test_authoring_window.h"
#include "practice/ui/test_list_window.h"

#include "support/dialog_host.h"
#include "support/loopback_http_server.h"
#include "support/main_window_fixture.h"
#include "support/program_look.h"
#include "support/pump.h"
#include "support/qt_app.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

namespace {

// Bar i (from 1): 60 a day from 08:50 to 13:45, from 2026-03-02 on; close 17000 + i.
QStringList practice_bar_cells(int i) {
    // Minutes since midnight: 8 * 60 + 45 is 525, so bar 1 lands on 530 (08:50) and bar 60 on 825
    // (13:45). The modulo starts bar 61 at 08:50 again, one day later.
    const int minutes = 8 * 60 + 45 + 5 * ((i - 1) % 60 + 1);
    // The close gives the bar's number away, so the tests can tell from a price which bar was
    // used: bar 600 closes at 17600, and an order on bar 601 is priced 17601.
    const int close = 17000 + i;
    // The day is advanced by plain integer addition, which holds while the bars stay inside March:
    // bar 660 gives (660 - 1) / 60 = 10 and so 1150312. A much longer scenario would run past the
    // month's last day. Weekends are not skipped.
    return {kavo::roc_date_text(1150302 + (i - 1) / 60).value(),
            QString::number(minutes / 60 * 100 + minutes % 60).rightJustified(4, u'0'),
            QString::number(close - 1), QString::number(close + 3), QString::number(close - 3),
            QString::number(close), QStringLiteral("1"), QString::number(i)};
}

// Builds the reply body for bars 1 to the given count, in ascending order.
QByteArray practice_scenario_page(int bars) {
    QList<QStringList> rows;
    for (int i = 1; i <= bars; ++i) rows << practice_bar_cells(i);
    return bar_page(rows);
}

// Runs the chart's practice mode against a loopback server that plays both hosts. The tests click
// the real buttons, queue answers for the dialogs in advance, and then compare the bars, the order
// list and the server's request log.
class PracticeAreaTest : public MainWindowFixture {
protected:
    // Opens the settings table anew on each call; serve_scenario() uses it to store the two hosts'
    // addresses.
    kavo::SettingsTable table() { return kavo::SettingsTable(open("qupon.fan")); }

    // Both hosts serve the scenario: which one is asked first is the quote source's affair.
    void serve_scenario() {
        // A failed ASSERT here leaves this helper but not the test that called it, so the test's
        // later checks would fail as well; the first failure reported is the one to read.
        ASSERT_TRUE(server.listening());
        for (const char* host : {"h1/", "h2/"}) {
            // 660 bars are eleven days of 60: the chart first shows 600 of them, and the last 60
            // are left for trading.
            server.serve(QLatin1String(host) + QStringLiteral("test712.asp"), FixturePage::ok(practice_scenario_page(660)));
            server.serve(QLatin1String(host) + QStringLiteral("test79.asp"), FixturePage::ok("<html></html>"));
        }
        // The tests call serve_scenario() before start_window(), so the window starts with both
        // addresses already stored. The h1/ and h2/ prefixes are what later lets a test read from
        // the log which host got a request.
        ASSERT_TRUE(table().save(QStringLiteral("site1"), {server.base() + QStringLiteral("h1/"), {}, {}, {}}).ok());
        ASSERT_TRUE(table().save(QStringLiteral("site2"), {server.base() + QStringLiteral("h2/"), {}, {}, {}}).ok());
    }

    kavo::PracticeArea& practice() { return window->practice_area(); }
    const kavo::ChartArea::Tools& tools() { return window->chart().tools(); }

    // 交易訓練 → 交易訓練系統 → F_inp3 with the day 1150302 at 08:50, the rest as designed.
    void open_scenario(bool hide_dates = false) {
        // The answer is queued before the clicks because the dialog opens and is answered inside
        // the click on C_test10. When that click returns, the scenario has been asked for and
        // titles() can be checked.
        DialogHost dialogs;
        dialogs.answer([hide_dates](kavo::PracticeSettingsDialog& d) {
            d.controls().T_day->setText(QStringLiteral("1150302"));
            d.controls().T_tme->setText(QStringLiteral("0850"));
            d.controls().Chk_disp->setChecked(hide_dates);
            d.controls().C_ok->click();
        });
        tools().practice->click();
        practice().menu().C_test10->click();
        // Comparing the whole list of titles also fails when a second, unexpected dialog came up
        // on the way.
        EXPECT_EQ(dialogs.titles(), QStringList{QString::fromUtf16(kavo::kPracticeSettingsCaption)});
    }

    // The rows of ts5 as "date time close" lines.
    QStringList stored_bars() {
        // Reads the database file and not the window's bars, so a snapshot taken before a session
        // and one taken after it show whether the scenario was written to the store. Ordering by
        // rowid keeps the two lists comparable line by line.
        QStringList rows;
        auto st = open("qupon1.fan").prepare(QStringLiteral("SELECT stk_date, stk_hhmm, stk_c FROM ts5 ORDER BY rowid"));
        while (*st->step()) rows << st->text(0) + u' ' + st->text(1) + u' ' + st->text(2);
        return rows;
    }

    // The fixture is built anew for each test, so the request log starts empty and the counts the
    // tests expect cover their own requests alone.
    LoopbackHttpServer server;
};

// Checks the widget and the area's own practice_menu_shown() together after each way of closing,
// since the two could drift apart. isVisibleTo() is asked because this test does not show the main
// window itself, and isVisible() is false for a child of a hidden window.
TEST_F(PracticeAreaTest, TheChartButtonOpensAndClosesThePracticeMenu) {
    start_window();
    QPushButton* button = tools().practice;
    EXPECT_EQ(button->text(), QStringLiteral("交易訓練"));
    ASSERT_TRUE(button->isEnabled());
    const kavo::PracticeMenuControls& menu = practice().menu();
    EXPECT_FALSE(menu.P_test1->isVisible());

    button->click();
    EXPECT_TRUE(menu.P_test1->isVisibleTo(window.get()));
    EXPECT_TRUE(practice().practice_menu_shown());
    button->click();
    EXPECT_FALSE(menu.P_test1->isVisibleTo(window.get()));
    EXPECT_FALSE(practice().practice_menu_shown());

    // The menu is opened a third time to leave it by its own cancel button, which has to reset the
    // same state as the chart button; otherwise the next click on the chart button would do the
    // opposite of what is seen.
    button->click();
    menu.C_cancle00->click();
    EXPECT_FALSE(menu.P_test1->isVisibleTo(window.get()));
    EXPECT_FALSE(practice().practice_menu_shown());
    EXPECT_TRUE(menu.C_teacher->isEnabled());
    EXPECT_TRUE(menu.C_test20->isEnabled());
}

// The scenario is served although it must not be fetched: a request made by mistake would then
// succeed and show up in the log, the panel and the bar count, instead of failing unnoticed.
TEST_F(PracticeAreaTest, ACancelledSettingsDialogStartsNothing) {
    serve_scenario();
    start_window();
    const int product_bars = window->bars().base_bars.count;
    DialogHost dialogs;
    dialogs.answer([](kavo::PracticeSettingsDialog& d) { d.controls().C_cancle->click(); });
    tools().practice->click();
    practice().menu().C_test10->click();
    EXPECT_FALSE(practice().menu().P_test1->isVisibleTo(window.get()));
    EXPECT_TRUE(server.requests.filter(QStringLiteral("test712.asp")).isEmpty());
    EXPECT_EQ(practice().panel(), nullptr);
    EXPECT_EQ(window->bars().base_bars.count, product_bars);
    // The online button is among those locked during a session, so finding it enabled shows that
    // the cancelled dialog never took the lock.
    EXPECT_TRUE(tools().online->isEnabled());
}

TEST_F(PracticeAreaTest, AScenarioIsTradedOnTheChartAndTheProductsBarsComeBack) {
    serve_scenario();
    start_window();
    const int product_bars = window->bars().base_bars.count;
    const QStringList stored = stored_bars();
    // Without this, the later comparisons with the stored bars could pass on two empty lists.
    ASSERT_FALSE(stored.isEmpty());

    // Hiding the dates is what makes the order line below begin with question marks in place of a
    // date.
    open_scenario(true);
    // The panel is deleted some time after it is closed. QPointer turns null at that moment, which
    // the wait further down relies on; a plain pointer would be left dangling.
    QPointer<kavo::PracticePanelWindow> panel = practice().panel();
    ASSERT_NE(panel, nullptr) << notifier.messages.join(u'|').toStdString();
    EXPECT_TRUE(panel->isVisible());
    const QStringList asked = server.requests.filter(QStringLiteral("test712.asp"));
    ASSERT_EQ(asked.size(), 1);
    // The check uses contains() and not startsWith(), as either host may have been asked. The day
    // typed as 1150302 goes out as B50302.
    EXPECT_TRUE(asked[0].contains(QStringLiteral("test712.asp?dte=B50302&tme=0850&prod=")));

    // The chart's own bars show the scenario short of its 60 trading bars; the feed and the
    // bar buttons are locked while it runs.
    kavo::BarBook& bars = window->bars();
    EXPECT_EQ(bars.base_bars.count, 600);
    EXPECT_FLOAT_EQ(bars.base_bars(600, kavo::kBarClose), 17600);
    EXPECT_TRUE(window->chart().practice_mode);
    for (QPushButton* b : {tools().online, tools().reload, tools().history}) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    const kavo::PracticePanelControls& c = panel->controls();
    c.C_start->click();
    // Starting reveals the first trading bar, number 601, so the title counts 60 - 1 = 59 bars
    // left.
    EXPECT_EQ(bars.base_bars.count, 601);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("交易訓練控制面板 (尚餘 59 根五分K線)"));
    c.C_buy->click();
    ASSERT_EQ(window->order_list()->count(), 1);
    EXPECT_TRUE(window->order_list()->item(0)->text().startsWith(QStringLiteral("?????? "))) << window->order_list()->item(0)->text().toStdString();
    // The marks sit on the display bars, which have their own count, so the newest one is looked
    // up there and not by the base count of 601.
    const int last = bars.display_bars.count;
    EXPECT_FLOAT_EQ(bars.display_bars(last, kavo::kBarBuyMarks), 1);
    c.C_skip->click();
    EXPECT_EQ(bars.base_bars.count, 602);
    c.T_sell->setText(QStringLiteral("2"));
    c.C_sell->click();
    EXPECT_EQ(window->order_list()->count(), 2);
    EXPECT_FLOAT_EQ(bars.display_bars(bars.display_bars.count, kavo::kBarSellMarks), 2);
    // One bought and two sold leave 1 - 2 = -1, a short of one, which the close below has to
    // flatten.
    EXPECT_EQ(c.L_pos->text(), QStringLiteral("-1"));
    // The scenario never reached the stored bars.
    EXPECT_EQ(stored_bars(), stored);

    // Closing flattens the short, gives the controls back and ends the session; the scenario
    // stays on the chart until the product's bars come back.
    panel->close();
    // The deletion happens in the event loop, so the loop has to be pumped before the state after
    // the session can be checked.
    ASSERT_TRUE(pump_until([&] { return panel.isNull(); }));
    EXPECT_TRUE(practice().session().practice_ended());
    EXPECT_FALSE(window->chart().practice_mode);
    EXPECT_EQ(window->order_list()->count(), 0);
    for (QPushButton* b : {tools().online, tools().reload, tools().history, tools().program_open}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
    // 602 is the 600 bars first shown plus one from the start and one from the skip. Closing the
    // panel ends the session but does not swap the bars.
    EXPECT_EQ(bars.base_bars.count, 602);

    // Going online starts from the product's bars, even when the question is then cancelled.
    window->online_area().answer_reload_question = [] { return -1; };
    // The bars are swapped back before the question is put, so the answer -1, a cancelled
    // question, still leaves the product's bars on the chart.
    tools().online->click();
    EXPECT_EQ(bars.base_bars.count, product_bars);
    // The count alone would not tell the two sets apart if they happened to be of equal length.
    // 17602 is the close of the scenario's last shown bar, so another value means other bars.
    EXPECT_NE(bars.base_bars(product_bars, kavo::kBarClose), 17602);
    EXPECT_EQ(stored_bars(), stored);
    // The main window's step after the session leaves them there.
    tools().next_bar->click();
    EXPECT_EQ(bars.base_bars.count, product_bars);
    EXPECT_TRUE(tools().reload->isEnabled());
}

// The settings dialog's 查 opens the calendar in the program's locale: Chinese month and day
// names; the day clicked goes into the day box.
TEST_F(PracticeAreaTest, TheDatePickerNamesMonthsAndDaysInChinese) {
    // The look is created before the window, so it is in place when the window and its dialogs are
    // built, and it lasts until the test ends.
    ProgramLook look;
    start_window();
    DialogHost dialogs;
    QString picked;
    // The two answers nest: this one clicks C_date, the calendar opens and is answered by the
    // second one, and then this one goes on to read the day box. Both run inside the click on
    // C_test10, so the captured string is filled when that click returns.
    dialogs.answer([&](kavo::PracticeSettingsDialog& d) {
        d.controls().C_date->click();
        picked = d.controls().T_day->text();
        d.controls().C_cancle->click();
    });
    dialogs.answer([](kavo::CalendarDateWindow& d) {
        QCalendarWidget* calendar = d.controls().MV1;
        // The first weekday would otherwise follow the locale, while the expected names start on
        // Monday. Selecting the date also turns the calendar to March, whatever today's month is.
        calendar->setFirstDayOfWeek(Qt::Monday);
        calendar->setSelectedDate(QDate(2026, 3, 2));
        // Qt's own parts of the calendar: the month is the one tool button that drops a menu,
        // the days the one table.
        QToolButton* month = nullptr;
        for (QToolButton* b : calendar->findChildren<QToolButton*>()) {
            if (b->menu()) month = b;
        }
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(month->text(), QStringLiteral("3月"));
        const QList<QTableView*> tables = calendar->findChildren<QTableView*>();
        ASSERT_EQ(tables.size(), 1);
        const QAbstractItemModel* days = tables[0]->model();
        QStringList names;
        // Row 0 of the calendar's model holds the weekday names. A column of week numbers may come
        // before them, so the check takes the last seven entries.
        for (int column = 0; column < days->columnCount(); ++column) names << days->index(0, column).data().toString();
        EXPECT_EQ(names.mid(names.size() - 7), (QStringList{"週一", "週二", "週三", "週四", "週五", "週六", "週日"}));
        // The signal is emitted directly, which spares the test from finding the cell's position
        // on the screen; the picker reacts to it as to a mouse click.
        emit calendar->clicked(QDate(2026, 3, 2));
    });
    tools().practice->click();
    practice().menu().C_test10->click();
    // The year is counted from 1911: 2026 - 1911 = 115, followed by month and day.
    EXPECT_EQ(picked, QStringLiteral("1150302"));
}

// A scenario's order lines, the flatten with its profit the longest, each show whole: the list
// lays every line out as wide as its text and scrolls across to the end of the longest.
TEST_F(PracticeAreaTest, EveryOrderLineShowsWholeOrTheListScrollsToIt) {
    ProgramLook look;
    serve_scenario();
    start_window();
    open_scenario();
    QPointer<kavo::PracticePanelWindow> panel = practice().panel();
    ASSERT_NE(panel, nullptr) << notifier.messages.join(u'|').toStdString();
    const kavo::PracticePanelControls& c = panel->controls();
    c.C_start->click();
    c.C_buy->click();
    // The purchase is made on bar 601 at 17601. Thirty skips lead to bar 631 at 17631, so the
    // flatten shows a profit of 30 points.
    for (int i = 0; i < 30; ++i) c.C_skip->click();
    c.C_zero->click();
    // A second purchase puts a shorter line after the flatten, so the longest line is not the last
    // one and a width taken from the last line would be found out.
    c.C_buy->click();
    QListWidget* list = window->order_list();
    ASSERT_EQ(list->count(), 3);
    EXPECT_TRUE(list->item(1)->text().endsWith(QStringLiteral("  獲利: 30 點"))) << list->item(1)->text().toStdString();
    // Item rectangles and scroll ranges mean something once the list is really laid out, so the
    // window is shown here and the list is brought up through its button.
    window->show();
    window->info_button()->click();
    ASSERT_TRUE(pump_until([&] { return list->isVisible(); }));
    // The list lays its lines out from a timer it started when it was shown.
    ASSERT_TRUE(pump_queued());

    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        SCOPED_TRACE(item->text().toStdString());
        const QRect shown = list->visualItemRect(item);
        // The row may be wider than its text because of margins, but a narrower one would cut the
        // text off.
        EXPECT_GE(shown.width(), metrics.horizontalAdvance(item->text()));
        widest = std::max(widest, shown.width());
    }
    QScrollBar* across = list->horizontalScrollBar();
    // The scroll bar's maximum plus the width of the viewport is the farthest point that can be
    // brought into view; it has to reach the end of the widest line.
    EXPECT_GE(across->maximum() + list->viewport()->width(), widest);
    // Compared with the measured width and not with a fixed answer, so the test holds whether or
    // not the font makes the lines overflow.
    EXPECT_EQ(across->isVisible(), widest > list->viewport()->width());
    panel->close();
}

// Sets the examination up by hand after the scenario is open, without the student's window, so the
// test covers just the reporting: each order goes to h1 and then to h2 before the next order
// follows.
TEST_F(PracticeAreaTest, AnExaminationsOrdersGoToBothHostsInOrder) {
    serve_scenario();
    start_window();
    open_scenario();
    kavo::PracticeArea& area = practice();
    ASSERT_NE(area.panel(), nullptr) << notifier.messages.join(u'|').toStdString();
    kavo::ExamState& exam = area.exam();
    exam.exam_running = true;
    // These four values come back in the report's address as id, testid, stuid and seq.
    exam.examination = {QStringLiteral("t01"), QStringLiteral("x1"), QStringLiteral("s9"), 3};
    // Numbering goes on from the value given: after 12 the purchase is order 13 and the flatten
    // order 14.
    area.reports().start_exam(12);

    const kavo::PracticePanelControls& c = area.panel()->controls();
    c.C_start->click();
    c.C_buy->click();
    c.C_zero->click();
    // Reports are sent while the event loop runs, so the test waits for two orders times two
    // hosts, four requests.
    ASSERT_TRUE(pump_until([&] { return server.requests.filter(QStringLiteral("test79.asp")).size() == 4; }))
        << server.requests.join(u' ').toStdString();
    const QStringList sent = server.requests.filter(QStringLiteral("test79.asp"));
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("h1/test79.asp?id=t01&testid=x1&stuid=s9&seq=3&oseq=13&knum=601&")));
    // The price identifies the bar: 17601 is the close of bar 601, the same number the address
    // carries as knum.
    EXPECT_TRUE(sent[0].contains(QStringLiteral("&op=B&prc=17601&qty=1&")));
    EXPECT_TRUE(sent[1].startsWith(QStringLiteral("h2/test79.asp?id=t01&testid=x1&stuid=s9&seq=3&oseq=13&")));
    EXPECT_TRUE(sent[2].startsWith(QStringLiteral("h1/")) && sent[2].contains(QStringLiteral("&oseq=14&")));
    EXPECT_TRUE(sent[2].contains(QStringLiteral("&op=Z&")));
    EXPECT_TRUE(sent[3].startsWith(QStringLiteral("h2/")) && sent[3].contains(QStringLiteral("&oseq=14&")));
    // The timer coming to rest shows that no report is left waiting to be sent.
    EXPECT_TRUE(pump_until([&] { return !area.report_timer().isActive(); }));
}

// 教師命題系統: the login, then the teacher's menu, whose buttons open the authoring window and
// the test list, one of each.
TEST_F(PracticeAreaTest, ATeacherLogsInAndReachesTheAuthoringAndTheTestList) {
    serve_scenario();
    for (const char* host : {"h1/", "h2/"}) {
        // The name in this reply, Lin, is what the teacher's menu has to show at the end of its
        // label.
        server.serve(QLatin1String(host) + QStringLiteral("test72.asp"), FixturePage::ok(bar_page({{"tec", "Lin"}})));
        server.serve(QLatin1String(host) + QStringLiteral("test82.asp"), FixturePage::ok(bar_page({})));
    }
    start_window();
    DialogHost dialogs;
    dialogs.answer([](kavo::TeacherLoginDialog& d) {
        d.controls().T_id->setText(QStringLiteral("t01"));
        d.controls().T_pass->setText(QStringLiteral("secret"));
        d.controls().C_ok->click();
    });
    tools().practice->click();
    practice().menu().C_teacher->click();
    EXPECT_FALSE(practice().practice_menu_shown());
    const kavo::ExamState& exam = practice().exam();
    EXPECT_EQ(exam.exam_state, QString::fromUtf16(kavo::kExamLoggedIn));
    EXPECT_EQ(exam.teacher_id, "t01");
    kavo::TeacherMenuWindow* menu = practice().teacher_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->controls().L_name->text().endsWith(QStringLiteral("Lin")));
    const QStringList logins = server.requests.filter(QStringLiteral("test72.asp"));
    // Both hosts could answer the login, but one is asked once, unlike the order reports, which go
    // to both.
    ASSERT_EQ(logins.size(), 1);
    EXPECT_TRUE(logins[0].contains(QStringLiteral("test72.asp?id=t01&pass=secret&NoCache=")));

    menu->controls().C_test->click();
    QPointer<kavo::TestAuthoringWindow> authoring = practice().authoring_window();
    ASSERT_NE(authoring, nullptr);
    EXPECT_TRUE(authoring->isVisible());
    menu->controls().C_test->click();
    // A second click has to return the window already open; a new one would leave two authoring
    // windows side by side.
    EXPECT_EQ(practice().authoring_window(), authoring.data());

    menu->controls().C_view->click();
    QPointer<kavo::TestListWindow> list = practice().test_list_window();
    ASSERT_NE(list, nullptr);
    // The list asks for its tests after it has opened, so this request is waited for, while the
    // login's was already in the log when its click returned.
    EXPECT_TRUE(pump_until([&] { return !server.requests.filter(QStringLiteral("test82.asp?id=t01")).isEmpty(); }));
    menu->controls().C_view->click();
    EXPECT_EQ(practice().test_list_window(), list.data());
}

// 學生受驗系統: a test of one question is loaded, run through the practice panel with every
// order reported to both hosts, and ends with its message; the question's banner goes.
TEST_F(PracticeAreaTest, AStudentTakesATestQuestionByQuestion) {
    serve_scenario();
    // ASCII only: the fixture pages are UTF-8, which the Big5 reader refuses.
    const QStringList question{"1", "B50302", "0850", "TX5 TXF", "600", "60", "0", "0", "0", "0", "9999", "0"};
    // The test's row is its number of questions, its owner and its name, followed by the question
    // itself. The question names the day and time of the served scenario.
    for (const char* host : {"h1/", "h2/"}) {
        const QString h = QLatin1String(host);
        server.serve(h + QStringLiteral("test78.asp"), FixturePage::ok(bar_page({})));
        server.serve(h + QStringLiteral("test77.asp"),
                     FixturePage::ok(bar_page({QStringList{"1", "t01", "Demo"} + question})));
        server.serve(h + QStringLiteral("test81.asp"), FixturePage::ok(bar_page({{"0"}})));
    }
    start_window();
    tools().practice->click();
    practice().menu().C_test20->click();
    QPointer<kavo::StudentExamWindow> student = practice().student_window();
    ASSERT_NE(student, nullptr);
    EXPECT_TRUE(student->isVisible());
    const kavo::StudentExamControls& c = student->controls();
    c.T_stuID->setText(QStringLiteral("s9"));
    c.T_testID->setText(QStringLiteral("x1"));
    c.T_testPass->setText(QStringLiteral("pw"));
    c.C_ok->click();
    // The test button becomes enabled once the test is loaded, so this also shows that the replies
    // above were accepted.
    ASSERT_TRUE(c.C_test->isEnabled()) << notifier.messages.join(u'|').toStdString();

    // No settings dialog is answered here: the question supplies the scenario, and the practice
    // panel is open when the click returns.
    c.C_test->click();
    const kavo::ExamState& exam = practice().exam();
    EXPECT_TRUE(exam.exam_running);
    EXPECT_EQ(exam.examination.question_no, 1);
    EXPECT_EQ(practice().question_banner()->text(), QStringLiteral("試題1/1"));
    QPointer<kavo::PracticePanelWindow> panel = practice().panel();
    ASSERT_NE(panel, nullptr) << notifier.messages.join(u'|').toStdString();
    panel->controls().C_start->click();
    panel->controls().C_buy->click();
    // Closing with a position open flattens it, which makes the second order of this question. As
    // it is the sole question, the examination ends afterwards.
    panel->close();

    ASSERT_TRUE(pump_until([&] { return !exam.exam_running; }));
    EXPECT_TRUE(notifier.messages.contains(QStringLiteral("測驗結束"))) << notifier.messages.join(u'|').toStdString();
    EXPECT_FALSE(practice().question_banner()->isVisible());
    // The purchase, the closing flatten: each to both hosts, in order.
    ASSERT_TRUE(pump_until([&] { return server.requests.filter(QStringLiteral("test79.asp")).size() == 4; }))
        << server.requests.join(u' ').toStdString();
    const QStringList sent = server.requests.filter(QStringLiteral("test79.asp"));
    // The purchase is order 1 and the closing flatten order 2. With h1 before h2 for each, the
    // first request is the purchase at h1 and the last the flatten at h2.
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("h1/test79.asp?id=t01&testid=x1&stuid=s9&seq=1&oseq=1&")));
    EXPECT_TRUE(sent[0].contains(QStringLiteral("&op=B&")));
    EXPECT_TRUE(sent[3].startsWith(QStringLiteral("h2/")) && sent[3].contains(QStringLiteral("&oseq=2&")));
    EXPECT_TRUE(sent[3].contains(QStringLiteral("&op=Z&")));
}

// Logged in as t01, switched to the new identity t02, then a student takes t01's test: the
// test's owner is the student's affair, and the menu still acts for t02, the teacher logged in.
TEST_F(PracticeAreaTest, TheTeachersMenuActsForTheLoggedInTeacherAfterAStudentsTestOfAnotherOwner) {
    // The test's owner and the teacher logged in are kept apart: the reports carry t01, while
    // exam.teacher_id has to remain t02 throughout. Mixing them up would make the menu list,
    // delete or change the password under the wrong identity.
    serve_scenario();
    const QStringList question{"1", "B50302", "0850", "TX5 TXF", "600", "60", "0", "0", "0", "0", "9999", "0"};
    for (const char* host : {"h1/", "h2/"}) {
        const QString h = QLatin1String(host);
        server.serve(h + QStringLiteral("test72.asp"), FixturePage::ok(bar_page({{"tec", "Lin"}})));
        // These pages answer the new identity, the changed password and the deleted test.
        for (const char* page : {"test73.asp", "test74.asp", "test83.asp"}) {
            server.serve(h + QLatin1String(page), FixturePage::ok(bar_page({{"ok"}})));
        }
        server.serve(h + QStringLiteral("test82.asp"),
                     FixturePage::ok(bar_page({{"x9", "pw9", "Mine", "1", "2026-03-01"}})));
        server.serve(h + QStringLiteral("test78.asp"), FixturePage::ok(bar_page({})));
        server.serve(h + QStringLiteral("test77.asp"),
                     FixturePage::ok(bar_page({QStringList{"1", "t01", "Demo"} + question})));
        server.serve(h + QStringLiteral("test81.asp"), FixturePage::ok(bar_page({{"0"}})));
    }
    start_window();
    DialogHost dialogs;
    dialogs.answer([](kavo::TeacherLoginDialog& d) {
        d.controls().T_id->setText(QStringLiteral("t01"));
        d.controls().T_pass->setText(QStringLiteral("demo"));
        d.controls().C_ok->click();
    });
    tools().practice->click();
    practice().menu().C_teacher->click();
    QPointer<kavo::TeacherMenuWindow> menu = practice().teacher_menu();
    ASSERT_NE(menu, nullptr);
    dialogs.answer([](kavo::NewIdentityDialog& d) {
        d.controls().T_name->setText(QStringLiteral("Chen"));
        d.controls().T_id->setText(QStringLiteral("t02"));
        d.controls().T_pass1->setText(QStringLiteral("pw2"));
        d.controls().T_pass2->setText(QStringLiteral("pw2"));
        d.controls().C_ok->click();
    });
    menu->controls().C_newID->click();
    const kavo::ExamState& exam = practice().exam();
    // Taking a new identity also logs it in. The rest of the test depends on this, so it stops
    // here if the switch failed.
    ASSERT_EQ(exam.teacher_id, "t02");

    tools().practice->click();
    practice().menu().C_test20->click();
    QPointer<kavo::StudentExamWindow> student = practice().student_window();
    ASSERT_NE(student, nullptr);
    const kavo::StudentExamControls& s = student->controls();
    s.T_stuID->setText(QStringLiteral("s9"));
    s.T_testID->setText(QStringLiteral("x1"));
    s.T_testPass->setText(QStringLiteral("pw"));
    s.C_ok->click();
    ASSERT_TRUE(s.C_test->isEnabled()) << notifier.messages.join(u'|').toStdString();
    s.C_test->click();
    QPointer<kavo::PracticePanelWindow> panel = practice().panel();
    ASSERT_NE(panel, nullptr) << notifier.messages.join(u'|').toStdString();
    panel->controls().C_start->click();
    panel->controls().C_buy->click();
    panel->close();
    ASSERT_TRUE(pump_until([&] { return !exam.exam_running; }));
    // The student's records belong to the test's owner.
    ASSERT_TRUE(pump_until([&] { return server.requests.filter(QStringLiteral("test79.asp")).size() == 4; }));
    EXPECT_TRUE(server.requests.filter(QStringLiteral("test79.asp"))[0].startsWith(QStringLiteral("h1/test79.asp?id=t01&testid=x1&")));
    // The finished test is asked about under its owner t01, and once, not at both hosts.
    EXPECT_EQ(server.requests.filter(QStringLiteral("test81.asp?id=t01&testid=x1&stuid=s9&")).size(), 1);

    EXPECT_EQ(exam.teacher_id, "t02");
    EXPECT_EQ(menu->controls().L_name->text(), QStringLiteral("登入者身份: Chen"));
    menu->controls().C_view->click();
    QPointer<kavo::TestListWindow> list = practice().test_list_window();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(pump_until([&] { return list->list().count() == 1; }));
    const QStringList lists = server.requests.filter(QStringLiteral("test82.asp"));
    // Reading the list asks one host; the deletion and the password change below go to both, so
    // that the two keep the same data.
    ASSERT_EQ(lists.size(), 1);
    EXPECT_TRUE(lists[0].startsWith(QStringLiteral("h1/test82.asp?id=t02&")));
    // Deleting works on the selected row, so the row is first chosen by the grid's own signal.
    emit list->controls().MSF1->cellClicked(0, 0);
    // The yes to the confirmation is queued before the delete button is clicked, because the
    // question comes up inside that click.
    dialogs.click(QStringLiteral("是"));
    list->controls().C_del->click();
    EXPECT_EQ(list->list().count(), 0);
    const QStringList deletions = server.requests.filter(QStringLiteral("test83.asp"));
    ASSERT_EQ(deletions.size(), 2);
    EXPECT_TRUE(deletions[0].startsWith(QStringLiteral("h1/test83.asp?id=t02&testid=x9&")));
    EXPECT_TRUE(deletions[1].startsWith(QStringLiteral("h2/test83.asp?id=t02&testid=x9&")));

    // The old password entered is pw2, the one given with the new identity t02 and not the one t01
    // logged in with.
    dialogs.answer([](kavo::TeacherPasswordDialog& d) {
        d.controls().T_pass0->setText(QStringLiteral("pw2"));
        d.controls().T_pass1->setText(QStringLiteral("new"));
        d.controls().T_pass2->setText(QStringLiteral("new"));
        d.controls().C_ok->click();
    });
    menu->controls().C_chgPW->click();
    const QStringList changes = server.requests.filter(QStringLiteral("test74.asp"));
    ASSERT_EQ(changes.size(), 2);
    EXPECT_TRUE(changes[0].startsWith(QStringLiteral("h1/test74.asp?id=t02&pass0=pw2&pass1=new&")));
    EXPECT_TRUE(changes[1].startsWith(QStringLiteral("h2/test74.asp?id=t02&")));
    EXPECT_TRUE(notifier.messages.contains(QStringLiteral("變更成功!!")));
}

}  // namespace
