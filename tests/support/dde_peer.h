#pragma once
// What the tests of DDE conversations share: a socket folder of the test process, a thread for
// the publishing peer and names no other test process uses; what the peer sends is waited for
// with pump_until.

#include "platform/dde_link.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>
#include <optional>

namespace kavo::testing {

// The sockets go to a private folder of the process (mode 0700, as a runtime folder is), so that
// neither a program of the user nor the data root is touched.
class DdeSocketFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        folder_.emplace();
        ASSERT_TRUE(folder_->isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder_->path()));
    }
    void TearDown() override { folder_.reset(); }

private:
    std::optional<QTemporaryDir> folder_;
};

inline ::testing::Environment* const dde_socket_folder_environment =
    ::testing::AddGlobalTestEnvironment(new DdeSocketFolderEnvironment);

inline constexpr int kWaitMs = 10000;

// ctest runs the tests side by side, and a test may listen more than once.
inline QString unique_application() {
    static int count = 0;
    return QStringLiteral("KavoTest%1-%2").arg(QCoreApplication::applicationPid()).arg(++count);
}

// A thread with an event loop of its own: the peer answers there while DdeLink::open blocks this
// thread. run() returns when the code has run there.
class PeerThread {
public:
    PeerThread() {
        context_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
        thread_.start();
    }
    ~PeerThread() {
        thread_.quit();
        thread_.wait();
    }
    void run(const std::function<void()>& code) { QMetaObject::invokeMethod(context_, code, Qt::BlockingQueuedConnection); }

private:
    QThread thread_;
    QObject* context_ = new QObject;
};

// A publisher that lives on the peer thread, for the side of a test that plays the quote program.
class PeerPublisher {
public:
    explicit PeerPublisher(PeerThread& peer) : peer_(peer) {}
    ~PeerPublisher() { stop(); }

    Status start(const QString& application) {
        Status listening;
        peer_.run([&] {
            publisher_ = new DdePublisher;
            listening = publisher_->listen(application);
        });
        return listening;
    }
    // The program goes away: its conversations end.
    void stop() {
        if (!publisher_) return;
        peer_.run([this] {
            delete publisher_;
            publisher_ = nullptr;
        });
    }
    void publish(const QString& topic, const QString& item, const QString& text) {
        peer_.run([&] { publisher_->publish(topic, item, text); });
    }
    int conversation_count() {
        int count = 0;
        peer_.run([&] { count = publisher_->conversation_count(); });
        return count;
    }

private:
    PeerThread& peer_;
    DdePublisher* publisher_ = nullptr;
};

}  // namespace kavo::testing
