#pragma once
// F_inp4 "教師身份驗證": the teacher's ID and password, checked by the server. A login that the
// server accepts sets exam_state "5" and closes the window; a refused one leaves it open.

#include "marketdata/server_page.h"
#include "practice/teacher_account.h"
#include "practice/ui/teacher_window_setup.h"
#include "widgets/dialog_frame.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavo {

inline constexpr const char16_t* kTeacherLoginCaption = u"教師身份驗證";

struct TeacherLoginControls {
    QLabel* Label1 = nullptr;
    QLineEdit* T_id = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* T_pass = nullptr;
    QPushButton* C_ok = nullptr;
};

class TeacherLoginDialog : public DialogFrame {
    Q_OBJECT
public:
    explicit TeacherLoginDialog(TeacherWindowSetup setup, QWidget* parent = nullptr);
    ~TeacherLoginDialog() override;

    const TeacherLoginControls& controls() const { return c_; }
    // Inet1, the window's own request.
    ServerPageClient& page_client() { return inet_; }
    // Log In, as C_ok and Enter in T_pass run it.
    void log_in();

    // Closing gives up a waiting login.
    void done(int result) override;

private:
    void build();

    TeacherWindowSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    TeacherLoginControls c_;
    ServerPageClient inet_;
    std::unique_ptr<TeacherLogin> login_;
};

// Shows F_inp4 modally over `parent`; true when the server let the teacher in (exam_state is
// then "5"). The caller empties exam_state and teacher_name before.
bool log_in_teacher(QWidget* parent, TeacherWindowSetup setup);

}  // namespace kavo
