/*
 * Builds the settings panels and carries what they change to the chart, the bars, the strategy
 * runner and the online mode. The constructor makes the import panel and its table; make_panels
 * must follow once the strategy area has its panel and control, and attach_bar_buttons may come
 * later. Button handlers build the system, averages and period panels at the first press and reuse
 * them afterwards. A picked period ends in switch_period, at once or, through
 * pending_period_button_, when the running strategy pass has ended.
 */
#include "app/ui/settings_area.h"

#include "app/ui/chart_side_view.h"
#include "app/ui/import_panel.h"
#include "app/ui/online_area.h"
#include "app/ui/strategy_area.h"
#include "app/ui/strategy_panel.h"
#include "app/strategy_control.h"
#include "chart/ui/chart_area.h"
#include "common/basic_number.h"
#include "marketdata/chart_bars.h"
#include "online/online_mode.h"
#include "settings/display_panels.h"
#include "settings/period_panel.h"
#include "settings/ui/display_panels.h"
#include "settings/ui/password_change_dialog.h"
#include "settings/ui/period_panel.h"
#include "settings/ui/system_panel.h"
#include "strategy/runtime/imported_info.h"
#include "widgets/twips.h"

#include <QLabel>
#include <QPushButton>
#include <utility>

namespace kavo {

SettingsArea::SettingsArea(MainContext& context, ChartArea& chart, QWidget& window)
    : context_(context),
      chart_(chart),
      window_(window),
      quote_source_(context.state.settings, [&context] { return context.settings_table(); }, context.notifier) {
    // The window owns the panel as its Qt parent. It is made before the table, which is
    // constructed with a reference to it.
    import_panel_ = new ImportPanel(&window_);
    imported_info_ = std::make_unique<ImportedInfoTable>(context_.bars->display_bars, context_.bars->period_index,
                                                         *import_panel_, context_.drives, context_.code_page(),
                                                         context_.state.base_folder);
}

// Defined here because the unique_ptr members point to types the header only declares, and
// deleting them needs the full types.
SettingsArea::~SettingsArea() = default;

void SettingsArea::make_panels(StrategyArea& strategy, const OnlineArea& online) {
    // Both pointers are set before any panel is made, as make_period_panel and the handlers below
    // reach through them.
    strategy_ = &strategy;
    online_ = &online;
    quote_source_.chosen = [this](int option) {
        strategy_->control()->quote_source = option;
        // A panel not yet built needs no call here; it takes its contents from the settings when
        // it is built.
        if (system_panel_) system_panel_->show_source(option);
    };
    connect(strategy.panel(), &StrategyPanel::period_switch_requested, this, &SettingsArea::switch_period);
    make_system_panel();
    make_display_panels();
    make_period_panel();
}

void SettingsArea::attach_bar_buttons(ChartBarsController& bar_buttons) {
    // Until this is set, pass_on_system_settings leaves the bar backup switch out.
    bar_buttons_ = &bar_buttons;
    connect(&bar_buttons, &ChartBarsController::quote_source_selected, this,
            [this](int option) { quote_source_.select(option); });
}

void SettingsArea::make_system_panel() {
    QPushButton* button = chart_.tools().settings;
    button->setEnabled(true);
    connect(button, &QPushButton::clicked, this, [this] { built_system_panel().c_sys_click(); });
}

SystemPanel& SettingsArea::built_system_panel() {
    if (system_panel_) return *system_panel_;
    MainState& state = context_.state;
    SystemPanel::Hooks hooks;
    hooks.settings_table = [this] { return context_.settings_table(); };
    // A choice in the panel comes back through quote_source_.chosen, the same path as one made
    // with the bar buttons.
    hooks.select_quote_source = [this](int option) { quote_source_.select(option); };
    hooks.notifier = &context_.notifier;
    hooks.host_addresses = &state.host_addresses;
    hooks.settings_changed = [this] { pass_on_system_settings(); };
    system_panel_ = new SystemPanel(state.settings, std::move(hooks), &window_);
    system_panel_->fill(state.default_product_items);
    system_panel_->fill_options(state.fixed_source_items);
    // Applies a lock that enable_source_options was given before there was a panel to lock.
    if (!source_options_enabled_) system_panel_->enable_source_options(false);
    system_panel_->open_password_change = [this] {
        PasswordChangeDialog dialog(context_.state.settings, [this] { return context_.settings_table(); },
                                    context_.notifier, &window_);
        // Blocks until the dialog closes, so the dialog can live on the stack.
        dialog.exec();
    };
    system_panel_->move(5, 40);
    return *system_panel_;
}

void SettingsArea::enable_source_options(bool enabled) {
    // Remembered even without a panel, for built_system_panel to apply.
    source_options_enabled_ = enabled;
    if (system_panel_) system_panel_->enable_source_options(enabled);
}

void SettingsArea::make_display_panels() {
    chooser_ = std::make_unique<IndicatorChooser>(context_.state.chooser_pane);
    // The runner chooses through the same operation: the pane shows the indicator at once.
    pane_chooser_ = new PaneChooserPanel(*chooser_, chart_, [this](int pane, int code) {
        // The chart side is looked up at each choice, and a failed one is reported rather than
        // dropped.
        context_.report(strategy_->chart_side()->choose_indicator(pane, code));
    });
    ma_model_ = std::make_unique<MaPanelModel>(chart_.ma_settings);
    QPushButton* button = chart_.tools().averages;
    button->setEnabled(true);
    connect(button, &QPushButton::clicked, this, [this] { built_ma_panel().setup_click(); });
}

MaPanel& SettingsArea::built_ma_panel() {
    if (ma_panel_) return *ma_panel_;
    MaPanel::Hooks hooks;
    hooks.settings_table = [this] { return context_.settings_table(); };
    hooks.report = [this](const Status& done) { context_.report(done); };
    hooks.saved = [this] {
        // The chart's averages are copied back to the shared settings first, so that both hold the
        // same values, and the price chart is then painted and presented with them.
        context_.state.settings.ma_settings = chart_.ma_settings;
        chart_.paint_price_chart();
        chart_.present_chart();
    };
    ma_panel_ = new MaPanel(*ma_model_, std::move(hooks), &chart_);
    ma_panel_->move(to_pixels(1575), to_pixels(420));
    return *ma_panel_;
}

void SettingsArea::pass_on_system_settings() {
    // The parts that keep a copy of a panel setting take it for their next use.
    const Settings& s = context_.state.settings;
    StrategyRunner* runner = strategy_->runner();
    runner->command_file_log = s.command_log_on;
    runner->debug_file = s.debug_on;
    runner->bar_slot_file_enabled = s.counter_save_on;
    runner->command_files_per_bar = s.orders_per_bar;
    if (bar_buttons_) bar_buttons_->bar_backup_on = s.bar_backup_on;
    // Text that is no number sets the end to 0.
    context_.bars->daylight_end = float(read_number(s.daylight_end).value_or(0));
    // There may be no online mode yet, in which case the addresses are not handed on here.
    if (OnlineMode* online = online_->online()) online->set_host_addresses(context_.state.host_addresses);
}

void SettingsArea::switch_period(int period_index) {
    // Week and month programs have no display bars to fold; the chart stays as it is.
    if (period_index < kFirstButtonPeriod || period_index >= kFirstButtonPeriod + kPeriodButtons) return;
    // The order from here on matters: compare and store the period, shift the letters, rebuild the
    // bars, redraw, and only then rerun. Picking the current period again is not cut short; it
    // rebuilds and redraws too.
    BarBook& bars = *context_.bars;
    StrategyControl* control = strategy_->control();
    if (period_panel_) period_panel_->close_panel();
    // A fold continued from bars of another period would mix the two.
    if (period_index != bars.period_index) bars.fold_incremental = false;
    // Stored only after the comparison above, which would otherwise find the two equal each time
    // and keep the old fold. The range check makes the narrowing harmless.
    bars.period_index = int16_t(period_index);
    chart_.period_caption()->setText(period_label(period_index));
    // The letters move before the rebuild, so that the new bars are not taken for a new bar.
    const bool full_run = control->period_changed(period_index);
    // A failed rebuild is told to the user but does not stop the redraw or the rerun.
    if (Status built = bars.build_display_bars(); !built) context_.notifier.message(built.error());
    chart_.redraw_all();
    chart_.present_chart();
    // Comes last because the strategy has to run over the rebuilt bars.
    if (full_run) control->rerun();
}

void SettingsArea::make_period_panel() {
    QPushButton* button = chart_.tools().period;
    connect(button, &QPushButton::clicked, this, [this, button] {
        PeriodPanel& panel = built_period_panel();
        // The button's geometry is relative to its own parent while the panel is a child of the
        // chart, so the corner is mapped across. This is redone at each press, which keeps the
        // panel beside the button if it has moved.
        panel.move(button->parentWidget()->mapTo(&chart_, button->geometry().topRight()) + QPoint(2, 0));
        panel.c_min_click();
    });
    button->setEnabled(true);
    strategy_->control()->pass_ended = [this] {
        // The pick is cleared before the switch, because the switch may start a rerun; when that
        // pass ends it finds -1 and does not switch again.
        const int button = std::exchange(pending_period_button_, -1);
        if (button >= 0) switch_period(button + kFirstButtonPeriod);
    };
}

PeriodPanel& SettingsArea::built_period_panel() {
    if (period_panel_) return *period_panel_;
    period_panel_ = new PeriodPanel(&chart_);
    // Connected only when the panel is built; connecting at each opening would deliver one pick
    // several times.
    connect(period_panel_, &PeriodPanel::picked, this, &SettingsArea::pick_period);
    return *period_panel_;
}

void SettingsArea::pick_period(int button) {
    if (strategy_->runner()->run_in_progress) {
        // A later pick overwrites an earlier one: after buttons 3 and 5 in the same pass only 5 is
        // switched to.
        pending_period_button_ = button;
        return;
    }
    switch_period(button + kFirstButtonPeriod);
}

}  // namespace kavo
