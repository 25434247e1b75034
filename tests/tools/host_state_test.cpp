/*
 * Sends page requests to a pair of stores, turns the stores into JSON and restores that JSON into
 * a second pair, which must then answer the pages the same way. The in-process tests share one
 * feed and fixed clocks, so whole answers can be compared, times included. The process tests do
 * the same through a running server, started more than once on one data root. Order matters
 * throughout: stores are used before they are saved, and a server is gone before the next one
 * takes its ports.
 */
#include "kavo-quote-server/exam_store.h"
#include "kavo-quote-server/host_state.h"
#include "kavo-quote-server/message_store.h"
#include "kavo-quote-server/quote_http.h"
#include "marketdata/page_cells.h"
#include "marketdata/table_cells.h"
#include "practice/exam_pages.h"

#include "feed_fixture.h"
#include "server_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace host_state_test {

using kavo::QueryKey;

// Nothing has to listen here for the in-process tests: ask() cuts this prefix off and hands the
// rest straight to answer_request.
const QString kBase = QStringLiteral("http://127.0.0.1:18081/");
const QString kAuthor = QStringLiteral("3F2A9C1E-0B7D-4E21-9A6C-5D8E7F0A1B2C");
const QString kProgram = QStringLiteral("均線交叉範例");

// An answer's cells end with one empty cell, added here. So page_of({}) is a list of one empty
// cell, the answer of a page with no rows, and not an empty list.
QStringList page_of(QStringList cells) { return cells << QString(); }

// Uses the same mem and prg as download(), so what one test line uploads the next can read back.
QList<QueryKey> upload(const QString& day, const QString& text) {
    return {{"mem", kAuthor}, {"prg", kProgram}, {"dte", day}, {"msg", text}};
}
// The after value is the last number the receiver holds: "3" asks for what follows message 3,
// which is message 4.
QList<QueryKey> download(const QString& day, const QString& after) {
    return {{"mem", kAuthor}, {"prg", kProgram}, {"dte", day}, {"seq", after}};
}
QList<QueryKey> student(const QString& id, const QString& name) {
    return {{"id", id}, {"name", name}, {"maj", "財金系"}, {"gra", "三"}, {"cla", "甲"}};
}
QList<QueryKey> record(const QString& stuid, int oseq, const QString& op) {
    return {{"id", "teacher"}, {"testid", "demo"}, {"stuid", stuid}, {"seq", "1"}, {"oseq", QString::number(oseq)},
            {"knum", "601"}, {"odate", "1150226"}, {"otme", "0905"}, {"op", op}, {"prc", "17000"}, {"qty", "1"},
            {"perm", "0"}, {"pos", "1"}};
}
const QList<QueryKey> kResults = {{"id", "teacher"}, {"testid", "demo"}};

// Two hosts' stores on Friday 2026-03-13: one that was used, one as a restarted server makes it.
class HostStateTest : public FeedFixture {
protected:
    // The same day as the clock in at_ten() and the feed's options, written with the Gregorian
    // year.
    static constexpr const char* kToday = "20260313";

    // An ASSERT cannot be used in a function that returns a value, so a failed seed is reported by
    // EXPECT and an empty store is returned in place of reading a failed result.
    kavo::ExamStore seeded() {
        kavo::DemoExamOptions options;
        options.today = QDate(2026, 3, 13);
        kavo::Result<kavo::ExamStore> store = kavo::demo_exam_store(feed, options);
        EXPECT_TRUE(store.ok()) << store.error().toStdString();
        return store ? *store : kavo::ExamStore();
    }
    // The clock stands still at 10:47:12, which is why the tests can expect that exact text in a
    // message's time cell.
    static kavo::MessageStore at_ten() {
        return kavo::MessageStore([] { return QDateTime(QDate(2026, 3, 13), QTime(10, 47, 12)); });
    }

