/*
 * Checks how practice order reports become query text, get their numbers, are logged to disk and
 * reach two hosts. The queue tests build a PracticeReportQueue over a temporary folder mapped as a
 * drive, start an examination, queue records and then, unless only numbering and the log matter,
 * call send_pending with a scripted sender that keeps the addresses it was given. start_exam comes
 * before the first queue call because it sets the number the next record follows on from. The
 * other tests call the text, file name and order conversion functions directly.
 */
#include "practice/practice_reports.h"

#include "practice/practice_orders.h"

#include "common/regular_file.h"
#include "platform/virtual_drive.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <functional>

namespace kavo {
namespace {

// Each base ends in a slash because the page name follows it with nothing between. The two differ
// early, so a startsWith test tells them apart.
const ReportHosts kHosts{"http://one/", "http://two/"};

// Leaves oseq unset: the queue numbers a record as it takes it, and a test that compares the whole
// text sets the number itself.
PracticeReportRecord record(ReportOp op = ReportOp::Buy, float prc = 9012, int qty = 1) {
    PracticeReportRecord r;
    r.teacher_id = "t01";
    r.test_id = "T7";
    r.student_id = "s42";
    r.question_no = 3;
    r.knum = 601;
    r.odate = 1150314;
    // Held as a number, so the leading zero is gone; report_text pads it back to 0905.
    r.otme = 905;
    r.op = op;
    r.prc = prc;
    r.qty = qty;
    // -12.5 has an exact binary form, so it prints without a rounding tail and can be compared
    // with ==.
    r.perm = -12.5f;
    r.pos = 2;
    r.nocache = 57;
    r.dmp = "31337";
    return r;
}

// The hosts as the main window's page client reaches them; a base in `down` fails.
struct FakeSender : ReportSender {
    bool busy() const override { return is_busy; }
    // The address is recorded before the outcome is known, so failed attempts appear in sent as
    // well.
    Status send(const QString& address) override {
        sent << address;
        // Runs after the address is recorded and before down is read, so a hook can bring a host
        // down in time for the very request being sent.
        if (during) during();
        for (const QString& base : down)
            if (address.startsWith(base)) return fail(u("Error: 503: Service Unavailable"), ErrorKind::Request);
        return {};
    }
    bool is_busy = false;
    QSet<QString> down;
    QStringList sent;
    std::function<void()> during;
};

// The oseq of each request, with the host it went to: "1:13".
QStringList trail(const QStringList& addresses) {
    QStringList out;
    for (const QString& a : addresses) {
        const QString host = a.startsWith(kHosts.base1) ? "1" : "2";
        // Skips the six characters of the key and reads up to the next ampersand, so
        // "&oseq=13&knum=" gives 13. It relies on the key being present and not the last one.
        const qsizetype at = a.indexOf("&oseq=") + 6;
        out << host + ":" + a.mid(at, a.indexOf(u'&', at) - at);
    }
    return out;
}

// Member order matters: drives takes its path from root, and queue is given the addresses of
// drives and notifier, so these are built before it and destroyed after it.
class ReportQueueTest : public ::testing::Test {
protected:
    // Makes the folder that c:\mirvap maps to under the temporary root. A failed ASSERT here keeps
    // the test body from running without it.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("c/mirvap"));
    }
    // The default name is the one made from the ids in record(). A file that is absent or
    // unreadable gives an empty string, so a text comparison fails instead of reading a missing
    // value.
    QString log_lines(const QString& name = "test_T7_s42.txt") {
        const Result<QByteArray> bytes = read_regular_file(root.path() + "/c/mirvap/" + name);
        return bytes ? QString::fromLatin1(*bytes) : QString();
    }

