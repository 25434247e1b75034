/*
 * Checks the sending of system alarms as text messages: the wording, the limit, the address with
 * its percent-encoded values, and the request that reaches a gateway. The first tests call the
 * text and address functions directly, and the rest send through SystemSms to a loopback server. A
 * send first checks that the program is online and running, then the limit, then counts the
 * attempt, and only after that builds the request. The reply arrives later through the event loop,
 * so tests that look at the server call finish() first.
 */
#include "settings/system_sms.h"

#include "support/loopback_http_server.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace {

using kavo::CodePage;
using kavo::Status;
using kavo::SystemSms;
using kavo::SystemSmsInputs;

// Holds & and =, which would break the query if sent as they are. The failure tests search for its
// first letters, s3cr.
constexpr const char* kPassword = "s3cr&t=x";

// Inputs under which a message goes out: online, running and a limit of 5. The clock is fixed at
// 09:05:07 so that the expected texts can be written out in full.
SystemSmsInputs inputs_for(const QString& gateway) {
    SystemSmsInputs in;
    in.online = true;
    in.running = true;
    in.sms_limit = QStringLiteral("5");
    in.alarm_mobile = QStringLiteral("0912345678");
    in.account = QStringLiteral("kavo01");
    in.password = QLatin1String(kPassword);
    in.program_label = QStringLiteral("demo");
    in.gateway = gateway;
    in.clock = [] { return QTime(9, 5, 7); };
    return in;
}

// The address as the gateway receives it: what follows the base.
QString received(const QString& address, const QString& base) {
    // The server records requests without the base, so it is cut off here to make the built
    // address comparable.
    EXPECT_TRUE(address.startsWith(base)) << address.toStdString();
    return address.mid(base.size());
}

// The message key of a recorded request, decoded from Big5.
QString message_of(const QString& request) {
    // Splits at & before undoing the percent encoding, so an & inside the text, sent as %26,
    // cannot cut the message short. The 8 below is the length of "message=".
    for (const QString& pair : request.section(u'?', 1).split(u'&')) {
        if (!pair.startsWith(QLatin1String("message="))) continue;
        const kavo::Result<QString> text =
            CodePage::big5().decode(QByteArray::fromPercentEncoding(pair.mid(8).toLatin1()));
        EXPECT_TRUE(text.ok()) << text.error().toStdString();
        return text.ok() ? *text : QString();
    }
    ADD_FAILURE() << "no message in " << request.toStdString();
    return {};
}

