#include "platform/dde_link.h"

#include "dde_peer.h"
#include "loopback_http_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "qt_printers.h"

namespace {

using kavo::DdeLink;
using kavo::DdePublisher;
using kavo::kDdeMaxLine;
using kavo::testing::PeerPublisher;
using kavo::testing::PeerThread;
using kavo::testing::unique_application;
using kavo::testing::wait_for;
using kavo::testing::kWaitMs;

// What a link signalled.
struct Watch {
    explicit Watch(DdeLink& link) {
        QObject::connect(&link, &DdeLink::text_changed, [this](const QString& text) { texts << text; });
        QObject::connect(&link, &DdeLink::lost, [this] { ++lost; });
    }
    QStringList texts;
    int lost = 0;
};

class DdeLinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_core_application(); }

    void SetUp() override {
        start_publisher();
        publish("QUOTE", "TX.close", "17000");
        publish("QUOTE", "TX.volume", "120");
    }
    void TearDown() override { stop_publisher(); }

    void start_publisher() {
        const kavo::Status listening = publisher.start(app);
        ASSERT_TRUE(listening) << listening.error().toStdString();
    }
    void stop_publisher() { publisher.stop(); }
    void publish(const QString& topic, const QString& item, const QString& text) { publisher.publish(topic, item, text); }
    int conversations() { return publisher.conversation_count(); }

    void point(DdeLink& link, const QString& topic, const QString& item) const {
        link.set_topic(app + QLatin1Char('|') + topic);
        link.set_item(item);
    }

    const QString app = unique_application();
    PeerThread peer;
    PeerPublisher publisher{peer};
};

