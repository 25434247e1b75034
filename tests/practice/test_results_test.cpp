// A teacher's tests and a test's results as the exam pages return them: the keys and hosts asked,
// the five and twelve cells a row, the selection, the deletion on both hosts, and the grouping of
// the trade records into students with their performance and trades.
#include "practice/teacher_tests.h"
#include "practice/test_results.h"

#include "support/loopback_http_server.h"
#include "support/qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

namespace kavo {
namespace test_results_test {

// A reply as the reader gives it: the cells, then the text after the table.
PageCells reply_of(QStringList cells) {
    // The blank added here stands for the text after the table, so n table cells reach the code
    // under test as n + 1. The row-count tests below rely on that surplus cell.
    cells << QString();
    return {PageCells::Outcome::Cells, cells};
}

// Builds a one-row table, encoded as Big5. The row length of the tests or records plays no part
// here: the reader sees a flat run of cells, and the code under test divides it. Cells go in
// unescaped, so they must hold no markup characters such as < or &.
QByteArray table_page(const QStringList& cells) {
    QString html = QStringLiteral("<html><table><tr>");
    for (const QString& c : cells) html += QStringLiteral("<td>") + c + QStringLiteral("</td>");
    html += QStringLiteral("</tr></table></html>");
    return CodePage::big5().encode(html).value();
}

// Five cells a test: id, password, name, question count and date, numbered from 1. Callers cut the
// list with mid() when they need an incomplete last test, so the cell order and the count of five
// must match what TeacherTestList::take expects.
QStringList test_cells(int count) {
    QStringList cells;
    for (int i = 1; i <= count; ++i)
        cells << QStringLiteral("T%1").arg(i) << QStringLiteral("p%1").arg(i) << QStringLiteral("name %1").arg(i)
              << QStringLiteral("5") << QStringLiteral("2024/3/%1").arg(i);
    return cells;
}

// Two hosts on one loopback server: h1/ and h2/.
class ExamPagesTest : public ::testing::Test {
protected:
    ExamPagesTest() {
        hosts.base1 = server.base() + "h1/";
        hosts.base2 = server.base() + "h2/";
    }
    // The returned function captures the fixture and uses its client and code page when called, so
    // it must not outlive the test. The address comes from the caller, so tests may change the
    // hosts freely between calls.
    PageFetch fetch() {
        return [this](const QString& address, int capacity) {
            return request_page_cells(client, hosts.code_page, address, capacity);
        };
    }
    // The requests without their random keys.
    QStringList asked() const {
        QStringList out;
        // The random part begins at NoCache, so the cut leaves the path and the fixed parameters.
        // A request without that key would make indexOf return -1, and left(-1) keeps the whole
        // string, so it would still show up in a comparison.
        for (const QString& r : server.requests) out << r.left(r.indexOf("&NoCache="));
        return out;
    }

