#include "chart/pane_calculators.h"

namespace kavo {

void paint_volume_pane(PaneContext&) {}
void paint_obv_pane(PaneContext&) {}
void paint_vk_pane(PaneContext&) {}

}  // namespace kavo
