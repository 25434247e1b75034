#pragma once
// A teacher's test as it is being set: the ordered questions with the grid's texts and selection,
// and the test's confirmation (test75.asp) and saving (test76.asp) on both server bases.

#include "common/notifier.h"
#include "common/result.h"
#include "marketdata/server_page.h"
#include "practice/exam_pages.h"
#include "practice/exam_state.h"
#include "practice/practice_settings.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kavo {

inline constexpr int kQuestionCapacity = 100;
inline constexpr int kQuestionGridColumns = 12;
// Blank rows the grid shows below a short list, the header row aside.
inline constexpr int kQuestionGridMinRows = 20;
inline constexpr uint32_t kQuestionSelectionRgb = 0xBEE6FA;  // red 190, green 230, blue 250

inline constexpr const char16_t* kTestConfirmedMessage = u"測驗代號確認!";
inline constexpr const char16_t* kTestRefusedMessage = u"測驗建立失敗!";
inline constexpr const char16_t* kSaveDoneMessage = u"儲存完畢";
inline constexpr const char16_t* kQuestionListFullMessage = u"考題已達 100 題上限，無法再新增考題!!";
inline constexpr const char16_t* kBadQuestionMessage = u"考題資料有誤!!";
inline constexpr const char16_t* kBadSeqMessage = u"考題序號不在 1 到 100 之間，未載入: ";
inline constexpr const char16_t* kPartQuestionMessage = u"最後一題的資料不完整，未載入!!";
// A reply of more cells than the window holds: a test of hundreds of questions.
inline constexpr const char16_t* kTooManyCellsMessage = u"此測驗的考題過多（遠超過本視窗可處理的 100 題），未能讀取!!";
inline constexpr const char16_t* kSaveFailedMessage = u"下列考題未能儲存:";

// The grid's column heads and widths in twips.
const std::array<QString, kQuestionGridColumns>& question_grid_heads();
const std::array<int, kQuestionGridColumns>& question_grid_widths();

// A question as stored from the settings after the dialog; its seq stays empty, the row is its
// number.
ExamQuestion question_from_settings(const PracticeSettings& settings);

// The settings the dialog opens with to change a question. Unlike settings_from_question, which
// prepares a question to run (a drawn date for "隨機", the letter form, the examination's own
// values for a switched-off rule), this gives back what the teacher set: "隨機" stays, a date
// shows as the digits the date box takes, and a switched-off rule shows the dialog's defaults.
// A number field that does not convert refuses the question (kBadQuestionMessage).
Result<PracticeSettings> settings_for_authoring(const ExamQuestion& question);

// The grid's columns 1 to 11 for a question.
std::array<QString, kQuestionGridColumns - 1> question_display_texts(const ExamQuestion& question);

// The questions in rows 1 to count() and the selected row, 0 for none; the selection may lie past
// the list after a deletion and then selects nothing.
class QuestionList {
public:
    int count() const { return count_; }
    int selected() const { return selected_; }
    // The selected row when it names a question, else 0.
    int selected_question() const { return selected_ >= 1 && selected_ <= count_ ? selected_ : 0; }
    // Row 1 to count(); seq holds the row number.
    ExamQuestion question(int row) const;

    // A new last row; refused with kQuestionListFullMessage when the list is full.
    Status add(const ExamQuestion& question);
    // Row 1 to count(); false for another row.
    bool replace(int row, const ExamQuestion& question);

    // The selected question changes place with its neighbour and the selection follows it.
    bool move_up();
    bool move_down();
    // The rows below move up and the selection keeps its number: the next question, or none
    // after the last.
    bool remove_selected();
    // A click on grid row r: the highlighted row is deselected; any other row is selected when it
    // holds a question, and a row below the list deselects.
    void click(int row);

    // Emptied, the selection keeping its number.
    void clear();
    // A loaded question goes into the row its seq names (1 to 100), and the count becomes that row.
    bool load(int row, const ExamQuestion& question);

    // The grid: the header row and max(count, 20) rows; row r's twelve texts (blank past the list).
    int grid_rows() const;
    std::array<QString, kQuestionGridColumns> grid_row(int row) const;
    // The row in the selection colour, 0 for none.
    int highlighted_row() const { return selected_question(); }

private:
    std::array<ExamQuestion, kQuestionCapacity> rows_{};
    int count_ = 0;
    int selected_ = 0;
};

// The settings of a question's preview: the current ones with its date, time, product and bar
// counts. Nothing without a selected question or for a "隨機" date; kBadQuestionMessage when its
// bar counts do not convert.
std::optional<Result<PracticeSettings>> preview_settings(const QuestionList& list, const PracticeSettings& current);

struct TestAuthoringModelSetup {
    ExamState* exam = nullptr;
    ExamHosts hosts;
    Notifier* notifier = nullptr;
    // A reply replaced the list; told before the confirmation's message, with the description.
    std::function<void(const QString& description)> questions_loaded;
};

// The window's requests on its own connection, one at a time.
class TestAuthoringModel {
public:
    explicit TestAuthoringModel(TestAuthoringModelSetup setup);
    ~TestAuthoringModel();
    TestAuthoringModel(const TestAuthoringModel&) = delete;
    TestAuthoringModel& operator=(const TestAuthoringModel&) = delete;

    QuestionList& list() { return list_; }
    const QuestionList& list() const { return list_; }
    // A confirmation or a save is under way: another one does nothing.
    bool busy() const { return busy_; }

    const QString& confirmed_test_id() const { return confirmed_test_id_; }
    bool confirmed() const { return confirmed_; }

    struct Confirmation {
        bool confirmed = false;
        // The reply carried questions: the list was replaced and `description` is the test's.
        bool loaded = false;
        QString description;
    };
    // test75.asp on base 1 and then base 2. Nothing while busy or when the model went during a
    // wait.
    std::optional<Confirmation> confirm(const QString& test_id, const QString& password);

    // test76.asp for every question on base 1 and then base 2, the description with the last;
    // `progress` hears the status line before each question and an empty one at the end. False
    // while busy or when the model went during a wait.
    bool save(const QString& description, const std::function<void(const QString&)>& progress);

    // The questions of the test75.asp reply that confirm() uses replace the list; a seq outside 1
    // to 100 and a question the reply cuts short are told.
    void read_questions(const PageCells& reply);

private:
    PageCells request_test(const QString& base, const QString& test_id, const QString& password);

    TestAuthoringModelSetup setup_;
    ServerPageClient client_;
    QuestionList list_;
    bool confirmed_ = false;
    QString confirmed_test_id_;
    QString confirmed_password_;
    bool busy_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The saving's status line before question i of n.
QString save_progress_text(int i, int n);

// The keys of test76.asp for question `row` of `count`, NoCache and dmp aside.
QList<QueryKey> save_question_keys(const QString& teacher_id, const QString& test_id, int row, int count,
                                   const ExamQuestion& question, const QString& description);

}  // namespace kavo
