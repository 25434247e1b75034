/*
 * Checks the examination pages of the demo quote server: teacher logins, tests and their
 * questions, students and their trade reports. Most tests run in process: the fixture seeds an
 * exam store for a fixed day, `reply` builds the address with the workstation's own function and
 * hands the request to the server's answering function, and `ask` decodes the answer into cells.
 * The store keeps its state between the requests of one test, so the steps within a test depend on
 * their order, while each test starts from a newly seeded store. The last test starts the real
 * server process on two ports and also searches its output for passwords.
 */
#include "common/roc_date.h"
#include "kavo-quote-server/exam_store.h"
#include "kavo-quote-server/quote_http.h"
#include "marketdata/table_cells.h"
#include "practice/exam_pages.h"
#include "practice/practice_session.h"
#include "practice/practice_settings.h"
#include "practice/scenario_page.h"

#include "feed_fixture.h"
#include "server_process.h"
#include "support/pump.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace exam_pages_test {

using kavo::QueryKey;

// Needed to build addresses as the workstation does. In the fixture's tests only the part from its
// final slash on is used, so nothing has to listen on this port.
const QString kBase = QStringLiteral("http://127.0.0.1:18081/");
// A code, a blank and a name in one cell; the settings made from a question keep the name alone.
const QString kProduct = QStringLiteral("TX5 台指期五分線");

// The two demo questions as the pages give them: the 10th and the 5th weekday before the
// history's last day, Thursday 2026-03-12.
const QStringList kQuestion1 = {"1", "B50226", "0850", kProduct, "600", "60", "3", "0", "2", "0", "9999", "0"};
// The twelve cells follow the order of `names` in the save test further down. The start date is a
// year of the ROC calendar with its first two digits written as one letter: B5 is 115, so B50305
// is 2026-03-05. A 0 in the lots, fee or thinking cell turns that option off.
const QStringList kQuestion2 = {"2", "B50305", "0900", kProduct, "600", "60", "0", "1", "0", "60", "9999", "0"};

// The reader's list ends with the text after the last cell.
QStringList page_of(QStringList cells) { return cells << QString(); }

// A host of the demo on Friday 2026-03-13, asked as the workstation asks.
class ExamPagesTest : public FeedFixture {
protected:
    // Google Test constructs the fixture anew for each test, so changes to the store never reach
    // the next one. The fixed day keeps the seeded dates independent of the clock.
    ExamPagesTest() {
        kavo::DemoExamOptions options;
        options.today = QDate(2026, 3, 13);
        kavo::Result<kavo::ExamStore> seeded = kavo::demo_exam_store(feed, options);
        EXPECT_TRUE(seeded.ok()) << seeded.error().toStdString();
        // A failed seeding has been recorded by the EXPECT above and leaves `host` empty; ASSERT_
        // macros cannot be used in a constructor.
        if (seeded) host = std::move(*seeded);
    }

    kavo::HttpAnswer reply(kavo::ExamStore& store, const QString& page, const QList<QueryKey>& keys) {
        // Cutting at size - 1 keeps the base's final slash, which gives a request target such as
        // /test72.asp?id=teacher. Non-ASCII text is already percent-encoded by then, so toLatin1
        // loses nothing.
        const QString address = kavo::exam_page_address(kBase, page, keys);
        return kavo::answer_request(feed, store, messages, {"GET", address.mid(kBase.size() - 1).toLatin1(), "HTTP/1.1"});
    }

    // The cells of the reply, read as the workstation reads them.
    QStringList ask(kavo::ExamStore& store, const QString& page, const QList<QueryKey>& keys) {
        // The status is 200 for a refused query as well; a refusal shows in the cells, which are
        // then just the single empty one of page_of({}).
        const kavo::HttpAnswer answer = reply(store, page, keys);
        EXPECT_EQ(answer.status, 200);
        const kavo::Result<QString> text = kavo::CodePage::big5().decode(answer.body);
        EXPECT_TRUE(text.ok()) << text.error().toStdString();
        // Undecodable text goes on as an empty string, because EXPECT_TRUE does not stop the
        // function and a failed result must not be dereferenced.
        const kavo::Result<QStringList> cells = kavo::read_table_cells(text ? *text : QString(), kavo::kExamPageCellCapacity);
        EXPECT_TRUE(cells.ok());
        return cells ? *cells : QStringList{};
    }
    QStringList ask(const QString& page, const QList<QueryKey>& keys) { return ask(host, page, keys); }

