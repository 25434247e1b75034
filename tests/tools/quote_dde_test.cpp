/*
 * Runs the DDE quote server on a second thread and reads its items through real links opened on
 * the test's thread. What touches the feed, the server or the holder goes through peer.run(), and
 * the results are compared after it returns. The tests cover the served texts, a refresh reaching
 * an open link, and an application name that is already held, first with the server object and
 * then with the whole program. The socket folder has to be set before anything listens, since it
 * decides where the names are looked up.
 */
#include "kavo-quote-server/quote_dde.h"

#include "support/dde_peer.h"
#include "feed_fixture.h"
#include "kavo-quote-server/intake_items.h"
#include "kavo-quote-server/quote_items.h"
#include "support/loopback_http_server.h"
#include "marketdata/products.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <set>

namespace {

using kavo::DdeLink;
using kavo::testing::PeerThread;

// The server listens under the quote programs' own names; a socket folder of its own keeps it
// apart from the tests and programs running beside it.
class QuoteDdeServerTest : public FeedFixture {
protected:
    // Runs before the first fixture is constructed. SetUp() would be too late for the members,
    // which are built ahead of it.
    static void SetUpTestSuite() { ensure_core_application(); }

    void SetUp() override {
        ASSERT_TRUE(sockets_.isValid());
        // Remembered apart from the value, because qgetenv() returns an empty array both for an
        // unset variable and for an empty one.
        had_runtime_dir_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        old_runtime_dir_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", sockets_.path().toLocal8Bit());
    }
    void TearDown() override {
        // Both objects are destroyed on the thread that created them, and before the variable is
        // put back and the socket folder goes away.
        peer.run([this] {
            server.reset();
            holder.reset();
        });
        if (had_runtime_dir_) qputenv("XDG_RUNTIME_DIR", old_runtime_dir_);
        else qunsetenv("XDG_RUNTIME_DIR");
    }

    // Returns one text for each name that could not be listened on; an empty list means that all
    // are served.
    QStringList start() {
        QStringList failures;
        peer.run([&] {
            server = std::make_unique<kavo::QuoteDdeServer>(feed, QStringLiteral("KAVOQ"), [this] { return today; });
            failures = server->start(kavo::kQuoteDdeRefreshMs);
        });
        return failures;
    }

    // The item's text as a link reads it; empty when the link fails.
    static QString read(const QString& topic, const QString& item) {
        // The link lives only for this call and is opened on the test's thread while the server
        // answers from the other. The text is taken directly after open(), so the first value has
        // to be there by then.
        DdeLink link;
        link.set_topic(topic);
        link.set_item(item);
        const kavo::Status opened = link.open();
        EXPECT_TRUE(opened) << opened.error().toStdString();
        return link.text();
    }

