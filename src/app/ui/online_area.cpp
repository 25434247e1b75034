/*
 * Joins online mode to the main window: a Window object carries out what the mode asks of the
 * buttons, lamp, timers and quote intake, while OnlineArea owns both. start() builds the mode and
 * wires it up; until then is_online() is false and the timer slots skip the mode. Afterwards the
 * online button and the three timers drive it, and its signals flow back to the strategy, the
 * settings and the chart. The chart's bars are shared with the practice area, so a practice
 * scenario is taken out before going online.
 */
#include "app/ui/online_area.h"

#include "app/ui/practice_area.h"

#include "app/ui/settings_area.h"
#include "app/ui/strategy_area.h"
#include "app/strategy_control.h"
#include "chart/ui/chart_area.h"
#include "marketdata/quote_sources.h"
#include "marketdata/remote_sql.h"
#include "marketdata/replay_quote_library.h"
#include "marketdata/server_page.h"
#include "online/online_mode.h"
#include "online/quote_intake_window.h"
#include "settings/ui/system_panel.h"
#include "strategy/runner/strategy_runner.h"
#include "strategy/runtime/imported_info.h"
#include "widgets/message_box_asker.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace kavo {

// What online mode changes in the window.
class OnlineArea::Window : public OnlineWindow {
public:
    Window(OnlineArea& area, Parts parts) : area_(area), parts_(parts), chart_(area.chart_), context_(area.context_) {}
    QString product_combo_text() const override { return chart_.product_combo()->currentText(); }
    void enable_product_combo(bool enabled) override { chart_.product_combo()->setEnabled(enabled); }
    void product_changed(const InstanceProduct& product) override { parts_.strategy.take_product(product); }
    void show_online_colour(bool online) override {
        chart_.online_mode = online;
        // By its palette: a style sheet would draw the button through a new cached image at every
        // repaint, and it repaints at every poll.
        QPalette colours;
        if (online) colours.setColor(QPalette::Button, QColor(255, 255, 0));
        chart_.tools().online->setPalette(colours);
    }
    void show_online_picture(bool online) override {
        QPushButton* button = chart_.tools().online;
        // Without a picture file the button falls back to a text for what a press will do: 斷 while
        // online, 連 while offline.
        if (std::optional<QString> file = online_picture_file(context_.drives, context_.state.base_folder, online)) {
            button->setIcon(QIcon(*file));
        } else {
            button->setText(online ? QStringLiteral("斷") : QStringLiteral("連"));
        }
    }
    void enable_source_options(bool enabled) override { parts_.settings.enable_source_options(enabled); }
    void enable_settings_button(bool enabled) override { chart_.tools().settings->setEnabled(enabled); }
    void set_lamp(Lamp lamp) override {
        const char* colour = lamp == Lamp::Red ? "rgb(255,0,0)" : lamp == Lamp::Yellow ? "rgb(255,255,0)" : "black";
        chart_.online_lamp()->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid gray; border-radius: 5px;").arg(QLatin1String(colour)));
    }
    void fill_readout_white() override {
        chart_.readout_strip()->clear(Qt::white);
        chart_.readout_strip()->update();
    }
    ReloadAnswer ask_reload() override {
        if (area_.answer_reload_question) {
            // Sorted by sign: 2 counts as Yes, 0 as No, -5 as Cancel.
            const int answer = area_.answer_reload_question();
            return answer > 0 ? ReloadAnswer::Yes : answer == 0 ? ReloadAnswer::No : ReloadAnswer::Cancel;
        }
        const QString question = QString::fromUtf16(kReloadQuestion), caption = QString::fromUtf16(kReloadQuestionCaption);
        switch (MessageBoxAsker(&area_.window_).ask_yes_no_cancel(question, caption)) {
        case Asker::Answer::yes: return ReloadAnswer::Yes;
        case Asker::Answer::no: return ReloadAnswer::No;
        case Asker::Answer::cancel: return ReloadAnswer::Cancel;
        }
        return ReloadAnswer::Cancel;
    }
    void message(const QString& text) override { context_.notifier.message(text); }
    void show_poll_failure(const QString& text) override {
        QLabel* label = chart_.error_label();
        label->setText(text);
        label->show();
    }
    void process_events(int wait_ms) override {
        // A positive wait runs a nested event loop, so timers, clicks and even a close can come in
        // before this returns, and callers must expect changed state. Zero or less just handles
        // what is already pending.
        if (wait_ms > 0) {
            QEventLoop loop;
            QTimer::singleShot(wait_ms, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QCoreApplication::processEvents();
    }
    // On a stopped feed timer this just stores the interval; on a running one Qt starts the count
    // anew. enable_feed() decides whether it runs.
    void set_feed_interval(int ms) override { area_.feed_timer_.setInterval(ms); }
    void enable_feed(bool enabled) override {
        if (enabled) area_.feed_timer_.start();
        else area_.feed_timer_.stop();
    }
    // Here the interval is also the switch: 0 stops the timer, a positive value starts it.
    void set_stall_interval(int ms) override { restart(area_.stall_timer_, ms); }
    void set_heartbeat_interval(int ms) override { restart(area_.heartbeat_timer_, ms); }
    // A failed set-up leaves the flag set, which online mode reports after it.
    bool open_intake(int source) override {
        MainState& state = context_.state;
        // One intake window serves later openings too. It is given the mode's quote_source_failed,
        // so start() must have stored online_ before this runs.
        if (!area_.intake_) {
            area_.intake_ = std::make_unique<QuoteIntakeWindow>(context_.slot_bars, state.slot_of_minute,
                                                                area_.online_->quote_source_failed);
        }
        IntakeSetup setup;
        setup.source = source;
        setup.product = state.product_symbol;
        setup.settings = [this] { return context_.settings_table(); };
        // The broker library source gets a new library at each opening, built on the chart's base
        // bars; other sources leave setup.library as IntakeSetup starts it.
        if (source == kBrokerLibrarySource) {
            area_.quote_library_ = std::make_unique<ReplayQuoteLibrary>(context_.bars->base_bars);
            setup.library = area_.quote_library_.get();
            setup.market_no = &state.quote_market_no;
        }
        const Status opened = area_.intake_->open(setup);
        // The contract month is taken over before the result is looked at, so a failed opening
        // updates it as well; the error goes to the log and the caller gets false.
        state.contract_month = int16_t(area_.intake_->contract().month);
        if (!opened) qWarning().noquote() << "quote intake:" << opened.error();
        return bool(opened);
    }
    void close_intake() override {
        if (area_.intake_) area_.intake_->close();
    }
    void leave_broker_library() override {
        // The kavo:: is needed: inside this class the plain name finds this member, not the free
        // function.
        kavo::leave_broker_library(area_.quote_library_.get(), context_.state.quote_market_no);
    }
    void focus_main() override { area_.window_.activateWindow(); }
    void start_watchdog_program() override { launch_watchdog_program(context_.drives, context_.state.base_folder); }
    void send_system_sms(const QString& text) override { parts_.strategy.send_system_sms(text); }
    QString broker_name() const override { return parts_.broker.currentText(); }
    int strategy_poll_interval() const override { return parts_.strategy.control()->strategy_poll_interval; }
    bool run_in_progress() const override { return parts_.strategy.runner()->run_in_progress; }

private:
    static void restart(QTimer& timer, int ms) {
        timer.stop();
        if (ms > 0) timer.start(ms);
    }
    OnlineArea& area_;
    Parts parts_;
    ChartArea& chart_;
    MainContext& context_;
};

OnlineArea::OnlineArea(MainContext& context, ChartArea& chart, QWidget& window)
    : context_(context), chart_(chart), window_(window) {
    connect(&feed_timer_, &QTimer::timeout, this, &OnlineArea::feed_tick);
    // Stored but not started: the feed runs once online mode calls enable_feed(true), and 333 ms
    // then gives about three ticks a second.
    feed_timer_.setInterval(333);
    connect(&stall_timer_, &QTimer::timeout, this, [this] {
        if (online_) online_->stall_tick();
    });
    connect(&heartbeat_timer_, &QTimer::timeout, this, [this] {
        if (online_) online_->heartbeat_tick();
    });
}

// Defined here, where the types that the header only declares are complete, as unique_ptr needs.
// Members go in reverse order, so the timers and then online_ are destroyed before the window, the
// remote source and the intake.
OnlineArea::~OnlineArea() = default;

bool OnlineArea::is_online() const { return online_ && online_->online(); }

void OnlineArea::enable_button() { chart_.tools().online->setEnabled(true); }

// strategy.control() is used unchecked below, so the strategy area must have its control before
// this is called.
void OnlineArea::start(db::Database working, Parts parts) {
    MainState& state = context_.state;
    OnlineSetup setup{working,
                      context_.drives,
                      context_.code_page(),
                      state.base_folder,
                      context_.bases.server_base1,
                      context_.bases.server_base2,
                      state.host_addresses,
                      state.online_window_start,
                      state.online_window_end};
    remote_sql_ = std::make_unique<OdbcRemoteBarSource>(context_.config);
    online_window_ = std::make_unique<Window>(*this, parts);
    // The callbacks below outlive this call, so they reach the areas through these references and
    // not through parts, which ends with it.
    StrategyArea& strategy = parts.strategy;
    SettingsArea& settings = parts.settings;
    online_ = std::make_unique<OnlineMode>(setup, state.settings, *context_.bars, context_.runner, parts.bar_buttons,
                                           context_.slot_bars, strategy.bar_queries(), parts.painter, *online_window_,
                                           remote_sql_.get());
    online_->skip_import_capture = state.skip_import_capture;
    online_->imports = settings.imported_info();
    online_->now = [this] { return clock(); };
    strategy.control()->run_switched = [this, &strategy](bool running) {
        if (running) strategy.reset_sms_count();
        online_->strategy_switched(running);
    };
    connect(chart_.tools().online, &QPushButton::clicked, this, [this] {
        // Live bars go on after the product's bars, never after a practice scenario's.
        if (!online_->online()) restore_product_bars(context_, chart_);
        online_->c_online_click();
    });

    connect(&parts.bar_buttons, &ChartBarsController::online_mode_left, this, [this](bool reset_picture) {
        online_->leave_for_bar_buttons(reset_picture);
        chart_.online_mode = false;
    });
    OnlineMode* mode = online_.get();
    connect(mode, &OnlineMode::quote_source_selected, this, [&settings](int option) { settings.quote_source().select(option); });
    connect(mode, &OnlineMode::rerun_requested, this, [&strategy] { strategy.control()->rerun(); });
    // bars_dropped takes display bars first and base bars second: 5 dropped base bars give
    // bars_dropped(0, 5), 5 dropped display bars give bars_dropped(5, 0).
    connect(mode, &OnlineMode::base_bars_dropped, this, [&strategy](int k) { strategy.bars_dropped(0, k); });
    connect(mode, &OnlineMode::display_bars_dropped, this, [this, &strategy, &settings](int k) {
        // The strategy, the imported rows and the chart follow the same display bars, so all three
        // must drop the same k or they no longer line up.
        strategy.bars_dropped(k, 0);
        settings.imported_info()->drop_oldest_rows(k);
        chart_.drop_oldest_bars(k);
    });
}

void OnlineArea::start_online_at_start() {
    if (!context_.state.settings.online_at_start_on || !online_) return;
    online_->go_online_at_start();
    // The window may have been closed while the mode was going online; the three-second wait is
    // then skipped.
    if (context_.shut_down_done) return;
    wait_seconds(3.0f);
}

void OnlineArea::window_closed() {
    if (online_) online_->window_closed();
}

void OnlineArea::feed_tick() {
    if (online_ && online_->online()) online_->update_live_bars();
    // Outside the check, so a tick that comes while offline still presents the chart.
    chart_.present_chart();
}

}  // namespace kavo