    // Sends one trade record of a student for the seeded test: `seq` is the question, `oseq` the
    // order number. Price, quantity, date and time are constant, so the records differ only in
    // what the callers pass. Without `store` it goes to the fixture's host.
    QStringList report(const QString& student, int seq, int oseq, const QString& op, const QString& perm,
                       const QString& pos, kavo::ExamStore* store = nullptr) {
        return ask(store ? *store : host, "test79.asp",
                   {{"id", "teacher"}, {"testid", "demo"}, {"stuid", student}, {"seq", QString::number(seq)},
                    {"oseq", QString::number(oseq)}, {"knum", "601"}, {"odate", "1150226"}, {"otme", "0905"},
                    {"op", op}, {"prc", "17000"}, {"qty", "1"}, {"perm", perm}, {"pos", pos}});
    }

    kavo::ExamStore host;
};

TEST_F(ExamPagesTest, EachPageAnswersForTheSeededData) {
    struct Case {
        QString page;
        QList<QueryKey> keys;
        QStringList cells;  // without the trailing one
    };
    // The cases share one store and leave it as it was. Opening an unknown test through test75.asp
    // would create it, so the cases there keep to the seeded test.
    const QList<Case> cases = {
        {"test72.asp", {{"id", "teacher"}, {"pass", "demo"}}, {"tec", "示範教師"}},
        {"test72.asp", {{"id", "teacher"}, {"pass", "Demo"}}, {}},
        {"test72.asp", {{"id", "nobody"}, {"pass", "demo"}}, {}},
        {"test75.asp", {{"id", "teacher"}, {"testid", "demo"}, {"pass", "demo"}},
         QStringList{"load", "示範測驗"} + kQuestion1 + kQuestion2},
        {"test75.asp", {{"id", "teacher"}, {"testid", "demo"}, {"pass", "x"}}, {}},
        {"test77.asp", {{"testid", "demo"}, {"pass", "demo"}}, QStringList{"1", "teacher", "示範測驗"} + kQuestion1 + kQuestion2},
        {"test77.asp", {{"testid", "demo"}, {"pass", "x"}}, {}},
        {"test77.asp", {{"testid", "other"}, {"pass", "demo"}}, {}},
        {"test80.asp", {{"stuid", "s1"}}, {}},
        {"test81.asp", {{"id", "teacher"}, {"testid", "demo"}, {"stuid", "s1"}}, {"0"}},
        {"test82.asp", {{"id", "teacher"}}, {"demo", "demo", "示範測驗", "2", "2026/03/13"}},
        {"test82.asp", {{"id", "nobody"}}, {}},
        {"test84.asp", {{"id", "teacher"}, {"testid", "demo"}}, {}},
        // Another teacher's test is none of this one's.
        {"test84.asp", {{"id", "nobody"}, {"testid", "demo"}}, {}},
        {"test83.asp", {{"id", "nobody"}, {"testid", "demo"}}, {}},
    };
    for (const Case& c : cases) {
        // The first and last key values name the failing case, since several cases ask the same
        // page.
        SCOPED_TRACE(testing::Message() << c.page.toStdString() << " " << c.keys.value(0).value.toStdString() << " "
                                        << c.keys.value(c.keys.size() - 1).value.toStdString());
        EXPECT_EQ(ask(c.page, c.keys), page_of(c.cells));
    }
    // The demo test stays after the refused deletion.
    EXPECT_EQ(ask("test82.asp", {{"id", "teacher"}}).size(), 6);
}

