#pragma once
// F_inp7 "修改密碼": the logged-in teacher's new password, changed on both hosts.

#include "marketdata/server_page.h"
#include "practice/teacher_account.h"
#include "practice/ui/teacher_window_setup.h"
#include "widgets/dialog_frame.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavo {

inline constexpr const char16_t* kTeacherPasswordCaption = u"修改密碼";

struct TeacherPasswordControls {
    QLabel* L_name = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* T_pass0 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* T_pass1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* T_pass2 = nullptr;
    QPushButton* C_ok = nullptr;
};

class TeacherPasswordDialog : public DialogFrame {
    Q_OBJECT
public:
    explicit TeacherPasswordDialog(TeacherWindowSetup setup, QWidget* parent = nullptr);
    ~TeacherPasswordDialog() override;

    const TeacherPasswordControls& controls() const { return c_; }
    ServerPageClient& page_client() { return inet_; }
    // 修改, as C_ok and Enter in T_pass2 run it.
    void change();

    // Closing gives up a waiting request.
    void done(int result) override;

private:
    void build();

    TeacherWindowSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    TeacherPasswordControls c_;
    ServerPageClient inet_;
    std::unique_ptr<TeacherPasswordChange> change_;
};

}  // namespace kavo
