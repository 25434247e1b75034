// The teacher's login, new identity and change of password against two loopback hosts: the pages
// and their keys, the role codes and "ok" answers, the host order and the quote source's switch,
// the boxes refused before sending, and a second click or a closing window during the wait.
#include "practice/teacher_account.h"

#include "practice/practice_session.h"
#include "support/loopback_http_server.h"
#include "support/pump.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace kavo;

namespace teacher_account_test {

// A reply page whose table holds `cells`, as the server sends it (Big5).
QByteArray cells_page(const QStringList& cells) {
    // The cells go into the markup unescaped, so a cell text with < or & would alter the page
    // itself. An empty list still gives a full page with a row and no cell, which the tests use as
    // an answer that says nothing.
    QString html = "<html><table><tr>";
    for (const QString& c : cells) html += "<td>" + c + "</td>";
    return CodePage::big5().encode(html + "</tr></table></html>").value();
}

// What a host does with a request.
enum class Host { Page, Failed, Down };

// The cells matter only for Host::Page; serve() does not look at them for the other two. A default
// Reply is a page without cells, not a failure.
struct Reply {
    Host host = Host::Page;
    QStringList cells;
};
Reply page(QStringList cells) { return {Host::Page, std::move(cells)}; }
// The two failures differ in what a test can observe: a Failed host receives the request and
// records it before its error 500, while a Down host is replaced by an address that refuses
// connections, so its request list stays empty.
const Reply kFailed{Host::Failed, {}};
const Reply kDown{Host::Down, {}};

// The fixture starts with a teacher already recorded, so a test can tell three results apart: the
// old values kept, new values written, and values emptied.
class TeacherAccountTest : public ::testing::Test {
protected:
    TeacherAccountTest() {
        exam.teacher_id = "before";
        exam.teacher_name = u("舊名");
    }

    // The host's base for this reply; the page is served on it.
    QString serve(LoopbackHttpServer& server, const char* path, const Reply& r) {
        // Page and Failed register the path and fall through to the server's real base. Down
        // returns early with a refusing address, so the server object goes on running but no
        // request can reach it through that base.
        switch (r.host) {
        case Host::Page: server.serve(path, FixturePage::ok(cells_page(r.cells))); break;
        case Host::Failed: server.serve(path, FixturePage::error(500)); break;
        case Host::Down: return LoopbackHttpServer::refused_base();
        }
        return server.base();
    }
    // Replaces both bases, so it has to run before hosts() is called: hosts() copies the strings,
    // and an object built earlier would keep the old addresses.
    void serve_both(const char* path, const Reply& one, const Reply& two) {
        base1 = serve(host1, path, one);
        base2 = serve(host2, path, two);
    }
    // The bases are copied, but the two callbacks work on the fixture itself. A switch made by the
    // code under test therefore changes what quote_source returns next, and is also recorded in
    // `chosen`, where a test can see how often and to what it was switched.
    ExamHosts hosts() {
        ExamHosts h;
        h.base1 = base1;
        h.base2 = base2;
        h.quote_source = [this] { return source; };
        h.choose_quote_source = [this](int option) {
            chosen << option;
            source = option;
        };
        return h;
    }
    // Builds a fresh TeacherLogin per call, so no busy or abandoned state carries over between
    // logins in a test. The boxes are handed over as a function that is called during log_in;
    // capturing id and pass by reference is enough because the call ends before this method
    // returns.
    TeacherOutcome log_in(const QString& id, const QString& pass) {
        TeacherLogin login(exam, hosts(), notifier);
        return login.log_in([&] { return TeacherLoginBoxes{id, pass}; });
    }

