// F_inp9 and F_inp10 offscreen against two loopback hosts: their captions, sizes and grids, the
// one load after showing, the selection colour, the deletion on both hosts, the results window
// a double click opens, and windows closed while their request waits.
#include "practice/teacher_account.h"
#include "practice/ui/listing_grid.h"
#include "practice/ui/test_list_window.h"
#include "practice/ui/test_results_window.h"

#include "support/label_fit.h"
#include "support/loopback_http_server.h"
#include "support/program_look.h"
#include "support/pump.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/scripted_answers.h"
#include "support/utf8.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace kavo {
namespace test_results_window_test {

// The cells travel through the real request, decoding and table reading, so Chinese text in them
// must exist in Big5.
QByteArray table_page(const QStringList& cells) {
    QString html = QStringLiteral("<html><table><tr>");
    for (const QString& c : cells) html += QStringLiteral("<td>") + c + QStringLiteral("</td>");
    html += QStringLiteral("</tr></table></html>");
    return CodePage::big5().encode(html).value();
}

// Test number i has the id Ti, the password pi and the name "name i", so a row found in the grid
// tells which test it came from, even after a deletion has renumbered the rows.
QStringList tests_of(int count) {
    QStringList cells;
    for (int i = 1; i <= count; ++i)
        cells << QStringLiteral("T%1").arg(i) << QStringLiteral("p%1").arg(i) << QStringLiteral("name %1").arg(i)
              << QStringLiteral("5") << QStringLiteral("2024/3/%1").arg(i);
    return cells;
}

QStringList record(const QString& student, const QString& question, const QString& op, const QString& points,
                   const QString& position) {
    // The Chinese character before the student's number makes the name pass through the encoding
    // on its way to the grid.
    return {student, u("陳") + student, question, "x", "y", "1130105", "0905", op, "9000", "1", points, position};
}

// Rows count from 1 in the grid's own text() and row_marked(), as in the list and the model. The
// item() calls in the tests below count from 0, so row 2 there is item(1, ...).
QStringList grid_row(const ListingGrid* grid, int r) {
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c) out << grid->text(r, c);
    return out;
}

QStringList headings(const ListingGrid* grid) {
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c) out << grid->horizontalHeaderItem(c)->text();
    return out;
}

QList<int> marked_rows(const ListingGrid* grid) {
    QList<int> out;
    for (int r = 1; r <= grid->rowCount(); ++r)
        if (grid->row_marked(r)) out << r;
    return out;
}

// Emits the signal directly instead of sending mouse events, so no position on screen matters. The
// signal counts rows from 0, hence r - 1.
void click(ListingGrid* grid, int r) { emit grid->cellClicked(r - 1, 0); }
// The click goes first, as it does with a mouse, so the row's selection changes before the double
// click is handled.
void double_click(ListingGrid* grid, int r) {
    emit grid->cellClicked(r - 1, 0);
    emit grid->cellDoubleClicked(r - 1, 0);
}

class ExamWindowsTest : public ::testing::Test {
protected:
    ExamWindowsTest() {
        exam.teacher_id = "t01";
        exam.teacher_name = u("王老師");
        hosts.base1 = server.base() + "h1/";
        hosts.base2 = server.base() + "h2/";
    }
    // The show functions hand back a window that is still open, so one left over would reach the
    // next test with an old load. The windows were also given pointers to exam, notifier and
    // asker; they must be gone before the fixture's members are destroyed.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<TestListWindow*>(w) || qobject_cast<TestResultsWindow*>(w)) delete w;
        }
    }

    // The login state, notifier and asker go in as pointers to the fixture's members. A test
    // therefore sets the teacher's name or the scripted answers on the fixture itself.
    TestListSetup list_setup() { return {&exam, hosts, &notifier, &asker}; }
    // Returns only once the waiting label is hidden, so the list is loaded and tests can use the
    // grid at once. Tests that look at the loading itself call show_test_list instead.
    TestListWindow* open_list(int tests) {
        server.serve("h1/test82.asp", FixturePage::ok(table_page(tests_of(tests))));
        TestListWindow* w = show_test_list(list_setup());
        EXPECT_TRUE(pump_until([w] { return w->controls().P_wait->isHidden(); }));
        return w;
    }
    // The window title comes from the test named in exam, so a test that checks it sets test_id
    // and test_name before this call.
    TestResultsWindow* open_results(const QStringList& cells) {
        server.serve("h1/test84.asp", FixturePage::ok(table_page(cells)));
        TestResultsWindow* w = show_test_results({&exam, hosts, &notifier});
        EXPECT_TRUE(pump_until([w] { return w->controls().P_wait->isHidden(); }));
        return w;
    }
    // The page name picks one kind of request, because a test may load the list, delete and open
    // results on the same server. Cutting at NoCache removes the random keys.
    QStringList asked(const QString& page) const {
        QStringList out;
        for (const QString& r : server.requests)
            if (r.contains(page)) out << r.left(r.indexOf("&NoCache="));
        return out;
    }

    LoopbackHttpServer server;
    ExamHosts hosts;
    ExamState exam;
    RecordingNotifier notifier;
    ScriptedAsker asker;
};

