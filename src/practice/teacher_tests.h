#pragma once
// The tests a teacher has set, as the vendor's servers keep them: the list the teacher picks a
// test from (test82.asp), and the deletion of a test on both servers (test83.asp).

#include "practice/exam_pages.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>

namespace kavo {

inline constexpr const char16_t* kTeacherTestsPage = u"test82.asp";
inline constexpr const char16_t* kDeleteTestPage = u"test83.asp";

// One request of an exam page, as the window sends it through its own client. The window's
// fetch stops touching anything once the window is gone, so a sequence of requests may go on
// calling it safely.
// `capacity`: the cells the reply is read to (request_page_cells).
using PageFetch = std::function<PageCells(const QString& address, int capacity)>;

// `page` at base1; at base2 only when base1 brought no cell at all (the request failed).
PageCells fetch_from_hosts(const PageFetch& fetch, const ExamHosts& hosts, const QString& page,
                           const QList<QueryKey>& keys, int capacity);

struct TeacherTestEntry {
    QString test_id;
    QString password;
    QString name;
    QString question_count;
    QString created;
};

inline constexpr int kTeacherTestCapacity = 500;
// The lists of a teacher's tests and of a test's results read their replies this far, so that a
// list longer than its window holds is cut rather than lost whole.
inline constexpr int kExamListReplyCells = 40000;
inline constexpr int kTestListDataRows = 18;

inline constexpr const char16_t* kTestListCutMessage = u"測驗超過 500 筆，只列出前 500 筆。";
inline constexpr const char16_t* kTestListTooLongMessage = u"測驗資料過多，無法列出。";

PageCells fetch_teacher_tests(const PageFetch& fetch, const ExamHosts& hosts, const QString& teacher_id);

// The test on base1, then on base2, whatever base1 answered; true only when both requests were
// answered.
bool delete_test_on_hosts(const PageFetch& fetch, const ExamHosts& hosts, const QString& teacher_id,
                          const QString& test_id);
QString test_not_deleted_message(const QString& test_id);

// F_inp9's list and its selection. Rows count from 1; 0 is no row.
class TeacherTestList {
public:
    // The reply's tests replace the list, five cells a test; the text to tell the teacher when
    // the reply did not fit, else empty.
    QString take(const PageCells& reply);

    const QList<TeacherTestEntry>& entries() const { return entries_; }
    int count() const { return int(entries_.size()); }
    int selected() const { return selected_; }
    // The grid's data rows: one a test, never fewer than 18.
    int grid_rows() const { return std::max(count(), kTestListDataRows); }
    // The six texts of grid row r; blank past the list.
    QStringList row_texts(int r) const;
    // Row r's test, empty past the list.
    TeacherTestEntry entry(int r) const;

    // A click on the selected row releases it; any other row is selected, a blank one selects
    // nothing.
    void click(int r);
    QString delete_question() const;
    // Row r leaves the list; the selection keeps its number (now the test that followed), and
    // none is left when that number falls past the list.
    void remove(int r);

private:
    QList<TeacherTestEntry> entries_;
    int selected_ = 0;
};

}  // namespace kavo
