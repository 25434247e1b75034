#pragma once
// The main window's strategy runner: one call of run() executes the loaded program over the
// chart's bars, a fresh run from the first bar of the first visible day, any other run only the
// newest bar or two. The window side (chart view, messages, the parameter prompt, repaints,
// events) is reached through RunHost, so that the runner works under tests.

#include "common/code_page.h"
#include "marketdata/bar_book.h"
#include "platform/virtual_drive.h"
#include "strategy/eval/expression.h"
#include "strategy/program/strategy_program.h"
#include "strategy/runner/line_flow.h"
#include "strategy/runner/period_window_builder.h"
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

// What the runner reads of the chart; the host gives the values current at the call.
struct RunView {
    int view_first_bar = 1;
    int view_last_bar = 0;
    int view_right_margin = 4;
    float view_bar_unit = 112;
    float view_bar_scale = 1;
    double picture_width = 0;  // twips of the main chart picture
};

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

class RunHost {
public:
    virtual ~RunHost() = default;
    virtual RunView view() = 0;
    // A message box with an OK button.
    virtual void message(const QString& text, const QString& caption) = 0;
    // Shows the declared parameters and waits for the answer; the texts entered, by entry.
    virtual std::array<QString, 8> ask_parameters(const std::array<ParameterDeclaration, 8>& declarations) = 0;
    // The chart takes the program's period (period index 2 to 11) and rebuilds its bars.
    virtual void switch_period(int period_index) = 0;
    // A program with price-marker lines keeps empty bar places right of the newest bar.
    virtual void set_right_margin(int bar_places) = 0;
    // Just before the first bar: the window's error label goes.
    virtual void before_bars() {}
    // Lets pending window events run; called once per bar, and now and then inside a pass.
    virtual void yield() = 0;
    // The user switched the strategy off while the run yielded.
    virtual bool stop_requested() = 0;
    // The run ended through the failure path; the host sends the alert SMS when its alarm is on.
    virtual void run_failed(const QString& detail) = 0;
    // After the last bar: the program's overlays and read-outs, then the chart to the screen.
    virtual void run_finished() = 0;

    // What the action statements make heard and seen outside the runner. Each does nothing
    // unless the host serves it.
    // A refused position signal or action, after the bar's date and time: the error label shows
    // it, and with the operation-signal alarm on the host sends it by system SMS.
    virtual void position_refused(const QString& text) { (void)text; }
    // A wave file of the install folder's "wav" folder; silent on any failure.
    virtual void play_wav(const QString& file_name) { (void)file_name; }
    // Stamps an order line with the time and lists it; the stamped line.
    virtual QString log_order(const QString& line) { return line; }
    // Starts the program a command line names (on a virtual drive), detached.
    virtual Status start_program(const QString& command_line) {
        (void)command_line;
        return fail(QStringLiteral("no program can be started here"));
    }
    // Sends keys in send-keys notation ("^c", "{ENTER}") to the focused window.
    virtual Status send_keys(const QString& keys) {
        (void)keys;
        return fail(QStringLiteral("no keystrokes can be sent here"));
    }
    // Lets window events run for `ms` milliseconds (1 to 65535).
    virtual void delay(int ms) { (void)ms; }
    // A line for the debug panel: a statement that could not act here, and why.
    virtual void debug_note(const QString& text) { (void)text; }
    // The chart's background from its next repaint on.
    virtual void set_chart_back_colour(uint32_t colour) { (void)colour; }

    // What the Debug, command-file, row, SMS and shared-value statements need of the window.
    // Online mode is on (statement SMS goes out only then).
    virtual bool online() { return false; }
    // The caption of the program-name label, as the window shows it.
    virtual QString program_caption() { return {}; }
    // Sends `message` to `mobile` through the SMS gateway without waiting; a failure only when
    // no request could be made.
    virtual Status send_sms(const QString& mobile, const QString& message) {
        (void)mobile;
        (void)message;
        return fail(QStringLiteral("no SMS gateway here"));
    }
    // Stores the number text under `key` among the values that running copies share.
    virtual Status store_shared_value(const QString& key, const QString& value) {
        (void)key;
        (void)value;
        return fail(QStringLiteral("no shared values here"));
    }

    // What the drawing statements need of the window.

    // What the information-label and pane-indicator statements need of the window.
    // The looks of an information row in the order the statement sets them; a part left empty
    // was not reached, because the statement failed before it, and the label keeps what it had.
    struct InfoRowLook {
        enum class Align { Left, Centre, Right };
        std::optional<int> font_size;
        std::optional<bool> bold;
        std::optional<bool> italic;
        std::optional<QString> font_name;
        std::optional<uint32_t> text_colour;  // red + 256 green + 65536 blue
        std::optional<uint32_t> back_colour;
        std::optional<Align> align;
        std::optional<QString> text;
    };
    // Information row 0 to 21 beside the main chart.
    virtual void set_info_row(int row, const InfoRowLook& look) { (void)row, (void)look; }
    // Pane 0 to 2 shows indicator 0 to 13 (13 the program's own) with the parameters stored for
    // it, its name label names it, and it is repainted.
    virtual void choose_pane_indicator(int pane, int code) { (void)pane, (void)code; }
    virtual void set_pane_name(int pane, const QString& name) { (void)pane, (void)name; }
    // The pane's parameters become the values rounded, are stored for its indicator, and the
    // pane is repainted.
    virtual void set_pane_params(int pane, float p1, float p2, float p3) { (void)pane, (void)p1, (void)p2, (void)p3; }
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
    void run(RunHost& host, int start_selector = -1);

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
    bool prepare(RunHost& host);
    void restore_bar_slots(int first_bar, int last_bar);
    // One bar's pass over the lines; false when the run fails or is stopped.
    bool run_pass(RunHost& host, int last_bar);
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
    void fail(RunHost& host, RunEnd end, Error detail);
    void fail(RunHost& host, RunEnd end, const QString& detail) { fail(host, end, Error{detail}); }

    BarBook& bars_;
    RunnerFlags& flags_;
    RunHost* host_ = nullptr;  // the host of the run in progress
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
