#include "app/ui/main_window.h"

#include "app/ui/backtest_window.h"
#include "app/ui/date_range_dialog.h"
#include "app/ui/chart_side_view.h"
#include "app/ui/param_panel_view.h"
#include "app/ui/debug_panel.h"
#include "app/ui/display_panels.h"
#include "app/ui/import_panel.h"
#include "app/ui/manual_order_panel.h"
#include "app/ui/run_outputs_view.h"
#include "app/ui/password_change_dialog.h"
#include "app/ui/password_dialog.h"
#include "app/ui/period_panel.h"
#include "app/ui/strategy_panel.h"
#include "app/ui/system_panel.h"
#include "app/chart_drawn_lines.h"
#include "app/online_mode.h"
#include "app/quote_intake_window.h"
#include "app/shared_values.h"
#include "marketdata/remote_sql.h"
#include "marketdata/replay_quote_library.h"
#include "app/strategy_control.h"
#include "chart/ui/chart_area.h"
#include "common/basic_number.h"
#include "marketdata/bar_backup.h"
#include "marketdata/server_page.h"
#include "strategy/eval/fundamentals.h"
#include "widgets/message_box_asker.h"
#include "widgets/message_box_notifier.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QEventLoop>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QHeaderView>
#include <QTableWidget>
#include <QTime>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace kavo {

// What the bar buttons touch of the window.
class MainWindow::WindowHooks : public ChartWindowHooks {
public:
    explicit WindowHooks(MainWindow& w) : w_(w) {}
    void leave_online_mode(bool reset_picture) override {
        if (w_.online_) w_.online_->leave_for_bar_buttons(reset_picture);
        w_.chart_->online_mode = false;
    }
    void show_progress(bool shown) override { w_.progress_label_->setVisible(shown); }
    int quote_source() const override { return w_.state_.settings.quote_source; }
    void select_quote_source(int option) override {
        w_.state_.settings.quote_source = option;
        if (w_.strategy_control_) w_.strategy_control_->quote_source = option;
        if (w_.system_panel_) w_.system_panel_->show_source(option);
        Result<SettingsTable> table = w_.settings_table();
        const Status saved = table ? table->save(QStringLiteral("serv"), {QString::number(option), {}, {}, {}})
                                   : Status(table.failure());
        // Live polls switch the source on their own: a failing save is told once, not at every tick.
        if (saved) source_save_failing_ = false;
        else if (std::exchange(source_save_failing_, true)) qWarning().noquote() << "quote source not saved:" << saved.error();
        else w_.notifier_.message(saved.error());
    }
    bool strategy_running() const override { return w_.strategy_ && w_.strategy_->strategy_running; }
    void rerun_strategy() override {
        if (w_.strategy_control_) w_.strategy_control_->rerun();
    }
    void focus_chart() override { w_.chart_->visible_chart()->setFocus(); }
    void base_bars_dropped(int k) override {
        if (w_.strategy_) w_.strategy_->bars_dropped(0, k);
    }
    void display_bars_dropped(int k) override {
        if (w_.strategy_) w_.strategy_->bars_dropped(k, 0);
        if (w_.imported_info_) w_.imported_info_->drop_oldest_rows(k);
        w_.chart_->drop_oldest_bars(k);
    }

private:
    MainWindow& w_;
    bool source_save_failing_ = false;
};

class MainWindow::ChartAdapter : public ChartPainter {
public:
    explicit ChartAdapter(ChartArea& chart) : chart_(chart) {}
    void redraw_all() override { chart_.redraw_all(); }
    void present_chart() override { chart_.present_chart(); }
    void paint_moving_averages() override { chart_.repaint_averages(); }

private:
    ChartArea& chart_;
};

class MainWindow::PickerAdapter : public DateRangePicker {
public:
    explicit PickerAdapter(MainWindow& w) : w_(w) {}
    DateRangeChoice pick_date_range() override {
        return (w_.picker_override_ ? w_.picker_override_ : w_.date_dialog_.get())->pick_date_range();
    }

private:
    MainWindow& w_;
};

