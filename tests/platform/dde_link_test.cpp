/*
 * Tests the quote link between a DdePublisher and a DdeLink over a local socket. The link turns
 * "application|topic" and an item into one ADVISE line, sent to the socket named after the
 * application; the publisher answers OK with the present text, or NO, and then sends a DATA line
 * for each change. open() comes back with the answer or a failure, so publishers that have to
 * answer run on a PeerThread while the test thread waits. Later changes and the loss of a link
 * arrive through the event loop, which pump_until() turns until a condition holds. Other tests
 * cover the folder and the file name of the socket, and who may own them.
 */
#include "platform/dde_link.h"

#include "support/dde_peer.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <functional>
#include <grp.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/qt_printers.h"

namespace {

using kavo::DdeLink;
using kavo::DdePublisher;
using kavo::ErrorKind;
using kavo::kDdeMaxLine;
using kavo::testing::PeerPublisher;
using kavo::testing::PeerThread;
using kavo::testing::unique_application;
using kavo::testing::kWaitMs;

// Gives an empty path when there is no usable folder. The failure is recorded here, and the caller
// goes on.
QString socket_path(const QString& application) {
    const kavo::Result<QString> path = kavo::dde_socket_path(application);
    EXPECT_TRUE(path) << path.error().toStdString();
    return path ? *path : QString();
}

sockaddr_un socket_address(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(size_t(path.size()), sizeof address.sun_path);
    // The address starts zeroed and at most all but its last byte is copied, so the path always
    // ends in a zero.
    std::copy_n(path.begin(), std::min(size_t(path.size()), sizeof address.sun_path - 1), address.sun_path);
    return address;
}

// lstat() looks at the entry itself, so for a link it gives the mode of the link, not of its
// target. The mask drops the file type and keeps the permission bits.
mode_t entry_mode(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// What a link signalled.
struct Watch {
    // Has to be made before open(), which already signals the first text. The connections hold
    // this object's address, so a Watch must not be copied or moved.
    explicit Watch(DdeLink& link) {
        QObject::connect(&link, &DdeLink::text_changed, [this](const QString& text) { texts << text; });
        QObject::connect(&link, &DdeLink::lost, [this] { ++lost; });
    }
    QStringList texts;
    int lost = 0;
};

class DdeLinkTest : public ::testing::Test {
protected:
    // The sockets and the event loop of Qt need an application object before the first test runs.
    static void SetUpTestSuite() { ensure_core_application(); }

    // Both items get a text before a link asks for them; an item without one is answered with NO.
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

    // Sets the names and nothing more; the link uses them at its next open().
    void point(DdeLink& link, const QString& topic, const QString& item) const {
        link.set_topic(app + QLatin1Char('|') + topic);
        link.set_item(item);
    }

    // A name of its own for each test keeps its socket apart from those of other tests and other
    // runs.
    const QString app = unique_application();
    // Declared before the publisher, which lives on this thread and is destroyed first.
    PeerThread peer;
    PeerPublisher publisher{peer};
};

TEST(DdeServerName, IgnoresCaseAndEncodesEveryOtherByte) {
    // The name is lower-cased first and encoded afterwards, so the hex digits of the escapes stay
    // upper-case: "a/b" gives %2F. A typed "a%2Fb" becomes "a%2fb", then its % becomes %25, which
    // gives "a%252fb". Lower-casing goes beyond ASCII: Ä turns into ä, bytes C3 A4. Slash and dot
    // are encoded too, so a name cannot lead out of the folder.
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

// The folder follows $XDG_RUNTIME_DIR and $KAVO_ROOT; both are put back afterwards.
class DdeSocketFolderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_core_application(); }
    // Names a root that does not exist yet, so a test can see whether a call made anything below
    // it.
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        qputenv("KAVO_ROOT", QFile::encodeName(root()));
    }
    void TearDown() override {
        restore("XDG_RUNTIME_DIR", runtime_);
        restore("KAVO_ROOT", root_);
    }

    QString root() const { return scratch.path() + QStringLiteral("/root"); }
    QString fallback() const { return root() + QStringLiteral("/dde"); }

