/*
 * Shows a teacher's tests in a grid and lets one be deleted or its results opened. The first show
 * starts a short timer, the timer runs load(), and the reply goes into list_, from which redraw()
 * fills the grid. Loading and deleting share the client and the busy_ flag, and both may outlast
 * the window, so each checks a QPointer after its request. Opening results passes the chosen test
 * through the shared ExamState, which has to be written before the results window is made.
 */
#include "practice/ui/test_list_window.h"

#include "practice/teacher_account.h"
#include "practice/ui/exam_window_parts.h"
#include "practice/ui/listing_grid.h"
#include "practice/ui/test_results_window.h"
#include "practice/ui/whole_text.h"
#include "widgets/form_look.h"
#include "widgets/message_box_asker.h"
#include "widgets/message_box_notifier.h"
#include "widgets/twips.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace kavo {

namespace {

constexpr int kListFormWidth = 11895;
constexpr int kListFormHeight = 8085;

// The QPointer turns null when the window is destroyed, and the window destroys itself on close,
// so the next show_test_list() builds a fresh one.
QPointer<TestListWindow>& the_test_list() {
    static QPointer<TestListWindow> window;
    return window;
}

}  // namespace

// Fallback message and question boxes are made only where the caller gave none; the raw pointers
// then serve both cases. The closing redraw() lays out the still empty list, so the grid has its
// columns before the load.
TestListWindow::TestListWindow(TestListSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::fixed_window)),
      setup_(std::move(setup)),
      notifier_(setup_.notifier),
      asker_(setup_.asker) {
    setObjectName(QStringLiteral("F_inp9"));
    setWindowTitle(QString::fromUtf16(kTestListCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(ming_font(9));
    setFixedSize(twips(0, 0, kListFormWidth, kListFormHeight).size());
    if (!notifier_) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        notifier_ = own_notifier_.get();
    }
    if (!asker_) {
        own_asker_ = std::make_unique<MessageBoxAsker>(this);
        asker_ = own_asker_.get();
    }
    build();
    redraw();
}

TestListWindow::~TestListWindow() = default;

void TestListWindow::build() {
    const QString teacher = setup_.exam ? setup_.exam->teacher_name : QString();
    c_.L_name = new QLabel(this);
    c_.L_name->setObjectName(QStringLiteral("L_name"));
    c_.L_name->setGeometry(twips(120, 120, 6000, 300));
    show_whole(*c_.L_name, teacher_name_line(teacher), ming_font(9));

    c_.C_del = new QPushButton(QStringLiteral("刪除此筆資料"), this);
    c_.C_del->setObjectName(QStringLiteral("C_del"));
    c_.C_del->setGeometry(twips(9900, 60, 1860, 400));

    c_.MSF1 = new ListingGrid("MSF1",
                              {{u"NO.", 500, Qt::AlignHCenter},
                               {u"測驗代號", 1200, Qt::AlignHCenter},
                               {u"測驗密碼", 1200, Qt::AlignHCenter},
                               {u"測驗名稱", 4800, Qt::AlignLeft},
                               {u"題目數", 800, Qt::AlignHCenter},
                               {u"建立日期", 2800, Qt::AlignLeft}},
                              this);
    c_.MSF1->setGeometry(twips(120, 540, 11640, 7170));

    c_.Label1 = new QLabel(QStringLiteral("快按兩下測驗選項可開啟測驗成績表"), this);
    c_.Label1->setObjectName(QStringLiteral("Label1"));
    c_.Label1->setAlignment(Qt::AlignCenter);
    set_text_colour(*c_.Label1, 0x404040);
    c_.Label1->setGeometry(twips(120, 7740, 11640, 300));

    // Created after the grid, so it is stacked above it. It covers part of the grid until load()
    // hides it.
    c_.P_wait = exam_wait_box(this, twips(3900, 3500, 4100, 900));

    c_.Timer1 = new QTimer(this);
    c_.Timer1->setObjectName(QStringLiteral("Timer1"));
    c_.Timer1->setSingleShot(true);
    c_.Timer1->setInterval(kExamLoadDelayMs);
    connect(c_.Timer1, &QTimer::timeout, this, &TestListWindow::load);

    connect(c_.MSF1, &ListingGrid::row_clicked, this, &TestListWindow::click);
    connect(c_.MSF1, &ListingGrid::row_double_clicked, this, &TestListWindow::open_results);
    connect(c_.C_del, &QPushButton::clicked, this, &TestListWindow::delete_selected);
}

// Qt sends a show event again when a hidden or minimised window returns, and load_started_ keeps
// that from loading twice. The timer lets the window appear before the request begins.
void TestListWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (load_started_) return;
    load_started_ = true;
    c_.Timer1->start();
}

