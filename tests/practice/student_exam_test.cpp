// The student's examination against the loopback page server and a main window that only records:
// the student lookup, 輸入確認 with its pages, hosts and checks, the answered questions, the run of
// the remaining questions, its stops, and F_inp11 over it.
#include "practice/student_exam.h"
#include "practice/ui/student_exam_window.h"

#include "support/label_fit.h"
#include "support/loopback_http_server.h"
#include "support/program_look.h"
#include "support/pump.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "widgets/twips.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <functional>
#include <memory>

namespace student_exam_test {

using kavo::ExamQuestion;
using kavo::PracticeSettings;
using kavo::StudentBoxes;
using kavo::StudentExam;

// Stands in for the main window. Calls from the examination are written to events as short texts,
// so a test can compare their kind, numbers and order in one list.
struct RecordingHost : kavo::ExamHost {
    kavo::ExamState& exam() override { return state; }
    bool run_question(const PracticeSettings& settings, int question, int count) override {
        events << QStringLiteral("run %1/%2").arg(question).arg(count);
        run_settings << settings;
        // The running flag and the question number are copied at the moment of the call, because
        // the examination changes both later and a check after the run would see only the final
        // values.
        running_at_run << state.exam_running;
        question_no_at_run << state.examination.question_no;
        // A failing_question of 0 means that every question loads, since questions count from 1.
        // The call is already in events by now, so a question that fails to load still shows up
        // there as a run.
        const bool loads = !failing_question || question != failing_question;
        // The hook comes last, when the call is fully recorded, because a test may destroy the
        // examination from inside it. Nothing after it touches the examination.
        if (during_run) during_run(question);
        return loads;
    }
    void start_reports(int resume_oseq) override { events << QStringLiteral("reports from %1").arg(resume_oseq); }
    void flush_reports() override { events << QStringLiteral("flush"); }
    void exam_ended() override { events << QStringLiteral("ended"); }

    kavo::ExamState state;
    QStringList events;
    QList<PracticeSettings> run_settings;
    QList<bool> running_at_run;
    QList<int> question_no_at_run;
    int failing_question = 0;
    std::function<void(int)> during_run;
};

// The twelve cells of one question as the test page carries them. The values differ enough to be
// traced into the settings: 2 becomes the maximum lots, 30 the thinking seconds and 1300 the end
// time. A test passes another start_time to make a question that cannot be converted.
QStringList question_cells(int seq, const char* start_time = "0850") {
    return {QString::number(seq), "1050302", QLatin1String(start_time), "TX5 台指期五分線", "600", "60",
            "2",                  "1",       "0",                          "30",               "1300", "0"};
}

// One table row of cells, as the servers send it: in Big5.
QByteArray cells_page(const QStringList& cells) {
    QByteArray html = "<html><table>\r\n<tr>";
    // The encoder's result is dereferenced without a check, so the cells given here must hold text
    // that Big5 can express.
    for (const QString& cell : cells) html += "<td>" + *kavo::CodePage::big5().encode(cell) + "</td>";
    return html + "</tr>\r\n</table></html>";
}

// k, the owner, the title, the k - 1 further pairs, then the questions.
QByteArray test_page(int questions, int k = 1, const QString& teacher = "T07", const QString& title = "期中考") {
    QStringList cells{QString::number(k), teacher, title};
    // The questions begin after 2k + 1 cells. With k = 3 that is 7: three real cells, then fillers
    // for i = 3 to 6, so the first question starts at the eighth cell. A reader that assumed three
    // leading cells would take fillers for a question.
    for (int i = 3; i < 2 * k + 1; ++i) cells << QStringLiteral("x");
    for (int q = 1; q <= questions; ++q) cells << question_cells(q);
    return cells_page(cells);
}

// Triples of question number, order sequence number and points, newest first.
QByteArray records_page(const QList<QStringList>& triples) {
    QStringList cells;
    // Appending a list to a list joins their elements, so the triples become one flat row, and a
    // triple with a cell missing shifts whatever follows it.
    for (const QStringList& t : triples) cells << t;
    return cells_page(cells);
}

// A request with its random keys checked and taken off.
QString without_random_keys(const QString& request) {
    // The end anchor demands both keys, in this order, as the last thing in the request. A request
    // without them comes back marked, and so fails a comparison with its own text in the message.
    static const QRegularExpression random(QStringLiteral("&NoCache=([0-9]+)&dmp=([0-9]+)$"));
    const QRegularExpressionMatch m = random.match(request);
    if (!m.hasMatch()) return QStringLiteral("<no random keys> ") + request;
    // A run of digits too long for an int converts to 0, which the lower bound of 1 then refuses.
    const int nocache = m.captured(1).toInt();
    const int dmp = m.captured(2).toInt();
    if (nocache < 1 || nocache > 100 || dmp < 1 || dmp > 100000) return QStringLiteral("<bad random keys> ") + request;
    return request.left(m.capturedStart());
}

// The points come in as text, not as a number, so the expectation also fixes how they are written:
// -2 without decimals, 2.5 with one.
QString done(int question, const char* points) {
    return QStringLiteral("試題%1 已完成 績效 %2").arg(question).arg(QLatin1String(points));
}

// Gives the tests a local server with two exam hosts and a training site, a recording host and a
// recording notifier. A test serves its pages, builds the examination with make(), drives it, and
// then reads the requests, events and messages. Pages are served by path alone, so the query does
// not affect the reply.
class StudentExamTest : public ::testing::Test {
protected:
    StudentExamTest() {
        base1 = server.base() + "h1/";
        base2 = server.base() + "h2/";
        training = server.base() + "tr/";
        // Both hosts answer the registration page from the start, because confirm() calls it on
        // each of them before it asks for the test.
        for (const char* base : {"h1", "h2"}) server.serve(QString("%1/test78.asp").arg(base), FixturePage::ok("<html>ok</html>"));
    }
    // The check sits here and not in the constructor because a fatal googletest assertion needs a
    // function returning void. When it fails, the test body is not run.
    void SetUp() override { ASSERT_TRUE(server.listening()); }

