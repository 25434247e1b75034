#pragma once
// Every store of one strategy run. The main window keeps one runtime for chart and live runs, the
// back-test window its own; they share nothing, so that a run can go to a worker thread.

#include "strategy/runtime/action_log.h"
#include "strategy/runtime/array_stores.h"
#include "strategy/runtime/bar_slots.h"
#include "strategy/runtime/drawn_lines.h"
#include "strategy/runtime/indicator_stores.h"
#include "strategy/runtime/output_stores.h"
#include "strategy/runtime/period_windows.h"
#include "strategy/runtime/position_book.h"
#include "strategy/runtime/program_plot.h"
#include "strategy/runtime/random_numbers.h"
#include "strategy/runtime/reference_data.h"
#include "strategy/runtime/shared_value_source.h"
#include "strategy/runtime/turning_point_state.h"
#include "strategy/runtime/variable_store.h"

#include "common/code_page.h"
#include "common/prompter.h"

#include <QDateTime>
#include <functional>

#include <QString>
#include <array>

namespace kavo {

class DriveMapper;
class ImportedInfoTable;

enum class RuntimeKind { Main, Backtest };

inline constexpr int kMainHistoryLast = 250;
inline constexpr int kBacktestHistoryLast = 180;
inline constexpr int kMaxArgumentParts = 255;
inline constexpr int kArgListLast = 20;
inline constexpr int kOptimisationLevels = 6;

// The pieces of the last "[" or "#" split; both splits share the count and keep the other list.
struct ArgumentParts {
    int count = 0;
    std::array<float, kMaxArgumentParts + 1> values{};   // entries 1 to 255
    std::array<QString, kMaxArgumentParts + 1> names;    // entries 1 to 255
};

class StrategyRuntime {
public:
    explicit StrategyRuntime(RuntimeKind kind)
        : kind(kind),
          history(kind == RuntimeKind::Main ? kMainHistoryLast : kBacktestHistoryLast),
          bar_slots(kind == RuntimeKind::Main ? BarSlots() : BarSlots(kBacktestBarSlotLast, kBacktestBarCapacity)) {}
    // Window views point into bars the runtime or its owner keeps: a copy would look at another's.
    StrategyRuntime(const StrategyRuntime&) = delete;
    StrategyRuntime& operator=(const StrategyRuntime&) = delete;

    const RuntimeKind kind;
    VariableStore variables;
    VariableHistory history;
    PeriodWindows windows;
    IndicatorStores indicators;
    TurningPointState turning_points;  // kept for the runtime's life, never reset by a run
    BarSlots bar_slots;
    BarOutputCounts bar_output_counts;

    // What the evaluator and the value functions leave behind; each keeps what the last writer
    // left, also across expressions.
    // The text of the evaluator's last expression, "^" markers kept; empty for a number. Only a
    // text assignment reads it, right after its own expression: a line the compiled pass does
    // itself leaves it as it was.
    QString string_result;
    QString function_text;   // the text a value function leaves for the evaluator
    ArgumentParts argument_parts;
    std::array<QString, kArgListLast + 1> arg_list;  // entries 1 to count of the last "/" split
    ArrayResult array_result{};       // an array built-in leaves its array in cells 1 to 251
    ArrayCellIndex array_cell_index{};  // the cell numbers the sort and the turning points report
    SupportPressureAnchors support_pressure_anchors;
    int run_start_bar = 0;  // the run's initial bar: the first of the first visible day, or of the back-test

    // sys1 to sys6 of the optimisation sweep, read by fn::SystemParameter; entry 0 is never set.
    // The sweep sets them in its workers' runtimes per combination, and its caller copies the last
    // combination's into the window runtimes, which keep them for later runs, live ones included.
    std::array<float, kOptimisationLevels + 1> optimisation_values{};

    // The open positions and the copies every pass over a bar starts from.
    PositionBook positions;
    PositionSnapshot position_snapshot;
    int last_snapshot_bar = -1;  // the bar whose start-of-bar copy was taken last; kept across runs
    // The marks drawn on the main chart, per bar (main runtime only).
    ActionLog action_log;
    // Per action id 0 to 50: the whole token of the first position action run with that id.
    std::array<QString, kBarSlotLast + 1> action_statements;
    // The bar a once-per-bar sound last played on; fn::PlaySound and fn::PositionChange share it.
    int once_sound_bar = 0;

    // The stores of the output statements (Debug rows, information rows).
    DebugRows debug_rows;
    ProgramRowTable program_rows;

    // The stores of the drawing statements (program plot, shown values).
    ProgramPlot program_plot;
    ShownValueTable shown_values;
    int pass_first_bar = 0;  // the first bar the run in progress executes

    // The bar table the run reads and where the evaluation stands in it; the runner sets them.
    const BarTable* bar_table = nullptr;
    int bar_table_count = 0;  // the newest bar of the table
    int view_last_bar = 0;    // the newest bar the run executes
    int evaluated_bar = 0;
    float evaluated_bar_date = 0;
    float evaluated_bar_time = 0;
    // The lines the user drew over that bar table; the chart's owner fills them (main runtime).
    DrawnLines drawn_lines;

    // The reference data bases of the fundamentals built-ins; the runtime's owner keeps them
    // alive. None: every lookup finds no row.
    const ReferenceData* reference_data = nullptr;
    // Where the file built-ins find their item files, and their code page; the runtime's owner
    // sets them. Without drives every item file is missing.
    const DriveMapper* drives = nullptr;
    CodePage code_page = CodePage::big5();
    // The input box of fn::InputBox; none: every box is cancelled.
    Prompter* prompter = nullptr;
    // Today's date and time for the clock built-in; empty: the computer's.
    std::function<QDateTime()> clock;
    // The numbers running copies share by key; none: no key has a value.
    const SharedValueSource* shared_values = nullptr;
    // The items imported over DDE; only the main window's runtime has them.
    ImportedInfoTable* imported_info = nullptr;
    // What the window's product box shows; its owner keeps it current.
    QString product_caption;
    // The stock whose trade concentration, share capital and revenues are looked up; nothing in
    // the system sets it yet.
    QString stock_symbol;
    RandomNumbers random;

    // The oldest k display bars left the bar table: bar k + 1 is bar 1 now. Everything kept by
    // bar follows, so that a live run goes on acting on, and drawing at, the bars it knew.
    void drop_oldest_bars(int k);
};

}  // namespace kavo
