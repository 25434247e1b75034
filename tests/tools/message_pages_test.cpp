/*
 * Exercises the message, report and notice pages by two routes: requests answered in process on a
 * store whose clock stands still, and a spawned server reached over HTTP. In process, the keys
 * become an address, the address a request line, and the reply is decoded from Big5 and cut into
 * cells, so address encoding and cell reading take part in what is compared. Uploads and downloads
 * within a test share one store, so their order decides the message numbers. Today's three samples
 * come first, which makes 4 the first number a sent message can get.
 */
#include "kavo-quote-server/message_store.h"
#include "kavo-quote-server/quote_http.h"
#include "marketdata/page_cells.h"
#include "marketdata/table_cells.h"
#include "messages/message_sender.h"

#include "feed_fixture.h"
#include "server_process.h"
#include "support/pump.h"
#include "support/recording_notifier.h"
#include "support/scripted_answers.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace message_pages_test {

using kavo::QueryKey;

// In process only the final slash of this address is used; reply() cuts off the rest, so nothing
// has to listen on the port.
const QString kBase = QStringLiteral("http://127.0.0.1:18081/");
// Has to be the day of the clock in at_ten(), because the samples are given for the store's
// current day alone.
const QString kToday = QStringLiteral("20260313");
const QString kProgram = QStringLiteral("均線交叉範例");
const QString kAuthor = QStringLiteral("3F2A9C1E-0B7D-4E21-9A6C-5D8E7F0A1B2C");

// A flat list of triples: number, time, text. Cell 6 therefore starts the third message and cell 8
// is its text, which the literals split over two lines form together.
const QStringList kSamples = {
    "1", "08:45:00", "早安！均線交叉範例今日照常運作，開盤前請確認報價連線正常。",
    "2", "09:05:00", "5 根均線向上穿越 20 根均線，策略轉為多單，停損 30 點。",
    "3", "10:30:00",
    "盤中震盪加劇，均線可能反覆交叉，策略會在短時間內多空來回進出；若今日已連續停損兩次，"
    "建議先暫停自動下單，收盤後再檢討參數，明早開盤前會再發送通知。"};
// A download without news still answers one triple, with 999 in the place of the number; the
// report pages answer no cells at all instead.
const QStringList kNothingNew = {"999", "", ""};
const QStringList kReportNames = {"今日交易統計", "持倉明細"};

// The reader's list ends with the text after the last cell.
QStringList page_of(QStringList cells) { return cells << QString(); }

// seq is the highest number the reader already holds, and the reply starts after it: 2 brings
// message 3, and 3 brings kNothingNew until something is sent.
QList<QueryKey> download_keys(const QString& mem, const QString& prg, const QString& dte, const QString& seq) {
    return {{"mem", mem}, {"prg", prg}, {"dte", dte}, {"seq", seq}};
}

// msg is passed as plain text. plain_page_address() does the escaping, which is why a text with &
// or = in it does not break up into further keys.
QList<QueryKey> upload_keys(const QString& mem, const QString& prg, const QString& dte, const QString& msg) {
    return {{"mem", mem}, {"prg", prg}, {"dte", dte}, {"msg", msg}};
}

// A host on Friday 2026-03-13 at 10:47:12, asked as the workstation asks.
class MessagePagesTest : public FeedFixture {
protected:
    // The clock is fixed, so each message sent in process is stamped 10:47:12 and can be compared
    // to the second. Each call makes a separate store with nothing but the samples.
    static kavo::MessageStore at_ten() {
        return kavo::MessageStore([] { return QDateTime(QDate(2026, 3, 13), QTime(10, 47, 12)); });
    }

    // Keeps the slash that ends kBase: the base is 23 characters long, so mid(22) leaves
    // "/msg_download.asp?...". The Latin-1 step loses nothing only as long as the address is fully
    // percent-encoded.
    kavo::HttpAnswer reply(kavo::MessageStore& store, const QString& page, const QList<QueryKey>& keys) {
        const QString address = kavo::plain_page_address(kBase + page, keys);
        return kavo::answer_request(feed, exams, store, {"GET", address.mid(kBase.size() - 1).toLatin1(), "HTTP/1.1"});
    }

