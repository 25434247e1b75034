#pragma once
// F_inp10 "測驗成績查詢": one test's results, loaded once after the window shows. The summary
// lists a row a student; a click on a student shows that student's trades beside it.

#include "common/notifier.h"
#include "practice/exam_state.h"
#include "practice/test_results.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace kavo {

class ListingGrid;

struct TestResultsSetup {
    // Read when the window opens: teacher_id, test_id and test_name.
    ExamState* exam = nullptr;
    ExamHosts hosts;
    // Message boxes; the window's own when none is given.
    Notifier* notifier = nullptr;
};

struct TestResultsControls {
    QCheckBox* Check1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    ListingGrid* MSF1 = nullptr;
    ListingGrid* MSF2 = nullptr;
    QFrame* Picture2 = nullptr;
    QFrame* Picture1 = nullptr;
    QLabel* P_wait = nullptr;
    QTimer* Timer1 = nullptr;
};

class TestResultsWindow : public QWidget {
    Q_OBJECT
public:
    explicit TestResultsWindow(TestResultsSetup setup, QWidget* parent = nullptr);
    ~TestResultsWindow() override;

    const TestResultsControls& controls() const { return c_; }
    const TestResultsModel& model() const { return model_; }
    QString test_id() const { return test_id_; }

signals:
    // The results have been loaded and the summary filled.
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void load();
    void redraw_students();
    void redraw_trades();
    void click(int r);

    TestResultsSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    Notifier* notifier_;
    QString teacher_id_;
    QString test_id_;
    TestResultsControls c_;
    TestResultsModel model_;
    ServerPageClient client_;
    bool load_started_ = false;
};

// The one results window: opened over `parent`, or brought to the front, keeping its
// test, when it is open already.
TestResultsWindow* show_test_results(TestResultsSetup setup, QWidget* parent = nullptr);

}  // namespace kavo