// The student's window reads the test as k, owner, title and the questions from cell 2k + 2;
// each question runs as a scenario of 600 bars before its start and 60 to trade.
TEST_F(ExamPagesTest, TheDemoQuestionsRunOnTheStoredHistory) {
    const QStringList cells = ask("test77.asp", {{"testid", "demo"}, {"pass", "demo"}});
    const int k = cells.value(0).toInt();
    ASSERT_EQ(k, 1);
    // The header takes 2k + 1 cells and each question 12. With k = 1 there are 3 + 24 + 1 = 28
    // cells, and (28 - 3) / 12 is 2, the integer division dropping the trailing cell.
    EXPECT_EQ((cells.size() - 2 * k - 1) / 12, 2);

    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n + 1);
        // With k = 1 the questions start at list indexes 3 and 15.
        const int first = 2 * k + 1 + 12 * n;  // list index of cell 2k + 2 + 12n
        ASSERT_LE(first + 1, cells.size() - 1);  // no later than the second-last cell
        const QStringList f = cells.mid(first, 12);
        const kavo::ExamQuestion question{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]};
        // The callback returns a constant, so the settings come out the same in each run.
        const kavo::Result<kavo::PracticeSettings> settings =
            kavo::settings_from_question(question, QDate(2026, 3, 13), [] { return 0.5; });
        ASSERT_TRUE(settings.ok()) << settings.error().toStdString();
        EXPECT_EQ(settings->practice_prod_name, QStringLiteral("台指期五分線"));
        // The two questions switch on opposite options, so a cell read from the wrong place shows
        // up as an option on where it should be off.
        if (n == 0) {
            EXPECT_TRUE(settings->practice_max_on && settings->practice_max_lots == 3);
            EXPECT_TRUE(settings->practice_fee_on && settings->practice_fee_points == 2);
            EXPECT_FALSE(settings->practice_hide_dates || settings->practice_think_on);
        } else {
            EXPECT_TRUE(settings->practice_hide_dates);
            EXPECT_TRUE(settings->practice_think_on && settings->practice_think_secs == 60);
            EXPECT_FALSE(settings->practice_max_on || settings->practice_fee_on);
        }

        // The scenario request is made from the settings, not from the question, so this checks
        // the whole way from an exam cell to the bars the server finds.
        const std::optional<QString> address = kavo::scenario_address(kBase, *settings);
        ASSERT_TRUE(address);
        const kavo::HttpAnswer scenario =
            kavo::answer_request(feed, host, messages, {"GET", address->mid(kBase.size() - 1).toLatin1(), "HTTP/1.1"});
        const kavo::Result<QString> text = kavo::CodePage::big5().decode(scenario.body);
        ASSERT_TRUE(text.ok());
        const kavo::Result<QStringList> bar_cells = kavo::read_table_cells(*text, kavo::kScenarioCellCapacity);
        ASSERT_TRUE(bar_cells.ok());
        const auto bars = kavo::scenario_bars(*bar_cells);
        ASSERT_TRUE(bars.ok()) << bars.error().toStdString();
        // 600 bars before the start and 60 to trade. Counting from 0, index 600 is therefore the
        // first bar to trade, and it has to carry the question's own start date and time.
        ASSERT_EQ(bars->size(), 660);
        // Exact comparison of floats works here: a seven-digit date such as 1150226 lies below
        // 2^24, up to which a float holds each whole number exactly.
        EXPECT_EQ(bars->at(600).date, float(kavo::roc_date_from_text(f[1]).value()));
        EXPECT_EQ(bars->at(600).time, f[2].toFloat());
    }
}

TEST_F(ExamPagesTest, ATeacherMadeLogsInAndChangesThePassword) {
    // Non-ASCII texts arrive percent-encoded as UTF-8 and go back in the code page.
    EXPECT_EQ(ask("test73.asp", {{"id", "wang"}, {"pass", "p&1 +"}, {"name", "王老師"}}), page_of({"ok"}));
    // The ampersand, the blank and the plus sign in the password would split or alter the query if
    // they were not encoded, so this login also tests the encoding.
    EXPECT_EQ(ask("test72.asp", {{"id", "wang"}, {"pass", "p&1 +"}}), page_of({"tec", "王老師"}));
    // An id taken is not made again, nor its password replaced.
    EXPECT_EQ(ask("test73.asp", {{"id", "wang"}, {"pass", "other"}, {"name", "李"}}), page_of({}));
    // An empty id makes no teacher.
    EXPECT_EQ(ask("test73.asp", {{"id", ""}, {"pass", "x"}, {"name", "李"}}), page_of({}));

    EXPECT_EQ(ask("test74.asp", {{"id", "wang"}, {"pass0", "wrong"}, {"pass1", "new"}}), page_of({}));
    // Logging in with the old password shows that the refused change left it in force.
    EXPECT_EQ(ask("test72.asp", {{"id", "wang"}, {"pass", "p&1 +"}}).value(0), "tec");
    EXPECT_EQ(ask("test74.asp", {{"id", "wang"}, {"pass0", "p&1 +"}, {"pass1", "新密碼"}}), page_of({"ok"}));
    // After the change the old password has to fail as well as the new one work.
    EXPECT_EQ(ask("test72.asp", {{"id", "wang"}, {"pass", "p&1 +"}}), page_of({}));
    EXPECT_EQ(ask("test72.asp", {{"id", "wang"}, {"pass", "新密碼"}}), page_of({"tec", "王老師"}));
    // The demo teacher is untouched.
    EXPECT_EQ(ask("test72.asp", {{"id", "teacher"}, {"pass", "demo"}}).value(0), "tec");
}

