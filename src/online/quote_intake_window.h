#pragma once
// The hidden quote intake window: three fields (last price, day volume, quote time) that DDE
// links or the broker library's callbacks fill, read every 50 ms and folded into today's slot
// bars. It exists while online mode runs with an intake source; a failed source closes it.

#include "marketdata/quote_intake.h"
#include "marketdata/slot_bars.h"
#include "platform/broker_quote_library.h"
#include "platform/dde_link.h"
#include "platform/settings_table.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

namespace kavo {


inline constexpr int kLibrarySettleMs = 2000;

struct IntakeSetup {
    int source = 0;
    QString product;  // the instance's product code, e.g. TX
    // Source 12: its own connection to the settings table, dropped before the links are made.
    std::function<Result<SettingsTable>()> settings;
    // Source 7: the library, the market number it is handed by reference, the account.
    BrokerQuoteLibrary* library = nullptr;
    int16_t* market_no = nullptr;
    QString library_user;
    QString library_password;
};

class QuoteIntakeWindow : public QObject {
public:
    using LinksFn = std::function<IntakeLinks(int, const QString&, const ContractMonth&, const CustomDdeSource&)>;
    using RequestsTimeFn = std::function<bool(int, const CustomDdeSource&)>;
    using FoldFn = std::function<Status(int, const std::array<QString, kIntakeFieldCount>&, IntakeState&,
                                        SlotBarTable&, const SlotOfMinuteTable&)>;

    // `source_failed` is online mode's flag: the window sets it, and closes on the tick after
    // anyone has set it.
    QuoteIntakeWindow(SlotBarTable& slot_bars, const SlotOfMinuteTable& slot_of_minute, bool& source_failed,
                      QObject* parent = nullptr);
    ~QuoteIntakeWindow() override;

    LinksFn links = intake_links;
    RequestsTimeFn time_requested = requests_time;
    FoldFn fold = fold_quote;
    std::function<QTime()> now = [] { return QTime::currentTime(); };
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // The library's settling time after entering its monitor: the thread blocks, then runs the
    // events that came meanwhile once.
    std::function<void()> settle_library;
    int answer_ms = kDdeAnswerMs;

    // Loading the window: contract month, links or library, then the timer. A failure sets the
    // flag and leaves the window open, so that its first tick closes it.
    Status open(const IntakeSetup& setup);
    void close();
    bool is_open() const { return open_; }

    // One timer tick: the requests, the clock where nothing links the time, then the fold.
    void tick();

    const QString& field(int f) const { return fields_[size_t(f)]; }
    const ContractMonth& contract() const { return contract_; }
    const CustomDdeSource& custom_source() const { return custom_; }

    // The library's notifications; they do nothing while the window is closed.
    void on_quote_connection(int32_t kind, int32_t code);
    void on_quote(int32_t market, int32_t stock_index);
    void on_ticks(int32_t market, int32_t stock_index, int32_t tick);

private:
    Status make_links();
    Status connect_library(const IntakeSetup& setup);
    Status request(int f);
    void mark_failed();
    QString clock_text() const;

    SlotBarTable& slot_bars_;
    const SlotOfMinuteTable& slot_of_minute_;
    bool& source_failed_;
    QTimer timer_;
    bool open_ = false;
    int source_ = 0;
    QString product_;
    BrokerQuoteLibrary* library_ = nullptr;
    ContractMonth contract_;
    CustomDdeSource custom_;
    IntakeLinks plan_;
    std::array<std::unique_ptr<DdeLink>, kIntakeFieldCount> dde_;
    std::array<QString, kIntakeFieldCount> fields_;
    IntakeState state_;
    QuoteStockRecord stock_record_;  // one record for every quote notification
};

// Online mode leaves with source 7: the library leaves its monitor and the next request asks
// with market number 1.
void leave_broker_library(BrokerQuoteLibrary* library, int16_t& market_no);

// The library's price in hundredths as the price field shows it: 1234500 -> "12345".
QString library_price_text(int32_t hundredths);
// The library's trade time as the time field shows it: 91530 -> "091530".
QString library_time_text(int32_t hhmmss);

}  // namespace kavo
