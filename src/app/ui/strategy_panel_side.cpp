// The run's information rows and pane indicators in the window.

#include "app/ui/chart_side_view.h"
#include "app/ui/strategy_panel.h"
#include "chart/pane_indicators.h"

#include <QDebug>

namespace kavo {

namespace {

// A run at every live update must not stop on a settings file it cannot write: the log says so.
void log_failure(const Status& done) {
    if (!done) qWarning().noquote() << "pane indicator:" << done.error();
}

}  // namespace

void StrategyPanel::set_info_row(int row, const InfoRowLook& look) {
    if (chart_side) chart_side->set_info_row(row, look);
}

void StrategyPanel::choose_pane_indicator(int pane, int code) {
    if (!chart_side) return;
    log_failure(code == kProgramIndicator ? chart_side->choose_program_indicator(pane) : chart_side->choose_indicator(pane, code));
}

void StrategyPanel::set_pane_name(int pane, const QString& name) {
    if (chart_side) chart_side->set_pane_name(pane, name);
}

void StrategyPanel::set_pane_params(int pane, float p1, float p2, float p3) {
    if (chart_side) log_failure(chart_side->set_params(pane, p1, p2, p3));
}

}  // namespace kavo
