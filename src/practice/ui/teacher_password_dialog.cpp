/*
 * Takes the old password and the new one twice, and passes them to a TeacherPasswordChange that
 * works through the dialog's own page client. Its outcome steers the dialog: Done closes it,
 * BoxesRefused puts the cursor back in the first new-password box, and anything else leaves it
 * open as it is. The dialog can disappear while the change is waiting, so change checks for that
 * before going on, and done abandons a pending request.
 */
#include "practice/ui/teacher_password_dialog.h"

#include "practice/ui/whole_text.h"
#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kavo {

namespace {

constexpr int kPasswordFormWidth = 3720;
constexpr int kPasswordFormHeight = 2520;
constexpr int kPasswordRowHeight = 300;

}  // namespace

TeacherPasswordDialog::TeacherPasswordDialog(TeacherWindowSetup setup, QWidget* parent)
    : DialogFrame(parent, "F_inp7", QString::fromUtf16(kTeacherPasswordCaption), FormBorder::tool_window),
      setup_(std::move(setup)) {
    Notifier* notifier = setup_.notifier;
    if (!notifier) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        notifier = own_notifier_.get();
    }
    // Built before the widgets, whose handlers use it. It keeps to the notifier chosen above,
    // either the caller's or the one this dialog owns.
    change_ = std::make_unique<TeacherPasswordChange>(*setup_.exam, setup_.hosts, *notifier, &inet_);
    setFont(ming_font(9));
    setFixedSize(twips(0, 0, kPasswordFormWidth, kPasswordFormHeight).size());
    build();
}

TeacherPasswordDialog::~TeacherPasswordDialog() = default;

void TeacherPasswordDialog::build() {
    c_.L_name = new QLabel(this);
    c_.L_name->setObjectName(QStringLiteral("L_name"));
    c_.L_name->setGeometry(twips(120, 120, 3480, kPasswordRowHeight));
    show_whole(*c_.L_name, teacher_name_line(setup_.exam->teacher_name), ming_font(9));

    int top = 540;
    // Makes a caption and its box, hands both back through the reference parameters and moves top
    // down by 420. The rows land at 540, 960 and 1380, which leaves 1800 for placing the button at
    // 1860.
    auto row = [this, &top](const QString& text, const char* label_name, const char* box_name, QLabel*& label,
                            QLineEdit*& box) {
        label = new QLabel(text, this);
        label->setObjectName(QLatin1String(label_name));
        label->setGeometry(twips(120, top, 1080, kPasswordRowHeight));
        box = new QLineEdit(this);
        box->setObjectName(QLatin1String(box_name));
        box->setEchoMode(QLineEdit::Password);
        box->setGeometry(twips(1260, top, 2280, kPasswordRowHeight));
        top += 420;
    };
    row(QStringLiteral("原本密碼"), "Label3", "T_pass0", c_.Label3, c_.T_pass0);
    row(QStringLiteral("新密碼"), "Label4", "T_pass1", c_.Label4, c_.T_pass1);
    row(QStringLiteral("確認密碼"), "Label1", "T_pass2", c_.Label1, c_.T_pass2);

    c_.C_ok = new QPushButton(QStringLiteral("修改"), this);
    c_.C_ok->setObjectName(QStringLiteral("C_ok"));
    c_.C_ok->setGeometry(twips(1260, top + 60, 1200, 360));

    connect(c_.C_ok, &QPushButton::clicked, this, &TeacherPasswordDialog::change);
    // Enter goes from box to box, and in the last one it does the same as clicking C_ok.
    enter_moves(c_.T_pass0, c_.T_pass1);
    enter_moves(c_.T_pass1, c_.T_pass2);
    on_enter(c_.T_pass2, [this] { change(); });
}

void TeacherPasswordDialog::change() {
    // C_ok stays enabled during a request, so this test is what turns away a second click or
    // Enter.
    if (change_->busy()) return;
    const QPointer<TeacherPasswordDialog> self(this);
    const TeacherOutcome got = change_->change(
        [this] { return PasswordChangeBoxes{c_.T_pass0->text(), c_.T_pass1->text(), c_.T_pass2->text()}; });
    // Checked before the outcome is used, because both branches below touch the dialog.
    if (!self) return;
    if (got == TeacherOutcome::BoxesRefused) c_.T_pass1->setFocus();
    if (got == TeacherOutcome::Done) accept();
}

void TeacherPasswordDialog::done(int result) {
    // Runs for accept as well as for reject, and comes before the base class closes the dialog.
    change_->abandon();
    DialogFrame::done(result);
}

}  // namespace kavo