// What online mode changes in the window.
class MainWindow::OnlineAdapter : public OnlineWindow {
public:
    explicit OnlineAdapter(MainWindow& w) : w_(w) {}
    QString product_combo_text() const override { return w_.chart_->product_combo()->currentText(); }
    void enable_product_combo(bool enabled) override { w_.chart_->product_combo()->setEnabled(enabled); }
    void product_changed(const InstanceProduct& product) override {
        w_.product_ = product;
        w_.state_.product_code = product.code;
        w_.strategy_control_->product_code = product.code;
        w_.chart_->product_label()->setText(product.label);
    }
    void show_online_colour(bool online) override {
        w_.chart_->online_mode = online;
        w_.chart_->tools().online->setStyleSheet(online ? QStringLiteral("background: rgb(255,255,0);") : QString());
    }
    void show_online_picture(bool online) override {
        const QString name = online ? QStringLiteral("\\m01_1.jpg") : QStringLiteral("\\m01.jpg");
        Result<QString> file = w_.drives_.host_path(w_.state_.base_folder + name);
        QPushButton* button = w_.chart_->tools().online;
        if (file && QFileInfo::exists(*file)) button->setIcon(QIcon(*file));
        else button->setText(online ? QStringLiteral("斷") : QStringLiteral("連"));
    }
    void enable_source_options(bool enabled) override { w_.system_panel_->enable_source_options(enabled); }
    void enable_settings_button(bool enabled) override { w_.chart_->tools().settings->setEnabled(enabled); }
    void set_lamp(Lamp lamp) override {
        const char* colour = lamp == Lamp::Red ? "rgb(255,0,0)" : lamp == Lamp::Yellow ? "rgb(255,255,0)" : "black";
        w_.chart_->online_lamp()->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid gray; border-radius: 5px;").arg(QLatin1String(colour)));
    }
    void fill_readout_white() override {
        w_.chart_->readout_strip()->clear(Qt::white);
        w_.chart_->readout_strip()->update();
    }
    ReloadAnswer ask_reload() override {
        if (w_.answer_reload_question) {
            const int answer = w_.answer_reload_question();
            return answer > 0 ? ReloadAnswer::Yes : answer == 0 ? ReloadAnswer::No : ReloadAnswer::Cancel;
        }
        const QString question = QString::fromUtf16(kReloadQuestion), caption = QString::fromUtf16(kReloadQuestionCaption);
        switch (MessageBoxAsker(&w_).ask_yes_no_cancel(question, caption)) {
        case Asker::Answer::yes: return ReloadAnswer::Yes;
        case Asker::Answer::no: return ReloadAnswer::No;
        case Asker::Answer::cancel: return ReloadAnswer::Cancel;
        }
        return ReloadAnswer::Cancel;
    }
    void message(const QString& text) override { w_.notifier_.message(text); }
    void show_poll_failure(const QString& text) override {
        QLabel* label = w_.chart_->error_label();
        label->setText(text);
        label->show();
    }
    void process_events(int wait_ms) override {
        if (wait_ms > 0) {
            QEventLoop loop;
            QTimer::singleShot(wait_ms, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QCoreApplication::processEvents();
    }
    void set_feed_interval(int ms) override { w_.feed_timer_.setInterval(ms); }
    void enable_feed(bool enabled) override {
        if (enabled) w_.feed_timer_.start();
        else w_.feed_timer_.stop();
    }
    void set_stall_interval(int ms) override { restart(w_.stall_timer_, ms); }
    void set_heartbeat_interval(int ms) override { restart(w_.heartbeat_timer_, ms); }
    // A failed set-up leaves the flag set, which online mode reports after it.
    bool open_intake(int source) override {
        if (!w_.intake_) {
            w_.intake_ = std::make_unique<QuoteIntakeWindow>(w_.slot_bars_, w_.state_.slot_of_minute,
                                                             w_.online_->quote_source_failed);
        }
        IntakeSetup setup;
        setup.source = source;
        setup.product = w_.state_.product_code;
        setup.settings = [this] { return w_.settings_table(); };
        if (source == kBrokerLibrarySource) {
            w_.quote_library_ = std::make_unique<ReplayQuoteLibrary>(w_.bars_->base_bars);
            setup.library = w_.quote_library_.get();
            setup.market_no = &w_.state_.quote_market_no;
        }
        const Status opened = w_.intake_->open(setup);
        w_.state_.contract_month = int16_t(w_.intake_->contract().month);
        if (!opened) qWarning().noquote() << "quote intake:" << opened.error();
        return bool(opened);
    }
    void close_intake() override {
        if (w_.intake_) w_.intake_->close();
    }
    void leave_broker_library() override { kavo::leave_broker_library(w_.quote_library_.get(), w_.state_.quote_market_no); }
    void focus_main() override { w_.activateWindow(); }
    void start_watchdog_program() override {
        Result<QString> file = w_.drives_.host_path(w_.state_.base_folder + QStringLiteral("\\stpcall.exe"));
        if (file && QFileInfo(*file).isExecutable()) (void)QProcess::startDetached(*file, {});
    }
    void send_system_sms(const QString& text) override { w_.send_system_sms(text); }
    QString broker_name() const override { return w_.broker_box_->currentText(); }
    int strategy_poll_interval() const override { return w_.strategy_control_->strategy_poll_interval; }
    bool run_in_progress() const override { return w_.strategy_->run_in_progress; }

private:
    static void restart(QTimer& timer, int ms) {
        timer.stop();
        if (ms > 0) timer.start(ms);
    }
    MainWindow& w_;
};

MainWindow::MainWindow(const QString& data_root, const InstallConfig& config, Notifier& notifier, QWidget* parent)
    : QMainWindow(parent), drives_(data_root), config_(config), notifier_(notifier), locks_(data_root) {
    setObjectName(QStringLiteral("F_main"));
    setWindowTitle(QString::fromUtf16(kMainWindowTitle));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0));
    setPalette(palette);
    resize(1280, 713);  // the design size, 19200 x 10700 twips
}

MainWindow::~MainWindow() {
    // A wait in progress returns once the window is gone and touches nothing of it.
    if (delay_loop_) delay_loop_->quit();
}

void MainWindow::show_centred() { show_centred_on_screen(*this); }

