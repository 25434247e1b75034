/*
 * Lets a teacher put a test together, with a strip of fields and buttons on the left and the
 * question grid on the right. The questions live in the model's QuestionList and the grid only
 * mirrors it: an action changes the list first, then redraw_question_grid() rebuilds the cells.
 * Confirming the test id and password reveals the save button, and the model hands back a
 * description through a callback that also redraws the grid. The window deletes itself on close,
 * so actions that wait on a dialog or on the model's confirmation test a QPointer before touching
 * members again.
 */
#include "practice/ui/test_authoring_window.h"

#include "practice/teacher_account.h"
#include "practice/ui/whole_text.h"
#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace kavo {

namespace {

// Twips, turned into pixels by twips() and to_pixels(). The strip ends at 120 + 1935 = 2055 and
// the grid starts at 2160; the grid ends at 2160 + 13755 = 15915, which leaves a right margin of
// 120. Change one width and the others have to follow.
constexpr int kAuthoringFormWidth = 16035;
constexpr int kAuthoringFormHeight = 8370;
constexpr int kAuthoringStripLeft = 120;
constexpr int kAuthoringStripWidth = 1935;
constexpr int kAuthoringGridLeft = 2160;
constexpr int kAuthoringGridTop = 120;
constexpr int kAuthoringGridWidth = 13755;
constexpr int kAuthoringGridHeight = 8055;
constexpr int kAuthoringRowHeight = 370;
constexpr int kAuthoringButtonHeight = 420;
// Top to top: with buttons 420 high it leaves a gap of 60.
constexpr int kAuthoringButtonStep = 480;

QColor authoring_selection_colour() { return QColor(QRgb(kQuestionSelectionRgb)); }

}  // namespace

