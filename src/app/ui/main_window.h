#pragma once

#include "app/main_context.h"
#include "app/ui/backtest_area.h"
#include "app/ui/chart_tools_area.h"
#include "app/ui/manual_order_area.h"
#include "app/ui/online_area.h"
#include "app/ui/settings_area.h"
#include "app/ui/strategy_area.h"
#include "marketdata/chart_bars.h"

#include <QMainWindow>
#include <memory>

class QCheckBox;
class QComboBox;
class QListWidget;

namespace kavo {

class BacktestArea;
class ChartArea;
class ChartBarsController;
class ChartSideView;
class ChartToolsArea;
class EditorArea;
class DateRangePicker;
class DebugPanel;
class ImportPanel;
class ImportedInfoTable;
class MaPanel;
class ManualOrderArea;
class ManualOrderPanel;
class MessagesArea;
class OnlineArea;
class OnlineMode;
class PaneChooserPanel;
class ParamPanelView;
class PeriodPanel;
class SettingsArea;
class PracticeArea;
class SniperArea;
class StrategyArea;
class StrategyControl;
class StrategyPanel;
class StrategyRunner;
class SystemPanel;

inline constexpr const char16_t* kMainWindowTitle = u"KAVO程式交易策略平台 v8.5c";

// The main window lays out the chart, the right column and what each area shows; the areas
// own their controllers and wire themselves to what they need.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(const QString& data_root, const InstallConfig& config, Notifier& notifier, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Stage one of start-up, before the window is shown; false when the program must end.
    bool load();
    // Stage two, half a second after the window is on screen.
    void start_stage_two();
    // Shows the window centred on the primary screen's free area; one larger than the area
    // keeps its top-left corner on it.
    void show_centred();

    const MainState& state() const { return context_->state; }
    BarBook& bars() { return *context_->bars; }
    ChartArea& chart() { return *chart_; }
    const InstanceProduct& product() const { return context_->product; }
    bool stage_two_done() const { return context_->stage_two_done; }

    StrategyArea& strategy_area() { return *strategy_; }
    OnlineArea& online_area() { return *online_; }
    SettingsArea& settings_area() { return *settings_; }
    ChartToolsArea& chart_tools_area() { return *chart_tools_; }
    ManualOrderArea& manual_order_area() { return *manual_; }
    BacktestArea& backtest_area() { return *backtest_; }
    EditorArea& editor_area() { return *editor_; }
    SniperArea& sniper_area() { return *sniper_; }
    PracticeArea& practice_area() { return *practice_; }
    MessagesArea& messages_area() { return *messages_; }

    // The bar buttons' controller once stage two has read the server bases.
    ChartBarsController* bar_buttons();
    // A picker other than the calendar dialog (tests answer it themselves).
    void set_date_range_picker(DateRangePicker* picker);
    StrategyRunner* strategy();
    StrategyPanel* strategy_panel();
    StrategyControl* strategy_control();
    ManualOrderPanel* manual_order_panel();  // P_imm, P_mnu
    // Online mode once stage two has read the server bases.
    OnlineMode* online();
    // The strategy's delay statement: lets events run for `ms` milliseconds.
    void delay(int ms);
    // The system SMS with what the window knows now; sent only online with a running strategy.
    void send_system_sms(const QString& text);

    QListWidget* order_list() const { return order_list_; }          // List_ord
    QCheckBox* save_orders_box() const { return save_orders_box_; }  // Chk_save
    QComboBox* broker_box() const { return broker_box_; }            // Cb_comp
    DebugPanel* debug_panel() const;
    ImportPanel* import_panel() const;  // P_dde
    ImportedInfoTable* imported_info();
    SystemPanel* system_panel() const;  // P_sys
    PeriodPanel* period_panel() const;  // P_min
    // The information rows beside the chart and the pane names.
    ChartSideView* chart_side();
    PaneChooserPanel* pane_chooser() const;  // P_pt
    MaPanel* ma_panel() const;               // P_ma
    ParamPanelView* param_panel() const;     // P_par

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void shut_down();
    void build_right_column();
    void place_right_column(double width, double height);
    void place_order_list();

    std::unique_ptr<MainContext> context_;
    ChartArea* chart_ = nullptr;
    QWidget* message_panel_ = nullptr;      // P_msg
    QWidget* order_panel_ = nullptr;        // P_imm
    QWidget* report_panel_ = nullptr;       // P_rep
    QWidget* manual_button_ = nullptr;      // C_mnu
    QWidget* info_button_ = nullptr;        // C_ord
    QListWidget* order_list_ = nullptr;     // List_ord
    QCheckBox* save_orders_box_ = nullptr;  // Chk_save
    QComboBox* broker_box_ = nullptr;       // Cb_comp
    // Declared so that they go in the reverse order: online mode, which holds the bar buttons and
    // the run, before them.
    std::unique_ptr<ChartToolsArea> chart_tools_;
    std::unique_ptr<SettingsArea> settings_;
    std::unique_ptr<StrategyArea> strategy_;
    std::unique_ptr<ManualOrderArea> manual_;
    std::unique_ptr<BacktestArea> backtest_;
    std::unique_ptr<OnlineArea> online_;
    std::unique_ptr<EditorArea> editor_;
    std::unique_ptr<SniperArea> sniper_;
    std::unique_ptr<PracticeArea> practice_;
    std::unique_ptr<MessagesArea> messages_;
};

}  // namespace kavo
