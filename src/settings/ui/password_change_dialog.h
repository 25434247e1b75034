#pragma once
// F_setpass "變更密碼": old password, new password twice and the hint; it stays open after a change.

#include "common/notifier.h"
#include "settings/password_change.h"
#include "widgets/dialog_frame.h"

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;

namespace kavo {

class PasswordChangeDialog : public DialogFrame {
    Q_OBJECT
public:
    PasswordChangeDialog(Settings& settings, std::function<Result<SettingsTable>()> table, Notifier& notifier,
                         QWidget* parent = nullptr);

    void c_ok_click();

    QLineEdit* password_box(int i) const { return pass_[size_t(i)]; }  // T_pass(i)
    QLineEdit* hint_box() const { return hint_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* exit_button() const { return exit_; }

private:
    Settings& settings_;
    std::function<Result<SettingsTable>()> table_;
    Notifier& notifier_;
    std::array<QLineEdit*, 3> pass_{};
    QLineEdit* hint_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* exit_ = nullptr;
};

}  // namespace kavo
