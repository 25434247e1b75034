// The indicator panes under the chart: each pane's calculator over the pane's picture and scale
// box, and the panes' read-out.
#include "chart/ui/chart_area.h"

#include "chart/pane_calculators.h"
#include "chart/ui/figure_painter.h"

#include <QPainter>

namespace kavo {

void ChartArea::paint_pane_indicator(int pane) {
    const PaneCalculator calculator = pane_calculator(pane_indicator[size_t(pane)]);
    if (!calculator) return;
    PictureBox* picture = pane_m_[size_t(pane)];
    PictureBox* scale_box = pane_l_[size_t(pane)];
    PaneFrame frame;
    frame.bars = &bars_.display_bars;
    frame.bar_count = bars_.display_bars.count;
    frame.first_bar = view_.view_first_bar;
    frame.last_bar = bars_.view.view_last_bar;
    frame.right_margin = view_.view_right_margin;
    frame.bar_scale = view_.view_bar_scale;
    frame.bar_unit = view_.view_bar_unit;
    frame.body_ratio = view_.view_body_ratio;
    frame.chart_width = main_s_->width_twips();
    frame.width = picture->width_twips();
    frame.height = picture->height_twips();
    frame.scale_height = scale_box->height_twips();
    if (pane_params) {
        for (int k = 0; k < 3; ++k) frame.params[size_t(k)] = (*pane_params)[size_t(pane + 3 * k)];
    }
    frame.level_colour = uint32_t(chart_style_[28].toLong());
    frame.level_text_colour = uint32_t(chart_style_[8].toLong());
    read_level_font(chart_style_[9], frame.level_font, frame.level_bold, frame.level_italic);

    QPainter pane_painter(&picture->image());
    pane_painter.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
    QPainter box_painter(&scale_box->image());
    box_painter.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
    PainterCanvas pane_canvas(pane_painter);
    PainterCanvas box_canvas(box_painter);
    PaneContext context{pane, frame, pane_values, pane_canvas, box_canvas, {}, false, false};
    calculator(context);
    if (context.axis_set) {
        view_.pane_scale[size_t(pane + 1)] = context.axis.scale;
        view_.pane_base[size_t(pane + 1)] = context.axis.base;
    }
}

void ChartArea::show_pane_values(int, int) {}

}  // namespace kavo
