/*
 * Turns the flat reply of a test's results into a trade list and one summary per run of records
 * with the same student number, then serves both to the grids. Grouping is a single pass in reply
 * order: a change of student or question closes a block, whose last points are added to that
 * student's performance. Students refer to their trades by a range of 1-based positions in the
 * shared trade list, so that list must keep its order. The model adds the selected row and builds
 * the grid texts on request.
 */
#include "practice/test_results.h"

#include "common/basic_number.h"

#include <climits>
#include <cmath>

namespace kavo {

namespace {

constexpr int kRecordCells = 12;

// A cell where a number belongs; one that is no number counts as 0.
float points_of(const QString& cell) {
    const std::optional<double> v = read_number(cell);
    if (!v) return 0;
    // A number that checked_single gives no value for counts as 0 too.
    return checked_single(*v).value_or(0);
}

int whole_size_of(const QString& cell) {
    const std::optional<double> v = read_number(cell);
    if (!v || !std::isfinite(*v)) return 0;
    // The sign is dropped, so a position of -3 has size 3. The range test below comes before the
    // cast, because converting a double too large for int is undefined.
    const double size = std::nearbyint(std::fabs(*v));
    return size <= double(INT_MAX) ? int(size) : 0;
}

// Numbers are shown without a sign on zero.
QString points_text(float v) { return single_text(v == 0 ? 0.0f : v); }

}  // namespace

PageCells fetch_test_results(const PageFetch& fetch, const ExamHosts& hosts, const QString& teacher_id,
                             const QString& test_id) {
    return fetch_from_hosts(fetch, hosts, QString::fromUtf16(kTestResultsPage),
                            {{QStringLiteral("id"), teacher_id}, {QStringLiteral("testid"), test_id}},
                            kExamListReplyCells);
}

// Only the first letter counts here and only the last in order_kind_text, so "BO" reads as 多單 and
// 預約委託. An unknown first letter gives a blank text.
QString operation_text(const QString& op) {
    if (op.startsWith(u'B')) return QStringLiteral("多單");
    if (op.startsWith(u'S')) return QStringLiteral("空單");
    if (op.startsWith(u'Z')) return QStringLiteral("平倉");
    if (op.startsWith(u'X')) return QStringLiteral("結束");
    return {};
}

QString order_kind_text(const QString& op) {
    return op.endsWith(u'O') ? QStringLiteral("預約委託") : QStringLiteral("市價交易");
}

TestResults group_test_results(const PageCells& reply) {
    TestResults out;
    if (reply.outcome == PageCells::Outcome::TooMany) {
        out.message = QString::fromUtf16(kResultsTooLongMessage);
        return out;
    }
    QString previous_question;
    float previous_points = 0;
    // The realised points of the question block being read: its last record's when it ends.
    float block_points = 0;
    auto close_block = [&] {
        // The first record also opens a block, when there is no student yet to credit.
        if (!out.students.isEmpty()) out.students.last().performance += block_points;
    };
    // The reader's last cell is the text after the table: it never starts a record.
    for (int first = 1; first <= reply.count() - (kRecordCells - 2); first += kRecordCells) {
        if (out.trades.size() == kResultTradeCapacity) {
            out.message = QString::fromUtf16(kResultsCutMessage);
            // Leaves only the loop, so the block in progress is still credited by the call after
            // it.
            break;
        }
        auto cell = [&](int n) { return reply.cell(first + n - 1); };
        const QString student = cell(1);
        const QString question = cell(3);
        const QString op = cell(8);
        const float points = points_of(cell(11));
        const int index = int(out.trades.size()) + 1;

        // Compared with the last student only: a number that comes back after another student's
        // records starts a second summary. This keeps first_trade to last_trade an unbroken range.
        const bool new_student = out.students.isEmpty() || out.students.last().student_no != student;
        // A new student opens a block even when the question is the same as the previous
        // student's.
        const bool new_block = new_student || question != previous_question;
        // Must come before the new student is appended, since close_block credits the last student
        // in the list.
        if (new_block) close_block();
        if (new_student) {
            StudentResult s;
            s.student_no = student;
            s.name = cell(2);
            s.first_trade = index;
            out.students.append(s);
        }

        ResultTrade t;
        t.question = question;
        t.date = cell(6);
        t.time = cell(7);
        t.operation = operation_text(op);
        t.kind = order_kind_text(op);
        t.price = cell(9);
        t.contracts = cell(10);
        t.position = cell(12);
        // Cell 11 is taken as a running total within the question. Totals of 0, 30 and 20 give 0,
        // 30 and -10 here, and the block adds its final 20 to the performance.
        t.question_points = new_block ? 0 : points - previous_points;
        out.trades.append(t);

        StudentResult& s = out.students.last();
        s.last_trade = index;
        // An X record ends up in the trade list and the student's range, but is not counted as a
        // trade.
        if (!op.startsWith(u'X')) ++s.trade_count;
        s.largest_position = std::max(s.largest_position, whole_size_of(cell(12)));
        block_points = points;
        previous_points = points;
        previous_question = question;
    }
    // The last block has no following record to close it.
    close_block();
    return out;
}

void TestResultsModel::take(TestResults results) {
    results_ = std::move(results);
    // A row number kept from the old results could point at another student or past the end.
    selected_ = 0;
}

QStringList TestResultsModel::student_row(int r) const {
    if (r < 1 || r > student_count()) return QStringList(6, QString());
    const StudentResult& s = results_.students[r - 1];
    return {QString::number(r), s.student_no, s.name, points_text(s.performance), QString::number(s.trade_count),
            QString::number(s.largest_position)};
}

void TestResultsModel::click(int r) {
    if (r >= 1 && r == selected_) {
        selected_ = 0;
        return;
    }
    selected_ = r >= 1 && r <= student_count() ? r : 0;
}

QList<QStringList> TestResultsModel::shown_trades() const {
    QList<QStringList> rows;
    if (selected_ < 1 || selected_ > student_count()) return rows;
    const StudentResult& s = results_.students[selected_ - 1];
    float cumulative = 0;
    for (int i = s.first_trade; i <= s.last_trade; ++i) {
        const ResultTrade& t = results_.trades[i - 1];
        // Runs on across questions: steps of 0, 30, -10 and then 0, 5 in the next question show 0,
        // 30, 20, 20, 25.
        cumulative += t.question_points;
        // The row number restarts at 1 for each student, although i is a position in the list of
        // everyone's trades.
        rows.append({QString::number(i - s.first_trade + 1), t.question, t.date, t.time, t.operation, t.kind, t.price,
                     t.contracts, points_text(t.question_points), points_text(cumulative), t.position});
    }
    return rows;
}

int TestResultsModel::trade_rows() const {
    if (selected_ < 1 || selected_ > student_count()) return kTradeGridRows;
    const StudentResult& s = results_.students[selected_ - 1];
    // Trades 4 to 20 need 17 rows; trades 4 to 6 need three and get the minimum of 12.
    return std::max(s.last_trade - s.first_trade + 1, kTradeGridRows);
}

}  // namespace kavo
