/*
 * Exercises an HTTP client around the event loop: a get that waits for its reply while other
 * events run, and a send that returns before its request has reached the server. Each test has its
 * own loopback server, whose slow pages leave time for something to happen before the reply.
 * Timers set before a get fire inside its wait, while the send tests pump the loop themselves.
 */
#include "platform/http_client.h"

#include "support/loopback_http_server.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

using kavo::HttpClient;
using kavo::HttpReply;

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listening()); }

    QUrl at(const char* page) const { return QUrl(server.base() + QLatin1String(page)); }

    LoopbackHttpServer server;
};

TEST_F(HttpClientTest, AGetFromInsideTheWaitIsRefusedAndTheWaitingOneStillArrives) {
    server.serve(QStringLiteral("slow.asp"), FixturePage::slow("late", 300));
    HttpClient client;
    client.set_timeout_ms(5000);
    // Starts as Finished so that a nested get that did not run fails the Busy check below.
    HttpReply::End nested = HttpReply::End::Finished;
    bool busy_inside = false;
    // Even with no delay the timer needs a running event loop, and the first one to run is inside
    // the get below.
    QTimer::singleShot(0, [&] {
        busy_inside = client.busy();
        nested = client.get(at("slow.asp")).end;
    });
    const HttpReply reply = client.get(at("slow.asp"));
    EXPECT_TRUE(busy_inside);
    EXPECT_EQ(nested, HttpReply::End::Busy);
    EXPECT_EQ(reply.end, HttpReply::End::Finished);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.network_error, 0);
    EXPECT_EQ(reply.body, QByteArray("late"));
    EXPECT_FALSE(client.busy());
    EXPECT_EQ(server.requests.size(), 1);
}

// A window closing during the wait takes its client with it.
TEST_F(HttpClientTest, AClientDestroyedDuringItsWaitEndsTheWaitAsGone) {
    server.serve(QStringLiteral("slow.asp"), FixturePage::slow("late", 1500));
    auto client = std::make_unique<HttpClient>();
    client->set_timeout_ms(5000);
    // Destroys the client while its own get is still on the stack, so get has to return Gone
    // without using the client again.
    QTimer::singleShot(0, [&] { client.reset(); });
    const HttpReply reply = client->get(at("slow.asp"));
    EXPECT_EQ(reply.end, HttpReply::End::Gone);
    EXPECT_EQ(client, nullptr);
}

TEST_F(HttpClientTest, ASendReturnsAtOnceAndItsReplyIsDropped) {
    server.serve(QStringLiteral("send.php"), FixturePage::slow("OK", 200));
    HttpClient client;
    client.send(at("send.php?a=1"));
    client.send(at("send.php?a=2"));
    EXPECT_TRUE(server.requests.isEmpty()) << "send ran the event loop";
    EXPECT_EQ(client.pending_sends(), 2);
    EXPECT_FALSE(client.busy());
    EXPECT_TRUE(pump_until([&] { return client.pending_sends() == 0; }));
    EXPECT_EQ(client.pending_sends(), 0);
    EXPECT_EQ(server.requests, (QStringList{QStringLiteral("send.php?a=1"), QStringLiteral("send.php?a=2")}));
}

TEST_F(HttpClientTest, AClientGoneBeforeItsSentRepliesLeavesNothingBehind) {
    server.serve(QStringLiteral("send.php"), FixturePage::slow("OK", 200));
    auto client = std::make_unique<HttpClient>();
    client->send(at("send.php"));
    // Waits for the request to arrive, so that the client goes while a reply is still due.
    EXPECT_TRUE(pump_until([&] { return !server.requests.isEmpty(); }));
    ASSERT_EQ(server.requests.size(), 1);
    // The reply goes with the client; what it left queued must touch nothing of either.
    client.reset();
    ASSERT_TRUE(pump_queued());
    // Plain event processing can leave deleteLater objects waiting, so their deletion is forced
    // before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
