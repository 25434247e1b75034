/*
 * Runs the practice trading: it turns orders into signed trades on the newest bar and works out
 * position and points by replaying the whole trade list. Market orders, flattening and preset
 * orders that a new bar reaches all end in record, which appends the trade, refreshes the panel
 * and, during an examination, queues a report. The panel's texts are themselves state: the
 * position and points that the next order is checked against are read back from them. One busy
 * flag covers test_buy, test_sell, test_zero and bar_revealed, so none of them starts inside
 * another.
 */
#include "practice/practice_orders.h"

#include "common/basic_number.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kavo {

namespace {

const QString kBadLots = QStringLiteral("委託口數錯誤!!");

// Where to_int32 gives no value, the sign picks the nearest 32-bit limit, so a huge lot count or
// time still compares the right way.
int whole(double v) { return to_int32(v).value_or(v < 0 ? INT32_MIN : INT32_MAX); }

// Zero gets a plus too; below zero single_text brings the minus itself.
QString signed_text(float d) { return (d >= 0 ? QStringLiteral("+") : QString()) + single_text(d); }

// Each closed contract adds its gain less the fee, rounded to a single as the points are kept.
// A partial close takes the newest contracts, newest first; a whole side goes oldest first.
template <class Gain>
void close_newest(std::vector<float>& open, std::size_t count, float fee, float& points, Gain gain) {
    for (std::size_t i = 0; i < count && !open.empty(); ++i) {
        points = to_single(double(points) + (gain(open.back()) - fee));
        open.pop_back();
    }
}
template <class Gain>
void close_all(std::vector<float>& open, float fee, float& points, Gain gain) {
    for (float entry : open) points = to_single(double(points) + (gain(entry) - fee));
    open.clear();
}

}  // namespace

// Replays the trades from the first: lots above 0 buy, below 0 sell, and exactly 0 closes
// everything. An order closes the opposite side before it opens anything, so longs and shorts are
// never both held. With a fee of 1, buying 1 at 100 and selling 1 at 103 gives 103 - 100 - 1 = 2
// points.
PracticeResult practice_result(const QList<PracticeTrade>& trades, float fee_points) {
    PracticeResult r;
    const double fee = fee_points;
    for (const PracticeTrade& t : trades) {
        const int a = whole(t.lots);
        const double x = t.price;
        auto long_gain = [x](float entry) { return x - entry; };
        auto short_gain = [x](float entry) { return entry - x; };
        // New contracts go to the back, which is where close_newest takes from.
        auto open = [&](std::vector<float>& side, int n) { side.insert(side.end(), std::size_t(n), t.price); };
        if (a > 0) {
            const int k = int(r.shorts.size());
            if (a < k) {
                close_newest(r.shorts, std::size_t(a), float(fee), r.points, short_gain);
            } else {
                close_all(r.shorts, float(fee), r.points, short_gain);
                // What is left after closing turns the position round: buying 5 against 3 shorts
                // closes those 3 and opens 2 longs. With equal numbers this opens none.
                open(r.longs, a - k);
            }
        } else if (a < 0) {
            const int q = -a;
            const int j = int(r.longs.size());
            if (q < j) {
                close_newest(r.longs, std::size_t(q), float(fee), r.points, long_gain);
            } else {
                close_all(r.longs, float(fee), r.points, long_gain);
                open(r.shorts, q - j);
            }
        } else {
            close_all(r.longs, float(fee), r.points, long_gain);
            close_all(r.shorts, float(fee), r.points, short_gain);
        }
    }
    // Signed: longs count up, shorts down. One side being empty makes a single number enough.
    r.position = r.longs.empty() ? -int(r.shorts.size()) : int(r.longs.size());
    return r;
}

