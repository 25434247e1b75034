#pragma once
// 回測: the back-test window, made at its button's first click and kept while the main window lives.

#include "app/main_context.h"
#include "backtest/optimisation_levels.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace kavo {

class BacktestWindow;
class ChartArea;
class ChartToolsArea;

class BacktestArea : public QObject {
public:
    // What the back-test window takes of the strategy's run.
    struct Run {
        // A program file picked over the window that asks, in the system's form.
        std::function<QString(QWidget* asker)> pick_program;
        // The live runs read the values the sweep set last.
        std::function<void(const OptimisationValues&)> optimisation_values_changed;
    };

    BacktestArea(MainContext& context, ChartArea& chart, QWidget& window, ChartToolsArea& tools, Run run);

    void open_backtest_window();
    // 切換至策略編輯器 of the back-test window, once the editor is wired.
    std::function<void()> show_editor;
    BacktestWindow* backtest_window() const;

private:
    MainContext& context_;
    QWidget& window_;
    ChartToolsArea& tools_;
    Run run_;
    QPointer<BacktestWindow> backtest_window_;
};

}  // namespace kavo