bool MainWindow::load() {
    StartupStageOne stage(drives_, config_, locks_, notifier_, QDate::currentDate());
    const StartupStageOne::Outcome outcome = stage.run(state_);
    if (outcome == StartupStageOne::Outcome::Failed && !stage.detail().isEmpty()) {
        std::fprintf(stderr, "kavo: %s: %s\n", qUtf8Printable(stage.step()), qUtf8Printable(stage.detail()));
    }
    if (outcome != StartupStageOne::Outcome::Started) return false;

    bars_ = std::make_unique<BarBook>(state_.session_times, state_.period_step, runner_);
    runner_.fresh_run = state_.fresh_run;
    bars_->bar_capacity = state_.bar_capacity;
    bars_->period_index = state_.period_index;
    bars_->daylight_end = float(read_number(state_.settings.daylight_end).value_or(0));
    chart_ = new ChartArea(*bars_, runner_, state_.chart_style, this);
    chart_->ma_settings = state_.settings.ma_settings;
    chart_->set_pane_labels(state_.pane_labels);
    for (int k = 0; k < 3; ++k) chart_->pane_indicator[size_t(k)] = state_.settings.pane_indicator[size_t(k)];
    chart_->pane_params = &state_.settings.pane_params;
    chart_->period_caption()->setText(state_.period_label);
    chart_->product_combo()->addItems(state_.product_items);
    chart_->product_combo()->setCurrentText(state_.product_text);
    setCentralWidget(chart_);
    build_right_column();
    make_strategy_buttons();
    make_system_panel();
    make_display_panels();
    make_period_panel();
    connect(chart_->navigation_strip(), &PictureBox::pressed, this,
            [this](Qt::MouseButton button, QPointF) { toggle_debug_panel(button); });
    connect(chart_, &ChartArea::debug_panel_toggled, this, [this] { toggle_debug_panel(Qt::RightButton); });
    connect(chart_, &ChartArea::crosshair_switched_off, this, [this] {
        if (debug_panel_) debug_panel_->hide();
    });

    starting_label_ = new QLabel(QString::fromUtf16(kStartingCaption), chart_->visible_chart());
    starting_label_->setObjectName(QStringLiteral("L_starting"));
    starting_label_->setStyleSheet(QStringLiteral("color: white; background: rgb(0,0,128); padding: 4px;"));
    starting_label_->adjustSize();
    starting_label_->move((chart_->visible_chart()->width() - starting_label_->width()) / 2, 120);
    progress_label_ = new QLabel(QString::fromUtf16(kProgressText), chart_->visible_chart());
    progress_label_->setObjectName(QStringLiteral("L_proc"));
    progress_label_->setStyleSheet(QStringLiteral("color: white; background: rgb(128,0,0); padding: 4px;"));
    progress_label_->adjustSize();
    progress_label_->move((chart_->visible_chart()->width() - progress_label_->width()) / 2, 160);
    progress_label_->hide();

    connect(&clock_timer_, &QTimer::timeout, this, &MainWindow::tick_clock);
    clock_timer_.start(250);
    connect(&end_of_day_timer_, &QTimer::timeout, this, &MainWindow::test_end_of_day);
    end_of_day_timer_.start(59500);
    connect(&delay_timer_, &QTimer::timeout, this, &MainWindow::end_delay);
    connect(&feed_timer_, &QTimer::timeout, this, &MainWindow::feed_tick);
    feed_timer_.setInterval(333);
    connect(&stall_timer_, &QTimer::timeout, this, [this] {
        if (online_) online_->stall_tick();
    });
    connect(&heartbeat_timer_, &QTimer::timeout, this, [this] {
        if (online_) online_->heartbeat_tick();
    });

    // Stage two runs once the window is on screen, exactly once.
    QTimer::singleShot(500, this, &MainWindow::start_stage_two);
    return true;
}

Result<SettingsTable> MainWindow::settings_table() {
    const QString file = state_.base_folder + QStringLiteral("\\qupon.fan");
    Result<QString> host = drives_.host_path(file);
    if (!host) return host.failure();
    Result<db::Database> db = db::Database::open(*host, config_.db_key, db::Database::Mode::Existing, file);
    if (!db) return db.failure();
    return SettingsTable(*db);
}

Result<db::Database> MainWindow::working_database() {
    const QString file = state_.base_folder + QStringLiteral("\\qupon%1.fan").arg(state_.instance_no);
    Result<QString> host = drives_.host_path(file);
    if (!host) return host.failure();
    return db::Database::open(*host, config_.db_key, db::Database::Mode::Existing, file);
}

void MainWindow::start_stage_two() {
    if (stage_two_done_) return;
    stage_two_done_ = true;

    debug_panel_ = new DebugPanel(this);
    place_on_screen(*debug_panel_, QPoint(5, 470));
    debug_panel_->show();
    debug_panel_->hide();

    if (state_.settings.password_lock_on &&
        !ask_startup_password(this, state_.settings.startup_password, state_.settings.password_hint, notifier_)) {
        close();  // no other window is open yet, so the program ends with it
        return;
    }

    Result<SettingsTable> table = settings_table();
    if (!table) {
        std::fprintf(stderr, "kavo: %s\n", qUtf8Printable(table.error()));
        return;  // stage two ends silently; the window keeps what it has
    }
    const std::optional<ServerBases> bases = read_server_bases(*table, notifier_);
    if (!bases) {
        close();
        return;
    }
    bases_ = *bases;

    chart_->tools().online->setEnabled(true);
    chart_->product_combo()->clear();
    chart_->product_combo()->addItems(full_product_items());
    Result<InstanceProduct> product = read_instance_product(*table, state_.instance_no);
    if (!product) {
        std::fprintf(stderr, "kavo: %s\n", qUtf8Printable(product.error()));
        return;
    }
    product_ = *product;
    state_.product_code = product_.code;
    strategy_control_->product_code = product_.code;
    chart_->product_combo()->setCurrentText(product_.caption);
    bars_->product_index = product_.product_index;
    bars_->build_period_boundaries(product_.product_index);

    Result<db::Database> working = working_database();
    if (!working) {
        notifier_.message(working.error());
        return;
    }
    make_bar_buttons(*working, table->database());
    make_online_mode(*working);
    Result<db::Statement> count = working->prepare(QStringLiteral("SELECT count(*) FROM ts5"));
    Result<bool> counted = count ? count->step() : Result<bool>(count.failure());
    if (!counted) {
        notifier_.message(counted.error());
        return;
    }
    const bool stored = count->integer(0) > 0;
    count->reset();
    if (stored) {
        if (Status loaded = bars_->load_bars(*working); !loaded) {
            notifier_.message(loaded.error());
            return;
        }
    } else {
        // Nothing stored yet: the product's bars are downloaded and stored, as a reload does.
        report(bar_buttons_->c_reload_click(product_.caption));
    }
    chart_->product_label()->setText(product_.label);

    if (Status built = bars_->build_display_bars(); !built) notifier_.message(built.error());
    chart_->redraw_all();
    bars_->build_day_index();
    chart_->present_chart();
    starting_label_->hide();

    start_default_program();
    if (shut_down_done_) return;
    if (state_.settings.online_at_start_on && online_) {
        online_->go_online_at_start();
        if (shut_down_done_) return;
        wait_seconds(3.0f);
    }
}

