// The polls of msg_download.asp against an in-test page server and a temporary working data base:
// the keys each poll sends, what a reply stores and lists, the doorbell, the lamp and the 9 s
// timers of the message window and of the main window's panel, failed requests and a working
// data base that does not open.
#include "messages/message_poll.h"

#include "message_fixture.h"
#include "strategy/program/program_file.h"
#include "support/loopback_http_server.h"
#include "support/pump.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

using namespace kavo;
using message_fixture::kToday;
using message_fixture::kTodayKey;
using message_fixture::message_page;
using message_fixture::numbered_messages;
using message_fixture::query_of;
using message_fixture::WorkingBase;

namespace message_poll_test {

const QString kPollPage = u("msg_download.asp");
const QString kAuthor = u("12AB-F");

// What a model told its window.
struct PollSeen {
    // One entry for each change: a poll gives true when it starts and false when it ends.
    QList<bool> lamps;
    QList<QList<MessageRecord>> lists;
    int rings = 0;

    // Numbers of the latest listing, in listed order. The result is empty both when nothing was
    // ever listed and when the last listing had no rows; tests that must tell these apart look at
    // lists.
    QList<int> last_seqs() const {
        QList<int> out;
        if (!lists.isEmpty()) {
            for (const MessageRecord& r : lists.last()) out << r.seq;
        }
        return out;
    }
    // A template because the window's and the panel's model are separate types that offer the same
    // three signals. The connections hold this object's address, so it must not be moved while the
    // model can still send.
    template <typename Model>
    void watch(Model& m) {
        QObject::connect(&m, &Model::lamp_changed, [this](bool on) { lamps << on; });
        QObject::connect(&m, &Model::messages_listed, [this](const QList<MessageRecord>& rows) { lists << rows; });
        QObject::connect(&m, &Model::doorbell, [this] { ++rings; });
    }
};

class MessageWindowPollTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        // Writes a program file that carries kAuthor, so a test can tell whether the model read
        // its author code from the file.
        const Status written = write_program_file(base.drives, u("c:\\mirvap\\demo.rda"), u("示範"), u("102"), {u("017")},
                                                  kAuthor, CodePage::big5());
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
        MessageWindowModel::Setup s;
        s.poll = poll_setup(server.base());
        s.drives = &base.drives;
        s.base_folder = u("c:\\mirvap");
        model = std::make_unique<MessageWindowModel>(s);
        seen.watch(*model);
    }
    // The server address is a parameter so that a test can point a model elsewhere. The day is
    // fixed to kToday, which keeps kTodayKey right in the expected queries whatever the real date.
    MessagePollSetup poll_setup(const QString& server_base) {
        MessagePollSetup s;
        s.server_base1 = [server_base] { return server_base; };
        s.open_working = base.opener();
        s.today = [] { return kToday; };
        s.notifier = &notifier;
        return s;
    }
    // Choosing a file returns the program name, which then goes in as if shown in the box; both
    // steps are needed before polling.
    void follow_demo() {
        model->set_program_name(model->choose_program_file(u("c:\\mirvap\\demo.rda")));
    }
    void serve(const QList<QStringList>& rows) { server.serve(kPollPage, FixturePage::ok(message_page(rows))); }

    LoopbackHttpServer server;
    WorkingBase base;
    RecordingNotifier notifier;
    std::unique_ptr<MessageWindowModel> model;
    PollSeen seen;
};

TEST_F(MessageWindowPollTest, StartReadsTheAuthorPollsAtOnceThenAsksAfterTheHighestSeq) {
    follow_demo();
    EXPECT_EQ(model->program_name(), u("demo"));
    serve({{u("1"), u("0901"), u("開盤")}, {u("2"), u("0902"), u("加碼")}});
    // Returns after the first poll has finished, so its request, rows and signals can be checked
    // straight away.
    model->start_or_stop();
    EXPECT_TRUE(model->polling());
    EXPECT_EQ(model->author_code(), kAuthor);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0], u("msg_download.asp?mem=12AB-F&prg=demo&dte=") + kTodayKey + u("&seq=0"));
    // The list runs from the highest number down, so index 1 is message 1.
    EXPECT_EQ(seen.last_seqs(), (QList<int>{2, 1}));
    EXPECT_EQ(seen.lists.last()[1].msg, u("開盤"));
    EXPECT_EQ(seen.rings, 1);
    EXPECT_EQ(seen.lamps, (QList<bool>{true, false}));
    EXPECT_TRUE(model->timer().isActive());
    EXPECT_EQ(model->timer().interval(), kMessagePollMs);

    // The table now holds 1 and 2, so the next request must ask after 2. The 999 reply adds
    // nothing and must not ring again, but the day is listed once more.
    serve({{u("999"), u(""), u("")}});
    model->tick();
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(query_of(server.requests[1]), u("mem=12AB-F&prg=demo&dte=") + kTodayKey + u("&seq=2"));
    EXPECT_EQ(seen.rings, 1);
    EXPECT_EQ(seen.last_seqs(), (QList<int>{2, 1}));
    EXPECT_EQ(base.rows().size(), 2);
    EXPECT_TRUE(notifier.messages.isEmpty());

    model->start_or_stop();
    EXPECT_FALSE(model->polling());
    EXPECT_FALSE(model->timer().isActive());
    // A tick that arrives after the stop must send no request.
    model->tick();
    EXPECT_EQ(server.requests.size(), 2);
}