    // Declared before the client, so it is destroyed after it: members go in reverse order.
    LoopbackHttpServer server;
    ServerPageClient client;
    ExamHosts hosts;
};

// The second host is a fallback for a failed request, not for an empty result. An error status and
// a missing page both lead to base2; a page that merely lacks a table does not.
TEST_F(ExamPagesTest, TeacherTestsAskBase2OnlyWhenBase1BringsNoCell) {
    struct Case {
        const char* name;
        // With nullopt nothing is served under h1, which differs from serving an error page.
        std::optional<FixturePage> base1;
        QStringList expected_asked;
        int tests;
    };
    const QByteArray two = table_page(test_cells(2));
    const Case cases[] = {
        {"base1 answers", FixturePage::ok(two), {"h1/test82.asp?id=t%2001"}, 2},
        {"base1 fails", FixturePage::error(500), {"h1/test82.asp?id=t%2001", "h2/test82.asp?id=t%2001"}, 2},
        {"base1 has no page", std::nullopt, {"h1/test82.asp?id=t%2001", "h2/test82.asp?id=t%2001"}, 2},
        // A page without a table is a reply: one cell, no test, and base2 is not asked.
        {"base1 has no table", FixturePage::ok("<html>none</html>"), {"h1/test82.asp?id=t%2001"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server, because a page served for one case would still answer in
        // the next and the recorded requests would add up.
        LoopbackHttpServer fresh;
        hosts.base1 = fresh.base() + "h1/";
        hosts.base2 = fresh.base() + "h2/";
        if (c.base1) fresh.serve("h1/test82.asp", *c.base1);
        fresh.serve("h2/test82.asp", FixturePage::ok(two));
        TeacherTestList list;
        // The id holds a space on purpose: "t 01" must arrive as t%2001. The empty string returned
        // by take means there is nothing to tell the user, even where base1 failed.
        EXPECT_EQ(list.take(fetch_teacher_tests(fetch(), hosts, "t 01")), QString());
        EXPECT_EQ(list.count(), c.tests);
        QStringList got;
        for (const QString& r : fresh.requests) {
            // The keys differ from run to run, so only their presence can be checked; the
            // comparison below works on the part before them.
            EXPECT_TRUE(r.contains("&NoCache=") && r.contains("&dmp=")) << r.toStdString();
            got << r.left(r.indexOf("&NoCache="));
        }
        EXPECT_EQ(got, c.expected_asked);
    }
}

// Two refused connections are not reported: take returns no message and the list is empty. The
// grid still keeps its minimum of 18 rows.
TEST_F(ExamPagesTest, TeacherTestsFromNeitherHostLeaveAnEmptyList) {
    hosts.base1 = LoopbackHttpServer::refused_base();
    hosts.base2 = LoopbackHttpServer::refused_base();
    TeacherTestList list;
    EXPECT_EQ(list.take(fetch_teacher_tests(fetch(), hosts, "t01")), QString());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.grid_rows(), 18);
}

TEST(TeacherTestList, TakesFiveCellsATestAndNeverStartsOneWithTheTrailingCell) {
    struct Case {
        int cells;  // the reply's table cells, the trailing cell not counted
        int tests;
    };
    // With the trailing cell, 8 table cells arrive as 9: one test of five, and four left over that
    // make no second one. 15 arrive as 16, where the surplus cell must not open a fourth test.
    for (const Case c : {Case{0, 0}, Case{3, 0}, Case{5, 1}, Case{8, 1}, Case{15, 3}, Case{18, 3}}) {
        SCOPED_TRACE(c.cells);
        TeacherTestList list;
        EXPECT_EQ(list.take(reply_of(test_cells(4).mid(0, c.cells))), QString());
        EXPECT_EQ(list.count(), c.tests);
    }
    TeacherTestList list;
    (void)list.take(reply_of(test_cells(25)));
    ASSERT_EQ(list.count(), 25);
    EXPECT_EQ(list.grid_rows(), 25);
    // The first text is the row number, followed by the test's five cells. Rows count from 1.
    EXPECT_EQ(list.row_texts(25), QStringList({"25", "T25", "p25", "name 25", "5", "2024/3/25"}));
    // One row past the end gives six blank texts instead of failing, which lets a grid ask for
    // rows below the list.
    EXPECT_EQ(list.row_texts(26), QStringList(6, QString()));
}

TEST(TeacherTestList, ALongerListIsCutAndAReplyBeyondTheReaderIsRefused) {
    TeacherTestList list;
    // 501 tests exceed the limit by one: the first 500 stay and the message tells of the cut.
    // Entries count from 1, so entry(500) is the last one kept.
    EXPECT_EQ(list.take(reply_of(test_cells(501))), QString::fromUtf16(kTestListCutMessage));
    EXPECT_EQ(list.count(), 500);
    EXPECT_EQ(list.entry(500).test_id, "T500");

    (void)list.take(reply_of(test_cells(3)));
    // A refused reply also clears what was there. The three tests loaded just before make this
    // visible; with an empty list the count of 0 would prove nothing.
    EXPECT_EQ(list.take({PageCells::Outcome::TooMany, {}}), QString::fromUtf16(kTestListTooLongMessage));
    EXPECT_EQ(list.count(), 0);
}

// Selection is a single row number, 0 for none. A second click on the same row releases it, and a
// click on a row without a test releases whatever was selected.
TEST(TeacherTestList, AClickSelectsOrReleases) {
    struct Case {
        const char* name;
        QList<int> clicks;
        int selected;
    };
    const Case cases[] = {
        {"a row", {2}, 2},
        {"the selected row again", {2, 2}, 0},
        {"another row", {2, 4}, 4},
        {"a blank row below the list", {2, 20}, 0},
        {"a row after a release", {2, 2, 3}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeacherTestList list;
        (void)list.take(reply_of(test_cells(5)));
        // The list holds five tests, so a click on row 20 lands below it.
        for (int r : c.clicks) list.click(r);
        EXPECT_EQ(list.selected(), c.selected);
    }
}

TEST(TeacherTestList, RemovingARowKeepsItsNumberSelected) {
    TeacherTestList list;
    (void)list.take(reply_of(test_cells(5)));
    list.click(3);
    EXPECT_EQ(list.delete_question(), u("確定刪除第3筆資料?"));
    // Removing T3 moves T4 and T5 up. The selection is kept as a number, so row 3 stays selected
    // but now means T4; a second deletion without a new click would concern T4.
    list.remove(3);
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.selected(), 3);
    EXPECT_EQ(list.entry(3).test_id, "T4");
    EXPECT_EQ(list.row_texts(3)[0], "3");

    // The last test gone, nothing is selected, and the question names no row.
    list.click(4);
    // Row 4 was the last of four. With three tests left, the number 4 points at nothing and falls
    // back to 0.
    list.remove(4);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.selected(), 0);
    EXPECT_EQ(list.delete_question(), u("確定刪除第0筆資料?"));
}

// The second host is asked even when the first has failed, so the requests are the same in every
// case here; only the result differs. One host's success is not enough for true.
TEST_F(ExamPagesTest, DeletionAsksBothHostsAndHoldsOnlyWhenBothAnswered) {
    struct Case {
        const char* name;
        bool base1_up;
        bool base2_up;
        bool deleted;
    };
    for (const Case c : {Case{"both", true, true, true}, Case{"base1 fails", false, true, false},
                         Case{"base2 fails", true, false, false}}) {
        SCOPED_TRACE(c.name);
        // The server is shared by the cases, so its log is emptied before each one; serving a path
        // again sets its page for the new case.
        server.requests.clear();
        server.serve("h1/test83.asp", c.base1_up ? FixturePage::ok("ok") : FixturePage::error(503));
        server.serve("h2/test83.asp", c.base2_up ? FixturePage::ok("ok") : FixturePage::error(503));
        EXPECT_EQ(delete_test_on_hosts(fetch(), hosts, "t01", "T 3"), c.deleted);
        EXPECT_EQ(asked(), QStringList({"h1/test83.asp?id=t01&testid=T%203", "h2/test83.asp?id=t01&testid=T%203"}));
    }
}

// One record of test84.asp: student, name, question, two unused cells, date, time, op, price,
// contracts, realised points, position.
QStringList record(const QString& student, const QString& question, const QString& op, const QString& points,
                   const QString& position, const QString& price = "9000") {
    return {student, student + "-name", question, "x", "y", "1130105", "0905", op, price, "1", points, position};
}

// Two questions. In the first a long position opened with B is closed by S at 15 points; in the
// second a short one opened with S is closed by Z at -5. The points are running totals within a
// question, and X repeats the final total.
QStringList worked_example(const QString& student = "s1") {
    return record(student, "1", "B", "0", "1") + record(student, "1", "S", "15", "0") +
           record(student, "1", "X", "15", "0") + record(student, "2", "S", "0", "-1") +
           record(student, "2", "Z", "-5", "0") + record(student, "2", "X", "-5", "0");
}

QStringList column(const QList<QStringList>& rows, int c) {
    QStringList out;
    for (const QStringList& r : rows) out << r[c];
    return out;
}

TEST(TestResults, TheWorkedExample) {
    TestResultsModel model;
    model.take(group_test_results(reply_of(worked_example())));
    ASSERT_EQ(model.student_count(), 1);
    // Performance adds up each question's final points: 15 + (-5) = 10. Of the six records the two
    // X ones are not counted as trades, which leaves 4. The largest position is 1, the sign
    // ignored.
    EXPECT_EQ(model.student_row(1), QStringList({"1", "s1", "s1-name", "10", "4", "1"}));
    EXPECT_TRUE(model.shown_trades().isEmpty());

    model.click(1);
    const QList<QStringList> rows = model.shown_trades();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(column(rows, 0), QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(column(rows, 4), QStringList({u("多單"), u("空單"), u("結束"), u("空單"), u("平倉"), u("結束")}));
    // The cells carry running totals, and this column shows the change since the previous record
    // of the same question: 0, 15 - 0 = 15, 15 - 15 = 0, then afresh for question 2: 0, -5, 0.
    EXPECT_EQ(column(rows, 8), QStringList({"0", "15", "0", "0", "-5", "0"}));
    // The sum of the changes so far, carried across questions: 15 stays through the opening of
    // question 2 and drops to 10 at its close.
    EXPECT_EQ(column(rows, 9), QStringList({"0", "15", "15", "15", "10", "10"}));
    EXPECT_EQ(rows[3], QStringList({"4", "2", "1130105", "0905", u("空單"), u("市價交易"), "9000", "1", "0", "15", "-1"}));
    // The grid keeps at least 12 rows although the student has only six records.
    EXPECT_EQ(model.trade_rows(), 12);
}

TEST(TestResults, StudentsAreRunsOfConsecutiveRecords) {
    // A, B, A: the server must list a student's records together, or the student counts twice.
    const TestResults r = group_test_results(
        reply_of(record("A", "1", "B", "0", "2") + record("B", "1", "S", "0", "-3") + record("A", "1", "Z", "7", "0")));
    ASSERT_EQ(r.students.size(), 3);
    QStringList order;
    for (const StudentResult& s : r.students) order << s.student_no;
    EXPECT_EQ(order, QStringList({"A", "B", "A"}));
    // The position was -3: size counts, not direction.
    EXPECT_EQ(r.students[1].largest_position, 3);
    // First and last trade are 1-based positions in the whole trade list, so the single record of
    // B is 2 to 2.
    EXPECT_EQ(r.students[1].first_trade, 2);
    EXPECT_EQ(r.students[1].last_trade, 2);
    EXPECT_EQ(r.students[2].performance, 7);
    // The first record of a run has nothing to be compared with, so its change is 0 even though
    // its total of 7 counts in full as performance.
    EXPECT_EQ(r.trades[2].question_points, 0);
}

// Both students use question 3, so a comparison by question number alone would measure B's first
// record against A's last: 20 - 12.5 = 7.5. The change of student must reset it.
TEST(TestResults, AStudentStartsAtZeroOnTheQuestionThePreviousOneEndedOn) {
    TestResultsModel model;
    model.take(group_test_results(
        reply_of(record("A", "3", "B", "0", "1") + record("A", "3", "S", "12.5", "0") +
                 record("B", "3", "S", "20", "-1") + record("B", "3", "Z", "26.5", "0"))));
    ASSERT_EQ(model.student_count(), 2);
    EXPECT_EQ(model.student_row(2), QStringList({"2", "B", "B-name", "26.5", "2", "1"}));
    model.click(2);
    const QList<QStringList> rows = model.shown_trades();
    // B opens at 20, which shows as 0, and closes at 26.5, a change of 6.5. The performance above
    // takes the final total, 26.5, not the sum of the changes.
    EXPECT_EQ(column(rows, 8), QStringList({"0", "6.5"}));
    EXPECT_EQ(column(rows, 9), QStringList({"0", "6.5"}));
    EXPECT_EQ(column(rows, 0), QStringList({"1", "2"}));
}

// A trailing O changes the kind of order but not the operation. An unknown or empty code gives a
// blank operation and still counts as a market order.
TEST(TestResults, OperationAndKindTexts) {
    struct Case {
        const char* op;
        const char* operation;
        const char* kind;
    };
    const Case cases[] = {{"B", "多單", "市價交易"}, {"BO", "多單", "預約委託"}, {"S", "空單", "市價交易"},
                          {"SO", "空單", "預約委託"}, {"Z", "平倉", "市價交易"}, {"X", "結束", "市價交易"},
                          {"Q", "", "市價交易"},     {"", "", "市價交易"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        EXPECT_EQ(operation_text(c.op), u(c.operation));
        EXPECT_EQ(order_kind_text(c.op), u(c.kind));
    }
    // The closing record is no trade.
    const TestResults r = group_test_results(
        reply_of(record("A", "1", "BO", "0", "1") + record("A", "1", "Z", "3", "0") + record("A", "1", "X", "3", "0")));
    ASSERT_EQ(r.students.size(), 1);
    EXPECT_EQ(r.students[0].trade_count, 2);
    EXPECT_EQ(r.trades[0].kind, u("預約委託"));
}

TEST(TestResults, TwelveCellsARecordAndNeverOneFromTheTrailingCell) {
    const QStringList three = worked_example().mid(0, 36);
    struct Case {
        int cells;
        int records;
    };
    // The third record starts at cell 25. With 33 table cells and the trailing one there are 34,
    // two short of 36, so only two records result. An incomplete record is dropped without a
    // message.
    for (const Case c : {Case{0, 0}, Case{9, 0}, Case{12, 1}, Case{33, 2}, Case{36, 3}}) {
        SCOPED_TRACE(c.cells);
        const TestResults r = group_test_results(reply_of(three.mid(0, c.cells)));
        EXPECT_EQ(r.trades.size(), c.records);
        EXPECT_EQ(r.message, QString());
    }
    // The record whose last cell is the text after the table is taken, its position blank.
    const TestResults short_one = group_test_results(reply_of(three.mid(0, 35)));
    ASSERT_EQ(short_one.trades.size(), 3);
    EXPECT_EQ(short_one.trades[2].position, QString());
}

TEST(TestResults, AReplyWithoutRecordsHasNoStudent) {
    // Two ways to have no record: a default reply, and one that holds only the trailing cell. Both
    // leave the minimum grids of 22 and 12 rows, and a click on row 1 selects nobody.
    for (const PageCells& reply : {PageCells{}, reply_of({})}) {
        TestResultsModel model;
        model.take(group_test_results(reply));
        EXPECT_EQ(model.student_count(), 0);
        EXPECT_EQ(model.summary_rows(), 22);
        model.click(1);
        EXPECT_EQ(model.selected(), 0);
        EXPECT_EQ(model.trade_rows(), 12);
        EXPECT_EQ(model.results().message, QString());
    }
}

TEST(TestResults, CellsThatAreNoNumbersCountAsZero) {
    const TestResults r = group_test_results(
        reply_of(record("A", "1", "B", "0", "2") + record("A", "1", "S", "abc", "-x") + record("A", "1", "X", "4", "1e99")));
    ASSERT_EQ(r.trades.size(), 3);
    // "abc" reads as 0, so the change from 0 is 0, and the next total of 4 is a change of 4. The
    // position text stays as received, while "-x" and "1e99" both leave the largest position at 2.
    EXPECT_EQ(r.trades[1].question_points, 0);
    EXPECT_EQ(r.trades[1].position, "-x");
    EXPECT_EQ(r.trades[2].question_points, 4);
    EXPECT_EQ(r.students[0].performance, 4);
    EXPECT_EQ(r.students[0].largest_position, 2);
}

TEST(TestResults, MoreRecordsThanTheTableHoldsAreCut) {
    QStringList cells;
    // The points equal the index, so they show which record came last: A has indexes 0 to 299, B
    // 300 to 500. The cut drops index 500, and B's performance is therefore 499.
    for (int i = 0; i < 501; ++i) cells += record(i < 300 ? "A" : "B", "1", "B", QString::number(i), "1");
    const TestResults r = group_test_results(reply_of(cells));
    EXPECT_EQ(r.trades.size(), 500);
    EXPECT_EQ(r.message, QString::fromUtf16(kResultsCutMessage));
    ASSERT_EQ(r.students.size(), 2);
    EXPECT_EQ(r.students[1].last_trade, 500);
    EXPECT_EQ(r.students[1].performance, 499);

    EXPECT_EQ(group_test_results({PageCells::Outcome::TooMany, {}}).message, QString::fromUtf16(kResultsTooLongMessage));
}

TEST(TestResults, TheTradeGridGrowsWithTheStudentsTrades) {
    QStringList cells;
    for (int i = 0; i < 30; ++i) cells += record("A", "1", "B", "0", "1");
    cells += record("B", "1", "B", "0", "1") + record("B", "1", "S", "0", "0") + record("B", "1", "X", "0", "0");
    TestResultsModel model;
    model.take(group_test_results(reply_of(cells)));
    model.click(1);
    EXPECT_EQ(model.trade_rows(), 30);
    model.click(2);
    // The grid shrinks again: after A's 30 rows, B's three records bring it back to the minimum of
    // 12.
    EXPECT_EQ(model.trade_rows(), 12);
    EXPECT_EQ(model.shown_trades().size(), 3);
    model.click(2);
    EXPECT_EQ(model.selected(), 0);
    EXPECT_TRUE(model.shown_trades().isEmpty());
    model.click(2);
    // Only two students exist, so row 7 is blank and releases the selection made just before.
    model.click(7);
    EXPECT_EQ(model.selected(), 0);
}

TEST_F(ExamPagesTest, ResultsAskBase2OnlyAfterAFailedBase1) {
    // Nothing is served under h1 yet, so the first request fails and the second host supplies the
    // records.
    server.serve("h2/test84.asp", FixturePage::ok(table_page(worked_example())));
    const TestResults r = group_test_results(fetch_test_results(fetch(), hosts, "t01", "T7"));
    EXPECT_EQ(asked(), QStringList({"h1/test84.asp?id=t01&testid=T7", "h2/test84.asp?id=t01&testid=T7"}));
    ASSERT_EQ(r.students.size(), 1);
    EXPECT_EQ(r.students[0].performance, 10);

    server.requests.clear();
    server.serve("h1/test84.asp", FixturePage::ok(table_page(worked_example())));
    (void)fetch_test_results(fetch(), hosts, "t01", "T7");
    EXPECT_EQ(asked(), QStringList({"h1/test84.asp?id=t01&testid=T7"}));
}

}  // namespace test_results_test
}  // namespace kavo