void MainWindow::start_default_program() {
    const int slot = state_.instance_no.toInt();
    if (slot < 1 || slot > 3 || !bar_buttons_) return;
    const QString file = state_.settings.default_program_files[size_t(slot - 1)];
    if (file.isEmpty() || !state_.settings.default_program_on) return;
    const QString code = state_.settings.default_program_products[size_t(slot - 1)];
    bar_buttons_->instance_no = state_.instance_no;
    const Status switched = bar_buttons_->switch_product(code);
    take_chart_product();
    report(switched);
    // A program meant for another product is not run on this one's bars.
    if (product_.code != code) return;
    // The window may close while events run; nothing is started in a closed window.
    QCoreApplication::processEvents();
    if (shut_down_done_) return;
    // A default program that does not read is told once and not started.
    if (!strategy_control_->load_program_file(state_.base_folder + QStringLiteral("\\") + file)) return;
    QCoreApplication::processEvents();
    if (shut_down_done_) return;
    strategy_control_->exec_click();
    QCoreApplication::processEvents();
}

void MainWindow::make_bar_buttons(db::Database working, db::Database settings) {
    Result<CodePage> page = CodePage::named(config_.code_page);
    ChartBarsSetup setup{working, settings, drives_, page ? *page : CodePage::big5(), state_.base_folder,
                         bases_.server_base1, bases_.server_base2, config_.data_site};
    pages_ = std::make_unique<ServerPageClient>();
    hooks_ = std::make_unique<WindowHooks>(*this);
    chart_adapter_ = std::make_unique<ChartAdapter>(*chart_);
    date_dialog_ = std::make_unique<DateRangeDialog>(this);
    picker_ = std::make_unique<PickerAdapter>(*this);
    bar_buttons_ = std::make_unique<ChartBarsController>(setup, *bars_, runner_, *pages_, *hooks_, *chart_adapter_, *picker_);
    bar_buttons_->product = product_;
    bar_buttons_->bar_backup_on = state_.settings.bar_backup_on;
    bar_buttons_->slot_bars = &slot_bars_;
    bar_buttons_->slot_of_minute = &state_.slot_of_minute;
    bar_buttons_->seed_slot_bars = state_.seed_slot_bars;
    bar_buttons_->instance_no = state_.instance_no;
    QPushButton* hist = chart_->tools().history;
    QPushButton* reload = chart_->tools().reload;
    hist->setEnabled(true);
    reload->setEnabled(true);
    connect(hist, &QPushButton::clicked, this, [this] {
        report(bar_buttons_->c_hist_click());
        product_ = bar_buttons_->product;
    });
    connect(reload, &QPushButton::clicked, this, [this] {
        report(bar_buttons_->c_reload_click(chart_->product_combo()->currentText()));
        take_chart_product();
    });
    QComboBox* combo = chart_->product_combo();
    connect(chart_->tools().product, &QPushButton::clicked, this, [this, combo] {
        state_.product_combo_shown = !state_.product_combo_shown;
        combo->setVisible(state_.product_combo_shown);
    });
    connect(combo, &QComboBox::activated, this, [this, combo] {
        if (state_.product_combo_shown) starting_label_->hide();
        const QString before = product_.code;
        const Status done = bar_buttons_->cb_prod_click(combo->currentText(), state_.product_combo_shown);
        if (!done && done.kind() == ErrorKind::Cancelled) return;  // the window is closing
        take_chart_product();
        // What a stopped program left was of the other product's bars.
        if (product_.code != before && strategy_panel_ && !strategy_->strategy_running) strategy_panel_->clear_program_outputs();
        // A product whose bars did not come stays unpicked, so the box names the chart's product.
        if (!done) combo->setCurrentText(product_.caption);
        report(done);
    });
}

void MainWindow::take_chart_product() {
    product_ = bar_buttons_->product;
    state_.product_code = product_.code;
    strategy_control_->product_code = product_.code;
    chart_->product_label()->setText(product_.label);
}

void MainWindow::make_online_mode(db::Database working) {
    Result<CodePage> page = CodePage::named(config_.code_page);
    OnlineSetup setup{working,           drives_,           page ? *page : CodePage::big5(), state_.base_folder,
                      bases_.server_base1, bases_.server_base2, state_.host_addresses,          state_.online_window_start,
                      state_.online_window_end};
    remote_sql_ = std::make_unique<OdbcRemoteBarSource>(config_);
    online_window_ = std::make_unique<OnlineAdapter>(*this);
    online_ = std::make_unique<OnlineMode>(setup, state_.settings, *bars_, runner_, *bar_buttons_, slot_bars_, *hooks_,
                                           *chart_adapter_, *online_window_, remote_sql_.get());
    online_->skip_import_capture = state_.skip_import_capture;
    online_->imports = imported_info_.get();
    online_->now = [this] { return clock(); };
    strategy_control_->run_switched = [this](bool running) {
        if (running) system_sms_.reset_count();
        online_->strategy_switched(running);
    };
    connect(chart_->tools().online, &QPushButton::clicked, this, [this] { online_->c_online_click(); });
}

