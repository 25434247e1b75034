/*
 * Asks for the start-up password in a modal dialog that blocks the caller until it closes. Enter
 * in the box hands the text to PasswordCheck, whose answer accepts, allows another try or ends the
 * dialog.
 */
#include "app/ui/password_dialog.h"

#include "app/password_lock.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavo {

bool ask_startup_password(QWidget* parent, const QString& stored_hash, const QString& hint, Notifier& notifier) {
    QDialog dialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setObjectName(QStringLiteral("F_password"));
    dialog.setWindowTitle(QString::fromUtf16(kPasswordPromptCaption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new QLineEdit(&dialog);
    box->setObjectName(QStringLiteral("T_password"));
    box->setEchoMode(QLineEdit::Password);
    box->setAlignment(Qt::AlignCenter);
    auto* hint_button = new QPushButton(QString::fromUtf16(kPasswordHintButton), &dialog);
    hint_button->setObjectName(QStringLiteral("C_hint"));
    // Otherwise Enter in the password box would also press this button, as a dialog makes an
    // auto-default button its default.
    hint_button->setAutoDefault(false);
    layout->addWidget(box);
    layout->addWidget(hint_button);

    PasswordCheck check(stored_hash);
    QObject::connect(box, &QLineEdit::returnPressed, &dialog, [&] {
        switch (check.enter(box->text())) {
        case PasswordCheck::Answer::Accepted:
            dialog.accept();
            return;
        case PasswordCheck::Answer::Wrong:
            notifier.message(QString::fromUtf16(kWrongPasswordMessage));
            break;
        case PasswordCheck::Answer::Locked:
            // The last wrong try gets the same message as the others, but the dialog closes.
            notifier.message(QString::fromUtf16(kWrongPasswordMessage));
            dialog.reject();
            return;
        }
        // Reached after a wrong try that leaves the dialog open: the box is emptied for the next
        // one.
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