TEST_F(ExamPagesTest, ATestIsCreatedSavedLoadedListedAndDeleted) {
    // The same query creates the test the first time and loads it afterwards. The password given
    // at creation is the one that later opens the test for its teacher and for students.
    const QList<QueryKey> open = {{"id", "teacher"}, {"testid", "t2"}, {"pass", "pw"}};
    EXPECT_EQ(ask("test75.asp", open), page_of({"create", ""}));

    // Saves one question a request, as the page expects. Only the last request of a list carries
    // the description and eod=Y, which closes the list at that question's number.
    auto save = [&](const QStringList& q, bool last, const QString& description = {}) {
        QList<QueryKey> keys = {{"id", "teacher"}, {"testid", "t2"}};
        // Key names in the cell order of a question; q[i] goes out under names[i], so the two
        // lists must stay in step.
        const QStringList names = {"seq", "stdte", "sttme", "prod", "prek", "trdk", "maxq", "hidek", "pertrd", "think",
                                   "endtme", "prgexe"};
        for (int i = 0; i < 12; ++i) keys.append(QueryKey{names[i], q[i]});
        keys.append(QueryKey{"ps", last ? description : QString()});
        keys.append(QueryKey{"eod", last ? "Y" : "N"});
        return ask("test76.asp", keys);
    };
    // The three questions have start dates of different kinds, a word here, then a letter form and
    // plain digits, and all must come back as they were sent.
    const QStringList q1 = {"1", "隨機", "0850", kProduct, "300", "30", "0", "0", "0", "0", "9999", "1"};
    const QStringList q2 = {"2", "A10801", "0900", kProduct, "600", "60", "5", "1", "3", "90", "1300", "0"};
    const QStringList q3 = {"3", "930127", "1000", kProduct, "100", "20", "0", "0", "0", "0", "9999", "0"};
    // Saved out of order; the load gives them by number.
    EXPECT_EQ(save(q2, false), page_of({"ok"}));
    EXPECT_EQ(save(q1, false), page_of({"ok"}));
    // Only this request marks the end of the list, and its description holds a line break to see
    // how the load returns it.
    EXPECT_EQ(save(q3, true, "期中考\r\n第二行"), page_of({"ok"}));
    // The cell reader drops line breaks.
    EXPECT_EQ(ask("test75.asp", open), page_of(QStringList{"load", "期中考第二行"} + q1 + q2 + q3));

    // Saved again as a list of two: the third question goes with the end of the list.
    QStringList q2_now = q3;
    // The former third question becomes number 2, so the new list is q1 and this one.
    q2_now[0] = "2";
    EXPECT_EQ(save(q1, false), page_of({"ok"}));
    // Ending the list at number 2 is what removes the stored question 3; saving q1 and q2_now
    // without the end mark would not tell the server that the list had become shorter.
    EXPECT_EQ(save(q2_now, true, "新名稱"), page_of({"ok"}));
    EXPECT_EQ(ask("test75.asp", open), page_of(QStringList{"load", "新名稱"} + q1 + q2_now));
    // The student's page needs no teacher id: the test id and password find the test, and the
    // owner comes back in the second cell.
    EXPECT_EQ(ask("test77.asp", {{"testid", "t2"}, {"pass", "pw"}}), page_of(QStringList{"1", "teacher", "新名稱"} + q1 + q2_now));

    // Another teacher neither opens nor saves into it.
    EXPECT_EQ(ask("test73.asp", {{"id", "lin"}, {"pass", "x"}, {"name", "林"}}), page_of({"ok"}));
    // The password is right here, so it is the ownership that refuses. The next check has the
    // right owner but the password in the wrong case.
    EXPECT_EQ(ask("test75.asp", {{"id", "lin"}, {"testid", "t2"}, {"pass", "pw"}}), page_of({}));
    EXPECT_EQ(ask("test75.asp", {{"id", "teacher"}, {"testid", "t2"}, {"pass", "PW"}}), page_of({}));
    // The refused opening must not have created a test of the same id for the other teacher.
    EXPECT_EQ(ask("test82.asp", {{"id", "lin"}}), page_of({}));
    // Question numbers outside the list are refused.
    for (const QString seq : {"0", "101", "x", "-1", ""}) {
        SCOPED_TRACE(seq.toStdString());
        QStringList q = q1;
        q[0] = seq;
        EXPECT_EQ(save(q, false), page_of({}));
    }

    // Five cells a test: id, password, title, number of questions and date. The new test too is
    // dated with the fixture's fixed day, not with the clock's.
    EXPECT_EQ(ask("test82.asp", {{"id", "teacher"}}),
              page_of({"demo", "demo", "示範測驗", "2", "2026/03/13", "t2", "pw", "新名稱", "2", "2026/03/13"}));
    EXPECT_EQ(ask("test83.asp", {{"id", "teacher"}, {"testid", "demo"}}), page_of({"ok"}));
    EXPECT_EQ(ask("test82.asp", {{"id", "teacher"}}), page_of({"t2", "pw", "新名稱", "2", "2026/03/13"}));
    // Once deleted, the test is gone for students as well.
    EXPECT_EQ(ask("test77.asp", {{"testid", "demo"}, {"pass", "demo"}}), page_of({}));
}

