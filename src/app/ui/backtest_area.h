#pragma once
// 回測: the back-test window, made at its button's first click and kept while the main window lives.

#include "app/main_context.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace kavo {

class BacktestWindow;
class ChartArea;
class ChartToolsArea;
class StrategyArea;

class BacktestArea : public QObject {
public:
    BacktestArea(MainContext& context, ChartArea& chart, QWidget& window, StrategyArea& strategy,
                 ChartToolsArea& tools);

    void open_backtest_window();
    // 切換至策略編輯器 of the back-test window, once the editor is wired.
    std::function<void()> show_editor;

private:
    MainContext& context_;
    QWidget& window_;
    StrategyArea& strategy_;
    ChartToolsArea& tools_;
    QPointer<BacktestWindow> backtest_window_;
};

}  // namespace kavo
