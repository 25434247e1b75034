/*
 * Runs the controls round the chart: loading bars by button or product box, the labels laid over
 * the chart, the clock, the debug panel and the exit at the day's end. make_bar_buttons builds a
 * ChartBarsController that reaches the chart and the date dialog through two small adapters, and
 * the click handlers pass its product back to the context or the strategy's run. Start-up has an
 * order: make_labels comes before make_bar_buttons and show_bars, which use its labels.
 */
#include "app/ui/chart_tools_area.h"

#include "app/ui/practice_area.h"

#include "app/ui/debug_panel.h"
#include "backtest/ui/date_range_dialog.h"
#include "chart/ui/chart_area.h"
#include "marketdata/server_page.h"
#include "widgets/placement.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTime>

namespace kavo {

class ChartToolsArea::Painter : public ChartPainter {
public:
    explicit Painter(ChartArea& chart) : chart_(chart) {}
    void redraw_all() override { chart_.redraw_all(); }
    void present_chart() override { chart_.present_chart(); }
    void paint_moving_averages() override { chart_.repaint_averages(); }

private:
    ChartArea& chart_;
};

// The source is chosen at call time, so an override set after the controller was built still takes
// effect, and setting it to null brings the calendar dialog back.
class ChartToolsArea::Picker : public DateRangePicker {
public:
    explicit Picker(ChartToolsArea& area) : area_(area) {}
    DateRangeChoice pick_date_range() override {
        return (area_.picker_override_ ? area_.picker_override_ : area_.date_dialog_.get())->pick_date_range();
    }

private:
    ChartToolsArea& area_;
};

ChartArea* make_chart_area(MainContext& context, QWidget* parent) {
    MainState& state = context.state;
    auto* chart = new ChartArea(*context.bars, context.runner, state.chart_style, parent);
    chart->ma_settings = state.settings.ma_settings;
    chart->set_pane_labels(state.pane_labels);
    for (int k = 0; k < 3; ++k) chart->pane_indicator[size_t(k)] = state.settings.pane_indicator[size_t(k)];
    // The chart gets a pointer here, so it sees later changes of the settings' pane parameters,
    // and the state must outlive the chart's use of it.
    chart->pane_params = &state.settings.pane_params;
    chart->period_caption()->setText(state.period_label);
    chart->product_combo()->addItems(state.product_items);
    chart->product_combo()->setCurrentText(state.product_text);
    return chart;
}

ChartToolsArea::ChartToolsArea(MainContext& context, ChartArea& chart, QWidget& window)
    : context_(context), chart_(chart), window_(window), painter_(std::make_unique<Painter>(chart)) {}

// Defaulted here, where Painter, Picker and the types the header only declares are complete, as
// unique_ptr needs that to delete them. Members die in reverse order of declaration, so the
// controller goes before the pages, picker and painter it was given.
ChartToolsArea::~ChartToolsArea() = default;

ChartPainter& ChartToolsArea::painter() { return *painter_; }

void ChartToolsArea::make_labels() {
    connect(chart_.navigation_strip(), &PictureBox::pressed, this,
            [this](Qt::MouseButton button, QPointF) { toggle_debug_panel(button); });
    connect(&chart_, &ChartArea::debug_panel_toggled, this, [this] { toggle_debug_panel(Qt::RightButton); });
    // Hides the panel without touching debug_panel_on_, so the flag keeps its value while the
    // crosshair is off.
    connect(&chart_, &ChartArea::crosshair_switched_off, this, [this] {
        if (debug_panel_) debug_panel_->hide();
    });

    starting_label_ = new QLabel(QString::fromUtf16(kStartingCaption), chart_.visible_chart());
    starting_label_->setObjectName(QStringLiteral("L_starting"));
    starting_label_->setStyleSheet(QStringLiteral("color: white; background: rgb(0,0,128); padding: 4px;"));
    starting_label_->adjustSize();
    // Centred once, at the chart's present width: a chart of 800 pixels and a label of 100 give x
    // = 350. adjustSize comes first because the label's width depends on its text and padding.
    starting_label_->move((chart_.visible_chart()->width() - starting_label_->width()) / 2, 120);
    progress_label_ = new QLabel(QString::fromUtf16(kProgressText), chart_.visible_chart());
    progress_label_->setObjectName(QStringLiteral("L_proc"));
    progress_label_->setStyleSheet(QStringLiteral("color: white; background: rgb(128,0,0); padding: 4px;"));
    progress_label_->adjustSize();
    progress_label_->move((chart_.visible_chart()->width() - progress_label_->width()) / 2, 160);
    progress_label_->hide();

    connect(&clock_timer_, &QTimer::timeout, this, [this] {
        chart_.clock_label()->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    });
    clock_timer_.start(250);
    connect(&end_of_day_timer_, &QTimer::timeout, this, &ChartToolsArea::test_end_of_day);
    end_of_day_timer_.start(59500);
}

void ChartToolsArea::make_debug_panel() {
    debug_panel_ = new DebugPanel(&window_);
    place_on_screen(*debug_panel_, QPoint(5, 470));
    debug_panel_->show();
    debug_panel_->hide();
}

void ChartToolsArea::list_all_products() {
    // The box already holds the start-up items from make_chart_area; without the clear the full
    // list would be added after them.
    chart_.product_combo()->clear();
    chart_.product_combo()->addItems(full_product_items());
}

void ChartToolsArea::show_product() { chart_.product_combo()->setCurrentText(context_.product.caption); }

void ChartToolsArea::make_bar_buttons(db::Database working, db::Database settings, Run run) {
    MainState& state = context_.state;
    run_ = std::move(run);
    ChartBarsSetup setup{working, settings, context_.drives, context_.code_page(), state.base_folder,
                         context_.bases.server_base1, context_.bases.server_base2, context_.config.data_site};
    // The page client, the dialog and the picker are made ahead of the controller, which is handed
    // the client and the picker; the picker in turn falls back on the dialog.
    pages_ = std::make_unique<ServerPageClient>();
    date_dialog_ = std::make_unique<DateRangeDialog>(&window_);
    picker_ = std::make_unique<Picker>(*this);
    bar_buttons_ = std::make_unique<ChartBarsController>(setup, *context_.bars, context_.runner, *pages_,
                                                         run_.queries, *painter_, *picker_);
    bar_buttons_->product = context_.product;
    bar_buttons_->bar_backup_on = state.settings.bar_backup_on;
    // The slot tables are shared with the context by pointer, while the product above is the
    // controller's own copy, which is why the handlers below pass it back.
    bar_buttons_->slot_bars = &context_.slot_bars;
    bar_buttons_->slot_of_minute = &state.slot_of_minute;
    bar_buttons_->seed_slot_bars = state.seed_slot_bars;
    bar_buttons_->instance_no = state.instance_no;
    connect(bar_buttons_.get(), &ChartBarsController::progress_shown, progress_label_, &QLabel::setVisible);
    connect(bar_buttons_.get(), &ChartBarsController::chart_focus_requested, this,
            [this] { chart_.visible_chart()->setFocus(); });

    QPushButton* hist = chart_.tools().history;
    QPushButton* reload = chart_.tools().reload;
    hist->setEnabled(true);
    reload->setEnabled(true);
    connect(hist, &QPushButton::clicked, this, [this] {
        // The product's session times fold the history, not a practice scenario's.
        restore_product_bars(context_, chart_);
        context_.report(bar_buttons_->c_hist_click());
        context_.product = bar_buttons_->product;
    });
    connect(reload, &QPushButton::clicked, this, [this] {
        context_.report(bar_buttons_->c_reload_click(chart_.product_combo()->currentText()));
        run_.take_product(bar_buttons_->product);
    });
    QComboBox* combo = chart_.product_combo();
    connect(chart_.tools().product, &QPushButton::clicked, this, [this, combo] {
        context_.state.product_combo_shown = !context_.state.product_combo_shown;
        combo->setVisible(context_.state.product_combo_shown);
    });
    // The activated signal comes from the user's picks and not from setCurrentText, so
    // show_product and the reset at the end of this handler do not start another load.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        if (context_.state.product_combo_shown) starting_label_->hide();
        // Kept from before the switch, since take_product runs ahead of the comparison. Picking
        // the same product again leaves the program's outputs alone.
        const QString before = context_.product.code;
        const Status done = bar_buttons_->cb_prod_click(combo->currentText(), context_.state.product_combo_shown);
        if (!done && done.kind() == ErrorKind::Cancelled) return;  // the window is closing
        run_.take_product(bar_buttons_->product);
        // What a stopped program left was of the other product's bars.
        if (context_.product.code != before && !run_.queries.strategy_running()) run_.clear_program_outputs();
        // A product whose bars did not come stays unpicked, so the box names the chart's product.
        if (!done) combo->setCurrentText(context_.product.caption);
        context_.report(done);
    });
}

