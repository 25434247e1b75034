#pragma once
// 當沖狙擊: the chart's C_dtrade shows the one day-trade sniper window, made afresh after it was
// closed.

#include "app/main_context.h"
#include "sniper/ui/sniper_window.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace kavo {

class ChartArea;

class SniperArea : public QObject {
public:
    SniperArea(MainContext& context, ChartArea& chart, QWidget& window);

    void open_sniper();
    SniperWindow* sniper_window() { return sniper_window_; }

private:
    MainContext& context_;
    QWidget& window_;
    QPointer<SniperWindow> sniper_window_;
};

}  // namespace kavo
