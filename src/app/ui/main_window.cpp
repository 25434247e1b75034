#include "app/ui/main_window.h"

#include "app/ui/backtest_area.h"
#include "app/ui/chart_side_view.h"
#include "app/ui/chart_tools_area.h"
#include "app/ui/debug_panel.h"
#include "app/ui/editor_area.h"
#include "app/ui/manual_order_area.h"
#include "app/ui/messages_area.h"
#include "app/ui/online_area.h"
#include "app/ui/practice_area.h"
#include "app/ui/settings_area.h"
#include "app/ui/sniper_area.h"
#include "app/ui/strategy_area.h"
#include "app/ui/strategy_panel.h"
#include "app/stage_two_steps.h"
#include "app/strategy_control.h"
#include "chart/ui/chart_area.h"
#include "online/online_mode.h"
#include "orders/ui/manual_order_panel.h"
#include "settings/ui/password_dialog.h"
#include "strategy/runner/strategy_runner.h"
#include "widgets/form_look.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

namespace kavo {

namespace {

// The order list's lines are all as high as one (the list scrolls by whole lines, a page of 17)
// and all as wide as the longest one, so that the list scrolls across to the end of every line.
// The list sizes its lines by one of them: each line is measured as it comes.
class OrderLineSizes : public QStyledItemDelegate {
public:
    explicit OrderLineSizes(QListWidget* list) : QStyledItemDelegate(list), list_(list) {
        QAbstractItemModel* lines = list->model();
        connect(lines, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            QStyleOptionViewItem option;
            option.initFrom(list_);
            for (int row = first; row <= last; ++row) sizeHint(option, list_->model()->index(row, 0));
        });
        connect(lines, &QAbstractItemModel::modelReset, this, [this] { widest_ = 0; });
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        widest_ = std::max(widest_, size.width());
        size.setWidth(widest_);
        return size;
    }

private:
    QListWidget* list_;
    mutable int widest_ = 0;
};

}  // namespace

MainWindow::MainWindow(const QString& data_root, const InstallConfig& config, Notifier& notifier, QWidget* parent)
    : QMainWindow(parent), context_(std::make_unique<MainContext>(data_root, config, notifier)) {
    setObjectName(QStringLiteral("F_main"));
    setWindowTitle(QString::fromUtf16(kMainWindowTitle));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0));
    setPalette(palette);
    resize(1280, 713);  // the design size, 19200 x 10700 twips
}

MainWindow::~MainWindow() = default;

void MainWindow::show_centred() { show_centred_on_screen(*this); }

ChartBarsController* MainWindow::bar_buttons() { return chart_tools_ ? chart_tools_->bar_buttons() : nullptr; }
void MainWindow::set_date_range_picker(DateRangePicker* picker) { chart_tools_->set_date_range_picker(picker); }
StrategyRunner* MainWindow::strategy() { return strategy_ ? strategy_->runner() : nullptr; }
StrategyPanel* MainWindow::strategy_panel() { return strategy_ ? strategy_->panel() : nullptr; }
StrategyControl* MainWindow::strategy_control() { return strategy_ ? strategy_->control() : nullptr; }
ManualOrderPanel* MainWindow::manual_order_panel() { return manual_ ? manual_->panel() : nullptr; }
OnlineMode* MainWindow::online() { return online_ ? online_->online() : nullptr; }
void MainWindow::delay(int ms) { strategy_->delay(ms); }
void MainWindow::send_system_sms(const QString& text) { strategy_->send_system_sms(text); }
DebugPanel* MainWindow::debug_panel() const { return chart_tools_ ? chart_tools_->debug_panel() : nullptr; }
ImportPanel* MainWindow::import_panel() const { return settings_ ? settings_->import_panel() : nullptr; }
ImportedInfoTable* MainWindow::imported_info() { return settings_ ? settings_->imported_info() : nullptr; }
SystemPanel* MainWindow::system_panel() const { return settings_ ? settings_->system_panel() : nullptr; }
PeriodPanel* MainWindow::period_panel() const { return settings_ ? settings_->period_panel() : nullptr; }
ChartSideView* MainWindow::chart_side() { return strategy_ ? strategy_->chart_side() : nullptr; }
PaneChooserPanel* MainWindow::pane_chooser() const { return settings_ ? settings_->pane_chooser() : nullptr; }
MaPanel* MainWindow::ma_panel() const { return settings_ ? settings_->ma_panel() : nullptr; }
ParamPanelView* MainWindow::param_panel() const { return strategy_ ? strategy_->param_panel() : nullptr; }