    const QDate today{2026, 3, 13};
    QTemporaryDir sockets_;
    bool had_runtime_dir_ = false;
    QByteArray old_runtime_dir_;
    PeerThread peer;
    std::unique_ptr<kavo::QuoteDdeServer> server;
    std::unique_ptr<kavo::DdePublisher> holder;
};

TEST_F(QuoteDdeServerTest, ServesTheQuoteItemsAndEveryLinkedFieldUnderItsApplication) {
    // Moves the feed before the server is created, so that there is a forming bar with quotes to
    // serve.
    peer.run([this] { at(20 * kBarMs + 3000); });
    ASSERT_EQ(start(), QStringList());
    QList<kavo::QuoteItem> quotes;
    QList<kavo::IntakeItem> intake;
    QStringList applications;
    // The expected texts are collected on the server's thread, which is where the feed is used.
    peer.run([&] {
        quotes = kavo::quote_items(feed);
        intake = kavo::intake_items(feed, today);
        applications = server->applications();
    });

    // One publisher per application, whatever case its sources spell it in.
    std::set<QString> wanted = {"kavoq"}, listened;
    for (const kavo::IntakeItem& i : intake) wanted.insert(i.application.toLower());
    // insert() reports false for a name already in the set, so KAVOQ and kavoq listed side by side
    // would fail here.
    for (const QString& a : applications) EXPECT_TRUE(listened.insert(a.toLower()).second) << a.toStdString();
    EXPECT_EQ(listened, wanted);

    for (const kavo::QuoteItem& q : quotes) {
        // Of the quote items only price, total volume and clock are read back, while the intake
        // items below are all read.
        if (!q.item.endsWith(".price") && !q.item.endsWith(".total_volume") && !q.item.endsWith(".clock")) continue;
        EXPECT_EQ(read(QStringLiteral("KAVOQ|QUOTE"), q.item), q.text) << q.item.toStdString();
    }
    for (const kavo::IntakeItem& i : intake) {
        // DDE names ignore case: the link may spell the application either way.
        EXPECT_EQ(read(i.application.toLower() + '|' + i.topic, i.item), i.text) << i.item.toStdString();
    }

    // A refresh sends the quote of the next bar to the open link.
    DdeLink volume;
    volume.set_topic(QStringLiteral("KAVOQ|QUOTE"));
    volume.set_item(QStringLiteral("TX.total_volume"));
    ASSERT_TRUE(volume.open());
    QString next;
    peer.run([&] {
        at(21 * kBarMs + 3000);
        server->refresh();
        // Taken in the same call as the refresh, so it belongs to the feed time that was just
        // published.
        next = QString::fromLatin1(kavo::feed_number_text(feed.latest_quote(QStringLiteral("TX"))->day_volume));
    });
    // Guards the wait below, which would succeed without any refresh if the two texts were equal
    // from the start.
    EXPECT_NE(next, volume.text());
    EXPECT_TRUE(pump_until([&] { return volume.text() == next; })) << volume.text().toStdString();
}

TEST_F(QuoteDdeServerTest, AnApplicationHeldElsewhereIsLeftOutAndTheRestServed) {
    kavo::Status held;
    peer.run([&] {
        // Takes the name in lower case, although the server is given KAVOQ, so the clash also
        // shows that case makes no difference.
        holder = std::make_unique<kavo::DdePublisher>();
        held = holder->listen(QStringLiteral("kavoq"));
    });
    ASSERT_TRUE(held) << held.error().toStdString();
    const QStringList failures = start();
    // Exactly one failure: the held name does not keep the server from listening on the others.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains("kavoq", Qt::CaseInsensitive)) << failures.first().toStdString();
    QStringList applications;
    QList<kavo::IntakeItem> intake;
    peer.run([&] {
        applications = server->applications();
        intake = kavo::intake_items(feed, today);
    });
    EXPECT_FALSE(applications.contains(QStringLiteral("KAVOQ"), Qt::CaseInsensitive));
    // Each application of the intake items must still be listed, so leaving one out has not
    // shifted or shortened the rest.
    for (const kavo::IntakeItem& i : intake) {
        EXPECT_TRUE(applications.contains(i.application, Qt::CaseInsensitive)) << i.application.toStdString();
    }
}

// Where the server object reports the held name and serves the rest, the program has to give up:
// it ends by itself with an error code and names the application.
TEST_F(QuoteDdeServerTest, TheServerDoesNotStartWhenANameIsTaken) {
    kavo::Status held;
    peer.run([&] {
        holder = std::make_unique<kavo::DdePublisher>();
        held = holder->listen(QStringLiteral("kavoq"));
    });
    ASSERT_TRUE(held) << held.error().toStdString();
    // A port free a moment ago, so that the bar pages are no reason to stop.
    QTcpServer probe;
    // The system picks the port; it is noted and then released so that the program can listen on
    // it.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString port = QString::number(probe.serverPort());
    probe.close();

    QProcess server_process;
    server_process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());  // this test's socket folder
    server_process.start(QStringLiteral(QUOTE_SERVER), {QStringLiteral("--port"), port});
    ASSERT_TRUE(server_process.waitForStarted(kavo::testing::kWaitMs));
    // Kept in a variable so that a process still running is killed before the assertion leaves the
    // test.
    const bool ended = server_process.waitForFinished(kavo::testing::kWaitMs);
    if (!ended) server_process.kill();
    ASSERT_TRUE(ended) << "the server ran on";
    // Separates an orderly exit with an error code from a crash, which could also leave a code
    // other than zero.
    EXPECT_EQ(server_process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(server_process.exitCode(), 0);
    const QString said = QString::fromUtf8(server_process.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("DDE")) && said.contains(QStringLiteral("KAVOQ"))) << said.toStdString();
}

}  // namespace
