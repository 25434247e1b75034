#pragma once
// The broker quote library replayed from stored bars, for demos and tests: once ticks are
// requested it trades, on a timer of the thread it lives on, through the closes of the last
// stored day over and over, at the current clock time and with a day volume that grows with
// every trade.

#include "marketdata/bar_table.h"
#include "platform/broker_quote_library.h"

#include <QObject>
#include <QTime>
#include <QTimer>
#include <functional>
#include <vector>

namespace kavo {

inline constexpr int kReplayTradeMs = 500;

class ReplayQuoteLibrary : public QObject, public BrokerQuoteLibrary {
public:
    // The last day of rows 1 to count of `bars` (five-minute bars, oldest first).
    explicit ReplayQuoteLibrary(const BarTable& bars, QObject* parent = nullptr);

    std::function<QTime()> now = [] { return QTime::currentTime(); };

    int initialize(const QByteArray& user, const QByteArray& password) override;
    int attach_connection_callback(ConnectionCallback callback) override;
    int attach_quote_callback(QuoteCallback callback) override;
    int attach_ticks_callback(TicksCallback callback) override;
    int enter_monitor() override;
    int request_ticks(int16_t& market_no, const QByteArray& stock) override;
    int get_stock_by_index(int32_t market, int32_t stock_index, QuoteStockRecord& record) override;
    int get_tick(int32_t market, int32_t stock_index, int32_t tick, QuoteTickRecord& record) override;
    int leave_monitor() override;

    // One trade: the next close, then the quote and the ticks callbacks. The timer runs it.
    void trade();
    bool trading() const { return timer_.isActive(); }

private:
    struct Trade {
        int32_t price = 0;  // hundredths
        int32_t volume = 0;
    };

    std::vector<Trade> day_;
    QTimer timer_;
    ConnectionCallback on_connection_;
    QuoteCallback on_quote_;
    TicksCallback on_ticks_;
    bool monitoring_ = false;
    QByteArray stock_;
    int16_t market_no_ = 0;
    size_t next_ = 0;
    int32_t tick_count_ = 0;
    int32_t day_volume_ = 0;
    int32_t tick_time_ = 0;
    int32_t tick_price_ = 0;
};

}  // namespace kavo