    // Demands status 200 of refused queries too; a refusal shows in the note and in the empty
    // page, not in the status.
    QStringList ask(kavo::MessageStore& store, const QString& page, const QList<QueryKey>& keys) {
        const kavo::HttpAnswer answer = reply(store, page, keys);
        EXPECT_EQ(answer.status, 200);
        const kavo::Result<QString> text = kavo::CodePage::big5().decode(answer.body);
        EXPECT_TRUE(text.ok()) << text.error().toStdString();
        // A body that does not decode is read as empty text, so the failure is recorded and the
        // test goes on without touching a missing value.
        const kavo::Result<QStringList> cells = kavo::read_table_cells(text ? *text : QString(), kavo::kPageCellCapacity);
        EXPECT_TRUE(cells.ok());
        return cells ? *cells : QStringList{};
    }
    QStringList ask(const QString& page, const QList<QueryKey>& keys) { return ask(host, page, keys); }

    QStringList report(const QString& name, const QString& trd = kProgram) {
        return ask("onfm_data.asp", {{"dte", kToday}, {"trd", trd}, {"fm", name}});
    }

    // The test framework builds a new fixture for each test, so messages stored by one test are
    // not there in the next.
    kavo::MessageStore host = at_ten();
};

// No case uploads anything, so the store stays at its samples and the order of the cases does not
// matter.
TEST_F(MessagePagesTest, EachPageAnswersForTheSeededData) {
    struct Case {
        QString page;
        QList<QueryKey> keys;
        QStringList cells;  // without the trailing one
    };
    // An expected {} turns into a single empty string through page_of(), which is a page without
    // cells. That differs from kNothingNew, which is a real triple. The mid(6) skips two triples,
    // the messages 1 and 2 that the reader says it has.
    const QList<Case> cases = {
        // Today's samples are there for any author code and program, the empty ones too.
        {"msg_download.asp", download_keys(kAuthor, kProgram, kToday, "0"), kSamples},
        {"msg_download.asp", download_keys("", "-", kToday, "0"), kSamples},
        {"msg_download.asp", download_keys(kAuthor, kProgram, kToday, "2"), kSamples.mid(6)},
        {"msg_download.asp", download_keys(kAuthor, kProgram, kToday, "3"), kNothingNew},
        {"msg_download.asp", download_keys(kAuthor, kProgram, "20260312", "0"), kNothingNew},
        {"onfm_name.asp", {{"dte", kToday}, {"trd", kProgram}}, kReportNames},
        {"onfm_name.asp", {{"dte", kToday}, {"trd", "-"}}, kReportNames},
        {"onfm_name.asp", {{"dte", "20260312"}, {"trd", kProgram}}, {}},
        {"onfm_data.asp", {{"dte", kToday}, {"trd", kProgram}, {"fm", "月報"}}, {}},
        {"onfm_data.asp", {{"dte", "20260312"}, {"trd", kProgram}, {"fm", "持倉明細"}}, {}},
        // Listed by date and number; the dates are yymmdd.
        {"qup_board_wln.asp", {{"NoCache", "7"}, {"dmp", "4242"}},
         {"260306", "1", "歡迎使用示範安裝：報價、練習、考試、即時訊息、報表與公告頁面均由本機的示範伺服器提供。",
          "260313", "1", "今日收盤後 15:00 至 15:30 進行系統維護，期間報表資料暫停更新。",
          "260313", "2", "均線交叉範例的作者盤中會發送即時訊息，請在「即時訊息」視窗選擇程式後按「開始」接收。"}},
    };
    for (const Case& c : cases) {
        // value() gives a default key for an index outside the list instead of failing, so the
        // trace works for key lists of different lengths.
        SCOPED_TRACE(testing::Message() << c.page.toStdString() << " " << c.keys.value(0).value.toStdString() << " "
                                        << c.keys.value(c.keys.size() - 1).value.toStdString());
        EXPECT_EQ(ask(c.page, c.keys), page_of(c.cells));
    }
    // The message window wraps at 50 characters: one sample shows it.
    EXPECT_GT(kSamples[8].size(), 50);
}

