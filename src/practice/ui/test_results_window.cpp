/*
 * Shows the results of one test: students in the left grid, the selected student's trades in the
 * right one. The teacher and test ids are copied when the window is made, the first show starts a
 * timer, and load() fetches the reply, groups it and hands it to the model. Both grids are drawn
 * from the model alone, so the model must change before a redraw. The window deletes itself on
 * close, which can happen during the fetch, so load() tests a QPointer before it goes on.
 */
#include "practice/ui/test_results_window.h"

#include "practice/ui/exam_window_parts.h"
#include "practice/ui/listing_grid.h"
#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace kavo {

namespace {

constexpr int kResultsFormWidth = 15225;
constexpr int kResultsFormHeight = 9900;

// Becomes null by itself when the window is destroyed, which is how show_test_results() knows
// whether to build a new one.
QPointer<TestResultsWindow>& the_results_window() {
    static QPointer<TestResultsWindow> window;
    return window;
}

QFrame* picture(QWidget* parent, const char* name, const char* colour, const QRect& geometry) {
    auto* p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setFrameShape(QFrame::Box);
    // The selector names the one frame, so the colour does not spread to child widgets. For
    // Picture1 the sheet reads "#Picture1 { background: black; }".
    p->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(QLatin1String(name), QLatin1String(colour)));
    p->setGeometry(geometry);
    return p;
}

}  // namespace

// Copies the ids instead of reading them from the ExamState later: a double click in the test list
// overwrites that state while this window may still be open on another test. Without an ExamState
// the ids and the name stay empty.
TestResultsWindow::TestResultsWindow(TestResultsSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::fixed_window)), setup_(std::move(setup)), notifier_(setup_.notifier) {
    setObjectName(QStringLiteral("F_inp10"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(ming_font(9));
    setFixedSize(twips(0, 0, kResultsFormWidth, kResultsFormHeight).size());
    if (!notifier_) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        notifier_ = own_notifier_.get();
    }
    QString test_name;
    if (setup_.exam) {
        teacher_id_ = setup_.exam->teacher_id;
        test_id_ = setup_.exam->test_id;
        test_name = setup_.exam->test_name;
    }
    setWindowTitle(QStringLiteral("測驗成績查詢 (測驗代號: ") + test_id_ + QStringLiteral("   ") + test_name +
                   QStringLiteral(")"));
    build();
    // Both grids get their columns here, before any results have arrived.
    redraw_students();
    redraw_trades();
}

TestResultsWindow::~TestResultsWindow() = default;

void TestResultsWindow::build() {
    c_.Check1 = new QCheckBox(QStringLiteral("自動更新"), this);
    c_.Check1->setObjectName(QStringLiteral("Check1"));
    c_.Check1->setGeometry(twips(120, 120, 1200, 330));
    auto button = [this](const char* name, const QString& text, const QRect& geometry) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(geometry);
        return b;
    };
    c_.Command1 = button("Command1", QStringLiteral("資料更新"), twips(1380, 90, 1200, 390));
    c_.Command2 = button("Command2", QStringLiteral("依學號排序↓"), twips(120, 540, 1560, 360));
    c_.Command3 = button("Command3", QStringLiteral("依成績排序↓"), twips(1740, 540, 1560, 360));
    c_.Command4 = button("Command4", QStringLiteral("依交易次數排序↓"), twips(3360, 540, 1680, 360));
    c_.Command2->setStyleSheet(QStringLiteral("background: rgb(255,255,0);"));

    c_.MSF1 = new ListingGrid("MSF1",
                              {{u"NO.", 360, Qt::AlignHCenter},
                               {u"學號", 1000, Qt::AlignLeft},
                               {u"姓名", 1000, Qt::AlignLeft},
                               {u"績效", 700, Qt::AlignHCenter},
                               {u"交易次數", 800, Qt::AlignHCenter},
                               {u"最大部位", 800, Qt::AlignHCenter}},
                              this);
    c_.MSF1->setGeometry(twips(60, 960, 4980, 8880));
    // The geometry locks together in twips: MSF1 ends at 60 + 4980 = 5040 and MSF2 starts at 5100.
    // The pictures begin at 5940, just under MSF2's lower edge at 960 + 4920 = 5880, and end at
    // 9840 level with MSF1. Picture1 ends at 15180, as MSF2 does.
    c_.MSF2 = new ListingGrid("MSF2",
                              {{u"NO.", 500, Qt::AlignHCenter},
                               {u"試題", 800, Qt::AlignHCenter},
                               {u"日期", 1100, Qt::AlignHCenter},
                               {u"時間", 1000, Qt::AlignHCenter},
                               {u"操作", 1000, Qt::AlignHCenter},
                               {u"種類", 1000, Qt::AlignHCenter},
                               {u"價位", 800, Qt::AlignHCenter},
                               {u"口數", 800, Qt::AlignHCenter},
                               {u"試題績效", 1100, Qt::AlignHCenter},
                               {u"總累積績效", 1100, Qt::AlignHCenter},
                               {u"當時部位", 850, Qt::AlignHCenter}},
                              this);
    c_.MSF2->setGeometry(twips(5100, 960, 10080, 4920));
    c_.Picture2 = picture(this, "Picture2", "white", twips(5100, 5940, 600, 3900));
    c_.Picture1 = picture(this, "Picture1", "black", twips(5760, 5940, 9420, 3900));

    // Made after the grids, so it lies above MSF2 until load() hides it.
    c_.P_wait = exam_wait_box(this, twips(5560, 4450, 4100, 900));

    c_.Timer1 = new QTimer(this);
    c_.Timer1->setObjectName(QStringLiteral("Timer1"));
    c_.Timer1->setSingleShot(true);
    c_.Timer1->setInterval(kExamLoadDelayMs);
    connect(c_.Timer1, &QTimer::timeout, this, &TestResultsWindow::load);
    connect(c_.MSF1, &ListingGrid::row_clicked, this, &TestResultsWindow::click);
}

