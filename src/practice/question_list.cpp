#include "practice/question_list.h"

#include "common/basic_number.h"
#include "common/basic_text.h"
#include "common/roc_date.h"

#include <cmath>
#include <utility>

namespace kavo {

namespace {

constexpr int kQuestionFields = 12;
constexpr int kFirstQuestionCell = 3;

const QString& ql_random_mark() {
    static const QString mark = QString::fromUtf16(kRandomDateMark);
    return mark;
}

QString ql_none_mark() { return QStringLiteral("Ｘ"); }

// "hhmm" -> "hh:mm".
QString ql_clock_text(const QString& hhmm) { return hhmm.mid(0, 2) + u':' + hhmm.mid(2, 2); }

QString ql_date_text(const QString& start_date) {
    if (start_date == ql_random_mark()) return start_date;
    QString digits = start_date;
    if (!start_date.isEmpty() && !is_digit(start_date.front())) {
        // Any decade letter names its years; the grid shows them whole.
        if (const std::optional<int> number = roc_date_from_text(start_date)) digits = QString::number(*number);
        else if (start_date.front() == u'A') digits = QStringLiteral("10") + start_date.mid(1, 5);
    }
    if (digits.size() == 7) return digits.mid(0, 3) + u'/' + digits.mid(3, 2) + u'/' + digits.mid(5, 2);
    return digits.mid(0, 2) + u'/' + digits.mid(2, 2) + u'/' + digits.mid(4, 2);
}

QString ql_yes_no(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

std::array<QString*, kQuestionFields> ql_fields(ExamQuestion& q) {
    return {&q.seq, &q.start_date, &q.start_time, &q.product, &q.pre_bars, &q.trade_bars, &q.max_lots,
            &q.hide_dates, &q.fee_points, &q.think_secs, &q.end_time, &q.strategy_allowed};
}

bool ql_is_test_answer(const QString& cell) {
    return cell == QLatin1String("create") || cell == QLatin1String("load");
}

// A seq from the server: a whole number naming a row of the list.
std::optional<int> ql_seq_row(const QString& seq) {
    const std::optional<double> v = read_number(seq);
    if (!v || *v != std::floor(*v) || *v < 1 || *v > kQuestionCapacity) return std::nullopt;
    return int(*v);
}

QString ql_row_list(const std::vector<int>& rows) {
    QStringList texts;
    for (int r : rows) texts << QString::number(r);
    return QStringLiteral("第 ") + texts.join(u'、') + QStringLiteral(" 題");
}

}  // namespace

const std::array<QString, kQuestionGridColumns>& question_grid_heads() {
    static const std::array<QString, kQuestionGridColumns> heads = {
        QStringLiteral("NO."),      QStringLiteral("開始日期"),   QStringLiteral("開始時間"),
        QStringLiteral("交易商品"), QStringLiteral("前置K線"),    QStringLiteral("交易K線"),
        QStringLiteral("最大部位"), QStringLiteral("隱藏日期"),   QStringLiteral("扣除手續費"),
        QStringLiteral("單K思考時間"), QStringLiteral("結束交易時間"), QStringLiteral("可執行策略")};
    return heads;
}

const std::array<int, kQuestionGridColumns>& question_grid_widths() {
    static const std::array<int, kQuestionGridColumns> widths = {600,  1200, 1000, 1800, 1000, 1000,
                                                                 1000, 1000, 1200, 1200, 1200, 1100};
    return widths;
}

ExamQuestion question_from_settings(const PracticeSettings& s) {
    ExamQuestion q;
    q.start_date = s.practice_random_date ? ql_random_mark() : s.practice_date;
    const std::optional<int32_t> time = read_int32(s.practice_time);
    q.start_time = time && *time >= 0 ? QStringLiteral("%1").arg(*time, 4, 10, QChar(u'0')) : s.practice_time;
    q.product = s.practice_prod.toUpper() + u' ' + s.practice_prod_name;
    q.pre_bars = QString::number(s.practice_pre_bars);
    q.trade_bars = QString::number(s.practice_trade_bars);
    q.max_lots = s.practice_max_on ? QString::number(s.practice_max_lots) : QStringLiteral("0");
    q.hide_dates = ql_yes_no(s.practice_hide_dates);
    q.fee_points = s.practice_fee_on ? QString::number(s.practice_fee_points) : QStringLiteral("0");
    q.think_secs = s.practice_think_on ? QString::number(s.practice_think_secs) : QStringLiteral("0");
    q.end_time = s.practice_end_on ? s.practice_end_time : QStringLiteral("9999");
    q.strategy_allowed = ql_yes_no(s.practice_strategy_allowed);
    return q;
}

Result<PracticeSettings> settings_for_authoring(const ExamQuestion& q) {
    const Error refused = fail(QString::fromUtf16(kBadQuestionMessage), ErrorKind::InvalidArgument);
    const QString none = QStringLiteral("0");
    PracticeSettings s;

    if (q.start_date == ql_random_mark()) {
        s.practice_date = q.start_date;
        s.practice_random_date = true;
    } else {
        s.practice_date = q.start_date;
        if (!q.start_date.isEmpty() && !is_digit(q.start_date.front())) {
            if (const std::optional<int> number = roc_date_from_text(q.start_date)) s.practice_date = QString::number(*number);
        }
    }
    s.practice_time = q.start_time;
    s.practice_prod = trim_spaces(q.product.left(4));
    s.practice_prod_name = trim_spaces(q.product.mid(4, 10));

    const std::optional<int32_t> pre = read_int32(q.pre_bars);
    const std::optional<int32_t> trade = read_int32(q.trade_bars);
    if (!pre || !trade) return refused;
    s.practice_pre_bars = *pre;
    s.practice_trade_bars = *trade;

    if (q.max_lots == none) {
        s.practice_max_lots = 1;
    } else {
        const std::optional<int16_t> lots = read_int16(q.max_lots);
        if (!lots) return refused;
        s.practice_max_on = true;
        s.practice_max_lots = *lots;
    }
    s.practice_hide_dates = q.hide_dates != none;

    if (q.fee_points == none) {
        s.practice_fee_points = 2;
    } else {
        const std::optional<int16_t> fee = read_int16(q.fee_points);
        if (!fee) return refused;
        s.practice_fee_on = true;
        s.practice_fee_points = *fee;
    }

    if (q.think_secs == none) {
        s.practice_think_secs = 180;
    } else {
        const std::optional<int16_t> secs = read_int16(q.think_secs);
        if (!secs) return refused;
        s.practice_think_on = true;
        s.practice_think_secs = *secs;
    }

    if (q.end_time == QStringLiteral("9999")) {
        s.practice_end_time = QStringLiteral("1345");
    } else {
        s.practice_end_on = true;
        s.practice_end_time = q.end_time;
    }
    s.practice_strategy_allowed = q.strategy_allowed != none;
    return s;
}

std::array<QString, kQuestionGridColumns - 1> question_display_texts(const ExamQuestion& q) {
    const QString none = QStringLiteral("0");
    auto amount = [&](const QString& v) { return v == none ? ql_none_mark() : v; };
    auto mark = [&](const QString& v) { return v == none ? ql_none_mark() : QStringLiteral("○"); };
    return {ql_date_text(q.start_date),
            ql_clock_text(q.start_time),
            q.product,
            q.pre_bars,
            q.trade_bars,
            amount(q.max_lots),
            mark(q.hide_dates),
            amount(q.fee_points),
            amount(q.think_secs),
            q.end_time == QStringLiteral("9999") ? ql_none_mark() : ql_clock_text(q.end_time),
            mark(q.strategy_allowed)};
}

ExamQuestion QuestionList::question(int row) const {
    if (row < 1 || row > count_) return {};
    ExamQuestion q = rows_[size_t(row - 1)];
    q.seq = QString::number(row);
    return q;
}

Status QuestionList::add(const ExamQuestion& question) {
    if (count_ >= kQuestionCapacity) return fail(QString::fromUtf16(kQuestionListFullMessage));
    rows_[size_t(count_)] = question;
    rows_[size_t(count_)].seq.clear();
    ++count_;
    return {};
}

bool QuestionList::replace(int row, const ExamQuestion& question) {
    if (row < 1 || row > count_) return false;
    rows_[size_t(row - 1)] = question;
    rows_[size_t(row - 1)].seq.clear();
    return true;
}

bool QuestionList::move_up() {
    if (selected_ < 2 || selected_ > count_) return false;
    std::swap(rows_[size_t(selected_ - 1)], rows_[size_t(selected_ - 2)]);
    --selected_;
    return true;
}

bool QuestionList::move_down() {
    if (selected_ < 1 || selected_ >= count_) return false;
    std::swap(rows_[size_t(selected_ - 1)], rows_[size_t(selected_)]);
    ++selected_;
    return true;
}

bool QuestionList::remove_selected() {
    if (selected_ < 1 || selected_ > count_) return false;
    for (int r = selected_; r < count_; ++r) rows_[size_t(r - 1)] = std::move(rows_[size_t(r)]);
    rows_[size_t(count_ - 1)] = ExamQuestion{};
    --count_;
    return true;
}

void QuestionList::click(int row) {
    if (row == highlighted_row() && row != 0) {
        selected_ = 0;
        return;
    }
    selected_ = row >= 1 && row <= count_ ? row : 0;
}

void QuestionList::clear() {
    rows_.fill(ExamQuestion{});
    count_ = 0;
}

bool QuestionList::load(int row, const ExamQuestion& question) {
    if (row < 1 || row > kQuestionCapacity) return false;
    rows_[size_t(row - 1)] = question;
    rows_[size_t(row - 1)].seq.clear();
    count_ = row;
    return true;
}

int QuestionList::grid_rows() const { return std::max(count_, kQuestionGridMinRows) + 1; }

std::array<QString, kQuestionGridColumns> QuestionList::grid_row(int row) const {
    std::array<QString, kQuestionGridColumns> cells;
    if (row < 1 || row > count_) return cells;
    cells[0] = QString::number(row);
    const auto texts = question_display_texts(rows_[size_t(row - 1)]);
    std::copy(texts.begin(), texts.end(), cells.begin() + 1);
    return cells;
}

std::optional<Result<PracticeSettings>> preview_settings(const QuestionList& list, const PracticeSettings& current) {
    const int row = list.selected_question();
    if (row == 0) return std::nullopt;
    const ExamQuestion q = list.question(row);
    if (q.start_date == ql_random_mark()) return std::nullopt;
    const std::optional<int32_t> pre = read_int32(q.pre_bars);
    const std::optional<int32_t> trade = read_int32(q.trade_bars);
    if (!pre || !trade) return Result<PracticeSettings>(fail(QString::fromUtf16(kBadQuestionMessage)));
    PracticeSettings s = current;
    s.practice_date = q.start_date;
    s.practice_time = q.start_time;
    s.practice_prod = trim_spaces(q.product.left(4)).toLower();
    s.practice_pre_bars = *pre;
    s.practice_trade_bars = *trade;
    return Result<PracticeSettings>(std::move(s));
}

QString save_progress_text(int i, int n) {
    return QStringLiteral("正在儲存 ") + QString::number(i) + u'/' + QString::number(n) + QStringLiteral(" 資料..");
}

QList<QueryKey> save_question_keys(const QString& teacher_id, const QString& test_id, int row, int count,
                                   const ExamQuestion& question, const QString& description) {
    ExamQuestion q = question;
    q.seq = QString::number(row);
    static const char* const kKeys[kQuestionFields] = {"seq",  "stdte", "sttme",  "prod",  "prek",   "trdk",
                                                       "maxq", "hidek", "pertrd", "think", "endtme", "prgexe"};
    QList<QueryKey> keys{{QStringLiteral("id"), teacher_id}, {QStringLiteral("testid"), test_id}};
    const auto fields = ql_fields(q);
    for (int f = 0; f < kQuestionFields; ++f) keys.append({QLatin1String(kKeys[f]), *fields[size_t(f)]});
    const bool last = row == count;
    keys.append({QStringLiteral("ps"), last ? description : QString()});
    keys.append({QStringLiteral("eod"), last ? QStringLiteral("Y") : QStringLiteral("N")});
    return keys;
}

TestAuthoringModel::TestAuthoringModel(TestAuthoringModelSetup setup) : setup_(std::move(setup)) {}

TestAuthoringModel::~TestAuthoringModel() { *alive_ = false; }

PageCells TestAuthoringModel::request_test(const QString& base, const QString& test_id, const QString& password) {
    const QString teacher = setup_.exam ? setup_.exam->teacher_id : QString();
    const QString address = exam_page_address(base, QStringLiteral("test75.asp"),
                                              {{QStringLiteral("id"), teacher},
                                               {QStringLiteral("testid"), test_id},
                                               {QStringLiteral("pass"), password}});
    return request_page_cells(client_, setup_.hosts.code_page, address);
}

void TestAuthoringModel::read_questions(const PageCells& reply) {
    list_.clear();
    QStringList refused;
    bool part = false;
    // The reader's last cell is the text after the table: a question ends before it.
    const int last_cell = reply.count() - 1;
    for (int k = kFirstQuestionCell; k <= reply.count() - 2; k += kQuestionFields) {
        if (k + kQuestionFields - 1 > last_cell) {
            part = true;
            break;
        }
        ExamQuestion q;
        const auto fields = ql_fields(q);
        for (int f = 0; f < kQuestionFields; ++f) *fields[size_t(f)] = reply.cell(k + f);
        const std::optional<int> row = ql_seq_row(q.seq);
        if (!row) {
            refused << (q.seq.isEmpty() ? QStringLiteral("(空白)") : q.seq);
            continue;
        }
        list_.load(*row, q);
    }
    if (!setup_.notifier) return;
    if (!refused.isEmpty()) setup_.notifier->message(QString::fromUtf16(kBadSeqMessage) + refused.join(QStringLiteral("、")));
    if (part) setup_.notifier->message(QString::fromUtf16(kPartQuestionMessage));
}

std::optional<TestAuthoringModel::Confirmation> TestAuthoringModel::confirm(const QString& test_id,
                                                                            const QString& password) {
    if (busy_ || client_.busy()) return std::nullopt;
    busy_ = true;
    const std::shared_ptr<bool> alive = alive_;
    const PageCells first = request_test(setup_.hosts.base1, test_id, password);
    if (!*alive) return std::nullopt;
    const PageCells second = request_test(setup_.hosts.base2, test_id, password);
    if (!*alive) return std::nullopt;
    busy_ = false;

    Notifier* notifier = setup_.notifier;
    if (notifier && (first.outcome == PageCells::Outcome::TooMany || second.outcome == PageCells::Outcome::TooMany))
        notifier->message(QString::fromUtf16(kTooManyCellsMessage));

    // A first reply without a question counts as none; a tie keeps base 1's.
    const PageCells none;
    const PageCells& held = first.count() > kQuestionFields ? first : none;
    const PageCells& used = second.count() > kQuestionFields && second.count() > held.count() ? second : held;

    Confirmation c;
    if (used.count() > kQuestionFields) {
        c.loaded = true;
        c.description = used.cell(2);
        read_questions(used);
        if (setup_.questions_loaded) setup_.questions_loaded(c.description);
        if (!*alive) return std::nullopt;
    }
    c.confirmed = ql_is_test_answer(first.cell(1)) || ql_is_test_answer(second.cell(1));
    if (c.confirmed) {
        if (setup_.exam) setup_.exam->exam_state = QString::fromUtf16(kExamTestConfirmed);
        confirmed_ = true;
        confirmed_test_id_ = test_id;
        confirmed_password_ = password;
    }
    if (notifier) notifier->message(QString::fromUtf16(c.confirmed ? kTestConfirmedMessage : kTestRefusedMessage));
    return c;
}

bool TestAuthoringModel::save(const QString& description, const std::function<void(const QString&)>& progress) {
    if (busy_ || client_.busy()) return false;
    busy_ = true;
    const std::shared_ptr<bool> alive = alive_;
    // What the list held at the click: the buttons stay live during the waits.
    const int n = list_.count();
    std::vector<ExamQuestion> questions;
    for (int i = 1; i <= n; ++i) questions.push_back(list_.question(i));
    const QString teacher = setup_.exam ? setup_.exam->teacher_id : QString();
    const QString test_id = confirmed_test_id_;
    const QString bases[2] = {setup_.hosts.base1, setup_.hosts.base2};

    std::vector<int> unsaved[2];
    for (int i = 1; i <= n; ++i) {
        if (progress) progress(save_progress_text(i, n));
        const QList<QueryKey> keys = save_question_keys(teacher, test_id, i, n, questions[size_t(i - 1)], description);
        for (int b = 0; b < 2; ++b) {
            const PageCells reply = request_page_cells(
                client_, setup_.hosts.code_page, exam_page_address(bases[b], QStringLiteral("test76.asp"), keys));
            if (!*alive) return false;
            if (reply.outcome == PageCells::Outcome::Failed) unsaved[b].push_back(i);
        }
    }
    busy_ = false;
    if (progress) progress(QString());
    if (!setup_.notifier) return true;
    if (unsaved[0].empty() && unsaved[1].empty()) {
        setup_.notifier->message(QString::fromUtf16(kSaveDoneMessage));
        return true;
    }
    QString text = QString::fromUtf16(kSaveFailedMessage);
    const QString host_names[2] = {QStringLiteral("第一主機"), QStringLiteral("第二主機")};
    for (int b = 0; b < 2; ++b) {
        if (!unsaved[b].empty()) text += u'\n' + host_names[b] + QStringLiteral(": ") + ql_row_list(unsaved[b]);
    }
    setup_.notifier->message(text);
    return true;
}

}  // namespace kavo