TEST(SystemSmsText, MessageCarriesTheTwentyFourHourTimeAndTheProgramLabel) {
    struct Case {
        QTime time;
        const char* label;
        const char* text;
        const char* expected;
    };
    // Hours are padded to two digits and milliseconds are dropped, not rounded: 21:30:59.999 gives
    // 21:30:59. An empty label leaves the space in front of it.
    const std::vector<Case> cases = {
        {QTime(9, 5, 7), "demo", "停損", "KAVO系統自動回報(09:05:07 demo)：停損"},
        {QTime(0, 0, 0), "台指", "", "KAVO系統自動回報(00:00:00 台指)："},
        {QTime(21, 30, 59, 999), "", "x", "KAVO系統自動回報(21:30:59 )：x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kavo::system_sms_message(c.time, u(c.label), u(c.text)), u(c.expected)) << c.expected;
}

TEST(SystemSmsText, LimitIsTheWholeNumberOfTheSetting) {
    struct Case {
        const char* text;
        int limit;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A text that is not wholly a
    // number counts as 0, so 5x is not read as 5, and 1e20 is held at the largest 32-bit value.
    const std::vector<Case> cases = {
        {"5", 5},   {" 3 ", 3}, {"2.5", 2}, {"3.5", 4}, {"0", 0},  {"-1", -1},
        {"", 0},    {"abc", 0}, {"5x", 0},  {"1e20", std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) EXPECT_EQ(kavo::system_sms_limit(QLatin1String(c.text)), c.limit) << c.text;
}

TEST(SystemSmsAddress, KeysInOrderWithEveryValueEncodedFromTheCodePage) {
    struct Case {
        const char* name;
        const char* gateway;
        const char* password;
        const char* message;
        const char* code_page;
        const char* expected;
    };
    // In Big5 the second byte of 許, 功 and 蓋 is 5C, the backslash, and must go out as %5C. A space
    // becomes %20 and not a plus sign. The last case shows that encoding=big5 stays in the address
    // even when the text is encoded in another code page.
    const std::vector<Case> cases = {
        {"Big5 message, password with & and =", "http://127.0.0.1:18084/", "a&b=c d", "許功蓋：中文", "Big5",
         "http://127.0.0.1:18084/send_sms.php?username=kavo01&password=a%26b%3Dc%20d&type=now&encoding=big5"
         "&mobile=0912345678&message=%B3%5C%A5%5C%BB%5C%A1G%A4%A4%A4%E5&vldtme=3600"},
        {"query characters and a Chinese password", "https://sms.example/gw/", "+%?#密碼", "a+b", "Big5",
         "https://sms.example/gw/send_sms.php?username=kavo01&password=%2B%25%3F%23%B1K%BDX&type=now"
         "&encoding=big5&mobile=0912345678&message=a%2Bb&vldtme=3600"},
        {"base without its closing slash", "http://h:81/sms", "p", "x", "Big5",
         "http://h:81/sms/send_sms.php?username=kavo01&password=p&type=now&encoding=big5&mobile=0912345678"
         "&message=x&vldtme=3600"},
        {"another code page", "http://h/", "p", "中", "UTF-8",
         "http://h/send_sms.php?username=kavo01&password=p&type=now&encoding=big5&mobile=0912345678"
         "&message=%E4%B8%AD&vldtme=3600"},
    };
    for (const Case& c : cases) {
        SystemSmsInputs in = inputs_for(QLatin1String(c.gateway));
        in.password = u(c.password);
        const kavo::Result<CodePage> page = CodePage::named(QLatin1String(c.code_page));
        ASSERT_TRUE(page.ok()) << c.code_page;
        in.code_page = *page;
        const kavo::Result<QString> address = kavo::system_sms_address(in, u(c.message));
        ASSERT_TRUE(address.ok()) << c.name << ": " << address.error().toStdString();
        EXPECT_EQ(*address, QLatin1String(c.expected)) << c.name;
    }
}

class SystemSmsSend : public ::testing::Test {
protected:
    // The server must be listening before its base address can go into the inputs.
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        server.serve(QStringLiteral("send_sms.php"), FixturePage::ok("OK"));
        sms.inputs = inputs_for(server.base());
    }

    // Runs events until every reply has finished.
    void finish() { ASSERT_TRUE(pump_until([&] { return sms.pending() == 0; })); }

    // An ok status does not mean that a message was delivered: messages dropped by the limit or
    // while offline also return ok.
    void send_ok(const QString& text) {
        const Status sent = sms.send(text);
        EXPECT_TRUE(sent.ok()) << sent.error().toStdString();
    }

    // Declared before sms, so sms is destroyed first and the server outlives any request still
    // open.
    LoopbackHttpServer server;
    SystemSms sms;
};

TEST_F(SystemSmsSend, OneGetOfTheGatewayPageWithoutWaitingForTheReply) {
    // A slow reply, so the request is still pending when the checks after send run.
    server.serve(QStringLiteral("send_sms.php"), FixturePage::slow("OK", 300));
    send_ok(u("停損"));
    // The server answers from the same event loop, so a recorded request at this point would mean
    // that send had run events itself.
    EXPECT_TRUE(server.requests.isEmpty()) << "send ran the event loop";
    EXPECT_EQ(sms.pending(), 1);
    // The count goes up at the send, before any reply.
    EXPECT_EQ(sms.count(), 1);
    finish();

    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0],
              u("send_sms.php?username=kavo01&password=s3cr%26t%3Dx&type=now&encoding=big5&mobile=0912345678"
                "&message=KAVO%A8t%B2%CE%A6%DB%B0%CA%A6%5E%B3%F8%2809%3A05%3A07%20demo%29%A1G%B0%B1%B7l&vldtme=3600"));
    EXPECT_EQ(message_of(server.requests[0]), u("KAVO系統自動回報(09:05:07 demo)：停損"));
}

TEST_F(SystemSmsSend, ReceivedAddressIsTheBuiltOne) {
    sms.inputs.password = u("&=+% 密");
    // Time and label must equal those of inputs_for, since send takes them from there to build its
    // own message.
    const kavo::Result<QString> address =
        kavo::system_sms_address(sms.inputs, kavo::system_sms_message(QTime(9, 5, 7), u("demo"), u("許功蓋")));
    ASSERT_TRUE(address.ok());
    send_ok(u("許功蓋"));
    finish();
    ASSERT_EQ(server.requests.size(), 1);
    // Compares the bytes on the wire with the built address: a second encoding on the way, such as
    // %26 turning into %2526, would show here.
    EXPECT_EQ(server.requests[0], received(*address, server.base()));
}

// The gateway's error status has no effect on the caller: send has already returned ok, and one
// request stays one request.
TEST_F(SystemSmsSend, ErrorReplyIsNeitherReportedNorRepeated) {
    for (const int status : {404, 500, 503}) {
        server.requests.clear();
        server.serve(QStringLiteral("send_sms.php"), FixturePage::error(status));
        send_ok(QStringLiteral("x"));
        finish();
        EXPECT_EQ(server.requests.size(), 1) << status;
    }
}

TEST_F(SystemSmsSend, RefusedGatewayStillCountsAsSent) {
    // An address where the connection is refused. The send returns ok before that is known, and
    // finish() shows that the failed reply still leaves the pending list.
    sms.inputs.gateway = LoopbackHttpServer::refused_base();
    send_ok(QStringLiteral("x"));
    finish();
    EXPECT_EQ(sms.count(), 1);
}

TEST_F(SystemSmsSend, OfflineOrStoppedSendsAndCountsNothing) {
    struct Case {
        bool online;
        bool running;
    };
    // Either condition alone is enough to hold a message back, and held messages do not use up the
    // limit.
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        sms.inputs.online = c.online;
        sms.inputs.running = c.running;
        sms.inputs.gateway.clear();  // not even a failure: the rule comes first
        send_ok(QStringLiteral("x"));
        EXPECT_EQ(sms.count(), 0) << c.online << c.running;
        EXPECT_EQ(sms.pending(), 0) << c.online << c.running;
    }
    finish();
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(SystemSmsSend, LimitDropsTheRestUntilTheCountIsReset) {
    sms.inputs.sms_limit = QStringLiteral("2");
    // With a limit of 2, a1 and a2 go out and a3 to a5 are dropped. The count stops at 2, so it
    // tells attempts made and not calls.
    const std::vector<int> counts = {1, 2, 2, 2, 2};
    for (size_t i = 0; i < counts.size(); ++i) {
        send_ok(QStringLiteral("a%1").arg(i + 1));
        EXPECT_EQ(sms.count(), counts[i]) << i;
    }
    finish();
    ASSERT_EQ(server.requests.size(), 2);

    // Opens the limit again for b1 and b2; a3 to a5 are not kept and do not follow.
    sms.reset_count();
    EXPECT_EQ(sms.count(), 0);
    for (int i = 1; i <= 3; ++i) send_ok(QStringLiteral("b%1").arg(i));
    EXPECT_EQ(sms.count(), 2);
    finish();

    QStringList texts;
    // Keeps what follows the full-width colon, which is the text itself; the colons in the time
    // are plain ones and do not split it.
    for (const QString& request : server.requests) texts << message_of(request).section(u'：', 1);
    // Requests sent close together may arrive in any order, so the texts are sorted before they
    // are compared.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"a1", "a2", "b1", "b2"}));
}

TEST_F(SystemSmsSend, LimitIsReadAtEachCall) {
    struct Case {
        const char* limit;
        int sent_of_four;
    };
    // Zero, negative and unreadable limits all stop the sending. With 2.5, which rounds to 2, two
    // of the four messages go out.
    const std::vector<Case> cases = {{"abc", 0}, {"", 0}, {"0", 0}, {"-3", 0}, {"1", 1}, {" 3 ", 3}, {"2.5", 2}, {"9", 4}};
    for (const Case& c : cases) {
        server.requests.clear();
        sms.reset_count();
        sms.inputs.sms_limit = QLatin1String(c.limit);
        for (int i = 0; i < 4; ++i) send_ok(QStringLiteral("x"));
        finish();
        EXPECT_EQ(server.requests.size(), c.sent_of_four) << '"' << c.limit << '"';
    }

    // Raised while running: the dropped messages do not come back, the next ones go out.
    server.requests.clear();
    // With limit 1 the first message goes out and the second is dropped. Raised to 2, the third
    // goes out and the fourth is dropped, which makes two requests in all.
    sms.reset_count();
    sms.inputs.sms_limit = QStringLiteral("1");
    send_ok(QStringLiteral("x"));
    send_ok(QStringLiteral("x"));
    sms.inputs.sms_limit = QStringLiteral("2");
    send_ok(QStringLiteral("x"));
    send_ok(QStringLiteral("x"));
    finish();
    EXPECT_EQ(server.requests.size(), 2);
}

// A request that cannot be built returns an error at once and leaves nothing pending. The error
// text must hide the password of the account and the one inside the gateway address.
TEST_F(SystemSmsSend, RequestThatCannotBeMadeFailsWithoutThePassword) {
    struct Case {
        const char* name;
        const char* gateway;  // nullptr: the loopback server
        const char* label;
        const char* text;
        const char* password;
        const char* expected;  // the whole failure text
    };
    // Character positions count from 1 over the whole message with its prefix. The prefix with
    // demo has 26 characters, so 简 is number 27; the label begins after 20, so ♥ is number 21. The
    // password failure names neither character nor position. For a gateway with its own login, the
    // user name stays and the password is left out.
    const std::vector<Case> cases = {
        {"empty gateway", "", "demo", "x", kPassword, "系統簡訊未送出：沒有設定簡訊閘道的網址"},
        {"blank gateway", "  ", "demo", "x", kPassword, "系統簡訊未送出：沒有設定簡訊閘道的網址"},
        {"no address", "not an address", "demo", "x", kPassword, "系統簡訊未送出：簡訊閘道的網址錯誤：not an address"},
        {"not http", "ftp://h/", "demo", "x", kPassword, "系統簡訊未送出：簡訊閘道的網址錯誤：ftp://h/"},
        {"gateway's own password", "ftp://user:gw-pw@h/", "demo", "x", kPassword,
         "系統簡訊未送出：簡訊閘道的網址錯誤：ftp://user@h/"},
        {"simplified character in the text", nullptr, "demo", "简体", kPassword,
         "系統簡訊未送出：簡訊內容：文字含有無法以 Big5 儲存的字元「简」(第 27 字)"},
        {"unencodable program label", nullptr, "♥", "x", kPassword,
         "系統簡訊未送出：簡訊內容：文字含有無法以 Big5 儲存的字元「♥」(第 21 字)"},
        {"unencodable password", nullptr, "demo", "x", "s3cr♥t", "系統簡訊未送出：簡訊密碼含有無法以 Big5 傳送的字元"},
    };
    for (const Case& c : cases) {
        // The failures below count as attempts too, so without the reset the later cases would run
        // into the limit of 5 and return ok.
        sms.reset_count();
        sms.inputs.gateway = c.gateway ? u(c.gateway) : server.base();
        sms.inputs.program_label = u(c.label);
        sms.inputs.password = u(c.password);
        const Status sent = sms.send(u(c.text));
        ASSERT_FALSE(sent.ok()) << c.name;
        // Compares the whole text, so an added detail that might reveal an input is noticed.
        EXPECT_EQ(sent.error(), u(c.expected)) << c.name;
        EXPECT_FALSE(sent.error().contains(QStringLiteral("s3cr"))) << c.name;
        EXPECT_FALSE(sent.error().contains(QStringLiteral("gw-pw"))) << c.name;
        EXPECT_EQ(sms.pending(), 0) << c.name;
        // The attempt was counted before the request was built.
        EXPECT_EQ(sms.count(), 1) << c.name;
    }
    finish();
    EXPECT_TRUE(server.requests.isEmpty());
}

}  // namespace
