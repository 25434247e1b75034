// The indicator panes under the chart: each pane's calculator over the pane's picture and scale
// box, and the panes' read-out.
#include "chart/ui/chart_area.h"

#include "chart/pane_calculators.h"
#include "chart/pane_readout.h"
#include "chart/ui/figure_painter.h"

#include <QLabel>
#include <QPainter>

namespace kavo {

// Fills a frame with the bars, the view and the sizes, then lets the indicator's calculator draw
// into the pane's bitmap and its scale box. An indicator without a calculator paints nothing and
// leaves the stored scale alone.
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
        // The parameters are stored by number first and pane second: pane 1 takes entries 1, 4 and
        // 7.
        for (int k = 0; k < 3; ++k) frame.params[size_t(k)] = (*pane_params)[size_t(pane + 3 * k)];
    }
    // toLong gives 0, which is black, for a style text that is not a number.
    frame.level_colour = uint32_t(chart_style_[28].toLong());
    frame.level_text_colour = uint32_t(chart_style_[8].toLong());
    read_level_font(chart_style_[9], frame.level_font, frame.level_bold, frame.level_italic);

    // Two painters can be open together here because they work on different images. Both are
    // scaled so that the calculator draws in twips.
    QPainter pane_painter(&picture->image());
    pane_painter.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
    QPainter box_painter(&scale_box->image());
    box_painter.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
    PainterCanvas pane_canvas(pane_painter);
    PainterCanvas box_canvas(box_painter);
    PaneContext context{pane, frame, pane_values, pane_canvas, box_canvas, {}, false, false};
    calculator(context);
    // Scale and base are stored only when the calculator has set an axis; otherwise the earlier
    // ones stay in force. Pane p writes entry p + 1.
    if (context.axis_set) {
        view_.pane_scale[size_t(pane + 1)] = context.axis.scale;
        view_.pane_base[size_t(pane + 1)] = context.axis.base;
    }
}

// Call it once, since it creates new labels on a call. The labels are children of the pane_r_
// boxes, which delete them; pane_pair_labels_ just keeps the pointers.
void ChartArea::make_pane_readout_labels() {
    for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < kReadoutPairs; ++k) {
            // Outputs 1 to 3 are labels 3p to 3p + 2, the fourth 9 + p; one pair to a row.
            const int index = k < 3 ? 3 * p + k : 9 + p;
            const double top = 30 + k * 255;
            auto* name = new QLabel(QStringLiteral("輸出值"), pane_r_[size_t(p)]);
            name->setObjectName(QStringLiteral("L_d1_n1_%1").arg(index));
            name->setGeometry(twips(60, top, 940, 255));
            auto* value = new QLabel(QStringLiteral("0"), pane_r_[size_t(p)]);
            value->setObjectName(QStringLiteral("L_d1_v1_%1").arg(index));
            value->setGeometry(twips(1000, top, 960, 255));
            for (QLabel* label : {name, value}) {
                // The colour goes through the palette because show_pane_values later changes the
                // name's colour the same way.
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, Qt::white);
                label->setPalette(palette);
            }
            pane_pair_labels_[size_t(p)][size_t(k)] = {name, value};
        }
    }
}

// Area -1 is the main chart and 0 to 2 are the panes; other values are ignored. The program hooks
// may be unset and are tested before they are called.
void ChartArea::show_pane_values(int area, int bar) {
    if (area < -1 || area > 2) return;
    if (program_rows_at) {
        program_rows_at(-1, bar);
        program_rows_at(area, bar);
    }
    if (area == -1) {
        if (program_values_at) program_values_at(-1, bar);
        return;
    }
    std::array<int16_t, 3> params{};
    if (pane_params) {
        for (int k = 0; k < 3; ++k) params[size_t(k)] = (*pane_params)[size_t(area + 3 * k)];
    }
    const PaneReadout readout = pane_readout(area, pane_indicator[size_t(area)], params, pane_values,
                                             &bars_.display_bars, bar, bars_.view.view_last_bar);
    // With nothing changed, the labels keep their text, colour and visibility from the call
    // before.
    if (!readout.changed) return;
    for (int k = 0; k < kReadoutPairs; ++k) {
        const ReadoutPair& pair = readout.pairs[size_t(k)];
        QLabel* name = pane_name_label(area, k);
        QLabel* value = pane_output_label(area, k);
        // The fields of a pair are optional, and an absent one leaves the label as it is.
        if (pair.name) name->setText(*pair.name);
        if (pair.value) value->setText(*pair.value);
        if (pair.name_colour) {
            QPalette palette = name->palette();
            palette.setColor(QPalette::WindowText, basic_colour(long(*pair.name_colour)));
            name->setPalette(palette);
        }
        if (pair.visible) {
            name->setVisible(*pair.visible);
            value->setVisible(*pair.visible);
        }
    }
    // The program's own lines take the rows of the pairs only while the pane shows them.
    if (readout.program) {
        if (program_values_at) program_values_at(area, bar);
    } else {
        // The pane's program labels share these rows, so they are hidden while a built-in read-out
        // is shown. Entry area + 1 is the pane's, as entry 0 belongs to area -1.
        for (QLabel* label : value_labels_[size_t(area + 1)]) label->hide();
    }
}

}  // namespace kavo
