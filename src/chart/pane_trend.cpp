#include "chart/pane_calculators.h"

namespace kavo {

void paint_macd_pane(PaneContext&) {}
void paint_dmi_pane(PaneContext&) {}

}  // namespace kavo