    // The stores are parameters that hide the fixture's members, so one helper serves the used
    // host and the restarted one. Cells that cannot be read give an empty list, which differs from
    // page_of({}) and so cannot pass for a page without rows.
    QStringList ask(kavo::ExamStore& exams, kavo::MessageStore& messages, const QString& page, const QList<QueryKey>& keys) {
        const QString address = kavo::plain_page_address(kBase + page, keys);
        // Taking one character less than kBase's length keeps its final slash, so the request
        // target begins with "/" as in "/test84.asp".
        const kavo::HttpAnswer answer =
            kavo::answer_request(feed, exams, messages, {"GET", address.mid(kBase.size() - 1).toLatin1(), "HTTP/1.1"});
        const kavo::Result<QString> text = kavo::CodePage::big5().decode(answer.body);
        const kavo::Result<QStringList> cells = kavo::read_table_cells(text ? *text : QString(), kavo::kPageCellCapacity);
        return cells ? *cells : QStringList{};
    }

    // What the used host made: a message after the samples, two students and their records.
    void use(kavo::ExamStore& exams, kavo::MessageStore& messages) {
        // The seeds leave three sample messages under this key, so this one is numbered 4.
        EXPECT_EQ(ask(exams, messages, "msg_upload.asp", upload(kToday, "第四則")), page_of({"ok"}));
        EXPECT_EQ(ask(exams, messages, "test78.asp", student("s1", "陳同學")), page_of({"ok"}));
        EXPECT_EQ(ask(exams, messages, "test78.asp", student("s2", "林同學")), page_of({"ok"}));
        // The records alternate between s1, s2 and s1 again, so their order across students is
        // part of what a restore has to keep.
        EXPECT_EQ(ask(exams, messages, "test79.asp", record("s1", 1, "B")), page_of({"ok"}));
        EXPECT_EQ(ask(exams, messages, "test79.asp", record("s2", 1, "S")), page_of({"ok"}));
        EXPECT_EQ(ask(exams, messages, "test79.asp", record("s1", 2, "X")), page_of({"ok"}));
        EXPECT_EQ(ask(exams, messages, "test73.asp", {{"id", "t2"}, {"pass", "pw2"}, {"name", "王老師"}}), page_of({"ok"}));
    }

    // Built from the base class's feed, which is complete before this member is initialised. It
    // hides the empty exams store of FeedFixture.
    kavo::ExamStore exams = seeded();
    kavo::MessageStore host_messages = at_ten();
};

TEST_F(HostStateTest, ARestoredHostGoesOnWhereTheSavedOneStopped) {
    use(exams, host_messages);
    const QStringList results = ask(exams, host_messages, "test84.asp", kResults);
    // Three records of 12 cells and the closing empty cell make 37. Without this check, two
    // unreadable answers would compare as equal further down.
    ASSERT_EQ(results.size(), 3 * 12 + 1);
    // Through the file's text, as a restart reads it.
    const QJsonObject state = QJsonDocument::fromJson(QJsonDocument(kavo::host_state(exams, host_messages)).toJson()).object();

    // These stores already hold the seeds when the state is restored. Finding the uploaded text
    // still at number 4 below also shows that the samples were not added a second time.
    kavo::ExamStore restarted_exams = seeded();
    kavo::MessageStore restarted_messages = at_ten();
    const kavo::Status restored = kavo::restore_host_state(state, restarted_exams, restarted_messages);
    ASSERT_TRUE(restored.ok()) << restored.error().toStdString();

    EXPECT_EQ(ask(restarted_exams, restarted_messages, "test84.asp", kResults), results);
    EXPECT_EQ(ask(restarted_exams, restarted_messages, "test80.asp", {{"stuid", "s2"}}),
              page_of({"林同學", "財金系", "三", "甲"}));
    // The teacher was registered through test73.asp, so this answer needs both the name and the
    // password to have come back.
    EXPECT_EQ(ask(restarted_exams, restarted_messages, "test72.asp", {{"id", "t2"}, {"pass", "pw2"}}),
              page_of({"tec", "王老師"}));
    // A receiver that holds the four asks after 4: the next message is numbered 5, not 4 again.
    EXPECT_EQ(ask(restarted_exams, restarted_messages, "msg_download.asp", download(kToday, "3")).mid(0, 3),
              (QStringList{"4", "10:47:12", "第四則"}));
    EXPECT_EQ(ask(restarted_exams, restarted_messages, "msg_upload.asp", upload(kToday, "第五則")), page_of({"ok"}));
    EXPECT_EQ(ask(restarted_exams, restarted_messages, "msg_download.asp", download(kToday, "4")),
              page_of({"5", "10:47:12", "第五則"}));
}