TEST_F(ExamPagesTest, AStudentsReportsComeBackNewestFirstAndGroupedByStudent) {
    EXPECT_EQ(ask("test78.asp", {{"id", "s1"}, {"name", "陳同學"}, {"maj", "財金系"}, {"gra", "三"}, {"cla", "甲"}}),
              page_of({"ok"}));
    EXPECT_EQ(ask("test80.asp", {{"stuid", "s1"}}), page_of({"陳同學", "財金系", "三", "甲"}));
    // Empty texts are accepted for a student as long as the keys are there; compare the query
    // without them in the refusal test.
    EXPECT_EQ(ask("test78.asp", {{"id", "s2"}, {"name", "林同學"}, {"maj", ""}, {"gra", ""}, {"cla", ""}}), page_of({"ok"}));

    // Two students' records interleave on the host.
    report("s1", 1, 1, "B", "0", "1");
    // The order numbers run separately for each student, so s1 and s2 both have a record 1 and 2.
    // For s1 they go on across questions: question 2 begins with order 4.
    report("s2", 1, 1, "S", "0", "-1");
    report("s1", 1, 2, "S", "15", "0");
    report("s1", 1, 3, "X", "15", "0");
    report("s2", 1, 2, "Z", "-5", "0");
    report("s1", 2, 4, "BO", "0", "2");

    // Three cells a record, newest first: question, order number and `perm`. The first three, 2,
    // 4, 0, are the last report above.
    EXPECT_EQ(ask("test81.asp", {{"id", "teacher"}, {"testid", "demo"}, {"stuid", "s1"}}),
              page_of({"2", "4", "0", "1", "3", "15", "1", "2", "15", "1", "1", "0"}));
    EXPECT_EQ(ask("test81.asp", {{"id", "teacher"}, {"testid", "demo"}, {"stuid", "s2"}}),
              page_of({"1", "2", "-5", "1", "1", "0"}));
    // A student without records gets a single 0, not the empty page of a refusal.
    EXPECT_EQ(ask("test81.asp", {{"id", "teacher"}, {"testid", "demo"}, {"stuid", "s3"}}), page_of({"0"}));

    // The twelve cells of one record on the teacher's page; those in the middle repeat the
    // constants that `report` sends.
    auto row = [](const QString& id, const QString& name, int seq, int oseq, const QString& op, const QString& perm,
                  const QString& pos) {
        return QStringList{id, name, QString::number(seq), QString::number(oseq), "601", "1150226", "0905", op, "17000",
                           "1", perm, pos};
    };
    // Unlike the student's own page, this one lists each student's records oldest first, and all
    // of s1 before s2 although they arrived mixed.
    EXPECT_EQ(ask("test84.asp", {{"id", "teacher"}, {"testid", "demo"}}),
              page_of(row("s1", "陳同學", 1, 1, "B", "0", "1") + row("s1", "陳同學", 1, 2, "S", "15", "0") +
                      row("s1", "陳同學", 1, 3, "X", "15", "0") + row("s1", "陳同學", 2, 4, "BO", "0", "2") +
                      row("s2", "林同學", 1, 1, "S", "0", "-1") + row("s2", "林同學", 1, 2, "Z", "-5", "0")));

    // A record without its order number, or for a test that is not there, is not kept.
    EXPECT_EQ(report("s1", 2, 0, "B", "0", "1"), page_of({}));
    EXPECT_EQ(ask("test79.asp", {{"id", "teacher"}, {"testid", "nope"}, {"stuid", "s1"}, {"seq", "1"}, {"oseq", "9"},
                                 {"knum", "1"}, {"odate", "1"}, {"otme", "0900"}, {"op", "B"}, {"prc", "1"},
                                 {"qty", "1"}, {"perm", "0"}, {"pos", "1"}}),
              page_of({}));
    // Six records of 12 cells and the trailing one make 73; either of the two refused records
    // would raise the count.
    EXPECT_EQ(ask("test84.asp", {{"id", "teacher"}, {"testid", "demo"}}).size(), 6 * 12 + 1);

    // The records go with their test.
    EXPECT_EQ(ask("test83.asp", {{"id", "teacher"}, {"testid", "demo"}}), page_of({"ok"}));
    EXPECT_EQ(ask("test84.asp", {{"id", "teacher"}, {"testid", "demo"}}), page_of({}));
}