bool MainWindow::load() {
    MainContext& ctx = *context_;
    if (!ctx.start_stage_one(QDate::currentDate())) return false;

    chart_ = make_chart_area(ctx, this);
    setCentralWidget(chart_);
    build_right_column();

    online_ = std::make_unique<OnlineArea>(ctx, *chart_, *this);
    chart_tools_ = std::make_unique<ChartToolsArea>(ctx, *chart_, *this);
    settings_ = std::make_unique<SettingsArea>(ctx, *chart_, *this);
    strategy_ = std::make_unique<StrategyArea>(
        ctx, *chart_, *this, StrategyArea::Widgets{*message_panel_, *order_list_, *save_orders_box_, *broker_box_},
        StrategyArea::Parts{online_->feed_timer(), *online_, *chart_tools_, *settings_->imported_info()});
    backtest_ = std::make_unique<BacktestArea>(ctx, *chart_, *this, *chart_tools_, strategy_->backtest_run());
    manual_ = std::make_unique<ManualOrderArea>(ctx, *chart_, *order_panel_, *strategy_);
    editor_ = std::make_unique<EditorArea>(ctx, *chart_, *this, *backtest_);
    sniper_ = std::make_unique<SniperArea>(ctx, *chart_, *this);
    practice_ = std::make_unique<PracticeArea>(
        ctx, *chart_, *this, PracticeArea::Parts{*chart_tools_, *strategy_, *settings_, *online_, *order_list_});
    messages_ = std::make_unique<MessagesArea>(
        ctx, *chart_, *this, MessagesArea::Parts{*message_panel_, *report_panel_, *strategy_, *chart_tools_});
    place_right_column(width() * kTwipsPerPixel, height() * kTwipsPerPixel);
    settings_->make_panels(*strategy_, *online_);
    chart_tools_->make_labels();

    // Stage two runs once the window is on screen, exactly once.
    QTimer::singleShot(500, this, &MainWindow::start_stage_two);
    return true;
}

void MainWindow::start_stage_two() {
    MainContext& ctx = *context_;
    const Settings& settings = ctx.state.settings;
    if (ctx.stage_two_done) return;
    ctx.stage_two_done = true;

    chart_tools_->make_debug_panel();

    if (settings.password_lock_on &&
        !ask_startup_password(this, settings.startup_password, settings.password_hint, ctx.notifier)) {
        close();  // no other window is open yet, so the program ends with it
        return;
    }
    messages_->show_agreement();

    StageTwoSteps steps(ctx);
    switch (steps.read_server_bases()) {
    case StageTwoSteps::Bases::Read: break;
    case StageTwoSteps::Bases::Ended: return;
    case StageTwoSteps::Bases::CloseWindow: close(); return;
    }
    online_->enable_button();
    practice_->enable_buttons();
    messages_->enable_buttons();
    chart_tools_->list_all_products();
    if (!steps.read_product()) return;
    strategy_->product_read();
    chart_tools_->show_product();

    if (!steps.open_working_database()) return;
    messages_->working_database_open(steps.working());
    chart_tools_->make_bar_buttons(steps.working(), steps.table().database(), strategy_->bar_buttons_run());
    ChartBarsController& bar_buttons = *chart_tools_->bar_buttons();
    strategy_->attach_bar_buttons(bar_buttons);
    settings_->attach_bar_buttons(bar_buttons);
    online_->start(steps.working(), {bar_buttons, chart_tools_->painter(), *strategy_, *settings_, *broker_box_});
    if (!steps.load_bars(bar_buttons)) return;
    chart_tools_->show_bars();

    strategy_->start_default_program(bar_buttons);
    if (ctx.shut_down_done) return;
    online_->start_online_at_start();
}

