/*
 * Runs a prepared strategy program over the display bars, one pass over its lines per bar. run()
 * checks the program, picks the start bar, brings the period windows up to date and then, for each
 * bar, sets the bar's fields and positions, calls run_pass() and records the history. run_pass()
 * leaves control flow and assignments to the line flow and hands other statements to execute(),
 * which dispatches on the line's kind. A statement's failure travels in error_ up to fail(), which
 * records how the run ended. The prepared program, position snapshots and window builder outlive a
 * run, so a live rerun of the newest bar builds on what the previous run left.
 */
#include "strategy/runner/strategy_runner.h"

#include "common/basic_number.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/line_check.h"
#include "strategy/program/period_shift.h"
#include "strategy/program/periods.h"
#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

#include <QDebug>
#include <QHash>
#include <bit>
#include <cmath>
#include <emmintrin.h>

namespace kavo {

namespace {

// As int(std::nearbyint(v)) rounds, in the current rounding mode, without a call.
int rounded(double v) { return _mm_cvtsd_si32(_mm_set_sd(v)); }

}  // namespace

StrategyRunner::StrategyRunner(BarBook& bars, RunnerFlags& flags) : bars_(bars), flags_(flags) {}

QString StrategyRunner::program_name() const {
    QString name = program_path.mid(10, 50);
    if (name.isEmpty()) return {};
    // Takes off a dot and a three-letter extension. A remainder of four characters or fewer
    // becomes empty, which run() treats as no program.
    name.chop(4);
    return name;
}

void StrategyRunner::shift_program_period(int period) {
    // At most one of the two loops runs: from 5 to 8 the letters move up three times (6, 7, 8),
    // from 5 to 3 down twice (4, 3). An unchanged period moves nothing but still drops the
    // prepared program.
    for (int p = program.program_period + 1; p <= period; ++p) shift_period_letters_up(program);
    for (int p = program.program_period - 1; p >= period; --p) shift_period_letters_down(program);
    program.program_period = period;
    program_changed();
}

// Leaves the history, the action log and the positions alone; a fresh run resets those itself.
void StrategyRunner::clear_stores() {
    runtime.bar_slots.clear();
    runtime.variables.clear_values();
    runtime.bar_output_counts.clear();
}

// Only a RunFailure is logged and passed to the loop; the other ends are just recorded. The detail
// is taken by value, so run() may hand in last_failure_ itself.
void StrategyRunner::fail(RunLoopHost& loop, RunEnd end, Error detail) {
    run_failed = true;
    last_end_ = end;
    last_failure_ = std::move(detail);
    if (end == RunEnd::RunFailure) {
        qWarning().noquote() << "strategy run failed:" << last_failure_.message;
        loop.run_failed(last_failure_.message);
    }
    run_in_progress = false;
}

bool StrategyRunner::prepare(Notifier& notifier) {
    // The prepared program is kept between runs until program_changed() drops it. After a failure
    // nothing is kept, so the next run prepares again.
    if (prepared_) return true;
    auto p = prepare_program(program, RuntimeKind::Main);
    if (!p) {
        prepare_error_ = p.failure();
        return false;
    }
    prepare_error_ = {};
    // A faulty line is reported once per program, not at every live rerun.
    for (int i = 1; i <= p->line_count; ++i) {
        const QStringList& tokens = p->lines[size_t(i)].tokens;
        if (!tokens.isEmpty()) check_line(tokens, LineChecker::Runner, i, notifier);
    }
    prepared_ = std::move(*p);
    // Compiled from the stored program, because the local one has just been moved from and ends
    // with this method.
    compiled_.compile(*prepared_, runtime.kind);
    return true;
}

// Puts the position book back to where the bar began, so that a rerun of the same bar does not
// apply its actions twice. On reaching bar 100 from bar 99, the end of 99 becomes the start of
// 100; a rerun of 100 finds last_snapshot_bar already 100, keeps that start and goes back to it.
// The first bar of a fresh run starts with an empty book.
void StrategyRunner::begin_bar_positions(int bar, bool first_of_fresh_run) {
    PositionSnapshot& snap = runtime.position_snapshot;
    if (first_of_fresh_run) {
        snap.start_of_bar.clear();
        runtime.positions.clear();
    } else {
        if (bar != runtime.last_snapshot_bar) snap.start_of_bar.copy_from(snap.end_of_bar);
        runtime.positions.copy_from(snap.start_of_bar);
    }
    runtime.last_snapshot_bar = bar;
}

// Called only after a completed pass, so a failed or stopped one leaves the end-of-bar snapshot as
// it was.
void StrategyRunner::end_bar_positions() { runtime.position_snapshot.end_of_bar.copy_from(runtime.positions); }

void StrategyRunner::run(const RunHosts& hosts, int start_selector) {
    // A call that arrives during a run, for instance from within loop.yield(), is dropped and not
    // queued.
    if (run_in_progress) return;
    run_in_progress = true;
    hosts_.emplace(hosts);
    RunLoopHost& loop = hosts.loop;
    // The file built-ins read through the same drives and code page as the statements write.
    runtime.drives = drives;
    runtime.code_page = code_page;
    runtime.clock = clock;
    price_markers.clear();
    run_failed = false;
    last_failure_ = {};
    const bool fresh = flags_.fresh_run;

    auto no_program = [&] {
        hosts.notifier.message(QStringLiteral("無程式資料，無法執行!!"), QStringLiteral("錯誤"));
        strategy_running = false;
        fail(loop, RunEnd::NoProgram, QStringLiteral("no program"));
    };
    if (program_name().isEmpty()) return no_program();

    if (fresh) {
        // Counter cells outlive a fresh run unless their clearing is pending. The clearing has to
        // come before restore_bar_slots(), which writes the loaded rows into the same cells.
        if (clear_bar_slots_pending) runtime.bar_slots.clear();
        runtime.variables.clear_values();
        // A fresh run starts without the values of an earlier run behind it.
        runtime.history.clear();
        // A fresh run over the same bars draws the same random numbers again.
        runtime.random.reseed();
        runtime.bar_output_counts.clear();
        runtime.action_log.clear();
        runtime.program_plot.start_fresh();
        runtime.shown_values.start_fresh();
        const int period = program.program_period;
        // The ends of the minute table give the period indices the chart may be switched to. The
        // switch comes before the view is read below, so the run works with the bars of the new
        // period.
        const int first_minutes = kMinutePeriods.front().file_number - kPeriodFileNumberBase;
        const int last_minutes = kMinutePeriods.back().file_number - kPeriodFileNumberBase;
        if (period >= first_minutes && period <= last_minutes && period != bars_.period_index) hosts.chart_view.switch_period(period);
    }

    if (!prepare(hosts.notifier)) return fail(loop, RunEnd::RunFailure, prepare_error_);
    const PreparedProgram& p = *prepared_;
    if (p.largest_token_count < 1) return no_program();

    if (!p.letter_fault.isEmpty()) return fail(loop, RunEnd::RunFailure, p.letter_fault);
    // A parameter fault ends the run only when parameters are asked for. ask_parameters is cleared
    // after these checks, so a fault leaves the request standing for the next run.
    if (ask_parameters && p.has_parameters()) {
        if (!p.parameter_fault.isEmpty()) return fail(loop, RunEnd::RunFailure, p.parameter_fault);
        const auto entered = hosts.parameters.ask_parameters(p.parameters);
        for (int n = 0; n < kStrategyParameters; ++n) {
            // Slots the program does not declare keep the value they have, whatever the prompt
            // returned for them.
            if (p.parameters[size_t(n)].declared) runtime.variables.parameters[size_t(n)] = entered[size_t(n)];
        }
    } else if (ask_parameters && !p.parameter_fault.isEmpty()) {
        return fail(loop, RunEnd::RunFailure, p.parameter_fault);
    }
    if (ask_parameters) ask_parameters = false;
    if (p.uses_concentration) return fail(loop, RunEnd::Refused, QStringLiteral("the program uses code ") + code_text(fn::Concentration));
    // Windows count from 1 and letters from 0, so window 3 reads letters[2]. The mask goes to the
    // window builder on each bar.
    for (int s = 0; s < kMinuteSlots; ++s) period_mask[size_t(s)] = p.letters[size_t(kMinutePeriods[size_t(s)].window - 1)];

    // Looked at on a fresh run only; a live rerun goes past it. A fault that is no run failure is
    // shown as a message and ends the run as FailedCheck.
    if (fresh && p.block_fault) {
        if (p.block_fault->run_failure) return fail(loop, RunEnd::RunFailure, p.block_fault->text);
        hosts.notifier.message(p.block_fault->text, p.block_fault->caption);
        return fail(loop, RunEnd::FailedCheck, p.block_fault->text);
    }

    RunView view = hosts.chart_view.view();
    if (p.has_price_marker) {
        // The margin is counted in bars: a pitch of 8 gives 1000 / 8 = 125. Setting it changes the
        // view, which is therefore read again.
        const double pitch = double(view.view_bar_unit) * double(view.view_bar_scale);
        hosts.chart_view.set_right_margin(int(std::floor(1000.0 / pitch)));
        view = hosts.chart_view.view();
    }

    // The bars of the run.
    const BarTable& bars = bars_.display_bars;
    const int last_bar = view.view_last_bar;
    // The initial bar is the first of the first visible day, whatever bar the run starts from.
    int first_day_bar = std::clamp(view.view_first_bar, 0, int(bars.count));
    while (first_day_bar > 0 && bars(first_day_bar, kBarDate) == bars(first_day_bar - 1, kBarDate)) --first_day_bar;
    runtime.run_start_bar = first_day_bar;
    // Later lines override earlier ones. With last bar 500, a selector of 20 starts at 480; sniper
    // mode replaces that with its own bar; and a run that is not fresh ignores both and starts at
    // 500, or at 499 with a new bar pending, so that the bar before the newest is passed once
    // more.
    int s = start_selector == -1 ? first_day_bar : last_bar - start_selector;
    bars_run = 0;
    if (sniper_mode) s = sniper_start_bar;
    if (!fresh) s = flags_.new_bar_pending ? last_bar - 1 : last_bar;
    restore_bar_slots(s, last_bar);
    // restore_bar_slots() returns nothing and leaves its failure in last_failure_, which was
    // emptied at the start of this run.
    if (!last_failure_.message.isEmpty()) return fail(loop, RunEnd::RunFailure, last_failure_);
    loop.before_bars();
    // Limits the start to 100 bars before the first visible one: with that at 400, a start of 250
    // becomes 300. With it at 40 the result would be -60, which the next line raises to 1.
    if (last_bar - s >= last_bar - view.view_first_bar + 100) s = view.view_first_bar - 100;
    s = std::max(s, 1);

    // The windows fold the base bars again from where they may have changed.
    const PeriodBoundaries* boundaries = &bars_.boundaries();
    // The builder is tied to one boundaries object; when the book returns another one, a new
    // builder folds from row 1.
    if (!windows_ || windows_boundaries_ != boundaries) {
        windows_ = std::make_unique<PeriodWindowBuilder>(bars_.base_bars, bars_.day_index, *boundaries);
        windows_boundaries_ = boundaries;
        windows_->base_bars_changed(1);
    } else {
        // A live run folds again from the last row folded before, since that row may have taken
        // ticks: 300 rows then and 302 now means from 300. The bounds cover a table that has
        // become shorter or empty.
        windows_->base_bars_changed(fresh ? 1 : std::max(1, std::min(folded_base_count_, int(bars_.base_bars.count))));
    }
    folded_base_count_ = bars_.base_bars.count;

    runtime.bar_table = &bars;
    runtime.bar_table_count = bars.count;
    runtime.view_last_bar = last_bar;
    // A fresh run reads the stored base bars as they are, so that a calculator may work out the
    // windows of upcoming bars ahead; the newest row may still take a tick while the run yields.
    struct RowsReleased {
        IndicatorStores& stores;
        // Runs at each return below, after failed and stopped passes too, so the fixed rows do not
        // outlast the run.
        ~RowsReleased() { stores.release_rows(); }
    } rows_released{runtime.indicators};
    const BarTable& base = bars_.base_bars;
    if (fresh && base.count > 2) {
        runtime.indicators.fix_rows({base.row(1).data(), base.row(base.count - 1).data(), kBarColumnCount});
    } else {
        runtime.indicators.release_rows();
    }
    const int first_bar = s;
    runtime.program_rows.reset_counts();
    runtime.pass_first_bar = first_bar;
    for (run_bar = s; run_bar <= last_bar; ++run_bar) {
        // The view's last bar may lie beyond the table; the run then ends normally after the last
        // row held.
        if (run_bar > bars.count) break;
        // Has to come before begin_bar_positions(), which sets last_snapshot_bar to this bar:
        // afterwards the comparison would be true for each bar and a first pass would look like a
        // rerun.
        runtime.program_plot.begin_bar(run_bar, !(fresh && run_bar == first_bar) && run_bar == runtime.last_snapshot_bar);
        begin_bar_positions(run_bar, fresh && run_bar == first_bar);
        runtime.action_log.clear_bar(run_bar);
        runtime.debug_rows.clear_bar(run_bar);
        current_bar_date = bars(run_bar, kBarDate);
        current_bar_time = bars(run_bar, kBarTime);
        runtime.evaluated_bar = run_bar;
        runtime.evaluated_bar_date = current_bar_date;
        runtime.evaluated_bar_time = current_bar_time;
        // Read again for each bar, since the window may change the view while the loop yields.
        const RunView now = hosts.chart_view.view();
        bar_pitch = float(double(now.view_bar_unit) * double(now.view_bar_scale));
        ++bars_run;
        windows_->build(runtime.windows, period_mask, current_bar_date, current_bar_time, bars_run, program.program_period);
        // With a width of 800, a pitch of 8, a right margin of 5 and last bar 500, bar 498 lies at
        // 800 - 80 - (5 + 500 - 498 + 1) * 8 = 656, and bar 499 one pitch further right.
        bar_x = rounded(now.picture_width - 80 - double(now.view_right_margin + now.view_last_bar - run_bar + 1) * bar_pitch);

        // run_pass() has already called fail(), so nothing is left to record here.
        if (!run_pass(loop, last_bar)) return;
        end_bar_positions();

        // After the pass's first bar only the program's assignments change the texts, and each
        // records its text.
        if (run_bar < last_bar && (flags_.fresh_run || flags_.new_bar_pending))
            runtime.history.record_and_shift(runtime.variables, run_bar == first_bar ? kAllTextSlots : 0u);
        else runtime.history.record_all(runtime.variables);
        // Cleared only after the newest bar's pass; a failure before that leaves it set, and the
        // next run takes both bars again.
        if (flags_.new_bar_pending && run_bar == last_bar) flags_.new_bar_pending = false;
        loop.yield();
    }

    // A failed or stopped run returns before this line, so its fresh run is still due at the next
    // call.
    flags_.fresh_run = false;
    last_end_ = RunEnd::Normal;
    // run_in_progress is still set here, so a run() called from this notification does nothing.
    loop.run_finished();
    run_in_progress = false;
}

void StrategyRunner::bars_dropped(int display_rows, int base_rows) {
    if (display_rows > 0) {
        runtime.drop_oldest_bars(display_rows);
        // The start bar moves with its row: 120 becomes 90 after 30 dropped bars, and a bar that
        // was itself dropped becomes 1.
        sniper_start_bar = std::max(1, sniper_start_bar - display_rows);
    }
    // The period windows hold base rows: the next run folds them again from the first.
    if (base_rows > 0) folded_base_count_ = 1;
}

void StrategyRunner::restore_bar_slots(int first_bar, int last_bar) {
    // The loaded rows are not used up here, so a later run writes them again into its own range of
    // bars.
    if (!bar_slot_file_enabled || loaded_slot_rows.empty()) return;
    const BarTable& bars = bars_.display_bars;
    const int from = std::max(first_bar, 0);
    const int to = std::min(last_bar, int(bars.count));
    // The first bar of the range with each date and time.
    auto key = [](float date, float time) { return (quint64(std::bit_cast<uint32_t>(date)) << 32) | std::bit_cast<uint32_t>(time); };
    QHash<quint64, int> first_of;
    // Goes downwards because insert replaces an earlier entry: when bars 6 and 7 share a date and
    // time, 6 remains. The key holds the bits of both floats, so only exactly equal values match.
    for (int b = to; b >= from; --b) first_of.insert(key(bars(b, kBarDate), bars(b, kBarTime)), b);
    for (const SlotRow& row : loaded_slot_rows) {
        const auto found = first_of.constFind(key(row.date, row.time));
        if (found == first_of.cend()) continue;
        const int slot = rounded(row.slot);
        // Rows before the faulty one have already been written. Rows whose bar is outside the
        // range were skipped above, without a check of their slot.
        if (!runtime.bar_slots.in_range(slot, *found)) {
            last_failure_ = Error{QStringLiteral("a counter row of slot %1, outside 0 to 50").arg(row.slot)};
            return;
        }
        runtime.bar_slots.at(slot, *found) = row.value;
    }
}

bool StrategyRunner::run_pass(RunLoopHost& loop, int last_bar) {
    const PreparedProgram& p = *prepared_;
    // Made anew for each pass, so no control-flow state carries over from one bar to the next.
    FlowState flow;
    int since_yield = 0;
    auto failed = [&] {
        fail(loop, RunEnd::RunFailure,
             Error{QStringLiteral("line %1: ").arg(StrategyProgram::line_number(run_line)) + error_.message, error_.kind});
        return false;
    };
    // A stopped strategy ends the run.
    auto stopped = [&] {
        // Yields first, so that a stop requested by an event handled there is seen at once.
        loop.yield();
        if (!loop.stop_requested()) return false;
        qWarning().noquote() << "strategy run stopped in line" << StrategyProgram::line_number(run_line);
        fail(loop, RunEnd::Stopped, QStringLiteral("stopped"));
        return true;
    };
    if (!compiled_pass) {
        for (run_line = 1; run_line <= p.line_count; ++run_line) {
            const RunLine& line = p.line(run_line);
            if (line.kind == LineKind::Empty) continue;
            bool end_pass = false;
            // The control flow and the assignments, most lines, without a further call.
            const FlowStep step = flow_.step(line, flow, run_line, end_pass, error_);
            if (step == FlowStep::Failed || (step == FlowStep::Statement && !execute(line, last_bar, end_pass))) return failed();
            if (end_pass) break;
            // Lets a long pass give the window its turn and be stopped in the middle; empty lines
            // do not count.
            if (++since_yield == kLinesBetweenYields) {
                since_yield = 0;
                if (stopped()) return false;
            }
        }
        return true;
    }
    for (run_line = 1;; ++run_line) {
        // Goes through control flow and assignments by itself and comes back with a reason to
        // stop. run_line then names the line it stopped at, so the loop's increment resumes with
        // the following one.
        switch (flow_.run(compiled_, flow, run_line, since_yield, error_)) {
            case PassStop::End: return true;
            case PassStop::Failed: return failed();
            case PassStop::Yield:
                if (stopped()) return false;
                break;
            case PassStop::Statement: {
                bool end_pass = false;
                if (!execute(p.line(run_line), last_bar, end_pass)) return failed();
                // Ending the pass early counts as success: the bar's positions and history are
                // still recorded.
                if (end_pass) return true;
                if (++since_yield == kLinesBetweenYields) {
                    since_yield = 0;
                    if (stopped()) return false;
                }
                break;
            }
        }
    }
}

bool StrategyRunner::evaluate(const RunLine& line, float& value) { return flow_.evaluate(line, value, error_); }

// A line that is no control flow nor assignment. Returns false on a run-time failure (error_
// says why); sets end_pass to end the bar's pass.
bool StrategyRunner::execute(const RunLine& line, int last_bar, bool& end_pass) {
    switch (line.kind) {
        case LineKind::PriceMarker:
            // On earlier bars the arguments are not even read, so a faulty one fails the run only
            // at the newest bar.
            if (run_bar != last_bar) return true;
            return exec_trade_statement(line.tokens[0], fn::PriceMarker, run_bar, last_bar);
        case LineKind::PositionSignal: return exec_position_signal(line);
        case LineKind::PositionAction: return exec_trade_statement(line.tokens[0], fn::PositionChange, run_bar, last_bar);
        case LineKind::ActionBlock: return exec_action_block(line, last_bar, end_pass);
        case LineKind::Action: return exec_action(line, last_bar);
        case LineKind::Output: return exec_output(line, last_bar);
        case LineKind::Drawing: return exec_drawing(line, last_bar);
        case LineKind::ChartSide: return exec_chart_side(line, last_bar);
        case LineKind::Deferred:
            error_ = run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version")
                                                           .arg(code_text(line.code)));
            return false;
        // Other kinds need nothing here and count as carried out.
        default: break;
    }
    return true;
}

}  // namespace kavo
