#pragma once

#include "app/chart_bars.h"
#include "app/stage_two.h"
#include "app/system_sms.h"
#include "app/startup.h"
#include "marketdata/bar_book.h"
#include "marketdata/slot_bars.h"
#include "widgets/input_box_prompter.h"

#include <QMainWindow>
#include <QPointer>
#include <QTime>
#include <QTimer>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QEventLoop;
class QLabel;
class QListWidget;

namespace kavo {

class BacktestWindow;
class ChartArea;
class ChartSide;
class ChartSideView;
class DebugPanel;
class ImportPanel;
class ImportedInfoTable;
class MaPanel;
class MaPanelModel;
class ManualOrderPanel;
class IndicatorChooser;
class PaneChooserPanel;
class PeriodPanel;
class ParamPanel;
class ParamPanelView;
class ServerPageClient;
class DateRangeDialog;
class OnlineMode;
class QuoteIntakeWindow;
class ReplayQuoteLibrary;
class ReferenceData;
class SharedValueSource;
class RemoteBarSource;
class StrategyControl;
class StrategyPanel;
class StrategyRunner;
class SystemPanel;

inline constexpr const char16_t* kMainWindowTitle = u"KAVO程式交易策略平台 v8.5c";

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

    const MainState& state() const { return state_; }
    BarBook& bars() { return *bars_; }
    ChartArea& chart() { return *chart_; }
    const InstanceProduct& product() const { return product_; }
    bool stage_two_done() const { return stage_two_done_; }
    // The bar buttons' controller once stage two has read the server bases.
    ChartBarsController* bar_buttons() { return bar_buttons_.get(); }
    // A picker other than the calendar dialog (tests answer it themselves).
    void set_date_range_picker(DateRangePicker* picker) { picker_override_ = picker; }

    StrategyRunner* strategy() { return strategy_.get(); }
    StrategyPanel* strategy_panel() { return strategy_panel_.get(); }
    StrategyControl* strategy_control() { return strategy_control_.get(); }
    ManualOrderPanel* manual_order_panel() { return manual_order_panel_.get(); }  // P_imm, P_mnu
    // Online mode once stage two has read the server bases.
    OnlineMode* online() { return online_.get(); }
    // Answers the question of going online instead of a message box (tests); -1 cancels, 0 no, 1 yes.
    std::function<int()> answer_reload_question;
    // The clock of online mode's time window and watchdogs.
    std::function<QTime()> clock = [] { return QTime::currentTime(); };

    // The strategy's delay statement: lets events run for `ms` milliseconds.
    void delay(int ms);
    // The system SMS with what the window knows now; sent only online with a running strategy.
    void send_system_sms(const QString& text);

    QListWidget* order_list() const { return order_list_; }          // List_ord
    QCheckBox* save_orders_box() const { return save_orders_box_; }  // Chk_save
    QComboBox* broker_box() const { return broker_box_; }            // Cb_comp
    DebugPanel* debug_panel() const { return debug_panel_; }
    ImportPanel* import_panel() const { return import_panel_; }    // P_dde
    ImportedInfoTable* imported_info() { return imported_info_.get(); }
    SystemPanel* system_panel() const { return system_panel_; }  // P_sys
    PeriodPanel* period_panel() const { return period_panel_; }  // P_min
    // The information rows beside the chart and the pane names.
    ChartSideView* chart_side() { return chart_side_view_.get(); }
    PaneChooserPanel* pane_chooser() const { return pane_chooser_; }  // P_pt
    MaPanel* ma_panel() const { return ma_panel_; }                   // P_ma
    ParamPanelView* param_panel() const { return param_panel_view_; }  // P_par

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Result<SettingsTable> settings_table();
    Result<db::Database> working_database();
    void tick_clock();
    void test_end_of_day();
    void feed_tick();
    void toggle_debug_panel(Qt::MouseButton button);
    void shut_down();
    void build_right_column();
    void place_right_column(double width, double height);
    void place_order_list();
    void end_delay();
    // The chart's product after a reload or a product switch, into the window and the runner.
    void take_chart_product();
    void make_bar_buttons(db::Database working, db::Database settings);
    // This slot's default program: its product, then the program, then the run toggle.
    void start_default_program();
    void report(const Status& done);
    void make_online_mode(db::Database working);
    void make_strategy_buttons();
    void make_system_panel();
    // P_pt and P_ma, the chart's indicator chooser and moving-average panel.
    void make_display_panels();
    void pass_on_system_settings();
    // 回測: the back-test window, made once and kept while the main window lives.
    void open_backtest_window();
    // The chart takes a period index 2 to 11, as a period button does.
    void switch_period(int period_index);
    void make_period_panel();
    // C_m(button): a pick during a strategy pass waits for the pass to end, since the rebuild and
    // the letter shift would change the bars and the program under it.
    void pick_period(int button);
    QString pick_program_file(QWidget* asker);
    class WindowHooks;
    class ChartAdapter;
    class PickerAdapter;
    class OnlineAdapter;