// The open gain of each contract at `close`, before any fee: with a close of 103, a long from 100
// shows +3 and a short from 100 shows -3.
QStringList open_contract_lines(const PracticeResult& result, float close) {
    QStringList lines;
    for (float entry : result.longs) {
        lines << QStringLiteral("多單 ") + single_text(entry) + QStringLiteral("  ( ") +
                     signed_text(to_single(double(close) - entry)) + QStringLiteral(" )");
    }
    for (float entry : result.shorts) {
        lines << QStringLiteral("空單 ") + single_text(entry) + QStringLiteral("  ( ") +
                     signed_text(to_single(double(entry) - close)) + QStringLiteral(" )");
    }
    return lines;
}

uint32_t points_rgb(float points) { return points > 0 ? kGainRgb : points < 0 ? kLossRgb : kEvenRgb; }

// A negative price passes, because the sign carries the side of a preset order.
Result<float> preset_price_of(const QString& text) {
    const std::optional<double> v = read_number(text);
    const std::optional<float> price = v ? checked_single(*v) : std::nullopt;
    if (!price) return fail(QStringLiteral("委託價格錯誤!!"), ErrorKind::TypeMismatch);
    return *price;
}

Result<int> preset_lots_of(const QString& text) {
    // Stored as a 16-bit whole number: 0.4 would become no contract at all.
    const std::optional<int16_t> lots = read_int16(text);
    if (!lots || *lots < 1) return fail(kBadLots, ErrorKind::InvalidArgument);
    return int(*lots);
}

// The sign becomes the word for long or short and the price is shown without it, so -105 reads as
// a short at 105.
QString preset_order_text(float price, int lots) {
    return (price >= 0 ? QStringLiteral("委託多單 ") + single_text(price) : QStringLiteral("委託空單 ") + single_text(-price)) +
           QLatin1Char(' ') + QString::number(lots) + QStringLiteral("口");
}

PracticeOrders::PracticeOrders(BarBook& bars, PracticeWindow& window, Notifier& notifier)
    : bars_(bars), window_(window), notifier_(notifier) {}

void PracticeOrders::start_session() {
    presets.clear();
    list_preset_orders();
}

// Clears only the trades; the panel keeps its old texts until reset_panel or the next
// show_practice_pnl.
void PracticeOrders::start_trading() { bars_.practice_trades.clear(); }

void PracticeOrders::reset_panel() {
    panel_ = PracticePanel{};
    window_.panel_changed();
}

// The newest bar is the last row, and rows count from 1. False without bars, and `bar` is then
// left untouched.
bool PracticeOrders::current_bar(Bar& bar) const {
    const int row = bars_.base_bars.count;
    if (row < 1) return false;
    const BarTable::Row& b = bars_.base_bars.row(row);
    bar = {row, b[kBarDate], b[kBarTime], b[kBarClose], b[kBarHigh], b[kBarLow]};
    return true;
}

// Text that is no number counts as 0, which means flat.
int PracticeOrders::shown_position() const { return whole(read_number(panel_.position).value_or(0)); }

float PracticeOrders::shown_points() const { return to_single(read_number(panel_.points).value_or(0)); }

// Flattening is still allowed on the bar of the end time itself, buying and selling no longer:
// with an end time of 1330, a bar at 1330 refuses a buy but can be flattened. bar_revealed relies
// on this to close out on that bar.
bool PracticeOrders::after_end(const Bar& bar, bool flatten) const {
    if (!rules.end_on) return false;
    const int time = whole(bar.time);
    return flatten ? time > rules.end_time : time >= rules.end_time;
}

// `lots` comes back cut down when the limit allowed fewer. The flag stays up through the window
// calls in record, so an order arriving during them gets Busy and cannot change the trades
// halfway.
OrderOutcome PracticeOrders::test_buy(int& lots, float price) {
    if (busy_) return OrderOutcome::Busy;
    busy_ = true;
    const OrderOutcome done = trade(Side::Buy, lots, price);
    busy_ = false;
    return done;
}

OrderOutcome PracticeOrders::test_sell(int& lots, float price) {
    if (busy_) return OrderOutcome::Busy;
    busy_ = true;
    const OrderOutcome done = trade(Side::Sell, lots, price);
    busy_ = false;
    return done;
}

