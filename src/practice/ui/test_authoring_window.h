#pragma once
// F_inp8 "考試命題系統": a teacher's test over TestAuthoringModel. Questions come from the
// practice settings dialog, are ordered in the grid MSF1, previewed in the main window and saved
// to both server bases under the confirmed test id. Nothing is kept when the window closes.

#include "common/notifier.h"
#include "practice/exam_pages.h"
#include "practice/exam_state.h"
#include "practice/practice_settings.h"
#include "practice/question_list.h"
#include "practice/ui/practice_settings_dialog.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace kavo {

inline constexpr const char16_t* kTestAuthoringCaption = u"考試命題系統";

struct TestAuthoringSetup {
    ExamState* exam = nullptr;
    ExamHosts hosts;
    // Message boxes; the window's own when none is given.
    Notifier* notifier = nullptr;
    // The program's practice settings, which the dialog and the preview fill.
    PracticeSettings* settings = nullptr;
    // The settings dialog's 查.
    std::function<QString()> pick_date;
    // The main window shows every bar of the scenario at once and frees its buttons again.
    std::function<void(const PracticeSettings&)> preview;
};

struct TestAuthoringControls {
    QLabel* L_name = nullptr;
    QLineEdit* T_testID = nullptr;
    QLineEdit* T_testPass = nullptr;
    QPushButton* C_ok = nullptr;
    QPushButton* C_add = nullptr;
    QPushButton* C_mod = nullptr;
    QPushButton* C_up = nullptr;
    QPushButton* C_down = nullptr;
    QPushButton* C_showK = nullptr;
    QPushButton* C_del = nullptr;
    QPlainTextEdit* T_desc = nullptr;
    QPushButton* C_save = nullptr;
    QLabel* L_save = nullptr;
    QTableWidget* MSF1 = nullptr;
};

class TestAuthoringWindow : public QWidget {
    Q_OBJECT
public:
    // Modeless and deleted when closed.
    explicit TestAuthoringWindow(TestAuthoringSetup setup, QWidget* parent = nullptr);
    ~TestAuthoringWindow() override;

    // Shown centred on the screen the first time, brought to the front after.
    void bring_to_front();

    const TestAuthoringControls& controls() const { return c_; }
    TestAuthoringModel& model() { return *model_; }
    const QuestionList& questions() const { return model_->list(); }

    // The buttons' actions.
    void confirm_test();
    void add_question();
    void modify_question();
    void move_up();
    void move_down();
    void delete_question();
    void show_question_bars();
    void save_questions();
    // MSF1's click on a row (0 is the header).
    void grid_clicked(int row);

    void redraw_question_grid();

private:
    void build();
    void lay_out_question_grid();
    PracticeSettingsDialogSetup dialog_setup(bool kept) const;

    TestAuthoringSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    Notifier* notifier_;
    PracticeSettings own_settings_;
    std::unique_ptr<TestAuthoringModel> model_;
    TestAuthoringControls c_;
    bool placed_ = false;
};

}  // namespace kavo