// Guards against a second load, since Qt repeats the show event when the window is restored. The
// timer leaves time for the window to appear before the fetch.
void TestResultsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (load_started_) return;
    load_started_ = true;
    c_.Timer1->start();
}

// Needs no busy flag: its one caller is the single-shot timer, which showEvent() starts once.
void TestResultsWindow::load() {
    QPointer<TestResultsWindow> self(this);
    const ExamHosts hosts = setup_.hosts;
    // The hosts and both ids go in as copies, so the fetch does not depend on members that vanish
    // if the window is deleted while it waits.
    const PageCells reply = fetch_test_results(guarded_page_fetch(this, &client_, hosts.code_page), hosts,
                                               QString(teacher_id_), QString(test_id_));
    if (!self) return;
    model_.take(group_test_results(reply));
    c_.P_wait->hide();
    redraw_students();
    redraw_trades();
    emit loaded();
    // The message waits until the grids are filled and loaded() is sent, and it ends the function
    // because the window may be closed while the box is open.
    if (!model_.results().message.isEmpty()) notifier_->message(model_.results().message);
}

// lay_out() sets up the grid for the model's row count before the rows go in. Student numbers
// start at 1, and a selection of 0 marks nothing.
void TestResultsWindow::redraw_students() {
    c_.MSF1->lay_out(model_.summary_rows());
    for (int r = 1; r <= model_.student_count(); ++r) c_.MSF1->put_row(r, model_.student_row(r));
    if (model_.selected() > 0) c_.MSF1->mark_row(model_.selected(), true);
}

void TestResultsWindow::redraw_trades() {
    c_.MSF2->lay_out(model_.trade_rows());
    const QList<QStringList> rows = model_.shown_trades();
    // Grid rows count from 1 and the list from 0, so rows[0] goes to row 1. With no trades to show
    // the loop does not run and the grid stays as laid out.
    for (int r = 1; r <= rows.size(); ++r) c_.MSF2->put_row(r, rows[r - 1]);
}

// The former row is read before the model changes, as it can't be asked for afterwards. Going from
// student 1 to 3 unmarks row 1, marks row 3 and makes table row 2 current. The trades are redrawn
// last, because shown_trades() has to see the new selection.
void TestResultsWindow::click(int r) {
    const int before = model_.selected();
    model_.click(r);
    if (before > 0) c_.MSF1->mark_row(before, false);
    if (model_.selected() > 0) c_.MSF1->mark_row(model_.selected(), true);
    c_.MSF1->setCurrentCell(r - 1, 0);
    redraw_trades();
}

// An open window ignores the setup passed in, since the ids are read only in the constructor. To
// see another test the teacher has to close this window first.
TestResultsWindow* show_test_results(TestResultsSetup setup, QWidget* parent) {
    QPointer<TestResultsWindow>& window = the_results_window();
    if (!window) {
        window = new TestResultsWindow(std::move(setup), parent);
        window->show();
        return window;
    }
    window->showNormal();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace kavo
