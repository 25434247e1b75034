#pragma once
// What the tests of DDE conversations share: a thread for the publishing peer, names no other
// test process uses, and a bounded wait for what the peer sends.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <functional>

namespace kavo::testing {

inline constexpr int kWaitMs = 10000;

// Runs events until `done` holds; false when it never did.
inline bool wait_for(const std::function<bool()>& done) {
    QTimer tick;  // wakes the wait for the next look
    tick.start(10);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kWaitMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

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

}  // namespace kavo::testing
