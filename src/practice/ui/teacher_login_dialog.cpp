/*
 * Asks for an ID and a password and hands them to a TeacherLogin, which works through the dialog's
 * own page client. The outcome decides what follows: Done accepts the dialog, anything else leaves
 * it open for another try. The login may outlast the dialog, so log_in checks that it still exists
 * afterwards, and done gives up whatever is waiting. log_in_teacher wraps all this into one modal
 * call with a yes or no.
 */
#include "practice/ui/teacher_login_dialog.h"

#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kavo {

namespace {

constexpr int kLoginFormWidth = 3480;
constexpr int kLoginFormHeight = 1680;
constexpr int kLoginRowHeight = 300;

}  // namespace

TeacherLoginDialog::TeacherLoginDialog(TeacherWindowSetup setup, QWidget* parent)
    : DialogFrame(parent, "F_inp4", QString::fromUtf16(kTeacherLoginCaption), FormBorder::tool_window),
      setup_(std::move(setup)) {
    Notifier* notifier = setup_.notifier;
    if (!notifier) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        notifier = own_notifier_.get();
    }
    // The login is given the address of inet_, which is declared before login_ and so outlives it.
    // setup_.exam is dereferenced here and must not be null.
    login_ = std::make_unique<TeacherLogin>(*setup_.exam, setup_.hosts, *notifier, &inet_);
    setFont(ming_font(9));
    setFixedSize(twips(0, 0, kLoginFormWidth, kLoginFormHeight).size());
    build();
}

TeacherLoginDialog::~TeacherLoginDialog() = default;

void TeacherLoginDialog::build() {
    auto label = [this](const QString& text, const char* name, int top) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(twips(120, top, 960, kLoginRowHeight));
        return l;
    };
    auto box = [this](const char* name, int top) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setAlignment(Qt::AlignCenter);
        b->setGeometry(twips(1140, top, 2160, kLoginRowHeight));
        return b;
    };
    c_.Label1 = label(QStringLiteral("ID"), "Label1", 180);
    c_.T_id = box("T_id", 180);
    c_.Label2 = label(QStringLiteral("Password"), "Label2", 600);
    c_.T_pass = box("T_pass", 600);
    c_.T_pass->setEchoMode(QLineEdit::Password);
    c_.C_ok = new QPushButton(QStringLiteral("Log In"), this);
    c_.C_ok->setObjectName(QStringLiteral("C_ok"));
    c_.C_ok->setGeometry(twips(1140, 1080, 1200, 360));

    connect(c_.C_ok, &QPushButton::clicked, this, &TeacherLoginDialog::log_in);
    enter_moves(c_.T_id, c_.T_pass);
    on_enter(c_.T_pass, [this] { log_in(); });
}

void TeacherLoginDialog::log_in() {
    // Enter in T_pass comes here without going through C_ok, so disabling the button alone would
    // not stop a second login.
    if (login_->busy()) return;
    const QPointer<TeacherLoginDialog> self(this);
    c_.C_ok->setEnabled(false);
    // The boxes are passed as a function, so they are read when the login asks for them.
    const TeacherOutcome got = login_->log_in([this] { return TeacherLoginBoxes{c_.T_id->text(), c_.T_pass->text()}; });
    // The dialog may be gone by now, and its members with it; nothing below may run then.
    if (!self) return;
    if (got == TeacherOutcome::Done) {
        accept();
        return;
    }
    c_.C_ok->setEnabled(true);
}

// Accepting and rejecting both end here, so a request is dropped however the dialog closes.
void TeacherLoginDialog::done(int result) {
    login_->abandon();
    DialogFrame::done(result);
}

bool log_in_teacher(QWidget* parent, TeacherWindowSetup setup) {
    // The parent can delete the dialog while exec runs; the pointer is then null and the delete
    // does nothing.
    QPointer<TeacherLoginDialog> dialog = new TeacherLoginDialog(std::move(setup), parent);
    const bool in = dialog->exec() == QDialog::Accepted;
    delete dialog.data();
    return in;
}

}  // namespace kavo
