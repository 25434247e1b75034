#pragma once
// The examination's order reports: each order becomes the query text of test79.asp, is kept in
// the queue under its order sequence number, copied into the test's log file and sent to both
// server hosts. The main window's Timer15 calls send_pending(); the HTTP requests go through a
// ReportSender that the main window implements on its page client.

#include "common/code_page.h"
#include "common/result.h"
#include "marketdata/outage_notice.h"

#include <QString>
#include <array>
#include <cstdint>
#include <deque>

namespace kavo {

class DriveMapper;
class Notifier;
struct PracticeOrderReport;

enum class ReportOp : uint8_t {
    Buy,         // "B": at market, the bar's close
    BuyPreset,   // "BO": a preset order, its price
    Sell,        // "S"
    SellPreset,  // "SO": the order's absolute price
    Flatten,     // "Z": quantity 0
    Quit,        // "X": question closed with no open position
};
QString report_op_code(ReportOp op);

struct PracticeReportRecord {
    QString teacher_id;  // id
    QString test_id;     // testid
    QString student_id;  // stuid
    int question_no = 0;  // seq
    int oseq = 0;         // given by the queue
    int knum = 0;         // the bar's index in the scenario
    int odate = 0;        // ROC yyymmdd
    int otme = 0;         // hhmm
    ReportOp op = ReportOp::Buy;
    float prc = 0;
    int qty = 0;
    float perm = 0;  // realised points after the order
    int pos = 0;     // net position after the order
    int nocache = 1;   // drawn once, so both hosts and the log get the same text
    QString dmp = QStringLiteral("1");
};

// Who answers which question of which test: the examination fills it.
struct ExamIdentity {
    QString owner_id;  // the teacher who set the test
    QString test_id;
    QString student_id;
    int question_no = 0;
};

// The record of an order as the orders report it; oseq is the queue's, NoCache and dmp drawn.
PracticeReportRecord report_record_of(const PracticeOrderReport& order, const ExamIdentity& exam);

// "id=...&testid=...&...&dmp=...", every value percent-encoded.
QString report_text(const PracticeReportRecord& record);

// <base_folder>\test_<testid>_<stuid>.txt; refused when an id would take the file out of the
// install folder or holds what a file name cannot.
Result<QString> practice_log_file(const QString& base_folder, const QString& test_id, const QString& student_id);

inline constexpr int kLastReportSeq = 1000;
inline constexpr const char16_t* kReportsFullMessage = u"本次測驗的委託已達 1000 筆，此筆委託無法回報!!";
inline constexpr const char16_t* kLogNameMessage = u"測驗代號或學號含有檔名不能使用的字元，委託紀錄檔未寫入!!";

// The main window's request of a page whose reply is not used.
class ReportSender {
public:
    virtual ~ReportSender() = default;
    // Another request of the same client waits for its reply: this round is held back.
    virtual bool busy() const = 0;
    virtual Status send(const QString& address) = 0;
};

struct ReportHosts {
    QString base1;  // server_base1, ending in its separator
    QString base2;
};

// What a round of the sender leaves: the timer stops when nothing waits, and waits longer when a
// host failed.
struct SendRound {
    bool waiting = false;
    bool failed = false;
};
inline constexpr int kReportTickMs = 100;
inline constexpr int kReportRetryMs = 10000;

struct ReportQueueSetup {
    const DriveMapper* drives = nullptr;
    QString base_folder;  // "c:\mirvap"
    CodePage code_page = CodePage::big5();
    Notifier* notifier = nullptr;
};

class PracticeReportQueue {
public:
    explicit PracticeReportQueue(ReportQueueSetup setup);

    // The numbering goes on after the newest record the server holds for the student.
    void start_exam(int resume_oseq);

    // Numbers the record, keeps it, appends it to the log file. Refused, with its message shown,
    // past oseq 1000. A log file that cannot be written is told once an examination; the record is
    // sent all the same.
    Status queue(PracticeReportRecord record);

    // Sends what waits, in oseq order, each record to host 1 and then host 2. A host that fails is
    // left for this round and told as a notice, once until it takes a record again; it gets the
    // record again on a later round, before any after it. Records queued meanwhile are picked up;
    // a call during its own wait returns at once.
    SendRound send_pending(ReportSender& sender, const ReportHosts& hosts);

    int report_count() const { return report_count_; }
    // The last oseq of this examination that both hosts have taken, with all before it.
    int report_sent() const;
    const QString& report_queue(int oseq) const { return texts_[size_t(oseq)]; }
    bool waiting() const { return !waiting_.empty(); }

private:
    struct Waiting {
        QString text;
        int oseq;
        int exam;
        std::array<bool, 2> taken{};
    };

    ReportQueueSetup setup_;
    std::array<QString, kLastReportSeq + 1> texts_;
    int report_count_ = 0;
    int exam_ = 0;
    bool log_told_ = false;
    std::array<OutageNotice, 2> host_outage_;
    bool sending_ = false;
    // Across examinations: a record the hosts have not both taken is never dropped.
    std::deque<Waiting> waiting_;
};

}  // namespace kavo