void MainWindow::make_strategy_buttons() {
    strategy_ = std::make_unique<StrategyRunner>(*bars_, runner_);
    strategy_->bar_slot_file_enabled = state_.settings.counter_save_on;
    StrategyPanel::Parts parts{*this,
                               *chart_,
                               notifier_,
                               feed_timer_,
                               *message_panel_,
                               [this] { return pick_program_file(this); }};
    strategy_panel_ = std::make_unique<StrategyPanel>(parts, *strategy_);
    connect(strategy_panel_.get(), &StrategyPanel::period_switch_requested, this, &MainWindow::switch_period);
    Result<CodePage> page = CodePage::named(config_.code_page);
    strategy_->drives = &drives_;
    strategy_->code_page = page ? *page : CodePage::big5();
    strategy_->base_folder = state_.base_folder;
    reference_data_ = installed_reference_data(drives_, state_.base_folder, config_.db_key);
    strategy_->runtime.reference_data = reference_data_.get();
    // The runtime keeps the product box's text for the product built-in, so that a run never
    // reaches into the window.
    strategy_->runtime.product_caption = chart_->product_combo()->currentText();
    connect(chart_->product_combo(), &QComboBox::currentTextChanged, this,
            [this](const QString& text) { strategy_->runtime.product_caption = text; });
    strategy_->command_file_log = state_.settings.command_log_on;
    StrategyPanel::Outputs& out = strategy_panel_->outputs;
    out.order_list = order_list_;
    out.save_orders = save_orders_box_;
    out.broker = broker_box_;
    out.drives = &drives_;
    out.code_page = strategy_->code_page;
    out.base_folder = state_.base_folder;
    out.instance_no = state_.instance_no;
    out.operation_alarm_on = [this] { return state_.settings.alarm_flags[4] == 1; };
    out.send_system_sms = [this](const QString& text) { send_system_sms(text); };
    out.delay = [this](int ms) { delay(ms); };
    out.debug_note = [this](const QString& text) {
        if (debug_panel_) debug_panel_->add_note(text);
        else qWarning().noquote() << "strategy:" << text;
    };
    chart_side_ = std::make_unique<ChartSide>(state_.settings.pane_indicator, state_.settings.pane_params);
    chart_side_->pane_names = state_.pane_labels;
    chart_side_view_ = std::make_unique<ChartSideView>(*chart_, *chart_side_);
    chart_side_view_->settings_table = [this] { return settings_table(); };
    strategy_panel_->chart_side = chart_side_view_.get();
    param_panel_ = std::make_unique<ParamPanel>(state_.settings.pane_indicator, state_.settings.pane_params);
    param_panel_view_ = new ParamPanelView(*chart_, *param_panel_,
                                           {[this] { return settings_table(); }, [this](const Status& s) { report(s); }});
    chart_side_->param_boxes = &param_panel_->boxes;
    chart_side_view_->params_loaded = [this] { param_panel_view_->show_boxes(); };
    connect(chart_->tools().clear, &QPushButton::clicked, this, [this] { chart_side_view_->clear_rows(); });
    // The Debug, command-file, row, SMS and shared-value statements.
    strategy_->debug_file = state_.settings.debug_on;
    strategy_->instance_no = state_.instance_no;
    strategy_->command_files_per_bar = state_.settings.orders_per_bar;
    RunOutputsView::Hooks& hooks = strategy_panel_->outputs_view().hooks;
    hooks.online = [this] { return online_ && online_->online(); };
    hooks.sms_inputs = [this] {
        SystemSmsInputs in;
        in.account = state_.settings.sms_account;
        in.password = state_.settings.sms_password;
        in.gateway = config_.sms_gateway;
        if (Result<CodePage> cp = CodePage::named(config_.code_page)) in.code_page = *cp;
        return in;
    };
    hooks.settings_database = [this]() -> Result<db::Database> {
        Result<SettingsTable> table = settings_table();
        if (!table) return table.failure();
        return table->database();
    };
    shared_values_ = std::make_unique<SettingsSharedValues>(hooks.settings_database);
    strategy_->runtime.shared_values = shared_values_.get();
    strategy_->runtime.prompter = &input_box_;
    import_panel_ = new ImportPanel(this);
    imported_info_ = std::make_unique<ImportedInfoTable>(bars_->display_bars, bars_->period_index, *import_panel_,
                                                         drives_, strategy_->code_page, state_.base_folder);
    strategy_->runtime.imported_info = imported_info_.get();
    hooks.debug_panel = [this] { return debug_panel_; };
    hooks.debug_panel_on = [this] { return debug_panel_on_; };
    strategy_control_ = std::make_unique<StrategyControl>(*strategy_, *strategy_panel_, *strategy_panel_,
                                                          *strategy_panel_, drives_, page ? *page : CodePage::big5(),
                                                          state_.base_folder);
    strategy_control_->product_code = state_.product_code;
    strategy_control_->quote_source = state_.settings.quote_source;
    strategy_control_->heartbeat_alarm = state_.settings.alarm_flags[7] == 1;
    strategy_control_->imports = imported_info_.get();
    chart_->strategy_running = [this] { return strategy_->strategy_running; };
    connect(chart_, &ChartArea::rerun_requested, this, [this] {
        strategy_->clear_bar_slots_pending = chart_->bar_slots_reset;
        strategy_control_->rerun();
    });
    const ChartArea::Tools& tools = chart_->tools();
    const std::pair<QPushButton*, void (StrategyControl::*)()> buttons[] = {
        {tools.program_open, &StrategyControl::open_click},
        {tools.program_cancel, &StrategyControl::cancel_click},
        {tools.program_exec, &StrategyControl::exec_click},
    };
    for (const auto& [b, handler] : buttons) {
        b->setEnabled(true);
        connect(b, &QPushButton::clicked, this, [this, handler = handler] { (strategy_control_.get()->*handler)(); });
    }
    tools.backtest->setEnabled(true);
    connect(tools.backtest, &QPushButton::clicked, this, &MainWindow::open_backtest_window);

    manual_order_panel_ = std::make_unique<ManualOrderPanel>(
        ManualOrderPanel::Parts{*order_panel_, *chart_, notifier_, *bars_, drives_, strategy_->code_page});
    ManualOrder& manual = manual_order_panel_->model();
    manual.strategy_running = [this] { return strategy_->strategy_running; };
    manual.drawn_lines = [this] { return strategy_drawn_lines(chart_->drawn_lines()); };
    manual_order_panel_->order_log = [this](const QString& line) { strategy_panel_->log_order(line); };
    manual_order_panel_->sound = [this](const QString& file) { strategy_panel_->play_wav(file); };
    manual_order_panel_->armed_changed = [this](bool armed) { strategy_control_->manual_order_armed = armed; };
    strategy_panel_->manual_order_refusal = [this] {
        manual_order_panel_->show_notice(QStringLiteral("需停止手動下單!!"), QString());
    };
    place_right_column(width() * kTwipsPerPixel, height() * kTwipsPerPixel);
}

