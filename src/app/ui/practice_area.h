#pragma once
// 交易訓練 on the chart: the practice menu P_test1, the settings dialog F_inp3, the session that
// replays a scenario on the chart, its control panel F_test_ctrl, and the examination's report
// sender Timer15 with a page client of its own.

#include "app/main_context.h"
#include "practice/exam_host.h"
#include "practice/exam_pages.h"
#include "practice/practice_reports.h"
#include "practice/practice_session.h"
#include "practice/ui/practice_panel.h"
#include "practice/ui/student_exam_window.h"
#include "practice/ui/teacher_menu_window.h"
#include "practice/ui/test_list_window.h"
#include "practice/ui/test_results_window.h"
#include "practice/ui/test_authoring_window.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace kavo {

class ChartArea;
class ChartToolsArea;
class OnlineArea;
class SettingsArea;
class StrategyArea;

inline constexpr const char16_t* kPracticeMenuHeading = u"評 量 系 統";

// The practice menu's buttons.
struct PracticeMenuControls {
    QFrame* P_test1 = nullptr;
    QPushButton* C_test10 = nullptr;    // 交易訓練系統
    QPushButton* C_teacher = nullptr;   // 教師命題系統
    QPushButton* C_test20 = nullptr;    // 學生受驗系統
    QPushButton* C_cancle00 = nullptr;  // X
};

class PracticeArea : public QObject {
public:
    struct Parts {
        ChartToolsArea& tools;  // L_proc and the debug panel
        StrategyArea& strategy;
        SettingsArea& settings;  // the quote source
        OnlineArea& online;
        QListWidget& order_list;  // List_ord
    };
    PracticeArea(MainContext& context, ChartArea& chart, QWidget& window, Parts parts);
    ~PracticeArea() override;

    // Stage two: 交易訓練 and 跳下一K may be pressed.
    void enable_buttons();
    // P_test1's and P_test's left edges by the window's width.
    void place_menu(double left_twips);
    void place_banner(double left_twips);

    // C_test: the menu opens, or closes when it is open.
    void toggle_menu();
    // 交易訓練系統: F_inp3, then the scenario it set.
    void open_practice();
    // test2: a session for the settings the examination has put in place.
    ScenarioOutcome start_question();
    // 教師命題系統: F_inp4, then the teacher menu F_inp5 after a login.
    void open_teacher();
    // The menu's 考試命題: the one F_inp8.
    void open_authoring();
    // The menu's 查詢測驗成績: the one F_inp9, which opens the results F_inp10.
    void open_test_list();
    // 學生受驗系統: the one F_inp11.
    void open_student_exam();
    // F_inp8's preview: every bar of a question's scenario, no panel, the controls given back.
    void preview_question(const PracticeSettings& settings);

    const PracticeMenuControls& menu() const { return menu_; }
    bool practice_menu_shown() const { return practice_menu_shown_; }
    PracticeSession& session() { return *session_; }
    PracticePanelWindow* panel() const { return panel_; }
    TeacherMenuWindow* teacher_menu() const { return teacher_menu_; }
    TestAuthoringWindow* authoring_window() const { return authoring_; }
    TestListWindow* test_list_window() const { return test_list_; }
    TestResultsWindow* results_window() const { return results_; }
    StudentExamWindow* student_window() const { return student_; }
    PracticeReportQueue& reports() { return reports_; }
    QTimer& report_timer() { return report_timer_; }  // Timer15

    // The examination's values: while exam_running is on, every order is reported as its
    // student's.
    ExamState& exam() { return context_.exam; }
    // F_inp3's 查; the calendar when not set (tests answer it themselves).
    std::function<QString()> pick_date;
    // What the exam windows are handed: the hosts, Opt6 and the main window's side of a
    // student's examination.
    ExamHosts exam_hosts();
    ExamHost& exam_host();
    QLabel* question_banner() const { return banner_label_; }  // L_test on P_test

private:
    class Window;
    class Sender;
    class Examination;
    void build_menu();
    void build_banner();
    void close_menu();
    void send_reports();
    void open_panel();

    MainContext& context_;
    ChartArea& chart_;
    QWidget& window_;
    Parts parts_;
    PracticeMenuControls menu_;
    bool practice_menu_shown_ = false;
    std::unique_ptr<Window> session_window_;
    std::unique_ptr<PracticeSession> session_;
    QPointer<PracticePanelWindow> panel_;
    QPointer<TeacherMenuWindow> teacher_menu_;
    QPointer<TestAuthoringWindow> authoring_;
    QPointer<TestListWindow> test_list_;
    QPointer<TestResultsWindow> results_;
    QPointer<StudentExamWindow> student_;
    bool previewing_ = false;
    QFrame* banner_ = nullptr;  // P_test
    QLabel* banner_label_ = nullptr;
    std::unique_ptr<Examination> examination_;
    bool placement_told_ = false;
    std::unique_ptr<ServerPageClient> report_client_;
    std::unique_ptr<Sender> sender_;
    PracticeReportQueue reports_;
    QTimer report_timer_;  // Timer15
};

// After a practice scenario the chart's bars are the product's again, from ts5, before they are
// added to; a failure is told.
void restore_product_bars(MainContext& context, ChartArea& chart);

}  // namespace kavo
