/*
 * Runs a strategy program over stored bars, either as a back-test that trades on paper or as an
 * evaluation that writes signal rows and debug lines. The engine keeps the program, the bars and
 * the runtime between calls; each call makes a Run, whose go() reads and checks the program, loads
 * bars if asked, then passes over the program's lines once per bar in ascending order. Position
 * statements report back to the Run as PositionOutlet, which turns closes into trade rows. The
 * rows are started after the checks, finished at a normal end or a stop, and abandoned on a fault.
 */
#include "backtest/backtest_run.h"

#include "common/basic_number.h"
#include "platform/item_file.h"
#include "strategy/eval/expression.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/line_check.h"
#include "strategy/program/program_file.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/payload_items.h"
#include "strategy/runner/cell_statements.h"
#include "strategy/runner/line_flow.h"
#include "strategy/runner/period_window_builder.h"
#include "strategy/runner/position_statements.h"
#include "strategy/runner/run_program.h"
#include "strategy/runner/statement_arguments.h"
#include "strategy/runtime/run_error.h"

#include <QFile>

namespace kavo {

namespace {

constexpr int kUnrunTailBars = 5;  // the back-test leaves the newest five bars unrun
const QString kDebugFile = QStringLiteral("Debug_perform.txt");

// The text "0850" becomes 850; the latest possible start, 1340, fits int16_t. Each list from
// period 3 on gets a closing 0, while entries 0 to 2 stay empty.
BacktestPeriodStarts window_starts(const std::array<QStringList, 12>& starts) {
    BacktestPeriodStarts out;
    for (int p = 3; p <= kLastPeriod; ++p) {
        for (const QString& t : starts[size_t(p)]) out[size_t(p)].push_back(int16_t(t.toInt()));
        out[size_t(p)].push_back(0);
    }
    return out;
}

}  // namespace

// Built at the first call and shared by later ones; the index is the period number. Period 7 steps
// by 60 minutes from 08:50 and gives 0850, 0950, 1050, 1150 and 1250, since 13:50 lies past kLast.
// Period 11 steps by 300 and gives 0850 alone.
const std::array<QStringList, 12>& backtest_period_starts() {
    static const std::array<QStringList, 12> starts = [] {
        constexpr int kMinutes[] = {0, 0, 5, 10, 15, 20, 30, 60, 90, 120, 150, 300};
        constexpr int kFirst = 8 * 60 + 50;  // the five-minute bar ending 08:50 opens every period
        constexpr int kLast = 13 * 60 + 40;  // the session's last five-minute bar ends 13:45
        std::array<QStringList, 12> s;
        // Starting at 3 leaves the lower entries empty; the zero steps at 0 and 1 would keep the
        // inner loop from ending.
        for (int p = 3; p <= 11; ++p) {
            for (int m = kFirst; m <= kLast; m += kMinutes[p])
                s[size_t(p)].append(QStringLiteral("%1%2").arg(m / 60, 2, 10, QChar(u'0')).arg(m % 60, 2, 10, QChar(u'0')));
        }
        return s;
    }();
    return starts;
}

// One run's state; everything it writes lives in the engine or goes to the rows.
class BacktestEngine::Run : public PositionOutlet {
public:
    Run(BacktestEngine& engine, BacktestHost& host, const BacktestRequest& request, TradeRows& rows)
        : e_(engine), rt_(engine.runtime), host_(host), request_(request), rows_(rows) {}
    // The window views point into the period bars this run built: they go with it, so that the
    // runtime never holds a view of freed bars, and nothing computed over them is reused.
    ~Run() override {
        // The index goes back to the engine before the builder is destroyed, and only if it was
        // made over the shared bars, as it would not fit others. A run that ended before its bars
        // were chosen has no builder yet.
        if (windows_ && bars_ == e_.shared_bars) e_.shared_rows_ = windows_->take_row_index();
        rt_.windows.minute.fill(WindowView{});
        rt_.windows.long_windows.fill(WindowView{});
        ++rt_.windows.generation;
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    BacktestOutcome go(db::Database* history);

    // PositionOutlet: refusals are message boxes unless silenced; a close writes a trade row.
    void refused(const QString& text) override {
        if (!request_.quiet_trade_messages) host_.message(text, {});
    }
    Status closed(const PositionEntry& entry, float quantity, float price, int side, const PositionBar& bar) override {
        BacktestTrade row;
        row.seq = ++sequence_;
        row.kind = int16_t(side);
        row.in_date = entry.date;
        row.in_tme = entry.time;
        row.in_k = entry.bar;
        row.in_prc = entry.price;
        row.out_date = bar.date;
        row.out_tme = bar.time;
        row.out_k = bar.bar;
        row.out_prc = price;
        row.qty = quantity;
        // Bought at 100 and closed at 110 gives 10 points, sold at 100 and closed at 110 gives
        // -10; with a quantity of 2 the profit is 20 or -20. The arithmetic is done in double and
        // narrowed once at the end.
        const double points = side > 0 ? double(price) - double(entry.price) : double(entry.price) - double(price);
        row.profit = to_single(points * double(quantity));
        return write(row);
    }

private:
    bool evaluation() const { return request_.mode == BacktestMode::Evaluation; }
    QString debug_path() const { return e_.base_folder_ + u'\\' + kDebugFile; }

    // The ways out of go() lead through here, those of prepare() included. A fault can come before
    // rows_.start(), so abandon() must also work on rows that were not started. The counts reached
    // so far go out with the outcome.
    BacktestOutcome ended(BacktestEnd end, Error failure = {}) {
        if (end == BacktestEnd::RunFault) rows_.abandon();
        outcome_.end = end;
        outcome_.failure = std::move(failure);
        return outcome_;
    }
    Status write(const BacktestTrade& row) {
        if (Status added = rows_.add(row); !added) return added;
        ++outcome_.rows;
        return {};
    }

    bool prepare(BacktestOutcome& early);
    // False means the run must end: error_ then holds the fault and line_ the program line it came
    // from.
    bool run_bar(int bar);
    // The bar's pass over the lines, compiled or line by line.
    bool run_compiled();
    bool run_line_by_line();
    bool carried_out(const RunLine& line) const;
    bool statement(const RunLine& line);
    bool position_action(const RunLine& line);
    bool show(const RunLine& line);
    bool debug(const RunLine& line);
    // Returns false so that a statement can store its fault and stop the pass in one return.
    bool failed(const Error& e) {
        error_ = e;
        return false;
    }
    PositionBar position_bar() const {
        const BarTable& b = bars_->bars;
        return {bar_, bar_date_, bar_time_, BarPrices{b(bar_, kBarOpen), b(bar_, kBarHigh), b(bar_, kBarLow), b(bar_, kBarClose)}};
    }

    BacktestEngine& e_;
    StrategyRuntime& rt_;
    BacktestHost& host_;
    const BacktestRequest& request_;
    TradeRows& rows_;
    const BacktestBars* bars_ = &e_.bars;  // the bars the run reads
    // Members are initialised in the order they are declared, so the references above must stay
    // ahead of the evaluator and the flow, which are built over them.
    Evaluator evaluator_{rt_};
    LineFlow flow_{rt_, evaluator_};
    std::optional<PreparedProgram> prepared_;
    const bool compiled_pass_ = e_.compiled_pass;  // read once, for the whole run
    CompiledPass compiled_;
    std::unique_ptr<PeriodWindowBuilder> windows_;
    PeriodMask period_mask_{};
    BacktestOutcome outcome_;
    int32_t sequence_ = 0;  // the last row's seq
    int bar_ = 0;
    float bar_date_ = 0;
    float bar_time_ = 0;
    // A member rather than a loop variable, because go() names the line in the fault text after
    // the pass has returned.
    int line_ = 0;
    Error error_;
};

BacktestEngine::BacktestEngine(const DriveMapper& drives, CodePage code_page, QString base_folder)
    : drives_(drives), code_page_(std::move(code_page)), base_folder_(std::move(base_folder)) {
    runtime.drives = &drives_;
    // Copied from the member, since the parameter has already been moved from.
    runtime.code_page = code_page_;
}

// Tables of the full capacity are 2.5 MB of zeros, which every worker would write side by side
// with the first combination's load of the bars they all read.
BacktestEngine::BacktestEngine(const DriveMapper& drives, CodePage code_page, QString base_folder, const BacktestBars& shared)
    : bars{BarTable(0), BarTable(0)}, shared_bars(&shared), drives_(drives), code_page_(std::move(code_page)), base_folder_(std::move(base_folder)) {
    runtime.drives = &drives_;
    runtime.code_page = code_page_;
}

BacktestEngine::~BacktestEngine() = default;

// The Run lives for this one call. Its destructor takes the window views out of the runtime after
// the outcome has been made, while the program, bars and runtime stay in the engine.
BacktestOutcome BacktestEngine::run(BacktestHost& host, const BacktestRequest& request, db::Database* history, TradeRows& rows) {
    Run run(*this, host, request, rows);
    return run.go(history);
}

BacktestOutcome BacktestEngine::Run::go(db::Database* history) {
    // The program. A file that does not read ends the run: the previous program must not run
    // in its place.
    if (Status read = read_backtest_program_file(e_.drives_, request_.program_path, e_.code_page_, e_.program, e_.backtest_period); !read)
        return ended(BacktestEnd::Unreadable, read.failure());

    // Nothing of an earlier run stays behind.
    rt_.bar_slots.clear();
    rt_.variables.clear_values();
    rt_.history.clear();
    // Every run and every combination of a sweep draws the same random numbers.
    rt_.random.reseed();
    // debug() appends to this file, so lines of an earlier evaluation would mix with the new ones.
    // If it cannot be removed, the run ends instead.
    if (evaluation() && file_exists(e_.drives_, debug_path())) {
        auto path = e_.drives_.host_path(debug_path());
        if (!path || !QFile::remove(*path))
            return ended(BacktestEnd::RunFault, Error{QStringLiteral("%1 無法刪除").arg(debug_path())});
    }
    if (host_.progress_shown()) {
        host_.progress(QStringLiteral("初始資料處理中..."));
        host_.yield();
    }

    BacktestOutcome early;
    // Comes before the rows are started and the bars loaded, so a program that fails its checks
    // costs no load.
    if (!prepare(early)) return early;

    rt_.positions.clear();
    sequence_ = 0;
    if (Status started = rows_.start(); !started) return ended(BacktestEnd::RunFault, started.failure());
    if (request_.load_bars) {
        if (!history) return ended(BacktestEnd::RunFault, Error{QStringLiteral("沒有歷史資料庫")});
        BacktestLoadInput input;
        input.product = request_.product;
        input.period = e_.backtest_period;
        input.period_starts = backtest_period_starts();
        input.first_date = request_.first_date;
        input.last_date = request_.last_date;
        // An engine made over shared bars starts with tables of capacity 0; they grow here, when
        // it first loads bars of its own.
        if (e_.bars.bars.capacity() < input.capacity) e_.bars = BacktestBars{};
        Result<BacktestLoadReport> loaded = load_backtest_bars(*history, input, e_.bars);
        if (!loaded) return ended(BacktestEnd::RunFault, loaded.failure());
        outcome_.load = *loaded;
        host_.bars_loaded();
    }
    const std::optional<double> first_date = read_number(request_.first_date.trimmed());
    if (!first_date) return ended(BacktestEnd::RunFault, run_error(RunFault::TypeMismatch, QStringLiteral("回測起日 \"%1\" 不是數字").arg(request_.first_date)));

    // Bars loaded for this request win over the shared ones. Without a load, an engine that has no
    // shared bars reads what an earlier run left in its own tables.
    bars_ = request_.load_bars || !e_.shared_bars ? &e_.bars : e_.shared_bars;
    const BarTable& bars = bars_->bars;
    const int count = bars.count;
    // Ends at the first bar dated on or after the first date. If there is none, start becomes
    // count + 1 and no bar is run. The earlier bars stay in the table handed to the runtime.
    int start = 1;
    while (start <= count && double(bars(start, kBarDate)) < *first_date) ++start;
    outcome_.first_bar = start;
    // With 300 bars a back-test ends at bar 295 and an evaluation at bar 300. With five bars or
    // fewer the back-test's last bar is 0 or less, and the loop below does not run.
    outcome_.last_bar = evaluation() ? count : count - kUnrunTailBars;

    rt_.bar_table = &bars;
    rt_.bar_table_count = count;
    rt_.view_last_bar = count;
    rt_.run_start_bar = start;
    rt_.pass_first_bar = start;
    windows_ = std::make_unique<PeriodWindowBuilder>(bars_->base(), window_starts(backtest_period_starts()));
    windows_->base_bars_changed(1);
    // The stored bars stay as they are through the run, so that a calculator may work out the
    // windows of upcoming bars ahead; shared bars stay so from this engine's first run on, and the
    // closes' sums and the window builder's index made over them serve its later runs too.
    const bool shared = bars_ == e_.shared_bars;
    // Moved out of the engine for the length of the run; the destructor of Run puts it back.
    if (shared) windows_->use_row_index(std::move(e_.shared_rows_));
    // A guard, so that the fixed rows are released on each return below, after a stop or a fault
    // as well as at the end. The sums are kept for shared bars alone, because the engine's own
    // tables may be loaded anew.
    struct RowsReleased {
        IndicatorStores& stores;
        bool keep_sums;
        ~RowsReleased() { stores.release_rows(keep_sums); }
    } rows_released{rt_.indicators, shared};
    const BarTable& base = bars_->base();
    // Hands over the addresses of the first and last row and the row width. Tables with no row or
    // a single one are left out, which also avoids asking an empty table for row 1.
    if (base.count > 1) rt_.indicators.fix_rows({base.row(1).data(), base.row(base.count).data(), kBarColumnCount}, shared);

    for (int b = start; b <= outcome_.last_bar; ++b) {
        host_.yield();
        // Asked between bars, so a stopped run ends with whole bars, and finish() keeps the rows
        // written up to then.
        if (host_.stop_requested()) {
            host_.message(QStringLiteral("回測處理程序中止!!"), {});
            if (Status kept = rows_.finish(); !kept) return ended(BacktestEnd::RunFault, kept.failure());
            return ended(BacktestEnd::Stopped);
        }
        // The line number is put in front of the message, while the kind of the fault is passed on
        // unchanged.
        if (!run_bar(b)) {
            return ended(BacktestEnd::RunFault,
                         Error{QStringLiteral("line %1: ").arg(StrategyProgram::line_number(line_)) + error_.message, error_.kind});
        }
        ++outcome_.bars_run;
        host_.yield();
    }
    if (Status kept = rows_.finish(); !kept) return ended(BacktestEnd::RunFault, kept.failure());
    return ended(BacktestEnd::Finished);
}

// The checks before the bars, in their order; false with `early` set when the run ends there.
bool BacktestEngine::Run::prepare(BacktestOutcome& early) {
    auto stop = [&](BacktestEnd end, Error failure = {}) {
        early = ended(end, std::move(failure));
        return false;
    };
    Result<PreparedProgram> p = prepare_program(e_.program, RuntimeKind::Backtest);
    if (!p) return stop(BacktestEnd::RunFault, p.failure());
    // The complaints go to the host and do not end the run here; the tests below decide that.
    // Lines without tokens are skipped.
    for (int i = 1; i <= p->line_count; ++i) {
        const QStringList& tokens = p->lines[size_t(i)].tokens;
        if (!tokens.isEmpty()) check_line(tokens, LineChecker::BacktestRunner, i, host_);
    }
    if (p->largest_token_count < 1) {
        host_.message(QStringLiteral("無程式資料，無法執行!!"), QStringLiteral("錯誤"));
        return stop(BacktestEnd::NoProgram);
    }
    if (!p->letter_fault.isEmpty()) return stop(BacktestEnd::RunFault, run_error(RunFault::InvalidArgument, p->letter_fault));
    // Ends without a message box, unlike the other refusals here; the caller learns of it from the
    // outcome.
    if (p->uses_concentration) return stop(BacktestEnd::Refused);
    // A block fault marked as a run failure ends as a run fault with its text; another one is
    // shown in a message box and ends as a failed check.
    if (p->block_fault) {
        if (p->block_fault->run_failure) return stop(BacktestEnd::RunFault, run_error(RunFault::TypeMismatch, p->block_fault->text));
        host_.message(p->block_fault->text, p->block_fault->caption);
        return stop(BacktestEnd::FailedCheck);
    }
    // Slot 0 takes letter 3, slot 1 letter 4 and so on; the mask is handed to the window builder
    // at each bar.
    for (int s = 0; s < kMinuteSlots; ++s) period_mask_[size_t(s)] = p->letters[size_t(3 + s)];
    prepared_ = std::move(*p);
    // Compiled from the member, as p has been moved from. The filter matters: run_compiled() hands
    // statements to statement() without asking carried_out() again.
    if (compiled_pass_) compiled_.compile(*prepared_, RuntimeKind::Backtest, [this](const RunLine& line) { return carried_out(line); });
    return true;
}

bool BacktestEngine::Run::run_bar(int bar) {
    const BarTable& bars = bars_->bars;
    bar_ = bar;
    bar_date_ = bars(bar, kBarDate);
    bar_time_ = bars(bar, kBarTime);
    rt_.evaluated_bar = bar;
    rt_.evaluated_bar_date = bar_date_;
    rt_.evaluated_bar_time = bar_time_;
    if (host_.progress_shown()) {
        host_.progress(QStringLiteral("計算 ") + single_text(bar_date_) + u' ' + single_text(bar_time_));
        host_.yield();
    }
    // The fifth argument is the bar's place in this run, from 1: bars_run rises only after a bar
    // succeeds, so if the run starts at bar 41, that bar is number 1. The windows must be built
    // before the lines that read them.
    windows_->build(rt_.windows, period_mask_, bar_date_, bar_time_, outcome_.bars_run + 1, e_.backtest_period);

    if (!(compiled_pass_ ? run_compiled() : run_line_by_line())) return false;
    // Done after the pass, so that the values recorded are those the bar's lines left behind. A
    // failed bar records nothing.
    rt_.history.record_and_shift(rt_.variables);
    return true;
}

// The flow works through the compiled lines and comes back when it needs something from here; the
// loop's ++line_ then moves on to the following line. The loop has no bound of its own: it ends at
// End, at a fault or at a failing statement.
bool BacktestEngine::Run::run_compiled() {
    const PreparedProgram& p = *prepared_;
    FlowState flow;
    int since_yield = 0;
    for (line_ = 1;; ++line_) {
        switch (flow_.run(compiled_, flow, line_, since_yield, error_)) {
            case PassStop::End: return true;
            case PassStop::Failed: return false;
            // A back-test lets events run between bars only.
            case PassStop::Yield: break;
            case PassStop::Statement:
                if (!statement(p.line(line_))) return false;
                break;
        }
    }
}

// The uncompiled pass asks carried_out() at each statement, where the compiled one had that
// settled in prepare(). Both must carry out the same statements.
bool BacktestEngine::Run::run_line_by_line() {
    const PreparedProgram& p = *prepared_;
    FlowState flow;
    for (line_ = 1; line_ <= p.line_count; ++line_) {
        const RunLine& line = p.line(line_);
        if (line.kind == LineKind::Empty) continue;
        bool end_pass = false;
        switch (flow_.step(line, flow, line_, end_pass, error_)) {
            case FlowStep::Done: break;
            case FlowStep::Failed: return false;
            case FlowStep::Statement:
                if (carried_out(line) && !statement(line)) return false;
                break;
        }
        if (end_pass) break;
    }
    return true;
}

// The statements a back-test carries out, and those of an evaluation; every other one does
// nothing here.
bool BacktestEngine::Run::carried_out(const RunLine& line) const {
    switch (line.kind) {
        case LineKind::PositionSignal:
        // An evaluation therefore takes no positions, and its rows come from show() alone; file
        // and cell statements run in both modes.
        case LineKind::PositionAction: return !evaluation();
        case LineKind::Action: return is_file_or_cell_statement(line.code) || (line.code == fn::Show && evaluation());
        case LineKind::Output: return line.code == fn::Debug && evaluation();
        default: return false;
    }
}

// A statement carried_out() names.
bool BacktestEngine::Run::statement(const RunLine& line) {
    // Keep these cases in step with carried_out(): a kind allowed there but missing here would
    // count as done without doing anything.
    switch (line.kind) {
        case LineKind::PositionSignal:
            if (Status done = position_signal(rt_, line.tokens[0], position_bar(), *this); !done) return failed(done.failure());
            return true;
        case LineKind::PositionAction: return position_action(line);
        case LineKind::Action:
            if (is_file_or_cell_statement(line.code)) {
                StatementPlace place{rt_, flow_, &e_.drives_, e_.code_page_, bar_date_, bar_time_};
                return file_or_cell_statement(line, place, error_);
            }
            return show(line);
        case LineKind::Output: return debug(line);
        default: return true;
    }
}

// fn::PositionChange on paper: the action id, marks, command file and sound are the live run's.
bool BacktestEngine::Run::position_action(const RunLine& line) {
    // The quantity is resolved before the price, so if both are faulty the quantity's fault is the
    // one reported. The price may draw on the bar's own open, high, low and close.
    const auto change = split_statement_args<payload::PositionChange<QStringView>>(line.tokens[0]);
    if (!change) return failed(change.failure());
    const auto quantity = resolve_quantity(rt_, change->quantity);
    if (!quantity) return failed(quantity.failure());
    const PositionBar at = position_bar();
    const auto price = resolve_price(rt_, change->price, &at.prices);
    if (!price) return failed(price.failure());
    // Kept as a character, not a number: '1' is passed on as it stands. An option without a digit
    // from 0 to 9 ends the run with a type mismatch.
    const char16_t digit = payload::decode_numbered_option(change->action).digit.unicode();
    if (digit < u'0' || digit > u'9')
        return failed(run_error(RunFault::TypeMismatch, QStringLiteral("a sub-action %1 that is no digit").arg(change->action)));
    // Refusals and closes come back during this call through refused() and closed(), so a trade
    // row may already be written when it returns.
    if (auto acted = position_change(rt_.positions, digit, *quantity, *price, at, *this); !acted) return failed(acted.failure());
    return true;
}

// fn::Show in an evaluation: a signal row for the bar, its kind from the mark.
bool BacktestEngine::Run::show(const RunLine& line) {
    const Result<payload::ChartMark> shown = payload::decode_chart_mark(line.tokens[0]);
    // A mark that cannot be decoded is no fault: the null character leads to kind 0 below, and the
    // row is still written.
    const QChar mark = shown ? shown->mark : QChar();
    BacktestTrade row;
    row.signal = true;
    row.seq = ++sequence_;
    row.in_date = bar_date_;
    row.in_tme = bar_time_;
    row.in_k = float(bar_);
    row.kind = mark == u'▲' ? 1 : mark == u'▼' ? -1 : 0;
    row.qty = 1;
    // The signal is priced at the bar's close. The exit fields and the profit are not set, as
    // nothing is closed.
    row.in_prc = bars_->bars(bar_, kBarClose);
    if (Status written = write(row); !written) return failed(written.failure());
    return true;
}

// fn::Debug in an evaluation: "<date> <time>  <label> --> <value>" appended to Debug_perform.txt.
bool BacktestEngine::Run::debug(const RunLine& line) {
    const auto debug_list = split_statement<payload::Debug<>>(rt_, line.tokens[0]);
    if (!debug_list) return failed(debug_list.failure());
    const QString& label = debug_list->label;
    const QString value = debug_item_text(rt_.variables, debug_list->item);
    const QString text = single_text(bar_date_) + u' ' + single_text(bar_time_) + QStringLiteral("  ") + label +
                         QStringLiteral(" --> ") + value;
    // A line that cannot be appended ends the run, so a finished evaluation has written each of
    // its debug lines.
    if (Status appended = append_quoted_line(e_.drives_, debug_path(), text, e_.code_page_); !appended)
        return failed(appended.failure());
    return true;
}

}  // namespace kavo
