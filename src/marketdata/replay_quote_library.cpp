/*
 * Plays the last stored day as if a broker were sending live trades. The constructor turns bars
 * into a list of trades, and request_ticks, which needs enter_monitor first, starts the timer that
 * steps through it. Callbacks carry only indexes, so a receiver fetches the price and the day
 * volume back through get_tick and get_stock_by_index.
 */
#include "marketdata/replay_quote_library.h"

#include <algorithm>
#include <cmath>

namespace kavo {

namespace {
constexpr int32_t kReplayStock = 0;  // the one product it serves
}  // namespace

ReplayQuoteLibrary::ReplayQuoteLibrary(const BarTable& bars, QObject* parent) : QObject(parent) {
    const int count = std::min<int>(bars.count, bars.capacity());
    int first = count;
    while (first > 1 && bars(first - 1, kBarDate) == bars(count, kBarDate)) --first;
    // With an empty table count and first are both 0, so the loop does not run and day_ stays
    // empty.
    for (int row = first; row >= 1 && row <= count; ++row) {
        const float close = bars(row, kBarClose);
        // Written as a negation so that a NaN close is skipped too.
        if (!(close > 0)) continue;
        // Spread each bar's volume over a few trades, so the day volume grows at a bar's pace.
        const int32_t volume = std::max<int32_t>(1, int32_t(std::lround(bars(row, kBarVolume) / 10)));
        // Rounded because a float close of 45.67 times 100 is just under 4567, and a plain cast
        // would give 4566.
        day_.push_back({int32_t(std::lround(double(close) * 100)), volume});
    }
    timer_.setInterval(kReplayTradeMs);
    connect(&timer_, &QTimer::timeout, this, &ReplayQuoteLibrary::trade);
}

int ReplayQuoteLibrary::initialize(const QByteArray&, const QByteArray&) { return 0; }

int ReplayQuoteLibrary::attach_connection_callback(ConnectionCallback callback) {
    on_connection_ = std::move(callback);
    return 0;
}

int ReplayQuoteLibrary::attach_quote_callback(QuoteCallback callback) {
    on_quote_ = std::move(callback);
    return 0;
}

int ReplayQuoteLibrary::attach_ticks_callback(TicksCallback callback) {
    on_ticks_ = std::move(callback);
    return 0;
}

int ReplayQuoteLibrary::enter_monitor() {
    monitoring_ = true;
    // Runs inside this call, so the connection callback has to be attached beforehand to hear of
    // it.
    if (on_connection_) on_connection_(0, 0);
    return 0;
}

int ReplayQuoteLibrary::request_ticks(int16_t& market_no, const QByteArray& stock) {
    if (!monitoring_) return 1;
    market_no_ = market_no;
    stock_ = stock;
    // Without trades the request still returns 0, but trading() stays false.
    if (!day_.empty()) timer_.start();
    return 0;
}

int ReplayQuoteLibrary::get_stock_by_index(int32_t, int32_t stock_index, QuoteStockRecord& record) {
    if (stock_index != kReplayStock) return 1;
    // Leaves the last element of the code buffer unwritten; no terminator is added, so the
    // caller's record should arrive zeroed.
    const qsizetype size = std::min<qsizetype>(stock_.size(), qsizetype(record.code.size()) - 1);
    std::copy_n(stock_.constData(), size, record.code.begin());
    record.numbers[13] = day_volume_;
    return 0;
}

int ReplayQuoteLibrary::get_tick(int32_t, int32_t stock_index, int32_t tick, QuoteTickRecord& record) {
    // Only the latest trade is kept, so an older tick number is refused.
    if (stock_index != kReplayStock || tick != tick_count_ - 1) return 1;
    record.numbers[0] = tick;
    record.numbers[1] = tick_time_;
    record.numbers[4] = tick_price_;
    return 0;
}

int ReplayQuoteLibrary::leave_monitor() {
    monitoring_ = false;
    // The position, tick count and day volume survive, so a later request continues from there.
    timer_.stop();
    return 0;
}

void ReplayQuoteLibrary::trade() {
    if (!monitoring_ || day_.empty()) return;
    const Trade& next = day_[next_];
    next_ = (next_ + 1) % day_.size();
    const QTime clock = now();
    // Packed as hhmmss: 09:05:03 becomes 90503.
    tick_time_ = clock.hour() * 10000 + clock.minute() * 100 + clock.second();
    tick_price_ = next.price;
    day_volume_ += next.volume;
    // All fields are updated before the callbacks, which may read them at once; the index passed
    // is the one get_tick accepts.
    ++tick_count_;
    if (on_quote_) on_quote_(market_no_, kReplayStock);
    if (on_ticks_) on_ticks_(market_no_, kReplayStock, tick_count_ - 1);
}

}  // namespace kavo
