#pragma once
// Waiting on a condition, never on a clock: the event loop runs until what the test waits for
// holds. The timeouts are guards that turn a hang into a failure.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <chrono>
#include <functional>

// The event loops of the code under test need an application object; one lives to the end.
inline void ensure_core_application() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "kavo-tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

inline constexpr std::chrono::milliseconds kPumpTimeout{10000};

// Runs events until `holds` is true; false when the timeout passed first.
inline bool pump_until(const std::function<bool()>& holds, std::chrono::milliseconds timeout = kPumpTimeout) {
    ensure_core_application();
    // Wakes the wait now and then for conditions that change without an event of this thread:
    // another thread, another process, a file.
    QTimer tick;
    tick.start(10);
    const QDeadlineTimer deadline(timeout);
    while (!holds()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs events until those queued before the call have been delivered and the timers due by then
// have fired: for a test that checks that something did not come of them.
inline bool pump_queued(std::chrono::milliseconds timeout = kPumpTimeout) {
    ensure_core_application();
    QObject marker;
    bool reached = false;
    // A zero timer fires after the zero timers started before it, and after the posted events.
    QTimer::singleShot(0, &marker, [&reached] { reached = true; });
    return pump_until([&reached] { return reached; }, timeout);
}

// Runs `act` once, from the event loop, as soon as `holds` is true: for what must happen while
// the code under test waits in an event loop of its own. Past the timeout the test fails and
// `act` runs anyway, so that the wait it was to end does not hang the test.
class RunWhen {
public:
    RunWhen(std::function<bool()> holds, std::function<void()> act, std::chrono::milliseconds timeout = kPumpTimeout)
        : holds_(std::move(holds)), act_(std::move(act)), deadline_(timeout) {
        ensure_core_application();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const bool held = holds_();
            if (!held && !deadline_.hasExpired()) return;
            timer_.stop();
            if (!held) ADD_FAILURE() << "the condition never held; acting anyway";
            done_ = true;
            act_();
        });
        timer_.start(0);
    }
    bool done() const { return done_; }

private:
    std::function<bool()> holds_;
    std::function<void()> act_;
    QDeadlineTimer deadline_;
    QTimer timer_;
    bool done_ = false;
};
