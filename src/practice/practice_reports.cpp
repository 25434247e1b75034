/*
 * Turns practice orders into numbered query texts and keeps each one queued until both server
 * hosts have taken it. An order first becomes a record; queue() then gives it the next sequence
 * number, fixes its text and appends that text to the log file. send_pending() later sends the
 * stored text, so the log and both hosts get the same characters. The numbering starts afresh with
 * start_exam(), while records still waiting from an earlier examination stay in the queue.
 */
#include "practice/practice_reports.h"

#include "common/basic_number.h"
#include "common/notifier.h"
#include "common/regular_file.h"
#include "marketdata/server_page.h"
#include "platform/virtual_drive.h"
#include "practice/practice_orders.h"

#include <QUrl>
#include <algorithm>

namespace kavo {

namespace {

// Percent-encoding leaves only ASCII, so Latin-1 loses nothing. A & or = inside a value becomes
// %26 or %3D and cannot split the query.
QString query_value(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

}  // namespace

QString report_op_code(ReportOp op) {
    switch (op) {
    case ReportOp::Buy: return QStringLiteral("B");
    case ReportOp::BuyPreset: return QStringLiteral("BO");
    case ReportOp::Sell: return QStringLiteral("S");
    case ReportOp::SellPreset: return QStringLiteral("SO");
    case ReportOp::Flatten: return QStringLiteral("Z");
    case ReportOp::Quit: return QStringLiteral("X");
    }
    return {};
}

PracticeReportRecord report_record_of(const PracticeOrderReport& order, const ExamIdentity& exam) {
    PracticeReportRecord r;
    r.teacher_id = exam.owner_id;
    r.test_id = exam.test_id;
    r.student_id = exam.student_id;
    r.question_no = exam.question_no;
    r.knum = order.bar;
    // A date or time that to_int32() cannot convert is reported as 0 instead of holding the order
    // back.
    r.odate = to_int32(order.date).value_or(0);
    r.otme = to_int32(order.time).value_or(0);
    // Finds the enumerator by comparing codes, so their spelling lives only in report_op_code(). A
    // new ReportOp has to join this list too, or its record keeps the default Buy.
    for (ReportOp op : {ReportOp::Buy, ReportOp::BuyPreset, ReportOp::Sell, ReportOp::SellPreset, ReportOp::Flatten,
                        ReportOp::Quit}) {
        if (report_op_code(op) == order.op) r.op = op;
    }
    r.prc = order.price;
    r.qty = order.lots;
    r.perm = order.points;
    // The position arrives as the panel's text; text that gives no whole number counts as 0.
    r.pos = to_int32(read_number(order.position).value_or(0)).value_or(0);
    r.nocache = nocache_number();
    r.dmp = dmp_number();
    return r;
}

QString report_text(const PracticeReportRecord& r) {
    // The pairs go out in this order. The time is padded to four digits, so 905 is sent as 0905.
    const std::pair<const char*, QString> keys[] = {
        {"id", r.teacher_id},
        {"testid", r.test_id},
        {"stuid", r.student_id},
        {"seq", QString::number(r.question_no)},
        {"oseq", QString::number(r.oseq)},
        {"knum", QString::number(r.knum)},
        {"odate", QString::number(r.odate)},
        {"otme", QStringLiteral("%1").arg(r.otme, 4, 10, QChar(u'0'))},
        {"op", report_op_code(r.op)},
        {"prc", single_text(r.prc)},
        {"qty", QString::number(r.qty)},
        {"perm", single_text(r.perm)},
        {"pos", QString::number(r.pos)},
        {"NoCache", QString::number(r.nocache)},
        {"dmp", r.dmp},
    };
    QString text;
    for (const auto& [key, value] : keys) {
        if (!text.isEmpty()) text += u'&';
        text += QLatin1String(key) + u'=' + query_value(value);
    }
    return text;
}

Result<QString> practice_log_file(const QString& base_folder, const QString& test_id, const QString& student_id) {
    const Error refused = fail(QString::fromUtf16(kLogNameMessage), ErrorKind::InvalidArgument);
    // A separator in an id would add a folder level: test id a\b would name a file inside a folder
    // test_a.
    for (const QString& id : {test_id, student_id}) {
        if (id.contains(u'\\') || id.contains(u'/')) return refused;
    }
    const QString path = base_folder + QStringLiteral("\\test_") + test_id + u'_' + student_id + QStringLiteral(".txt");
    // The name is one component; what a file name cannot hold is refused here.
    if (!DriveMapper::normalise(path)) return refused;
    return path;
}

PracticeReportQueue::PracticeReportQueue(ReportQueueSetup setup)
    : setup_(std::move(setup)), host_outage_{OutageNotice(setup_.notifier, NoticeIcon::critical),
                                    OutageNotice(setup_.notifier, NoticeIcon::critical)} {}

void PracticeReportQueue::start_exam(int resume_oseq) {
    // A number past the limit is held at 1000, so the next queue() is refused; a negative one
    // becomes 0 and the first record gets 1.
    report_count_ = std::clamp(resume_oseq, 0, kLastReportSeq);
    ++exam_;
    log_told_ = false;
}

// Each host takes records in order, so the first one waiting for this examination marks the limit:
// with 5 and 6 waiting the answer is 4. Finished records leave the queue only when a round ends,
// so the count can lag during one.
int PracticeReportQueue::report_sent() const {
    for (const Waiting& w : waiting_)
        if (w.exam == exam_) return w.oseq - 1;
    return report_count_;
}

Status PracticeReportQueue::queue(PracticeReportRecord record) {
    // Tested before counting up, so the highest number is 1000, the last index of texts_.
    if (report_count_ >= kLastReportSeq) {
        const QString message = QString::fromUtf16(kReportsFullMessage);
        if (setup_.notifier) setup_.notifier->message(message);
        return fail(message, ErrorKind::Subscript);
    }
    record.oseq = ++report_count_;
    const QString text = report_text(record);
    texts_[size_t(record.oseq)] = text;
    // Queued before the log is written, so a log failure cannot keep the record from being sent.
    waiting_.push_back({text, record.oseq, exam_, {}});

    Status logged = [&]() -> Status {
        Result<QString> file = practice_log_file(setup_.base_folder, record.test_id, record.student_id);
        if (!file) return file.failure();
        // Without a drive mapper no log is written, and that counts as success.
        if (!setup_.drives) return {};
        Result<QString> host = setup_.drives->host_path(*file);
        if (!host) return host.failure();
        Result<QByteArray> bytes = setup_.code_page.encode(u'"' + text + QStringLiteral("\"\r\n"));
        if (!bytes) return bytes.failure();
        return append_regular_file(*host, *bytes);
    }();
    if (!logged && !log_told_) {
        log_told_ = true;
        if (setup_.notifier) setup_.notifier->message(logged.error());
    }
    return {};
}

SendRound PracticeReportQueue::send_pending(ReportSender& sender, const ReportHosts& hosts) {
    SendRound round;
    // The flag turns away a call made while send() waits for its reply. The caller still learns
    // whether records wait, so its timer can go on.
    if (sending_ || sender.busy()) {
        round.waiting = waiting();
        return round;
    }
    sending_ = true;
    const QString bases[2] = {hosts.base1, hosts.base2};
    std::array<bool, 2> down{};
    // By index: records queued during a wait are appended behind.
    for (size_t i = 0; i < waiting_.size() && !(down[0] && down[1]); ++i) {
        // Each host advances on its own. If host 2 fails at record 5, host 1 still gets 5 and
        // those after it, and the next round offers host 2 record 5 first.
        for (size_t h = 0; h < 2; ++h) {
            if (waiting_[i].taken[h] || down[h]) continue;
            const Status sent = sender.send(bases[h] + QStringLiteral("test79.asp?") + waiting_[i].text);
            if (sent) {
                waiting_[i].taken[h] = true;
                host_outage_[h].worked();
                continue;
            }
            down[h] = true;
            round.failed = true;
            // A window going away is no failure of the host.
            if (sent.kind() != ErrorKind::Cancelled) host_outage_[h].failed(sent.error());
        }
    }
    while (!waiting_.empty() && waiting_.front().taken[0] && waiting_.front().taken[1]) waiting_.pop_front();
    // Finished records are removed after the loop, because popping inside it would shift the
    // indexes it walks by.
    sending_ = false;
    round.waiting = waiting();
    return round;
}

}  // namespace kavo