// The order matters: the notifier is settled before the model copies its pointer, and both the
// model and the controls must exist before redraw_question_grid() reads the one and fills the
// other.
TestAuthoringWindow::TestAuthoringWindow(TestAuthoringSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::fixed_window)), setup_(std::move(setup)), notifier_(setup_.notifier) {
    setObjectName(QStringLiteral("F_inp8"));
    setWindowTitle(QString::fromUtf16(kTestAuthoringCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(ming_font(9));
    setFixedSize(twips(0, 0, kAuthoringFormWidth, kAuthoringFormHeight).size());
    if (!notifier_) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        notifier_ = own_notifier_.get();
    }
    // From here on the settings pointer is not null, which the add, modify and preview actions
    // rely on when they dereference it unchecked.
    if (!setup_.settings) setup_.settings = &own_settings_;

    TestAuthoringModelSetup model;
    model.exam = setup_.exam;
    model.hosts = setup_.hosts;
    model.notifier = notifier_;
    // Capturing the bare this holds because the window owns the model. The callback uses T_desc
    // and MSF1, so it must not run before build() has made them. It replaces whatever description
    // was typed.
    model.questions_loaded = [this](const QString& description) {
        c_.T_desc->setPlainText(description);
        redraw_question_grid();
    };
    model_ = std::make_unique<TestAuthoringModel>(std::move(model));

    build();
    const QString teacher = setup_.exam ? setup_.exam->teacher_name : QString();
    show_whole(*c_.L_name, teacher_name_line(teacher), ming_font(9));
    redraw_question_grid();
}

TestAuthoringWindow::~TestAuthoringWindow() = default;

void TestAuthoringWindow::build() {
    const int left = kAuthoringStripLeft;
    const int width = kAuthoringStripWidth;
    auto label = [this](const QString& text, int top, int height) {
        auto* l = new QLabel(text, this);
        l->setGeometry(twips(kAuthoringStripLeft, top, kAuthoringStripWidth, height));
        return l;
    };
    auto line_box = [this](const char* name, int top) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(twips(kAuthoringStripLeft, top, kAuthoringStripWidth, 330));
        return b;
    };
    auto button = [this](const char* name, const QString& text, int top) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(twips(kAuthoringStripLeft, top, kAuthoringStripWidth, kAuthoringButtonHeight));
        return b;
    };

    c_.L_name = label(QString(), 120, 495);
    c_.L_name->setObjectName(QStringLiteral("L_name"));
    c_.L_name->setWordWrap(true);
    label(QStringLiteral("測驗代號"), 690, 255);
    c_.T_testID = line_box("T_testID", 945);
    label(QStringLiteral("測驗密碼"), 1350, 255);
    c_.T_testPass = line_box("T_testPass", 1605);
    c_.T_testPass->setEchoMode(QLineEdit::Password);

    // The seven buttons take tops from 2055 to 4935 and leave top at 5415. What follows hangs on
    // that value: the description box lies at 5745 to 6945, C_save at 7035 to 7455 and L_save at
    // 7545 to 7845, inside the form's 8370. One more button would push them all down by 480.
    int top = 2055;
    auto next_button = [&](const char* name, const QString& text) {
        QPushButton* b = button(name, text, top);
        top += kAuthoringButtonStep;
        return b;
    };
    c_.C_ok = next_button("C_ok", QStringLiteral("確認"));
    c_.C_add = next_button("C_add", QStringLiteral("新增考題"));
    c_.C_mod = next_button("C_mod", QStringLiteral("修改考題"));
    c_.C_up = next_button("C_up", QStringLiteral("考題順序向上"));
    c_.C_down = next_button("C_down", QStringLiteral("考題順序向下"));
    c_.C_showK = next_button("C_showK", QStringLiteral("顯示考題K線圖"));
    c_.C_del = next_button("C_del", QStringLiteral("刪除考題"));

    label(QStringLiteral("測驗名稱說明"), top + 60, 255);
    c_.T_desc = new QPlainTextEdit(this);
    c_.T_desc->setObjectName(QStringLiteral("T_desc"));
    c_.T_desc->setGeometry(twips(left, top + 330, width, 1200));
    c_.C_save = button("C_save", QStringLiteral("儲存考題檔"), top + 1620);
    // Stays hidden until confirm_test() gets a confirmed answer.
    c_.C_save->setVisible(false);
    c_.L_save = label(QString(), top + 2130, 300);
    c_.L_save->setObjectName(QStringLiteral("L_save"));
    c_.L_save->setAlignment(Qt::AlignCenter);

    c_.MSF1 = new QTableWidget(this);
    c_.MSF1->setObjectName(QStringLiteral("MSF1"));
    c_.MSF1->setGeometry(twips(kAuthoringGridLeft, kAuthoringGridTop, kAuthoringGridWidth, kAuthoringGridHeight));
    c_.MSF1->horizontalHeader()->hide();
    c_.MSF1->verticalHeader()->hide();
    // Qt does not let a section go below the header's minimum, so the style's own minimum could
    // otherwise make rows taller than kAuthoringRowHeight.
    c_.MSF1->verticalHeader()->setMinimumSectionSize(1);
    c_.MSF1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows show the list's own selection colour; the view's would hide it.
    c_.MSF1->setSelectionMode(QAbstractItemView::NoSelection);

    connect(c_.T_testID, &QLineEdit::returnPressed, this, [this] { c_.T_testPass->setFocus(); });
    connect(c_.T_testPass, &QLineEdit::returnPressed, this, [this] { confirm_test(); });
    connect(c_.C_ok, &QPushButton::clicked, this, [this] { confirm_test(); });
    connect(c_.C_add, &QPushButton::clicked, this, [this] { add_question(); });
    connect(c_.C_mod, &QPushButton::clicked, this, [this] { modify_question(); });
    connect(c_.C_up, &QPushButton::clicked, this, [this] { move_up(); });
    connect(c_.C_down, &QPushButton::clicked, this, [this] { move_down(); });
    connect(c_.C_showK, &QPushButton::clicked, this, [this] { show_question_bars(); });
    connect(c_.C_del, &QPushButton::clicked, this, [this] { delete_question(); });
    connect(c_.C_save, &QPushButton::clicked, this, [this] { save_questions(); });
    connect(c_.MSF1, &QTableWidget::cellClicked, this, [this](int row, int) { grid_clicked(row); });
}

