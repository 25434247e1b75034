#pragma once
// The strategy's run and its panel: the runner, the panel with its run outputs, the run control,
// the information rows beside the chart and P_par, the runtime's reference data, shared values
// and input box, the delay statement and the system SMS.

#include "app/main_context.h"
#include "app/ui/backtest_area.h"
#include "app/ui/chart_tools_area.h"
#include "marketdata/chart_bars.h"
#include "settings/system_sms.h"
#include "widgets/input_box_prompter.h"

#include <QObject>
#include <QTimer>
#include <memory>

class QCheckBox;
class QComboBox;
class QEventLoop;
class QListWidget;
class QMainWindow;

namespace kavo {

class ChartArea;
class ChartSide;
class ChartSideView;
class ChartToolsArea;
class ImportedInfoTable;
class OnlineArea;
class ParamPanel;
class ParamPanelView;
class ReferenceData;
class SharedValueSource;
class StrategyControl;
class StrategyPanel;
class StrategyRunner;

class StrategyArea : public QObject {
public:
    // The widgets of the right column where the run writes.
    struct Widgets {
        QWidget& message_panel;  // P_msg
        QListWidget& order_list;  // List_ord
        QCheckBox& save_orders;   // Chk_save
        QComboBox& broker;        // Cb_comp
    };
    // What the run reads from the other areas.
    struct Parts {
        QTimer& feed_timer;             // Timer4, whose interval a running program sets
        const OnlineArea& online;
        const ChartToolsArea& tools;    // the debug panel
        ImportedInfoTable& imports;
    };
    StrategyArea(MainContext& context, ChartArea& chart, QMainWindow& window, Widgets widgets, Parts parts);
    ~StrategyArea() override;

    StrategyRunner* runner() { return strategy_.get(); }
    StrategyPanel* panel() { return strategy_panel_.get(); }
    StrategyControl* control() { return strategy_control_.get(); }
    ChartSideView* chart_side() { return chart_side_view_.get(); }
    ParamPanelView* param_panel() const { return param_panel_view_; }

    // What the bar buttons and online mode ask: the quote source and whether a strategy runs.
    ChartBarsQueries bar_queries();
    // What the bar buttons and the back-test window take of the run.
    ChartToolsArea::Run bar_buttons_run();
    BacktestArea::Run backtest_run();
    // The bar buttons' requests of a rerun.
    void attach_bar_buttons(ChartBarsController& bar_buttons);
    // Stage two: the run control takes this copy's product as read.
    void product_read();
    // The chart's product after a reload or a product switch, into the window and the run control.
    void take_product(const InstanceProduct& product);
    // The tables gave way at their old end by these many display and five-minute bars.
    void bars_dropped(int display, int base);
    // This slot's default program: its product, then the program, then the run toggle.
    void start_default_program(ChartBarsController& bar_buttons);

    // The strategy's delay statement: lets events run for `ms` milliseconds.
    void delay(int ms);
    void end_delay();
    // The system SMS with what the window knows now; sent only online with a running strategy.
    void send_system_sms(const QString& text);
    // A new run counts its messages from nought.
    void reset_sms_count() { system_sms_.reset_count(); }
    // A program file picked by `asker`, in the system's form; empty on cancel or a refused file.
    QString pick_program_file(QWidget* asker);
    // The window closes: a program waiting in a message stops.
    void window_closed();

private:
    MainContext& context_;
    ChartArea& chart_;
    QMainWindow& window_;
    Parts parts_;
    std::unique_ptr<StrategyRunner> strategy_;
    std::unique_ptr<StrategyPanel> strategy_panel_;
    std::unique_ptr<ReferenceData> reference_data_;
    std::unique_ptr<ChartSide> chart_side_;
    std::unique_ptr<ChartSideView> chart_side_view_;
    std::unique_ptr<ParamPanel> param_panel_;
    ParamPanelView* param_panel_view_ = nullptr;
    std::unique_ptr<SharedValueSource> shared_values_;
    InputBoxPrompter input_box_;
    std::unique_ptr<StrategyControl> strategy_control_;
    SystemSms system_sms_;
    QEventLoop* delay_loop_ = nullptr;  // the wait of a delay statement in progress
    QTimer delay_timer_;                // Timer2
};

}  // namespace kavo
