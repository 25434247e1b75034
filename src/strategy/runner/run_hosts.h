#pragma once
// What a strategy run asks of the window that runs it, one small interface a role, so that each
// caller sees only its share and the runner works under tests. RunHosts hands a run all of them.

#include "common/notifier.h"
#include "common/result.h"
#include "strategy/runner/run_program.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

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

// The chart as the run reads it, and what the program makes it change before the bars.
class RunChartView {
public:
    virtual ~RunChartView() = default;
    virtual RunView view() = 0;
    // The chart takes the program's period (period index 2 to 11) and rebuilds its bars.
    virtual void switch_period(int period_index) = 0;
    // A program with price-marker lines keeps empty bar places right of the newest bar.
    virtual void set_right_margin(int bar_places) = 0;
};

// The bar loop's control: its pace, its stop and its ends.
class RunLoopHost {
public:
    virtual ~RunLoopHost() = default;
    // Just before the first bar: the window's error label goes.
    virtual void before_bars() {}
    // Lets pending window events run; called once per bar, and now and then inside a pass.
    virtual void yield() = 0;
    // Lets window events run for `ms` milliseconds (1 to 65535).
    virtual void delay(int ms) { (void)ms; }
    // The user switched the strategy off while the run yielded.
    virtual bool stop_requested() = 0;
    // The run ended through the failure path; the host sends the alert SMS when its alarm is on.
    virtual void run_failed(const QString& detail) = 0;
    // After the last bar: the program's overlays and read-outs, then the chart to the screen.
    virtual void run_finished() = 0;
};

class ParameterPrompt {
public:
    virtual ~ParameterPrompt() = default;
    // Shows the declared parameters and waits for the answer; the texts entered, by entry.
    virtual std::array<QString, 8> ask_parameters(const std::array<ParameterDeclaration, 8>& declarations) = 0;
};

// The looks of an information row in the order the statement sets them; a part left empty was
// not reached, because the statement failed before it, and the label keeps what it had.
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

// The statements' outputs follow. Each does nothing unless the host serves it.

// What the chart shows of a run besides its marks: its background, the information rows and the
// panes' indicators.
class ChartOutputs {
public:
    virtual ~ChartOutputs() = default;
    // The chart's background from its next repaint on.
    virtual void set_chart_back_colour(uint32_t colour) { (void)colour; }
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

// The orders a run gives, and the position statements it refuses.
class OrderOutputs {
public:
    virtual ~OrderOutputs() = default;
    // Stamps an order line with the time and lists it; the stamped line.
    virtual QString log_order(const QString& line) { return line; }
    // A refused position signal or action, after the bar's date and time: the error label shows
    // it, and with the operation-signal alarm on the host sends it by system SMS.
    virtual void position_refused(const QString& text) { (void)text; }
};

// What the run makes the machine do: play a sound, start a program, type keys.
class MachineOutputs {
public:
    virtual ~MachineOutputs() = default;
    // A wave file of the install folder's "wav" folder; silent on any failure.
    virtual void play_wav(const QString& file_name) { (void)file_name; }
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
};

// What the run sends beyond this copy of the program: SMS, and the values that running copies
// share.
class RemoteOutputs {
public:
    virtual ~RemoteOutputs() = default;
    // Online mode is on (statement SMS goes out only then).
    virtual bool online() { return false; }
    // The caption of the program-name label, as the window shows it: the SMS names the program.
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
};

class DebugNotes {
public:
    virtual ~DebugNotes() = default;
    // A line for the debug panel: a statement that could not act here, and why.
    virtual void debug_note(const QString& text) { (void)text; }
};

// An output a host does not serve: every call gets the interface's own answer.
template <class Outputs>
Outputs& unserved() {
    static Outputs none;
    return none;
}

// What one run reaches of the window: the first four every host serves, an output it leaves out
// goes nowhere.
struct RunHosts {
    RunChartView& chart_view;
    RunLoopHost& loop;
    Notifier& notifier;
    ParameterPrompt& parameters;
    ChartOutputs& chart = unserved<ChartOutputs>();
    OrderOutputs& orders = unserved<OrderOutputs>();
    MachineOutputs& machine = unserved<MachineOutputs>();
    RemoteOutputs& remote = unserved<RemoteOutputs>();
    DebugNotes& notes = unserved<DebugNotes>();
};

}  // namespace kavo