TEST(DdeServerName, IgnoresCaseAndEncodesEveryOtherByte) {
    const struct {
        const char* application;
        const char* name;
    } cases[] = {
        {"KAVOQ", "kavo-dde-kavoq"},
        {"kavoq", "kavo-dde-kavoq"},
        {"Ab_c-9", "kavo-dde-ab_c-9"},
        {"a/b", "kavo-dde-a%2Fb"},
        {"..", "kavo-dde-%2E%2E"},
        {"a b\\c", "kavo-dde-a%20b%5Cc"},
        // An escape typed as text cannot meet the name it would stand for.
        {"a%2Fb", "kavo-dde-a%252fb"},
        {"報價", "kavo-dde-%E5%A0%B1%E5%83%B9"},
        {"ÄÖ", "kavo-dde-%C3%A4%C3%B6"},
        {"", "kavo-dde-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.application);
        EXPECT_EQ(kavo::dde_server_name(QString::fromUtf8(c.application)), QLatin1String(c.name));
    }
}

TEST_F(DdeLinkTest, OpensWithTheItemsTextAndFollowsItsChangesOnly) {
    DdeLink link;
    Watch watch(link);
    point(link, "QUOTE", "TX.close");
    const kavo::Status opened = link.open();
    ASSERT_TRUE(opened) << opened.error().toStdString();
    EXPECT_TRUE(link.is_open());
    EXPECT_EQ(link.text(), "17000");
    EXPECT_EQ(watch.texts, QStringList{"17000"});
    EXPECT_EQ(conversations(), 1);

    publish("QUOTE", "TX.close", "17001");
    ASSERT_TRUE(wait_for([&] { return link.text() == "17001"; }));
    // Another item's change goes to no one here; the same text again is no change.
    publish("QUOTE", "TX.volume", "130");
    publish("QUOTE", "TX.close", "17001");
    publish("QUOTE", "TX.close", "17002");
    ASSERT_TRUE(wait_for([&] { return link.text() == "17002"; }));
    EXPECT_EQ(watch.texts, (QStringList{"17000", "17001", "17002"}));
    EXPECT_EQ(watch.lost, 0);

    // Opening again follows the new item and leaves the old conversation.
    link.set_item("TX.volume");
    ASSERT_TRUE(link.open());
    EXPECT_EQ(link.text(), "130");
    publish("QUOTE", "TX.close", "17003");
    publish("QUOTE", "TX.volume", "131");
    ASSERT_TRUE(wait_for([&] { return link.text() == "131"; }));
    EXPECT_EQ(watch.texts, (QStringList{"17000", "17001", "17002", "130", "131"}));
    EXPECT_TRUE(wait_for([&] { return conversations() == 1; }));
}

TEST_F(DdeLinkTest, TheApplicationMeetsInAnyCaseButTopicAndItemMatchExactly) {
    struct Case {
        const char* name;
        QString topic;  // the whole "application|topic"
        QString item;
        bool opens;
    };
    const Case cases[] = {
        {"application upper-cased", app.toUpper() + "|QUOTE", "TX.close", true},
        {"application lower-cased", app.toLower() + "|QUOTE", "TX.close", true},
        {"unknown item", app + "|QUOTE", "TX.nothing", false},
        {"unknown topic", app + "|QUOTES", "TX.close", false},
        {"item in another case", app + "|QUOTE", "tx.close", false},
        {"topic in another case", app + "|quote", "TX.close", false},
        {"no topic", app, "TX.close", false},
        {"empty item", app + "|QUOTE", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DdeLink link;
        Watch watch(link);
        link.set_topic(c.topic);
        link.set_item(c.item);
        const kavo::Status opened = link.open();
        EXPECT_EQ(opened.ok(), c.opens) << opened.error().toStdString();
        EXPECT_EQ(link.is_open(), c.opens);
        EXPECT_EQ(link.text(), c.opens ? "17000" : "");
        if (!c.opens) {
            EXPECT_TRUE(opened.error().contains(c.topic)) << opened.error().toStdString();
            EXPECT_TRUE(watch.texts.isEmpty());
        }
    }
}

TEST_F(DdeLinkTest, ATabOrLineBreakInTopicOrItemFailsWithoutConnecting) {
    // A listener on this thread: a link that connected shows as a pending connection.
    const QString listener_app = unique_application();
    QLocalServer listener;
    ASSERT_TRUE(listener.listen(kavo::dde_server_name(listener_app)));
    const struct {
        const char* topic;
        const char* item;
    } cases[] = {{"QU\tOTE", "TX.close"}, {"QUOTE", "TX\t.close"}, {"QUOTE", "TX.close\n"}, {"QUO\rTE", "TX.close"}, {"QUOTE\n", "TX"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << QByteArray(c.topic).toPercentEncoding().constData() << " "
                                        << QByteArray(c.item).toPercentEncoding().constData());
        DdeLink link;
        link.set_topic(listener_app + '|' + c.topic);
        link.set_item(c.item);
        EXPECT_FALSE(link.open(200));
        EXPECT_FALSE(link.is_open());
        EXPECT_FALSE(listener.waitForNewConnection(0));
        while (QLocalSocket* socket = listener.nextPendingConnection()) delete socket;
    }
}

TEST_F(DdeLinkTest, OpenFailsWhenNoProgramPublishesTheApplication) {
    DdeLink link;
    link.set_topic(unique_application() + "|QUOTE");
    link.set_item("TX.close");
    const kavo::Status opened = link.open();
    ASSERT_FALSE(opened);
    EXPECT_FALSE(link.is_open());
    // Told apart from an answer that did not come in time.
    EXPECT_TRUE(opened.error().contains(QStringLiteral("沒有程式發佈"))) << opened.error().toStdString();
}

TEST_F(DdeLinkTest, APublisherThatGoesAwayLosesTheLinkAndTheTextStays) {
    DdeLink link;
    Watch watch(link);
    point(link, "QUOTE", "TX.close");
    ASSERT_TRUE(link.open());
    stop_publisher();
    ASSERT_TRUE(wait_for([&] { return watch.lost > 0; }));
    EXPECT_EQ(watch.lost, 1);
    EXPECT_FALSE(link.is_open());
    EXPECT_EQ(link.text(), "17000");

    // A publisher back under the name is met by the next open.
    start_publisher();
    publish("QUOTE", "TX.close", "17100");
    ASSERT_TRUE(link.open());
    EXPECT_EQ(link.text(), "17100");
}

TEST_F(DdeLinkTest, CloseEndsTheConversationWithoutASignal) {
    DdeLink link;
    Watch watch(link);
    point(link, "QUOTE", "TX.close");
    ASSERT_TRUE(link.open());
    link.close();
    EXPECT_FALSE(link.is_open());
    ASSERT_TRUE(wait_for([&] { return conversations() == 0; }));
    publish("QUOTE", "TX.close", "17001");
    stop_publisher();
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.lost, 0);
    EXPECT_EQ(link.text(), "17000");
}

TEST_F(DdeLinkTest, ALinkDestroyedOpenEndsItsConversation) {
    auto link = std::make_unique<DdeLink>();
    point(*link, "QUOTE", "TX.close");
    ASSERT_TRUE(link->open());
    link.reset();
    EXPECT_TRUE(wait_for([&] { return conversations() == 0; }));
}

TEST_F(DdeLinkTest, APublishedTextThatOneLineCannotCarryIsRefusedAndTheOldOneStays) {
    DdeLink link;
    Watch watch(link);
    point(link, "QUOTE", "TX.close");
    ASSERT_TRUE(link.open());
    publish("QUOTE", "TX.close", "170\n01");
    publish("QUOTE", "TX.close", "170\r01");
    publish("QUOTE", "TX.close", QString(kDdeMaxLine - 4, u'9'));  // "DATA\t" and it: one byte over
    // The refused texts were not stored either.
    DdeLink later;
    point(later, "QUOTE", "TX.close");
    ASSERT_TRUE(later.open());
    EXPECT_EQ(later.text(), "17000");

    const QString longest(kDdeMaxLine - 5, u'9');
    publish("QUOTE", "TX.close", longest);
    ASSERT_TRUE(wait_for([&] { return link.text() == longest; }));
    EXPECT_EQ(watch.texts, (QStringList{"17000", longest}));
    EXPECT_EQ(watch.lost, 0);
}

TEST_F(DdeLinkTest, ANameHeldByALivePublisherIsRefusedAndAStaleOneTakenOver) {
    DdePublisher second;
    EXPECT_FALSE(second.listen(app));
    EXPECT_FALSE(second.listen(app.toLower()));
    DdeLink link;
    point(link, "QUOTE", "TX.close");
    EXPECT_TRUE(link.open());  // the first still publishes

    // A socket file that no one listens on, as a killed publisher leaves it (a name that is no
    // path lives in the temporary folder).
    const QString stale_app = unique_application();
    const QByteArray path = QFile::encodeName(QDir::tempPath() + '/' + kavo::dde_server_name(stale_app));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ::unlink(path.constData());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QFile::decodeName(path)));

    DdePublisher* taker = nullptr;
    kavo::Status listening;
    peer.run([&] {
        taker = new DdePublisher;
        listening = taker->listen(stale_app);
        taker->publish("QUOTE", "TX.close", "16000");
    });
    EXPECT_TRUE(listening) << listening.error().toStdString();
    DdeLink to_taker;
    to_taker.set_topic(stale_app + "|QUOTE");
    to_taker.set_item("TX.close");
    EXPECT_TRUE(to_taker.open());
    EXPECT_EQ(to_taker.text(), "16000");
    peer.run([&] { delete taker; });
}