// Without a program name the request and the stored row both use "-", with an empty author code.
// The two must agree, or the next poll would not find the row when it looks for the highest
// number.
TEST_F(MessageWindowPollTest, AnEmptyProgramBoxPollsWithoutAuthorUnderDash) {
    model->set_program_name(QString());
    serve({{u("3"), u("1000"), u("x")}});
    model->start_or_stop();
    EXPECT_TRUE(model->author_code().isEmpty());
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(query_of(server.requests[0]), u("mem=&prg=-&dte=") + kTodayKey + u("&seq=0"));
    ASSERT_EQ(base.rows().size(), 1);
    EXPECT_EQ(base.rows()[0].prg, u("-"));
    EXPECT_EQ(base.rows()[0].auth_str, QString());
}

TEST_F(MessageWindowPollTest, ATypedNameReadsTheFileOfThatName) {
    model->set_program_name(model->choose_program_file(u("c:\\mirvap\\other.rda")));
    // Typing a name replaces the file chosen before, and the path is built anew from the base
    // folder, the name and ".rda".
    model->set_program_name(u("demo"));
    EXPECT_EQ(model->program_file(), u("c:\\mirvap\\demo.rda"));
    serve({{u("999"), u(""), u("")}});
    model->start_or_stop();
    EXPECT_EQ(model->author_code(), kAuthor);
    // A name that would leave the folder reads no file.
    model->start_or_stop();
    // Without a file path, the start below must also drop the author code left from the earlier
    // run instead of sending it on.
    model->set_program_name(u("..\\demo"));
    EXPECT_TRUE(model->program_file().isEmpty());
    model->start_or_stop();
    EXPECT_TRUE(model->author_code().isEmpty());
}

TEST_F(MessageWindowPollTest, ASeqStoredAgainReplacesItsRowAndOnlyTodaysAreListed) {
    follow_demo();
    // Has number 1 like one of today's messages but another date, so it must be neither replaced
    // nor listed. The table ends with four rows: this one and today's 1, 2 and 3.
    base.add(kAuthor, u("demo"), u("20260312"), 1, u("0900"), u("yesterday"));
    serve({{u("1"), u("0901"), u("first")}, {u("2"), u("0902"), u("second")}});
    model->start_or_stop();
    serve({{u("2"), u("0905"), u("second, corrected")}, {u("3"), u("0906"), u("third")}});
    model->tick();
    EXPECT_EQ(base.rows().size(), 4);
    EXPECT_EQ(seen.last_seqs(), (QList<int>{3, 2, 1}));
    EXPECT_EQ(seen.lists.last()[1].msg, u("second, corrected"));
    EXPECT_EQ(seen.lists.last()[1].tme, u("0905"));
    EXPECT_EQ(seen.rings, 2);
}

