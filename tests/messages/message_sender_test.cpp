// The sender against an in-test page server: the question and the boxes, the keys of
// msg_upload.asp, the server's answers and a second click while a send waits.
#include "messages/message_sender.h"

#include "message_fixture.h"
#include "support/loopback_http_server.h"
#include "support/pump.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/scripted_answers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

using namespace kavo;
using message_fixture::kToday;
using message_fixture::kTodayKey;
using message_fixture::message_page;
using message_fixture::query_of;

namespace message_sender_test {

const QString kUploadPage = u("msg_upload.asp");

// The sender keeps pointers to the notifier and the asker. It is declared last so that it is
// destroyed first, while both still exist; keep that order when adding members.
class MessageSenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in `SetUp` makes gtest skip the test body, so no test runs against a
        // server that is not there.
        ASSERT_TRUE(server.listening());
        // The day comes from a function, fixed here to `kToday`, so the `dte` key in the expected
        // queries doesn't depend on the clock. `77-AB` is the member code that comes back as
        // `mem`.
        sender = std::make_unique<MessageSender>(
            MessageSenderSetup{server.base(), CodePage::big5(), u("77-AB"), [] { return kToday; }, &notifier, &asker});
    }
    void reply(const QString& first_cell) { server.serve(kUploadPage, FixturePage::ok(message_page({{first_cell}}))); }

    LoopbackHttpServer server;
    RecordingNotifier notifier;
    ScriptedAsker asker;
    std::unique_ptr<MessageSender> sender;
};

TEST_F(MessageSenderTest, AnEmptyMessageIsToldAndNothingAsked) {
    // The check for an empty text comes before the question, so the asker needs no scripted answer
    // here.
    EXPECT_EQ(sender->send(u("demo"), QString()), MessageSender::Outcome::Empty);
    EXPECT_EQ(notifier.messages, QStringList{u("無任何訊息資料!!")});
    EXPECT_EQ(notifier.captions, QStringList{QString()});
    EXPECT_TRUE(asker.questions.isEmpty());
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(MessageSenderTest, NoToTheQuestionSendsNothing) {
    asker.answers = {ScriptedAsker::Answer::no};
    EXPECT_EQ(sender->send(u("demo"), u("hello")), MessageSender::Outcome::Declined);
    EXPECT_EQ(asker.questions, QStringList{u("送出訊息?")});
    EXPECT_EQ(asker.captions, QStringList{u("注意")});
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(MessageSenderTest, KeysInOrderUnderTheMemberCodeTheWholeTextInOneRequest) {
    reply(u("ok"));
    // One answer for each of the two sends; the page set by `reply` serves both requests.
    asker.answers = {ScriptedAsker::Answer::yes, ScriptedAsker::Answer::yes};
    // An empty program name goes out as `prg=-`, as the first expected query shows, so the key is
    // never left without a value.
    EXPECT_EQ(sender->send(QString(), u("第一行\n第二行 & more")), MessageSender::Outcome::Sent);
    EXPECT_EQ(sender->send(u("demo"), u("x")), MessageSender::Outcome::Sent);
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].section(u'?', 0, 0), kUploadPage);
    // The text travels as percent-encoded UTF-8, although the sender was set up with Big5: 第
    // becomes `%E7%AC%AC`. The line break becomes `%0A` and the text's own `&` becomes `%26`; left
    // bare, it would end `msg` and start another key.
    EXPECT_EQ(query_of(server.requests[0]),
              u("mem=77-AB&prg=-&dte=") + kTodayKey +
                  u("&msg=%E7%AC%AC%E4%B8%80%E8%A1%8C%0A%E7%AC%AC%E4%BA%8C%E8%A1%8C%20%26%20more"));
    EXPECT_EQ(query_of(server.requests[1]), u("mem=77-AB&prg=demo&dte=") + kTodayKey + u("&msg=x"));
    EXPECT_EQ(notifier.messages, (QStringList{u("傳送完成!!"), u("傳送完成!!")}));
    EXPECT_EQ(notifier.captions, (QStringList{QString(), QString()}));
    EXPECT_EQ(notifier.icons, std::vector(2, kavo::NoticeIcon::none));
    // The first cell of the last answer stays readable after the send has returned.
    EXPECT_EQ(sender->send_result(), u("ok"));
}

TEST_F(MessageSenderTest, AnythingButOkFails) {
    struct Case {
        const char* name;
        FixturePage page;
        QStringList boxes;
    };
    // Success needs exactly `ok`, in small letters and in the first cell; a page that has the word
    // outside a cell fails too. A server error shows two boxes, the status first and then the
    // general failure.
    const Case cases[] = {
        {"OK in capitals", FixturePage::ok(message_page({{u("OK")}})), {u("傳送失敗!!")}},
        {"ok not first", FixturePage::ok(message_page({{u("no"), u("ok")}})), {u("傳送失敗!!")}},
        {"no cells", FixturePage::ok("<html>ok</html>"), {u("傳送失敗!!")}},
        {"server error", FixturePage::error(503), {u("Error: 503: Service Unavailable"), u("傳送失敗!!")}},
    };
    for (const Case& c : cases) {
        // The lists are compared whole, so boxes from the round before must go first.
        notifier.clear();
        server.serve(kUploadPage, c.page);
        asker.answers = {ScriptedAsker::Answer::yes};
        EXPECT_EQ(sender->send(u("p"), u("m")), MessageSender::Outcome::Failed) << c.name;
        EXPECT_EQ(notifier.messages, c.boxes) << c.name;
        EXPECT_EQ(notifier.captions.last(), u("注意")) << c.name;
        // "Error: " with the critical icon, 傳送失敗!! with the exclamation.
        std::vector<kavo::NoticeIcon> icons(size_t(c.boxes.size() - 1), kavo::NoticeIcon::critical);
        // All boxes but the last are critical. With one box the vector starts with 1 - 1 = 0
        // entries and ends as just the exclamation; with the two boxes of the 503 case it is
        // critical, then exclamation.
        icons.push_back(kavo::NoticeIcon::exclamation);
        EXPECT_EQ(notifier.icons, icons) << c.name;
        // A failed send must release the sender, or the next round would get `Busy` instead of
        // `Failed`.
        EXPECT_FALSE(sender->busy());
    }
}