// A peer that answers the first line it reads with a fixed script, on the peer thread.
class ScriptedPeer {
public:
    ScriptedPeer(const QString& application, QByteArray reply, bool hang_up)
        : reply_(std::move(reply)), hang_up_(hang_up) {
        listening_ = server_.listen(kavo::dde_server_name(application));
        QObject::connect(&server_, &QLocalServer::newConnection, [this] {
            while (QLocalSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::readyRead, [this, socket] { answer(socket); });
            }
        });
    }
    bool listening() const { return listening_; }
    QByteArray first_line() const { return first_line_; }

private:
    void answer(QLocalSocket* socket) {
        if (!first_line_.isEmpty()) return;
        received_ += socket->readAll();
        const qsizetype end = received_.indexOf('\n');
        if (end < 0) return;
        first_line_ = received_.left(end);
        socket->write(reply_);
        socket->flush();
        if (hang_up_) socket->disconnectFromServer();
    }

    QLocalServer server_;
    QByteArray reply_;
    bool hang_up_;
    bool listening_ = false;
    QByteArray received_, first_line_;
};

TEST(DdeLinkProtocol, TheLinkReadsWhatThePublisherSendsAsTheLinesOfTheProtocol) {
    ensure_core_application();
    const QByteArray longest_text(kDdeMaxLine - 5, 'x');  // "DATA\t" and it fill one line
    struct Case {
        const char* name;
        QByteArray reply;
        bool hang_up;
        bool opens;
        QString text;  // once the reply is read
        bool lost;
    };
    const Case cases[] = {
        {"a change with the answer", "OK\tA\nDATA\tB\n", false, true, "B", false},
        {"a text with a tab and any UTF-8", "OK\tA\tB \xe5\xa0\xb1\n", false, true, "A\tB 報", false},
        {"the answer, then the end", "OK\tA\n", true, true, "A", true},
        {"a change, then the end", "OK\tA\nDATA\tB\n", true, true, "B", true},
        {"an unknown line", "OK\tA\nOK\tB\n", false, true, "A", true},
        {"the longest line", "OK\tA\nDATA\t" + longest_text + "\n", false, true, QString(longest_text), false},
        {"a line one byte over", "OK\tA\nDATA\t" + longest_text + "x\n", false, true, "A", true},
        {"a line without end", "OK\tA\n" + QByteArray(kDdeMaxLine + 1, 'x'), false, true, "A", true},
        {"a refusal", "NO\n", false, false, "", false},
        {"another answer", "YES\n", false, false, "", false},
        {"an answer without end, then the end", "OK\tA", true, false, "", false},
        {"silence", "", false, false, "", false},
        {"an answer without end", QByteArray(kDdeMaxLine + 1, 'x'), false, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString app = unique_application();
        PeerThread peer;
        std::unique_ptr<ScriptedPeer> script;
        peer.run([&] { script = std::make_unique<ScriptedPeer>(app, c.reply, c.hang_up); });
        bool listening = false;
        peer.run([&] { listening = script->listening(); });
        ASSERT_TRUE(listening);

        DdeLink link;
        Watch watch(link);
        link.set_topic(app + "|QUOTE");
        link.set_item("TX.close");
        const kavo::Status opened = link.open(500);
        EXPECT_EQ(opened.ok(), c.opens) << opened.error().toStdString();
        QByteArray first_line;
        peer.run([&] { first_line = script->first_line(); });
        EXPECT_EQ(first_line, "ADVISE\tQUOTE\tTX.close");
        if (c.opens) {
            if (c.lost) EXPECT_TRUE(wait_for([&] { return watch.lost > 0; }));
            else EXPECT_TRUE(wait_for([&] { return link.text() == c.text; }));
            EXPECT_EQ(watch.lost, c.lost ? 1 : 0);
            EXPECT_EQ(link.is_open(), !c.lost);
        } else {
            EXPECT_FALSE(link.is_open());
        }
        EXPECT_EQ(link.text(), c.text);
        peer.run([&] { script.reset(); });
    }
}

TEST_F(DdeLinkTest, ThePublisherEndsAConversationThatBreaksTheProtocol) {
    struct Case {
        const char* name;
        QByteArray sent;
        QByteArray answer;  // all the publisher sends before it hangs up
    };
    const Case cases[] = {
        {"an unknown item", "ADVISE\tQUOTE\tTX.none\n", "NO\n"},
        {"a second advise", "ADVISE\tQUOTE\tTX.close\nADVISE\tQUOTE\tTX.volume\n", "OK\t17000\n"},
        {"a line after the advise", "ADVISE\tQUOTE\tTX.close\nDATA\t1\n", "OK\t17000\n"},
        {"another line", "HELLO\n", ""},
        {"an advise of four fields", "ADVISE\tQUOTE\tTX.close\tx\n", ""},
        {"a line without end", QByteArray(kDdeMaxLine + 1, 'x'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLocalSocket client;
        client.connectToServer(kavo::dde_server_name(app));
        ASSERT_TRUE(client.waitForConnected(kWaitMs));
        client.write(c.sent);
        QByteArray answer;
        QElapsedTimer clock;
        clock.start();
        while (client.state() == QLocalSocket::ConnectedState && clock.elapsed() < kWaitMs) {
            client.waitForReadyRead(100);
            answer += client.readAll();
        }
        answer += client.readAll();
        EXPECT_NE(client.state(), QLocalSocket::ConnectedState);
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(wait_for([&] { return conversations() == 0; }));
    }
}

}  // namespace
