// From the fork of the program to the map of its main window on the X display of $DISPLAY
// (Xvfb will do), over a demo installation made once in a temporary folder. The programs are the
// build's kavo and kavo-setup beside bench/, or $KAVO_BIN and $KAVO_SETUP_BIN. Each repetition is
// one start; the window is watched for through the root window's MapNotify, not by polling.

#include "app/ui/main_window.h"

#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
// Xlib's macros (None, Bool, Status) break Qt's headers: it comes after them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string program(const char* variable, const char* name) {
    if (const char* given = std::getenv(variable)) return given;
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string();
    dir = dir.substr(0, dir.find_last_of('/'));       // build/bench
    return dir.substr(0, dir.find_last_of('/')) + "/" + name;  // build/<name>
}

pid_t spawn(const std::string& path, const QString& root, const char* argument) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("KAVO_ROOT", root.toLocal8Bit().constData(), 1);
        execl(path.c_str(), path.c_str(), argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

bool is_main_window(Display* display, Window window) {
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* text = nullptr;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after, &text) != Success ||
        !text) {
        return false;
    }
    const bool found = QString::fromUtf8(reinterpret_cast<const char*>(text), int(count)) ==
                       QString::fromUtf16(kavo::kMainWindowTitle);
    XFree(text);
    return found;
}

// Milliseconds from the fork to the map; negative when the program ended or 20 s passed first.
double one_start(Display* display, const std::string& kavo, const QString& root) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(kavo, root, nullptr);
    double ms = -1;
    const int fd = ConnectionNumber(display);
    while (ms < 0 && Clock::now() - start < std::chrono::seconds(20)) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect && is_main_window(display, event.xmap.window)) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                break;
            }
        }
        if (ms >= 0 || waitpid(pid, nullptr, WNOHANG) == pid) break;
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(fd, &ready);
        timeval wait{0, 20000};
        select(fd + 1, &ready, nullptr, nullptr, &wait);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return ms;
}

void BM_MainWindowMapped(benchmark::State& state) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display in $DISPLAY");
        return;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    QTemporaryDir root;
    const std::string kavo = program("KAVO_BIN", "kavo");
    int setup_status = -1;
    waitpid(spawn(program("KAVO_SETUP_BIN", "kavo-setup"), root.path(), "--if-missing"), &setup_status, 0);
    // The first start after the setup writes what later starts only read.
    if (setup_status != 0 || one_start(display, kavo, root.path()) < 0) {
        state.SkipWithError("the demo installation or the program did not start");
        XCloseDisplay(display);
        return;
    }
    for (auto _ : state) {
        const double ms = one_start(display, kavo, root.path());
        if (ms < 0) {
            state.SkipWithError("the main window was not mapped");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
    XCloseDisplay(display);
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_MainWindowMapped)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("min", minimum)
    ->Unit(benchmark::kMillisecond);

}  // namespace
