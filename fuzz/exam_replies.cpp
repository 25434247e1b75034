// The examination's replies as its windows read them. The first reply as the teacher's test
// (test75.asp: the question list, its grid and each question back into the dialog), as the
// student's test (test77.asp: the questions, the labels and each question's scenario), as the
// teacher's test list (test82.asp) and as a test's results (test84.asp, with every student's
// trades); the second as the student's answered questions (test81.asp) of that test.
// Input: the two replies, cut at the first NUL byte.

#include "page_replies.h"

#include "common/basic_number.h"

#include "practice/practice_session.h"
#include "practice/question_list.h"
#include "practice/student_exam.h"
#include "practice/teacher_tests.h"
#include "practice/test_results.h"

namespace {

using namespace kavo;

void check_question_list(const PageCells& reply) {
    kavo_fuzz::CountingNotifier notifier;
    TestAuthoringModel model({nullptr, {}, &notifier, {}});
    model.read_questions(reply);
    const QuestionList& list = model.list();
    KAVO_FUZZ_REQUIRE(list.count() >= 0 && list.count() <= kQuestionCapacity);
    KAVO_FUZZ_REQUIRE(list.grid_rows() == std::max(list.count(), kQuestionGridMinRows) + 1);
    for (int row = 1; row < list.grid_rows(); ++row) (void)list.grid_row(row);
    for (int row = 1; row <= list.count(); ++row) {
        const ExamQuestion q = list.question(row);
        KAVO_FUZZ_REQUIRE(q.seq == QString::number(row));
        (void)settings_for_authoring(q);
        QuestionList one = list;
        one.click(row);
        KAVO_FUZZ_REQUIRE(one.selected_question() == row);
        (void)preview_settings(one, {});
    }
}

void check_student_test(const PageCells& test, const PageCells& records) {
    kavo_fuzz::CountingNotifier notifier;
    StudentExamSetup setup;
    setup.today = QDate(2026, 3, 16);
    setup.fractions = [] { return 0.5; };
    StudentExam exam(setup, notifier);
    exam.read_test(test);
    const int count = int(exam.questions().size());
    // Every question is twelve cells of the reply, before the text after its table.
    KAVO_FUZZ_REQUIRE(count * 12 <= std::max(0, test.count() - 1));
    const int shown = std::min(count, kExamQuestionCapacity);
    for (int i = 0; i < kExamQuestionCapacity; ++i) KAVO_FUZZ_REQUIRE(exam.labels()[size_t(i)].text.isEmpty() == (i >= shown));
    KAVO_FUZZ_REQUIRE(std::isfinite(exam.width_twips()) && exam.width_twips() >= kStudentExamWidth);
    for (int i = 0; i < shown; ++i) {
        const Result<PracticeSettings> settings =
            settings_from_question(exam.questions()[size_t(i)], setup.today, setup.fractions);
        if (!settings) continue;
        // A question that runs has a scenario to ask for.
        KAVO_FUZZ_REQUIRE(scenario_address(QStringLiteral("http://h/"), *settings).has_value());
        (void)order_rules_of(*settings);
    }

    exam.read_answered(records);
    float total = 0;
    for (const AnsweredQuestion& a : exam.answered()) {
        KAVO_FUZZ_REQUIRE(a.question >= 1 && a.question <= count);
        total = to_single(double(total) + double(a.points));
    }
    KAVO_FUZZ_REQUIRE(std::isnan(total) ? std::isnan(exam.total()) : exam.total() == total);
}

void check_test_list(const PageCells& reply) {
    TeacherTestList list;
    const QString told = list.take(reply);
    KAVO_FUZZ_REQUIRE(list.count() <= kTeacherTestCapacity);
    KAVO_FUZZ_REQUIRE(told.isEmpty() || list.count() == kTeacherTestCapacity || list.count() == 0);
    for (int r = 0; r <= list.grid_rows() + 1; ++r) KAVO_FUZZ_REQUIRE(list.row_texts(r).size() == 6);
    if (list.count() == 0) return;
    list.click(list.count());
    list.remove(list.count());
    KAVO_FUZZ_REQUIRE(list.selected() == 0);
}

void check_results(const PageCells& reply) {
    TestResults results = group_test_results(reply);
    const int trades = int(results.trades.size());
    KAVO_FUZZ_REQUIRE(trades <= kResultTradeCapacity);
    // Each student's trades follow the one before's, and together they are every trade.
    int next = 1;
    for (const StudentResult& s : results.students) {
        KAVO_FUZZ_REQUIRE(s.first_trade == next && s.last_trade >= s.first_trade && s.last_trade <= trades);
        KAVO_FUZZ_REQUIRE(s.trade_count >= 0 && s.trade_count <= s.last_trade - s.first_trade + 1);
        KAVO_FUZZ_REQUIRE(s.largest_position >= 0);
        next = s.last_trade + 1;
    }
    KAVO_FUZZ_REQUIRE(next == trades + 1);

    TestResultsModel model;
    model.take(std::move(results));
    for (int r = 1; r <= model.student_count(); ++r) {
        KAVO_FUZZ_REQUIRE(model.student_row(r).size() == 6);
        model.click(r);
        const StudentResult& s = model.results().students[r - 1];
        KAVO_FUZZ_REQUIRE(model.shown_trades().size() == s.last_trade - s.first_trade + 1);
        KAVO_FUZZ_REQUIRE(model.trade_rows() >= kTradeGridRows);
        model.click(r);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> pages = kavo_fuzz::replies(data, size, 2);
    const PageCells exam_page = kavo_fuzz::cells_of(pages[0], kExamPageCellCapacity);
    check_question_list(exam_page);
    check_student_test(exam_page, kavo_fuzz::cells_of(pages[1], kExamPageCellCapacity));
    const PageCells list_page = kavo_fuzz::cells_of(pages[0], kExamListReplyCells);
    check_test_list(list_page);
    check_results(list_page);
    return 0;
}