// What the pages could not give back as it went is said before anything is asked or sent: the
// first character that cannot go, or the length.
TEST_F(MessageSenderTest, AnUnsendableTextIsToldWithItsCharacterAndNothingIsAsked) {
    // The box names the first offender in text order: in `a é then <` that is é, though `<` could
    // not go either. The emoji takes two `QChar` units and must appear whole, not as half a pair.
    // U+2028 has no visible shape, so its code point is shown instead.
    const struct {
        const char* name;
        QString text;
        QString box;
    } cases[] = {
        {"a tag's mark", u("買進 <b>TX</b>"), u("訊息中的「<」無法傳送")},
        {"outside Big5", u("停損 ") + QString::fromUtf8("\xF0\x9F\x98\x80") + u(" 出場"),
         u("訊息中的「") + QString::fromUtf8("\xF0\x9F\x98\x80") + u("」無法傳送")},
        {"the first of two", u("a é then <"), u("訊息中的「é」無法傳送")},
        {"a mark that shows nothing", u("a") + QChar(0x2028) + u("b"), u("訊息中的「U+2028」無法傳送")},
        {"one character too many", QString(kMaxMessageCharacters + 1, QChar(0x570B)), u("訊息超過500字，無法傳送")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.clear();
        EXPECT_EQ(sender->send(u("p"), c.text), MessageSender::Outcome::Unsendable);
        EXPECT_EQ(notifier.messages, QStringList{c.box});
        EXPECT_EQ(notifier.captions, QStringList{u("注意")});
        EXPECT_FALSE(sender->busy());
    }
    // The asker and the server are not reset in the loop, so these two checks cover all its rounds
    // at once.
    EXPECT_TRUE(asker.questions.isEmpty());
    EXPECT_TRUE(server.requests.isEmpty());

    // As long as it may be, and with every other mark of a query or a page, it goes.
    reply(u("ok"));
    asker.answers = {ScriptedAsker::Answer::yes, ScriptedAsker::Answer::yes};
    // The limit is inclusive: exactly `kMaxMessageCharacters` goes, while one more was refused
    // above.
    EXPECT_EQ(sender->send(u("p"), QString(kMaxMessageCharacters, QChar(0x570B))), MessageSender::Outcome::Sent);
    // `>` passes although `<` does not, and the marks that have a meaning in a query are no
    // obstacle because the text is encoded.
    EXPECT_EQ(sender->send(u("p"), u("> & % + # ? = ; \"'\t「」")), MessageSender::Outcome::Sent);
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(MessageSenderTest, ASecondClickWhileASendWaitsDoesNothing) {
    // The delay of 300 ms keeps the first send waiting long enough for the second click to fall
    // inside it.
    server.serve(kUploadPage, FixturePage::slow(message_page({{u("ok")}}), 300));
    asker.answers = {ScriptedAsker::Answer::yes};
    // Starts as `Sent`, a value the test does not expect, so a click that never ran cannot pass
    // for `Busy`.
    MessageSender::Outcome second = MessageSender::Outcome::Sent;
    // Must be set up before the first send, which does not return until the answer is in. The
    // click waits for the request to reach the server, so it is certain that the first send is
    // under way.
    RunWhen click([&] { return server.requests.size() == 1; }, [&] { second = sender->send(u("p"), u("again")); });
    EXPECT_EQ(sender->send(u("p"), u("m")), MessageSender::Outcome::Sent);
    EXPECT_TRUE(click.done());
    EXPECT_EQ(second, MessageSender::Outcome::Busy);
    EXPECT_EQ(server.requests.size(), 1);
    // One question in total: the second click was turned away before asking, which is also why one
    // scripted answer is enough.
    EXPECT_EQ(asker.questions.size(), 1);
}

TEST_F(MessageSenderTest, AbandonedWhileItWaitsEndsWithoutABox) {
    server.serve(kUploadPage, FixturePage::slow(message_page({{u("ok")}}), 2000));
    asker.answers = {ScriptedAsker::Answer::yes};
    // Abandons from inside the waiting send, once its request has arrived. The send then ends as
    // `Failed`, but without the failure box that other failures show.
    RunWhen close([&] { return server.requests.size() == 1; }, [&] { sender->abandon(); });
    EXPECT_EQ(sender->send(u("p"), u("m")), MessageSender::Outcome::Failed);
    EXPECT_TRUE(notifier.messages.isEmpty());
    // Abandoning is lasting: a later send is refused as `Busy` and not started afresh.
    EXPECT_EQ(sender->send(u("p"), u("m")), MessageSender::Outcome::Busy);
}

}  // namespace message_sender_test
