#include "chart/pane_calculators.h"

namespace kavo {

void paint_bias_pane(PaneContext&) {}
void paint_mtm_pane(PaneContext&) {}
void paint_psy_pane(PaneContext&) {}
void paint_cci_pane(PaneContext&) {}

}  // namespace kavo