TEST_F(MessagePagesTest, ASentMessageComesWithTheNextDownloadOfItsKey) {
    // Texts arrive percent-encoded as UTF-8; the cell reader drops the line break.
    const QString sent = QStringLiteral("尾盤加碼\r\n一口 a+b&c=d");
    // The page says only "ok"; that the message became number 4 is shown by the downloads that
    // follow.
    EXPECT_EQ(ask("msg_upload.asp", upload_keys(kAuthor, kProgram, kToday, sent)), page_of({"ok"}));
    const QStringList fourth = {"4", "10:47:12", "尾盤加碼一口 a+b&c=d"};
    EXPECT_EQ(ask("msg_download.asp", download_keys(kAuthor, kProgram, kToday, "3")), page_of(fourth));
    EXPECT_EQ(ask("msg_download.asp", download_keys(kAuthor, kProgram, kToday, "4")), page_of(kNothingNew));
    // Four triples, 12 cells: the sent message is appended behind the samples in the same
    // numbering.
    EXPECT_EQ(ask("msg_download.asp", download_keys(kAuthor, kProgram, kToday, "0")), page_of(kSamples + fourth));

    EXPECT_EQ(ask("msg_upload.asp", upload_keys(kAuthor, kProgram, kToday, "收盤")), page_of({"ok"}));
    // Asking after 3 once more returns message 4 again along with 5. A download does not use
    // messages up; only the seq in the query decides what is returned.
    EXPECT_EQ(ask("msg_download.asp", download_keys(kAuthor, kProgram, kToday, "3")),
              page_of(fourth + QStringList{"5", "10:47:12", "收盤"}));

    // Another program, author or host does not get it.
    EXPECT_EQ(ask("msg_download.asp", download_keys(kAuthor, "-", kToday, "3")), page_of(kNothingNew));
    EXPECT_EQ(ask("msg_download.asp", download_keys("0A", kProgram, kToday, "3")), page_of(kNothingNew));
    kavo::MessageStore other = at_ten();
    EXPECT_EQ(ask(other, "msg_download.asp", download_keys(kAuthor, kProgram, kToday, "3")), page_of(kNothingNew));

    // A day other than today has no samples: its first message is number 1.
    EXPECT_EQ(ask("msg_upload.asp", upload_keys(kAuthor, kProgram, "20260312", "昨日")), page_of({"ok"}));
    // The time still comes from the store's clock, while dte only selects the day under which the
    // message is kept.
    EXPECT_EQ(ask("msg_download.asp", download_keys(kAuthor, kProgram, "20260312", "0")),
              page_of({"1", "10:47:12", "昨日"}));
}