    DriveMapper drives_;
    const InstallConfig& config_;
    Notifier& notifier_;
    InstanceLocks locks_;
    MainState state_;
    RunnerFlags runner_;
    std::unique_ptr<BarBook> bars_;
    ChartArea* chart_ = nullptr;
    QLabel* starting_label_ = nullptr;
    DebugPanel* debug_panel_ = nullptr;
    bool debug_panel_on_ = true;
    bool delay_pending_ = false;
    bool stage_two_done_ = false;
    bool shut_down_done_ = false;
    ServerBases bases_;
    InstanceProduct product_;
    QLabel* progress_label_ = nullptr;
    QWidget* message_panel_ = nullptr;   // P_msg
    QWidget* order_panel_ = nullptr;     // P_imm
    QWidget* report_panel_ = nullptr;    // P_rep
    QWidget* report_grid_ = nullptr;     // MSF1
    QWidget* manual_button_ = nullptr;   // C_mnu
    QWidget* info_button_ = nullptr;     // C_ord
    QListWidget* order_list_ = nullptr;  // List_ord
    QCheckBox* save_orders_box_ = nullptr;  // Chk_save
    QComboBox* broker_box_ = nullptr;    // Cb_comp
    QEventLoop* delay_loop_ = nullptr;   // the wait of a delay statement in progress
    std::unique_ptr<ServerPageClient> pages_;
    std::unique_ptr<WindowHooks> hooks_;
    std::unique_ptr<ChartAdapter> chart_adapter_;
    std::unique_ptr<PickerAdapter> picker_;
    std::unique_ptr<DateRangeDialog> date_dialog_;
    DateRangePicker* picker_override_ = nullptr;
    std::unique_ptr<ChartBarsController> bar_buttons_;
    // The fundamentals built-ins' data bases, which the strategy runtime reads.
    std::unique_ptr<ReferenceData> reference_data_;
    std::unique_ptr<SharedValueSource> shared_values_;
    ImportPanel* import_panel_ = nullptr;
    SystemPanel* system_panel_ = nullptr;
    std::unique_ptr<IndicatorChooser> chooser_;
    PaneChooserPanel* pane_chooser_ = nullptr;
    std::unique_ptr<MaPanelModel> ma_model_;
    MaPanel* ma_panel_ = nullptr;
    PeriodPanel* period_panel_ = nullptr;
    int pending_period_button_ = -1;
    std::unique_ptr<ImportedInfoTable> imported_info_;
    InputBoxPrompter input_box_{this};
    std::unique_ptr<StrategyRunner> strategy_;
    std::unique_ptr<StrategyPanel> strategy_panel_;
    std::unique_ptr<StrategyControl> strategy_control_;
    std::unique_ptr<ManualOrderPanel> manual_order_panel_;
    QPointer<BacktestWindow> backtest_window_;
    std::unique_ptr<ChartSide> chart_side_;
    std::unique_ptr<ChartSideView> chart_side_view_;
    std::unique_ptr<ParamPanel> param_panel_;
    ParamPanelView* param_panel_view_ = nullptr;
    SlotBarTable slot_bars_;
    std::unique_ptr<ReplayQuoteLibrary> quote_library_;  // source 7
    std::unique_ptr<QuoteIntakeWindow> intake_;          // F_dde
    SystemSms system_sms_;
    std::unique_ptr<RemoteBarSource> remote_sql_;
    std::unique_ptr<OnlineAdapter> online_window_;
    std::unique_ptr<OnlineMode> online_;

    QTimer clock_timer_;        // Timer10
    QTimer end_of_day_timer_;   // Timer3
    QTimer delay_timer_;        // Timer2
    QTimer feed_timer_;         // Timer4
    QTimer stall_timer_;        // Timer8
    QTimer heartbeat_timer_;    // Timer9
};

}  // namespace kavo
