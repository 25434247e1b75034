#pragma once
// The teacher's account on the vendor's server: the login (test72.asp), a further teacher
// identity (test73.asp) and the change of password (test74.asp). Each operation belongs to one
// window, sends one request at a time on that window's page client and waits for it; closing
// the window meanwhile abandons the operation without a change. Passwords are only ever sent.

#include "common/notifier.h"
#include "marketdata/server_page.h"
#include "practice/exam_pages.h"
#include "practice/exam_state.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kavo {

inline constexpr const char16_t* kTeacherBlankMessage = u"欄位不可空白!!";
inline constexpr const char16_t* kTeacherRefusedMessage = u"驗證失敗!!";
inline constexpr const char16_t* kIdentityMismatchMessage = u"密碼與確認密碼不同!!";
inline constexpr const char16_t* kIdentityFailedMessage = u"註冊失敗!!";
inline constexpr const char16_t* kNewPasswordMismatchMessage = u"新密碼與確認密碼不同!!";
inline constexpr const char16_t* kTeacherPasswordChangedMessage = u"變更成功!!";
inline constexpr const char16_t* kPasswordChangeFailedMessage = u"變更失敗!!";

inline constexpr const char16_t* kTeacherLoginPage = u"test72.asp";
inline constexpr const char16_t* kNewIdentityPage = u"test73.asp";
inline constexpr const char16_t* kPasswordChangePage = u"test74.asp";

// The name line of the teacher windows: "登入者身份: " and the name.
QString teacher_name_line(const QString& teacher_name);

// The login reply's role codes that let a teacher in, exactly as written: teacher or administrator.
bool is_teacher_role(const QString& role_code);

// A host's answer to a change: "ok" exactly (the cells come trimmed).
bool is_change_done(const QString& first_cell);

enum class TeacherOutcome : uint8_t {
    Done,          // logged in, or made or changed on both hosts
    Switched,      // the new identity is made and the program now runs as it
    Refused,       // the server did not agree (or did not answer): its message was shown
    BoxesRefused,  // the boxes were refused before anything went out: its message was shown
    Busy,          // an operation of this window still waits: nothing was done
    Abandoned,     // the window closed during a wait: nothing changed
};

// What every operation shares: its window's page client, the hosts, the exam values and the
// message boxes.
class TeacherPageOperation {
public:
    // `client` is the window's own; without one the operation holds one.
    TeacherPageOperation(ExamState& exam, ExamHosts hosts, Notifier& notifier, ServerPageClient* client = nullptr);
    virtual ~TeacherPageOperation();
    TeacherPageOperation(const TeacherPageOperation&) = delete;
    TeacherPageOperation& operator=(const TeacherPageOperation&) = delete;

    // True while an operation runs or the client waits.
    bool busy() const;
    // The window is closing: the waiting request is given up and the operation ends as
    // Abandoned, with no exam value changed after this.
    void abandon();
    ServerPageClient& client() { return *client_; }
    // Cell 1 of the last reply read; empty after a failed request.
    const QString& first_cell() const { return first_cell_; }

protected:
    // Marks the operation running for its lifetime; resets nothing when the operation is gone.
    class Running {
    public:
        explicit Running(TeacherPageOperation& op);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        TeacherPageOperation& op_;
        std::shared_ptr<bool> alive_;
    };

    // The page's cells, or nothing when the operation was abandoned or destroyed during the
    // wait: then touch nothing of the operation.
    std::optional<PageCells> request(const QString& base, const char16_t* page, const QList<QueryKey>& keys);
    // Lets pending events run; false when the operation was abandoned or destroyed meanwhile.
    bool settle();
    // Cell 1 of a reply that was read; empty when the request failed.
    void take_first_cell(const PageCells& got);

    ExamState& exam_;
    ExamHosts hosts_;
    Notifier& notifier_;
    QString first_cell_;

private:
    std::unique_ptr<ServerPageClient> own_client_;
    ServerPageClient* client_;
    bool running_ = false;
    bool abandoned_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

struct TeacherLoginBoxes {
    QString id;    // T_id
    QString pass;  // T_pass
};

// The login: test72.asp on the host the main window's quote source names (server_base2 unless
// it is 主機1), the other host only after a failed request.
class TeacherLogin : public TeacherPageOperation {
public:
    using TeacherPageOperation::TeacherPageOperation;

    // `boxes` reads the window's boxes, before each request. Done: exam_state "5" and
    // teacher_id; teacher_name is cell 2 of every reply read, whatever its role code.
    TeacherOutcome log_in(const std::function<TeacherLoginBoxes()>& boxes);
};

struct NewIdentityBoxes {
    QString name;   // T_name
    QString id;     // T_id
    QString pass1;  // T_pass1
    QString pass2;  // T_pass2
    bool switch_identity = false;  // Chk_chgID
};

// A further teacher identity: test73.asp on server_base1, then on server_base2 once the first
// has made it.
class NewTeacherIdentity : public TeacherPageOperation {
public:
    using TeacherPageOperation::TeacherPageOperation;

    // Done or Switched: exam_state "6"; Switched: teacher_id and teacher_name are the new
    // identity's.
    TeacherOutcome create(const std::function<NewIdentityBoxes()>& boxes);
};

struct PasswordChangeBoxes {
    QString pass0;  // T_pass0
    QString pass1;  // T_pass1
    QString pass2;  // T_pass2
};

// The logged-in teacher's new password: test74.asp on server_base1, then on server_base2.
class TeacherPasswordChange : public TeacherPageOperation {
public:
    using TeacherPageOperation::TeacherPageOperation;

    // Done: exam_state "7", after "變更成功!!" was shown.
    TeacherOutcome change(const std::function<PasswordChangeBoxes()>& boxes);
};

}  // namespace kavo
