#pragma once
// The results of one test (test84.asp): the trade records the students' sessions reported, each
// with the student's name, grouped into one summary a student and the trades behind it.

#include "practice/teacher_tests.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace kavo {

inline constexpr const char16_t* kTestResultsPage = u"test84.asp";

inline constexpr int kResultTradeCapacity = 500;
inline constexpr int kStudentResultCapacity = 500;
inline constexpr int kStudentGridRows = 22;
inline constexpr int kTradeGridRows = 12;

inline constexpr const char16_t* kResultsCutMessage = u"成績資料超過 500 筆，只列出前 500 筆。";
inline constexpr const char16_t* kResultsTooLongMessage = u"成績資料過多，無法列出。";

PageCells fetch_test_results(const PageFetch& fetch, const ExamHosts& hosts, const QString& teacher_id,
                             const QString& test_id);

// The texts of a record's operation code.
QString operation_text(const QString& op);
QString order_kind_text(const QString& op);

// One record as the trade grid shows it; the texts as the reply gave them.
struct ResultTrade {
    QString question;
    QString date;
    QString time;
    QString operation;
    QString kind;
    QString price;
    QString contracts;
    QString position;
    // The points this order realised within its question.
    float question_points = 0;
};

struct StudentResult {
    QString student_no;
    QString name;
    // The final realised points of every question the student answered, summed.
    float performance = 0;
    int trade_count = 0;
    int largest_position = 0;
    // The student's first and last trade, counted from 1.
    int first_trade = 0;
    int last_trade = 0;
};

struct TestResults {
    QList<ResultTrade> trades;
    QList<StudentResult> students;
    // What to tell the teacher when the reply did not fit, else empty.
    QString message;
};

// Twelve cells a record. Realised points and positions that are not numbers count as 0; the
// record stays.
TestResults group_test_results(const PageCells& reply);

// F_inp10's results and the student selected in its summary (rows from 1, 0 for none).
class TestResultsModel {
public:
    void take(TestResults results);

    const TestResults& results() const { return results_; }
    int student_count() const { return int(results_.students.size()); }
    int selected() const { return selected_; }
    int summary_rows() const { return std::max(student_count(), kStudentGridRows); }
    // The six texts of summary row r; blank past the students.
    QStringList student_row(int r) const;

    // The same rule as the test list: the selected row releases, a blank row selects nothing.
    void click(int r);

    // The selected student's trades, eleven texts a row, the cumulative performance summed from
    // the student's first trade; none without a selected student.
    QList<QStringList> shown_trades() const;
    int trade_rows() const;

private:
    TestResults results_;
    int selected_ = 0;
};

}  // namespace kavo
