#pragma once
// F_inp9 "查詢測驗成績": the tests the logged-in teacher has set, loaded once after the window
// shows. A click selects a test, 刪除此筆資料 deletes it on both hosts, a double click opens its
// results (F_inp10).

#include "common/asker.h"
#include "common/notifier.h"
#include "practice/exam_state.h"
#include "practice/teacher_tests.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace kavo {

class ListingGrid;
class TestResultsWindow;

inline constexpr const char16_t* kTestListCaption = u"查詢測驗成績";

struct TestListSetup {
    // teacher_id and teacher_name are read; a double click writes test_id and test_name.
    ExamState* exam = nullptr;
    ExamHosts hosts;
    // Message boxes; the window's own when none is given.
    Notifier* notifier = nullptr;
    // The deletion question; a question box over the window when none is given.
    Asker* asker = nullptr;
};

struct TestListControls {
    QLabel* L_name = nullptr;
    QPushButton* C_del = nullptr;
    ListingGrid* MSF1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* P_wait = nullptr;
    QTimer* Timer1 = nullptr;
};

class TestListWindow : public QWidget {
    Q_OBJECT
public:
    explicit TestListWindow(TestListSetup setup, QWidget* parent = nullptr);
    ~TestListWindow() override;

    const TestListControls& controls() const { return c_; }
    const TeacherTestList& list() const { return list_; }

signals:
    // The list has been loaded and the grid filled.
    void loaded();
    // A double click opened the results window, or brought it to the front.
    void results_shown(TestResultsWindow* window);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void load();
    void redraw();
    void click(int r);
    void open_results(int r);
    void delete_selected();

    TestListSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    Notifier* notifier_;
    std::unique_ptr<Asker> own_asker_;
    Asker* asker_;
    TestListControls c_;
    TeacherTestList list_;
    ServerPageClient client_;
    // The load and the deletion share it: one request at a time.
    bool busy_ = false;
    bool load_started_ = false;
};

// The one test list: opened over `parent`, or brought to the front when it is open already.
TestListWindow* show_test_list(TestListSetup setup, QWidget* parent = nullptr);

}  // namespace kavo
