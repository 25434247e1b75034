/*
 * Runs a practice session: it loads a scenario of bars from a host, shows the first part and
 * reveals the rest one by one while orders trade on them. load() puts the whole scenario into
 * base_bars but sets its count short; each step raises the count until it reaches bar_total_. The
 * orders work through an adapter that redraws the session's own bars and hands everything else to
 * the window. start() has to load a scenario before start_trading() takes the first step. Closing
 * the panel ends the session, whether or not bars are left.
 */
#include "practice/practice_session.h"

#include "common/basic_number.h"
#include "common/roc_date.h"
#include "marketdata/table_cells.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

namespace kavo {

namespace {

constexpr int kBarCells = 8;
constexpr int kHeadingWidth = 6;

const QString kScenarioNoReplyMessage = QStringLiteral("兩台主機皆未傳回交易訓練資料，請稍後再試!!");
const QString kScenarioDateMessage = QStringLiteral("交易訓練日期錯誤，無法載入資料!!");

// Text that gives no whole number counts as 0, so an unreadable position reads as flat.
int whole_of(const QString& text) { return to_int32(read_number(text).value_or(0)).value_or(0); }

}  // namespace

// The orders redraw the session's own bars; everything else goes to the window.
class PracticeSession::Orders : public PracticeWindow {
public:
    explicit Orders(PracticeSession& session) : session_(session) {}
    void redraw_practice() override {
        // The display bars are rebuilt first, because the window is then handed the book to draw.
        session_.rebuild();
        session_.window_.show_bars(session_.book_);
    }
    void add_order_line(const QString& line) override { session_.window_.add_order_line(line); }
    void panel_changed() override { session_.window_.panel_changed(); }
    void process_events() override { session_.window_.process_events(); }
    bool exam_running() const override { return session_.window_.exam_running(); }
    void queue_report(const PracticeOrderReport& report) override { session_.window_.queue_report(report); }

private:
    // The session owns this adapter through adapter_, so the reference stays valid for the
    // adapter's life.
    PracticeSession& session_;
};

// Table rows start at 1, so bars[0] goes to row 1. The caller has to check the capacity first and
// set the table's count afterwards.
void place_scenario_bars(const QList<ScenarioBar>& bars, BarTable& table) {
    for (int i = 0; i < int(bars.size()); ++i) {
        const ScenarioBar& b = bars[i];
        BarTable::Row& row = table.row(i + 1);
        row[kBarDate] = b.date;
        row[kBarOpen] = b.open;
        row[kBarHigh] = b.high;
        row[kBarLow] = b.low;
        row[kBarClose] = b.close;
        row[kBarChange] = b.change;
        row[kBarTime] = b.time;
        row[kBarVolume] = b.volume;
    }
}

// Reads the cells in groups of eight, one bar each. A short group at the end is ignored: 19 cells
// give two groups and leave three unread. One bad cell refuses the whole scenario, so no bar is
// silently left out of the middle.
Result<QList<ScenarioBar>> scenario_bars(const QStringList& cells) {
    QList<ScenarioBar> bars;
    for (qsizetype g = 0; g + kBarCells <= cells.size(); g += kBarCells) {
        // A group whose first cell has fewer than six characters is skipped as no bar, before its
        // other cells have to be numbers.
        if (cells[g].size() < kHeadingWidth) continue;
        // Kept but not tested until the numbers are read, so a group with both a bad number and a
        // bad date reports the number.
        const std::optional<int> date = roc_date_from_text(cells[g]);
        float v[kBarCells - 1];
        for (int i = 1; i < kBarCells; ++i) {
            const std::optional<double> n = read_number(cells[g + i]);
            const std::optional<float> s = n ? checked_single(*n) : std::nullopt;
            // The message counts cells from 1: the third cell of the second group has g 8 and i 2,
            // and is named as cell 11.
            if (!s) return fail(QStringLiteral("交易訓練資料第 %1 格「%2」不是數字，無法載入!!").arg(g + i + 1).arg(cells[g + i]),
                                ErrorKind::TypeMismatch);
            // The date is not in v, so everything shifts down by one: v[0] is the time and v[6]
            // the volume.
            v[i - 1] = *s;
        }
        if (!date) return fail(QStringLiteral("交易訓練資料第 %1 格「%2」不是日期，無法載入!!").arg(g + 1).arg(cells[g]),
                               ErrorKind::TypeMismatch);
        // Cells: date, time, open, high, low, close, change, volume.
        bars.append({float(*date), v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
    }
    return bars;
}

// Gives nothing when the date cannot be read or written back as text, which load() also uses as
// its date check.
std::optional<QString> scenario_address(const QString& base, const PracticeSettings& s) {
    const std::optional<int> date = roc_date_from_text(s.practice_date);
    const std::optional<QString> dte = date ? roc_date_text(*date) : std::nullopt;
    if (!dte) return std::nullopt;
    return page_address(base + QStringLiteral("test712.asp"),
                        {{QStringLiteral("dte"), *dte},
                         {QStringLiteral("tme"), s.practice_time},
                         {QStringLiteral("prod"), s.practice_prod},
                         {QStringLiteral("len"), QString::number(s.practice_trade_bars)},
                         {QStringLiteral("pre"), QString::number(s.practice_pre_bars)}});
}

PracticeOrderRules order_rules_of(const PracticeSettings& s) {
    PracticeOrderRules r;
    r.end_on = s.practice_end_on;
    r.end_time = whole_of(s.practice_end_time);
    r.max_on = s.practice_max_on;
    r.max_lots = s.practice_max_lots;
    r.fee_points = s.practice_fee_on ? float(s.practice_fee_points) : 0.0f;
    r.hide_dates = s.practice_hide_dates;
    return r;
}

// Members are initialised in the order the class declares them, so book_ and adapter_ have to
// stand before orders_, which is built on both. The adapter gets a session that is still being
// built, which works because its constructor only keeps the reference.
PracticeSession::PracticeSession(PracticeSessionWindow& window, Notifier& notifier, const SessionTimes& sessions,
                                 const PeriodSteps& steps, RunnerFlags& runner)
    : window_(window),
      notifier_(notifier),
      book_(sessions, steps, runner),
      adapter_(std::make_unique<Orders>(*this)),
      orders_(book_, *adapter_, notifier) {}

// Defined here because the nested Orders is a complete type only from this point on, and
// destroying an owned object needs that.
PracticeSession::~PracticeSession() = default;

// The order lines and preset orders are cleared before the load, so they are gone even when it is
// refused. In that case refuse() switches practice_mode_ off again.
ScenarioOutcome PracticeSession::start(const PracticeSettings& settings) {
    practice_mode_ = true;
    window_.clear_order_lines();
    orders_.start_session();
    return load(settings);
}

// Decodes the reply, splits it into cells and reads the bars. A failing stage returns Refused with
// its outcome and message; a missing address, reply or bars returns the untouched default. load()
// needs the difference to decide which host's result to report.
PracticeSession::Fetched PracticeSession::fetch(const QString& base) {
    Fetched got;
    const std::optional<QString> address = scenario_address(base, settings_);
    if (!address) return got;
    const Result<QByteArray> reply = client_.get(*address);
    if (!reply) return got;  // a failed request shows nothing: it brought no bars
    const Result<QString> text = code_page.decode(*reply);
    if (!text) {
        got.answer = HostAnswer::Refused;
        got.refusal = ScenarioOutcome::Malformed;
        got.message = QStringLiteral("交易訓練資料含有無法辨識的字元，無法載入!!");
        return got;
    }
    const Result<QStringList> cells = read_table_cells(*text, kScenarioCellCapacity);
    if (!cells) {
        got.answer = HostAnswer::Refused;
        got.refusal = ScenarioOutcome::TooLong;
        got.message = QStringLiteral("交易訓練資料超過 %1 格，無法載入!!").arg(kScenarioCellCapacity);
        return got;
    }
    Result<QList<ScenarioBar>> bars = scenario_bars(*cells);
    if (!bars) {
        got.answer = HostAnswer::Refused;
        got.refusal = ScenarioOutcome::Malformed;
        got.message = bars.error();
        return got;
    }
    // A reply without a single bar, such as headings alone, is treated like no reply and carries
    // no message of its own.
    if (bars->isEmpty()) return got;
    got.answer = HostAnswer::Bars;
    got.bars = std::move(*bars);
    return got;
}

ScenarioOutcome PracticeSession::load(const PracticeSettings& settings, bool preview) {
    // Stored first, because fetch() builds its address from settings_ and release() reads it to
    // decide which controls to give back, even after a refusal.
    settings_ = settings;
    orders_.rules = order_rules_of(settings);

    window_.stop_live_feed();
    window_.show_busy_label(true);
    window_.set_control_enabled(PracticeControl::Online, false);
    window_.set_control_enabled(PracticeControl::Reload, false);
    window_.set_control_enabled(PracticeControl::History, false);
    // The strategy controls are switched off only under this setting, and release() tests the same
    // one before switching them on again.
    if (!settings.practice_strategy_allowed) {
        window_.set_control_enabled(PracticeControl::StrategyRun, false);
        window_.stop_strategy();
        window_.set_control_enabled(PracticeControl::StrategyOpen, false);
        window_.set_control_enabled(PracticeControl::StrategyForget, false);
    }
    // Lets the window show the busy label and the disabled controls before the requests start.
    window_.process_events();

    // Built only to test the date; the address is thrown away and no host is asked.
    if (!scenario_address(QString(), settings)) {
        refuse(kScenarioDateMessage);
        return ScenarioOutcome::BadDate;
    }

    const int source = window_.quote_source();
    Fetched got = fetch(source == kQuoteSourceHost1 ? window_.server_base1() : window_.server_base2());
    // The other host is tried after a refusal as well as after no answer. The quote source moves
    // along with it from host 1 to 2 or from 2 to 1; any other source starts at host 2, falls back
    // to host 1 and keeps its setting.
    if (got.answer != HostAnswer::Bars) {
        QString base;
        if (source == kQuoteSourceHost1) {
            window_.choose_quote_source(kQuoteSourceHost2);
            window_.process_events();
            base = window_.server_base2();
        } else {
            if (source == kQuoteSourceHost2) {
                window_.choose_quote_source(kQuoteSourceHost1);
                window_.process_events();
            }
            base = window_.server_base1();
        }
        Fetched second = fetch(base);
        // A refusal of the first host is told when the second brings nothing either.
        if (second.answer != HostAnswer::Nothing || got.answer == HostAnswer::Nothing) got = std::move(second);
    }

    if (got.answer == HostAnswer::Refused) {
        refuse(got.message);
        return got.refusal;
    }
    const int n = int(got.bars.size());
    if (n == 0) {
        refuse(kScenarioNoReplyMessage);
        return ScenarioOutcome::NoReply;
    }
    // Has to precede place_scenario_bars(), which writes one row per bar without checking.
    if (n > book_.base_bars.capacity()) {
        refuse(QStringLiteral("交易訓練資料超過 %1 根K線，無法載入!!").arg(book_.base_bars.capacity()));
        return ScenarioOutcome::TooLong;
    }
    // At least one bar must be on show before trading: 60 bars with 60 to trade are refused, 61
    // leave one. A preview shows them all and needs no such rest.
    if (!preview && n <= settings.practice_trade_bars) {
        refuse(QStringLiteral("交易訓練資料只有 %1 根K線，不足訓練的 %2 根，請改選日期或時間!!")
                                            .arg(n)
                                            .arg(settings.practice_trade_bars));
        return ScenarioOutcome::TooFew;
    }

    // The bars and trades of the book are replaced only after every check, so a refused load
    // leaves the former ones in place.
    place_scenario_bars(got.bars, book_.base_bars);
    bar_total_ = n;
    // With 100 bars and 30 to trade the count is 70; rows 71 to 100 are already filled and wait
    // for run_step() to count them in.
    book_.base_bars.count = int16_t(preview ? n : n - settings.practice_trade_bars);
    book_.practice_trades.clear();

    rebuild();
    window_.show_busy_label(false);
    window_.show_bars(book_);
    if (!preview) {
        set_ended(false);
        orders_.reset_panel();
        window_.open_panel();
    }
    return ScenarioOutcome::Loaded;
}

void PracticeSession::refuse(const QString& message) {
    window_.show_busy_label(false);
    release(true);
    practice_mode_ = false;
    // Told last, when the busy label is gone, the controls are back and practice mode is off.
    notifier_.message(message);
}

// Gives back what load() switched off. With `all` false, opening and forgetting a strategy stay
// disabled: end_steps() uses that while the panel is still open, and panel_closed() releases the
// rest.
void PracticeSession::release(bool all) {
    window_.set_control_enabled(PracticeControl::Online, true);
    window_.set_control_enabled(PracticeControl::Reload, true);
    window_.set_control_enabled(PracticeControl::History, true);
    if (settings_.practice_strategy_allowed) return;
    window_.set_control_enabled(PracticeControl::StrategyRun, true);
    if (!all) return;
    window_.set_control_enabled(PracticeControl::StrategyOpen, true);
    window_.set_control_enabled(PracticeControl::StrategyForget, true);
}

void PracticeSession::rebuild() {
    (void)book_.build_display_bars();
    book_.build_day_index();
}

// Reveals the first trading bar at once, so in a load of 100 bars with 30 to trade the count goes
// from 70 to 71.
void PracticeSession::start_trading() {
    orders_.start_trading();
    step();
}

// While an order is under way the step is only counted. The first one counted starts the timer and
// later ones just raise pending_steps_, so a single timer chain serves them all and no step is
// lost.
void PracticeSession::step() {
    if (orders_.busy()) {
        // The order under way finishes first, so its trade, line and report name its own bar.
        if (++pending_steps_ == 1) QTimer::singleShot(1, &context_, [this] { run_pending(); });
        return;
    }
    run_step();
}

void PracticeSession::run_pending() {
    if (orders_.busy()) {
        // Looks again a millisecond later until the order is done. context_ is the timer's
        // receiver, so the call is dropped once context_ is destroyed.
        QTimer::singleShot(1, &context_, [this] { run_pending(); });
        return;
    }
    while (pending_steps_ > 0 && !orders_.busy()) {
        // Counted down before the step runs, because run_step() lets events in and a nested
        // run_pending() must not take the same step again.
        --pending_steps_;
        run_step();
    }
}

void PracticeSession::run_step() {
    // The last bar stays open for trading until one more step is asked for: with 100 bars, the
    // step taken at count 100 ends the stepping and reveals nothing.
    if (book_.base_bars.count >= bar_total_) {
        end_steps();
        return;
    }
    ++book_.base_bars.count;
    rebuild();
    // The window takes the new bar first: a running strategy's pass reads the chart's bars.
    window_.show_bars(book_);
    if (window_.strategy_running()) window_.run_strategy();
    // Comes after the strategy's call, so the flatten at the end time and the preset fills are
    // worked out on what the strategy has left.
    orders_.bar_revealed();
    window_.set_panel_caption(QStringLiteral("交易訓練控制面板 (尚餘 ") + QString::number(bars_left()) +
                              QStringLiteral(" 根五分K線)"));
    window_.process_events();
    // Last, so the panel also takes in fills of this bar and orders given while the events ran.
    orders_.show_practice_pnl();
}

// Closes any open position on the last bar and ends practice mode. The panel stays open and
// set_ended() is left to end(), which follows when the panel closes.
void PracticeSession::end_steps() {
    if (whole_of(orders_.panel().position) != 0) orders_.test_zero();
    release(false);
    practice_mode_ = false;
    // Redrawn after practice_mode_ is cleared, so the window draws these bars with practice
    // already off.
    if (settings_.practice_hide_dates) window_.show_bars(book_);
}

// Exactly one of the two calls runs: a flat position is reported as quit, an open one is
// flattened. After end_steps() has flattened, closing takes the first path.
void PracticeSession::close_panel() {
    if (whole_of(orders_.panel().position) == 0) {
        orders_.test_quit();
    } else {
        orders_.test_zero();
    }
    panel_closed();
}

void PracticeSession::panel_closed() {
    release(true);
    window_.process_events();
    end();
}

// The count is left alone, so bars not yet revealed stay out of the final chart.
void PracticeSession::end() {
    practice_mode_ = false;
    window_.clear_order_lines();
    rebuild();
    window_.show_bars(book_);
    set_ended(true);
}

void PracticeSession::set_ended(bool ended) {
    // Set before the window is told, so a window that asks back during the call gets the new
    // state.
    practice_ended_ = ended;
    window_.practice_ended_changed(ended);
}

}  // namespace kavo
