// The divergence lines and the Bollinger band of the price chart.
#include "chart/ui/chart_area.h"

#include "chart/ui/figure_painter.h"

#include <QLabel>
#include <algorithm>
#include <QPainter>

namespace kavo {

// Paints the divergence lines and the Bollinger band, in twips, on a painter already scaled for
// them. Both entry points end in paint_bands and differ in which overlay lies on top: here the
// band, in repaint_band_overlays the lines.
void ChartArea::paint_band_overlays(QPainter& chart) { paint_bands(chart, divergence_on, bollinger_on, false); }

void ChartArea::repaint_band_overlays() {
    QPainter chart(&main_m_);
    chart.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
    paint_bands(chart, divergence_on, bollinger_on, true);
}

void ChartArea::paint_bands(QPainter& chart, bool divergence, bool bollinger, bool band_first) {
    if (!divergence && !bollinger) return;
    BandPlace place;
    place.width = main_m_.width() * kTwipsPerPixel;
    place.height = main_m_.height() * kTwipsPerPixel;
    place.last_bar = bars_.view.view_last_bar;
    place.scale = view_.view_price_scale;
    place.base = view_.view_price_base;
    // Saved and restored so that the caller's later painting does not inherit pen or brush changes
    // made here.
    chart.save();
    PainterCanvas canvas(chart);
    auto paint_divergence_lines = [&] {
        // Pane 2's first output, as a paint of this view leaves it.
        repaint_pane(2);
        PaneColumn pane;
        pane.count = pane_values.row_count(6);
        // The bound is inclusive: a count of 0 still copies row 0, and a count above kPaneLastRow
        // stops at that row, while pane.count keeps the unclamped number.
        for (int r = 0; r <= std::clamp(pane.count, 0, kPaneLastRow); ++r) pane.rows.push_back(pane_values.at(6, r));
        paint_divergence(canvas, bars_.display_bars, view_, place, pane);
    };
    auto paint_band = [&] {
        // Without captions, information rows 18 to 21 keep their earlier text.
        if (const auto captions = paint_bollinger(canvas, bollinger_values, bars_.display_bars, view_, place)) {
            for (int i = 0; i < 4; ++i) {
                QLabel* label = info_label(18 + i);
                QFont font = label->font();
                font.setBold(true);
                label->setFont(font);
                label->setText((*captions)[size_t(i)]);
            }
        }
    };
    if (divergence && !band_first) paint_divergence_lines();
    if (bollinger) paint_band();
    if (divergence && band_first) paint_divergence_lines();
    chart.restore();
}

std::array<QString, 4> ChartArea::bollinger_readout(int slot) const {
    // Reads the rows that paint_band last stored, with the current right margin.
    return kavo::bollinger_readout(bollinger_values, slot, view_.view_right_margin);
}

}  // namespace kavo