    QTemporaryDir root;
    DriveMapper drives{root.path()};
    RecordingNotifier notifier;
    PracticeReportQueue queue{{&drives, "c:\\mirvap", CodePage::big5(), &notifier}};
    FakeSender sender;
};

// The whole text is compared, so a key that moves, changes case or loses its padding shows up
// here.
TEST(PracticeReportRecord, KeysInTheirOrder) {
    PracticeReportRecord r = record();
    r.oseq = 13;
    EXPECT_EQ(report_text(r),
              "id=t01&testid=T7&stuid=s42&seq=3&oseq=13&knum=601&odate=1150314&otme=0905&op=B&prc=9012&qty=1"
              "&perm=-12.5&pos=2&NoCache=57&dmp=31337");
    // The id holds an ampersand and characters outside ASCII. They must leave as percent-encoded
    // UTF-8, the ampersand as %26, or the id would split the query in two.
    r.student_id = u("王&小明");
    r.pos = -1;
    EXPECT_TRUE(report_text(r).contains("&stuid=%E7%8E%8B%26%E5%B0%8F%E6%98%8E&"));
    EXPECT_TRUE(report_text(r).contains("&pos=-1&"));
}

// The expected parts begin and end with an ampersand, so op=B cannot match inside op=BO, nor qty=2
// inside qty=20.
TEST(PracticeReportRecord, OperationCodes) {
    struct Case {
        ReportOp op;
        float prc;
        int qty;
        const char* part;
    };
    const Case cases[] = {
        {ReportOp::Buy, 9012, 2, "&op=B&prc=9012&qty=2&"},
        {ReportOp::BuyPreset, 8990.5f, 1, "&op=BO&prc=8990.5&qty=1&"},
        {ReportOp::Sell, 9012, 3, "&op=S&prc=9012&qty=3&"},
        {ReportOp::SellPreset, 9050, 1, "&op=SO&prc=9050&qty=1&"},
        {ReportOp::Flatten, 9012, 0, "&op=Z&prc=9012&qty=0&"},
        {ReportOp::Quit, 9012, 0, "&op=X&prc=9012&qty=0&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const QString text = report_text(record(c.op, c.prc, c.qty));
        EXPECT_TRUE(text.contains(c.part)) << text.toStdString();
    }
}

// Both ids become part of one file name, so separators, a colon, an asterisk or a quote are
// refused. Two dots pass because, between the fixed prefix and ending, they do not form a step to
// the parent folder.
TEST(PracticeLogFile, IdsStayInTheInstallFolder) {
    struct Case {
        const char* test_id;
        const char* student_id;
        bool ok;
    };
    const Case cases[] = {
        {"T7", "s42", true},        {"..", "..", true},  // one name, "test_.._...txt"
        {"..\\..\\x", "s", false}, {"T7", "../../etc/x", false},
        {"T7", "c:x", false},       {"T*", "s", false},  {"T7", "s\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.test_id) + " " + c.student_id);
        const Result<QString> file = practice_log_file("c:\\mirvap", c.test_id, c.student_id);
        // Stops before the value or the error kind is read from a result that holds the other one.
        ASSERT_EQ(file.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*file, QString("c:\\mirvap\\test_%1_%2.txt").arg(c.test_id, c.student_id));
        } else {
            EXPECT_EQ(file.kind(), ErrorKind::InvalidArgument);
        }
    }
}

// start_exam(12) sets both counters to 12, so the next records become 13 and 14. Queueing raises
// report_count alone; report_sent stays at 12 until the hosts have the records.
TEST_F(ReportQueueTest, NumbersGoOnFromTheServersNewestAndEachIsLogged) {
    queue.start_exam(12);
    EXPECT_EQ(queue.report_count(), 12);
    EXPECT_EQ(queue.report_sent(), 12);
    ASSERT_TRUE(queue.queue(record(ReportOp::Buy)));
    ASSERT_TRUE(queue.queue(record(ReportOp::Flatten, 9012, 0)));
    EXPECT_EQ(queue.report_count(), 14);
    EXPECT_EQ(queue.report_sent(), 12);
    EXPECT_TRUE(queue.report_queue(13).contains("&oseq=13&"));
    EXPECT_TRUE(queue.report_queue(14).contains("&oseq=14&"));
    EXPECT_TRUE(queue.report_queue(14).contains("&op=Z&"));
    // The log repeats the queued text in double quotes, one record to a line ended by CR LF, and
    // the second record is appended after the first.
    EXPECT_EQ(log_lines(), "\"" + queue.report_queue(13) + "\"\r\n\"" + queue.report_queue(14) + "\"\r\n");
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(ReportQueueTest, EachRecordGoesToBothHostsInOrder) {
    queue.start_exam(0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.queue(record()));
    const SendRound round = queue.send_pending(sender, kHosts);
    EXPECT_EQ(trail(sender.sent), QStringList({"1:1", "2:1", "1:2", "2:2", "1:3", "2:3"}));
    EXPECT_EQ(sender.sent[0], "http://one/test79.asp?" + queue.report_queue(1));
    EXPECT_FALSE(round.waiting);
    EXPECT_FALSE(round.failed);
    EXPECT_EQ(queue.report_sent(), 3);

    // With report_sent level with report_count, a further round has nothing to do and must not
    // repeat a record.
    sender.sent.clear();
    EXPECT_FALSE(queue.send_pending(sender, kHosts).waiting);
    EXPECT_TRUE(sender.sent.isEmpty());
}

TEST_F(ReportQueueTest, AFailedSendIsSentAgainToTheHostThatMissedIt) {
    queue.start_exam(0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.queue(record()));
    // The current address is already in sent when the hook runs, so a size of 4 means record 2 on
    // its way to host 2, after 1:1, 2:1 and 1:2.
    sender.during = [&] {
        if (sender.sent.size() == 4) sender.down = {kHosts.base2};  // host 2 fails on record 2
    };
    SendRound round = queue.send_pending(sender, kHosts);
    // Host 2 gets nothing more in this round once it fails, while host 1 goes on to record 3.
    EXPECT_EQ(trail(sender.sent), QStringList({"1:1", "2:1", "1:2", "2:2", "1:3"}));
    EXPECT_TRUE(round.waiting);
    EXPECT_TRUE(round.failed);
    // Counts the records that both hosts have. Host 1 has taken three, but host 2 only the first.
    EXPECT_EQ(queue.report_sent(), 1);
    EXPECT_EQ(notifier.notices, QStringList{"Error: 503: Service Unavailable"});
    EXPECT_EQ(notifier.icons, std::vector{kavo::NoticeIcon::critical});

    // Still down: tried again, not told again.
    sender.during = nullptr;
    sender.sent.clear();
    round = queue.send_pending(sender, kHosts);
    // Host 1 has nothing left to receive. Host 2 is tried once, with the record it missed, and not
    // with record 3, which would arrive out of order.
    EXPECT_EQ(trail(sender.sent), QStringList{"2:2"});
    EXPECT_TRUE(round.failed);
    EXPECT_EQ(notifier.messages.size(), 1);

    sender.down.clear();
    sender.sent.clear();
    round = queue.send_pending(sender, kHosts);
    EXPECT_EQ(trail(sender.sent), QStringList({"2:2", "2:3"}));
    EXPECT_FALSE(round.waiting);
    EXPECT_EQ(queue.report_sent(), 3);

    // It took records again: its next failure is a new outage, told again.
    ASSERT_TRUE(queue.queue(record()));
    sender.down = {kHosts.base2};
    queue.send_pending(sender, kHosts);
    EXPECT_EQ(notifier.notices.size(), 2);
    EXPECT_EQ(notifier.messages, notifier.notices);
}

// With both hosts failing, each is tried once with record 1 and record 2 is not attempted. There
// is one message per host.
TEST_F(ReportQueueTest, BothHostsDownKeepEveryRecord) {
    queue.start_exam(0);
    ASSERT_TRUE(queue.queue(record()));
    ASSERT_TRUE(queue.queue(record()));
    sender.down = {kHosts.base1, kHosts.base2};
    EXPECT_TRUE(queue.send_pending(sender, kHosts).waiting);
    EXPECT_EQ(trail(sender.sent), QStringList({"1:1", "2:1"}));
    EXPECT_EQ(notifier.messages.size(), 2);

    // A next examination starts before they went: they are sent first, not overwritten.
    queue.start_exam(0);
    PracticeReportRecord next = record();
    next.test_id = "T8";
    ASSERT_TRUE(queue.queue(next));
    // The counter belongs to the new examination, although two records of the earlier one still
    // wait ahead of it.
    EXPECT_EQ(queue.report_sent(), 0);
    sender.down.clear();
    sender.sent.clear();
    EXPECT_FALSE(queue.send_pending(sender, kHosts).waiting);
    // Numbering restarts with the examination, so the last 1 is the T8 record; its first address
    // is at index 4, after two older records to two hosts.
    EXPECT_EQ(trail(sender.sent), QStringList({"1:1", "2:1", "1:2", "2:2", "1:1", "2:1"}));
    EXPECT_TRUE(sender.sent[4].contains("&testid=T8&"));
    EXPECT_EQ(queue.report_sent(), 1);
}

TEST_F(ReportQueueTest, ABusyClientHoldsTheRoundBack) {
    queue.start_exam(0);
    ASSERT_TRUE(queue.queue(record()));
    sender.is_busy = true;
    // A busy sender gives waiting without failed: nothing was tried, so this is no outage.
    const SendRound round = queue.send_pending(sender, kHosts);
    EXPECT_TRUE(round.waiting);
    EXPECT_FALSE(round.failed);
    EXPECT_TRUE(sender.sent.isEmpty());
}

TEST_F(ReportQueueTest, OrdersDuringAWaitAreSentInTheSameRound) {
    queue.start_exam(0);
    ASSERT_TRUE(queue.queue(record()));
    // A separate sender for the nested round, so an address sent by that round would show here and
    // not mix with the outer trail.
    FakeSender inner;
    sender.during = [&] {
        // Acts on the first request alone; otherwise each send would queue another record and
        // lengthen the round.
        if (sender.sent.size() != 1) return;
        ASSERT_TRUE(queue.queue(record()));
        // The timer's next tick meanwhile: the running round goes on, this one does nothing.
        EXPECT_TRUE(queue.send_pending(inner, kHosts).waiting);
    };
    EXPECT_FALSE(queue.send_pending(sender, kHosts).waiting);
    EXPECT_EQ(trail(sender.sent), QStringList({"1:1", "2:1", "1:2", "2:2"}));
    EXPECT_TRUE(inner.sent.isEmpty());
}

// Starting at 999 leaves room for one record. Number 1000 is accepted; the next is refused with a
// message, leaves the count unchanged and does not stop number 1000 from being sent.
TEST_F(ReportQueueTest, NoOrderPastOseq1000) {
    queue.start_exam(999);
    ASSERT_TRUE(queue.queue(record()));
    const Status refused = queue.queue(record());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.kind(), ErrorKind::Subscript);
    EXPECT_EQ(notifier.messages, QStringList{u("本次測驗的委託已達 1000 筆，此筆委託無法回報!!")});
    EXPECT_EQ(queue.report_count(), 1000);
    queue.send_pending(sender, kHosts);
    EXPECT_EQ(trail(sender.sent), QStringList({"1:1000", "2:1000"}));
}

// A refused file name costs only the log: both records are still accepted and sent, and the
// message comes once, not once per record.
TEST_F(ReportQueueTest, IdsOutOfTheFolderWriteNoLogButTheRecordsGo) {
    queue.start_exam(0);
    PracticeReportRecord r = record();
    r.student_id = "..\\..\\evil";
    ASSERT_TRUE(queue.queue(r));
    ASSERT_TRUE(queue.queue(r));
    EXPECT_EQ(notifier.messages, QStringList{u("測驗代號或學號含有檔名不能使用的字元，委託紀錄檔未寫入!!")});
    // The folder above the install folder is listed too, since a path with parent steps could land
    // there.
    EXPECT_EQ(QDir(root.path() + "/c").entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QDir(root.path() + "/c/mirvap").entryList(QDir::Files), QStringList());
    queue.send_pending(sender, kHosts);
    EXPECT_EQ(sender.sent.size(), 4);
}

// An order as the orders report it becomes the student's record: its op code, the bar's
// fields as whole numbers and the position as the panel shows it.
TEST(PracticeReportOfOrder, TakesTheOrdersFieldsAndTheExamsIds) {
    const ExamIdentity exam{"t01", "T7", "s42", 3};
    const struct {
        const char* op;
        ReportOp expected;
        const char* position;
        int pos;
    } cases[] = {
        {"B", ReportOp::Buy, "2", 2},         {"BO", ReportOp::BuyPreset, "1", 1}, {"S", ReportOp::Sell, "-3", -3},
        {"SO", ReportOp::SellPreset, "0", 0}, {"Z", ReportOp::Flatten, "0", 0},    {"X", ReportOp::Quit, "0", 0},
    };
    for (const auto& c : cases) {
        // The order's fields are given by position: op, knum, date, time, price, lots, perm and
        // the position text, whose sign must survive, as "-3" becomes -3.
        const PracticeReportRecord r =
            report_record_of({QString::fromLatin1(c.op), 601, 1150314, 905, 9050, 2, -12.5f, c.position}, exam);
        EXPECT_EQ(r.op, c.expected) << c.op;
        EXPECT_EQ(r.pos, c.pos) << c.op;
        EXPECT_EQ(r.teacher_id, "t01");
        EXPECT_EQ(r.student_id, "s42");
        EXPECT_EQ(r.question_no, 3);
        EXPECT_EQ(r.knum, 601);
        EXPECT_EQ(r.odate, 1150314);
        EXPECT_EQ(r.otme, 905);
        EXPECT_EQ(r.prc, 9050);
        EXPECT_EQ(r.qty, 2);
        EXPECT_EQ(r.perm, -12.5f);
        // This value comes from neither the order nor the examination, so only its range can be
        // checked.
        EXPECT_GE(r.nocache, 1);
        EXPECT_LE(r.nocache, 100);
    }
}

}  // namespace
}  // namespace kavo