    // The date and the source of fractions are fixed, so runs repeat exactly. The window tests
    // build their window from the same setup.
    kavo::StudentExamSetup setup() {
        kavo::StudentExamSetup s;
        s.host = &host;
        s.hosts.base1 = base1;
        s.hosts.base2 = base2;
        s.hosts.training_base = training;
        s.notifier = &notifier;
        s.today = QDate(2026, 3, 16);
        s.fractions = [] { return 0.5; };
        return s;
    }
    StudentExam& make() {
        // The new model is built before the assignment destroys the former one. A reference
        // returned earlier by make() is dangling from then on, which is why the loops take a new
        // one in each round.
        exam = std::make_unique<StudentExam>(setup(), notifier);
        return *exam;
    }
    void serve_test(const QByteArray& page, const char* base = "h1") {
        server.serve(QString("%1/test77.asp").arg(base), FixturePage::ok(page));
    }
    void serve_records(const QByteArray& page, const char* base = "h1") {
        server.serve(QString("%1/test81.asp").arg(base), FixturePage::ok(page));
    }
    static StudentBoxes typed(const char* pass = "pw") {
        // In order: student number, name, department, grade, class, test id and password.
        return {"S01", "Wang", "Finance", "3", "A", "E12", QLatin1String(pass)};
    }
    // The requests of a page, in order, their random keys taken off.
    QStringList sent(const char* page) const {
        QStringList found;
        for (const QString& r : server.requests) {
            // The part before the question mark is compared by its ending, so test77.asp matches
            // on h1 as well as on h2, and the host stays visible in the result.
            if (r.section('?', 0, 0).endsWith(QLatin1String(page))) found << without_random_keys(r);
        }
        return found;
    }
    // One text for each of the 50 labels, including blank ones, so the number of empty texts is 50
    // less the questions shown.
    QStringList label_texts() const {
        QStringList texts;
        for (const kavo::QuestionLabel& l : exam->labels()) texts << l.text;
        return texts;
    }