// The window holds 200 triples of a reply, and "999" would read as nothing new.
TEST_F(MessagePagesTest, AReplyHoldsAtMost200MessagesAndNoneIsNumbered999) {
    // Starts at 4 because the samples hold 1 to 3. The last number is 998, as the checks at the
    // end show, so 995 messages are sent.
    for (int seq = 4; seq <= kavo::kMaxMessageSeq; ++seq) {
        // The number is visible only in the note, as the page itself says just "ok". The first
        // arg() fills %1, and the one with three texts then fills %2 to %4 in a single pass. The
        // loop stops at the first mismatch, since the numbers after it would be off as well.
        ASSERT_EQ(reply(host, "msg_upload.asp", upload_keys(kAuthor, kProgram, kToday, QString::number(seq))).note,
                  QStringLiteral("message %1 of \"%2\" \"%3\" %4 stored").arg(seq).arg(kAuthor, kProgram, kToday));
    }
    // A full day answers a page without cells instead of "ok", and the text gets no number.
    EXPECT_EQ(ask("msg_upload.asp", upload_keys(kAuthor, kProgram, kToday, "滿了")), page_of({}));

    auto seqs = [&](const QString& after) {
        const QStringList cells = ask("msg_download.asp", download_keys(kAuthor, kProgram, kToday, after));
        QList<int> got;
        // The bound i + 2 leaves out the text after the last cell: 200 triples make 601 cells, the
        // last start is 597, and 600 is no longer taken.
        for (qsizetype i = 0; i + 2 < cells.size(); i += 3) got.append(cells[i].toInt());
        return got;
    };
    const QList<int> first = seqs("0");
    // Has to stop the test on a mismatch, because front() and back() need a list that is not
    // empty.
    ASSERT_EQ(first.size(), kavo::kMaxMessagesPerReply);
    EXPECT_EQ(first.front(), 1);
    EXPECT_EQ(first.back(), 200);
    // The next poll asks after the highest it stored and gets the rest.
    EXPECT_EQ(seqs("200").front(), 201);
    // After 900 come 901 to 998, which is 98 messages, so this reply is below the limit and
    // reaches the end.
    const QList<int> last = seqs("900");
    ASSERT_EQ(last.size(), 98);
    EXPECT_EQ(last.back(), 998);
    // This 999 is the number cell of kNothingNew and not a stored message.
    EXPECT_EQ(seqs("998"), QList<int>{999});
}