// Centres only once, so a window the teacher has moved stays where it was put. show() does nothing
// for a window already visible, hence raise() and activateWindow().
void TestAuthoringWindow::bring_to_front() {
    if (!placed_) {
        centre_on_screen(*this);
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
}

PracticeSettingsDialogSetup TestAuthoringWindow::dialog_setup(bool kept) const {
    PracticeSettingsDialogSetup s;
    s.kept = kept;
    s.pick_date = setup_.pick_date;
    // Passes on the caller's notifier, which may be null, and not the fallback box this window
    // made for itself.
    s.notifier = setup_.notifier;
    return s;
}

void TestAuthoringWindow::confirm_test() {
    QPointer<TestAuthoringWindow> self(this);
    const std::optional<TestAuthoringModel::Confirmation> done =
        model_->confirm(c_.T_testID->text(), c_.T_testPass->text());
    // The window is tested first, as c_ is gone with it. No answer at all changes nothing here.
    if (!self || !done) return;
    if (done->confirmed) c_.C_save->setVisible(true);
}

void TestAuthoringWindow::add_question() {
    QuestionList& list = model_->list();
    // Refused before the dialog, so that nothing is typed in vain.
    if (list.count() >= kQuestionCapacity) return notifier_->message(QString::fromUtf16(kQuestionListFullMessage));
    PracticeSettings& settings = *setup_.settings;
    QPointer<TestAuthoringWindow> self(this);
    const bool taken = edit_practice_settings(this, settings, dialog_setup(false));
    // The order of the tests counts: settings may refer to own_settings_, which dies with the
    // window, so its date is read only once self is known to be alive. An empty practice date adds
    // no question.
    if (!self || !taken || settings.practice_date.isEmpty()) return;
    if (Status added = list.add(question_from_settings(settings)); !added) return notifier_->message(added.error());
    redraw_question_grid();
}

// Converts the selected question into settings, lets the dialog edit them and writes the result
// back to the same row. Row 0 means that no question is selected.
void TestAuthoringWindow::modify_question() {
    QuestionList& list = model_->list();
    const int row = list.selected_question();
    if (row == 0) return;
    Result<PracticeSettings> filled = settings_for_authoring(list.question(row));
    if (!filled) return notifier_->message(filled.error());
    PracticeSettings& settings = *setup_.settings;
    // Done only after the conversion succeeded, so a question that can't be converted leaves the
    // shared settings as they were. A cancelled dialog does not bring the former settings back.
    settings = std::move(*filled);
    QPointer<TestAuthoringWindow> self(this);
    const bool taken = edit_practice_settings(this, settings, dialog_setup(true));
    if (!self || !taken) return;
    list.replace(row, question_from_settings(settings));
    redraw_question_grid();
}

void TestAuthoringWindow::move_up() {
    if (model_->list().move_up()) redraw_question_grid();
}

void TestAuthoringWindow::move_down() {
    if (model_->list().move_down()) redraw_question_grid();
}

void TestAuthoringWindow::delete_question() {
    if (model_->list().remove_selected()) redraw_question_grid();
}

// The result has two layers: an empty optional means nothing to show and ends silently, while a
// failed Result inside it is reported. The shared settings are overwritten only on success, just
// before the preview callback, if there is one, gets them.
void TestAuthoringWindow::show_question_bars() {
    PracticeSettings& settings = *setup_.settings;
    const std::optional<Result<PracticeSettings>> shown = preview_settings(model_->list(), settings);
    if (!shown) return;
    if (!*shown) return notifier_->message(shown->error());
    settings = **shown;
    if (setup_.preview) setup_.preview(settings);
}

void TestAuthoringWindow::save_questions() {
    QPointer<TestAuthoringWindow> self(this);
    // The callback holds the QPointer by value, so a progress text that arrives after the window
    // has closed is dropped.
    model_->save(c_.T_desc->toPlainText(), [self](const QString& text) {
        if (self) show_whole(*self->c_.L_save, text, ming_font(9));
    });
}

// Grid row 0 holds the headings, so row numbers match question numbers from 1 and go to the list
// unchanged.
void TestAuthoringWindow::grid_clicked(int row) {
    if (row < 1) return;
    model_->list().click(row);
    redraw_question_grid();
    c_.MSF1->setCurrentCell(row, 0);
}

// Rebuilds the frame of the grid: clearContents() deletes the old items, then come the size, the
// heading row and the heights. The headings are ordinary cells in row 0, since the table's own
// headers are hidden. Heights are set after the row count, as rows just added start with the
// default height.
void TestAuthoringWindow::lay_out_question_grid() {
    QTableWidget* grid = c_.MSF1;
    grid->clearContents();
    grid->setColumnCount(kQuestionGridColumns);
    grid->setRowCount(model_->list().grid_rows());
    for (int c = 0; c < kQuestionGridColumns; ++c) {
        grid->setColumnWidth(c, to_pixels(question_grid_widths()[size_t(c)]));
        auto* head = new QTableWidgetItem(question_grid_heads()[size_t(c)]);
        head->setTextAlignment(Qt::AlignCenter);
        head->setFlags(Qt::ItemIsEnabled);
        head->setBackground(palette().button());
        grid->setItem(0, c, head);
    }
    for (int r = 0; r < grid->rowCount(); ++r) grid->setRowHeight(r, to_pixels(kAuthoringRowHeight));
}

void TestAuthoringWindow::redraw_question_grid() {
    QTableWidget* grid = c_.MSF1;
    // Holds back painting while the cells are replaced. The function must not return before
    // updates are switched on again, or the grid would stay frozen.
    grid->setUpdatesEnabled(false);
    lay_out_question_grid();
    const QuestionList& list = model_->list();
    for (int r = 1; r <= list.count(); ++r) {
        const auto cells = list.grid_row(r);
        const QColor back = r == list.highlighted_row() ? authoring_selection_colour() : QColor(Qt::white);
        for (int c = 0; c < kQuestionGridColumns; ++c) {
            // A new item for each cell, owned by the table once set; the next clearContents()
            // deletes it.
            auto* item = new QTableWidgetItem(cells[size_t(c)]);
            item->setTextAlignment(Qt::AlignCenter);
            item->setFlags(Qt::ItemIsEnabled);
            item->setBackground(back);
            grid->setItem(r, c, item);
        }
    }
    grid->setUpdatesEnabled(true);
}

}  // namespace kavo
