// The main window left running as a trader leaves it: online over a demo quote server that brings
// a five-minute bar every 2 s, demo.rda running, messages received and the report 持倉明細
// refreshed. Every minute it reads the process's resident memory; the counters give it at the
// end of the second minute, at the end, and its growth per hour from the fifth minute on.
//
// It runs only when KAVO_SOAK_MINUTES is set, since it takes that long (the growth needs 6 minutes
// at least; 30 give the figure worth quoting): e.g.
//   KAVO_SOAK_MINUTES=30 xvfb-run -a build/bench/bench_soak_running_window
// The programs are the build's kavo-setup and kavo-quote-server beside bench/, or
// $KAVO_SETUP_BIN and $KAVO_QUOTE_SERVER_BIN; the installation and its server take the port base
// $KAVO_DEMO_PORT (default 18081) and the two ports after it, which must be free.

#include "app/strategy_control.h"
#include "app/ui/main_window.h"
#include "app/ui/messages_area.h"
#include "app/ui/strategy_panel.h"
#include "chart/ui/chart_area.h"
#include "common/notifier.h"
#include "messages/agreement_file.h"
#include "messages/ui/message_panel_view.h"
#include "messages/ui/report_panel_view.h"
#include "online/online_mode.h"
#include "platform/install_config.h"
#include "strategy/runner/strategy_runner.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string program(const char* variable, const char* name) {
    if (const char* given = std::getenv(variable)) return given;
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string();
    dir = dir.substr(0, dir.find_last_of('/'));
    return dir.substr(0, dir.find_last_of('/')) + "/" + name;
}

pid_t spawn(const std::string& path, const QString& root, const std::vector<std::string>& arguments) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("KAVO_ROOT", root.toLocal8Bit().constData(), 1);
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// VmRSS of this process in MB; -1 when /proc cannot tell.
double resident_mb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

struct CountingNotifier : kavo::Notifier {
    void message(const QString& text, const QString&) override {
        ++count;
        last = text;
    }
    int count = 0;
    QString last;
};

// Runs the event loop for `ms`, as the program's own loop would between user actions.
void run_for(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
}

void BM_SoakRunningWindow(benchmark::State& state) {
    const char* minutes_text = std::getenv("KAVO_SOAK_MINUTES");
    const int minutes = minutes_text ? std::atoi(minutes_text) : 0;
    if (minutes < 1) {
        state.SkipWithError("set KAVO_SOAK_MINUTES to soak the running window for that many minutes");
        for (auto _ : state) {
        }
        return;
    }
    if (!std::getenv("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);

    QTemporaryDir root;
    int setup_status = -1;
    const char* base_text = std::getenv("KAVO_DEMO_PORT");
    const int base = base_text ? std::atoi(base_text) : 18081;
    if (base < 1 || base > 65533) {
        state.SkipWithError("KAVO_DEMO_PORT is no port base");
        return;
    }
    waitpid(spawn(program("KAVO_SETUP_BIN", "kavo-setup"), root.path(), {"--if-missing", "--port-base", std::to_string(base)}),
            &setup_status, 0);
    const kavo::Result<kavo::InstallConfig> config = kavo::InstallConfig::load(root.path());
    if (setup_status != 0 || !config) {
        state.SkipWithError("the demo installation was not made");
        return;
    }
    const pid_t server = spawn(program("KAVO_QUOTE_SERVER_BIN", "kavo-quote-server"), root.path(),
                               {"--bar-seconds", "2", "--port", std::to_string(base), "--port", std::to_string(base + 1),
                                "--port", std::to_string(base + 2)});
    run_for(1000);
    if (waitpid(server, nullptr, WNOHANG) == server) {
        state.SkipWithError("the quote server did not start (are the ports of the port base free?)");
        return;
    }
    {
        const kavo::DriveMapper drives(root.path());
        (void)kavo::AgreementFile(drives, QStringLiteral("c:\\mirvap"), kavo::CodePage::big5()).store(true);
    }

    CountingNotifier notifier;
    std::vector<double> rss;
    int bars_at_start = 0, bars_at_end = 0;
    bool ran = false;
    for (auto _ : state) {
        kavo::MainWindow window(root.path(), *config, notifier);
        if (!window.load()) {
            state.SkipWithError("the main window did not load");
            break;
        }
        window.show_centred();
        run_for(1500);
        if (!window.stage_two_done()) window.start_stage_two();

        window.strategy_panel()->answer_start_question = [] { return true; };
        window.strategy_panel()->answer_prompt = [](std::array<QLineEdit*, 8>&) {};
        window.strategy_control()->load_program_file(QStringLiteral("c:\\mirvap\\demo"));
        window.chart().tools().program_exec->click();
        window.online_area().answer_reload_question = [] { return 0; };
        window.findChild<QPushButton*>(QStringLiteral("C_online"))->click();
        window.messages_area().message_panel().controls().C_start->click();
        const kavo::ReportPanelControls& report = window.messages_area().report_panel().controls();
        report.C_rep->click();
        run_for(3000);
        report.Cb_rep->setCurrentIndex(report.Cb_rep->findText(QStringLiteral("持倉明細")));
        if (!window.strategy()->strategy_running || !window.online()->online()) {
            state.SkipWithError(qPrintable(QStringLiteral("the strategy or online mode did not start: ") + notifier.last));
            break;
        }
        bars_at_start = window.bars().base_bars.count;
        for (int minute = 1; minute <= minutes; ++minute) {
            run_for(60'000);
            rss.push_back(resident_mb());
            std::fprintf(stderr, "minute %2d: %.1f MB resident, %d bars, strategy %s\n", minute, rss.back(),
                         window.bars().base_bars.count, window.strategy()->strategy_running ? "running" : "stopped");
        }
        bars_at_end = window.bars().base_bars.count;
        ran = window.strategy()->strategy_running && window.online()->online();
        state.SetIterationTime(minutes * 60.0);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    if (rss.empty()) return;
    if (!ran) state.SkipWithError("the strategy or online mode stopped during the soak");
    // The least-squares slope from the fifth minute on, per hour.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t m = 4; m < rss.size(); ++m) {
        const double x = double(m + 1), y = rss[m];
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double slope = n > 1 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0;
    state.counters["rss_mb_minute_2"] = rss[std::min<size_t>(1, rss.size() - 1)];
    state.counters["rss_mb_end"] = rss.back();
    state.counters["growth_mb_per_hour"] = slope * 60;
    state.counters["bars_arrived"] = bars_at_end - bars_at_start;
    state.counters["notices"] = notifier.count;
}

BENCHMARK(BM_SoakRunningWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