void MainWindow::make_system_panel() {
    SystemPanel::Hooks hooks;
    hooks.settings_table = [this] { return settings_table(); };
    // The bar buttons' hooks come with stage two; a click before it needs them already.
    hooks.select_quote_source = [this](int option) {
        if (!hooks_) hooks_ = std::make_unique<WindowHooks>(*this);
        hooks_->select_quote_source(option);
    };
    hooks.notifier = &notifier_;
    hooks.host_addresses = &state_.host_addresses;
    hooks.settings_changed = [this] { pass_on_system_settings(); };
    system_panel_ = new SystemPanel(state_.settings, std::move(hooks), this);
    system_panel_->fill(state_.default_product_items);
    system_panel_->fill_options(state_.fixed_source_items);
    system_panel_->open_password_change = [this] {
        PasswordChangeDialog dialog(state_.settings, [this] { return settings_table(); }, notifier_, this);
        dialog.exec();
    };
    system_panel_->move(5, 40);
    QPushButton* button = chart_->tools().settings;
    button->setEnabled(true);
    connect(button, &QPushButton::clicked, system_panel_, &SystemPanel::c_sys_click);
}

void MainWindow::make_display_panels() {
    chooser_ = std::make_unique<IndicatorChooser>(state_.chooser_pane);
    // The runner chooses through the same operation: the pane shows the indicator at once.
    pane_chooser_ = new PaneChooserPanel(*chooser_, *chart_, [this](int pane, int code) {
        report(chart_side_view_->choose_indicator(pane, code));
    });
    ma_model_ = std::make_unique<MaPanelModel>(chart_->ma_settings);
    MaPanel::Hooks hooks;
    hooks.settings_table = [this] { return settings_table(); };
    hooks.report = [this](const Status& done) { report(done); };
    hooks.saved = [this] {
        state_.settings.ma_settings = chart_->ma_settings;
        chart_->paint_price_chart();
        chart_->present_chart();
    };
    ma_panel_ = new MaPanel(*ma_model_, std::move(hooks), chart_);
    ma_panel_->move(to_pixels(1575), to_pixels(420));
    QPushButton* button = chart_->tools().averages;
    button->setEnabled(true);
    connect(button, &QPushButton::clicked, ma_panel_, &MaPanel::setup_click);
}

void MainWindow::pass_on_system_settings() {
    // The parts that keep a copy of a panel setting take it for their next use.
    const Settings& s = state_.settings;
    if (strategy_) {
        strategy_->command_file_log = s.command_log_on;
        strategy_->debug_file = s.debug_on;
        strategy_->bar_slot_file_enabled = s.counter_save_on;
        strategy_->command_files_per_bar = s.orders_per_bar;
    }
    if (bar_buttons_) bar_buttons_->bar_backup_on = s.bar_backup_on;
    if (bars_) bars_->daylight_end = float(read_number(s.daylight_end).value_or(0));
    if (online_) online_->set_host_addresses(state_.host_addresses);
}

void MainWindow::open_backtest_window() {
    if (!backtest_window_) {
        BacktestWindowSetup setup;
        setup.drives = &drives_;
        if (Result<CodePage> page = CodePage::named(config_.code_page)) setup.code_page = *page;
        setup.base_folder = state_.base_folder;
        setup.instance_no = state_.instance_no;
        setup.db_key = config_.db_key;
        setup.pages = pages_.get();
        setup.server_base1 = bases_.server_base1;
        setup.pick_program = [this] { return pick_program_file(backtest_window_); };
        setup.show_main = [this] {
            show();
            raise();
            activateWindow();
        };
        setup.pick_date = [this] { return pick_calendar_date(backtest_window_); };
        // fn::SystemParameter of the live runs reads what the sweep set last.
        setup.optimisation_values_changed = [this](const OptimisationValues& values) {
            if (strategy_) strategy_->runtime.optimisation_values = values;
        };
        backtest_window_ = new BacktestWindow(std::move(setup), this);
    }
    backtest_window_->show();
    backtest_window_->raise();
    backtest_window_->activateWindow();
}

