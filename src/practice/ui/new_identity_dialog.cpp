/*
 * Collects a name, an ID, a password typed twice and a tick box, and lets NewTeacherIdentity do
 * the creating through the dialog's page client and a notifier. The boxes are read by a callback,
 * not copied beforehand. The outcome decides what follows: the focus goes back to the password,
 * the dialog closes, or it stays open as it is. The dialog may be deleted while the request or
 * other events run, so create looks at a guarded pointer before it touches a member again.
 */
#include "practice/ui/new_identity_dialog.h"

#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kavo {

namespace {

constexpr int kIdentityFormWidth = 3720;
constexpr int kIdentityFormHeight = 2940;
constexpr int kIdentityRowHeight = 300;

}  // namespace

NewIdentityDialog::NewIdentityDialog(TeacherWindowSetup setup, QWidget* parent)
    : DialogFrame(parent, "F_inp6", QString::fromUtf16(kNewIdentityCaption), FormBorder::tool_window),
      setup_(std::move(setup)) {
    // Settled before identity_ is made, which takes the notifier by reference.
    Notifier* notifier = setup_.notifier;
    if (!notifier) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        notifier = own_notifier_.get();
    }
    // setup_.exam must not be null here. identity_ is declared last and so destroyed first, while
    // the client and the dialog's own notifier still exist.
    identity_ = std::make_unique<NewTeacherIdentity>(*setup_.exam, setup_.hosts, *notifier, &inet_);
    setFont(ming_font(9));
    setFixedSize(twips(0, 0, kIdentityFormWidth, kIdentityFormHeight).size());
    build();
}

NewIdentityDialog::~NewIdentityDialog() = default;

void NewIdentityDialog::build() {
    int top = 180;
    // Each row moves top on by 420: from 180 it stands at 1860 after four rows, and the button and
    // tick box are placed from there.
    auto row = [this, &top](const QString& text, const char* label_name, const char* box_name, QLabel*& label,
                            QLineEdit*& box) {
        label = new QLabel(text, this);
        label->setObjectName(QLatin1String(label_name));
        label->setGeometry(twips(120, top, 1080, kIdentityRowHeight));
        box = new QLineEdit(this);
        box->setObjectName(QLatin1String(box_name));
        box->setGeometry(twips(1260, top, 2280, kIdentityRowHeight));
        top += 420;
    };
    row(QStringLiteral("姓名"), "Label1", "T_name", c_.Label1, c_.T_name);
    row(QStringLiteral("ID"), "Label2", "T_id", c_.Label2, c_.T_id);
    row(QStringLiteral("密碼"), "Label3", "T_pass1", c_.Label3, c_.T_pass1);
    row(QStringLiteral("密碼確認"), "Label4", "T_pass2", c_.Label4, c_.T_pass2);
    c_.T_pass1->setEchoMode(QLineEdit::Password);
    c_.T_pass2->setEchoMode(QLineEdit::Password);

    c_.C_ok = new QPushButton(QStringLiteral("建立新身份"), this);
    c_.C_ok->setObjectName(QStringLiteral("C_ok"));
    c_.C_ok->setGeometry(twips(1260, top, 1440, 360));
    c_.Chk_chgID = new QCheckBox(QStringLiteral("建立後立即轉換新身份"), this);
    c_.Chk_chgID->setObjectName(QStringLiteral("Chk_chgID"));
    c_.Chk_chgID->setGeometry(twips(120, top + 540, 3420, kIdentityRowHeight));
    c_.Chk_chgID->setChecked(true);

    connect(c_.C_ok, &QPushButton::clicked, this, &NewIdentityDialog::create);
    enter_moves(c_.T_name, c_.T_id);
    enter_moves(c_.T_id, c_.T_pass1);
    enter_moves(c_.T_pass1, c_.T_pass2);
    on_enter(c_.T_pass2, [this] { create(); });
}

void NewIdentityDialog::create() {
    // The button stays enabled during a request, so a second click or Enter is turned away here.
    if (identity_->busy()) return;
    const QPointer<NewIdentityDialog> self(this);
    const TeacherOutcome got = identity_->create([this] {
        return NewIdentityBoxes{c_.T_name->text(), c_.T_id->text(), c_.T_pass1->text(), c_.T_pass2->text(),
                                c_.Chk_chgID->isChecked()};
    });
    if (!self) return;
    switch (got) {
    // Outcomes without a case of their own leave the dialog open with the boxes as typed.
    case TeacherOutcome::BoxesRefused: c_.T_pass1->setFocus(); return;
    case TeacherOutcome::Switched:
        emit identity_switched();
        // Receivers of the signal and the events run here may delete the dialog, hence the second
        // check before accept.
        QCoreApplication::processEvents();
        if (!self) return;
        accept();
        return;
    case TeacherOutcome::Done: accept(); return;
    default: return;
    }
}

// QDialog's accept and reject both end here, so a waiting request is given up whichever way the
// dialog closes.
void NewIdentityDialog::done(int result) {
    identity_->abandon();
    DialogFrame::done(result);
}

}  // namespace kavo