void ChartToolsArea::show_bars() {
    chart_.product_label()->setText(context_.product.label);
    BarBook& bars = *context_.bars;
    // A failed build is told to the user, and the chart is still drawn and the start-up label
    // still goes.
    if (Status built = bars.build_display_bars(); !built) context_.notifier.message(built.error());
    chart_.redraw_all();
    bars.build_day_index();
    chart_.present_chart();
    starting_label_->hide();
}

void ChartToolsArea::close_debug_panel() {
    if (debug_panel_) debug_panel_->close();
}

void ChartToolsArea::toggle_debug_panel(Qt::MouseButton button) {
    // The flag flips just when the toggle can act: right button, crosshair on, panel made.
    // Counting ignored clicks would put the flag and the panel out of step.
    if (button != Qt::RightButton || !chart_.crosshair_on || !debug_panel_) return;
    debug_panel_on_ = !debug_panel_on_;
    debug_panel_->setVisible(debug_panel_on_);
}

void ChartToolsArea::test_end_of_day() {
    const QTime now = QTime::currentTime();
    if (!is_end_of_day(now.hour(), now.minute(), now.second())) return;
    // The day's end skips shut-down: nothing is saved.
    context_.shut_down_done = true;
    QApplication::exit(0);
}

}  // namespace kavo