void MainWindow::build_right_column() {
    auto panel = [this](const char* name, const QString& controls_looks) {
        auto* w = new QFrame(chart_);
        w->setObjectName(QLatin1String(name));
        w->setFrameShape(QFrame::Box);
        w->setStyleSheet(QStringLiteral("QFrame { background: rgb(16,16,16); border: 1px solid rgb(64,64,64); }") +
                         controls_looks);
        return w;
    };
    // Their contents (manual orders, messages, reports) arrive with their own windows. The order
    // and message lists' look is P_msg's, and the report grid's and list's are P_rep's, given
    // before them: a sheet of their own, set once they are made with their scroll bars and views,
    // works out the look of each of those again. By kind, as a control may take its look before
    // its name.
    order_panel_ = panel("P_imm", QString());
    message_panel_ = panel("P_msg", QStringLiteral("QListWidget { background: black; color: white;"
                                                   " border: 1px solid rgb(64,64,64); }"));
    // The panel's dark look would reach the report list's drop-down.
    report_panel_ = panel("P_rep", QStringLiteral("QTableWidget { background: white; color: black; border: 1px solid gray; }"
                                                  "QComboBox QAbstractItemView { background: white; color: black; }"));
    // The order lines of the run and of manual orders, over the strategy's rows of P_msg.
    auto* orders = new QListWidget(message_panel_);
    orders->setObjectName(QStringLiteral("List_ord"));
    orders->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    orders->setUniformItemSizes(true);
    orders->setItemDelegate(new OrderLineSizes(orders));
    order_list_ = orders;
    auto* broker_caption = new QLabel(QStringLiteral("券商"), order_panel_);
    broker_caption->setStyleSheet(QStringLiteral("color: white; border: none;"));
    broker_caption->setGeometry(4, 8, 32, 20);
    auto* broker = new QComboBox(order_panel_);
    broker->setObjectName(QStringLiteral("Cb_comp"));
    editable_as_typed(broker);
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
    // its right edge would show beside them, so it is hidden while they are shown. Hidden at start,
    // its controls are made when it first shows.
    connect(manual, &QPushButton::clicked, this, [this] {
        order_list_->hide();
        message_panel_->hide();
        report_panel_->hide();
        manual_->panel()->make_controls();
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
    // As high as the chart and the panes, but ending with the window, where its frame shows.
    place(report_panel_, wide ? w - 4020 : 15180, 5520, 3915, std::min<double>(3 * ph + ch + 585, h - 5520));
    if (messages_) messages_->place(h);
    place_order_list();
    if (strategy_) strategy_->panel()->place(3915);
    if (manual_) manual_->panel()->place_notice(wide ? (w - 19200) / 2 + 5580 : 5880);
    if (practice_) {
        practice_->place_menu(wide ? (w - 19200) / 2 + 5580 : 5880);
        practice_->place_banner(wide ? (w - 19200) / 2 + 6480 : 6480);
    }
}

void MainWindow::place_order_list() {
    // Above the message controls of P_msg; the newest line stays in view.
    order_list_->setGeometry(twips(60, 60, 3795, 1500, PixelFraction::dropped));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!chart_) return;
    chart_->apply_window_size(event->size().width() * kTwipsPerPixel, event->size().height() * kTwipsPerPixel);
    place_right_column(event->size().width() * kTwipsPerPixel, event->size().height() * kTwipsPerPixel);
    // The import panel floats over the oldest bars of the chart, clear of the tool buttons.
    if (settings_) settings_->import_panel()->move(chart_->visible_chart()->mapTo(this, QPoint(80, 6)));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (strategy_) strategy_->window_closed();
    shut_down();
    event->accept();
}

void MainWindow::shut_down() {
    MainContext& ctx = *context_;
    if (ctx.shut_down_done || !ctx.bars) return;
    ctx.shut_down_done = true;
    online_->window_closed();
    if (Status saved = ctx.save_pane_indicators(); !saved) ctx.notifier.message(saved.error());
    if (Status written = ctx.write_bar_backup(); !written) ctx.notifier.message(written.error());
    chart_tools_->close_debug_panel();
}

}  // namespace kavo