TEST_F(MessageWindowPollTest, RepliesThatStoreNothingRingNothingAndListTheDayAgain) {
    follow_demo();
    base.add(kAuthor, u("demo"), kTodayKey, 5, u("0900"), u("stored"));
    struct Case {
        const char* name;
        FixturePage page;
    };
    // Five replies that bring nothing to store, for different reasons: the 999 answer, no cells,
    // an incomplete triple, a number over 32767, and a lead byte with nothing after it.
    const Case cases[] = {{"999", FixturePage::ok(message_page({{u("999"), u(""), u("")}}))},
                          {"no cells", FixturePage::ok("<html>none</html>")},
                          {"two cells", FixturePage::ok(message_page({{u("6"), u("0901")}}))},
                          {"seq past 16 bits", FixturePage::ok(message_page({{u("40000"), u("0901"), u("x")}}))},
                          {"not Big5", FixturePage::ok(QByteArray("<td>6</td><td>t</td><td>x</td>\xa4"))}};
    for (const Case& c : cases) {
        // Clears the record but keeps the connections, since the object stays at the same address.
        seen = {};
        server.serve(kPollPage, c.page);
        model->start_or_stop();
        // Stops again, so that the next round begins with a start and its immediate poll.
        model->start_or_stop();
        EXPECT_EQ(seen.rings, 0) << c.name;
        EXPECT_EQ(seen.last_seqs(), QList<int>{5}) << c.name;
        EXPECT_EQ(base.rows().size(), 1) << c.name;
        // Field 3 onward of the query is the seq part. It stays 5 in each round because nothing
        // higher was stored.
        EXPECT_EQ(query_of(server.requests.last()).section(u'&', 3), u("seq=5")) << c.name;
    }
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u"|").toStdString();
}

TEST_F(MessageWindowPollTest, MoreThanTwoHundredTakesTwoHundredAndSaysSoOnce) {
    follow_demo();
    // Of messages 1 to 205 the first 200 are stored, so the next request asks after 200 and the
    // rest is not lost. The second reply, 201 to 405, is cut as well and brings the table to 400
    // rows, but the notice is not repeated.
    serve(numbered_messages(205));
    model->start_or_stop();
    EXPECT_EQ(base.rows().size(), 200);
    EXPECT_EQ(notifier.messages, QStringList{QString::fromUtf16(kTooManyMessagesText)});
    serve(numbered_messages(205, 201));
    model->tick();
    EXPECT_EQ(base.rows().size(), 400);
    EXPECT_EQ(notifier.messages.size(), 1);
    EXPECT_EQ(query_of(server.requests.last()).section(u'&', 3), u("seq=200"));
}

TEST_F(MessageWindowPollTest, MoreCellsThanHeldAreRefused) {
    follow_demo();
    // 1700 messages make 5100 cells, more than the reader holds. Such a reply is refused whole,
    // unlike the 205 messages above, which were read and then cut.
    serve(numbered_messages(1700));
    model->start_or_stop();
    EXPECT_TRUE(base.rows().isEmpty());
    EXPECT_EQ(notifier.messages, QStringList{QString::fromUtf16(kTooManyCellsText)});
}

TEST_F(MessageWindowPollTest, AFailedRequestIsANoticeOnceAnOutageStoresNothingAndListsTheTable) {
    follow_demo();
    base.add(kAuthor, u("demo"), kTodayKey, 5, u("0900"), u("stored"));
    server.serve(kPollPage, FixturePage::error(500));
    model->start_or_stop();
    EXPECT_EQ(notifier.notices, QStringList{u("Error: 500: Internal Server Error")});
    EXPECT_EQ(notifier.captions, QStringList{QString()});
    EXPECT_EQ(notifier.icons, std::vector{kavo::NoticeIcon::critical});
    EXPECT_EQ(seen.last_seqs(), QList<int>{5});
    EXPECT_EQ(seen.rings, 0);
    // A failure must not stop the timer, or the polls would never recover by themselves.
    EXPECT_TRUE(model->timer().isActive());
    EXPECT_FALSE(model->requesting());

    // The ticks go on while the notice is up; the same outage is not told again, a new one is.
    const FixturePage down = FixturePage::error(500);
    const FixturePage up = FixturePage::ok(message_page({{u("999"), u(""), u("")}}));
    struct Step {
        FixturePage page;
        qsizetype notices;
    };
    // The first failure has already been told. Two more in the same outage add nothing, the good
    // reply ends the outage, and the next failure is therefore told as the second notice, once.
    const Step steps[] = {{down, 1}, {down, 1}, {up, 1}, {down, 2}, {down, 2}};
    for (const Step& step : steps) {
        const qsizetype before = server.requests.size();
        server.serve(kPollPage, step.page);
        model->tick();
        EXPECT_EQ(server.requests.size(), before + 1);
        EXPECT_EQ(notifier.notices.size(), step.notices) << before;
    }
    EXPECT_EQ(notifier.messages, notifier.notices);
    // One start and five ticks are six polls, each switching the lamp on and off: 6 * 2 = 12.
    // Failed polls must put it out too.
    EXPECT_EQ(seen.lamps.size(), 12);
    EXPECT_EQ(seen.lamps.last(), false);
}

