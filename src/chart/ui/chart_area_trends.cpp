// The trend lines, candle pattern names and consolidation boxes of the price chart.
#include "chart/candle_patterns.h"
#include "chart/consolidation_boxes.h"
#include "chart/trend_lines.h"
#include "chart/ui/chart_area.h"
#include "chart/ui/figure_painter.h"
#include "chart/ui/picture_box.h"

#include <QPainter>

namespace kavo {

// The painter must already be scaled to twips: the canvas passes coordinates on unchanged, and the
// sizes handed over are pixels turned into twips. The mode goes through untouched.
void ChartArea::paint_trend_overlay(QPainter& chart, int mode) {
    PainterCanvas canvas(chart);
    paint_trend_lines(canvas, view_, main_m_.width() * kTwipsPerPixel, main_m_.height() * kTwipsPerPixel,
                      bars_.display_bars, bars_.display_bars.count, painted_slot_count_, mode);
}

// Handles the one bar it is given, so a caller that wants more names calls it once for a bar.
void ChartArea::paint_candle_pattern(QPainter& chart, int bar) {
    PainterCanvas canvas(chart);
    draw_candle_pattern(canvas, view_, main_m_.width() * kTwipsPerPixel, main_m_.height() * kTwipsPerPixel,
                        bars_.display_bars, bars_.view.view_last_bar, bar);
}

// Needs a painter in twips as well, and works up to the last bar in view.
void ChartArea::paint_boxes(QPainter& chart) {
    PainterCanvas canvas(chart);
    paint_consolidation_boxes(canvas, view_, main_m_.width() * kTwipsPerPixel, main_m_.height() * kTwipsPerPixel,
                              bars_.display_bars, bars_.view.view_last_bar);
}

}  // namespace kavo
