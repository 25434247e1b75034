// The moving averages of the price chart.
#include "chart/ui/chart_area.h"

#include <QPainter>

namespace kavo {

void ChartArea::paint_averages(QPainter&) {}

}  // namespace kavo
