/*
 * Lays out a student's seven boxes, two buttons, two heading lines, a score line and a grid of
 * question labels, and leaves every decision about the examination to the StudentExam it owns.
 * What is typed goes to the model when C_ok is clicked, and the student ID alone goes ahead once
 * the focus leaves its box. The model answers through its changed signal, on which show_model
 * copies its texts, colours, enabled states, width and position onto the widgets. The constructor
 * therefore needs its order: notifier, model, widgets, connections, then a first show_model.
 */
#include "practice/ui/student_exam_window.h"

#include "practice/ui/whole_text.h"
#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace kavo {

namespace {

// Form positions are in twips. Row r of the boxes starts at 120 + r * 330, so row 2 is at 780 and
// 45 twips separate one box from the next.
constexpr int kExamBoxLeft = 1020;
constexpr int kExamBoxWidth = 1140;
constexpr int kExamRowTop = 120;
constexpr int kExamRowStep = 330;
constexpr int kExamRowHeight = 285;
constexpr int kExamCaptionHeight = 225;
constexpr int kExamLabelsLeft = 2280;
constexpr int kExamLabelsTop = 720;
constexpr int kExamLabelColumn = 2040;
constexpr int kExamLabelRow = 300;
constexpr int kExamLabelsPerColumn = 10;

// Gives an element of a control array its object name: "L_test" and 3 make "L_test(3)".
QString exam_element(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

}  // namespace

StudentExamWindow::StudentExamWindow(StudentExamSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::fixed_window)) {
    setObjectName(QStringLiteral("F_inp11"));
    setWindowTitle(QString::fromUtf16(kStudentExamCaption));
    // Closing destroys the window, so it has to be created with new, and a pointer kept across an
    // event loop can go stale.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(ming_font(9));
    // Read before setup is moved into the model below. A notifier from the setup stays the
    // caller's and is held by pointer only; the fallback belongs to own_notifier_, declared ahead
    // of model_ and so destroyed after it.
    Notifier* notifier = setup.notifier;
    if (!notifier) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        notifier = own_notifier_.get();
    }
    model_ = std::make_unique<StudentExam>(std::move(setup), *notifier);
    build();
    connect(model_.get(), &StudentExam::changed, this, [this] { show_model(); });
    connect(model_.get(), &StudentExam::focus_wanted, this, [this] {
        raise();
        activateWindow();
    });
    // The signal reports later changes only; this call gives the window its first size, texts and
    // button states.
    show_model();
}

// The model stops a running examination as it goes.
StudentExamWindow::~StudentExamWindow() = default;

void StudentExamWindow::build() {
    auto row_top = [](int row) { return kExamRowTop + row * kExamRowStep; };
    auto box = [this, &row_top](const char* name, const QString& caption, int row) {
        auto* l = new QLabel(caption, this);
        // The caption is lower than its box, so half the difference, (285 - 225) / 2 = 30, centres
        // it on the row. It ends at 960, 60 short of the box.
        l->setGeometry(twips(120, row_top(row) + (kExamRowHeight - kExamCaptionHeight) / 2, kExamBoxLeft - 180,
                             kExamCaptionHeight));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setAlignment(Qt::AlignCenter);
        b->setGeometry(twips(kExamBoxLeft, row_top(row), kExamBoxWidth, kExamRowHeight));
        return b;
    };
    c_.T_stuID = box("T_stuID", QStringLiteral("學號"), 0);
    c_.T_stuName = box("T_stuName", QStringLiteral("姓名"), 1);
    c_.T_stuMaj = box("T_stuMaj", QStringLiteral("科系別"), 2);
    c_.T_stuGra = box("T_stuGra", QStringLiteral("年級"), 3);
    c_.T_stuCla = box("T_stuCla", QStringLiteral("班別"), 4);
    c_.T_testID = box("T_testID", QStringLiteral("測驗代號"), 5);
    c_.T_testPass = box("T_testPass", QStringLiteral("測驗密碼"), 6);
    c_.T_testPass->setEchoMode(QLineEdit::Password);

    auto button = [this](const char* name, const QString& text, int top) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(twips(120, top, kExamBoxLeft + kExamBoxWidth - 120, 330));
        // The box being typed in keeps the focus: a click is no leaving of T_stuID.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    // The buttons go on below the seven rows: C_ok at 2490, C_test at 2850, and the score line at
    // 3240.
    c_.C_ok = button("C_ok", QStringLiteral("輸入確認"), row_top(7) + 60);
    c_.C_test = button("C_test", QStringLiteral("開始測驗"), row_top(8) + 90);

    c_.L_score = new QLabel(this);
    c_.L_score->setObjectName(QStringLiteral("L_score"));
    c_.L_score->setGeometry(twips(120, row_top(9) + 150, kExamBoxLeft + kExamBoxWidth - 120, kExamCaptionHeight));

    c_.L_title = new QLabel(this);
    c_.L_title->setObjectName(QStringLiteral("L_title"));
    c_.L_title->setAlignment(Qt::AlignCenter);
    c_.L_testn = new QLabel(this);
    c_.L_testn->setObjectName(QStringLiteral("L_testn"));
    c_.L_testn->setAlignment(Qt::AlignCenter);
    // Labels fill downwards, ten to a column. Index 13 falls in column 1, row 3: left 2280 + 2040
    // = 4320, top 720 + 900 = 1620.
    for (int i = 0; i < kExamQuestionCapacity; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(exam_element("L_test", i));
        l->setGeometry(twips(kExamLabelsLeft + (i / kExamLabelsPerColumn) * kExamLabelColumn,
                             kExamLabelsTop + (i % kExamLabelsPerColumn) * kExamLabelRow, kExamLabelColumn - 60,
                             kExamCaptionHeight));
        c_.L_test[size_t(i)] = l;
    }

    // Enter walks the boxes in this order, and in the last one it clicks C_ok, which does nothing
    // while that button is disabled. Enter in T_stuID moves the focus too, so it also sets off the
    // look-up in eventFilter.
    const std::array<QLineEdit*, 7> order{c_.T_stuID,  c_.T_stuName, c_.T_stuMaj,  c_.T_stuGra,
                                          c_.T_stuCla, c_.T_testID,  c_.T_testPass};
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        connect(order[i], &QLineEdit::returnPressed, this,
                [to = order[i + 1]] { to->setFocus(Qt::TabFocusReason); });
    }
    connect(c_.T_testPass, &QLineEdit::returnPressed, c_.C_ok, &QPushButton::click);
    connect(c_.C_ok, &QPushButton::clicked, this, [this] { model_->confirm(boxes()); });
    connect(c_.C_test, &QPushButton::clicked, this, [this] { model_->start(); });
    c_.T_stuID->installEventFilter(this);
}

