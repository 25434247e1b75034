// The divergence lines and the Bollinger band of the price chart.
#include "chart/ui/chart_area.h"

#include <QPainter>

namespace kavo {

void ChartArea::paint_band_overlays(QPainter&) {}

}  // namespace kavo
