/*
 * Takes a student from registration to the end of a test: it fetches questions and earlier answers
 * page by page, then feeds the unanswered questions to the host one at a time. confirm() and
 * load() fill the questions, the answered list and the score, and enable the start button;
 * start(), run_next() and question_ended() then hand control round until the questions run out or
 * one cannot run. Requests, message boxes and signals may destroy the object while they are under
 * way, so the code holds a copy of the shared alive_ flag across them and returns without touching
 * members once it reads false.
 */
#include "practice/student_exam.h"

#include "common/basic_number.h"

#include <cmath>

namespace kavo {

namespace {

constexpr int kWideFromQuestions = 20;
// Width added for each started ten questions above 20; half of it is taken off the left edge.
constexpr double kWideStepTwips = 2055;
constexpr double kWideBaseWidth = 6435;
constexpr double kWideBaseLeft = 4500;
// A test reply shorter than this is asked of the second host.
constexpr int kTestReplyCells = 14;
constexpr int kQuestionCells = 12;

// Gives nothing for text that is no number, a fraction such as 3.5, or a value outside low to
// high. The range is checked before the cast, so int() never sees a value it cannot hold.
std::optional<int> whole_within(const QString& text, int low, int high) {
    const std::optional<double> v = read_number(text);
    if (!v || *v != std::floor(*v) || *v < low || *v > high) return std::nullopt;
    return int(*v);
}

QString question_caption(int question) { return QStringLiteral("試題%1").arg(question); }

// The cells fill ExamQuestion in member order, so reordering that struct would silently shift the
// fields. The caller makes sure that twelve cells follow from `first`.
ExamQuestion question_at(const PageCells& cells, int first) {
    auto c = [&](int i) { return cells.cell(first + i); };
    return {c(0), c(1), c(2), c(3), c(4), c(5), c(6), c(7), c(8), c(9), c(10), c(11)};
}

}  // namespace

StudentExam::StudentExam(StudentExamSetup setup, Notifier& notifier, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), notifier_(notifier) {
    // The parameter has been moved from by now, so the defaults are filled in on setup_ itself.
    if (!setup_.exam && setup_.host) setup_.exam = &setup_.host->exam();
    if (!setup_.today.isValid()) setup_.today = QDate::currentDate();
    if (!setup_.fractions) setup_.fractions = clock_fractions();
    title_ = QString::fromUtf16(kExamTitleDesign);
    count_text_ = QStringLiteral("本次測驗共有 0 題");
    score_text_ = QStringLiteral("統計績效: 0");
}

// Callers further up the stack hold their own copy of the flag's pointer, so they can still read
// false after the members are gone.
StudentExam::~StudentExam() {
    *alive_ = false;
    // The window went with a question's panel still open: nothing more is reported of it, and
    // the main window hears that the examination is over.
    if (running_ && setup_.host) {
        setup_.host->flush_reports();
        exam().exam_running = false;
        setup_.host->exam_ended();
    }
}

// Without a program state or a host, the values go into the object's own state, so callers never
// need a null check.
ExamState& StudentExam::exam() { return setup_.exam ? *setup_.exam : own_exam_; }

// An empty result means only that this object is gone, and the caller must return at once. A
// failed request still comes back as cells, to be judged by their count or outcome.
std::optional<PageCells> StudentExam::request(const QString& address) {
    const std::shared_ptr<bool> alive = alive_;
    PageCells cells = request_page_cells(client_, setup_.hosts.code_page, address);
    if (!*alive) return std::nullopt;
    return cells;
}

// False means the object went while the message was showing.
bool StudentExam::tell(const QString& text) {
    const std::shared_ptr<bool> alive = alive_;
    notifier_.message(text);
    return *alive;
}

std::optional<StudentDetails> StudentExam::look_up_student(const QString& id) {
    if (busy()) return std::nullopt;
    const std::optional<PageCells> cells =
        request(exam_page_address(setup_.hosts.training_base, QStringLiteral("test80.asp"), {{QStringLiteral("stuid"), id}},
                                  false));
    // Four table cells, and the text after them.
    if (!cells || cells->count() < 5) return std::nullopt;
    return StudentDetails{cells->cell(1), cells->cell(2), cells->cell(3), cells->cell(4)};
}

void StudentExam::confirm(const StudentBoxes& boxes) {
    if (!ok_enabled_ || busy()) return;
    if (boxes.stu_id.isEmpty()) {
        tell(QString::fromUtf16(kNoStudentIdMessage));
        return;
    }
    if (boxes.test_id.isEmpty()) {
        tell(QString::fromUtf16(kNoTestIdMessage));
        return;
    }
    // Set before the first request so that busy() also holds between requests. load() clears it on
    // each path that the object survives.
    loading_ = true;
    load(boxes);
}

void StudentExam::load(const StudentBoxes& boxes) {
    const std::shared_ptr<bool> alive = alive_;
    ok_enabled_ = test_enabled_ = false;
    questions_.clear();
    answered_.clear();
    resume_oseq_ = 0;
    total_ = 0;
    show_score();
    emit changed();
    if (!*alive) return;

    const QList<QueryKey> student{{QStringLiteral("id"), boxes.stu_id},      {QStringLiteral("name"), boxes.stu_name},
                                  {QStringLiteral("maj"), boxes.stu_maj},    {QStringLiteral("gra"), boxes.stu_gra},
                                  {QStringLiteral("cla"), boxes.stu_cla}};
    // The registration goes to both bases and the replies are not examined; only the loss of the
    // object ends the loading here.
    for (const QString& base : {setup_.hosts.base1, setup_.hosts.base2}) {
        if (!request(exam_page_address(base, QStringLiteral("test78.asp"), student))) return;
    }

    const QList<QueryKey> test{{QStringLiteral("testid"), boxes.test_id}, {QStringLiteral("pass"), boxes.test_pass}};
    std::optional<PageCells> reply = request(exam_page_address(setup_.hosts.base1, QStringLiteral("test77.asp"), test));
    if (!reply) return;
    // Remembered here because the second host's reply replaces this one, and the message for an
    // empty test depends on either being too large.
    bool too_large = reply->outcome == PageCells::Outcome::TooMany;
    if (reply->count() < kTestReplyCells) {
        reply = request(exam_page_address(setup_.hosts.base2, QStringLiteral("test77.asp"), test));
        if (!reply) return;
        too_large = too_large || reply->outcome == PageCells::Outcome::TooMany;
    }
    // The owner's id from the reply is needed as a key of the test81.asp request below.
    ExamIdentity& taken = exam().examination;
    taken.test_id = boxes.test_id;
    taken.student_id = boxes.stu_id;
    taken.owner_id = reply->cell(2);
    read_test(*reply);
    emit changed();
    if (!*alive) return;
    // read_test() keeps every question but counts and labels 50 at most. With 60 questions the
    // texts already say 50, and the list is cut to match before the answers are read.
    if (questions_.size() > size_t(kExamQuestionCapacity)) {
        questions_.resize(size_t(kExamQuestionCapacity));
        if (!tell(QString::fromUtf16(kTooManyQuestionsMessage))) return;
    }
    if (questions_.empty()) {
        loading_ = false;
        ok_enabled_ = true;
        emit changed();
        if (*alive) tell(QString::fromUtf16(too_large ? kTestTooLargeMessage : kNoTestMessage));
        return;
    }

    const QList<QueryKey> records{{QStringLiteral("id"), taken.owner_id},
                                  {QStringLiteral("testid"), taken.test_id},
                                  {QStringLiteral("stuid"), taken.student_id}};
    reply = request(exam_page_address(setup_.hosts.base1, QStringLiteral("test81.asp"), records));
    if (!reply) return;
    // Only the text after the last cell: no table at all.
    if (reply->count() < 2) {
        reply = request(exam_page_address(setup_.hosts.base2, QStringLiteral("test81.asp"), records));
        if (!reply) return;
    }
    // Must follow read_test() and the cut above, since the number of questions is the upper bound
    // for a valid record.
    read_answered(*reply);
    loading_ = false;
    ok_enabled_ = true;
    // Records come newest first, so the front entry is the latest answered question. If it is the
    // last of the test, for instance 10 of 10, nothing remains and the start button stays
    // disabled.
    if (!answered_.empty() && answered_.front().question == int(questions_.size())) {
        emit changed();
        if (*alive) tell(QString::fromUtf16(kTestCompletedMessage));
        return;
    }
    test_enabled_ = true;
    emit changed();
}

void StudentExam::read_test(const PageCells& test) {
    questions_.clear();
    // Questions follow k pairs of cells; the text after the last cell is never part of one.
    const std::optional<int> k = whole_within(test.cell(1), 1, kExamPageCellCapacity);
    if (k) {
        const int last = test.count() - 1;
        // With k = 2 the pairs take cells 2 to 5 and the questions start at cell 6. Two questions
        // fill cells 6 to 17 and 18 to 29; a group of fewer than twelve cells at the end is
        // dropped.
        for (int first = 2 * *k + 2; first + kQuestionCells - 1 <= last; first += kQuestionCells) {
            questions_.push_back(question_at(test, first));
        }
    }
    const int n = std::min(int(questions_.size()), kExamQuestionCapacity);
    title_ = k ? test.cell(3) : QString::fromUtf16(kExamTitleDesign);
    count_text_ = QStringLiteral("本次測驗共有 %1 題").arg(n);
    if (n > kWideFromQuestions) {
        // Integer division makes the steps: 21 to 29 questions add one (2055 twips), 30 to 39 add
        // two. For 25 the width becomes 8490 and the left edge 3472.5, which keeps the window's
        // centre in place.
        const double f = double((n - kWideFromQuestions) / 10 + 1) * kWideStepTwips;
        width_ = kWideBaseWidth + f;
        left_ = kWideBaseLeft - f / 2;
    }
    // All 50 labels are rewritten, so none is left over from a longer test loaded before.
    for (int i = 0; i < kExamQuestionCapacity; ++i) {
        labels_[size_t(i)] = i < n ? QuestionLabel{question_caption(i + 1), kQuestionOpenRgb} : QuestionLabel{};
    }
}

void StudentExam::read_answered(const PageCells& records) {
    answered_.clear();
    resume_oseq_ = 0;
    total_ = 0;
    if (records.cell(1) != QLatin1String("0")) {
        // Newest first; each run of one question's records counts once, by its newest. A triple
        // that does not read, or names no question of this test, is left out.
        const int last = records.count() - 1;
        const int count = int(questions_.size());
        int w = 0;
        for (int at = 1; at + 2 <= last; at += 3) {
            const std::optional<int> question = whole_within(records.cell(at), 1, count);
            const std::optional<int> oseq = whole_within(records.cell(at + 1), 0, INT16_MAX);
            const std::optional<double> value = read_number(records.cell(at + 2));
            if (!question || !oseq || !value) continue;
            const std::optional<float> points = checked_single(*value);
            if (!points) continue;
            // The first valid triple is the newest record, and its order number is where reporting
            // resumes. For questions 3, 3, 2 with order numbers 7, 6, 5 the result is 7, and the
            // second triple is skipped as a repeat of question 3.
            if (answered_.empty()) {
                resume_oseq_ = *oseq;
            } else if (*question == w) {
                continue;
            }
            w = *question;
            answered_.push_back({w, *points});
            // Added in double and rounded to single at each step, as start() and question_ended()
            // do, so the same points in the same order give the same total.
            total_ = to_single(double(total_) + double(*points));
            mark_done(w, *points);
        }
    }
    show_score();
}

void StudentExam::mark_done(int question, float points) {
    if (question < 1 || question > kExamQuestionCapacity) return;
    labels_[size_t(question - 1)] = {question_caption(question) + QStringLiteral(" 已完成 績效 ") + single_text(points),
                                     kQuestionDoneRgb};
}

void StudentExam::show_score() { score_text_ = QStringLiteral("統計績效: ") + single_text(total_); }

// Does nothing without a host, which is why the later steps of a run use the host unchecked.
void StudentExam::start() {
    if (!test_enabled_ || running_ || !setup_.host) return;
    running_ = true;
    exam().exam_running = true;
    ok_enabled_ = test_enabled_ = false;
    setup_.host->start_reports(resume_oseq_);
    total_ = 0;
    for (const AnsweredQuestion& a : answered_) {
        mark_done(a.question, a.points);
        total_ = to_single(double(total_) + double(a.points));
    }
    show_score();
    // The position comes from how many questions are answered, not from their numbers: with two
    // answered, the run begins at question 3.
    next_ = int(answered_.size()) + 1;
    const std::shared_ptr<bool> alive = alive_;
    emit changed();
    if (*alive) run_next();
}

void StudentExam::run_next() {
    if (!running_) return;
    const int count = int(questions_.size());
    if (next_ > count) {
        finish();
        return;
    }
    const int i = next_;
    const Result<PracticeSettings> settings =
        settings_from_question(questions_[size_t(i - 1)], setup_.today, setup_.fractions);
    if (!settings) {
        // The run is closed before the message, so the host has heard of the end while the box
        // waits.
        stop();
        tell(QString::fromUtf16(kExamQuestionStopMessage).arg(i));
        return;
    }
    exam().examination.question_no = i;
    // Set before the host runs the question, because question_ended() ignores a call while
    // current_ is 0. The comparison after the call then tells whether this question is still the
    // open one.
    current_ = i;
    const std::shared_ptr<bool> alive = alive_;
    emit changed();
    if (!*alive) return;
    const bool loaded = setup_.host->run_question(*settings, i, count);
    if (!*alive) return;
    // The session has said why; a new 輸入確認 resumes from the server's records.
    if (!loaded && running_ && current_ == i) stop();
}

void StudentExam::question_ended(float question_score) {
    if (!running_ || current_ == 0) return;
    const int i = current_;
    // Cleared first, so a second report of the same panel closing adds no points.
    current_ = 0;
    mark_done(i, question_score);
    total_ = to_single(double(total_) + double(question_score));
    show_score();
    next_ = i + 1;
    const std::shared_ptr<bool> alive = alive_;
    emit changed();
    if (*alive) run_next();
}

void StudentExam::stop() {
    running_ = false;
    current_ = 0;
    // Reports are flushed while exam_running is still true, and the host hears of the end only
    // after the flag is cleared; finish() and the destructor keep the same order.
    setup_.host->flush_reports();
    exam().exam_running = false;
    setup_.host->exam_ended();
    ok_enabled_ = true;
    test_enabled_ = false;
    emit changed();
}

void StudentExam::finish() {
    running_ = false;
    current_ = 0;
    setup_.host->flush_reports();
    exam().exam_running = false;
    setup_.host->exam_ended();
    // Unlike stop(), both buttons stay disabled, so a finished examination cannot be confirmed or
    // started again from this object.
    ok_enabled_ = test_enabled_ = false;
    const std::shared_ptr<bool> alive = alive_;
    emit changed();
    if (*alive) emit focus_wanted();
    if (*alive) tell(QString::fromUtf16(kExamOverMessage));
}

}  // namespace kavo
