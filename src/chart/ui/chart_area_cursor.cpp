// The cross-hair, lock points, drawn lines and panning of the price chart.
#include "chart/ui/chart_area.h"

#include <QPainter>

namespace kavo {

void ChartArea::paint_drawn_lines(QPainter&) {}

}  // namespace kavo
