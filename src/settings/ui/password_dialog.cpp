#include "settings/ui/password_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavo {

PasswordWindow::PasswordWindow(QWidget* parent, const QString& stored_hash, const QString& hint, Notifier& notifier)
    : DialogFrame(parent, "F_password", QString::fromUtf16(kPasswordPromptCaption), FormBorder::fixed_dialog),
      check_(stored_hash) {
    auto* layout = new QVBoxLayout(this);
    QLineEdit* box = c_.T_password = new QLineEdit(this);
    box->setObjectName(QStringLiteral("T_password"));
    box->setEchoMode(QLineEdit::Password);
    box->setAlignment(Qt::AlignCenter);
    c_.C_hint = new QPushButton(QString::fromUtf16(kPasswordHintButton), this);
    c_.C_hint->setObjectName(QStringLiteral("C_hint"));
    c_.C_hint->setAutoDefault(false);
    layout->addWidget(box);
    layout->addWidget(c_.C_hint);

    on_enter(box, [this, box, &notifier] {
        switch (check_.enter(box->text())) {
        case PasswordCheck::Answer::Accepted:
            accept();
            return;
        case PasswordCheck::Answer::Wrong:
            notifier.message(QString::fromUtf16(kWrongPasswordMessage));
            break;
        case PasswordCheck::Answer::Locked:
            notifier.message(QString::fromUtf16(kWrongPasswordMessage));
            reject();
            return;
        }
        box->clear();
        box->setFocus();
    });
    QObject::connect(c_.C_hint, &QPushButton::clicked, this, [box, hint, &notifier] {
        notifier.message(hint);
        box->setFocus();
    });
}

bool ask_startup_password(QWidget* parent, const QString& stored_hash, const QString& hint, Notifier& notifier) {
    PasswordWindow dialog(parent, stored_hash, hint, notifier);
    dialog.exec();
    return !dialog.failed();
}

}  // namespace kavo