OrderOutcome PracticeOrders::test_zero() {
    if (busy_) return OrderOutcome::Busy;
    busy_ = true;
    const OrderOutcome done = do_flatten();
    busy_ = false;
    return done;
}

// Callers hold busy_ already. The checks run before anything is stored, so a refused order leaves
// the trades and the panel as they were.
OrderOutcome PracticeOrders::trade(Side side, int& lots, float price) {
    Bar bar{};
    if (!current_bar(bar)) return OrderOutcome::NoBar;
    // A quantity of 0 would be stored as contracts 0, which the replay reads as a flatten.
    if (lots < 1) {
        notifier_.message(kBadLots);
        return OrderOutcome::BadQuantity;
    }
    if (after_end(bar, false)) return OrderOutcome::AfterEnd;

    // The list caps the contracts open on one side even without a limit of the session's own.
    const int max = rules.max_on ? std::min(rules.max_lots, kOpenContractCapacity) : kOpenContractCapacity;
    const int p = shown_position();
    // Cuts the order to what still fits. With a limit of 5 and 3 longs, buying 4 becomes 2, while
    // selling 10 becomes 8 and ends at 5 shorts. The 64-bit sums keep a very large quantity from
    // overflowing.
    if (side == Side::Buy && int64_t(p) + lots > max) lots = max - p;
    if (side == Side::Sell && std::llabs(int64_t(p) - lots) > max) lots = max + p;
    if (lots < 1) {
        notifier_.message(QStringLiteral("超過最大口數(") + QString::number(max) + QStringLiteral("口)限制!"));
        return OrderOutcome::OverLimit;
    }
    if (bars_.practice_trades.size() >= kPracticeTradeCapacity) {
        notifier_.message(QStringLiteral("交易筆數已達上限(%1筆)!").arg(kPracticeTradeCapacity));
        return OrderOutcome::ListFull;
    }

    // A price of 0 means a market order, filled at the bar's close; the report codes of priced
    // orders carry an extra O.
    const float fill = price == 0 ? bar.close : price;
    const bool market = price == 0;
    const QString text = side == Side::Buy
                             ? QStringLiteral("  買進 ") + QString::number(lots) + QStringLiteral("口多單 價格: ") + single_text(fill)
                             : QStringLiteral("  賣出 ") + QString::number(lots) + QStringLiteral("口空單 價格: ") + single_text(fill);
    const QString op = side == Side::Buy ? (market ? QStringLiteral("B") : QStringLiteral("BO"))
                                         : (market ? QStringLiteral("S") : QStringLiteral("SO"));
    record(bar, side == Side::Buy ? float(lots) : -float(lots), fill, text, op, lots);
    return OrderOutcome::Done;
}

OrderOutcome PracticeOrders::do_flatten() {
    Bar bar{};
    if (!current_bar(bar)) return OrderOutcome::NoBar;
    if (after_end(bar, true)) return OrderOutcome::AfterEnd;
    if (shown_position() == 0) return OrderOutcome::Flat;
    if (bars_.practice_trades.size() >= kPracticeTradeCapacity) {
        notifier_.message(QStringLiteral("交易筆數已達上限(%1筆)!").arg(kPracticeTradeCapacity));
        return OrderOutcome::ListFull;
    }
    // Lots of 0 are what practice_result reads as closing both sides.
    record(bar, 0, bar.close, QStringLiteral("  平倉 價格: ") + single_text(bar.close), QStringLiteral("Z"), 0);
    return OrderOutcome::Done;
}

