/*
 * Runs the start-up password prompt as a modal dialog that lives on the stack. Each Enter in the
 * box is one try, judged by a single PasswordCheck: a right entry accepts the dialog, a wrong one
 * asks again and a locked one ends it.
 */
#include "settings/ui/password_dialog.h"

#include "settings/password_lock.h"
#include "widgets/dialog_frame.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavo {

bool ask_startup_password(QWidget* parent, const QString& stored_hash, const QString& hint, Notifier& notifier) {
    DialogFrame dialog(parent, "F_password", QString::fromUtf16(kPasswordPromptCaption), FormBorder::fixed_dialog);
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new QLineEdit(&dialog);
    box->setObjectName(QStringLiteral("T_password"));
    box->setEchoMode(QLineEdit::Password);
    box->setAlignment(Qt::AlignCenter);
    auto* hint_button = new QPushButton(QString::fromUtf16(kPasswordHintButton), &dialog);
    hint_button->setObjectName(QStringLiteral("C_hint"));
    hint_button->setAutoDefault(false);
    layout->addWidget(box);
    layout->addWidget(hint_button);

    // One object serves all tries, so it can tell Wrong from Locked. The handlers hold it by
    // reference, which works because exec returns before it goes out of scope.
    PasswordCheck check(stored_hash);
    dialog.on_enter(box, [&] {
        switch (check.enter(box->text())) {
        case PasswordCheck::Answer::Accepted:
            dialog.accept();
            return;
        case PasswordCheck::Answer::Wrong:
            notifier.message(QString::fromUtf16(kWrongPasswordMessage));
            break;
        case PasswordCheck::Answer::Locked:
            notifier.message(QString::fromUtf16(kWrongPasswordMessage));
            dialog.reject();
            return;
        }
        // Reached after Wrong only; the other answers have returned.
        box->clear();
        box->setFocus();
    });
    QObject::connect(hint_button, &QPushButton::clicked, &dialog, [&] {
        notifier.message(hint);
        box->setFocus();
    });
    dialog.exec();
    return !check.failed();
}

}  // namespace kavo
