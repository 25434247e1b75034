/*
 * Switches a strategy on and off and loads the program it runs. Loading replaces the runner's
 * program only after the file has been read. A start sets the poll interval, reads the counter
 * file, asks for a fresh run and makes the first pass; a stop restores the interval and writes the
 * heartbeat, imported items and counters. The runner holds the running state, and the hooks
 * run_switched and pass_ended tell the owner of changes.
 */
#include "app/strategy_control.h"

#include "common/basic_number.h"
#include "common/text_file.h"

#include <QDebug>

namespace kavo {

namespace {

// 國內外商品1, 2 and 3 poll at the strategy's interval; 國內外商品4 at 20 ms.
bool polled_source(int source) { return source == 9 || source == 14 || source == 13; }
constexpr int kFastSource = 15;
constexpr int kFastInterval = 20;

}  // namespace

StrategyControl::StrategyControl(StrategyRunner& runner, const RunHosts& hosts, StrategyWindow& window,
                                 ProgramWindow& program_window, const DriveMapper& drives, const CodePage& code_page,
                                 QString base_folder)
    : runner_(runner),
      hosts_(hosts),
      window_(window),
      program_window_(program_window),
      drives_(drives),
      code_page_(code_page),
      base_folder_(std::move(base_folder)) {}

QString StrategyControl::counter_file() const {
    return base_folder_ + u'\\' + runner_.program_name() + product_code + QStringLiteral("5.dat");
}

void StrategyControl::open_click() {
    const QString path = window_.pick_program();
    if (path.isEmpty()) {
        window_.focus_chart();
        return;
    }
    // The result can be dropped: a failed load has already been shown in the window.
    load_program_file(path);
}

bool StrategyControl::load_program_file(const QString& chosen, const QString& label) {
    const QString path = with_program_extension(chosen);
    StrategyProgram program;
    // Reads into a local program, so the runner is not touched until the whole file has been read.
    if (Status read = read_program_file(drives_, path, code_page_, program, program_window_); !read) {
        // The program loaded before stays, with its label and its stores: a file that does not
        // read (a cut one among them) neither runs in its place nor leaves none.
        window_.program_unreadable(read.error());
        window_.focus_chart();
        return false;
    }
    // Without a label the path from its eleventh character is shown, 50 characters at most.
    // "c:\mirvap\" is ten long, so "c:\mirvap\abc.rda" shows as "abc.rda".
    window_.show_program_label(label.isEmpty() ? path.mid(10, 50) : label);
    runner_.load_program(std::move(program), path);
    // Stores and outputs belong to the program before, and the new one must not start on them.
    runner_.clear_stores();
    window_.hide_program_rows();
    window_.clear_program_outputs();
    window_.focus_chart();
    return true;
}

bool StrategyControl::load_sniper_program() {
    return load_program_file(base_folder_ + QStringLiteral("\\qtrd.rda"), QStringLiteral("當沖狙擊策略"));
}

bool StrategyControl::period_changed(int period) {
    if (!runner_.strategy_running || period == runner_.program.program_period) return false;
    runner_.shift_program_period(period);
    // These two only ask for the full run; the caller has to start the pass.
    runner_.flags().fresh_run = true;
    runner_.clear_bar_slots_pending = true;
    return true;
}

void StrategyControl::cancel_click() {
    runner_.program_path.clear();
    window_.show_program_label(QStringLiteral("無程式資料"));
}

void StrategyControl::exec_click() {
    // Checked before the manual order, so an armed manual order can refuse a start but not a stop.
    if (runner_.strategy_running) {
        stop();
    } else if (manual_order_armed) {
        window_.show_manual_order_refusal();
    } else {
        start();
    }
}

void StrategyControl::start() {
    if (window_.ask_normal_strategy()) {
        runner_.sniper_mode = false;
    } else {
        // Without its own program the sniper does not start: the program loaded before must not
        // run as the sniper's.
        if (!load_sniper_program()) return;
        // Set only after the load succeeded, so a sniper that cannot start leaves mode and start
        // bar as they were.
        runner_.sniper_start_bar = hosts_.chart_view.view().view_last_bar;
        runner_.sniper_mode = true;
    }
    runner_.strategy_running = true;
    window_.show_running(true);
    if (polled_source(quote_source)) {
        window_.set_feed_interval(strategy_poll_interval);
    } else if (quote_source == kFastSource) {
        // The member is set too, so that it agrees with the timer.
        strategy_poll_interval = kFastInterval;
        window_.set_feed_interval(kFastInterval);
    }
    window_.park_crosshair();
    window_.reset_parameter_rows();
    if (imports) imports->reset_for_start();
    if (runner_.bar_slot_file_enabled) {
        // Read before the pass, so its rows are there when the run begins. A failure is only
        // logged and the strategy starts without them.
        if (Status read = read_counter_file(); !read) qWarning().noquote() << "counter file:" << read.error();
    }
    runner_.ask_parameters = true;
    runner_.clear_bar_slots_pending = true;
    runner_.flags().fresh_run = true;
    // Remembered before the run, because run_in_progress says nothing afterwards about who started
    // the pass. If another pass is under way, none is started here and the requests above stay set
    // for a later one.
    const bool ran = !runner_.run_in_progress;
    if (ran) {
        runner_.run(hosts_);
        window_.paint_moving_averages();
        window_.present_chart();
    }
    // A failed first run takes the switch back. run_switched is not called then, as it was never
    // told of a start.
    if (runner_.run_failed) {
        window_.show_running(false);
        runner_.strategy_running = false;
    } else if (run_switched) {
        run_switched(true);
    }
    if (ran && pass_ended) pass_ended();
    window_.focus_chart();
}

void StrategyControl::stop() {
    runner_.strategy_running = false;
    window_.show_running(false);
    // Other sources keep their interval, since start() did not change it for them.
    if (polled_source(quote_source) || quote_source == kFastSource) window_.set_feed_interval(kDefaultPollInterval);
    if (run_switched) run_switched(false);
    if (heartbeat_alarm) {
        Result<QString> file = drives_.host_path(heartbeat_file());
        Status written = file ? write_values(*file, {FileValue::number(QStringLiteral("-1"))}, code_page_)
                              : Status(file.failure());
        // From here on a failed write is logged and the stop goes on, so one bad file does not
        // keep the others from being saved.
        if (!written) qWarning().noquote() << "heartbeat file:" << written.error();
    }
    if (imports) {
        if (Status saved = imports->stop(); !saved) qWarning().noquote() << "imported items:" << saved.error();
    }
    if (runner_.bar_slot_file_enabled) {
        // Saves up to the last bar in view; bars to the right of it are left out.
        if (Status written = write_counter_file(hosts_.chart_view.view().view_last_bar); !written)
            qWarning().noquote() << "counter file:" << written.error();
    }
    window_.focus_chart();
}

void StrategyControl::rerun() {
    const bool ran = !runner_.run_in_progress;
    // With a pass already under way the chart is only presented again, and pass_ended is left to
    // whoever started that pass.
    if (ran) runner_.run(hosts_);
    window_.present_chart();
    if (ran && pass_ended) pass_ended();
}

Status StrategyControl::write_counter_file(int last_bar) {
    const BarTable& bars = runner_.bars().display_bars;
    // The view may reach past the stored bars; the limit keeps the loop inside the table.
    last_bar = std::min(last_bar, int(bars.count));
    QList<FileValue> values;
    for (int slot = 0; slot <= kBarSlotLast; ++slot) {
        for (int bar = 1; bar <= last_bar; ++bar) {
            const float v = runner_.runtime.bar_slots.at(slot, bar);
            // Zero cells are not written, so a cell missing from the file stands for zero.
            if (v == 0) continue;
            // Four values make a row: slot, date, time, value. The bar goes in by date and time,
            // not by its number, and read_counter_file relies on this order.
            for (float item : {float(slot), bars(bar, kBarDate), bars(bar, kBarTime), v})
                values.append(FileValue::number(single_text(item)));
        }
    }
    Result<QString> file = drives_.host_path(counter_file());
    if (!file) return file.failure();
    return write_values(*file, values, code_page_);
}

Status StrategyControl::read_counter_file() {
    // Emptied first, so a missing file or any failure below leaves no rows of an earlier start.
    runner_.loaded_slot_rows.clear();
    Result<QString> file = drives_.host_path(counter_file());
    if (!file) return file.failure();
    if (!file_exists(*file)) return {};
    Result<QStringList> items = read_values(*file, code_page_);
    if (!items) return items.failure();
    std::vector<SlotRow> rows;
    // Takes whole groups of four only: of nine values, two rows are read and the ninth is ignored.
    for (qsizetype i = 0; i + 3 < items->size(); i += 4) {
        float v[4];
        for (int k = 0; k < 4; ++k) {
            const auto number = read_number((*items)[i + k]);
            // Positions in the message count from 1: the third value of the second row, i = 4 and
            // k = 2, is value 7.
            if (!number) return fail(QStringLiteral("%1: value %2 is no number").arg(counter_file()).arg(i + k + 1));
            v[k] = to_single(*number);
        }
        rows.push_back({v[0], v[1], v[2], v[3]});
    }
    // Handed over only when every value was a number, so the runner never gets part of a file.
    runner_.loaded_slot_rows = std::move(rows);
    return {};
}

}  // namespace kavo