// Nothing answers at this address, so there is no status code to quote and just the start of the
// message is checked.
TEST_F(MessageWindowPollTest, ARefusedConnectionIsAnErrorBox) {
    MessageWindowModel::Setup s;
    s.poll = poll_setup(LoopbackHttpServer::refused_base());
    s.drives = &base.drives;
    MessageWindowModel refused(s);
    refused.start_or_stop();
    ASSERT_EQ(notifier.messages.size(), 1);
    EXPECT_TRUE(notifier.messages[0].startsWith(u("Error: "))) << notifier.messages[0].toStdString();
}

TEST_F(MessageWindowPollTest, AWorkingBaseThatDoesNotOpenIsToldOnceAndAsksNothing) {
    MessageWindowModel::Setup s;
    s.poll = poll_setup(server.base());
    bool broken = true;
    // Captures by reference, so changing broken below takes effect at the next opening.
    s.poll.open_working = [&]() -> Result<db::Database> {
        if (broken) return fail(u("找不到資料庫檔案：c:\\mirvap\\qupon1.fan"));
        return base.open();
    };
    MessageWindowModel m(s);
    PollSeen watched;
    watched.watch(m);
    serve({{u("1"), u("0901"), u("a")}});
    m.start_or_stop();
    m.tick();
    m.relist();
    EXPECT_EQ(notifier.messages, QStringList{u("找不到資料庫檔案：c:\\mirvap\\qupon1.fan")});
    EXPECT_TRUE(server.requests.isEmpty());
    // Two pairs for the start and the tick. relist() leaves the lamp alone, and it also does not
    // tell the same failure again.
    EXPECT_EQ(watched.lamps, (QList<bool>{true, false, true, false}));
    EXPECT_TRUE(m.timer().isActive());
    // Once it opens, the polls go on; a later failure is told again.
    broken = false;
    m.tick();
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(base.rows().size(), 1);
    // The good poll in between ended the first failure, so this one counts as new.
    broken = true;
    m.tick();
    EXPECT_EQ(notifier.messages.size(), 2);
}

TEST_F(MessageWindowPollTest, RelistReadsTheTableWithoutARequestOrTheLamp) {
    // Stopped before any start: no author code yet, the name now in the box.
    model->set_program_name(u("demo"));
    // The model has read no author code yet, so the list is that of the empty author: this row
    // appears and the one of kAuthor does not.
    base.add(QString(), u("demo"), kTodayKey, 8, u("0900"), u("a"));
    base.add(kAuthor, u("demo"), kTodayKey, 9, u("0900"), u("another author's"));
    model->relist();
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(seen.lamps.isEmpty());
    EXPECT_EQ(seen.last_seqs(), QList<int>{8});
    model->set_program_name(u("other"));
    model->relist();
    EXPECT_TRUE(seen.lists.last().isEmpty());
}

TEST_F(MessageWindowPollTest, OneRequestInFlightTicksAndStartsWaitMeanwhile) {
    follow_demo();
    server.serve(kPollPage, FixturePage::slow(message_page({{u("1"), u("0901"), u("a")}}), 300));
    bool red_while_waiting = false;
    // start_or_stop() below does not return until the reply is in, so what happens meanwhile has
    // to be set up first and runs from the event loop during that wait.
    RunWhen during([&] { return server.requests.size() == 1; },
                   [&] {
                       red_while_waiting = model->requesting() && seen.lamps == QList<bool>{true};
                       // Both calls come while the request is out. The tick must be dropped and
                       // not queued, which is why the server still has a single request at the
                       // end.
                       model->tick();
                       model->relist();
                   });
    model->start_or_stop();
    EXPECT_TRUE(during.done());
    EXPECT_TRUE(red_while_waiting);
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_FALSE(model->requesting());
}

TEST_F(MessageWindowPollTest, AStopWhileTheFirstPollWaitsLeavesTheTimerOffAndTheReplyIsStored) {
    follow_demo();
    server.serve(kPollPage, FixturePage::slow(message_page({{u("1"), u("0901"), u("a")}}), 300));
    // The stop comes from inside the first start's wait. When that start resumes it must see that
    // polling has ended and leave the timer off; the reply itself is good and is still stored.
    RunWhen stop([&] { return server.requests.size() == 1; }, [&] { model->start_or_stop(); });
    model->start_or_stop();
    EXPECT_TRUE(stop.done());
    EXPECT_FALSE(model->polling());
    EXPECT_FALSE(model->timer().isActive());
    EXPECT_EQ(base.rows().size(), 1);
}

