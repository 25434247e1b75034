/*
 * Runs ServerPageClient against an HTTP server on the loopback address that serves prepared pages,
 * slow, broken and missing ones included. A test registers a page under a name, asks for it with
 * get, and checks the Result, which carries either the body or an error text and kind. While get
 * waits, events are still handled, so a timer can call the same client again or cancel it. The
 * last test checks file_exists and uses no server.
 */
#include "marketdata/server_page.h"
#include "platform/virtual_drive.h"

#include "support/recording_notifier.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "support/qt_printers.h"

namespace {

using kavo::ServerPageClient;
using Page = FixturePage;

class ServerPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        // Well below the 1500 ms of the slow pages, so the timeout case fails quickly and before
        // its reply could arrive.
        client.set_timeout_ms(300);
    }

    QString at(const char* page) const { return server.base() + QLatin1String(page); }

    // Declared before the client, so it is built first and destroyed last.
    LoopbackHttpServer server;
    ServerPageClient client;
};

// The body counts only when error is empty, and kind only when it is not. Cases that leave kind
// out expect Request.
struct ReplyCase {
    const char* name;
    Page page;
    QByteArray body;
    QString error;         // empty when the reply arrives
    kavo::ErrorKind kind = kavo::ErrorKind::Request;
};

// GoogleTest finds this function by its name and uses it to print the case in a failure message.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ServerPageReplies : public ServerPageTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ServerPageReplies, ArriveOrFailWithTheirMessage) {
    const ReplyCase& c = GetParam();
    server.serve(QStringLiteral("page.asp"), c.page);
    const kavo::Result<QByteArray> reply = client.get(at("page.asp?x=1"));
    // The client must be free again after a failure too, or the next get would be refused.
    EXPECT_FALSE(client.busy());
    if (c.error.isEmpty()) {
        ASSERT_TRUE(reply.ok()) << reply.error().toStdString();
        EXPECT_EQ(*reply, c.body);
        return;
    }
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.error);
    EXPECT_EQ(reply.kind(), c.kind);
}

// The number in an error is the HTTP status when the server answered with one, 404 or 500, and
// otherwise a code for the broken exchange. A reply cut short reports the same code 2 as a
// connection closed without one, and its partial body is not delivered. An empty body is a
// success.
INSTANTIATE_TEST_SUITE_P(
    Replies, ServerPageReplies,
    ::testing::Values(
        ReplyCase{"Page", Page::ok("<td>1</td>"), "<td>1</td>", {}},
        ReplyCase{"EmptyBody", Page::ok(""), "", {}},
        ReplyCase{"NotFound", Page::error(404), {}, QStringLiteral("Error: 404: Not Found"), kavo::ErrorKind::NotFound},
        ReplyCase{"ServerError", Page::error(500), {}, QStringLiteral("Error: 500: Internal Server Error")},
        ReplyCase{"Timeout", Page::slow("<td>1</td>", 1500), {}, QStringLiteral("Error: 4: 等候回應逾時")},
        ReplyCase{"ClosedWithoutReply", Page::closed(), {}, QStringLiteral("Error: 2: Connection closed")},
        ReplyCase{"CutShort", Page::truncated("<td>1</td><td>2"), {}, QStringLiteral("Error: 2: Connection closed")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerPageTest, RefusedAndMalformedAddressesFail) {
    const kavo::Result<QByteArray> refused = client.get(LoopbackHttpServer::refused_base() + QStringLiteral("a.asp"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), QStringLiteral("Error: 1: Connection refused"));

    // The address has no scheme and no host. It fails with a message of its own, without the error
    // number that a failed request carries.
    const kavo::Result<QByteArray> bad = client.get(QStringLiteral("qupon11.asp?dte=1"));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), QStringLiteral("網址錯誤：qupon11.asp?dte=1"));
}

TEST_F(ServerPageTest, AReplyBeyondTheLimitIsRefused) {
    server.serve(QStringLiteral("big.asp"), Page::ok(QByteArray(5000, 'x')));
    // The limit applies to the get that follows. The message names the limit of 1000, not the 5000
    // bytes of the page.
    client.set_byte_limit(1000);
    const kavo::Result<QByteArray> reply = client.get(at("big.asp"));
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), QStringLiteral("Error: 299: 網頁回應超過 1000 位元組"));
}

TEST_F(ServerPageTest, EncodedValuesReachTheServerAsSent) {
    server.serve(QStringLiteral("qupon11.asp"), Page::ok("ok"));
    const QString address = kavo::page_address(at("qupon11.asp"), {{QStringLiteral("prod"), QStringLiteral("T&X")}});
    ASSERT_TRUE(client.get(address).ok());
    ASSERT_EQ(server.requests.size(), 1);
    // An unencoded & would end the value at T and start a second key, while encoding twice would
    // give T%2526X. Only the start is compared, because the number after NoCache is random.
    EXPECT_TRUE(server.requests[0].startsWith(QStringLiteral("qupon11.asp?prod=T%26X&NoCache=")))
        << server.requests[0].toStdString();
}

TEST_F(ServerPageTest, ARequestWhileOneWaitsIsRefusedAndCancelEndsTheWait) {
    server.serve(QStringLiteral("slow.asp"), Page::slow("late", 1500));
    // Longer than the 1500 ms of the page, so if cancel had no effect the reply would arrive and
    // the test would fail.
    client.set_timeout_ms(2000);
    QString nested;
    // Runs inside the wait, as a timer or a click of the window would.
    QTimer::singleShot(0, [&] {
        // This call has to return at once with the busy message and leave the outer wait alone;
        // the cancel after it is what ends that wait.
        const kavo::Result<QByteArray> again = client.get(at("slow.asp"));
        nested = again.ok() ? QStringLiteral("ok") : again.error();
        client.cancel();
    });
    const kavo::Result<QByteArray> reply = client.get(at("slow.asp"));
    EXPECT_EQ(nested, QString::fromUtf16(kavo::kPageBusyMessage));
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), QStringLiteral("Error: 5: 要求已取消"));
    EXPECT_FALSE(client.busy());
}

TEST_F(ServerPageTest, AnUnusedReplyShowsOnlyItsFailure) {
    server.serve(QStringLiteral("test79.asp"), Page::ok("done"));
    RecordingNotifier notifier;
    EXPECT_TRUE(kavo::request_and_discard(client, at("test79.asp?a=1"), notifier).ok());
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_FALSE(kavo::request_and_discard(client, at("missing.asp"), notifier).ok());
    // Comparing the whole list shows that the failure was reported exactly once and the earlier
    // success not at all. The result is still returned to the caller in both cases.
    EXPECT_EQ(notifier.messages, QStringList{QStringLiteral("Error: 404: Not Found")});
}

TEST(FileExists, OnlyForAReadableFile) {
    EXPECT_FALSE(kavo::file_exists(QStringLiteral("/nonexistent/ksave5TX.dat")));
    // A directory exists but is not a file, so it does not count.
    EXPECT_FALSE(kavo::file_exists(QStringLiteral("/tmp")));
}

}  // namespace