    QTemporaryDir scratch;

private:
    // Tells a variable that is not set from one set to an empty text, so that restore() removes
    // the first instead of setting it to nothing.
    static std::optional<QByteArray> saved(const char* name) {
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<QByteArray>& value) {
        if (value) qputenv(name, *value);
        else qunsetenv(name);
    }
    // Taken while the fixture is built, before SetUp() changes KAVO_ROOT.
    const std::optional<QByteArray> runtime_ = saved("XDG_RUNTIME_DIR"), root_ = saved("KAVO_ROOT");
};

// The runtime folder counts when its owner can read, write and enter it and nobody else has a
// right to it. 0500 fails because no socket could be made there, 0701 because a stranger could
// pass through.
TEST_F(DdeSocketFolderTest, TheRuntimeFolderWhenOnlyTheUserEntersItElseAPrivateOneUnderTheDataRoot) {
    const struct {
        const char* name;
        int runtime_mode;  // -1: no runtime folder named
        bool runtime_used;
    } cases[] = {
        {"runtime folder 0700", 0700, true},
        {"group may enter", 0750, false},
        {"others may enter", 0701, false},
        {"the owner may not write", 0500, false},
        {"unset", -1, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so one case's mode does not carry over to the next.
        const QString runtime = scratch.path() + QStringLiteral("/run%1").arg(++n);
        if (c.runtime_mode < 0) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            ASSERT_TRUE(QDir().mkpath(runtime));
            // Set explicitly, because the mode that mkpath() gives depends on the umask of the
            // process.
            ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), mode_t(c.runtime_mode)), 0);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
        // The case before may have made the private folder. Removing one that is not there also
        // counts as success.
        ASSERT_TRUE(QDir(fallback()).removeRecursively());
        const QString wanted = c.runtime_used ? runtime : fallback();

        // A look alone makes nothing; a publisher's makes the folder, 0700.
        const kavo::Result<QString> found = kavo::dde_socket_folder();
        ASSERT_TRUE(found) << found.error().toStdString();
        EXPECT_EQ(*found, wanted);
        EXPECT_FALSE(QFileInfo::exists(fallback()));
        const kavo::Result<QString> made = kavo::dde_socket_folder(true);
        ASSERT_TRUE(made) << made.error().toStdString();
        EXPECT_EQ(*made, wanted);
        EXPECT_EQ(entry_mode(wanted), mode_t(0700));
        EXPECT_EQ(QFileInfo::exists(fallback()), !c.runtime_used);
        // The path is the folder followed by the encoded name, so the slash in "A/b" adds no
        // level.
        EXPECT_EQ(*kavo::dde_socket_path(QStringLiteral("A/b")), wanted + QStringLiteral("/kavo-dde-a%2Fb"));
    }
}

