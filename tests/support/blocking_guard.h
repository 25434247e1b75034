#pragma once
// Named pipes in a file's place, for the tests of the readers and appenders that must refuse them
// without waiting. A pipe without a writer blocks a reader's open() for good, and one without a
// reader a writer's; a reader that got past the open waits in read() while a writer is there.
// If such a wait came back, the test must fail, not hang: the guard frees the call.

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A named pipe at `path`, with neither a reader nor a writer; true when it was made.
inline bool make_fifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// Runs `call`; true when it came back by itself within `patience`. Past that, a watchdog thread
// opens the pipe at `fifo` at both ends and closes it again, over and over, until the call
// returns: a waiting open() then returns, and a read sees the end of the pipe; a write fails
// with EPIPE (SIGPIPE is ignored meanwhile). A call still not back after a minute ends the test
// program with a message.
inline bool returns_without_waiting(const QString& fifo, const std::function<void()>& call,
                                    std::chrono::milliseconds patience = std::chrono::seconds(3)) {
    using namespace std::chrono_literals;
    const QByteArray native = QFile::encodeName(fifo);
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool freed = false;
    void (*old_handler)(int) = std::signal(SIGPIPE, SIG_IGN);
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (returned.wait_for(lock, patience, [&] { return done; })) return;
        freed = true;
        const auto give_up = std::chrono::steady_clock::now() + 60s;
        while (!done) {
            if (std::chrono::steady_clock::now() > give_up) {
                std::fprintf(stderr, "a call on the named pipe %s never returned\n", native.constData());
                std::abort();
            }
            lock.unlock();
            // O_RDWR never waits on a pipe: it is a reader and a writer at once.
            const int fd = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            std::this_thread::sleep_for(20ms);
            if (fd >= 0) ::close(fd);
            lock.lock();
            returned.wait_for(lock, 20ms, [&] { return done; });
        }
    });
    call();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    returned.notify_all();
    watchdog.join();
    std::signal(SIGPIPE, old_handler);
    return !freed;
}
