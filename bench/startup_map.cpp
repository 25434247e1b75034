// From the fork of the program to the map of its main window on the X display of $DISPLAY
// (Xvfb will do), over a demo installation made once in a temporary folder, beside the same for a
// bare window of the main window's size with the program's Qt modules and face (bench-bare-window,
// the floor of any start of a Qt program here). The programs are the build's kavo, kavo-setup and
// bench/bench-bare-window, or $KAVO_BIN, $KAVO_SETUP_BIN and $KAVO_BARE_BIN. Each repetition is one
// start; a window is watched for through the root window's MapNotify, not by polling.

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

// build/<name>, or what the variable names.
std::string program(const char* variable, const char* name) {
    if (const char* given = std::getenv(variable)) return given;
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string();
    dir = dir.substr(0, dir.find_last_of('/'));       // build/bench
    return dir.substr(0, dir.find_last_of('/')) + "/" + name;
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

bool has_title(Display* display, Window window, const QString& title) {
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
    const bool found = QString::fromUtf8(reinterpret_cast<const char*>(text), int(count)) == title;
    XFree(text);
    return found;
}

// Milliseconds from the fork to the map of the window titled `title`; negative when the program
// ended or 20 s passed first.
double one_start(Display* display, const std::string& path, const QString& root, const QString& title) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(path, root, nullptr);
    double ms = -1;
    const int fd = ConnectionNumber(display);
    while (ms < 0 && Clock::now() - start < std::chrono::seconds(20)) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect && has_title(display, event.xmap.window, title)) {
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

const QString kMainTitle = QString::fromUtf16(kavo::kMainWindowTitle);
const QString kBareTitle = QStringLiteral("bare window");

// The display and a demo installation, made once; the first start after the setup writes what
// later starts only read.
struct Starts {
    Display* display = nullptr;
    QTemporaryDir root;
    std::string kavo = program("KAVO_BIN", "kavo");
    std::string bare = program("KAVO_BARE_BIN", "bench/bench-bare-window");
    std::string failure;

    Starts() {
        display = XOpenDisplay(nullptr);
        if (!display) {
            failure = "no X display in $DISPLAY";
            return;
        }
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
        int setup_status = -1;
        waitpid(spawn(program("KAVO_SETUP_BIN", "kavo-setup"), root.path(), "--if-missing"), &setup_status, 0);
        if (setup_status != 0 || main_start() < 0 || bare_start() < 0) failure = "the demo installation, the program or the bare window did not start";
    }
    ~Starts() {
        if (display) XCloseDisplay(display);
    }
    double main_start() { return one_start(display, kavo, root.path(), kMainTitle); }
    double bare_start() { return one_start(display, bare, root.path(), kBareTitle); }
};

void mapped(benchmark::State& state, bool bare) {
    Starts starts;
    if (!starts.failure.empty()) {
        state.SkipWithError(starts.failure.c_str());
        return;
    }
    for (auto _ : state) {
        const double ms = bare ? starts.bare_start() : starts.main_start();
        if (ms < 0) {
            state.SkipWithError("the window was not mapped");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

void BM_MainWindowMapped(benchmark::State& state) { mapped(state, false); }
void BM_BareWindowMapped(benchmark::State& state) { mapped(state, true); }

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_MainWindowMapped)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("min", minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWindowMapped)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("min", minimum)
    ->Unit(benchmark::kMillisecond);

// The bare window and the main window taking turns, nine rounds: the main window's time against the
// bare one's, the best and the median of the rounds' ratios, and of the two's best times.
void BM_MainAgainstBareWindow(benchmark::State& state) {
    Starts starts;
    if (!starts.failure.empty()) {
        state.SkipWithError(starts.failure.c_str());
        return;
    }
    std::vector<double> ratios, mains, bares;
    for (auto _ : state) {
        for (int round = 0; round < 9; ++round) {
            const double bare = starts.bare_start();
            const double main = starts.main_start();
            if (bare <= 0 || main < 0) {
                state.SkipWithError("a window was not mapped");
                return;
            }
            bares.push_back(bare);
            mains.push_back(main);
            ratios.push_back(main / bare);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["ratio_min"] = minimum(ratios);
    state.counters["ratio_median"] = median(ratios);
    state.counters["main_min_ms"] = minimum(mains);
    state.counters["bare_min_ms"] = minimum(bares);
    state.counters["main_median_ms"] = median(mains);
    state.counters["bare_median_ms"] = median(bares);
}
BENCHMARK(BM_MainAgainstBareWindow)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
