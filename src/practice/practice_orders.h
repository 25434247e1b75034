#pragma once
// The orders of a practice session and their results: market orders at the newest shown bar's
// close, preset orders that a later bar fills, flattens, the position limit and the end of
// trading; the realised points replay the trades, closing the newest contracts first.

#include "common/notifier.h"
#include "common/result.h"
#include "marketdata/bar_book.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kavo {

inline constexpr int kPresetOrderCapacity = 200;
// Open contracts on one side; only one side is ever open, so it bounds the position too.
inline constexpr int kOpenContractCapacity = 200;

// The rules of the session's settings that its orders obey.
struct PracticeOrderRules {
    bool end_on = false;
    int end_time = 0;  // hhmm
    bool max_on = false;
    int max_lots = 0;
    float fee_points = 0;  // per closed contract; the session makes it 0 when the fee is off
    bool hide_dates = false;
};

struct PresetOrder {
    float price = 0;  // positive buys at it, negative sells at its absolute value
    float lots = 0;
    QString text;
};

// The replay of a trade list.
struct PracticeResult {
    float points = 0;  // realised, after fees
    int position = 0;
    std::vector<float> longs;   // entry prices of the open contracts, oldest first
    std::vector<float> shorts;
};
PracticeResult practice_result(const QList<PracticeTrade>& trades, float fee_points);

// Lst_test: a line per open contract, longs first, each against `close`.
QStringList open_contract_lines(const PracticeResult& result, float close);

inline constexpr uint32_t kGainRgb = 0xFF0000;
inline constexpr uint32_t kEvenRgb = 0x000000;
inline constexpr uint32_t kLossRgb = 0x008000;
uint32_t points_rgb(float points);

// The panel's texts. The labels are the record: the limit, the flatten and the reports read
// the position and the points back from them.
struct PracticePanel {
    QString points = QStringLiteral("0");  // L_perm
    uint32_t points_colour = kEvenRgb;
    QString position = QStringLiteral("0");  // L_pos
    QStringList open_contracts;              // Lst_test
    QStringList preset_orders;               // Lst_agn
};

// The panel's preset entry boxes: T_agn's price and T_agnn's contracts.
Result<float> preset_price_of(const QString& text);
Result<int> preset_lots_of(const QString& text);
QString preset_order_text(float price, int lots);

// One order as the examination reports it.
struct PracticeOrderReport {
    QString op;  // "B", "BO", "S", "SO", "Z", "X"
    int bar = 0;  // row of base_bars
    float date = 0;
    float time = 0;
    float price = 0;
    int lots = 0;
    float points = 0;  // realised after the order
    QString position;  // as the panel shows it after the order
};

// What the orders need of the main window.
class PracticeWindow {
public:
    virtual ~PracticeWindow() = default;
    // Rebuilds the display bars and redraws the chart with the trades' marks.
    virtual void redraw_practice() = 0;
    // A line at the end of List_ord.
    virtual void add_order_line(const QString& line) = 0;
    // The panel shows PracticeOrders::panel() again.
    virtual void panel_changed() = 0;
    virtual void process_events() {}
    virtual bool exam_running() const { return false; }
    virtual void queue_report(const PracticeOrderReport& report) { (void)report; }
};

enum class OrderOutcome : uint8_t {
    Done,
    Busy,          // another order is under way
    NoBar,         // no bar is shown
    BadQuantity,   // fewer than 1 contract
    AfterEnd,      // past the end of trading
    OverLimit,     // the position limit leaves less than 1 contract
    Flat,          // a flatten with no position
    ListFull,      // the session's trade list is full
};

class PracticeOrders {
public:
    PracticeOrders(BarBook& bars, PracticeWindow& window, Notifier& notifier);

    PracticeOrderRules rules;
    QList<PresetOrder> presets;  // PresetOrderList

    const PracticePanel& panel() const { return panel_; }
    QList<PracticeTrade>& trades() { return bars_.practice_trades; }
    // An order is letting events run: a step has to wait for it, so that the trade, its line and
    // its report name one bar.
    bool busy() const { return busy_; }

    // A session begins: no preset orders. Trading begins: no trades.
    void start_session();
    void start_trading();
    // The panel opens: black "0" points and position, empty lists.
    void reset_panel();

    // `price` 0 is the newest bar's close. `lots` takes the quantity the position limit cut it to.
    OrderOutcome test_buy(int& lots, float price = 0);
    OrderOutcome test_sell(int& lots, float price = 0);
    OrderOutcome test_zero();  // everything closed
    void test_quit();          // only reports, in an examination

    // A preset order in, and out by its 1-based index.
    OrderOutcome agn_sent(float price, int lots);
    void agn_del(int index);

    // The step has revealed a bar: the flatten at the end time, then the preset orders whose
    // price the bar reached, in list order. An order is removed even when its fill is refused.
    // Nothing happens while busy(); the step shows the results against the new close itself.
    void bar_revealed();

    // The panel follows the trades, against the newest bar's close.
    void show_practice_pnl();

private:
    struct Bar {
        int row;
        float date, time, close, high, low;
    };
    enum class Side { Buy, Sell };

    bool current_bar(Bar& bar) const;
    int shown_position() const;
    float shown_points() const;
    bool after_end(const Bar& bar, bool flatten) const;
    OrderOutcome trade(Side side, int& lots, float price);
    OrderOutcome do_flatten();
    void record(const Bar& bar, float lots, float price, const QString& order_text, const QString& op, int report_lots);
    void list_preset_orders();

    BarBook& bars_;
    PracticeWindow& window_;
    Notifier& notifier_;
    PracticePanel panel_;
    bool busy_ = false;
};

}  // namespace kavo