TEST_F(ExamPagesTest, TheHostsKeepTheirOwnStores) {
    // The copy is taken before any report, so both stores start from the same seeded data and must
    // share nothing afterwards.
    kavo::ExamStore other = host;
    report("s1", 1, 1, "B", "0", "1");
    report("s1", 1, 2, "Z", "5", "0", &other);
    // Each store lists one record only. With shared data both would show the two.
    EXPECT_EQ(ask("test81.asp", {{"id", "teacher"}, {"testid", "demo"}, {"stuid", "s1"}}), page_of({"1", "1", "0"}));
    EXPECT_EQ(ask(other, "test81.asp", {{"id", "teacher"}, {"testid", "demo"}, {"stuid", "s1"}}),
              page_of({"1", "2", "5"}));
}

TEST_F(ExamPagesTest, QueriesThatDoNotServeAreRefused) {
    struct Case {
        QString page;
        QList<QueryKey> keys;
    };
    // Most cases leave out a key the page needs; the others give an empty test id, an unknown
    // teacher, or a name the reply cannot carry. Markup in a name would be read as a cell of its
    // own, and the emoji has no Big5 code.
    const QList<Case> cases = {
        {"test72.asp", {{"id", "teacher"}}},
        {"test73.asp", {{"id", "x"}, {"pass", "y"}}},
        // Texts the reply could not give back as they came.
        {"test73.asp", {{"id", "x"}, {"pass", "y"}, {"name", "<td>a"}}},
        {"test73.asp", {{"id", "x"}, {"pass", "y"}, {"name", QString::fromUtf8("\xF0\x9F\x98\x80")}}},
        {"test74.asp", {{"id", "teacher"}, {"pass0", "demo"}}},
        {"test75.asp", {{"id", "teacher"}, {"pass", "demo"}}},
        {"test75.asp", {{"id", "nobody"}, {"testid", "new"}, {"pass", "demo"}}},
        {"test75.asp", {{"id", "teacher"}, {"testid", ""}, {"pass", "demo"}}},
        {"test76.asp", {{"id", "teacher"}, {"testid", "demo"}, {"seq", "1"}}},
        {"test77.asp", {{"testid", "demo"}}},
        {"test78.asp", {{"id", "s9"}, {"name", "x"}}},
        {"test79.asp", {{"id", "teacher"}, {"testid", "demo"}, {"stuid", "s1"}}},
        {"test80.asp", {}},
        {"test81.asp", {{"id", "teacher"}, {"testid", "demo"}}},
        {"test82.asp", {}},
        {"test83.asp", {{"id", "teacher"}}},
        {"test84.asp", {{"id", "teacher"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page.toStdString() << " " << c.keys.size());
        const kavo::HttpAnswer answer = reply(host, c.page, c.keys);
        EXPECT_EQ(answer.status, 200);
        // The note tells a refused query from one that was served and found nothing, since both
        // send the same empty page.
        EXPECT_TRUE(answer.note.startsWith(QStringLiteral("refused"))) << answer.note.toStdString();
        EXPECT_EQ(ask(c.page, c.keys), page_of({}));
    }
    // The refused registration of this student above must have stored nothing.
    EXPECT_EQ(ask("test80.asp", {{"stuid", "s9"}}), page_of({}));
    // Page numbers that do not exist and methods other than GET are told apart from refused
    // queries by their status.
    EXPECT_EQ(kavo::answer_request(feed, host, messages, {"GET", "/test85.asp?id=teacher", "HTTP/1.1"}).status, 404);
    EXPECT_EQ(kavo::answer_request(feed, host, messages, {"POST", "/test72.asp?id=teacher&pass=demo", "HTTP/1.1"}).status, 405);
    // Page and key names in any case.
    EXPECT_EQ(kavo::answer_request(feed, host, messages, {"GET", "/TEST72.ASP?ID=teacher&PASS=demo", "HTTP/1.1"}).note,
              QStringLiteral("login of \"teacher\""));
}

TEST_F(ExamPagesTest, TheLogShowsNoPassword) {
    struct Case {
        QByteArray target;
        QByteArray logged;
    };
    // Masking goes by the whole key name in any case: pass, pass0 and pass1 lose their value, even
    // an empty one, while password and passx stay as they are.
    const Case cases[] = {
        {"/test72.asp?id=teacher&pass=demo&NoCache=3", "/test72.asp?id=teacher&pass=***&NoCache=3"},
        {"/test74.asp?id=t&PASS0=a%20b&pass1=c", "/test74.asp?id=t&PASS0=***&pass1=***"},
        {"/test75.asp?pass=&id=t", "/test75.asp?pass=***&id=t"},
        {"/test72.asp?id=t&password=x&passx=y", "/test72.asp?id=t&password=x&passx=y"},
        {"/qupon11.asp?dte=999999", "/qupon11.asp?dte=999999"},
    };
    for (const Case& c : cases) EXPECT_EQ(kavo::logged_target(c.target, 300), c.logged);
    // The cut comes after the mask: no part of a password is left at the end.
    const QByteArray long_target = "/test72.asp?id=" + QByteArray(20, 'i') + "&pass=secretpassword";
    // The part before the value is 15 + 20 + 6 = 41 characters, and 44 with the three stars. A
    // limit of 43 therefore leaves two stars before the dots.
    EXPECT_EQ(kavo::logged_target(long_target, 43), long_target.left(41) + "**...");
    // At 50 the masked text fits whole, though the unmasked one would not; cutting first would
    // have left the start of the password.
    EXPECT_FALSE(kavo::logged_target(long_target, 50).contains("sec"));

    // Nor does any page's note.
    const QString secret = QStringLiteral("s3cr3t");
    // The order matters: the first query makes the teacher, the fourth changes the password and
    // the fifth creates the test, so notes of successes and of refusals are both covered.
    const QList<QPair<QString, QList<QueryKey>>> asked = {
        {"test73.asp", {{"id", "u"}, {"pass", secret}, {"name", "n"}}},
        {"test72.asp", {{"id", "u"}, {"pass", secret}}},
        {"test72.asp", {{"id", "u"}, {"pass", secret + "x"}}},
        {"test74.asp", {{"id", "u"}, {"pass0", secret}, {"pass1", secret + "2"}}},
        {"test75.asp", {{"id", "u"}, {"testid", "t"}, {"pass", secret}}},
        {"test75.asp", {{"id", "u"}, {"testid", "t"}, {"pass", secret + "x"}}},
        {"test77.asp", {{"testid", "t"}, {"pass", secret}}},
        {"test79.asp", {{"id", "u"}, {"testid", "t"}, {"pass", secret}}},
    };
    for (const auto& [page, keys] : asked) {
        const kavo::HttpAnswer answer = reply(host, page, keys);
        EXPECT_FALSE(answer.note.contains(secret)) << answer.note.toStdString();
    }
}

// The server as it runs: a store per port, and a log without passwords.
TEST(ExamServerProcess, EachPortIsAHostOfItsOwnAndTheLogHoldsNoPassword) {
    ensure_core_application();
    QList<quint16> ports;
    {
        // Both probes listen at once, so the system must give them different ports. The block's
        // end closes them before the server needs the ports.
        QTcpServer probe1, probe2;
        ASSERT_TRUE(probe1.listen(QHostAddress::LocalHost) && probe2.listen(QHostAddress::LocalHost));
        ports = {probe1.serverPort(), probe2.serverPort()};
    }
    QTemporaryDir root;
    QProcess server;
    server.setProcessEnvironment(quote_server_environment(root.path()));
    // Teacher and test get distinctive passwords, which can be searched for in the output without
    // matching anything else.
    server.start(QStringLiteral(QUOTE_SERVER),
                 {"--no-dde", "--verbose", "--port", QString::number(ports[0]), "--port", QString::number(ports[1]),
                  "--teacher-id", "boss", "--teacher-password", "Tpw-9137", "--test-password", "Xpw-5521"});
    ASSERT_TRUE(server.waitForStarted());
    QByteArray said;
    // Waits until the server reports its examination pages. The wait also ends when the process
    // dies, so the assertion after it fails at once with what the server said.
    ASSERT_TRUE(pump_until([&] {
        said += server.readAllStandardError();
        return said.contains("examination pages") || server.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(server.state(), QProcess::Running) << said.toStdString();

    const QString base1 = QStringLiteral("http://127.0.0.1:%1/").arg(ports[0]);
    const QString base2 = QStringLiteral("http://127.0.0.1:%1/").arg(ports[1]);
    kavo::ServerPageClient client;
    // Goes through a real connection and the workstation's own client, unlike `ask`, which calls
    // the answering function directly.
    auto cells = [&](const QString& base, const QString& page, const QList<QueryKey>& keys) {
        return kavo::request_page_cells(client, kavo::CodePage::big5(), kavo::exam_page_address(base, page, keys)).cells;
    };
    EXPECT_EQ(cells(base1, "test72.asp", {{"id", "boss"}, {"pass", "Tpw-9137"}}), page_of({"tec", "示範教師"}));
    EXPECT_EQ(cells(base2, "test77.asp", {{"testid", "demo"}, {"pass", "Xpw-5521"}}).mid(0, 3),
              (QStringList{"1", "boss", "示範測驗"}));
    EXPECT_EQ(cells(base1, "test74.asp", {{"id", "boss"}, {"pass0", "Tpw-9137"}, {"pass1", "Npw-7733"}}), page_of({"ok"}));
    // The other host keeps the old password until it is told.
    EXPECT_EQ(cells(base2, "test72.asp", {{"id", "boss"}, {"pass", "Tpw-9137"}}).value(0), "tec");
    // The first host now refuses the old password, which the second one has just accepted.
    EXPECT_EQ(cells(base1, "test72.asp", {{"id", "boss"}, {"pass", "Tpw-9137"}}).value(0), "");
    // The report goes to the first host only; its list then shows one record and the second host's
    // shows 0.
    EXPECT_EQ(cells(base1, "test79.asp",
                    {{"id", "boss"}, {"testid", "demo"}, {"stuid", "s1"}, {"seq", "1"}, {"oseq", "1"}, {"knum", "601"},
                     {"odate", "1150226"}, {"otme", "0905"}, {"op", "B"}, {"prc", "17000"}, {"qty", "1"},
                     {"perm", "0"}, {"pos", "1"}}),
              page_of({"ok"}));
    EXPECT_EQ(cells(base1, "test81.asp", {{"id", "boss"}, {"testid", "demo"}, {"stuid", "s1"}}), page_of({"1", "1", "0"}));
    EXPECT_EQ(cells(base2, "test81.asp", {{"id", "boss"}, {"testid", "demo"}, {"stuid", "s1"}}), page_of({"0"}));

    // The eight requests above give a log line each, so eight line ends mean that all of them have
    // been logged.
    QByteArray log;
    EXPECT_TRUE(pump_until([&] {
        log += server.readAllStandardOutput();
        return log.count('\n') >= 8;
    })) << log.toStdString();
    // The output left in the pipes is read after the process has ended, so the search for
    // passwords covers everything it wrote.
    server.terminate();
    if (!server.waitForFinished()) server.kill();
    log += server.readAllStandardOutput();
    said += server.readAllStandardError();
    // Shows that the log did record the pages with masked passwords; an empty log would pass the
    // checks below just as well.
    EXPECT_TRUE(log.contains("test79.asp") && log.contains("pass=***")) << log.toStdString();
    for (const QByteArray password : {"Tpw-9137", "Xpw-5521", "Npw-7733"}) {
        EXPECT_FALSE(log.contains(password)) << log.toStdString();
        EXPECT_FALSE(said.contains(password)) << said.toStdString();
    }
}

}  // namespace exam_pages_test