// The failing reply comes 300 ms late, after the user has stopped. It is then neither told nor
// remembered as an outage, since remembering it would silence the first failure after the next
// start.
TEST_F(MessageWindowPollTest, AStopWhileAPollWaitsTellsNothingOfItsFailure) {
    follow_demo();
    server.serve(kPollPage, FixturePage{503, "<html>error</html>", FixturePage::Mode::Slow, 300});
    RunWhen stop([&] { return server.requests.size() == 1; }, [&] { model->start_or_stop(); });
    model->start_or_stop();
    EXPECT_TRUE(stop.done());
    EXPECT_FALSE(model->requesting());
    EXPECT_TRUE(notifier.messages.isEmpty());

    // It told no outage: the first failure after polling again is told.
    server.serve(kPollPage, FixturePage::error(503));
    model->start_or_stop();
    EXPECT_EQ(notifier.notices, QStringList{u("Error: 503: Service Unavailable")});
}

TEST_F(MessageWindowPollTest, AStartWhileAnEarlierPollWaitsSkipsItsPollButRunsTheTimer) {
    follow_demo();
    server.serve(kPollPage, FixturePage::slow(message_page({{u("999"), u(""), u("")}}), 300));
    bool timer_at_restart = false;
    RunWhen restart([&] { return server.requests.size() == 1; },
                    [&] {
                        // The first call stops and the second starts again, both within the first
                        // start's wait. The timer runs from then on, but the new start sends no
                        // request of its own while the old one is out.
                        model->start_or_stop();
                        model->start_or_stop();
                        timer_at_restart = model->timer().isActive();
                    });
    model->start_or_stop();
    EXPECT_TRUE(restart.done());
    EXPECT_TRUE(timer_at_restart);
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(model->polling());
}

TEST_F(MessageWindowPollTest, ClosingWhileARequestWaitsEndsItWithoutABox) {
    follow_demo();
    server.serve(kPollPage, FixturePage::slow(message_page({{u("1"), u("0901"), u("a")}}), 2000));
    // Closing must end the wait and discard the reply, which is due after 2000 ms: nothing is
    // stored, told or polled afterwards, even if a late tick arrives.
    RunWhen close([&] { return server.requests.size() == 1; }, [&] { model->close(); });
    model->start_or_stop();
    EXPECT_TRUE(close.done());
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_TRUE(base.rows().isEmpty());
    EXPECT_FALSE(model->requesting());
    EXPECT_FALSE(model->timer().isActive());
    model->tick();
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(MessageWindowPollTest, DestroyedWhileARequestWaits) {
    follow_demo();
    server.serve(kPollPage, FixturePage::slow(message_page({{u("1"), u("0901"), u("a")}}), 300));
    // Destroys the model while its own start_or_stop() is still on the stack. After the wait that
    // function must notice this and touch no member.
    RunWhen destroy([&] { return server.requests.size() == 1; }, [&] { model.reset(); });
    model->start_or_stop();
    EXPECT_TRUE(destroy.done());
    EXPECT_FALSE(model);
    EXPECT_TRUE(base.rows().isEmpty());
    // The condition is never true, so this runs the event loop for 50 ms and gives events left
    // over from the destroyed model a chance to do harm.
    pump_until([] { return false; }, std::chrono::milliseconds(50));
}

// ---- the main window's panel ----------------------------------------------------------------

class MessagePanelPollTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        MessagePanelModel::Setup s;
        s.poll.server_base1 = [this] { return server.base(); };
        s.poll.open_working = base.opener();
        s.poll.today = [] { return kToday; };
        s.poll.notifier = &notifier;
        // The panel asks for the author and program through callbacks, so a test changes the
        // loaded program by changing the fixture's strings.
        s.author_code = [this] { return author; };
        s.program_name = [this] { return program; };
        model = std::make_unique<MessagePanelModel>(s);
        seen.watch(*model);
    }
    void serve(const QList<QStringList>& rows) { server.serve(kPollPage, FixturePage::ok(message_page(rows))); }

    LoopbackHttpServer server;
    WorkingBase base;
    RecordingNotifier notifier;
    QString author = u("9C");
    QString program = u("趨勢一號");
    std::unique_ptr<MessagePanelModel> model;
    PollSeen seen;
};