TEST_F(DdeSocketFolderTest, AFolderUnderTheDataRootThatOthersMayEnterOrIsNoFolderIsRefused) {
    qunsetenv("XDG_RUNTIME_DIR");
    const QString elsewhere = scratch.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // Private itself, so in the case of the link the one thing wrong is that the entry is a link.
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
    } cases[] = {
        {"group may enter", [](const QString& f) { return QDir().mkpath(f) && ::chmod(QFile::encodeName(f).constData(), 0750) == 0; }},
        {"others may enter", [](const QString& f) { return QDir().mkpath(f) && ::chmod(QFile::encodeName(f).constData(), 0705) == 0; }},
        {"a link to a private folder", [&](const QString& f) { return QFile::link(elsewhere, f); }},
        {"a file", [](const QString& f) {
             QFile file(f);
             return file.open(QIODevice::WriteOnly);
         }},
    };
    // The cases of the link and of the file do not make the folder above them.
    ASSERT_TRUE(QDir().mkpath(root()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away a file or a link left by the case before. For a link this must come before
        // removeRecursively(), which could otherwise empty the folder it points to. A real folder
        // is left to the next line.
        QFile::remove(fallback());
        ASSERT_TRUE(QDir(fallback()).removeRecursively());
        ASSERT_TRUE(c.make(fallback()));
        const mode_t before = entry_mode(fallback());
        // A mere look has to refuse the folder just as a publisher's call does.
        for (const bool make : {false, true}) {
            const kavo::Result<QString> folder = kavo::dde_socket_folder(make);
            ASSERT_FALSE(folder);
            EXPECT_EQ(folder.kind(), ErrorKind::Foreign);
            EXPECT_TRUE(folder.error().contains(fallback())) << folder.error().toStdString();
        }
        EXPECT_EQ(entry_mode(fallback()), before);  // refused, not put right behind the user's back
        // Neither side of a conversation goes near it.
        DdePublisher publisher;
        const kavo::Status listening = publisher.listen(QStringLiteral("KAVOQ"));
        EXPECT_FALSE(listening);
        EXPECT_EQ(listening.kind(), ErrorKind::Foreign);
        DdeLink link;
        link.set_topic(QStringLiteral("KAVOQ|QUOTE"));
        link.set_item(QStringLiteral("TX.close"));
        const kavo::Status opened = link.open();
        EXPECT_FALSE(opened);
        // The link passes on the reason from the folder and does not report that no one publishes.
        EXPECT_EQ(opened.kind(), ErrorKind::Foreign);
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
    // The text of the answer is signalled like a change.
    EXPECT_EQ(watch.texts, QStringList{"17000"});
    EXPECT_EQ(conversations(), 1);

    publish("QUOTE", "TX.close", "17001");
    ASSERT_TRUE(pump_until([&] { return link.text() == "17001"; }));
    // Another item's change goes to no one here; the same text again is no change.
    publish("QUOTE", "TX.volume", "130");
    publish("QUOTE", "TX.close", "17001");
    // Comes last on the same conversation. Once it has arrived, anything sent for the two
    // publishes before it would be in watch.texts as well.
    publish("QUOTE", "TX.close", "17002");
    ASSERT_TRUE(pump_until([&] { return link.text() == "17002"; }));
    EXPECT_EQ(watch.texts, (QStringList{"17000", "17001", "17002"}));
    EXPECT_EQ(watch.lost, 0);

    // Opening again follows the new item and leaves the old conversation.
    link.set_item("TX.volume");
    ASSERT_TRUE(link.open());
    EXPECT_EQ(link.text(), "130");
    // Published before the volume, so a conversation still following the close would have shown
    // 17003 by the time 131 is here.
    publish("QUOTE", "TX.close", "17003");
    publish("QUOTE", "TX.volume", "131");
    ASSERT_TRUE(pump_until([&] { return link.text() == "131"; }));
    EXPECT_EQ(watch.texts, (QStringList{"17000", "17001", "17002", "130", "131"}));
    // The publisher learns of the hang-up on its own thread, so its count drops a little later.
    EXPECT_TRUE(pump_until([&] { return conversations() == 1; }));
}

TEST_F(DdeLinkTest, TheApplicationMeetsInAnyCaseButTopicAndItemMatchExactly) {
    struct Case {
        const char* name;
        QString topic;  // the whole "application|topic"
        QString item;
        bool opens;
    };
    // The application becomes the name of the socket, which is lower-cased; topic and item are
    // compared by the publisher as they are sent. The topic without '|' and the empty item cannot
    // open either.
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
            // The error names the whole topic, so a user can see which link failed.
            EXPECT_TRUE(opened.error().contains(c.topic)) << opened.error().toStdString();
            EXPECT_TRUE(watch.texts.isEmpty());
        EXPECT_EQ(link.text(), "");
        }
    }
}

