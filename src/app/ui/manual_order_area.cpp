/*
 * Builds the manual-order panel and ties it to the strategy by callbacks in both directions. The
 * panel's order lines and sounds go out through the strategy panel, and its armed state is passed
 * to the run control. In return the strategy panel can have a refusal shown here as a notice. The
 * runner and the bars must exist before this area is made, since both are dereferenced at once.
 */
#include "app/ui/manual_order_area.h"

#include "app/ui/strategy_area.h"
#include "app/ui/strategy_panel.h"
#include "app/chart_drawn_lines.h"
#include "app/strategy_control.h"
#include "chart/ui/chart_area.h"
#include "orders/manual_order.h"
#include "orders/ui/manual_order_panel.h"
#include "program_files/ui/strategy_file_dialog.h"
#include "strategy/runner/strategy_runner.h"

namespace kavo {

ManualOrderArea::ManualOrderArea(MainContext& context, ChartArea& chart, QWidget& order_panel, StrategyArea& strategy) {
    panel_ = std::make_unique<ManualOrderPanel>(ManualOrderPanel::Parts{
        order_panel, chart, context.notifier, *context.bars, context.drives, strategy.runner()->code_page});
    ManualOrder& manual = panel_->model();
    // Read through the runner at each call, so the model sees the present state and not the one at
    // start-up.
    manual.strategy_running = [&strategy] { return strategy.runner()->strategy_running; };
    manual.drawn_lines = [&chart] { return strategy_drawn_lines(chart.drawn_lines()); };
    panel_->order_log = [&strategy](const QString& line) { strategy.panel()->log_order(line); };
    panel_->sound = [&strategy](const QString& file) { strategy.panel()->play_wav(file); };
    // 查: F_save_pattern11 over the drives; closed without 確定 it keeps the path shown. It opens
    // over the main window, not inside the black panel, whose look it would take.
    panel_->pick_command_file = [&context, &order_panel] {
        return show_file_dialog(order_panel.window(),
                                {FileDialogMember::ChooseCommandFile, &context.drives, context.state.base_folder, false})
            .path;
    };
    panel_->armed_changed = [&strategy](bool armed) { strategy.control()->manual_order_armed = armed; };
    strategy.panel()->manual_order_refusal = [this] {
        panel_->show_notice(QStringLiteral("需停止手動下單!!"), QString());
    };
}

// Defined here, where ManualOrderPanel is a complete type, as the unique_ptr needs to delete it.
ManualOrderArea::~ManualOrderArea() = default;

}  // namespace kavo
