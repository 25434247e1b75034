#pragma once
// F_inp6 "建立新身份": a further teacher identity, made on both hosts; with 建立後立即轉換新身份
// ticked the program runs as the new teacher at once.

#include "marketdata/server_page.h"
#include "practice/teacher_account.h"
#include "practice/ui/teacher_window_setup.h"
#include "widgets/dialog_frame.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavo {

inline constexpr const char16_t* kNewIdentityCaption = u"建立新身份";

struct NewIdentityControls {
    QLabel* Label1 = nullptr;
    QLineEdit* T_name = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* T_id = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* T_pass1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* T_pass2 = nullptr;
    QPushButton* C_ok = nullptr;
    QCheckBox* Chk_chgID = nullptr;
};

class NewIdentityDialog : public DialogFrame {
    Q_OBJECT
public:
    explicit NewIdentityDialog(TeacherWindowSetup setup, QWidget* parent = nullptr);
    ~NewIdentityDialog() override;

    const NewIdentityControls& controls() const { return c_; }
    ServerPageClient& page_client() { return inet_; }
    // 建立新身份, as C_ok and Enter in T_pass2 run it.
    void create();

    // Closing gives up a waiting request.
    void done(int result) override;

signals:
    // The program now runs as the new identity: teacher_id and teacher_name are its own.
    void identity_switched();

private:
    void build();

    TeacherWindowSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    NewIdentityControls c_;
    ServerPageClient inet_;
    std::unique_ptr<NewTeacherIdentity> identity_;
};

}  // namespace kavo