void PracticeOrders::record(const Bar& bar, float lots, float price, const QString& order_text, const QString& op,
                            int report_lots) {
    // The trade must be in the list before show_practice_pnl, which recounts from that list.
    bars_.practice_trades.append(PracticeTrade{int16_t(bar.row), bar.date, bar.time, lots, price});
    window_.redraw_practice();

    // Read before the recount overwrites the panel's text; the difference is what this trade alone
    // realised, fees included. A trade that only opens contracts changes no points and gets no
    // gain or loss text.
    const float before = shown_points();
    show_practice_pnl();
    const float after = shown_points();
    const float d = to_single(double(after) - before);

    QString line = (rules.hide_dates ? QStringLiteral("?????? ") : single_text(bar.date) + QLatin1Char(' ')) +
                   single_text(bar.time) + order_text;
    if (d > 0) line += QStringLiteral("  獲利: ") + single_text(d) + QStringLiteral(" 點");
    if (d < 0) line += QStringLiteral("  虧損: ") + single_text(-d) + QStringLiteral(" 點");
    window_.add_order_line(line);
    window_.process_events();

    // Queued last, so that points and position are those after the trade. The lots go without a
    // sign, as `op` tells the side.
    if (window_.exam_running()) {
        window_.queue_report({op, bar.row, bar.date, bar.time, price, report_lots, after, panel_.position});
    }
}

// Reports the standing at the newest bar without trading; outside an examination it does nothing.
void PracticeOrders::test_quit() {
    Bar bar{};
    if (!window_.exam_running() || !current_bar(bar)) return;
    window_.queue_report({QStringLiteral("X"), bar.row, bar.date, bar.time, bar.close, 0, shown_points(), panel_.position});
}

// Only stores the order; bar_revealed fills it once a bar's range reaches the price. A negative
// price is a sell.
OrderOutcome PracticeOrders::agn_sent(float price, int lots) {
    if (lots < 1) {
        notifier_.message(kBadLots);
        return OrderOutcome::BadQuantity;
    }
    if (presets.size() >= kPresetOrderCapacity) {
        notifier_.message(QStringLiteral("預約委託單已達上限(%1筆)!").arg(kPresetOrderCapacity));
        return OrderOutcome::ListFull;
    }
    presets.append(PresetOrder{price, float(lots), preset_order_text(price, lots)});
    list_preset_orders();
    return OrderOutcome::Done;
}

// `index` counts from 1, as a place in the list; others are ignored.
void PracticeOrders::agn_del(int index) {
    if (index < 1 || index > presets.size()) return;
    presets.removeAt(index - 1);
    list_preset_orders();
}

void PracticeOrders::list_preset_orders() {
    panel_.preset_orders.clear();
    for (const PresetOrder& o : presets) panel_.preset_orders << o.text;
    window_.panel_changed();
}

// The closing flatten comes before the preset orders, which trade then refuses on that same bar as
// past the end.
void PracticeOrders::bar_revealed() {
    Bar bar{};
    if (busy_ || !current_bar(bar)) return;
    busy_ = true;
    if (rules.end_on && whole(bar.time) == rules.end_time) do_flatten();
    for (int i = 0; i < presets.size();) {
        const PresetOrder order = presets[i];
        const float price = std::fabs(order.price);
        // The range includes both ends. An order at -105 on a bar from 100 to 110 sells at 105,
        // not at the close.
        if (price < bar.low || price > bar.high) {
            ++i;
            continue;
        }
        int lots = whole(order.lots);
        // The outcome is not looked at: an order whose price was reached leaves the list even when
        // trade refused it.
        trade(order.price > 0 ? Side::Buy : Side::Sell, lots, price);
        // The order after it moves into its place and is looked at next.
        agn_del(i + 1);
    }
    busy_ = false;
}

// Recounts everything from the trade list, so calling it again changes nothing; the close matters
// only to the open contracts' lines.
void PracticeOrders::show_practice_pnl() {
    Bar bar{};
    const float close = current_bar(bar) ? bar.close : 0;
    const PracticeResult r = practice_result(bars_.practice_trades, rules.fee_points);
    panel_.position = QString::number(r.position);
    panel_.open_contracts = open_contract_lines(r, close);
    panel_.points_colour = points_rgb(r.points);
    panel_.points = single_text(r.points);
    window_.panel_changed();
    window_.process_events();
}

}  // namespace kavo
