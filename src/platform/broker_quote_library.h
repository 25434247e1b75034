#pragma once
// The broker's quote library as the quote intake uses it: initialise with the user's account,
// attach three callbacks, enter the monitor, ask for one product's ticks, and read back the
// records the callbacks point at. Our own small interface; the replay simulator implements it.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace kavo {

// The library's stock record, 108 bytes in the library's layout.
struct QuoteStockRecord {
    std::array<char, 7> lead{};
    std::array<char, 20> name{};  // single-byte text
    std::array<char, 10> code{};  // single-byte text
    std::array<char, 3> padding{};
    std::array<int32_t, 17> numbers{};

    // The fourteenth integer: the day's total volume of the product.
    int32_t total_volume() const { return numbers[13]; }
};
static_assert(sizeof(QuoteStockRecord) == 108);

// The library's tick record, six integers.
struct QuoteTickRecord {
    std::array<int32_t, 6> numbers{};

    int32_t time() const { return numbers[1]; }   // hhmmss
    int32_t price() const { return numbers[4]; }  // hundredths of a point
};
static_assert(sizeof(QuoteTickRecord) == 24);

class BrokerQuoteLibrary {
public:
    using ConnectionCallback = std::function<void(int32_t, int32_t)>;
    using QuoteCallback = std::function<void(int32_t market, int32_t stock_index)>;
    using TicksCallback = std::function<void(int32_t market, int32_t stock_index, int32_t tick)>;

    virtual ~BrokerQuoteLibrary() = default;

    // The password goes to the library only: no implementation logs or keeps it in the open.
    virtual int initialize(const QByteArray& user, const QByteArray& password) = 0;
    virtual int attach_connection_callback(ConnectionCallback callback) = 0;
    virtual int attach_quote_callback(QuoteCallback callback) = 0;
    // Non-zero: the ticks will not come.
    virtual int attach_ticks_callback(TicksCallback callback) = 0;
    virtual int enter_monitor() = 0;
    // The library may write the market number back.
    virtual int request_ticks(int16_t& market_no, const QByteArray& stock) = 0;
    virtual int get_stock_by_index(int32_t market, int32_t stock_index, QuoteStockRecord& record) = 0;
    virtual int get_tick(int32_t market, int32_t stock_index, int32_t tick, QuoteTickRecord& record) = 0;
    virtual int leave_monitor() = 0;
};

}  // namespace kavo
