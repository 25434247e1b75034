#pragma once
// F_inp11 "學生受測系統": the student's boxes, 輸入確認 and 開始測驗 over the StudentExam beside
// it, and one label per question of the loaded test. Modeless; it deletes itself when closed,
// which stops a running examination.

#include "common/notifier.h"
#include "practice/student_exam.h"

#include <QWidget>
#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavo {

struct StudentExamControls {
    QLineEdit* T_stuID = nullptr;
    QLineEdit* T_stuName = nullptr;
    QLineEdit* T_stuMaj = nullptr;
    QLineEdit* T_stuGra = nullptr;
    QLineEdit* T_stuCla = nullptr;
    QLineEdit* T_testID = nullptr;
    QLineEdit* T_testPass = nullptr;
    QPushButton* C_ok = nullptr;
    QPushButton* C_test = nullptr;
    QLabel* L_title = nullptr;
    QLabel* L_testn = nullptr;
    std::array<QLabel*, kExamQuestionCapacity> L_test{};
    QLabel* L_score = nullptr;
};

class StudentExamWindow : public QWidget {
    Q_OBJECT
public:
    explicit StudentExamWindow(StudentExamSetup setup, QWidget* parent = nullptr);
    ~StudentExamWindow() override;

    const StudentExamControls& controls() const { return c_; }
    StudentExam& model() { return *model_; }
    // The running question's panel has closed with these points: the next question, or the end.
    void question_ended(float question_score);
    // The boxes as typed.
    StudentBoxes boxes() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void show_model();
    void look_up();

    std::unique_ptr<Notifier> own_notifier_;
    std::unique_ptr<StudentExam> model_;
    StudentExamControls c_;
    bool placed_ = false;
};

}  // namespace kavo
