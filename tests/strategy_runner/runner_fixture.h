#pragma once
// A runner over a few days of five-minute bars, a host that records what the runner asks of the
// window, and programs written as words.

#include "marketdata/bar_book.h"
#include "marketdata/sessions.h"
#include "support/action_records.h"
#include "support/program_words.h"
#include "strategy/runner/strategy_runner.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kavo::testing {


struct FakeHost : RunChartView,
                  RunLoopHost,
                  Notifier,
                  ParameterPrompt,
                  ChartOutputs,
                  OrderOutputs,
                  MachineOutputs,
                  RemoteOutputs,
                  DebugNotes {
    // The fake in every role of a run.
    RunHosts hosts() {
        return {.chart_view = *this,
                .loop = *this,
                .notifier = *this,
                .parameters = *this,
                .chart = *this,
                .orders = *this,
                .machine = *this,
                .remote = *this,
                .notes = *this};
    }

    RunView run_view;
    std::vector<std::pair<QString, QString>> messages;
    std::array<QString, 8> answers;
    std::vector<std::array<ParameterDeclaration, 8>> prompts;
    std::vector<int> period_switches;
    std::vector<int> margins;
    int yields = 0;
    bool stop_after_yield = false;
    std::vector<QString> failures;
    int finished = 0;
    std::function<void()> on_yield;
    std::function<void()> on_view;  // the runner asks for the view at every bar's start
    std::vector<QString> refusals;
    std::vector<QString> orders;
    std::vector<QString> sounds;

    RunView view() override {
        if (on_view) on_view();
        return run_view;
    }
    void message(const QString& text, const QString& caption) override { messages.emplace_back(text, caption); }
    std::array<QString, 8> ask_parameters(const std::array<ParameterDeclaration, 8>& d) override {
        prompts.push_back(d);
        return answers;
    }
    void switch_period(int period_index) override { period_switches.push_back(period_index); }
    void set_right_margin(int places) override {
        margins.push_back(places);
        run_view.view_right_margin = places;
    }
    void yield() override {
        ++yields;
        if (on_yield) on_yield();
    }
    bool stop_requested() override { return stop_after_yield; }
    void run_failed(const QString& detail) override { failures.push_back(detail); }
    void run_finished() override { ++finished; }
    void position_refused(const QString& text) override { refusals.push_back(text); }
    void play_wav(const QString& file_name) override { sounds.push_back(file_name); }
    QString log_order(const QString& line) override {
        orders.push_back(line);
        return line;
    }

    // What the action statements asked of the window.
    std::vector<QString> started_programs;
    Status start_result;  // what start_program answers
    std::vector<QString> sent_keys;
    Status send_keys_result;  // what send_keys answers
    std::vector<int> delays;
    std::vector<QString> debug_notes;
    std::vector<uint32_t> back_colours;

    Status start_program(const QString& command_line) override {
        started_programs.push_back(command_line);
        return start_result;
    }
    Status send_keys(const QString& keys) override {
        sent_keys.push_back(keys);
        return send_keys_result;
    }
    void delay(int ms) override { delays.push_back(ms); }
    void debug_note(const QString& text) override { debug_notes.push_back(text); }
    void set_chart_back_colour(uint32_t colour) override { back_colours.push_back(colour); }

    // What the information-row and pane-indicator statements asked of the window, in order.
    struct InfoRowCall {
        int bar = 0;  // the run's bar at the call
        int row = 0;
        InfoRowLook look;
    };
    std::vector<InfoRowCall> info_rows;
    std::vector<QString> pane_calls;  // "choose 1 13", "name 1 MyInd", "params 1 14/9/9"
    std::function<int()> current_bar;

    void set_info_row(int row, const InfoRowLook& look) override {
        info_rows.push_back({current_bar ? current_bar() : 0, row, look});
    }
    void choose_pane_indicator(int pane, int code) override {
        pane_calls.push_back(QStringLiteral("choose %1 %2").arg(pane).arg(code));
    }
    void set_pane_name(int pane, const QString& name) override {
        pane_calls.push_back(QStringLiteral("name %1 ").arg(pane) + name);
    }
    void set_pane_params(int pane, float p1, float p2, float p3) override {
        pane_calls.push_back(QStringLiteral("params %1 %2/%3/%4").arg(pane).arg(double(p1)).arg(double(p2)).arg(double(p3)));
    }

    // ---- what the Debug, command-file, row, SMS and shared-value statements asked ----
    bool is_online = true;
    QString caption = QStringLiteral("test");
    std::vector<std::pair<QString, QString>> sms;  // mobile, message
    Status sms_result;
    std::vector<std::pair<QString, QString>> shared;  // key, value
    Status shared_result;
    bool online() override { return is_online; }
    QString program_caption() override { return caption; }
    Status send_sms(const QString& mobile, const QString& message) override {
        sms.emplace_back(mobile, message);
        return sms_result;
    }
    Status store_shared_value(const QString& key, const QString& value) override {
        shared.emplace_back(key, value);
        return shared_result;
    }
};

inline constexpr int kBarsPerDay = 60;  // 08:50 to 13:45

// `days` days of TX five-minute bars, closes rising by one a bar from 100.
class RunnerFixture {
public:
    explicit RunnerFixture(int days = 3);

    BarBook book;
    RunnerFlags flags;
    StrategyRunner runner{book, flags};
    FakeHost host;

    // Loads the program and runs once fresh over bars first..last of the view.
    void load(const StrategyProgram& program);
    void view(int first, int last);
    void run_fresh();
    void run_again();  // not fresh: the newest bar, or two after a new bar
    // Loads the program and runs it fresh on bar 1 alone.
    void run_once(const StrategyProgram& program) {
        load(program);
        view(1, 1);
        run_fresh();
    }
    float var(char letter) const { return runner.runtime.variables.numeric[size_t(letter - 'a')]; }
    float history(char letter, int back) const;
    int first_bar_of_day(int day) const { return (day - 1) * kBarsPerDay + 1; }

    // Files of the run go to virtual drives under a temporary root, with "c:\mirvap" as the
    // install folder; the host path of a Windows-form path there.
    void use_drives();
    QString host_path(const QString& windows_path) const;

private:
    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<DriveMapper> drives_;
};

// The run ended normally; or through the failure path with the fault, told to the host once.
inline void expect_normal(const RunnerFixture& f) {
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
}
inline void expect_failure(const RunnerFixture& f, RunFault fault) {
    EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
    EXPECT_EQ(f.runner.last_failure_kind(), fault) << f.runner.last_failure().toStdString();
    EXPECT_EQ(f.host.failures.size(), 1u);
}
// The chart-mark records of a bar.
inline std::vector<QString> log_of(const RunnerFixture& f, int bar) { return action_record_texts(f.runner.runtime.action_log.records(bar)); }

using Lines = std::vector<std::string>;

// Vx holds the index of the bar being executed, so that a program can act on chosen bars.
void track_bars(RunnerFixture& f);
// Loads the program, tracks the bars in Vx and runs it fresh over bars 1 to last_bar.
void run_fresh_over(RunnerFixture& f, const Lines& program, int last_bar);

// A file the run wrote, or "<none>" when there is none.
QByteArray file_bytes(const QString& host_path);
QByteArray big5(const char* utf8);

// Qt texts as std::string, so that a failed comparison prints them.
template <class List>
std::vector<std::string> texts(const List& list) {
    std::vector<std::string> out;
    for (const QString& t : list) out.push_back(t.toStdString());
    return out;
}

}  // namespace kavo::testing
