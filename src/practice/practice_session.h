#pragma once
// One practice session: the scenario loaded from test712.asp into bars of the session's own (the
// stored bars never see them), one bar revealed per step, the end of the bars and the close.

#include "common/code_page.h"
#include "common/notifier.h"
#include "marketdata/bar_book.h"
#include "marketdata/server_page.h"
#include "practice/practice_orders.h"
#include "practice/practice_settings.h"
#include "practice/scenario_page.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace kavo {

// The main-window controls a session locks.
enum class PracticeControl : uint8_t {
    Online,          // C_online
    Reload,          // C_reload
    History,         // C_hist
    StrategyRun,     // C_prg_exec
    StrategyOpen,    // C_prg_open
    StrategyForget,  // C_prg_cancle
};

// Opt6's host options.
inline constexpr int kQuoteSourceHost1 = 4;
inline constexpr int kQuoteSourceHost2 = 5;

// What a session needs of the main window besides the orders' needs.
class PracticeSessionWindow : public PracticeWindow {
public:
    // online_mode off, Timer4 stopped, the offline picture and colour, the lamp black.
    virtual void stop_live_feed() = 0;
    virtual void set_control_enabled(PracticeControl control, bool enabled) = 0;
    // strategy_running off and the stopped picture on C_prg_exec.
    virtual void stop_strategy() = 0;
    virtual bool strategy_running() const = 0;
    virtual void run_strategy() = 0;
    // L_proc "查詢中，請稍侯...".
    virtual void show_busy_label(bool shown) = 0;
    virtual QString server_base1() const = 0;
    virtual QString server_base2() const = 0;
    // quote_source; choosing runs Opt6's Click.
    virtual int quote_source() const = 0;
    virtual void choose_quote_source(int index) = 0;
    // The chart shows these bars (redraw_all, present_chart, focus on the chart).
    virtual void show_bars(const BarBook& bars) = 0;
    virtual void clear_order_lines() = 0;  // List_ord
    // F_test_ctrl: opened on top at (105, 450); its caption.
    virtual void open_panel() = 0;
    virtual void set_panel_caption(const QString& caption) = 0;
    // practice_ended became true or false.
    virtual void practice_ended_changed(bool ended) { (void)ended; }
};

enum class ScenarioOutcome : uint8_t {
    Loaded,
    BadDate,    // practice_date is no ROC date
    NoReply,    // neither host gave a bar
    TooFew,     // no more bars than the bars to trade
    TooLong,    // more cells than the cell list holds
    Malformed,  // cells that do not make whole bars
};

// test712.asp's address on a base; nothing when the date does not read.
std::optional<QString> scenario_address(const QString& base, const PracticeSettings& settings);

// The rules the orders obey, from the settings.
PracticeOrderRules order_rules_of(const PracticeSettings& settings);

class PracticeSession {
public:
    PracticeSession(PracticeSessionWindow& window, Notifier& notifier, const SessionTimes& sessions,
                    const PeriodSteps& steps, RunnerFlags& runner);
    ~PracticeSession();
    PracticeSession(const PracticeSession&) = delete;
    PracticeSession& operator=(const PracticeSession&) = delete;

    // The scenario's bars: base_bars.count is base_bar_count.
    BarBook& bars() { return book_; }
    const BarBook& bars() const { return book_; }
    PracticeOrders& orders() { return orders_; }
    ServerPageClient& client() { return client_; }
    // The replies' text encoding: the installation's code page.
    CodePage code_page = CodePage::big5();

    bool practice_mode() const { return practice_mode_; }
    bool practice_ended() const { return practice_ended_; }
    int bar_total() const { return bar_total_; }
    int bars_left() const { return bar_total_ - book_.base_bars.count; }

    // test2 and 交易訓練系統 after its dialog: practice mode, empty order lines and preset
    // orders, then the load.
    ScenarioOutcome start(const PracticeSettings& settings);
    // load_test_data. A preview shows every bar and opens no panel. A refused scenario says why
    // and releases what it locked; the session's bars stay as they were.
    ScenarioOutcome load(const PracticeSettings& settings, bool preview = false);

    // test_start: no trades, then the first step.
    void start_trading();
    // C_skip_Click: the next bar, or the end steps after the last one. A step asked for while an
    // order lets events run follows once the order is done.
    void step();
    // The panel's closing: the flatten or the quit report, the controls back, then end_test.
    void close_panel();
    // The panel has made its closing order itself: the controls back, then end_test.
    void panel_closed();
    // end_test.
    void end();

private:
    class Orders;
    enum class HostAnswer : uint8_t { Bars, Nothing, Refused };
    struct Fetched {
        HostAnswer answer = HostAnswer::Nothing;
        QList<ScenarioBar> bars;
        ScenarioOutcome refusal = ScenarioOutcome::NoReply;
        QString message;
    };

    Fetched fetch(const QString& base);
    void refuse(const QString& message);
    void release(bool all);
    void rebuild();
    void run_step();
    void run_pending();
    void end_steps();
    void set_ended(bool ended);

    PracticeSessionWindow& window_;
    Notifier& notifier_;
    BarBook book_;
    std::unique_ptr<Orders> adapter_;
    PracticeOrders orders_;
    ServerPageClient client_;
    PracticeSettings settings_;
    QObject context_;
    bool practice_mode_ = false;
    bool practice_ended_ = false;
    int bar_total_ = 0;
    int pending_steps_ = 0;
};

}  // namespace kavo
