/*
 * Shows a teacher's name over a column of buttons and starts the work behind them. The identity
 * and password dialogs run modally from here through run_modal, one at a time, with open_dialog_
 * as the shared mark that one is up. Authoring and the test list are only announced as signals for
 * the owner to act on. The window deletes itself on closing, possibly while a dialog's exec is
 * still on the stack, which is why run_modal and closeEvent handle lifetimes with care.
 */
#include "practice/ui/teacher_menu_window.h"

#include "practice/teacher_account.h"
#include "practice/ui/new_identity_dialog.h"
#include "practice/ui/teacher_password_dialog.h"
#include "practice/ui/whole_text.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace kavo {

namespace {

constexpr int kMenuFormWidth = 3840;
constexpr int kMenuFormHeight = 4200;
constexpr int kMenuLeft = 240;
constexpr int kMenuWidth = 3360;
constexpr int kMenuButtonHeight = 450;
constexpr int kMenuButtonStep = 570;

}  // namespace

TeacherMenuWindow::TeacherMenuWindow(TeacherWindowSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::window)), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("F_inp5"));
    setWindowTitle(QString::fromUtf16(kTeacherMenuCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(ming_font(9));
    resize(twips(0, 0, kMenuFormWidth, kMenuFormHeight).size());
    build();
    refresh_name();
}

TeacherMenuWindow::~TeacherMenuWindow() = default;

void TeacherMenuWindow::build() {
    c_.L_name = new QLabel(QStringLiteral("登入者身份:"), this);
    c_.L_name->setObjectName(QStringLiteral("L_name"));
    c_.L_name->setGeometry(twips(kMenuLeft, 180, kMenuWidth, 300));

    // The lambda moves top on after each button, so the order of the calls is the order on screen:
    // 600, 1170, 1740, 2310, 2880. The hint then takes the 3450 that is left in top.
    int top = 600;
    auto button = [this, &top](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(twips(kMenuLeft, top, kMenuWidth, kMenuButtonHeight));
        top += kMenuButtonStep;
        return b;
    };
    c_.C_newID = button("C_newID", QStringLiteral("建立新身份"));
    c_.C_chgPW = button("C_chgPW", QStringLiteral("修改密碼"));
    c_.C_test = button("C_test", QStringLiteral("考試命題"));
    c_.C_view = button("C_view", QStringLiteral("查詢測驗成績"));
    c_.C_download = button("C_download", QStringLiteral("下載備份測驗資料"));

    c_.Label1 = new QLabel(QString::fromUtf16(kTeacherBackupHint), this);
    c_.Label1->setObjectName(QStringLiteral("Label1"));
    c_.Label1->setWordWrap(true);
    set_text_colour(*c_.Label1, 0xFF0000);
    c_.Label1->setGeometry(twips(kMenuLeft, top, kMenuWidth, 480));

    connect(c_.C_newID, &QPushButton::clicked, this, &TeacherMenuWindow::open_new_identity);
    connect(c_.C_chgPW, &QPushButton::clicked, this, &TeacherMenuWindow::open_password_change);
    connect(c_.C_test, &QPushButton::clicked, this, &TeacherMenuWindow::authoring_requested);
    connect(c_.C_view, &QPushButton::clicked, this, &TeacherMenuWindow::test_list_requested);
}

// Reads teacher_name from the shared exam record each time, so a call after a change is enough to
// bring the line up to date.
void TeacherMenuWindow::refresh_name() {
    show_whole(*c_.L_name, teacher_name_line(setup_.exam->teacher_name), ming_font(9));
}

void TeacherMenuWindow::open_new_identity() {
    // A second dialog would overwrite open_dialog_, and closeEvent could then no longer reach the
    // first.
    if (open_dialog_) return;
    auto* dialog = new NewIdentityDialog(setup_, this);
    // Connected before the dialog runs, so the name behind it changes as soon as the identity is
    // switched.
    connect(dialog, &NewIdentityDialog::identity_switched, this, &TeacherMenuWindow::refresh_name);
    run_modal(dialog);
}

void TeacherMenuWindow::open_password_change() {
    if (open_dialog_) return;
    run_modal(new TeacherPasswordDialog(setup_, this));
}

// Takes over the dialog, which must be created with new and have this window as its parent.
void TeacherMenuWindow::run_modal(QDialog* dialog) {
    // The menu, and the dialog with it, may go while the dialog is up.
    const QPointer<TeacherMenuWindow> self(this);
    open_dialog_ = dialog;
    dialog->exec();
    // If the menu has gone, its child dialog went with it and open_dialog_ no longer exists, so
    // there is nothing left to delete.
    if (!self) return;
    // Deleting the dialog also clears the QPointer, which lets the next one open.
    delete open_dialog_.data();
}

void TeacherMenuWindow::closeEvent(QCloseEvent* event) {
    // A dialog of the menu that is still up goes first, giving up its request.
    if (open_dialog_) open_dialog_->reject();
    QWidget::closeEvent(event);
    // A close that was refused emits nothing. The signal goes out while the window still exists,
    // since its deletion follows this handler.
    if (event->isAccepted()) emit closed();
}

}  // namespace kavo
