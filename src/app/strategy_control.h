#pragma once
// The three strategy buttons of the main window: open a program, forget it, and switch the
// strategy on and off; with the files the switch reads and writes (the single-bar counters and
// the heartbeat of the outside watchdog).

#include "common/code_page.h"
#include "common/result.h"
#include "platform/virtual_drive.h"
#include "strategy/program/program_file.h"
#include "strategy/runner/strategy_runner.h"
#include "strategy/runtime/imported_info.h"

#include <QString>
#include <functional>

namespace kavo {

// What the buttons change in the window.
class StrategyWindow {
public:
    virtual ~StrategyWindow() = default;
    // The program file dialog; the chosen path in the system's form, empty when cancelled.
    virtual QString pick_program() = 0;
    // "執行正常策略按「是」，當沖狙擊策略按「否」": true for Yes.
    virtual bool ask_normal_strategy() = 0;
    virtual void show_program_label(const QString& text) = 0;
    // The start button's picture and whether the open and cancel buttons are enabled.
    virtual void show_running(bool running) = 0;
    // Parameter rows "參數1" to "參數8" disabled and emptied.
    virtual void reset_parameter_rows() = 0;
    virtual void park_crosshair() = 0;
    virtual void set_feed_interval(int ms) = 0;
    virtual void show_manual_order_refusal() = 0;
    virtual void focus_chart() = 0;
    // The sixteen information rows the last program left over the chart and the panes.
    virtual void hide_program_rows() = 0;
    // What the last program left on the chart, in the panes and in the read-outs goes: a new
    // program starts from a clean chart, and panes it never chose show their own indicators.
    virtual void clear_program_outputs() = 0;
    virtual void present_chart() = 0;
    // The moving averages again over what the run drew.
    virtual void paint_moving_averages() = 0;
    // The loaded program could not be read.
    virtual void program_unreadable(const QString& detail) = 0;
};

// Timer4 after a run on a polled source; and the poll while a strategy runs on one.
inline constexpr int kDefaultPollInterval = 400;
inline constexpr int kStrategyPollInterval = 20;

class StrategyControl {
public:
    StrategyControl(StrategyRunner& runner, const RunHosts& hosts, StrategyWindow& window, ProgramWindow& program_window,
                    const DriveMapper& drives, const CodePage& code_page, QString base_folder);

    // Read by the buttons; the window keeps them current.
    QString product_code;
    int quote_source = 4;
    bool heartbeat_alarm = false;  // alarm 7 "系統中止"
    bool manual_order_armed = false;
    int strategy_poll_interval = kStrategyPollInterval;
    // The imported DDE items, reset at a start and saved at a stop; none: nothing is imported.
    ImportedInfoTable* imports = nullptr;
    // After the strategy was switched on (true) or off: the online watchdogs follow.
    std::function<void(bool running)> run_switched;
    // After every pass these buttons started, once the runner is free again.
    std::function<void()> pass_ended;

    void open_click();
    void cancel_click();
    void exec_click();
    // After navigation or a new history range, while a strategy runs.
    void rerun();
    // Loads a program file as the open button does after its dialog. A file that does not read
    // is told (program_unreadable) and changes nothing: the program loaded before stays. False then.
    bool load_program_file(const QString& path, const QString& label = {});
    // The day-trade program the sniper compiles, "<base>\qtrd.rda".
    bool load_sniper_program();
    // The chart shows another period: a running program's letters follow it and its next pass
    // is a full run on empty bar slots. True when it asked that run.
    bool period_changed(int period);

    QString counter_file() const;  // "<base>\<program_name><product_code>5.dat"
    QString heartbeat_file() const { return base_folder_ + QStringLiteral("\\moni.inf"); }
    // The non-zero cells of slots 0 to 50 at bars 1 to last_bar.
    Status write_counter_file(int last_bar);
    // Replaces the loaded rows by the file's; a missing file leaves none.
    Status read_counter_file();

private:
    void start();
    void stop();

    StrategyRunner& runner_;
    RunHosts hosts_;
    StrategyWindow& window_;
    ProgramWindow& program_window_;
    const DriveMapper& drives_;
    CodePage code_page_;
    QString base_folder_;
};

}  // namespace kavo