TEST_F(MessagePanelPollTest, ReceivingPollsTheLoadedProgramAndFollowsAProgramLoadedMeanwhile) {
    serve({{u("4"), u("0930"), u("停損")}});
    model->switch_receiving();
    EXPECT_TRUE(model->receiving());
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(query_of(server.requests[0]),
              u("mem=9C&prg=%E8%B6%A8%E5%8B%A2%E4%B8%80%E8%99%9F&dte=") + kTodayKey + u("&seq=0"));
    EXPECT_EQ(seen.rings, 1);
    EXPECT_EQ(seen.last_seqs(), QList<int>{4});
    EXPECT_TRUE(model->timer().isActive());
    EXPECT_EQ(model->timer().interval(), kMessagePollMs);

    // Stands for the program being unloaded between polls. The next poll must use the new values
    // at once: an empty author and "-", under which nothing is stored, so it asks from 0 and lists
    // no rows.
    author.clear();
    program.clear();
    serve({{u("999"), u(""), u("")}});
    model->tick();
    EXPECT_EQ(query_of(server.requests[1]), u("mem=&prg=-&dte=") + kTodayKey + u("&seq=0"));
    EXPECT_TRUE(seen.last_seqs().isEmpty());
    EXPECT_EQ(seen.rings, 1);

    model->switch_receiving();
    EXPECT_FALSE(model->receiving());
    EXPECT_FALSE(model->timer().isActive());
}

TEST_F(MessagePanelPollTest, ASeqAlreadyStoredReplacesItsRow) {
    serve({{u("1"), u("0901"), u("a")}, {u("2"), u("0902"), u("b")}});
    model->switch_receiving();
    serve({{u("1"), u("0903"), u("a again")}});
    model->tick();
    const QList<MessageRecord> rows = base.rows();
    ASSERT_EQ(rows.size(), 2);
    // rows() is in rowid order, so the new text at index 0 shows that the row was changed in
    // place. The highest number is still 2, which the next request sends although the last reply
    // brought message 1.
    EXPECT_EQ(rows[0].msg, u("a again"));
    EXPECT_EQ(seen.last_seqs(), (QList<int>{2, 1}));
    EXPECT_EQ(query_of(server.requests[1]).section(u'&', 3), u("seq=2"));
}

TEST_F(MessagePanelPollTest, AFailedRequestIsAnErrorNoticeAndTheTableListedAgain) {
    base.add(author, program, kTodayKey, 3, u("0900"), u("stored"));
    server.serve(kPollPage, FixturePage::error(404));
    model->switch_receiving();
    EXPECT_EQ(notifier.notices, QStringList{u("Error: 404: Not Found")});
    // The failure stores nothing, yet the stored row is listed again, so the panel still shows the
    // day's messages.
    EXPECT_EQ(seen.last_seqs(), QList<int>{3});
    EXPECT_EQ(seen.lamps, (QList<bool>{true, false}));
}

TEST_F(MessagePanelPollTest, SwitchedOffWhileAPollWaitsItTellsNothingOfItsFailure) {
    server.serve(kPollPage, FixturePage{503, "<html>error</html>", FixturePage::Mode::Slow, 300});
    // Switches off during the wait for a reply that will fail. As with the window, the failure is
    // then not told and not remembered, so the one after switching on again is.
    RunWhen off([&] { return server.requests.size() == 1; }, [&] { model->switch_receiving(); });
    model->switch_receiving();
    EXPECT_TRUE(off.done());
    EXPECT_FALSE(model->requesting());
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_EQ(seen.lamps, (QList<bool>{true, false}));

    server.serve(kPollPage, FixturePage::error(503));
    model->switch_receiving();
    EXPECT_EQ(notifier.notices, QStringList{u("Error: 503: Service Unavailable")});
}

TEST_F(MessagePanelPollTest, SwitchedOffWhileTheFirstPollWaitsTheTimerStaysOff) {
    server.serve(kPollPage, FixturePage::slow(message_page({{u("1"), u("0901"), u("a")}}), 300));
    RunWhen off([&] { return server.requests.size() == 1; },
                [&] {
                    // The tick finds a request under way and sends none. The switch-off after it
                    // must hold once the first poll returns, while that poll's good reply is still
                    // stored.
                    model->tick();
                    model->switch_receiving();
                });
    model->switch_receiving();
    EXPECT_TRUE(off.done());
    EXPECT_FALSE(model->receiving());
    EXPECT_FALSE(model->timer().isActive());
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(base.rows().size(), 1);
}

}  // namespace message_poll_test
