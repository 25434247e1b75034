// The trend lines, candle pattern names and consolidation boxes of the price chart.
#include "chart/ui/chart_area.h"

#include <QPainter>

namespace kavo {

void ChartArea::paint_trend_overlay(QPainter&, int) {}
void ChartArea::paint_candle_pattern(QPainter&, int) {}
void ChartArea::paint_boxes(QPainter&) {}

}  // namespace kavo
