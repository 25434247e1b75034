#pragma once
// F_inp5 "教師管理功能": the logged-in teacher's menu. It opens the identity and password windows
// itself, modally; the authoring window and the test list it asks of the main window.

#include "practice/ui/teacher_window_setup.h"

#include <QPointer>
#include <QWidget>

class QDialog;
class QLabel;
class QPushButton;

namespace kavo {

inline constexpr const char16_t* kTeacherMenuCaption = u"教師管理功能";
inline constexpr const char16_t* kTeacherBackupHint = u"請定期下載測驗資料，以確保資料安全。";

struct TeacherMenuControls {
    QLabel* L_name = nullptr;
    QPushButton* C_newID = nullptr;
    QPushButton* C_chgPW = nullptr;
    QPushButton* C_test = nullptr;
    QPushButton* C_view = nullptr;
    QPushButton* C_download = nullptr;
    QLabel* Label1 = nullptr;
};

class TeacherMenuWindow : public QWidget {
    Q_OBJECT
public:
    // Deleted when closed.
    explicit TeacherMenuWindow(TeacherWindowSetup setup, QWidget* parent = nullptr);
    ~TeacherMenuWindow() override;

    const TeacherMenuControls& controls() const { return c_; }
    // L_name again from teacher_name.
    void refresh_name();
    // F_inp6 and F_inp7, shown modally; they return when closed.
    void open_new_identity();
    void open_password_change();

signals:
    // 考試命題: the main window shows the authoring window.
    void authoring_requested();
    // 查詢測驗成績: the main window shows the teacher's test list.
    void test_list_requested();
    // The menu has closed (practice_menu_shown is off).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void run_modal(QDialog* dialog);

    TeacherWindowSetup setup_;
    TeacherMenuControls c_;
    QPointer<QDialog> open_dialog_;
};

}  // namespace kavo
