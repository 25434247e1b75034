#pragma once
// Manual orders: the panel inside P_imm, whose orders go to the strategy's order log and whose
// arming the run control respects.

#include "app/main_context.h"

#include <QObject>
#include <memory>

namespace kavo {

class ChartArea;
class ManualOrderPanel;
class StrategyArea;

class ManualOrderArea : public QObject {
public:
    ManualOrderArea(MainContext& context, ChartArea& chart, QWidget& order_panel, StrategyArea& strategy);
    ~ManualOrderArea() override;

    ManualOrderPanel* panel() { return panel_.get(); }  // P_imm, P_mnu

private:
    std::unique_ptr<ManualOrderPanel> panel_;
};

}  // namespace kavo
