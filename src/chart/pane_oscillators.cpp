#include "chart/pane_calculators.h"

namespace kavo {

void paint_kd_pane(PaneContext&) {}
void paint_rsi_pane(PaneContext&) {}
void paint_wrsi_pane(PaneContext&) {}
void paint_wr_pane(PaneContext&) {}

}  // namespace kavo
