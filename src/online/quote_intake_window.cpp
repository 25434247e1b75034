/*
 * Receives live quotes through DDE links or a broker's library and folds them into the slot table
 * on a timer. open resets the state, starts the timer and makes the connections; texts then reach
 * fields_ through link notifications, library callbacks or a read at the tick, and each tick hands
 * them with state_ to fold. source_failed_ refers to a flag held outside: a failure here sets it,
 * and a tick that finds it set closes the intake. close drops the connections and can be called at
 * any time, also when nothing is open.
 */
#include "online/quote_intake_window.h"

#include "marketdata/quote_sources.h"
#include "platform/dde_link.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <algorithm>

namespace kavo {

namespace {

// Sleeps until the deadline has really passed, at least a millisecond each time, and then handles
// the queued events in one go.
void block_then_run_events() {
    // No events run during the wait: the library's first notifications queue up behind it.
    QDeadlineTimer deadline(kLibrarySettleMs);
    while (!deadline.hasExpired()) QThread::msleep(quint64(std::max<qint64>(1, deadline.remainingTime())));
    QCoreApplication::processEvents();
}

Result<CustomDdeSource> read_custom_source(const std::function<Result<SettingsTable>()>& open_settings) {
    if (!open_settings) return fail(QStringLiteral("no settings table for the custom DDE rows"));
    Result<SettingsTable> table = open_settings();
    if (!table) return table.failure();
    CustomDdeSource custom;
    const std::array<QString*, 4> into = {&custom.topic, &custom.items[kPriceField], &custom.items[kVolumeField],
                                          &custom.items[kTimeField]};
    // Rows dde1 to dde4 fill the topic, price, volume and time in that order. A missing row leaves
    // its text empty, while a failed read ends the whole lookup.
    for (size_t i = 0; i < into.size(); ++i) {
        Result<std::optional<SettingRow>> row = table->read(QStringLiteral("dde%1").arg(i + 1));
        if (!row) return row.failure();
        if (*row) *into[i] = (*row)->url;
    }
    return custom;
}

}  // namespace

QuoteIntakeWindow::QuoteIntakeWindow(SlotBarTable& slot_bars, const SlotOfMinuteTable& slot_of_minute,
                                     bool& source_failed, QObject* parent)
    : QObject(parent), slot_bars_(slot_bars), slot_of_minute_(slot_of_minute), source_failed_(source_failed) {
    settle_library = block_then_run_events;
    timer_.setInterval(kIntakeTickMs);
    connect(&timer_, &QTimer::timeout, this, &QuoteIntakeWindow::tick);
    fields_.fill(QStringLiteral("0"));
}

QuoteIntakeWindow::~QuoteIntakeWindow() = default;

Status QuoteIntakeWindow::open(const IntakeSetup& setup) {
    // Links and library of an earlier session go first, so that none of them can write into the
    // fields reset below. The failure flag is not reset here: whoever opens the intake must have
    // cleared it, or the first tick closes it again.
    close();
    open_ = true;
    source_ = setup.source;
    product_ = setup.product;
    library_ = nullptr;
    custom_ = {};
    plan_ = {};
    state_ = {};
    stock_record_ = {};
    fields_.fill(QStringLiteral("0"));
    contract_ = near_month_contract(today());
    timer_.start();

    Status done = Status{};
    if (source_ == kBrokerLibrarySource) {
        done = connect_library(setup);
    } else {
        if (source_ == kCustomDdeSource) {
            Result<CustomDdeSource> custom = read_custom_source(setup.settings);
            if (custom) custom_ = *custom;
            else done = custom.failure();
        }
        if (done) done = make_links();
    }
    // Links opened before the failure stay until the next tick sees the flag and closes them; the
    // timer is already running for that.
    if (!done) mark_failed();
    return done;
}

Status QuoteIntakeWindow::make_links() {
    plan_ = links(source_, product_, contract_, custom_);
    for (int f = 0; f < kIntakeFieldCount; ++f) {
        const FieldLink& plan = plan_[size_t(f)];
        if (plan.mode == LinkMode::None) continue;
        auto link = std::make_unique<DdeLink>();
        link->set_topic(plan.topic);
        link->set_item(plan.item);
        // A link that does not open is destroyed on return, while those made before it are already
        // in dde_ and wait for close.
        if (Status opened = link->open(answer_ms); !opened) return opened;
        // An automatic link starts with its present text and then updates its field on each
        // change. The index is captured by value, so each link keeps writing to its own field.
        if (plan.mode == LinkMode::Automatic) {
            fields_[size_t(f)] = link->text();
            connect(link.get(), &DdeLink::text_changed, this, [this, f](const QString& text) { fields_[size_t(f)] = text; });
        }
        dde_[size_t(f)] = std::move(link);
    }
    if (plan_[kTimeField].mode == LinkMode::None) fields_[kTimeField] = clock_text();
    return Status{};
}

Status QuoteIntakeWindow::connect_library(const IntakeSetup& setup) {
    if (!setup.library || !setup.market_no) return fail(QStringLiteral("no broker quote library"), ErrorKind::NotAvailable);
    library_ = setup.library;
    (void)library_->initialize(setup.library_user.toLatin1(), setup.library_password.toLatin1());
    // The library is not owned here and may call back later than expected. The guarded pointer
    // covers an intake already destroyed; the tests of open_ and library_ in the handlers cover
    // one that is merely closed.
    const QPointer<QuoteIntakeWindow> self(this);
    (void)library_->attach_connection_callback([self](int32_t kind, int32_t code) {
        if (self) self->on_quote_connection(kind, code);
    });
    (void)library_->attach_quote_callback([self](int32_t market, int32_t stock) {
        if (self) self->on_quote(market, stock);
    });
    // Of the three callbacks only this one must be accepted, 0 meaning success: the price and time
    // come through it.
    const int attached = library_->attach_ticks_callback([self](int32_t market, int32_t stock, int32_t tick) {
        if (self) self->on_ticks(market, stock, tick);
    });
    if (attached != 0) return fail(QStringLiteral("the broker library refused the ticks callback (%1)").arg(attached));
    (void)library_->enter_monitor();
    // The wait stands between entering the monitor and asking for ticks. market_no is a pointer
    // read only afterwards, so a change made to it while the events run still counts.
    if (settle_library) settle_library();
    if (!open_) return Status{};  // closed while the events ran
    (void)library_->request_ticks(*setup.market_no, (product_ + QStringLiteral("00")).toLatin1());
    return Status{};
}

void QuoteIntakeWindow::close() {
    timer_.stop();
    open_ = false;
    for (std::unique_ptr<DdeLink>& link : dde_) {
        if (!link) continue;
        // Disconnected before closing, so that a last text change cannot reach fields_ any more.
        link->disconnect(this);
        link->close();
        link.reset();
    }
    // Only the pointer is dropped; leaving the library's monitor is done by leave_broker_library.
    library_ = nullptr;
    state_ = {};
}

Status QuoteIntakeWindow::request(int f) {
    const std::unique_ptr<DdeLink>& link = dde_[size_t(f)];
    // A product the source has no items for builds no bars, and its fields stay as they are.
    if (!link) return Status{};
    if (!link->is_open()) return fail(QStringLiteral("the quote program left %1 %2").arg(link->topic(), link->item()));
    fields_[size_t(f)] = link->text();
    return Status{};
}

void QuoteIntakeWindow::tick() {
    if (!open_) return;
    if (source_failed_) {
        close();
        return;
    }
    Status done = Status{};
    // The library's callbacks have already filled the fields, so its ticks go straight to fold.
    // For DDE the first failed read skips the rest and the fold, and no bar is built from a
    // half-read set.
    if (source_ != kBrokerLibrarySource) {
        done = request(kPriceField);
        if (done) done = request(kVolumeField);
        if (done) {
            // A source without a time item is stamped with the local clock at each tick.
            if (time_requested(source_, custom_)) done = request(kTimeField);
            else fields_[kTimeField] = clock_text();
        }
    }
    if (done) done = fold(source_, fields_, state_, slot_bars_, slot_of_minute_);
    if (!done) {
        mark_failed();
        close();
    }
}

void QuoteIntakeWindow::mark_failed() { source_failed_ = true; }

QString QuoteIntakeWindow::clock_text() const { return now().toString(QStringLiteral("hhmmss")); }

void QuoteIntakeWindow::on_quote_connection(int32_t, int32_t) {}

void QuoteIntakeWindow::on_quote(int32_t market, int32_t stock_index) {
    if (!open_ || !library_) return;
    (void)library_->get_stock_by_index(market, stock_index, stock_record_);
    fields_[kVolumeField] = QString::number(stock_record_.total_volume());
}

void QuoteIntakeWindow::on_ticks(int32_t market, int32_t stock_index, int32_t tick) {
    if (!open_ || !library_) return;
    QuoteTickRecord record;
    (void)library_->get_tick(market, stock_index, tick, record);
    fields_[kPriceField] = library_price_text(record.price());
    fields_[kTimeField] = library_time_text(record.time());
}

// The market number goes back to 1 even when there is no library to leave.
void leave_broker_library(BrokerQuoteLibrary* library, int16_t& market_no) {
    if (library) (void)library->leave_monitor();
    market_no = 1;
}

// Writes as few decimals as the value needs: 1234550 gives 12345.5 and 1700000 gives 17000.
QString library_price_text(int32_t hundredths) {
    return QString::number(double(hundredths) / 100, 'f', QLocale::FloatingPointShortest);
}

// Pads to six digits, so 84500 becomes 084500, the same form that clock_text gives.
QString library_time_text(int32_t hhmmss) { return QStringLiteral("%1").arg(hhmmss, 6, 10, QChar(u'0')); }

}  // namespace kavo