    LoopbackHttpServer server;
    QString base1, base2, training;
    RecordingHost host;
    RecordingNotifier notifier;
    // Declared last so that it is destroyed first. A model that goes away during an examination
    // still calls the host to flush and end, so the host and the notifier must outlive it.
    std::unique_ptr<StudentExam> exam;
};

// A lookup needs exactly the four details to succeed. Three cells or a server error give an empty
// result and no message, and an empty student number is still sent.
TEST_F(StudentExamTest, LooksTheStudentUpOnTheTrainingSiteAlone) {
    StudentExam& m = make();
    server.serve("tr/test80.asp", FixturePage::ok(cells_page({"王小明", "財金系", "3", "甲"})));
    EXPECT_EQ(m.look_up_student("S 01&"), (kavo::StudentDetails{"王小明", "財金系", "3", "甲"}));
    // No random keys on this page, the value encoded.
    EXPECT_EQ(server.requests, QStringList{"tr/test80.asp?stuid=S%2001%26"});

    server.serve("tr/test80.asp", FixturePage::ok(cells_page({"王小明", "財金系", "3"})));
    EXPECT_EQ(m.look_up_student(""), std::nullopt);
    EXPECT_EQ(server.requests.last(), "tr/test80.asp?stuid=");
    server.serve("tr/test80.asp", FixturePage::error(500));
    EXPECT_EQ(m.look_up_student("S01"), std::nullopt);
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// The steps depend on one another: the records request carries id=T07, which is the owner read
// from the test page, so it cannot be built before that page has arrived.
TEST_F(StudentExamTest, ConfirmRegistersLoadsTheTestAndReadsTheRecordsInThatOrder) {
    StudentExam& m = make();
    serve_test(test_page(3));
    // A single cell of 0 is a valid reply that holds no records. It leaves the answered list empty
    // and does not send the examination to the second host.
    serve_records(cells_page({"0"}));
    host.state.teacher_id = "T01";
    // The ampersand in the password must arrive as %26. Sent as it is, it would end the pass
    // parameter and start another one.
    m.confirm(typed("p&w"));

    const QString student = "id=S01&name=Wang&maj=Finance&gra=3&cla=A";
    QStringList pages;
    for (const QString& r : server.requests) pages << r.section('?', 0, 0);
    EXPECT_EQ(pages, (QStringList{"h1/test78.asp", "h2/test78.asp", "h1/test77.asp", "h1/test81.asp"}));
    EXPECT_EQ(sent("test78.asp"), (QStringList{"h1/test78.asp?" + student, "h2/test78.asp?" + student}));
    EXPECT_EQ(sent("test77.asp"), QStringList{"h1/test77.asp?testid=E12&pass=p%26w"});
    EXPECT_EQ(sent("test81.asp"), QStringList{"h1/test81.asp?id=T07&testid=E12&stuid=S01"});

    EXPECT_EQ(host.state.examination.test_id, "E12");
    EXPECT_EQ(host.state.examination.student_id, "S01");
    EXPECT_EQ(host.state.examination.owner_id, "T07");
    // The test's owner is no login: the teacher logged in stays who they are.
    EXPECT_EQ(host.state.teacher_id, "T01");
    EXPECT_EQ(m.title_text(), "期中考");
    EXPECT_EQ(m.count_text(), "本次測驗共有 3 題");
    EXPECT_EQ(label_texts().mid(0, 4), (QStringList{"試題1", "試題2", "試題3", ""}));
    ASSERT_EQ(m.questions().size(), 3u);
    EXPECT_EQ(m.questions()[2].seq, "3");
    EXPECT_EQ(m.questions()[2].strategy_allowed, "0");
    EXPECT_TRUE(m.answered().empty());
    EXPECT_EQ(m.resume_order_seq(), 0);
    EXPECT_TRUE(m.ok_enabled());
    EXPECT_TRUE(m.test_enabled());
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// The choice of host is made afresh for each page: after h2 has supplied the test, the records are
// still asked of h1 first. The second host is asked only when the first reply is unusable.
TEST_F(StudentExamTest, AsksTheSecondHostWhenTheFirstBringsTooLittle) {
    struct Case {
        const char* name;
        std::function<void()> serve;
        QStringList hosts_of_test;
        QStringList hosts_of_records;
        int questions;
    };
    const QList<Case> cases = {
        {"both answer", [this] { serve_test(test_page(2)); serve_records(cells_page({"0"})); },
         {"h1"}, {"h1"}, 2},
        {"a test reply of 13 cells",
         [this] {
             serve_test(cells_page({"1", "T07", "期中考", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
             serve_test(test_page(2), "h2");
             serve_records(cells_page({"0"}));
         },
         {"h1", "h2"}, {"h1"}, 2},
        {"a failed test request",
         [this] {
             server.serve("h1/test77.asp", FixturePage::error(500));
             serve_test(test_page(1), "h2");
             serve_records(cells_page({"0"}));
         },
         {"h1", "h2"}, {"h1"}, 1},
        {"records without a table",
         [this] {
             serve_test(test_page(2));
             serve_records("<html>busy</html>");
             serve_records(cells_page({"0"}), "h2");
         },
         {"h1"}, {"h1", "h2"}, 2},
        {"no records reply",
         [this] {
             serve_test(test_page(2));
             serve_records(cells_page({"0"}), "h2");
         },
         {"h1"}, {"h1", "h2"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        // The pages of the case before would otherwise still be served, and a host meant to fail
        // would answer. The reset must therefore come before c.serve().
        for (const char* page : {"h1/test77.asp", "h2/test77.asp", "h1/test81.asp", "h2/test81.asp"})
            server.serve(page, FixturePage::error(404));
        c.serve();
        StudentExam& m = make();
        m.confirm(typed());
        QStringList test_hosts, record_hosts;
        for (const QString& r : sent("test77.asp")) test_hosts << r.section('/', 0, 0);
        for (const QString& r : sent("test81.asp")) record_hosts << r.section('/', 0, 0);
        EXPECT_EQ(test_hosts, c.hosts_of_test);
        EXPECT_EQ(record_hosts, c.hosts_of_records);
        EXPECT_EQ(int(m.questions().size()), c.questions);
        EXPECT_TRUE(m.test_enabled());
    }
}

TEST_F(StudentExamTest, CountsTheQuestionsAndWidensTheWindowPastTwenty) {
    struct Case {
        int questions;
        int k;
        double width;
        std::optional<double> left;
    };
    // The width does not change at 31 but earlier: 25 questions take 8490 and 30 already take
    // 10545.
    const Case cases[] = {
        {1, 1, 6315, std::nullopt}, {1, 3, 6315, std::nullopt}, {20, 1, 6315, std::nullopt}, {21, 1, 8490, 3472.5},
        {25, 1, 8490, 3472.5},      {30, 2, 10545, 2445},       {50, 1, 14655, 390},
    };
    serve_records(cells_page({"0"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.questions << " questions after k = " << c.k);
        serve_test(test_page(c.questions, c.k));
        StudentExam& m = make();
        m.confirm(typed());
        ASSERT_EQ(int(m.questions().size()), c.questions);
        EXPECT_EQ(m.questions().front().seq, "1");
        EXPECT_EQ(m.questions().back().seq, QString::number(c.questions));
        EXPECT_EQ(m.count_text(), QStringLiteral("本次測驗共有 %1 題").arg(c.questions));
        EXPECT_EQ(m.width_twips(), c.width);
        EXPECT_EQ(m.left_twips(), c.left);
        EXPECT_EQ(label_texts().count(QString()), 50 - c.questions);
        // Labels count from 0 and questions from 1, so the last question shown is at index
        // questions - 1. Its colour 0 is that of an open question.
        EXPECT_EQ(m.labels()[size_t(c.questions - 1)], (kavo::QuestionLabel{QStringLiteral("試題%1").arg(c.questions), 0}));
    }
}

TEST_F(StudentExamTest, OneQuestionIsFifteenCellsAndAPartQuestionIsNoQuestion) {
    serve_records(cells_page({"0"}));
    QStringList cells{"1", "T07", "期中考"};
    cells << question_cells(1);
    // Three leading cells and twelve of the question: 3 + 12 = 15, the smallest page that holds a
    // test.
    ASSERT_EQ(cells.size(), 15);
    serve_test(cells_page(cells));
    StudentExam& m = make();
    m.confirm(typed());
    EXPECT_EQ(m.questions().size(), 1u);

    // Eleven cells of a second question: it is not read, nor counted.
    cells << question_cells(2).mid(0, 11);
    serve_test(cells_page(cells));
    // The same model confirms again, which is allowed until an examination starts, and the new
    // load replaces the old one.
    m.confirm(typed());
    EXPECT_EQ(m.questions().size(), 1u);
    EXPECT_EQ(m.count_text(), "本次測驗共有 1 題");
    EXPECT_EQ(label_texts().mid(0, 2), (QStringList{"試題1", ""}));
}

// The cut is a notice, not a refusal: the first 50 questions are loaded, the count says 50 and the
// test can be started.
TEST_F(StudentExamTest, ATestOfMoreThanFiftyQuestionsIsCutToFiftyWithAMessage) {
    serve_test(test_page(55));
    serve_records(cells_page({"0"}));
    StudentExam& m = make();
    m.confirm(typed());
    EXPECT_EQ(notifier.messages, QStringList{"本次測驗超過 50 題，只載入前 50 題"});
    ASSERT_EQ(m.questions().size(), 50u);
    EXPECT_EQ(m.questions().back().seq, "50");
    EXPECT_EQ(m.count_text(), "本次測驗共有 50 題");
    EXPECT_EQ(m.width_twips(), 14655);
    EXPECT_EQ(label_texts().count(QString()), 0);
    EXPECT_TRUE(m.test_enabled());
}

// 10 000 questions are far more cells than a page holds: the test is not there for the window,
// but it is not missing either.
TEST_F(StudentExamTest, ATestOfTenThousandQuestionsSaysItHasMoreThanTheWindowTakes) {
    struct Case {
        const char* what;
        bool second_too_large;  // else the second host has no such test
    } cases[] = {{"both hosts", true}, {"the first host", false}};
    // Built once for both cases, since it holds 3 + 10000 * 12 = 120003 cells.
    const QByteArray huge = test_page(10000);
    for (const Case& c : cases) {
        serve_test(huge);
        // In the second case h2 replies that it has no such test. The size message from h1 must
        // still win over the one for a missing test, and it must appear once even when both hosts
        // send too much.
        serve_test(c.second_too_large ? huge : cells_page({"密碼錯誤"}), "h2");
        notifier.clear();
        StudentExam& m = make();
        m.confirm(typed());
        EXPECT_EQ(notifier.messages, QStringList{QString::fromUtf16(kavo::kTestTooLargeMessage)}) << c.what;
        EXPECT_TRUE(m.questions().empty()) << c.what;
        EXPECT_TRUE(m.ok_enabled()) << c.what;
        EXPECT_FALSE(m.test_enabled()) << c.what;
    }
    EXPECT_EQ(QString::fromUtf16(kavo::kTestTooLargeMessage), "本次測驗題數過多（遠超過本視窗可載入的 50 題），無法載入");
}

// Follows the records through to the run: the newest record names question 3, so the start is at
// 4, and the reports go on from that record's order number.
TEST_F(StudentExamTest, RecordsOfTheFirstThreeQuestionsResumeAtTheFourth) {
    serve_test(test_page(5));
    // Questions 3 and 1 have two records each. Newest come first, so the first of neighbouring
    // records for one question counts: 2.5 for question 3 and 3 for question 1.
    serve_records(records_page({{"3", "14", "2.5"}, {"3", "13", "1"}, {"2", "9", "-1.5"}, {"1", "4", "3"}, {"1", "2", "0"}}));
    StudentExam& m = make();
    m.confirm(typed());

    EXPECT_EQ(m.answered(), (std::vector<kavo::AnsweredQuestion>{{3, 2.5f}, {2, -1.5f}, {1, 3}}));
    EXPECT_EQ(m.resume_order_seq(), 14);
    EXPECT_EQ(label_texts().mid(0, 5), (QStringList{done(1, "3"), done(2, "-1.5"), done(3, "2.5"), "試題4", "試題5"}));
    EXPECT_EQ(m.labels()[0].rgb, kavo::kQuestionDoneRgb);
    EXPECT_EQ(m.labels()[3].rgb, kavo::kQuestionOpenRgb);
    // 2.5 - 1.5 + 3 = 4, taken from the kept records only.
    EXPECT_EQ(m.score_text(), "統計績效: 4");
    EXPECT_TRUE(m.test_enabled());

    m.start();
    EXPECT_EQ(host.events, (QStringList{"reports from 14", "run 4/5"}));
    EXPECT_EQ(m.score_text(), "統計績效: 4");
    // Ending question 4 does three things in one call: it marks the label, adds 1.25 to the 4
    // already there, and asks the host for question 5.
    m.question_ended(1.25f);
    EXPECT_EQ(m.labels()[3], (kavo::QuestionLabel{done(4, "1.25"), kavo::kQuestionDoneRgb}));
    EXPECT_EQ(m.score_text(), "統計績效: 5.25");
    EXPECT_EQ(host.events.last(), "run 5/5");
}

TEST_F(StudentExamTest, RecordsThatNameNoQuestionOfTheTestAreLeftOut) {
    struct Case {
        const char* name;
        QByteArray records;
        std::vector<kavo::AnsweredQuestion> answered;
        int resume;
    };
    // A bad triple is skipped whole, its order number included: with question 9 of a
    // three-question test dropped, the reports resume from 8 and not from 30. An order number of
    // -1 counts as unreadable. Repeats are merged only when they are neighbours, so in the last
    // case question 2 stays in the list twice.
    const Case cases[] = {
        {"question past the test", records_page({{"9", "30", "5"}, {"2", "8", "1"}, {"1", "3", "2"}}), {{2, 1}, {1, 2}}, 8},
        {"question 0 and letters", records_page({{"2", "8", "1"}, {"0", "7", "1"}, {"x", "6", "1"}, {"1", "3", "2"}}),
         {{2, 1}, {1, 2}}, 8},
        {"points that do not read", records_page({{"2", "8", "abc"}, {"1", "3", "2"}}), {{1, 2}}, 3},
        {"an order number that does not read", records_page({{"2", "-1", "1"}, {"1", "3", "2"}}), {{1, 2}}, 3},
        {"a last triple cut short", records_page({{"2", "8", "1"}, {"1", "3"}}), {{2, 1}}, 8},
        {"a first cell that is no number", cells_page({"查無資料"}), {}, 0},
        {"the same question further on", records_page({{"2", "8", "1"}, {"1", "3", "2"}, {"2", "1", "4"}}),
         {{2, 1}, {1, 2}, {2, 4}}, 8},
    };
    serve_test(test_page(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve_records(c.records);
        StudentExam& m = make();
        m.confirm(typed());
        EXPECT_EQ(m.answered(), c.answered);
        EXPECT_EQ(m.resume_order_seq(), c.resume);
        EXPECT_TRUE(m.test_enabled());
        EXPECT_TRUE(notifier.messages.isEmpty());
    }
}

// No host serves the records page here. Both are asked, and their failure is treated like an empty
// record list, so the test can still be taken from question 1.
TEST_F(StudentExamTest, NoRecordsFromEitherHostStartsFromTheFirstQuestion) {
    serve_test(test_page(2));
    StudentExam& m = make();
    m.confirm(typed());
    EXPECT_EQ(sent("test81.asp").size(), 2);
    EXPECT_TRUE(m.answered().empty());
    EXPECT_TRUE(m.test_enabled());
    m.start();
    EXPECT_EQ(host.events, (QStringList{"reports from 0", "run 1/2"}));
}

// Only the newest record decides this: it names question 3 of 3, so no question is left. A new
// confirm stays possible, for instance with another test id.
TEST_F(StudentExamTest, ANewestRecordOfTheLastQuestionMeansTheTestIsDone) {
    serve_test(test_page(3));
    serve_records(records_page({{"3", "20", "1"}, {"2", "11", "2"}, {"1", "5", "3"}}));
    StudentExam& m = make();
    m.confirm(typed());
    EXPECT_EQ(notifier.messages, QStringList{"此學生已完成此測驗，不可重複做答"});
    EXPECT_TRUE(m.ok_enabled());
    EXPECT_FALSE(m.test_enabled());
    // With the start disabled, a direct call must do nothing as well, so the rule does not rest on
    // the button alone.
    m.start();
    EXPECT_TRUE(host.events.isEmpty());
}

// The student number is checked before the test id, and one message is shown for the first that is
// missing, as the case with all boxes empty shows. Name, department, grade and class may stay
// empty. Both checks come before the first request.
TEST_F(StudentExamTest, AnEmptyStudentNumberOrTestIdSendsNothing) {
    struct Case {
        StudentBoxes boxes;
        const char* message;
    };
    const Case cases[] = {
        {{"", "Wang", "", "", "", "E12", "pw"}, "學號不可為空白"},
        {{"", "", "", "", "", "", ""}, "學號不可為空白"},
        {{"S01", "", "", "", "", "", "pw"}, "測驗代號不可為空白"},
    };
    StudentExam& m = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        notifier.clear();
        m.confirm(c.boxes);
        EXPECT_EQ(notifier.messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(server.requests.isEmpty());
        EXPECT_TRUE(m.ok_enabled());
        EXPECT_FALSE(m.test_enabled());
    }
}

TEST_F(StudentExamTest, ALaterLoadShowsOnlyItsOwnQuestionsAndAWrongPasswordNone) {
    serve_test(test_page(10));
    serve_records(records_page({{"2", "6", "7"}, {"1", "3", "1"}}));
    StudentExam& m = make();
    m.confirm(typed());
    ASSERT_TRUE(m.test_enabled());
    // 7 + 1 = 8, which the next load has to put back to 0.
    EXPECT_EQ(m.score_text(), "統計績效: 8");

    serve_test(test_page(3, 1, "T07", "小考"));
    serve_records(cells_page({"0"}));
    m.confirm(typed());
    // Ten labels were filled before and three are now, so the texts of questions 4 to 10 must have
    // been cleared.
    EXPECT_EQ(label_texts().mid(0, 11), (QStringList{"試題1", "試題2", "試題3", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(m.title_text(), "小考");
    EXPECT_EQ(m.score_text(), "統計績效: 0");
    EXPECT_TRUE(m.test_enabled());

    // A wrong password: the servers send no test.
    serve_test(cells_page({"密碼錯誤"}));
    serve_test(cells_page({"密碼錯誤"}), "h2");
    server.requests.clear();
    m.confirm(typed("wrong"));
    EXPECT_EQ(notifier.messages, QStringList{"查無測驗資料"});
    EXPECT_EQ(sent("test77.asp").size(), 2);
    // Without a test there is no owner id to ask with, so the records page is not requested.
    EXPECT_TRUE(sent("test81.asp").isEmpty());
    EXPECT_EQ(label_texts().count(QString()), 50);
    EXPECT_EQ(m.count_text(), "本次測驗共有 0 題");
    EXPECT_EQ(m.title_text(), QString::fromUtf16(kavo::kExamTitleDesign));
    EXPECT_TRUE(m.questions().empty());
    EXPECT_TRUE(m.ok_enabled());
    EXPECT_FALSE(m.test_enabled());
    m.start();
    EXPECT_TRUE(host.events.isEmpty());
}

// The run is driven from outside: start() asks the host for the first question, and each
// question_ended() stores the points and asks for the next in the same call. After the last one
// the reports are flushed before the host hears that the examination has ended.
TEST_F(StudentExamTest, RunsEachQuestionWhenTheLastOneEndedAndFinishes) {
    serve_test(test_page(3));
    serve_records(cells_page({"0"}));
    StudentExam& m = make();
    m.confirm(typed());
    // No question runs yet: nothing to end.
    m.question_ended(5);
    EXPECT_TRUE(host.events.isEmpty());

    m.start();
    EXPECT_FALSE(m.ok_enabled());
    EXPECT_FALSE(m.test_enabled());
    EXPECT_EQ(m.current_question(), 1);
    m.question_ended(-2);
    m.question_ended(0.5f);
    EXPECT_TRUE(notifier.messages.isEmpty());
    m.question_ended(3);

    EXPECT_EQ(host.events, (QStringList{"reports from 0", "run 1/3", "run 2/3", "run 3/3", "flush", "ended"}));
    EXPECT_EQ(host.running_at_run, (QList<bool>{true, true, true}));
    EXPECT_EQ(host.question_no_at_run, (QList<int>{1, 2, 3}));
    ASSERT_EQ(host.run_settings.size(), 3);
    // The page's date 1050302 reaches the settings as A50302, its leading 10 written as the letter
    // A.
    EXPECT_EQ(host.run_settings[0].practice_date, "A50302");
    EXPECT_EQ(host.run_settings[0].practice_max_lots, 2);
    EXPECT_EQ(host.run_settings[0].practice_think_secs, 30);
    EXPECT_EQ(host.run_settings[0].practice_end_time, "1300");
    EXPECT_FALSE(host.state.exam_running);
    EXPECT_EQ(notifier.messages, QStringList{"測驗結束"});
    EXPECT_EQ(label_texts().mid(0, 3), (QStringList{done(1, "-2"), done(2, "0.5"), done(3, "3")}));
    // -2 + 0.5 + 3 = 1.5.
    EXPECT_EQ(m.score_text(), "統計績效: 1.5");
    // A finished examination keeps both actions disabled, unlike one that was stopped, which
    // allows a new confirm.
    EXPECT_FALSE(m.ok_enabled());
    EXPECT_FALSE(m.test_enabled());
    m.question_ended(1);
    m.start();
    // The late question_ended() and start() add nothing to the six events above.
    EXPECT_EQ(host.events.size(), 6);
}

// When the host answers false, the examination closes as at the end, with flush and then ended,
// but the model itself gives no message. The test must be confirmed again before it can start, so
// that the records are read anew.
TEST_F(StudentExamTest, AQuestionThatDoesNotLoadStopsTheExaminationForANewConfirm) {
    serve_test(test_page(3));
    serve_records(cells_page({"0"}));
    host.failing_question = 2;
    StudentExam& m = make();
    m.confirm(typed());
    m.start();
    m.question_ended(1);
    EXPECT_EQ(host.events, (QStringList{"reports from 0", "run 1/3", "run 2/3", "flush", "ended"}));
    EXPECT_FALSE(host.state.exam_running);
    EXPECT_FALSE(m.running());
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_TRUE(m.ok_enabled());
    EXPECT_FALSE(m.test_enabled());
    // The examination is over, so the end of a question that was running elsewhere must not count
    // or start question 3.
    m.question_ended(2);
    EXPECT_EQ(host.events.size(), 5);

    // The server now holds question 1: the next examination begins at question 2.
    serve_records(records_page({{"1", "4", "1"}}));
    host.failing_question = 0;
    m.confirm(typed());
    m.start();
    // The first five events belong to the stopped examination. The new one resumes after the
    // record of question 1, with order number 4.
    EXPECT_EQ(host.events.mid(5), (QStringList{"reports from 4", "run 2/3"}));
}

TEST_F(StudentExamTest, AQuestionWhoseFieldsDoNotConvertStopsWithAMessage) {
    QStringList cells{"1", "T07", "期中考"};
    // The bad start time of question 2 does not hinder the confirm or question 1. A question's
    // fields are converted when its turn comes, and a failure stops the run before the host is
    // asked, so no run 2/2 appears.
    cells << question_cells(1) << question_cells(2, "9:xx");
    serve_test(cells_page(cells));
    serve_records(cells_page({"0"}));
    StudentExam& m = make();
    m.confirm(typed());
    m.start();
    m.question_ended(1);
    EXPECT_EQ(host.events, (QStringList{"reports from 0", "run 1/2", "flush", "ended"}));
    EXPECT_EQ(notifier.messages, QStringList{"試題2的設定有誤，測驗中止"});
    EXPECT_TRUE(m.ok_enabled());
}

TEST_F(StudentExamTest, AModelDestroyedMidExaminationStopsWithoutAWord) {
    serve_test(test_page(3));
    serve_records(cells_page({"0"}));
    StudentExam& m = make();
    m.confirm(typed());
    m.start();
    m.question_ended(1);
    // Destroying a running model must leave the host as a normal stop would: reports flushed, end
    // announced and the running flag cleared. No message is shown, as the student has not
    // finished.
    exam.reset();
    EXPECT_EQ(host.events, (QStringList{"reports from 0", "run 1/3", "run 2/3", "flush", "ended"}));
    EXPECT_FALSE(host.state.exam_running);
    EXPECT_TRUE(notifier.messages.isEmpty());

    // Gone while the main window loads a question's scenario.
    host.events.clear();
    StudentExam& again = make();
    again.confirm(typed());
    // Here the model disappears inside its own start(), while it waits for run_question() to
    // return. It must not use its members after that call, and flush and ended must each come
    // once.
    host.during_run = [this](int) { exam.reset(); };
    again.start();
    EXPECT_EQ(host.events, (QStringList{"reports from 0", "run 1/3", "flush", "ended"}));
    EXPECT_FALSE(host.state.exam_running);
}

// A wait for a page handles events, so the model can be destroyed inside confirm(). The call then
// has to return without going on to the second host, although h2 has the test ready.
TEST_F(StudentExamTest, AModelDestroyedWhileAPageWaitsAsksNothingMore) {
    server.serve("h1/test77.asp", FixturePage::slow(test_page(2), 500));
    serve_test(test_page(2), "h2");
    serve_records(cells_page({"0"}));
    StudentExam& m = make();
    // The third request is the one for the test: two registrations, then test77.asp on h1, whose
    // reply takes 500 ms. From here on the reference m may not be used.
    RunWhen gone([&] { return server.requests.size() == 3; }, [this] { exam.reset(); });
    m.confirm(typed());
    EXPECT_TRUE(gone.done());
    EXPECT_FALSE(exam);
    // The condition is never true, so this handles events for the full 50 ms and gives a stray
    // request time to reach the server.
    pump_until([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(server.requests.size(), 3);
    EXPECT_TRUE(host.events.isEmpty());
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// While one call waits for its page, a second one made from the event loop is turned away at once
// and sends nothing. This holds both ways, for a confirm during a lookup and a lookup during a
// confirm.
TEST_F(StudentExamTest, OneRequestAtATime) {
    server.serve("tr/test80.asp", FixturePage::slow(cells_page({"王小明", "財金系", "3", "甲"}), 300));
    serve_test(test_page(2));
    serve_records(cells_page({"0"}));
    StudentExam& m = make();
    bool during = false;
    RunWhen confirm_meanwhile([&] { return m.busy(); }, [&] {
        m.confirm(typed());
        during = true;
    });
    EXPECT_TRUE(m.look_up_student("S01").has_value());
    EXPECT_TRUE(during);
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_FALSE(m.test_enabled());

    server.serve("h1/test77.asp", FixturePage::slow(test_page(2), 300));
    // Starts with a value, so that finding it empty afterwards proves that the second lookup did
    // run and was refused.
    std::optional<kavo::StudentDetails> looked{kavo::StudentDetails{}};
    // The fourth request is the slow one: one lookup from before, two registrations and the test
    // page.
    RunWhen look_meanwhile([&] { return m.busy() && server.requests.size() == 4; },
                           [&] { looked = m.look_up_student("S01"); });
    m.confirm(typed());
    EXPECT_EQ(looked, std::nullopt);
    EXPECT_TRUE(sent("test80.asp").size() == 1);
    EXPECT_TRUE(m.test_enabled());
}

// F_inp11 offscreen over the same server and host.
class StudentExamWindowTest : public StudentExamTest {
protected:
    // The window has to go before the fixture's host and notifier, which it uses. If it was closed
    // and has deleted itself, the guarded pointer is null and the delete does nothing.
    void TearDown() override { delete window.data(); }
    void open() {
        window = new kavo::StudentExamWindow(setup());
        window->show();
        window->activateWindow();
        // Focus moves only in an active window, and the typing test depends on that. A failure
        // here leaves open() but not the calling test.
        ASSERT_TRUE(pump_until([&] { return QApplication::activeWindow() == window; }));
    }
    // Valid only while the window exists, so tests that close it must not call this afterwards.
    const kavo::StudentExamControls& c() const { return window->controls(); }
    static void enter(QWidget* box) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The key is delivered directly, not queued, so whatever the box does in its handler is
        // finished when enter() returns.
        QApplication::sendEvent(box, &press);
    }

    QPointer<kavo::StudentExamWindow> window;
};

TEST_F(StudentExamWindowTest, HoldsTheControlsAndHidesThePassword) {
    open();
    EXPECT_EQ(window->objectName(), "F_inp11");
    EXPECT_EQ(window->windowTitle(), "學生受測系統");
    EXPECT_EQ(window->size(), kavo::twips(0, 0, 6315, 3765).size());
    // The closing tests rely on this: close() leads to deletion, and that is where a running
    // examination is stopped.
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {c().T_stuID, "T_stuID"}, {c().T_stuName, "T_stuName"}, {c().T_stuMaj, "T_stuMaj"}, {c().T_stuGra, "T_stuGra"},
        {c().T_stuCla, "T_stuCla"}, {c().T_testID, "T_testID"}, {c().T_testPass, "T_testPass"}};
    for (const auto& [box, name] : boxes) {
        SCOPED_TRACE(name);
        EXPECT_EQ(box->objectName(), QLatin1String(name));
        EXPECT_TRUE(box->alignment().testFlag(Qt::AlignHCenter));
    }
    EXPECT_EQ(c().T_testPass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(c().T_stuID->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(c().C_ok->objectName(), "C_ok");
    EXPECT_EQ(c().C_ok->text(), "輸入確認");
    EXPECT_TRUE(c().C_ok->isEnabled());
    EXPECT_EQ(c().C_test->text(), "開始測驗");
    EXPECT_FALSE(c().C_test->isEnabled());
    EXPECT_EQ(c().L_title->text(), QString::fromUtf16(kavo::kExamTitleDesign));
    EXPECT_TRUE(c().L_title->font().bold());
    EXPECT_EQ(c().L_testn->text(), "本次測驗共有 0 題");
    EXPECT_EQ(c().L_score->text(), "統計績效: 0");
    EXPECT_EQ(c().L_test[49]->objectName(), "L_test(49)");
    // The labels run down columns of ten. Index 10 is the top of the second column, and 49 = 4 *
    // 10 + 9 is the tenth row of the fifth, 9 * 300 twips below the first.
    EXPECT_EQ(c().L_test[10]->geometry().topLeft(), kavo::twips(4320, 720, 1, 1).topLeft());
    EXPECT_EQ(c().L_test[49]->geometry().topLeft(), kavo::twips(10440, 720 + 9 * 300, 1, 1).topLeft());
}

// In the program's own face: the design texts, then a test of 50 questions with a long title,
// 49 answered at -19999.5 points each and the last ending at -19999.5 too.
TEST_F(StudentExamWindowTest, EveryLabelShowsItsWholeTextWithTheLongestScoresAndTitle) {
    // Set up before the window is built, so that its labels are made and measured in the program's
    // face.
    ProgramLook look;
    open();
    expect_labels_whole(*window);

    const QString title = "一百一十五學年度第二學期期貨交易實務與程式交易策略期末考試題";
    serve_test(test_page(50, 1, "T07", title));
    QList<QStringList> records;
    // Records come newest first, so the loop counts down. With 49 as the newest question, one is
    // left to run and the test is not taken for finished.
    for (int q = 49; q >= 1; --q) records << QStringList{QString::number(q), QString::number(q), "-19999.5"};
    serve_records(records_page(records));
    c().T_stuID->setText("S01");
    c().T_testID->setText("E12");
    c().C_ok->click();
    ASSERT_TRUE(c().C_test->isEnabled()) << notifier.messages.join(u'|').toStdString();
    c().C_test->click();
    window->question_ended(-19999.5f);
    ASSERT_EQ(c().L_test[49]->text(), done(50, "-19999.5"));
    EXPECT_EQ(c().L_test[0]->text(), done(1, "-19999.5"));
    EXPECT_EQ(c().L_title->text(), title);
    // 50 * -19999.5 = -999975, the longest total this test can show.
    EXPECT_EQ(c().L_score->text(), "統計績效: -999975");
    expect_labels_whole(*window);
    // As wide as the labels are, no wider: they stay in their columns.
    EXPECT_EQ(c().L_test[0]->geometry().right(), kavo::twips(2280, 720, 1980, 225).right());
}

TEST_F(StudentExamWindowTest, TheStudentTypesLooksUpConfirmsAndTakesTheTest) {
    server.serve("tr/test80.asp", FixturePage::ok(cells_page({"王小明", "財金系", "3", "甲"})));
    serve_test(test_page(25));
    serve_records(records_page({{"1", "5", "2"}}));
    open();

    c().T_stuID->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pump_until([&] { return c().T_stuID->hasFocus(); }));
    c().T_stuID->setText("S01");
    enter(c().T_stuID);
    // Enter only moves the focus on. The lookup starts afterwards, from the event loop, so the
    // name box has the focus for a moment before the test id gets it.
    EXPECT_TRUE(c().T_stuName->hasFocus());
    // Leaving the box looks the student up and goes on to the test id.
    ASSERT_TRUE(pump_until([&] { return c().T_testID->hasFocus(); }));
    EXPECT_EQ(server.requests, QStringList{"tr/test80.asp?stuid=S01"});
    EXPECT_EQ(c().T_stuName->text(), "王小明");
    EXPECT_EQ(c().T_stuCla->text(), "甲");

    c().T_testID->setText("E12");
    enter(c().T_testID);
    EXPECT_TRUE(c().T_testPass->hasFocus());
    c().T_testPass->setText("pw");
    // Enter in the password box confirms like the button does, and the pages have been fetched
    // when the call returns, so the checks below need no waiting.
    enter(c().T_testPass);
    // Name, department, grade and class were not typed. They come from the lookup and are passed
    // on in the registration, percent-encoded, hence the decoding before the comparison.
    EXPECT_EQ(QUrl::fromPercentEncoding(sent("test78.asp").first().toLatin1()),
              "h1/test78.asp?id=S01&name=王小明&maj=財金系&gra=3&cla=甲");
    EXPECT_EQ(sent("test77.asp"), QStringList{"h1/test77.asp?testid=E12&pass=pw"});
    EXPECT_EQ(c().L_testn->text(), "本次測驗共有 25 題");
    EXPECT_EQ(c().L_test[0]->text(), done(1, "2"));
    EXPECT_EQ(c().L_test[0]->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(c().L_test[24]->text(), "試題25");
    EXPECT_EQ(c().L_test[25]->text(), "");
    EXPECT_EQ(c().L_score->text(), "統計績效: 2");
    EXPECT_EQ(window->width(), kavo::to_pixels(8490));
    // The left edge is compared on the frame, not on the inner area, because moving a window
    // places its frame.
    EXPECT_EQ(window->frameGeometry().left(), kavo::to_pixels(3472.5));
    ASSERT_TRUE(c().C_test->isEnabled());

    c().C_test->click();
    // The one record is for question 1 with order number 5, so the run starts at 2 and the reports
    // at 5.
    EXPECT_EQ(host.events, (QStringList{"reports from 5", "run 2/25"}));
    EXPECT_FALSE(c().C_ok->isEnabled());
    EXPECT_FALSE(c().C_test->isEnabled());
    window->question_ended(1.5f);
    EXPECT_EQ(c().L_test[1]->text(), done(2, "1.5"));
    EXPECT_EQ(c().L_score->text(), "統計績效: 3.5");
    EXPECT_EQ(host.events.last(), "run 3/25");
}

TEST_F(StudentExamWindowTest, ClosingTheWindowMidExaminationStopsIt) {
    serve_test(test_page(2));
    serve_records(cells_page({"0"}));
    open();
    c().T_stuID->setText("S01");
    c().T_testID->setText("E12");
    c().C_ok->click();
    c().C_test->click();
    ASSERT_EQ(host.events, (QStringList{"reports from 0", "run 1/2"}));
    window->close();
    // Deletion after a close is deferred to the event loop, so the events are complete only once
    // the pointer has become null.
    ASSERT_TRUE(pump_until([&] { return window.isNull(); }));
    EXPECT_EQ(host.events, (QStringList{"reports from 0", "run 1/2", "flush", "ended"}));
    EXPECT_FALSE(host.state.exam_running);
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// The window is closed from inside the click that started the confirm, while the test page is
// awaited. The click must return without using the window again, and h2 must not be asked although
// it has the test.
TEST_F(StudentExamWindowTest, ClosingTheWindowWhileAPageWaitsLeavesNoRequestBehind) {
    server.serve("h1/test77.asp", FixturePage::slow(test_page(2), 500));
    serve_test(test_page(2), "h2");
    open();
    c().T_stuID->setText("S01");
    c().T_testID->setText("E12");
    RunWhen close([&] { return server.requests.size() == 3; }, [&] { window->close(); });
    c().C_ok->click();
    ASSERT_TRUE(pump_until([&] { return window.isNull(); }));
    EXPECT_TRUE(close.done());
    EXPECT_EQ(server.requests.size(), 3);
    EXPECT_TRUE(host.events.isEmpty());
}

}  // namespace student_exam_test
