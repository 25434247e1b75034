// The moving averages of the price chart.
#include "chart/ui/chart_area.h"

#include "chart/ui/figure_painter.h"

#include <QLabel>
#include <QPainter>

namespace kavo {

namespace {

// The labels lie in two rows of three over the top of the chart, right of the product box and
// the sniper button, wide enough for a three-digit period and a five-digit price.
constexpr double kLabelLeft = 2250;
constexpr double kLabelTop = 60;
constexpr double kLabelWidth = 2100;
constexpr double kLabelHeight = 255;
constexpr int kLabelsPerRow = 3;

}  // namespace

void ChartArea::make_ma_labels() {
    for (int k = 0; k < kMaCount; ++k) {
        auto* label = new QLabel(QStringLiteral("均線10: 0000.00"), main_s_);
        label->setObjectName(QStringLiteral("L_ma_%1").arg(k));
        label->setGeometry(twips(kLabelLeft + k % kLabelsPerRow * kLabelWidth, kLabelTop + k / kLabelsPerRow * kLabelHeight,
                                 kLabelWidth, kLabelHeight));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(basic_colour(long(ma_colour(k))).name()));
        label->hide();
        ma_labels_[size_t(k)] = label;
    }
}

MaPicture ChartArea::ma_picture() const {
    return MaPicture{view_, bars_.display_bars, bars_.view.view_last_bar, main_m_.width() * kTwipsPerPixel,
                     main_m_.height() * kTwipsPerPixel};
}

void ChartArea::apply_ma_labels(const MaLabels& labels) {
    for (int k = 0; k < kMaCount; ++k) {
        QLabel* label = ma_labels_[size_t(k)];
        const MaLabel& change = labels[size_t(k)];
        if (change.caption) label->setText(*change.caption);
        if (change.visible) label->setVisible(*change.visible);
    }
}

void ChartArea::paint_averages(QPainter& chart) {
    PainterCanvas canvas(chart);
    apply_ma_labels(paint_moving_averages(canvas, ma_picture(), ma_settings, crosshair_on, ma_values_));
}

void ChartArea::repaint_averages() {
    QPainter chart(&main_m_);
    chart.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
    paint_averages(chart);
}

void ChartArea::show_ma_values(int& bar) { apply_ma_labels(kavo::show_ma_values(bar, ma_settings, ma_values_)); }

void ChartArea::paint_ma_segments(int bar) {
    QPainter chart(&main_m_);
    chart.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
    PainterCanvas canvas(chart);
    kavo::paint_ma_segments(canvas, ma_picture(), ma_settings, bar);
}

}  // namespace kavo