StudentBoxes StudentExamWindow::boxes() const {
    // The values are matched to StudentBoxes by position and are all texts, so a swapped pair
    // would still compile.
    return {c_.T_stuID->text(),  c_.T_stuName->text(), c_.T_stuMaj->text(),   c_.T_stuGra->text(),
            c_.T_stuCla->text(), c_.T_testID->text(),  c_.T_testPass->text()};
}

void StudentExamWindow::question_ended(float question_score) { model_->question_ended(question_score); }

void StudentExamWindow::show_model() {
    const StudentExam& m = *model_;
    c_.C_ok->setEnabled(m.ok_enabled());
    c_.C_test->setEnabled(m.test_enabled());
    // The model decides the width and the height is constant. The headings are laid out again
    // because their width follows the form: a form of 8400 leaves them 8400 - 2280 - 120 = 6000.
    const QRect form = twips(0, 0, m.width_twips(), kStudentExamHeight);
    if (size() != form.size()) setFixedSize(form.size());
    const int heading_width = int(m.width_twips()) - kExamLabelsLeft - 120;
    c_.L_title->setGeometry(twips(kExamLabelsLeft, 120, heading_width, kExamCaptionHeight));
    c_.L_testn->setGeometry(twips(kExamLabelsLeft, 420, heading_width, kExamCaptionHeight));
    // Titles, totals and scores are as long as the test makes them.
    const QFont face = ming_font(9);
    show_whole(*c_.L_title, m.title_text(), ming_font(9, true));
    show_whole(*c_.L_testn, m.count_text(), face);
    show_whole(*c_.L_score, m.score_text(), face);
    for (int i = 0; i < kExamQuestionCapacity; ++i) {
        const QuestionLabel& label = m.labels()[size_t(i)];
        show_whole(*c_.L_test[size_t(i)], label.text, face);
        set_text_colour(*c_.L_test[size_t(i)], label.rgb);
    }
    // Without a left edge from the model the window stays where it is. With one, only the
    // horizontal position changes, and placed_ keeps showEvent from centring the window
    // afterwards. Both frameGeometry().left() and move() count the frame, so the comparison holds.
    if (m.left_twips()) {
        const int left = to_pixels(*m.left_twips());
        if (frameGeometry().left() != left) move(left, y());
        placed_ = true;
    }
}

void StudentExamWindow::look_up() {
    // The look-up can run an event loop in which the window is closed and deleted, so alive is
    // tested before any member is touched. When no student comes back, the boxes keep what was
    // typed.
    const QPointer<StudentExamWindow> alive(this);
    const std::optional<StudentDetails> found = model_->look_up_student(c_.T_stuID->text());
    if (!alive || !found) return;
    c_.T_stuName->setText(found->name);
    c_.T_stuMaj->setText(found->department);
    c_.T_stuGra->setText(found->year);
    c_.T_stuCla->setText(found->klass);
    // The four boxes between are filled by now, so typing goes on at the test's code.
    c_.T_testID->setFocus(Qt::OtherFocusReason);
}

bool StudentExamWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == c_.T_stuID && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window coming up, or a menu opening, is no leaving of the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // After the focus has settled where it went: the request waits in an event loop.
            QTimer::singleShot(0, this, [this] {
                // The window may have been closed since the timer was set; if it was destroyed,
                // having this as the context drops the call altogether.
                if (isVisible()) look_up();
            });
        }
    }
    // The event is passed on, so T_stuID still handles its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

void StudentExamWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centres on the first showing only, and not at all if show_model has already put the window
    // at the model's left edge.
    if (!placed_) {
        centre_on_screen(*this, parentWidget());
        placed_ = true;
    }
}

}  // namespace kavo
