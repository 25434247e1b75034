/*
 * Fetches a teacher's tests, deletes a test on the hosts and keeps the list with its selected row.
 * Reading and deleting treat the two hosts differently: a read falls back to the second host only
 * when the first request fails, while a deletion goes to both. TeacherTestList turns the flat
 * cells of a reply into entries, and its row numbers count from 1, so each access to entries_
 * subtracts one.
 */
#include "practice/teacher_tests.h"

namespace kavo {

PageCells fetch_from_hosts(const PageFetch& fetch, const ExamHosts& hosts, const QString& page,
                           const QList<QueryKey>& keys, int capacity) {
    PageCells got = fetch(exam_page_address(hosts.base1, page, keys), capacity);
    // A reply with too many cells is not a failure and is returned as it is, without asking base2.
    if (got.outcome == PageCells::Outcome::Failed) got = fetch(exam_page_address(hosts.base2, page, keys), capacity);
    return got;
}

PageCells fetch_teacher_tests(const PageFetch& fetch, const ExamHosts& hosts, const QString& teacher_id) {
    return fetch_from_hosts(fetch, hosts, QString::fromUtf16(kTeacherTestsPage), {{QStringLiteral("id"), teacher_id}},
                            kExamListReplyCells);
}

bool delete_test_on_hosts(const PageFetch& fetch, const ExamHosts& hosts, const QString& teacher_id,
                          const QString& test_id) {
    const QList<QueryKey> keys{{QStringLiteral("id"), teacher_id}, {QStringLiteral("testid"), test_id}};
    const QString page = QString::fromUtf16(kDeleteTestPage);
    // Both hosts are asked even when the first failed: the test should go from every host it can.
    auto answered = [&](const QString& base) {
        return fetch(exam_page_address(base, page, keys), kExamPageCellCapacity).outcome != PageCells::Outcome::Failed;
    };
    // Two separate statements, because joining the calls with && would skip the second host after
    // a failure on the first.
    const bool first = answered(hosts.base1);
    const bool second = answered(hosts.base2);
    return first && second;
}

QString test_not_deleted_message(const QString& test_id) {
    return QStringLiteral("測驗 %1 未能在兩台主機上都刪除，清單保留此筆資料，請稍後再試。").arg(test_id);
}

QString TeacherTestList::take(const PageCells& reply) {
    // Cleared before the reply is judged, so an oversized reply leaves an empty list and no
    // selection rather than the old rows.
    entries_.clear();
    selected_ = 0;
    if (reply.outcome == PageCells::Outcome::TooMany) return QString::fromUtf16(kTestListTooLongMessage);
    // The reader's last cell is the text after the table: it never starts a test.
    for (int first = 1; first <= reply.count() - 4; first += 5) {
        // Tested before adding, so exactly 500 tests bring no message; a 501st does.
        if (count() == kTeacherTestCapacity) return QString::fromUtf16(kTestListCutMessage);
        entries_.append({reply.cell(first), reply.cell(first + 1), reply.cell(first + 2), reply.cell(first + 3),
                         reply.cell(first + 4)});
    }
    return {};
}

QStringList TeacherTestList::row_texts(int r) const {
    if (r < 1 || r > count()) return QStringList(6, QString());
    const TeacherTestEntry& e = entries_[r - 1];
    return {QString::number(r), e.test_id, e.password, e.name, e.question_count, e.created};
}

TeacherTestEntry TeacherTestList::entry(int r) const {
    return r >= 1 && r <= count() ? entries_[r - 1] : TeacherTestEntry{};
}

void TeacherTestList::click(int r) {
    if (r >= 1 && r == selected_) {
        selected_ = 0;
        return;
    }
    // Rows past the list are the grid's blank filler rows, and clicking one clears the selection.
    selected_ = r >= 1 && r <= count() ? r : 0;
}

QString TeacherTestList::delete_question() const {
    return QStringLiteral("確定刪除第%1筆資料?").arg(selected_);
}

void TeacherTestList::remove(int r) {
    if (r < 1 || r > count()) return;
    entries_.removeAt(r - 1);
    // With three tests and row 3 selected, removing row 3 leaves two, so the selection is dropped.
    // Removing a selected row 2 instead keeps 2, which is now the former third test.
    if (selected_ > count()) selected_ = 0;
}

}  // namespace kavo