TEST_F(DdeLinkTest, ATabOrLineBreakInTopicOrItemFailsWithoutConnecting) {
    // A listener on this thread: a link that connected shows as a pending connection.
    const QString listener_app = unique_application();
    // It speaks no protocol and never answers. Its use is to show whether anyone connected.
    QLocalServer listener;
    ASSERT_TRUE(listener.listen(socket_path(listener_app)));
    // A tab separates the fields of a line and a line break ends it, so "QU\tOTE" would be sent as
    // an ADVISE of four fields and "TX.close\n" as two lines.
    const struct {
        const char* topic;
        const char* item;
    } cases[] = {{"QU\tOTE", "TX.close"}, {"QUOTE", "TX\t.close"}, {"QUOTE", "TX.close\n"}, {"QUO\rTE", "TX.close"}, {"QUOTE\n", "TX"}};
    for (const auto& c : cases) {
        // Percent-encoded, so the tabs and breaks can be seen in a failure message.
        SCOPED_TRACE(testing::Message() << QByteArray(c.topic).toPercentEncoding().constData() << " "
                                        << QByteArray(c.item).toPercentEncoding().constData());
        DdeLink link;
        link.set_topic(listener_app + '|' + c.topic);
        link.set_item(c.item);
        EXPECT_FALSE(link.open(200));
        EXPECT_FALSE(link.is_open());
        // Looks without waiting: a connection made during open() would already be queued.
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
    ASSERT_TRUE(pump_until([&] { return watch.lost > 0; }));
    // One loss gives one signal, however the end of the connection was noticed.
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
    // The end reaches the publisher although the link gave no signal on its own side.
    ASSERT_TRUE(pump_until([&] { return conversations() == 0; }));
    // An open link beside it shows when the change and the end have come through.
    DdeLink witness;
    Watch seen(witness);
    point(witness, "QUOTE", "TX.close");
    ASSERT_TRUE(witness.open());
    publish("QUOTE", "TX.close", "17001");
    ASSERT_TRUE(pump_until([&] { return witness.text() == "17001"; }));
    stop_publisher();
    ASSERT_TRUE(pump_until([&] { return seen.lost > 0; }));
    // The witness has had both the change and the end, so a signal meant for the closed link would
    // have come through too.
    EXPECT_EQ(watch.lost, 0);
    EXPECT_EQ(link.text(), "17000");
}

TEST_F(DdeLinkTest, ALinkDestroyedOpenEndsItsConversation) {
    // Held by pointer, so it can be destroyed in the middle of the test without a close() before
    // it.
    auto link = std::make_unique<DdeLink>();
    point(*link, "QUOTE", "TX.close");
    ASSERT_TRUE(link->open());
    link.reset();
    EXPECT_TRUE(pump_until([&] { return conversations() == 0; }));
}

TEST_F(DdeLinkTest, APublishedTextThatOneLineCannotCarryIsRefusedAndTheOldOneStays) {
    DdeLink link;
    Watch watch(link);
    point(link, "QUOTE", "TX.close");
    ASSERT_TRUE(link.open());
    // Sent as it is, this would reach the link as a line "DATA\t170" and a broken line "01".
    publish("QUOTE", "TX.close", "170\n01");
    publish("QUOTE", "TX.close", "170\r01");
    publish("QUOTE", "TX.close", QString(kDdeMaxLine - 4, u'9'));  // "DATA\t" and it: one byte over
    // The refused texts were not stored either.
    DdeLink later;
    point(later, "QUOTE", "TX.close");
    ASSERT_TRUE(later.open());
    EXPECT_EQ(later.text(), "17000");

    // "DATA\t" takes 5 bytes, so this text fills the line to exactly kDdeMaxLine; the line break
    // is not counted.
    const QString longest(kDdeMaxLine - 5, u'9');
    publish("QUOTE", "TX.close", longest);
    ASSERT_TRUE(pump_until([&] { return link.text() == longest; }));
    // The refused texts were published earlier on the same conversation, so they would stand
    // between these two had they been sent.
    EXPECT_EQ(watch.texts, (QStringList{"17000", longest}));
    EXPECT_EQ(watch.lost, 0);
}

TEST_F(DdeLinkTest, ANameHeldByALivePublisherIsRefusedAndAStaleOneTakenOver) {
    DdePublisher second;
    EXPECT_FALSE(second.listen(app));
    // Lower-cased, the name still leads to the same socket.
    EXPECT_FALSE(second.listen(app.toLower()));
    DdeLink link;
    point(link, "QUOTE", "TX.close");
    EXPECT_TRUE(link.open());  // the first still publishes

    // A socket file that no one listens on, as a killed publisher leaves it.
    const QString stale_app = unique_application();
    const QByteArray path = QFile::encodeName(socket_path(stale_app));
    // A plain socket, because closing one leaves its file behind, while a QLocalServer removes its
    // own when it closes.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const sockaddr_un address = socket_address(path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QFile::decodeName(path)));

    DdePublisher* taker = nullptr;
    kavo::Status listening;
    // Made, used and later deleted on the peer thread, whose event loop answers to_taker while
    // this thread waits in open(). run() has finished by the time listening is read.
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

// A socket of another user in the folder: bound here, handed to uid 65534, then listened on by
// a child that became that user and answers every advise. The file stays after the child is
// killed, as another user's does.
class ForeignSocket {
public:
    static constexpr uid_t kOther = 65534;

    ForeignSocket(const QString& path, bool listening) : path_(QFile::encodeName(path)) {
        // Worked out before the fork, since the child may use nothing but system calls.
        const sockaddr_un address = socket_address(path_);
        // Carries one letter from the child to the parent, once the socket is ready or a step has
        // failed.
        int report[2];
        if (::pipe(report) != 0) {
            failure_ = "no pipe";
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            // Only system calls here: the parent has threads.
            char outcome = 'k';
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                ::chown(address.sun_path, kOther, kOther) != 0) {
                outcome = 's';
            } else if (::setgroups(0, nullptr) != 0 || ::setresgid(kOther, kOther, kOther) != 0 ||
                       ::setresuid(kOther, kOther, kOther) != 0) {
                // Groups go first, then the group id, then the user id: after the user has
                // changed, the process may no longer change the others. The chown above needs root
                // as well and so comes earlier still.
                outcome = 'u';
            } else if (listening && ::listen(fd, 8) != 0) {
                // Listening comes after the change of user, because on Linux a client that asks
                // who its peer is gets the user who called listen().
                outcome = 'l';
            }
            (void)!::write(report[1], &outcome, 1);
            // Whatever is asked, a quote of its own.
            while (outcome == 'k' && listening) {
                if (const int peer = ::accept(fd, nullptr, nullptr); peer >= 0) (void)!::write(peer, "OK\t99999\n", 9);
            }
            ::_exit(0);
        }
        ::close(report[1]);
        char outcome = 0;
        // Waits until the child has reported, so the socket is ready when the constructor returns.
        // The parent has closed its own writing end, so a child that dies silently ends the read
        // instead of leaving it to hang.
        if (pid_ < 0 || ::read(report[0], &outcome, 1) != 1) outcome = 'f';
        ::close(report[0]);
        // Kept apart in words, since a container may run as root and still refuse the change of
        // user.
        if (outcome == 'u') failure_ = "this process cannot change its user";
        else if (outcome != 'k') failure_ = std::string("the other user's socket was not made: ") + outcome;
    }
    ~ForeignSocket() {
        // Must not run with -1, the value left by a failed pipe or fork: kill(-1) would hit every
        // process this one may signal. waitpid() then collects the child.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::unlink(path_.constData());
    }
    // Empty once the socket is there.
    const std::string& failure() const { return failure_; }

private:
    QByteArray path_;
    pid_t pid_ = -1;
    std::string failure_;
};

TEST(DdeForeignSocket, AnotherUsersSocketIsNeitherLinkedNorTakenOver) {
    ensure_core_application();
    // Giving a file to another user and becoming that user both need root.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a socket of another user";
    const struct {
        const char* name;
        bool listening;
    } cases[] = {{"that user listens", true}, {"that user's file, no one listening", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString application = unique_application();
        const QString path = socket_path(application);
        ForeignSocket foreign(path, c.listening);
        if (!foreign.failure().empty()) GTEST_SKIP() << foreign.failure();

        DdeLink link;
        Watch watch(link);
        link.set_topic(application + "|QUOTE");
        link.set_item("TX.close");
        const kavo::Status opened = link.open();
        EXPECT_FALSE(opened);
        EXPECT_FALSE(link.is_open());
        EXPECT_TRUE(watch.texts.isEmpty());
        EXPECT_EQ(link.text(), "");
        // With no one listening the connection itself may fail first, so only the listening case
        // fixes the kind of error and the user named in it.
        if (c.listening) {
            EXPECT_EQ(opened.kind(), ErrorKind::Foreign);
            EXPECT_TRUE(opened.error().contains("65534")) << opened.error().toStdString();
        }

        DdePublisher publisher;
        const kavo::Status listening = publisher.listen(application);
        // A dead socket file of the same user is taken over, as another test shows; one of another
        // user must be left alone, dead or not.
        EXPECT_FALSE(listening);
        EXPECT_EQ(listening.kind(), ErrorKind::Foreign);
        EXPECT_TRUE(listening.error().contains("65534")) << listening.error().toStdString();
        // Still owned by the other user, so the file was not replaced.
        EXPECT_EQ(QFileInfo(path).ownerId(), ForeignSocket::kOther);
    }
}

// A peer that answers the first line it reads with a fixed script, on the peer thread.
class ScriptedPeer {
public:
    // Has to be built on the peer thread, so that its server and sockets get their events there
    // while the test thread waits in open().
    ScriptedPeer(const QString& application, QByteArray reply, bool hang_up)
        : reply_(std::move(reply)), hang_up_(hang_up) {
        listening_ = server_.listen(socket_path(application));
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
        // A filled first_line_ also marks the script as played, so whatever comes later is left
        // unread.
        if (!first_line_.isEmpty()) return;
        // A line may arrive in pieces, so they are gathered until a line break is there.
        received_ += socket->readAll();
        const qsizetype end = received_.indexOf('\n');
        if (end < 0) return;
        first_line_ = received_.left(end);
        socket->write(reply_);
        // Pushes the reply out before the hang-up below, so the link can read it in full before
        // the end.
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
    // Only OK with its line break opens the link; NO, another word, silence, an unfinished line or
    // one too long fails and leaves the text empty. Once open, a line that is not DATA or that
    // passes kDdeMaxLine loses the link but keeps the last text. A text is all that follows the
    // first tab, so further tabs belong to it.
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
        // On the peer thread, as are the two looks at the script below, so its members are not
        // touched from two threads at once.
        peer.run([&] { script = std::make_unique<ScriptedPeer>(app, c.reply, c.hang_up); });
        bool listening = false;
        peer.run([&] { listening = script->listening(); });
        ASSERT_TRUE(listening);

        DdeLink link;
        Watch watch(link);
        link.set_topic(app + "|QUOTE");
        link.set_item("TX.close");
        // Half a second limits the cases in which no usable answer comes, such as the silent one.
        const kavo::Status opened = link.open(500);
        EXPECT_EQ(opened.ok(), c.opens) << opened.error().toStdString();
        QByteArray first_line;
        peer.run([&] { first_line = script->first_line(); });
        // Sent in the same form in all the cases, the refused ones included, and without its line
        // break here.
        EXPECT_EQ(first_line, "ADVISE\tQUOTE\tTX.close");
        if (c.opens) {
            // Where a loss is expected the test waits for it, and by then the text before it has
            // been read; elsewhere it waits for the final text.
            if (c.lost) EXPECT_TRUE(pump_until([&] { return watch.lost > 0; }));
            else EXPECT_TRUE(pump_until([&] { return link.text() == c.text; }));
            EXPECT_EQ(watch.lost, c.lost ? 1 : 0);
            EXPECT_EQ(link.is_open(), !c.lost);
        } else {
            EXPECT_FALSE(link.is_open());
        }
        EXPECT_EQ(link.text(), c.text);
        // Destroyed where it was made, while the peer thread is still running.
        peer.run([&] { script.reset(); });
    }
}

TEST_F(DdeLinkTest, ThePublisherEndsAConversationThatBreaksTheProtocol) {
    struct Case {
        const char* name;
        QByteArray sent;
        QByteArray answer;  // all the publisher sends before it hangs up
    };
    // An ADVISE of three fields is answered, with NO and the end if the item is unknown. Anything
    // after an accepted one ends the conversation without a further answer, so the second advise
    // gets no quote for the volume. A first line that is no proper ADVISE, or one longer than
    // kDdeMaxLine, is met with silence and the end.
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
        // A bare socket, since a DdeLink would not send such lines.
        QLocalSocket client;
        client.connectToServer(socket_path(app));
        ASSERT_TRUE(client.waitForConnected(kWaitMs));
        client.write(c.sent);
        QByteArray answer;
        // Reads while it waits for the hang-up. Its result is not needed: if the time runs out,
        // the check of the state below fails.
        pump_until([&] {
            answer += client.readAll();
            return client.state() != QLocalSocket::ConnectedState;
        });
        // The last bytes may arrive together with the hang-up, after the read in the loop.
        answer += client.readAll();
        EXPECT_NE(client.state(), QLocalSocket::ConnectedState);
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(pump_until([&] { return conversations() == 0; }));
    }
}

}  // namespace