void MainWindow::switch_period(int period_index) {
    // Week and month programs have no display bars to fold; the chart stays as it is.
    if (period_index < kFirstButtonPeriod || period_index >= kFirstButtonPeriod + kPeriodButtons) return;
    period_panel_->close_panel();
    // A fold continued from bars of another period would mix the two.
    if (period_index != bars_->period_index) bars_->fold_incremental = false;
    bars_->period_index = int16_t(period_index);
    chart_->period_caption()->setText(period_label(period_index));
    // The letters move before the rebuild, so that the new bars are not taken for a new bar.
    const bool full_run = strategy_control_ && strategy_control_->period_changed(period_index);
    if (Status built = bars_->build_display_bars(); !built) notifier_.message(built.error());
    chart_->redraw_all();
    chart_->present_chart();
    if (full_run) strategy_control_->rerun();
}

void MainWindow::make_period_panel() {
    period_panel_ = new PeriodPanel(chart_);
    QPushButton* button = chart_->tools().period;
    connect(button, &QPushButton::clicked, this, [this, button] {
        period_panel_->move(button->parentWidget()->mapTo(chart_, button->geometry().topRight()) + QPoint(2, 0));
        period_panel_->c_min_click();
    });
    button->setEnabled(true);
    connect(period_panel_, &PeriodPanel::picked, this, &MainWindow::pick_period);
    strategy_control_->pass_ended = [this] {
        const int button = std::exchange(pending_period_button_, -1);
        if (button >= 0) switch_period(button + kFirstButtonPeriod);
    };
}

void MainWindow::pick_period(int button) {
    if (strategy_->run_in_progress) {
        pending_period_button_ = button;
        return;
    }
    switch_period(button + kFirstButtonPeriod);
}

QString MainWindow::pick_program_file(QWidget* asker) {
    // The window that asks is the dialog's parent, and comes back in front when it closes.
    Result<QString> folder = drives_.host_path(state_.base_folder);
    const QString chosen = QFileDialog::getOpenFileName(asker, QStringLiteral("檔案管理"), folder ? *folder : QString(),
                                                        QStringLiteral("*.rda"));
    if (chosen.isEmpty()) return {};
    if (const std::optional<QString> file = drives_.system_path(chosen)) return *file;
    const QString refused = QStringLiteral("只能開啟系統磁碟內的策略程式!!");
    if (asker == this) {
        notifier_.message(refused, QStringLiteral("錯誤"));
    } else {
        MessageBoxNotifier(asker).message(refused, QStringLiteral("錯誤"));
    }
    return {};
}

void MainWindow::report(const Status& done) {
    if (!done && done.kind() != ErrorKind::Cancelled) notifier_.message(done.error());
}

void MainWindow::build_right_column() {
    auto panel = [this](const char* name) {
        auto* w = new QFrame(chart_);
        w->setObjectName(QLatin1String(name));
        w->setFrameShape(QFrame::Box);
        w->setStyleSheet(QStringLiteral("QFrame { background: rgb(16,16,16); border: 1px solid rgb(64,64,64); }"));
        return w;
    };
    // Their contents (manual orders, messages, reports) arrive with their own windows.
    order_panel_ = panel("P_imm");
    message_panel_ = panel("P_msg");
    report_panel_ = panel("P_rep");
    auto* grid = new QTableWidget(18, 2, report_panel_);
    grid->setObjectName(QStringLiteral("MSF1"));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    for (int row = 0; row < 18; ++row) grid->setRowHeight(row, to_pixels(state_.report_row_height, PixelFraction::dropped));
    report_grid_ = grid;
    // The order lines of the run and of manual orders, over the strategy's rows of P_msg.
    auto* orders = new QListWidget(message_panel_);
    orders->setObjectName(QStringLiteral("List_ord"));
    orders->setStyleSheet(QStringLiteral("QListWidget { background: black; color: white; border: 1px solid rgb(64,64,64); }"));
    orders->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    orders->setUniformItemSizes(true);
    order_list_ = orders;
    auto* broker_caption = new QLabel(QStringLiteral("券商"), order_panel_);
    broker_caption->setStyleSheet(QStringLiteral("color: white; border: none;"));
    broker_caption->setGeometry(4, 8, 32, 20);
    auto* broker = new QComboBox(order_panel_);
    broker->setObjectName(QStringLiteral("Cb_comp"));
    broker->setEditable(true);
    broker->setGeometry(40, 6, 140, 22);
    broker_box_ = broker;
    auto* save = new QCheckBox(QStringLiteral("儲存下單資訊"), order_panel_);
    save->setObjectName(QStringLiteral("Chk_save"));
    save->setStyleSheet(QStringLiteral("color: white; border: none;"));
    save->setGeometry(4, 34, 180, 20);
    save_orders_box_ = save;
    auto* manual = new QPushButton(QStringLiteral("手  動  操  作  區"), chart_);
    manual->setObjectName(QStringLiteral("C_mnu"));
    auto* info = new QPushButton(QStringLiteral("即  時  資  訊  區"), chart_);
    info->setObjectName(QStringLiteral("C_ord"));
    manual_button_ = manual;
    info_button_ = info;
    // The manual-order panel sits further right than the information panels over it; under them
    // its right edge would show beside them, so it is hidden while they are shown.
    connect(manual, &QPushButton::clicked, this, [this] {
        order_list_->hide();
        message_panel_->hide();
        report_panel_->hide();
        order_panel_->show();
    });
    connect(info, &QPushButton::clicked, this, [this] {
        order_list_->show();
        message_panel_->show();
        report_panel_->show();
        order_panel_->hide();
    });
    order_panel_->setVisible(message_panel_->isHidden());
    place_right_column(width() * kTwipsPerPixel, height() * kTwipsPerPixel);
}