// Each case spoils one part of a state that is otherwise good, so a restore that applied the good
// part before checking the other would be caught.
TEST_F(HostStateTest, AStateThePagesWouldNotHaveStoredChangesNothing) {
    use(exams, host_messages);
    const QJsonObject good = kavo::host_state(exams, host_messages);
    // Qt's JSON values are copies: changing inner does not change state until it is inserted
    // again, and good stays intact for the next case.
    auto with = [&good](const QString& part, const QString& member, const QJsonValue& value) {
        QJsonObject state = good;
        QJsonObject inner = state.value(part).toObject();
        inner.insert(member, value);
        state.insert(part, inner);
        return state;
    };
    // Replaces the message list of the first key only and leaves the other keys as saved.
    auto keys_with = [&](const QJsonArray& messages) {
        QJsonArray keys = good.value("messages").toObject().value("keys").toArray();
        QJsonObject first = keys.at(0).toObject();
        first.insert("messages", messages);
        keys.replace(0, first);
        return with("messages", "keys", keys);
    };
    // The bad student goes last, after s1 and s2, so the fault is met only after valid entries.
    QJsonArray students = good.value("exams").toObject().value("students").toArray();
    students.append(QJsonArray{"s3", "<b>", "", "", ""});
    // The number 999 is what msg_download.asp answers when nothing newer exists, so no stored
    // message may carry it. Rising means strictly rising: 2 followed by 2 is refused too.
    const struct {
        const char* what;
        QJsonObject state;
    } cases[] = {
        {"no exams", QJsonObject{{"format", 1}, {"messages", good.value("messages")}}},
        {"teachers not a list", with("exams", "teachers", QJsonValue("x"))},
        {"a student's name with <", with("exams", "students", students)},
        {"a message numbered 999", keys_with({QJsonArray{999, "10:00:00", "x"}})},
        {"numbers not rising", keys_with({QJsonArray{2, "10:00:00", "x"}, QJsonArray{2, "10:00:01", "y"}})},
        {"a text outside Big5", keys_with({QJsonArray{1, "10:00:00", QString::fromUtf8("\xF0\x9F\x98\x80")}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kavo::ExamStore other_exams = seeded();
        kavo::MessageStore other_messages = at_ten();
        // This text becomes message 4, the number the saved state gives to a different text. The
        // text read back therefore tells whose messages the store holds.
        EXPECT_EQ(ask(other_exams, other_messages, "msg_upload.asp", upload(kToday, "留著")), page_of({"ok"}));
        EXPECT_FALSE(kavo::restore_host_state(c.state, other_exams, other_messages).ok());
        // Neither store took any part of it.
        EXPECT_EQ(ask(other_exams, other_messages, "msg_download.asp", download(kToday, "3")),
                  page_of({"4", "10:47:12", "留著"}));
        // The used host had three records, so a single empty cell shows that none came over, even
        // where only the messages were bad.
        EXPECT_EQ(ask(other_exams, other_messages, "test84.asp", kResults), page_of({}));
    }
}

// The server as run: what the pages made is there again after a restart on the same data root,
// in a file its owner alone reads; another root starts afresh.
TEST(HostStateProcess, ARestartOfTheSameDataRootKeepsMessagesStudentsAndRecords) {
    const QList<quint16> ports = free_ports(2);
    ASSERT_EQ(ports.size(), 2);
    // One process serves both ports, each as a host of its own. The same arguments are used for
    // the restart because the state file's path depends on the port as well as the root.
    const QStringList arguments = {"--no-dde", "--port", QString::number(ports[0]), "--port", QString::number(ports[1])};
    const QString base1 = QStringLiteral("http://127.0.0.1:%1/").arg(ports[0]);
    const QString base2 = QStringLiteral("http://127.0.0.1:%1/").arg(ports[1]);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    kavo::ServerPageClient client;
    auto cells = [&](const QString& base, const QString& page, const QList<QueryKey>& keys) {
        return kavo::request_page_cells(client, kavo::CodePage::big5(), kavo::plain_page_address(base + page, keys)).cells;
    };
    QTemporaryDir root;
    {
        // The inner block ends this object's life before the second server is started on the same
        // ports and root.
        QuoteServerProcess server(root.path());
        ASSERT_TRUE(server.start(arguments)) << server.said();
        EXPECT_EQ(cells(base1, "msg_upload.asp", upload(today, "重新啟動前")), page_of({"ok"}));
        EXPECT_EQ(cells(base2, "test78.asp", student("s1", "陳同學")), page_of({"ok"}));
        EXPECT_EQ(cells(base2, "test79.asp", record("s1", 1, "B")), page_of({"ok"}));
        EXPECT_EQ(cells(base2, "test79.asp", record("s1", 2, "S")), page_of({"ok"}));
    }
    const QString file = kavo::host_state_path(root.path(), ports[1]);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    EXPECT_TRUE(QFile::permissions(file) & QFile::ReadOwner) << file.toStdString();
    // The mask holds the six group and other bits; any one of them set fails the check.
    EXPECT_FALSE(QFile::permissions(file) & others) << file.toStdString();

    QuoteServerProcess server(root.path());
    ASSERT_TRUE(server.start(arguments)) << server.said();
    // value() gives an empty string past the end, so a short answer fails the checks instead of
    // reading out of range. Cell 1, the time, is left out because the server runs on the real
    // clock.
    const QStringList kept = cells(base1, "msg_download.asp", download(today, "3"));
    EXPECT_EQ(kept.value(0), "4");
    EXPECT_EQ(kept.value(2), "重新啟動前");
    EXPECT_EQ(cells(base1, "msg_upload.asp", upload(today, "重新啟動後")), page_of({"ok"}));
    EXPECT_EQ(cells(base1, "msg_download.asp", download(today, "4")).value(0), "5");
    const QStringList results = cells(base2, "test84.asp", kResults);
    // Two records give 2 * 12 + 1 = 25 cells. The second starts at cell 12, so the op in cell 7 of
    // the first is in cell 7 + 12 = 19 of the second.
    ASSERT_EQ(results.size(), 2 * 12 + 1);
    EXPECT_EQ(results.mid(0, 2), (QStringList{"s1", "陳同學"}));
    EXPECT_EQ(results.mid(12, 2), (QStringList{"s1", "陳同學"}));
    EXPECT_EQ(results.value(7), "B");
    EXPECT_EQ(results.value(19), "S");
    // Each port kept its own.
    EXPECT_EQ(cells(base1, "test84.asp", kResults), page_of({}));
    // This server stays in scope to the end of the test, so it is stopped explicitly to free the
    // ports for the next.
    server.stop();

    QTemporaryDir other_root;
    QuoteServerProcess fresh(other_root.path());
    ASSERT_TRUE(fresh.start(arguments)) << fresh.said();
    EXPECT_EQ(cells(base1, "msg_download.asp", download(today, "3")), page_of({"999", "", ""}));
}

TEST(HostStateProcess, AStateFileThatCannotBeReadStopsTheServerAndStaysAsItWas) {
    const QList<quint16> ports = free_ports(1);
    ASSERT_EQ(ports.size(), 1);
    QTemporaryDir root;
    const QString file = kavo::host_state_path(root.path(), ports[0]);
    // No server has run on this root yet, so the directory for the file has to be made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    {
        // The block closes the file, which flushes the cut-off JSON to disk before the server
        // looks for it.
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"format\": 1, \"exams\": ");
    }
    QuoteServerProcess server(root.path());
    EXPECT_FALSE(server.start({"--no-dde", "--port", QString::number(ports[0])}));
    // A start that fails could also mean a server that is merely slow; having ended with a
    // non-zero code shows that it gave up by itself.
    EXPECT_TRUE(server.ended());
    EXPECT_NE(server.process().exitCode(), 0);
    EXPECT_NE(server.said().find(file.toStdString()), std::string::npos) << server.said();
    // Compared byte for byte, so a server that wrote a new state over the damaged file on its way
    // out would fail here.
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"format\": 1, \"exams\": "));
}

}  // namespace host_state_test