TEST_F(ExamWindowsTest, TheTestListLoadsOnceAfterItShows) {
    server.serve("h1/test82.asp", FixturePage::ok(table_page(tests_of(3))));
    TestListWindow* w = show_test_list(list_setup());
    const TestListControls& c = w->controls();
    EXPECT_EQ(w->objectName(), "F_inp9");
    EXPECT_EQ(w->windowTitle(), u("查詢測驗成績"));
    EXPECT_EQ(w->size(), twips(0, 0, 11895, 8085).size());
    EXPECT_EQ(c.L_name->text(), u("登入者身份: 王老師"));
    EXPECT_EQ(c.C_del->text(), u("刪除此筆資料"));
    EXPECT_EQ(c.Label1->text(), u("快按兩下測驗選項可開啟測驗成績表"));
    EXPECT_EQ(c.P_wait->text(), u("資料查詢中，請稍候..."));
    EXPECT_TRUE(c.P_wait->isVisible());
    // Showing the window sends nothing yet: the load starts from the event loop, after the window
    // with its waiting label is up. This check has to come before the first pump.
    EXPECT_TRUE(server.requests.isEmpty());

    ASSERT_TRUE(pump_until([&] { return c.P_wait->isHidden(); }));
    EXPECT_EQ(asked("test82.asp"), QStringList({"h1/test82.asp?id=t01"}));
    EXPECT_EQ(headings(c.MSF1), QStringList({"NO.", u("測驗代號"), u("測驗密碼"), u("測驗名稱"), u("題目數"), u("建立日期")}));
    EXPECT_EQ(c.MSF1->rowCount(), 18);
    EXPECT_EQ(grid_row(c.MSF1, 3), QStringList({"3", "T3", "p3", "name 3", "5", "2024/3/3"}));
    // The grid keeps 18 rows for three tests, and the rows below the list are blank in every
    // column, the number included.
    EXPECT_EQ(grid_row(c.MSF1, 4), QStringList(6, QString()));
    // The test's name is aligned left; column 1 stands here for the centred ones.
    EXPECT_EQ(c.MSF1->item(0, 3)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(c.MSF1->item(0, 1)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    // Shown again while open: the same window, to the front, and no second load.
    EXPECT_EQ(show_test_list(list_setup()), w);
    // An active timer would mean that a second load is due. Checking the request count alone could
    // not show that, since the request would only come with the next turn of the event loop.
    EXPECT_FALSE(c.Timer1->isActive());
    EXPECT_EQ(server.requests.size(), 1);
}

// In the program's own face: the list with the longest names, while it waits and after, and the
// results window while it waits.
TEST_F(ExamWindowsTest, EveryLabelOfTheListAndTheResultsShowsWhole) {
    // Must exist before the windows are built and stay alive while their labels are measured.
    ProgramLook look;
    for (const QString& name : long_teacher_names()) {
        SCOPED_TRACE(name.toStdString());
        exam.teacher_name = name;
        // The reply is held back for 200 ms so that the waiting label is still up when the labels
        // are measured for the first time.
        server.serve("h1/test82.asp", FixturePage::slow(table_page(tests_of(3)), 200));
        TestListWindow* w = show_test_list(list_setup());
        EXPECT_EQ(w->controls().L_name->text(), teacher_name_line(name));
        ASSERT_TRUE(w->controls().P_wait->isVisible());
        expect_labels_whole(*w);
        ASSERT_TRUE(pump_until([w] { return w->controls().P_wait->isHidden(); }));
        expect_labels_whole(*w);
        // Without this the next round's show_test_list would return this window, still carrying
        // the previous teacher's name.
        delete w;
    }
    server.serve("h1/test84.asp", FixturePage::slow(table_page({}), 200));
    TestResultsWindow* results = show_test_results({&exam, hosts, &notifier});
    ASSERT_TRUE(results->controls().P_wait->isVisible());
    expect_labels_whole(*results);
    ASSERT_TRUE(pump_until([results] { return results->controls().P_wait->isHidden(); }));
}

TEST_F(ExamWindowsTest, TheGridGrowsWithTheList) {
    const TestListControls& c = open_list(25)->controls();
    // 18 rows are only the minimum; 25 tests get a row each, with no message.
    EXPECT_EQ(c.MSF1->rowCount(), 25);
    EXPECT_EQ(grid_row(c.MSF1, 25)[0], "25");
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(ExamWindowsTest, AClickColoursTheSelectedRow) {
    TestListWindow* w = open_list(3);
    ListingGrid* grid = w->controls().MSF1;
    click(grid, 2);
    EXPECT_EQ(marked_rows(grid), QList<int>{2});
    // The whole row is coloured, so each of the six columns is checked.
    for (int col = 0; col < 6; ++col) EXPECT_EQ(grid->item(1, col)->background().color(), QColor(190, 230, 250));
    click(grid, 3);
    EXPECT_EQ(marked_rows(grid), QList<int>{3});
    // The colour must be taken back from the row left behind, not only given to the new one.
    EXPECT_EQ(grid->item(1, 5)->background().color(), QColor(Qt::white));
    click(grid, 3);
    EXPECT_TRUE(marked_rows(grid).isEmpty());
    click(grid, 1);
    // Row 10 is blank with three tests loaded. The click removes the mark from row 1 and sets none
    // of its own.
    click(grid, 10);
    EXPECT_TRUE(marked_rows(grid).isEmpty());
    EXPECT_EQ(w->list().selected(), 0);
}

TEST_F(ExamWindowsTest, DeletingRowThreeOfFiveKeepsRowThreeSelected) {
    TestListWindow* w = open_list(5);
    server.serve("h1/test83.asp", FixturePage::ok("ok"));
    server.serve("h2/test83.asp", FixturePage::ok("ok"));
    click(w->controls().MSF1, 3);
    // Answers are set before the button is pressed, because the question comes up during the
    // click.
    asker.answers = {Asker::Answer::yes};
    // The checks follow without pumping: click() returns only after the question is answered and
    // both hosts have replied.
    w->controls().C_del->click();
    EXPECT_EQ(asker.questions, QStringList({u("確定刪除第3筆資料?")}));
    // The question is put without an icon, and the next check wants its caption empty.
    EXPECT_EQ(asker.without_icon, asker.questions);
    EXPECT_EQ(asker.captions, QStringList({QString()}));
    EXPECT_EQ(asked("test83.asp"),
              QStringList({"h1/test83.asp?id=t01&testid=T3", "h2/test83.asp?id=t01&testid=T3"}));
    const ListingGrid* grid = w->controls().MSF1;
    EXPECT_EQ(w->list().count(), 4);
    EXPECT_EQ(grid->rowCount(), 18);
    // T4 has moved up into row 3 and takes its number, while its own cells stay the same. The mark
    // stays on row 3 and so now belongs to T4.
    EXPECT_EQ(grid_row(grid, 3), QStringList({"3", "T4", "p4", "name 4", "5", "2024/3/4"}));
    EXPECT_EQ(marked_rows(grid), QList<int>{3});
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(ExamWindowsTest, ADeletionAnsweredNoOrWithoutASelectionSendsNothing) {
    TestListWindow* w = open_list(5);
    server.serve("h1/test83.asp", FixturePage::ok("ok"));
    server.serve("h2/test83.asp", FixturePage::ok("ok"));
    // The first answer goes to the press without a selection: even a yes sends nothing there,
    // although the question is still asked, naming row 0. The second answer, no, belongs to the
    // press with row 2 selected.
    asker.answers = {Asker::Answer::yes, Asker::Answer::no};
    w->controls().C_del->click();
    click(w->controls().MSF1, 2);
    w->controls().C_del->click();
    EXPECT_EQ(asker.questions, QStringList({u("確定刪除第0筆資料?"), u("確定刪除第2筆資料?")}));
    EXPECT_TRUE(asked("test83.asp").isEmpty());
    EXPECT_EQ(w->list().count(), 5);
}

// The row goes only when both hosts confirm. Here the first one has already answered ok, yet the
// failure of the second keeps T3 in the list and selected, and the message names the test.
TEST_F(ExamWindowsTest, AHostThatFailsTheDeletionKeepsTheTest) {
    TestListWindow* w = open_list(5);
    server.serve("h1/test83.asp", FixturePage::ok("ok"));
    server.serve("h2/test83.asp", FixturePage::error(503));
    click(w->controls().MSF1, 3);
    asker.answers = {Asker::Answer::yes};
    w->controls().C_del->click();
    EXPECT_EQ(asked("test83.asp").size(), 2);
    EXPECT_EQ(notifier.messages, QStringList({test_not_deleted_message("T3")}));
    EXPECT_EQ(w->list().count(), 5);
    EXPECT_EQ(grid_row(w->controls().MSF1, 3)[1], "T3");
    EXPECT_EQ(marked_rows(w->controls().MSF1), QList<int>{3});
}

TEST_F(ExamWindowsTest, ADoubleClickOpensOneResultsWindow) {
    server.serve("h1/test84.asp", FixturePage::ok(table_page(record("s1", "1", "B", "0", "1"))));
    TestListWindow* w = open_list(3);
    // QPointer turns null when its window is destroyed, which the wait after close() below depends
    // on.
    QList<QPointer<TestResultsWindow>> shown;
    // The signal comes with each double click, also when it only brings an open window to the
    // front, so the length of this list counts double clicks and not windows.
    QObject::connect(w, &TestListWindow::results_shown, [&](TestResultsWindow* r) { shown << r; });
    double_click(w->controls().MSF1, 2);
    // The double click writes the chosen test into the shared exam state, and the results window
    // takes its title and its request from there.
    EXPECT_EQ(exam.test_id, "T2");
    EXPECT_EQ(exam.test_name, "name 2");
    ASSERT_EQ(shown.size(), 1);
    ASSERT_TRUE(shown[0]);
    EXPECT_EQ(shown[0]->windowTitle(), u("測驗成績查詢 (測驗代號: T2   name 2)"));
    ASSERT_TRUE(pump_until([&] { return shown[0]->controls().P_wait->isHidden(); }));
    EXPECT_EQ(asked("test84.asp"), QStringList({"h1/test84.asp?id=t01&testid=T2"}));

    // Open already: to the front, its test kept.
    double_click(w->controls().MSF1, 3);
    // The shared state already names T3 while the open window still shows T2: a results window
    // keeps the test it was opened with.
    EXPECT_EQ(exam.test_id, "T3");
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[0]->windowTitle(), u("測驗成績查詢 (測驗代號: T2   name 2)"));

    // A blank row, after the results closed: an empty test.
    shown[0]->close();
    // Closing destroys the window, but only through the event loop. Until then a double click
    // could still find the old one.
    ASSERT_TRUE(pump_until([&] { return !shown[0]; }));
    double_click(w->controls().MSF1, 9);
    EXPECT_EQ(exam.test_id, QString());
    EXPECT_EQ(exam.test_name, QString());
    ASSERT_EQ(shown.size(), 3);
    ASSERT_TRUE(shown[2]);
    // An empty id and an empty name leave the fixed parts: one space after the colon and three
    // between id and name, four in all.
    EXPECT_EQ(shown[2]->windowTitle(), u("測驗成績查詢 (測驗代號:    )"));
}

TEST_F(ExamWindowsTest, TheResultsWindowShowsAStudentsTradesOnAClick) {
    exam.test_id = "T7";
    exam.test_name = u("期中考");
    // A has three records, of which the closing X is no trade; B has thirty. One student stays
    // below the trade grid's minimum of 12 rows and the other exceeds it.
    QStringList cells = record("A", "1", "B", "0", "1") + record("A", "1", "S", "15", "0") +
                        record("A", "1", "X", "15", "0");
    for (int i = 0; i < 30; ++i) cells += record("B", "1", "BO", "0", "2");
    TestResultsWindow* w = open_results(cells);
    const TestResultsControls& c = w->controls();
    EXPECT_EQ(w->objectName(), "F_inp10");
    EXPECT_EQ(w->windowTitle(), u("測驗成績查詢 (測驗代號: T7   期中考)"));
    EXPECT_EQ(w->size(), twips(0, 0, 15225, 9900).size());
    EXPECT_EQ(c.Check1->objectName(), "Check1");
    EXPECT_EQ(c.Command4->text(), u("依交易次數排序↓"));
    EXPECT_EQ(headings(c.MSF1), QStringList({"NO.", u("學號"), u("姓名"), u("績效"), u("交易次數"), u("最大部位")}));
    EXPECT_EQ(headings(c.MSF2).size(), 11);
    EXPECT_EQ(headings(c.MSF2)[9], u("總累積績效"));
    EXPECT_EQ(c.MSF1->rowCount(), 22);
    EXPECT_EQ(c.MSF2->rowCount(), 12);
    // A's final total is 15, from two trades, with a largest position of 1. B's thirty records all
    // count as trades, but their points stay at 0.
    EXPECT_EQ(grid_row(c.MSF1, 1), QStringList({"1", "A", u("陳A"), "15", "2", "1"}));
    EXPECT_EQ(grid_row(c.MSF1, 2), QStringList({"2", "B", u("陳B"), "0", "30", "2"}));
    // The trades remain blank until a student is selected; loading alone selects nobody.
    EXPECT_EQ(grid_row(c.MSF2, 1), QStringList(11, QString()));

    click(c.MSF1, 1);
    EXPECT_EQ(marked_rows(c.MSF1), QList<int>{1});
    EXPECT_EQ(c.MSF1->item(0, 5)->background().color(), QColor(190, 230, 250));
    EXPECT_EQ(c.MSF2->rowCount(), 12);
    // The S record closes the long position: the change is 15 - 0 = 15, the running sum is also
    // 15, and the position is back at 0.
    EXPECT_EQ(grid_row(c.MSF2, 2), QStringList({"2", "1", "1130105", "0905", u("空單"), u("市價交易"), "9000", "1", "15", "15", "0"}));
    EXPECT_EQ(grid_row(c.MSF2, 4), QStringList(11, QString()));

    click(c.MSF1, 2);
    EXPECT_EQ(marked_rows(c.MSF1), QList<int>{2});
    EXPECT_EQ(c.MSF2->rowCount(), 30);
    EXPECT_EQ(grid_row(c.MSF2, 30)[5], u("預約委託"));

    click(c.MSF1, 2);
    EXPECT_TRUE(marked_rows(c.MSF1).isEmpty());
    // Releasing the student empties the trade grid and takes it from 30 rows back to 12, so no row
    // of B may remain.
    EXPECT_EQ(c.MSF2->rowCount(), 12);
    EXPECT_EQ(grid_row(c.MSF2, 1), QStringList(11, QString()));
    click(c.MSF1, 1);
    // Only two students are listed. The click on blank row 15 must clear the trades of A as well
    // as the mark.
    click(c.MSF1, 15);
    EXPECT_TRUE(marked_rows(c.MSF1).isEmpty());
    EXPECT_EQ(grid_row(c.MSF2, 1), QStringList(11, QString()));
}

TEST_F(ExamWindowsTest, AResultsReplyWithoutRecordsShowsEmptyGrids) {
    exam.test_id = "T7";
    // Changed before the window is shown, since the setup hands the hosts over at that moment.
    // With both connections refused the window settles on empty grids of minimum size and shows no
    // message.
    hosts.base1 = LoopbackHttpServer::refused_base();
    hosts.base2 = LoopbackHttpServer::refused_base();
    TestResultsWindow* w = show_test_results({&exam, hosts, &notifier});
    ASSERT_TRUE(pump_until([w] { return w->controls().P_wait->isHidden(); }));
    EXPECT_EQ(w->model().student_count(), 0);
    EXPECT_EQ(w->controls().MSF1->rowCount(), 22);
    EXPECT_EQ(w->controls().MSF2->rowCount(), 12);
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(ExamWindowsTest, WindowsClosedWhileTheirRequestWaitsGoQuietly) {
    // The delay of 1500 ms has to be long enough for the windows to be closed while their replies
    // are still outstanding.
    server.serve("h1/test82.asp", FixturePage::slow(table_page(tests_of(2)), 1500));
    server.serve("h1/test84.asp", FixturePage::slow(table_page(record("A", "1", "B", "0", "1")), 1500));
    QPointer<TestListWindow> list = show_test_list(list_setup());
    exam.test_id = "T1";
    QPointer<TestResultsWindow> results = show_test_results({&exam, hosts, &notifier});
    // Each window is closed once the server has seen its request, which puts the close inside the
    // wait. Both watchers must be set up before pumping starts.
    RunWhen close_list([&] { return !asked("test82.asp").isEmpty(); }, [&] { list->close(); });
    RunWhen close_results([&] { return !asked("test84.asp").isEmpty(); }, [&] { results->close(); });
    // Waits for both windows to be destroyed, not merely hidden. Afterwards one request each shows
    // that the abandoned load did not go on to the second host, and no message was shown.
    ASSERT_TRUE(pump_until([&] { return !list && !results; }));
    EXPECT_EQ(asked("test82.asp").size(), 1);
    EXPECT_EQ(asked("test84.asp").size(), 1);
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(ExamWindowsTest, AListClosedDuringADeletionAsksNoFurtherHost) {
    // A guarded pointer, since the window is destroyed during the test and the last wait looks for
    // exactly that.
    QPointer<TestListWindow> w = open_list(3);
    server.serve("h1/test83.asp", FixturePage::slow("ok", 1500));
    server.serve("h2/test83.asp", FixturePage::ok("ok"));
    click(w->controls().MSF1, 1);
    asker.answers = {Asker::Answer::yes};
    // Set up before the button is pressed, because click() does not return while the first host is
    // being waited for. The close therefore happens inside the click handler, which has to notice
    // it before asking h2.
    RunWhen close_list([&] { return !asked("test83.asp").isEmpty(); }, [&] { w->close(); });
    w->controls().C_del->click();
    ASSERT_TRUE(pump_until([&] { return !w; }));
    EXPECT_EQ(asked("test83.asp"), QStringList({"h1/test83.asp?id=t01&testid=T1"}));
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(ExamWindowsTest, TheDeleteButtonDoesNothingWhileTheListLoads) {
    server.serve("h1/test82.asp", FixturePage::slow(table_page(tests_of(2)), 300));
    TestListWindow* w = show_test_list(list_setup());
    // The press is timed by the arrival of the load's request, so it falls within the 300 ms
    // before the reply.
    RunWhen press([&] { return !asked("test82.asp").isEmpty(); }, [&] { w->controls().C_del->click(); });
    ASSERT_TRUE(pump_until([&] { return w->controls().P_wait->isHidden(); }));
    // Proves that the button really was pressed; otherwise the missing question would say nothing.
    // The load must also finish undisturbed, with both tests in the list.
    EXPECT_TRUE(press.done());
    EXPECT_TRUE(asker.questions.isEmpty());
    EXPECT_EQ(w->list().count(), 2);
}

}  // namespace test_results_window_test
}  // namespace kavo