void MainWindow::place_right_column(double w, double h) {
    if (!manual_button_) return;
    const bool wide = w > 19200;
    const int ch = chart_->chart_height(), ph = chart_->pane_height();
    auto place = [](QWidget* widget, double left, double top, double width, double height) {
        widget->setGeometry(twips(left, top, width, height, PixelFraction::dropped));
    };
    place(manual_button_, wide ? w - 4020 : 15180, 0, 1995, 315);
    place(info_button_, wide ? w - 2040 : 17160, 0, 2055, 315);
    place(message_panel_, wide ? w - 4020 : 15180, 300, 3915, 5235);
    place(order_panel_, wide ? w - 3960 : 15300, 360, 3915, 9915);
    place(report_panel_, wide ? w - 4020 : 15180, 5520, 3915, 3 * ph + ch + 585);
    place(report_grid_, 0, 0, 3915, h > 10800 ? h - 4945 : 5755);
    place_order_list();
    if (strategy_panel_) strategy_panel_->place(3915);
    if (manual_order_panel_) manual_order_panel_->place_notice(wide ? (w - 19200) / 2 + 5580 : 5880);
}

void MainWindow::place_order_list() {
    // Exactly 17 rows fit: the list shows the newest 17 once it scrolls.
    QListWidget* list = order_list_;
    int row = list->count() > 0 ? list->sizeHintForRow(0) : -1;
    if (row <= 0) {
        list->addItem(QStringLiteral("00:00:00"));
        row = list->sizeHintForRow(0);
        delete list->takeItem(list->count() - 1);
    }
    const int frame = 2 * list->frameWidth();
    list->setGeometry(4, 4, message_panel_->width() - 8, 17 * std::max(row, 1) + frame);
}

void MainWindow::tick_clock() {
    chart_->clock_label()->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
}

void MainWindow::test_end_of_day() {
    const QTime now = QTime::currentTime();
    if (!is_end_of_day(now.hour(), now.minute(), now.second())) return;
    // The day's end skips shut-down: nothing is saved.
    shut_down_done_ = true;
    QApplication::exit(0);
}

void MainWindow::feed_tick() {
    if (online_ && online_->online()) online_->update_live_bars();
    if (chart_) chart_->present_chart();
}

void MainWindow::delay(int ms) {
    // One wait at a time; a closing window starts none.
    if (ms < 1 || delay_loop_ || shut_down_done_) return;
    QPointer<MainWindow> alive(this);
    QEventLoop loop;
    delay_loop_ = &loop;
    delay_pending_ = true;
    delay_timer_.start(std::min(ms, 65535));
    loop.exec();
    // The window may be gone: then nothing of it is touched.
    if (!alive) return;
    delay_loop_ = nullptr;
    delay_pending_ = false;
    delay_timer_.stop();
}

void MainWindow::end_delay() {
    delay_pending_ = false;
    if (delay_loop_) delay_loop_->quit();
}

void MainWindow::send_system_sms(const QString& text) {
    SystemSmsInputs& in = system_sms_.inputs;
    const Settings& settings = state_.settings;
    in.online = online_ && online_->online();
    in.running = strategy_ && strategy_->strategy_running;
    in.sms_limit = settings.sms_limit;
    in.alarm_mobile = settings.alarm_mobile;
    in.account = settings.sms_account;
    in.password = settings.sms_password;
    in.program_label = strategy_panel_ ? strategy_panel_->program_label()->text() : QString();
    in.gateway = config_.sms_gateway;
    if (Result<CodePage> page = CodePage::named(config_.code_page)) in.code_page = *page;
    // A watchdog's tick or a live run shows no message; the failure goes to the log.
    if (Status sent = system_sms_.send(text); !sent) qWarning().noquote() << "system SMS:" << sent.error();
}

void MainWindow::toggle_debug_panel(Qt::MouseButton button) {
    if (button != Qt::RightButton || !chart_->crosshair_on || !debug_panel_) return;
    debug_panel_on_ = !debug_panel_on_;
    debug_panel_->setVisible(debug_panel_on_);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!chart_) return;
    chart_->apply_window_size(event->size().width() * kTwipsPerPixel, event->size().height() * kTwipsPerPixel);
    place_right_column(event->size().width() * kTwipsPerPixel, event->size().height() * kTwipsPerPixel);
    // The import panel floats over the oldest bars of the chart, clear of the tool buttons.
    if (import_panel_) import_panel_->move(chart_->visible_chart()->mapTo(this, QPoint(80, 6)));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (strategy_panel_) strategy_panel_->window_closed = true;
    end_delay();
    shut_down();
    event->accept();
}

void MainWindow::shut_down() {
    if (shut_down_done_ || !bars_) return;
    shut_down_done_ = true;
    if (online_) online_->window_closed();
    if (Result<SettingsTable> table = settings_table(); !table) {
        notifier_.message(table.error());
    } else if (Status saved = table->save(QStringLiteral("pt"), {format_pane_row(state_.settings.pane_indicator), {}, {}, {}});
               !saved) {
        notifier_.message(saved.error());
    }
    if (state_.settings.bar_backup_on) {
        Result<db::Database> working = working_database();
        Result<CodePage> page = CodePage::named(config_.code_page);
        Result<QString> file = drives_.host_path(state_.base_folder + QStringLiteral("\\ksave5%1.dat").arg(state_.product_code));
        Status written = !working ? Status(working.failure())
                         : !page  ? Status(page.failure())
                         : !file  ? Status(file.failure())
                                  : write_bar_backup(*working, *file, *page);
        if (!written) notifier_.message(written.error());
    }
    if (debug_panel_) debug_panel_->close();
}

}  // namespace kavo
