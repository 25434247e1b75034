#include "app/ui/backtest_area.h"

#include "app/ui/backtest_window.h"
#include "app/ui/chart_tools_area.h"
#include "app/ui/date_range_dialog.h"
#include "app/ui/strategy_area.h"
#include "chart/ui/chart_area.h"
#include "strategy/runner/strategy_runner.h"

#include <QPushButton>

namespace kavo {

BacktestArea::BacktestArea(MainContext& context, ChartArea& chart, QWidget& window, StrategyArea& strategy,
                           ChartToolsArea& tools)
    : context_(context), window_(window), strategy_(strategy), tools_(tools) {
    QPushButton* button = chart.tools().backtest;
    button->setEnabled(true);
    connect(button, &QPushButton::clicked, this, &BacktestArea::open_backtest_window);
}

void BacktestArea::open_backtest_window() {
    if (!backtest_window_) {
        BacktestWindowSetup setup;
        setup.drives = &context_.drives;
        if (Result<CodePage> page = CodePage::named(context_.config.code_page)) setup.code_page = *page;
        setup.base_folder = context_.state.base_folder;
        setup.instance_no = context_.state.instance_no;
        setup.db_key = context_.config.db_key;
        setup.pages = tools_.pages();
        setup.server_base1 = context_.bases.server_base1;
        setup.pick_program = [this] { return strategy_.pick_program_file(backtest_window_); };
        setup.show_main = [this] {
            window_.show();
            window_.raise();
            window_.activateWindow();
        };
        setup.show_editor = [this] {
            if (show_editor) show_editor();
        };
        setup.pick_date = [this] { return pick_calendar_date(backtest_window_); };
        // fn::SystemParameter of the live runs reads what the sweep set last.
        setup.optimisation_values_changed = [this](const OptimisationValues& values) {
            strategy_.runner()->runtime.optimisation_values = values;
        };
        backtest_window_ = new BacktestWindow(std::move(setup), &window_);
    }
    backtest_window_->show();
    backtest_window_->raise();
    backtest_window_->activateWindow();
}

}  // namespace kavo