void TestListWindow::load() {
    if (busy_) return;
    busy_ = true;
    QPointer<TestListWindow> self(this);
    // Local copies of the hosts and the teacher id stay valid for the fetch even if the window is
    // deleted while it waits.
    const ExamHosts hosts = setup_.hosts;
    const QString teacher = setup_.exam ? setup_.exam->teacher_id : QString();
    const PageCells reply = fetch_teacher_tests(guarded_page_fetch(this, &client_, hosts.code_page), hosts, teacher);
    if (!self) return;
    busy_ = false;
    const QString refused = list_.take(reply);
    c_.P_wait->hide();
    redraw();
    emit loaded();
    // Comes last because a message box runs its own event loop, in which the window can be closed;
    // no member is used after it.
    if (!refused.isEmpty()) notifier_->message(refused);
}

void TestListWindow::redraw() {
    c_.MSF1->lay_out(list_.grid_rows());
    for (int r = 1; r <= list_.count(); ++r) c_.MSF1->put_row(r, list_.row_texts(r));
    if (list_.selected() > 0) c_.MSF1->mark_row(list_.selected(), true);
}

// Repaints just the two rows concerned. Going from row 2 to row 5 unmarks 2, marks 5 and makes
// table row 4 current, since the list counts from 1 and the table from 0. Unmarking first keeps a
// row marked when it is clicked again and stays selected.
void TestListWindow::click(int r) {
    const int before = list_.selected();
    list_.click(r);
    if (before > 0) c_.MSF1->mark_row(before, false);
    if (list_.selected() > 0) c_.MSF1->mark_row(list_.selected(), true);
    c_.MSF1->setCurrentCell(r - 1, 0);
}

void TestListWindow::open_results(int r) {
    const TeacherTestEntry test = list_.entry(r);
    if (setup_.exam) {
        setup_.exam->test_id = test.test_id;
        setup_.exam->test_name = test.name;
    }
    TestResultsSetup results;
    results.exam = setup_.exam;
    results.hosts = setup_.hosts;
    // The caller's notifier, not notifier_: the fallback box belongs to this window, and the
    // results window can outlive it.
    results.notifier = setup_.notifier;
    // Beside the list, not inside it: the results stay open when the list closes.
    emit results_shown(show_test_results(std::move(results), parentWidget()));
}

void TestListWindow::delete_selected() {
    if (busy_) return;
    QPointer<TestListWindow> self(this);
    const bool yes = asker_->ask_yes_no_without_icon(list_.delete_question());
    // busy_ is tested again because the timer may have started a load while the question was open.
    // The selection is read only after the answer, for the same reason.
    if (!self || !yes || busy_) return;
    const int r = list_.selected();
    if (r < 1 || r > list_.count()) return;
    const QString test_id = list_.entry(r).test_id;
    busy_ = true;
    const ExamHosts hosts = setup_.hosts;
    const QString teacher = setup_.exam ? setup_.exam->teacher_id : QString();
    const bool deleted =
        delete_test_on_hosts(guarded_page_fetch(this, &client_, hosts.code_page), hosts, teacher, test_id);
    if (!self) return;
    busy_ = false;
    if (!deleted) return notifier_->message(test_not_deleted_message(test_id));
    // Reached only once the hosts have deleted the test. The row number still fits, as busy_ kept
    // loads and other deletions from changing the list in the meantime.
    list_.remove(r);
    redraw();
}

// When the list is already open, setup and parent are ignored and the window keeps those it was
// made with. showNormal() also brings it back from the minimised state.
TestListWindow* show_test_list(TestListSetup setup, QWidget* parent) {
    QPointer<TestListWindow>& window = the_test_list();
    if (!window) {
        window = new TestListWindow(std::move(setup), parent);
        window->show();
        return window;
    }
    window->showNormal();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace kavo