TEST_F(MessagePagesTest, QueriesThatDoNotServeAreRefused) {
    struct Case {
        QString page;
        QList<QueryKey> keys;
    };
    // A key that is absent is refused, whereas an empty mem or a "-" as prg is served in the tests
    // above. Of the two texts, the first would be read as a cell of its own and the second has no
    // Big5 code.
    const QList<Case> cases = {
        {"msg_upload.asp", {{"mem", kAuthor}, {"prg", kProgram}, {"dte", kToday}}},
        {"msg_upload.asp", {{"prg", kProgram}, {"dte", kToday}, {"msg", "x"}}},
        // Texts the reply could not give back as they came.
        {"msg_upload.asp", upload_keys(kAuthor, kProgram, kToday, "<td>a")},
        {"msg_upload.asp", upload_keys(kAuthor, kProgram, kToday, QString::fromUtf8("\xF0\x9F\x98\x80"))},
        {"msg_download.asp", {{"mem", kAuthor}, {"prg", kProgram}, {"dte", kToday}}},
        {"msg_download.asp", download_keys(kAuthor, kProgram, kToday, "x")},
        {"msg_download.asp", download_keys(kAuthor, kProgram, kToday, "")},
        {"onfm_name.asp", {{"dte", kToday}}},
        {"onfm_data.asp", {{"dte", kToday}, {"fm", "持倉明細"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page.toStdString() << " " << c.keys.size() << " "
                                        << c.keys.value(c.keys.size() - 1).value.toStdString());
        const kavo::HttpAnswer answer = reply(host, c.page, c.keys);
        EXPECT_TRUE(answer.note.startsWith(QStringLiteral("refused"))) << answer.note.toStdString();
        // The same query is sent a second time, as ask() returns the cells but not the note.
        EXPECT_EQ(ask(c.page, c.keys), page_of({}));
    }
    // Nothing was stored by the refused sends.
    EXPECT_EQ(ask("msg_download.asp", download_keys(kAuthor, kProgram, kToday, "3")), page_of(kNothingNew));
    // Page and key names in any case.
    EXPECT_EQ(ask("MSG_UPLOAD.ASP", {{"MEM", kAuthor}, {"Prg", kProgram}, {"DTE", kToday}, {"Msg", "大寫"}}), page_of({"ok"}));
}

// The report panel reads n, then n values a row joined by "^", and asks again every 3 seconds.
TEST_F(MessagePagesTest, TheReportsAreTablesWhoseNumbersMoveWithEveryRequest) {
    struct Case {
        QString name;
        int columns;
        QStringList header;
    };
    const Case cases[] = {
        {"今日交易統計", 4, {"項目", "多單", "空單", "合計"}},
        {"持倉明細", 6, {"商品", "方向", "口數", "均價", "現價", "損益"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Lives across the trd values, so each reply is compared with the one just before it,
        // whatever program that one was for. It starts empty, which lets the first reply pass.
        QStringList before;
        // The panel sends an empty trd when no program is loaded.
        for (const QString& trd : {kProgram, QString(), kProgram, QStringLiteral("-")}) {
            const QStringList cells = report(c.name, trd);
            // The column count, the joined values and the text after the last cell.
            ASSERT_EQ(cells.size(), 3);
            EXPECT_EQ(cells[0], QString::number(c.columns));
            const QStringList values = cells[1].split(u'^');
            // Rows have no separator of their own, so only a whole multiple of the column count
            // can be cut into rows. The header counts as one: with 4 columns, 12 values are the
            // header and two rows.
            ASSERT_EQ(values.size() % c.columns, 0);
            EXPECT_GE(values.size() / c.columns, 3);
            EXPECT_EQ(values.mid(0, c.columns), c.header);
            EXPECT_NE(values, before);
            before = values;
        }
    }
}

// The server as it runs: every port serves the message and report pages with a store of its own;
// the data site's onfm_data.asp is among them.
TEST(MessageServerProcess, EachPortServesTheMessageAndReportPages) {
    ensure_core_application();
    QList<quint16> ports;
    {
        // Both probes listen at the same time, so the system has to give them different ports. The
        // end of the block closes them before the server is started on those ports.
        QTcpServer probe1, probe2;
        ASSERT_TRUE(probe1.listen(QHostAddress::LocalHost) && probe2.listen(QHostAddress::LocalHost));
        ports = {probe1.serverPort(), probe2.serverPort()};
    }
    // Declared ahead of the process and so destroyed after it: the folder outlasts the server that
    // was given its path.
    QTemporaryDir root;
    QProcess server;
    server.setProcessEnvironment(quote_server_environment(root.path()));
    server.start(QStringLiteral(QUOTE_SERVER),
                 {"--no-dde", "--port", QString::number(ports[0]), "--port", QString::number(ports[1])});
    ASSERT_TRUE(server.waitForStarted());
    QByteArray said;
    // Standard error can arrive in pieces, so it is collected before the search. An early end of
    // the process also stops the wait, which saves sitting out the whole timeout.
    ASSERT_TRUE(pump_until([&] {
        said += server.readAllStandardError();
        return said.contains("bulletin pages") || server.state() == QProcess::NotRunning;
    }));
    // Needed because the wait above also succeeds when the server has ended; the collected output
    // then tells why.
    ASSERT_EQ(server.state(), QProcess::Running) << said.toStdString();

    const QString host = QStringLiteral("http://127.0.0.1:%1/").arg(ports[0]);
    const QString data_site = QStringLiteral("http://127.0.0.1:%1/").arg(ports[1]);
    // The process runs on the machine's clock, so kToday would miss the samples and the sent
    // message would not be number 4.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    kavo::ServerPageClient client;
    // Passes on the cells alone, so a request that fails can show itself only through a list that
    // does not match.
    auto cells = [&](const QString& base, const QString& page, const QList<QueryKey>& keys) {
        return kavo::request_page_cells(client, kavo::CodePage::big5(), kavo::plain_page_address(base + page, keys)).cells;
    };
    EXPECT_EQ(cells(host, "msg_upload.asp", upload_keys(kAuthor, kProgram, today, "你好")), page_of({"ok"}));
    const QStringList got = cells(host, "msg_download.asp", download_keys(kAuthor, kProgram, today, "3"));
    // One triple and the trailing text. Cell 1, the time, is not compared, because it comes from
    // the real clock.
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0], "4");
    EXPECT_EQ(got[2], "你好");
    // The same key on the second port finds only the samples, so the message sent to the first
    // port stayed in that port's store.
    EXPECT_EQ(cells(data_site, "msg_download.asp", download_keys(kAuthor, kProgram, today, "3")), page_of(kNothingNew));

    EXPECT_EQ(cells(host, "onfm_name.asp", {{"dte", today}, {"trd", "-"}}), page_of(kReportNames));
    const QList<QueryKey> report = {{"dte", today}, {"trd", ""}, {"fm", "持倉明細"}};
    const QStringList first = cells(data_site, "onfm_data.asp", report);
    const QStringList second = cells(data_site, "onfm_data.asp", report);
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0], "6");
    EXPECT_NE(first[1], second[1]);

    // Asks the server to end and kills it only when the default wait of 30 seconds runs out.
    server.terminate();
    if (!server.waitForFinished()) server.kill();
}

