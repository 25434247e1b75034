/*
 * Turns the chart's back-test button on and answers it with one window, built at the first click
 * and just raised at later ones. The setup it is built from mixes settings with pointers into the
 * main context and callbacks into this object, so both must outlive the window's use of them. The
 * page client is read at that first opening, and ChartToolsArea has one once make_bar_buttons has
 * run.
 */
#include "app/ui/backtest_area.h"

#include "app/ui/chart_tools_area.h"
#include "backtest/ui/backtest_window.h"
#include "backtest/ui/date_range_dialog.h"
#include "chart/ui/chart_area.h"

#include <QPushButton>

namespace kavo {

BacktestArea::BacktestArea(MainContext& context, ChartArea& chart, QWidget& window, ChartToolsArea& tools, Run run)
    : context_(context), window_(window), tools_(tools), run_(std::move(run)) {
    QPushButton* button = chart.tools().backtest;
    button->setEnabled(true);
    connect(button, &QPushButton::clicked, this, &BacktestArea::open_backtest_window);
}

BacktestWindow* BacktestArea::backtest_window() const { return backtest_window_; }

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
        // The window pointer is read when the callback runs; it is still null while this setup is
        // being filled.
        setup.pick_program = [this] { return run_.pick_program(backtest_window_); };
        setup.show_main = [this] {
            window_.show();
            window_.raise();
            window_.activateWindow();
        };
        setup.show_editor = [this] {
            if (show_editor) show_editor();
        };
        setup.pick_date = [this] { return pick_calendar_date(backtest_window_); };
        setup.optimisation_values_changed = run_.optimisation_values_changed;
        backtest_window_ = new BacktestWindow(std::move(setup), &window_);
    }
    backtest_window_->show();
    backtest_window_->raise();
    backtest_window_->activateWindow();
}

}  // namespace kavo
