#pragma once

#include "common/notifier.h"
#include "settings/password_lock.h"
#include "widgets/dialog_frame.h"

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

namespace kavo {

struct PasswordControls {
    QLineEdit* T_password = nullptr;
    QPushButton* C_hint = nullptr;
};

// F_password: Enter in the box tries what was typed; 密碼提示 tells the hint.
class PasswordWindow : public DialogFrame {
    Q_OBJECT
public:
    PasswordWindow(QWidget* parent, const QString& stored_hash, const QString& hint, Notifier& notifier);
    const PasswordControls& controls() const { return c_; }
    bool failed() const { return check_.failed(); }

private:
    PasswordControls c_;
    PasswordCheck check_;
};

// Shows the start-up password prompt modally; true when the right password was entered.
bool ask_startup_password(QWidget* parent, const QString& stored_hash, const QString& hint, Notifier& notifier);

}  // namespace kavo
