#pragma once
// The main window's strategy runner: one call of run() executes the loaded program over the
// chart's bars, a fresh run from the first bar of the first visible day, any other run only the
// newest bar or two. The window side (chart view, messages, the parameter prompt, repaints,
// events, the statements' outputs) is reached through the interfaces of RunHosts.

#include "common/code_page.h"
#include "marketdata/bar_book.h"
#include "platform/virtual_drive.h"
#include "strategy/eval/expression.h"
#include "strategy/program/strategy_program.h"
#include "strategy/runner/line_flow.h"
#include "strategy/runner/period_window_builder.h"
#include "strategy/runner/run_hosts.h"
#include "strategy/runner/run_program.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kavo {

// A row of the counter file: slot, bar date and time, value.
struct SlotRow {
    float slot = 0, date = 0, time = 0, value = 0;
};
inline constexpr int kMaxSlotRows = 1000;

// A price-marker line that fn::PriceMarker drew on the run's last bar.
struct PriceMarker {
    int style = 0;            // 0 solid to 6 inside solid
    bool line = false;        // a horizontal line across the chart
    bool price_text = false;  // the price printed beside the marker
    uint32_t colour = 0;      // red + 256 green + 65536 blue
    float price = 0;
};

// How the last run ended.
enum class RunEnd { None, Normal, NoProgram, Refused, FailedCheck, RunFailure, Stopped };

class StrategyRunner {
public:
    // `bars` holds the display and base bars and the flags shared with the bar builds.
    StrategyRunner(BarBook& bars, RunnerFlags& flags);

    StrategyRuntime runtime{RuntimeKind::Main};

    // The program, replaced by a load. Changing its lines in place asks for program_changed().
    StrategyProgram program;
    QString program_path;
    void program_changed() { prepared_.reset(); }
    void load_program(StrategyProgram loaded, const QString& path) {
        program = std::move(loaded);
        program_path = path;
        program_changed();
    }
    // The program follows the chart to `period` (2 to 11): one letter step for every period index
    // between its own and the new one.
    void shift_program_period(int period);

    // Main window flags (the runner's share of them).
    bool strategy_running = false;
    bool run_in_progress = false;
    bool run_failed = false;
    bool ask_parameters = false;
    bool clear_bar_slots_pending = false;
    bool sniper_mode = false;
    int sniper_start_bar = 0;
    bool bar_slot_file_enabled = false;
    std::vector<SlotRow> loaded_slot_rows;

    // What the statements' files need of the installation; files go through the drives only.
    const DriveMapper* drives = nullptr;
    CodePage code_page = CodePage::big5();
    QString base_folder;            // the install folder in the system's form, "c:\mirvap"
    bool command_file_log = false;  // setting cmdrec: command lines also go to <program>_<emmdd>.txt
    bool debug_file = false;        // setting debug: the last bar's Debug rows also go to a file
    QString instance_no;            // the copy's number in the debug file's name
    QString command_files_per_bar = QStringLiteral("2");  // setting kords, as text
    bool bar_colours_changed = false;  // a bar was recoloured since start-up
    // The price-marker lines of the latest run, drawn after it.
    std::vector<PriceMarker> price_markers;
    // Today's date and time, for command lines and their log (tests set it).
    std::function<QDateTime()> clock;

    // The pass runs the program compiled into one instruction array; false runs it line by line,
    // the plain way the compiled pass is compared with.
    bool compiled_pass = true;

    // Per run.
    int run_bar = 0;
    int run_line = 0;
    int bars_run = 0;
    float current_bar_date = 0;
    float current_bar_time = 0;
    float bar_pitch = 0;
    int bar_x = 0;
    std::array<bool, kMinuteSlots> period_mask{};

    // The program's name: the path from its 11th character, at most 50, without the extension;
    // empty when there is none.
    QString program_name() const;

    // One call of the runner. `start_selector` -1 runs from the first bar of the first visible
    // day, n from n bars before the newest.
    void run(const RunHosts& hosts, int start_selector = -1);

    RunEnd last_end() const { return last_end_; }
    // The internal detail of the last failure, for the log, and its kind.
    const QString& last_failure() const { return last_failure_.message; }
    ErrorKind last_failure_kind() const { return last_failure_.kind; }

    BarBook& bars() { return bars_; }
    RunnerFlags& flags() { return flags_; }

    // Clears what loading a program clears.
    void clear_stores();

    // The chart's tables gave way at their old end: `display_rows` display bars and `base_rows`
    // five-minute bars left them. What the runner keeps by bar follows the bars.
    void bars_dropped(int display_rows, int base_rows);

private:
    bool prepare(Notifier& notifier);
    void restore_bar_slots(int first_bar, int last_bar);
    // One bar's pass over the lines; false when the run fails or is stopped.
    bool run_pass(RunLoopHost& loop, int last_bar);
    // A line the line flow hands back.
    bool execute(const RunLine& line, int last_bar, bool& end_pass);
    // The statements of their own files; false, with error_ set, on a run-time failure.
    bool exec_position_signal(const RunLine& line);                                   // fn::Signal
    // fn::PriceMarker, fn::PositionChange.
    bool exec_trade_statement(const QString& token, int code, int bar, int last_bar);
    bool exec_action(const RunLine& line, int last_bar);                               // action statements
    // fn::BlockStart: a fired action runs its stored statement again and the pass goes on after
    // the block.
    bool exec_action_block(const RunLine& line, int last_bar, bool& end_pass);
    bool exec_output(const RunLine& line, int last_bar);      // output_statements.cpp
    bool exec_drawing(const RunLine& line, int last_bar);     // drawing_statements.cpp
    bool exec_chart_side(const RunLine& line, int last_bar);  // chart_side_statements.cpp
    // The order command file, replaced at once by exactly `command`; and with the command-file
    // log on, "<date time> --> <logged>" added to "<program>_<emmdd>.txt" (command_files.cpp).
    Status write_command_file(const QString& windows_path, const QString& command);
    Status log_command(const QDateTime& stamp, const QString& logged);
    // The bar-loop steps of the position book, at a bar's start and at the end of its pass.
    void begin_bar_positions(int bar, bool first_of_fresh_run);
    void end_bar_positions();
    bool evaluate(const RunLine& line, float& value);
    void fail(RunLoopHost& loop, RunEnd end, Error detail);
    void fail(RunLoopHost& loop, RunEnd end, const QString& detail) { fail(loop, end, Error{detail}); }

    BarBook& bars_;
    RunnerFlags& flags_;
    std::optional<RunHosts> hosts_;  // the hosts of the run in progress
    Evaluator evaluator_{runtime};
    LineFlow flow_{runtime, evaluator_};
    CompiledPass compiled_;
    std::optional<PreparedProgram> prepared_;
    Error prepare_error_;
    std::unique_ptr<PeriodWindowBuilder> windows_;
    const PeriodBoundaries* windows_boundaries_ = nullptr;
    int folded_base_count_ = 0;
    RunEnd last_end_ = RunEnd::None;
    Error last_failure_;
    Error error_;
};

}  // namespace kavo
