#pragma once
// The chart's tools: the bar buttons C_hist, C_reload and the product box with their controller
// and date-range picker, the start-up and progress labels, the clock, and the debug panel that
// the navigation strip's right button toggles.

#include "app/main_context.h"
#include "marketdata/chart_bars.h"
#include "platform/database.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class QLabel;

namespace kavo {

class ChartArea;
class DateRangeDialog;
class DebugPanel;
class ServerPageClient;

// The chart of the state that stage one read, with the product box of its start.
ChartArea* make_chart_area(MainContext& context, QWidget* parent);

class ChartToolsArea : public QObject {
public:
    // What the bar buttons ask of the strategy's run and tell it.
    struct Run {
        ChartBarsQueries queries;
        // The chart's product after a reload or a product switch.
        std::function<void(const InstanceProduct&)> take_product;
        std::function<void()> clear_program_outputs;
    };

    ChartToolsArea(MainContext& context, ChartArea& chart, QWidget& window);
    ~ChartToolsArea() override;

    // L_starting and L_proc over the chart, the clock, the day's end and the debug toggles.
    void make_labels();
    // Stage two: the debug panel, before anything may write into it.
    void make_debug_panel();
    // Stage two, once the server bases are read: the product box lists every product.
    void list_all_products();
    // Stage two: the product box names this copy's product.
    void show_product();
    // Stage two, once the working data base is open: the bar buttons' controller and its buttons.
    void make_bar_buttons(db::Database working, db::Database settings, Run run);
    // Stage two, once the bars are in: the chart shows them and the start-up label goes.
    void show_bars();

    ChartBarsController* bar_buttons() { return bar_buttons_.get(); }
    ChartPainter& painter();
    ServerPageClient* pages() { return pages_.get(); }
    DebugPanel* debug_panel() const { return debug_panel_; }
    QLabel* progress_label() const { return progress_label_; }  // L_proc
    bool debug_panel_on() const { return debug_panel_on_; }
    // A picker other than the calendar dialog (tests answer it themselves).
    void set_date_range_picker(DateRangePicker* picker) { picker_override_ = picker; }
    void close_debug_panel();

private:
    class Painter;
    class Picker;
    void toggle_debug_panel(Qt::MouseButton button);
    void test_end_of_day();

    MainContext& context_;
    ChartArea& chart_;
    QWidget& window_;
    Run run_;
    QLabel* starting_label_ = nullptr;
    QLabel* progress_label_ = nullptr;
    DebugPanel* debug_panel_ = nullptr;
    bool debug_panel_on_ = true;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<DateRangeDialog> date_dialog_;
    std::unique_ptr<Picker> picker_;
    DateRangePicker* picker_override_ = nullptr;
    std::unique_ptr<ServerPageClient> pages_;
    std::unique_ptr<ChartBarsController> bar_buttons_;
    QTimer clock_timer_;       // Timer10
    QTimer end_of_day_timer_;  // Timer3
};

}  // namespace kavo