// Whatever the program lets go, the server takes and gives back: the longest text, every mark of
// a query, line breaks (which the page reader drops) and a program name outside Big5.
TEST(MessageServerProcess, TakesEveryTextTheSenderLetsGo) {
    const QList<quint16> ports = free_ports(1);
    ASSERT_EQ(ports.size(), 1);
    QTemporaryDir root;
    QuoteServerProcess server(root.path());
    ASSERT_TRUE(server.start({"--no-dde", "--port", QString::number(ports[0])})) << server.said();
    const QString host = QStringLiteral("http://127.0.0.1:%1/").arg(ports[0]);
    // Taken once and handed to the sender through its callback, so the upload and the download
    // name the same day even if midnight passes in between.
    const QDate today = QDate::currentDate();
    RecordingNotifier notifier;
    ScriptedAsker asker;
    kavo::MessageSender sender({host, kavo::CodePage::big5(), kAuthor, [today] { return today; }, &notifier, &asker});
    // The last character is refused in a message text, yet it may stand in a program name: the
    // reply carries number, time and text, but not the name.
    const QString program = QStringLiteral("策略") + QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString marks = QStringLiteral("> & %20 + # ? = ; \"' 　「」\r\n第二行");
    // Both texts are exactly as long as the limit allows. The second is filled up behind the
    // marks, where the line break counts as two characters.
    const QStringList texts = {QString(kavo::kMaxMessageCharacters, QChar(0x570B)),
                               marks + QString(kavo::kMaxMessageCharacters - marks.size(), QChar(0x4E2D))};
    kavo::ServerPageClient client;
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        // The sender's own rule has to accept the text first, otherwise the round trip would say
        // nothing about texts it lets go.
        ASSERT_FALSE(kavo::unsendable_text(texts[i], kavo::CodePage::big5()));
        // The sender asks before it sends, so a yes is laid ready again for each text.
        asker.answers = {ScriptedAsker::Answer::yes};
        EXPECT_EQ(sender.send(program, texts[i]), kavo::MessageSender::Outcome::Sent) << notifier.messages.join(" ").toStdString();
        // Asks after 3 + i and so gets just the message sent in this turn: for i = 1 it asks after
        // 4 and receives number 5.
        const QStringList got =
            kavo::request_page_cells(client, kavo::CodePage::big5(),
                                     kavo::plain_page_address(host + "msg_download.asp",
                                                              download_keys(kAuthor, program, today.toString("yyyyMMdd"),
                                                                            QString::number(3 + i))))
                .cells;
        ASSERT_EQ(got.size(), 4);
        EXPECT_EQ(got[0], QString::number(4 + i));
        EXPECT_EQ(got[2], QString(texts[i]).remove(u'\r').remove(u'\n'));
    }
}

// Without --port the server is both hosts and the data site.
TEST(MessageServerProcess, TheHelpNamesTheDataSitePort) {
    QProcess help;
    help.start(QStringLiteral(QUOTE_SERVER), {"--help"});
    ASSERT_TRUE(help.waitForFinished());
    // The help text may be wrapped; simplified() turns each run of line breaks and spaces into one
    // space, so the phrase is found across a line end.
    const QByteArray text = help.readAllStandardOutput().simplified();
    EXPECT_TRUE(text.contains("18083, the data site")) << text.toStdString();
    EXPECT_TRUE(text.contains("onfm_data.asp")) << text.toStdString();
}

}  // namespace message_pages_test
