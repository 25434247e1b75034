#pragma once
// A student's examination without its widgets: the student's registration, the test's questions,
// the questions already answered on the server, and the run of the remaining questions one after
// another through the main window. The run is a state machine: start() runs the first remaining
// question, and question_ended() the next one once the question's panel has closed.

#include "common/notifier.h"
#include "marketdata/server_page.h"
#include "practice/exam_host.h"
#include "practice/exam_pages.h"
#include "practice/exam_state.h"
#include "practice/practice_settings.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kavo {

inline constexpr const char16_t* kStudentExamCaption = u"學生受測系統";
inline constexpr const char16_t* kNoStudentIdMessage = u"學號不可為空白";
inline constexpr const char16_t* kNoTestIdMessage = u"測驗代號不可為空白";
inline constexpr const char16_t* kNoTestMessage = u"查無測驗資料";
inline constexpr const char16_t* kTestCompletedMessage = u"此學生已完成此測驗，不可重複做答";
inline constexpr const char16_t* kExamOverMessage = u"測驗結束";
inline constexpr const char16_t* kTooManyQuestionsMessage = u"本次測驗超過 50 題，只載入前 50 題";
// A reply of more cells than a page holds: a test of hundreds of questions.
inline constexpr const char16_t* kTestTooLargeMessage = u"本次測驗題數過多（遠超過本視窗可載入的 50 題），無法載入";
// %1: the question number.
inline constexpr const char16_t* kExamQuestionStopMessage = u"試題%1的設定有誤，測驗中止";

inline constexpr const char16_t* kExamTitleDesign = u"--------------------考試題目--------------------";

inline constexpr int kExamQuestionCapacity = 50;
inline constexpr uint32_t kQuestionOpenRgb = 0x000000;
inline constexpr uint32_t kQuestionDoneRgb = 0x008000;

inline constexpr double kStudentExamWidth = 6315;
inline constexpr double kStudentExamHeight = 3765;

struct StudentExamSetup {
    // The program's exam values; the host's when not given.
    ExamState* exam = nullptr;
    ExamHost* host = nullptr;
    ExamHosts hosts;
    // Message boxes; the window's own when not given (the model needs one).
    Notifier* notifier = nullptr;
    // The random dates of the questions; the clock's when not given.
    QDate today;
    Fractions fractions;
};

// The boxes as typed.
struct StudentBoxes {
    QString stu_id;
    QString stu_name;
    QString stu_maj;
    QString stu_gra;
    QString stu_cla;
    QString test_id;
    QString test_pass;
};

// What the training site knows of a student number.
struct StudentDetails {
    QString name;
    QString department;
    QString year;
    QString klass;
    bool operator==(const StudentDetails&) const = default;
};

struct QuestionLabel {
    QString text;
    uint32_t rgb = kQuestionOpenRgb;
    bool operator==(const QuestionLabel&) const = default;
};

// A question the server holds records of, by its newest record.
struct AnsweredQuestion {
    int question = 0;
    float points = 0;
    bool operator==(const AnsweredQuestion&) const = default;
};

class StudentExam : public QObject {
    Q_OBJECT
public:
    StudentExam(StudentExamSetup setup, Notifier& notifier, QObject* parent = nullptr);
    // A running examination stops as a failed question does, without a word to the window.
    ~StudentExam() override;

    // The training site's record of the student; nothing when it has none, or a request waits.
    std::optional<StudentDetails> look_up_student(const QString& id);
    // 輸入確認.
    void confirm(const StudentBoxes& boxes);
    // 開始測驗.
    void start();
    // What 輸入確認 takes of the test77.asp reply (the questions, the title, the count and the
    // labels) and then of the test81.asp reply (the answered questions and the score).
    void read_test(const PageCells& test);
    void read_answered(const PageCells& records);
    // The running question's panel has closed with these points.
    void question_ended(float question_score);

    bool busy() const { return client_.busy() || loading_; }
    bool ok_enabled() const { return ok_enabled_; }
    bool test_enabled() const { return test_enabled_; }
    bool running() const { return running_; }

    const std::array<QuestionLabel, kExamQuestionCapacity>& labels() const { return labels_; }
    const QString& title_text() const { return title_; }
    const QString& count_text() const { return count_text_; }
    const QString& score_text() const { return score_text_; }
    double width_twips() const { return width_; }
    // Nothing until a large test widens the window.
    std::optional<double> left_twips() const { return left_; }

    const std::vector<ExamQuestion>& questions() const { return questions_; }
    const std::vector<AnsweredQuestion>& answered() const { return answered_; }
    int resume_order_seq() const { return resume_oseq_; }
    float total() const { return total_; }
    // The question whose panel is open; 0 for none.
    int current_question() const { return current_; }

signals:
    // Anything shown has changed.
    void changed();
    // The window comes to the front before its closing message.
    void focus_wanted();

private:
    std::optional<PageCells> request(const QString& address);
    bool tell(const QString& text);
    void load(const StudentBoxes& boxes);
    void mark_done(int question, float points);
    void show_score();
    void run_next();
    void stop();
    void finish();
    ExamState& exam();

    StudentExamSetup setup_;
    ExamState own_exam_;  // without the program's
    Notifier& notifier_;
    ServerPageClient client_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    bool loading_ = false;
    bool ok_enabled_ = true;
    bool test_enabled_ = false;
    bool running_ = false;

    std::array<QuestionLabel, kExamQuestionCapacity> labels_{};
    QString title_;
    QString count_text_;
    QString score_text_;
    double width_ = kStudentExamWidth;
    std::optional<double> left_;

    std::vector<ExamQuestion> questions_;
    std::vector<AnsweredQuestion> answered_;
    int resume_oseq_ = 0;
    float total_ = 0;
    int next_ = 0;     // the next question to run
    int current_ = 0;  // the question whose panel is open
};

}  // namespace kavo