    // The servers must be declared before base1 and base2, whose initializers call base() on them;
    // members are initialized in order of declaration.
    LoopbackHttpServer host1, host2;
    QString base1 = host1.base();
    QString base2 = host2.base();
    // Login starts at host 1 unless a test changes this; the value 0, used further down, names
    // neither host.
    int source = kQuoteSourceHost1;
    QList<int> chosen;
    ExamState exam;
    RecordingNotifier notifier;
};

// "page?keys&NoCache=<1..100>&dmp=<1..100000>" with these keys first.
void expect_request(const QString& request, const QString& start) {
    // The tail is random, so the fixed keys are compared as a prefix and the rest must match as a
    // whole. The anchors reject a further key or a different order. toInt gives 0 for a number too
    // large for an int, so such a value fails the lower bound. A failed ASSERT leaves this helper,
    // not the calling test.
    static const QRegularExpression tail("^&NoCache=([0-9]+)&dmp=([0-9]+)$");
    ASSERT_TRUE(request.startsWith(start)) << request.toStdString();
    const QRegularExpressionMatch m = tail.match(request.mid(start.size()));
    ASSERT_TRUE(m.hasMatch()) << request.toStdString();
    EXPECT_GE(m.captured(1).toInt(), 1);
    EXPECT_LE(m.captured(1).toInt(), 100);
    EXPECT_GE(m.captured(2).toInt(), 1);
    EXPECT_LE(m.captured(2).toInt(), 100000);
}

// The plain case: host 1 answers, so host 2 is not asked and the quote source is not touched.
TEST_F(TeacherAccountTest, LoginSendsIdAndPasswordToTheChosenHostAndRecordsTheTeacher) {
    host1.serve("test72.asp", FixturePage::ok(cells_page({"tec", u("王老師")})));
    EXPECT_EQ(log_in("t01", "p&w 1"), TeacherOutcome::Done);

    ASSERT_EQ(host1.requests.size(), 1);
    // Values are percent-encoded: in "p&w 1" the & becomes %26, as it would otherwise start a new
    // key, and the space becomes %20 rather than a plus sign.
    expect_request(host1.requests[0], "test72.asp?id=t01&pass=p%26w%201");
    EXPECT_TRUE(host2.requests.isEmpty());
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(exam.exam_state, "5");
    EXPECT_EQ(exam.teacher_id, "t01");
    EXPECT_EQ(exam.teacher_name, u("王老師"));
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(TeacherAccountTest, OnlyTecAndAdmExactlyLogIn) {
    struct Case {
        const char* code;
        bool in;
    };
    // Spaces around the code are ignored, but letter case counts and the whole text must match. So
    // " adm " logs in, while "Adm" and the longer "teacher" do not.
    const Case cases[] = {{"tec", true}, {"adm", true},   {" adm ", true}, {"TEC", false},
                          {"Adm", false}, {"teacher", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Without this reset, the "5" left by an accepted code would still be there when the next
        // refused code expects an empty state.
        exam = {};
        exam.teacher_id = "before";
        notifier.clear();
        host1.serve("test72.asp", FixturePage::ok(cells_page({c.code, u("某某")})));
        EXPECT_EQ(log_in("t01", "pw"), c.in ? TeacherOutcome::Done : TeacherOutcome::Refused);
        EXPECT_EQ(exam.exam_state, c.in ? "5" : "");
        // A refusal leaves the id alone although the name has been overwritten, so after a refused
        // login the two can belong to different people.
        EXPECT_EQ(exam.teacher_id, c.in ? "t01" : "before");
        // Cell 2 is taken whatever the role code says.
        EXPECT_EQ(exam.teacher_name, u("某某"));
        EXPECT_EQ(notifier.messages, c.in ? QStringList() : QStringList{u("驗證失敗!!")});
    }
    // A refused role code is still an answer from host 1, so it never leads to a try at host 2.
    EXPECT_TRUE(host2.requests.isEmpty());
}

TEST_F(TeacherAccountTest, AnEmptyIdOrPasswordSendsNothing) {
    host1.serve("test72.asp", FixturePage::ok(cells_page({"tec", "x"})));
    // The first pair spells out its type and the other two take it over. One message is expected
    // per round even when both boxes are empty.
    for (const auto& [id, pass] : {std::pair<QString, QString>{"", "pw"}, {"t01", ""}, {"", ""}}) {
        notifier.clear();
        EXPECT_EQ(log_in(id, pass), TeacherOutcome::BoxesRefused);
        EXPECT_EQ(notifier.messages, QStringList{u("欄位不可空白!!")});
    }
    EXPECT_TRUE(host1.requests.isEmpty());
    EXPECT_TRUE(host2.requests.isEmpty());
    EXPECT_EQ(exam.exam_state, "");
    EXPECT_EQ(exam.teacher_name, u("舊名"));
}

// One row of the fallback table: the starting quote source, what each host replies, and what must
// follow. `chosen` lists the switches made, so an empty list means that the source was left alone.
struct FallbackCase {
    const char* name;
    int source;
    Reply host1;
    Reply host2;
    // Listed in host order, not in the order of asking. The order still follows from the replies:
    // with host 1 ready to accept and host 2 failing, both can only have been asked if host 2 came
    // first, since an answer ends the search.
    QStringList asked;  // hosts that received the login
    QList<int> chosen;
    TeacherOutcome outcome;
};
// Found by GoogleTest through its argument type; it makes a failing case print its name instead of
// the raw bytes of the struct.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

// Has to stand above the table that copies it, as do kFailed and kDown: objects in one source file
// are initialized from top to bottom.
const Reply kTeacher = page({"tec", u("王老師")});

// The switch belongs to moving on, not to success. In "BothFail" host 1 gives error 500, the
// source is set to host 2, that connection is refused, and the source stays at host 2. With source
// 0 the search goes from host 2 to host 1 and sets nothing. A page without cells, or one with
// "no", ends the search at once as a refusal.
const FallbackCase kFallbackCases[] = {
    {"Host1FailsMovesToHost2", kQuoteSourceHost1, kFailed, kTeacher, {"1", "2"}, {kQuoteSourceHost2},
     TeacherOutcome::Done},
    {"Host1DownMovesToHost2", kQuoteSourceHost1, kDown, kTeacher, {"2"}, {kQuoteSourceHost2}, TeacherOutcome::Done},
    {"Host2FailsMovesToHost1", kQuoteSourceHost2, kTeacher, kFailed, {"1", "2"}, {kQuoteSourceHost1},
     TeacherOutcome::Done},
    {"NeitherAsksHost2ThenHost1WithoutSwitching", 0, kTeacher, kFailed, {"1", "2"}, {}, TeacherOutcome::Done},
    {"NeitherAndHost2Answers", 0, kFailed, kTeacher, {"2"}, {}, TeacherOutcome::Done},
    {"AnyPageIsAnAnswer", kQuoteSourceHost1, page({}), kTeacher, {"1"}, {}, TeacherOutcome::Refused},
    {"ARefusalIsAnAnswer", kQuoteSourceHost1, page({"no"}), kTeacher, {"1"}, {}, TeacherOutcome::Refused},
    {"BothFail", kQuoteSourceHost1, kFailed, kDown, {"1"}, {kQuoteSourceHost2}, TeacherOutcome::Refused},
};

class LoginFallback : public TeacherAccountTest, public ::testing::WithParamInterface<FallbackCase> {};

// Runs one row: serve the replies, set the source, log in once, then compare who was asked, what
// was switched and what was recorded.
TEST_P(LoginFallback, TheOtherHostOnlyAfterAFailedRequest) {
    const FallbackCase& c = GetParam();
    serve_both("test72.asp", c.host1, c.host2);
    source = c.source;
    EXPECT_EQ(log_in("t01", "pw"), c.outcome);

    // At most one request per host: a failed host is not tried again.
    EXPECT_LE(host1.requests.size(), 1);
    EXPECT_LE(host2.requests.size(), 1);
    QStringList asked;
    if (!host1.requests.isEmpty()) asked << "1";
    if (!host2.requests.isEmpty()) asked << "2";
    EXPECT_EQ(asked, c.asked);
    // The second host gets the same keys as the first; the random tail is checked by range alone.
    for (const QStringList* r : {&host1.requests, &host2.requests}) {
        if (!r->isEmpty()) expect_request(r->front(), "test72.asp?id=t01&pass=pw");
    }
    EXPECT_EQ(chosen, c.chosen);
    if (c.outcome == TeacherOutcome::Done) {
        EXPECT_EQ(exam.exam_state, "5");
        EXPECT_TRUE(notifier.messages.isEmpty());
    } else {
        EXPECT_EQ(exam.exam_state, "");
        EXPECT_EQ(notifier.messages, QStringList{u("驗證失敗!!")});
    }
    // A failed request reads no name; a page without one empties it.
    const QString name = c.outcome == TeacherOutcome::Done ? u("王老師")
                         : c.host1.host == Host::Page      ? QString()
                                                           : u("舊名");
    // The expected name above looks at host 1's reply alone. That holds because the refused rows
    // of the table all start at host 1; a refused row starting at host 2 would need a different
    // rule. For example, "AnyPageIsAnAnswer" empties the name and "BothFail" keeps the old one.
    EXPECT_EQ(exam.teacher_name, name);
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(TeacherAccount, LoginFallback, ::testing::ValuesIn(kFallbackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// log_in does not return until the login is over, but events run meanwhile, so a second click can
// enter the same object. It must get Busy back at once and leave the first login undisturbed.
TEST_F(TeacherAccountTest, ASecondLoginDuringTheWaitStartsNothing) {
    host1.serve("test72.asp", FixturePage::slow(cells_page({"tec", "x"}), 300));
    TeacherLogin login(exam, hosts(), notifier);
    // Starts as a value that the test does not expect, so Busy at the end proves that the second
    // call really ran.
    TeacherOutcome second = TeacherOutcome::Done;
    // Must be set up before the first log_in, which blocks until its answer is in; the action then
    // runs from inside that wait.
    RunWhen during([&] { return login.client().busy(); },
                   [&] { second = login.log_in([] { return TeacherLoginBoxes{"t02", "pw"}; }); });
    EXPECT_EQ(login.log_in([] { return TeacherLoginBoxes{"t01", "pw"}; }), TeacherOutcome::Done);
    EXPECT_TRUE(during.done());
    EXPECT_EQ(second, TeacherOutcome::Busy);
    EXPECT_EQ(host1.requests.size(), 1);
    EXPECT_EQ(exam.teacher_id, "t01");
    EXPECT_FALSE(login.busy());
}

// Host 2 is given an accepting page on purpose: if giving up were treated like a failed request,
// the login would move on and show up as a request, a switch and a recorded teacher.
TEST_F(TeacherAccountTest, AnAbandonedLoginChangesNothingAndAsksNoOtherHost) {
    host1.serve("test72.asp", FixturePage::slow(cells_page({"tec", "x"}), 2000));
    host2.serve("test72.asp", FixturePage::ok(cells_page({"tec", "x"})));
    TeacherLogin login(exam, hosts(), notifier);
    // Waits for the request to arrive, so abandon() strikes while host 1's answer is still
    // pending, not before anything was sent.
    RunWhen during([&] { return !host1.requests.isEmpty(); }, [&] { login.abandon(); });
    EXPECT_EQ(login.log_in([] { return TeacherLoginBoxes{"t01", "pw"}; }), TeacherOutcome::Abandoned);
    EXPECT_EQ(exam.exam_state, "");
    EXPECT_EQ(exam.teacher_id, "before");
    EXPECT_EQ(exam.teacher_name, u("舊名"));
    EXPECT_TRUE(host2.requests.isEmpty());
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_FALSE(login.busy());
}

// The new identity and the change of password write to host 1, then to host 2 once host 1
// said "ok"; they count as done only when both did.
enum class Change { Identity, Password };

// Holds a copy of the messages of one run, so they stay readable after the next run clears the
// notifier.
struct ChangeRun {
    TeacherOutcome outcome;
    QStringList messages;
};

class TeacherChangeTest : public TeacherAccountTest {
protected:
    // Runs one change from start to end with a new object, which reads the bases at that moment;
    // pages must be served first. `switch_to` affects the identity alone, and the password change
    // always sends "old" as the present password. Clearing the notifier first means the result
    // holds this run's messages only.
    ChangeRun run(Change change, const QString& pass1 = "new", const QString& pass2 = "new", bool switch_to = true) {
        notifier.clear();
        ChangeRun r;
        if (change == Change::Identity) {
            NewTeacherIdentity identity(exam, hosts(), notifier);
            r.outcome =
                identity.create([&] { return NewIdentityBoxes{u("李老師"), "t09", pass1, pass2, switch_to}; });
        } else {
            TeacherPasswordChange password(exam, hosts(), notifier);
            r.outcome = password.change([&] { return PasswordChangeBoxes{"old", pass1, pass2}; });
        }
        r.messages = notifier.messages;
        return r;
    }
    // Gives the page to serve and also serves as the trace text that tells which of the two
    // changes failed.
    static const char* page_of(Change change) { return change == Change::Identity ? "test73.asp" : "test74.asp"; }
};

// Both hosts must receive identical keys, since the same teacher is to exist on both. Success with
// the switch gives no message, unlike a password change.
TEST_F(TeacherChangeTest, NewIdentityGoesToHost1ThenHost2AndSwitches) {
    serve_both("test73.asp", page({"ok"}), page({"ok"}));
    source = kQuoteSourceHost2;  // the quote source plays no part
    const ChangeRun r = run(Change::Identity);
    EXPECT_EQ(r.outcome, TeacherOutcome::Switched);
    EXPECT_TRUE(r.messages.isEmpty());
    // The name travels as percent-encoded UTF-8, three bytes for each of its three characters,
    // although the reply pages are Big5. The confirmation password is compared locally and not
    // sent.
    const QString keys = "test73.asp?id=t09&pass=new&name=%E6%9D%8E%E8%80%81%E5%B8%AB";
    ASSERT_EQ(host1.requests.size(), 1);
    ASSERT_EQ(host2.requests.size(), 1);
    expect_request(host1.requests[0], keys);
    expect_request(host2.requests[0], keys);
    EXPECT_EQ(exam.exam_state, "6");
    EXPECT_EQ(exam.teacher_id, "t09");
    EXPECT_EQ(exam.teacher_name, u("李老師"));
    EXPECT_TRUE(chosen.isEmpty());
}

// State "6" records the creation, not the switch: it is set here too, while id and name stay and
// the outcome is Done instead of Switched.
TEST_F(TeacherChangeTest, NewIdentityWithoutTheSwitchKeepsTheTeacher) {
    serve_both("test73.asp", page({"ok"}), page({"ok"}));
    EXPECT_EQ(run(Change::Identity, "new", "new", false).outcome, TeacherOutcome::Done);
    EXPECT_EQ(exam.exam_state, "6");
    EXPECT_EQ(exam.teacher_id, "before");
    EXPECT_EQ(exam.teacher_name, u("舊名"));
}

TEST_F(TeacherChangeTest, PasswordChangeCarriesTheTeacherIdAndSaysSo) {
    serve_both("test74.asp", page({"ok"}), page({"ok"}));
    // A non-ASCII id shows that the id is encoded as well: its second character becomes %E7%8E%8B.
    exam.teacher_id = u("t王");
    const ChangeRun r = run(Change::Password, "n&1", "n&1");
    EXPECT_EQ(r.outcome, TeacherOutcome::Done);
    EXPECT_EQ(r.messages, QStringList{u("變更成功!!")});
    ASSERT_EQ(host1.requests.size(), 1);
    ASSERT_EQ(host2.requests.size(), 1);
    expect_request(host1.requests[0], "test74.asp?id=t%E7%8E%8B&pass0=old&pass1=n%261");
    expect_request(host2.requests[0], "test74.asp?id=t%E7%8E%8B&pass0=old&pass1=n%261");
    EXPECT_EQ(exam.exam_state, "7");
}

// The password change takes its id from the shared exam state, so the switch made by the identity
// run before it decides whose password is changed.
TEST_F(TeacherChangeTest, APasswordChangeAfterASwitchIsTheNewTeachers) {
    serve_both("test73.asp", page({"ok"}), page({"ok"}));
    host1.serve("test74.asp", FixturePage::ok(cells_page({"ok"})));
    host2.serve("test74.asp", FixturePage::ok(cells_page({"ok"})));
    ASSERT_EQ(run(Change::Identity).outcome, TeacherOutcome::Switched);
    ASSERT_EQ(run(Change::Password).outcome, TeacherOutcome::Done);
    ASSERT_EQ(host1.requests.size(), 2);
    // Index 1, because the identity request of the first run is still at index 0.
    expect_request(host1.requests[1], "test74.asp?id=t09&pass0=old&pass1=new");
}

// host2_asked is kept apart from `done`, since host 2 can be asked and still refuse.
struct ChangeCase {
    const char* name;
    Reply host1;
    Reply host2;
    bool done;
    bool host2_asked;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// Only the first cell counts, with spaces around it ignored and letter case significant: " ok "
// passes even with an "x" after it, "OK" does not. The last three rows end as refused although
// host 1 has already said "ok" by then.
const ChangeCase kChangeCases[] = {
    {"BothOk", page({"ok"}), page({"ok"}), true, true},
    {"OkWithSpacesCounts", page({" ok ", "x"}), page({"ok "}), true, true},
    {"CapitalsDoNot", page({"OK"}), page({"ok"}), false, false},
    {"Host1Refuses", page({"no"}), page({"ok"}), false, false},
    {"Host1Fails", kFailed, page({"ok"}), false, false},
    {"Host1Down", kDown, page({"ok"}), false, false},
    {"Host2Refuses", page({"ok"}), page({"fail"}), false, true},
    {"Host2EmptyPage", page({"ok"}), page({}), false, true},
    {"Host2Fails", page({"ok"}), kFailed, false, true},
};

class ChangeOnBothHosts : public TeacherChangeTest, public ::testing::WithParamInterface<ChangeCase> {};

// Both changes follow the same host rules, so each row runs through both and differs just in page,
// messages, state and outcome.
TEST_P(ChangeOnBothHosts, DoneOnlyWhenBothSayOk) {
    const ChangeCase& c = GetParam();
    for (const Change change : {Change::Identity, Change::Password}) {
        SCOPED_TRACE(page_of(change));
        // The second pass would otherwise start with the first one's teacher, state and request
        // counts.
        exam = {};
        exam.teacher_id = "before";
        exam.teacher_name = u("舊名");
        host1.requests.clear();
        host2.requests.clear();
        serve_both(page_of(change), c.host1, c.host2);
        const ChangeRun r = run(change);

        EXPECT_EQ(host2.requests.size(), c.host2_asked ? 1 : 0);
        // A Down host never sees the request, so there is nothing to count. For the others,
        // exactly one request also shows that host 1 gets no follow-up when host 2 refuses.
        if (c.host1.host != Host::Down) {
            EXPECT_EQ(host1.requests.size(), 1);
        }
        const bool identity = change == Change::Identity;
        if (c.done) {
            EXPECT_EQ(r.outcome, identity ? TeacherOutcome::Switched : TeacherOutcome::Done);
            EXPECT_EQ(exam.exam_state, identity ? "6" : "7");
            EXPECT_EQ(r.messages, identity ? QStringList() : QStringList{u("變更成功!!")});
        } else {
            EXPECT_EQ(r.outcome, TeacherOutcome::Refused);
            EXPECT_EQ(r.messages, QStringList{identity ? u("註冊失敗!!") : u("變更失敗!!")});
            // A refusal by host 2 must look the same here as one by host 1: nothing is recorded
            // until both have agreed.
            EXPECT_EQ(exam.exam_state, "");
            EXPECT_EQ(exam.teacher_id, "before");
            EXPECT_EQ(exam.teacher_name, u("舊名"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TeacherAccount, ChangeOnBothHosts, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The passwords are compared before anything is sent, and equality is the whole rule: two empty
// ones are equal and go out.
TEST_F(TeacherChangeTest, DifferingPasswordsSendNothingAndEqualEmptyOnesGoOut) {
    for (const Change change : {Change::Identity, Change::Password}) {
        SCOPED_TRACE(page_of(change));
        serve_both(page_of(change), page({"ok"}), page({"ok"}));
        const ChangeRun r = run(change, "abc", "abd");
        EXPECT_EQ(r.outcome, TeacherOutcome::BoxesRefused);
        EXPECT_EQ(r.messages,
                  QStringList{change == Change::Identity ? u("密碼與確認密碼不同!!") : u("新密碼與確認密碼不同!!")});
        EXPECT_TRUE(host1.requests.isEmpty());
        // Letter case counts.
        EXPECT_EQ(run(change, "abc", "ABC").outcome, TeacherOutcome::BoxesRefused);
        EXPECT_TRUE(host1.requests.isEmpty());
        EXPECT_TRUE(host2.requests.isEmpty());
    }
    EXPECT_EQ(exam.exam_state, "");

    // The empty value still sends its key, as "pass=". Both pages are still served from the loop
    // above.
    run(Change::Identity, "", "");
    ASSERT_EQ(host1.requests.size(), 1);
    expect_request(host1.requests[0], u("test73.asp?id=t09&pass=&name=%E6%9D%8E%E8%80%81%E5%B8%AB"));
    run(Change::Password, "", "");
    ASSERT_EQ(host1.requests.size(), 2);
    // The id t09 here shows that the identity with the empty password was accepted by both hosts
    // and switched to; otherwise it would be "before".
    expect_request(host1.requests[1], "test74.asp?id=t09&pass0=old&pass1=");
}

// Host 1 has already accepted when the wait for host 2 is given up. Even so, neither state nor
// teacher changes and no failure message appears.
TEST_F(TeacherChangeTest, AbandonedBetweenTheHostsChangesNoValue) {
    host1.serve("test73.asp", FixturePage::ok(cells_page({"ok"})));
    host2.serve("test73.asp", FixturePage::slow(cells_page({"ok"}), 2000));
    NewTeacherIdentity identity(exam, hosts(), notifier);
    // A request at host 2 is the sign that host 1's "ok" has been read, which places the abandon()
    // between the two.
    RunWhen during([&] { return !host2.requests.isEmpty(); }, [&] { identity.abandon(); });
    EXPECT_EQ(identity.create([] { return NewIdentityBoxes{"n", "t09", "p", "p", true}; }), TeacherOutcome::Abandoned);
    EXPECT_EQ(exam.exam_state, "");
    EXPECT_EQ(exam.teacher_id, "before");
    EXPECT_TRUE(notifier.messages.isEmpty());
}

}  // namespace teacher_account_test
