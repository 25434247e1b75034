#include "chart/moving_averages.h"

#include "chart/chart_colours.h"
#include "common/basic_number.h"
#include "marketdata/bar_averages.h"

#include <algorithm>

namespace kavo {

namespace {

constexpr std::array<uint32_t, kMaCount> kLineColours{chart_rgb(255, 255, 255), chart_rgb(255, 128, 64),
                                                      chart_rgb(255, 0, 255),   chart_rgb(255, 0, 0),
                                                      chart_rgb(0, 255, 0),     chart_rgb(0, 255, 255)};
constexpr std::array<uint32_t, kMaCount> kSegmentColours{chart_rgb(255, 255, 255), chart_rgb(255, 128, 0),
                                                         chart_rgb(255, 0, 255),   chart_rgb(0, 0, 255),
                                                         chart_rgb(0, 192, 0),     chart_rgb(192, 192, 0)};
constexpr int kBarsBeyondLeftEdge = 9;
constexpr int kMarkPoints = 9;

// A period of 0 has no average: it is drawn nowhere and its label stays hidden.
bool drawn(const MovingAverage& ma) { return ma.shown == 1 && ma.period >= 1; }

float ema_at(const BarTable& bars, int bar, int period) {
    const Result<float> e = chart_ema(bars, bar, period);
    return e ? *e : 0.0f;
}

// The first bar at which the average has its value: a simple mean needs its whole window, the
// chart's EMA its seed and 20 steps. Before it the values are partial or 0, and a line to them
// would fall to the chart's bottom, so none is drawn there.
int first_valued_bar(const MovingAverage& ma) { return ma.ema != 0 ? ma.period + 21 : ma.period; }

// Of the closes of the window ending at the bar, only those of bars 1 and later count; the
// divisor stays the full period.
float full_simple_average(const BarTable& bars, int bar, int period) {
    float sum = 0;
    for (int j = std::max(1, bar - period + 1); j <= bar; ++j) sum = to_single(double(sum) + bars(j, kBarClose));
    return to_single(double(sum) / period);
}

}  // namespace

uint32_t ma_colour(int average) { return kLineColours[size_t(average)]; }
uint32_t ma_segment_colour(int average) { return kSegmentColours[size_t(average)]; }

QString ma_caption(int period, float value, float before) {
    const QString arrow = value > before ? QStringLiteral("↑") : value < before ? QStringLiteral("↓") : QString();
    return QStringLiteral("均線%1: ").arg(period) + format_number(value, QStringLiteral("###0.0")) + arrow;
}

MaLabels paint_moving_averages(FigureCanvas& canvas, const MaPicture& picture, const MaSettings& settings,
                               bool crosshair_on, MaValues& values) {
    MaLabels labels;
    const int last = picture.last_bar;
    if (last < 1) return labels;
    const ChartView& view = picture.view;
    const BarTable& bars = picture.bars;
    auto centre = [&](int bar) { return view.x_centre(bar, last, picture.width); };
    auto y = [&](double price) { return view.y(price, picture.height); };
    const double pitch = view.pitch();

    std::array<float, kMaCount> running{};
    for (int k = 0; k < kMaCount; ++k) {
        const MovingAverage& ma = settings.averages[size_t(k)];
        if (!drawn(ma)) {
            labels[size_t(k)].visible = false;
            continue;
        }
        const float value = ma.ema != 0 ? ema_at(bars, last, ma.period) : full_simple_average(bars, last, ma.period);
        values.set(k, last, value);
        running[size_t(k)] = value;
        labels[size_t(k)].visible = true;
        const int window_start = last - ma.period + 1;
        if (!crosshair_on && window_start >= 1) {
            // The mark's position needs no XOR point here: text takes its corner directly.
            canvas.text(QPointF(centre(window_start) - 80, y(bars(window_start, kBarLow)) + 100), QStringLiteral("◇"),
                        QString(), kMarkPoints, false, false, ma_colour(k));
        }
    }

    const int stop = std::max(1, view.view_first_bar - kBarsBeyondLeftEdge);
    for (int i = last - 1; i >= stop; --i) {
        for (int k = 0; k < kMaCount; ++k) {
            const MovingAverage& ma = settings.averages[size_t(k)];
            if (!drawn(ma)) continue;
            float value, right;
            if (ma.ema != 0) {
                value = ema_at(bars, i, ma.period);
                right = values.at(k, i + 1);
            } else {
                // The window moves one bar left: the close leaving it on the right goes, the one
                // entering on the left comes in. A window start before row 0 reads bar 1.
                const int entering = i - ma.period + 1 < 0 ? 1 : i - ma.period + 1;
                right = running[size_t(k)];
                value = to_single(double(right) +
                                  (double(bars(entering, kBarClose)) - double(bars(i + 1, kBarClose))) / ma.period);
            }
            if (!settings.hidden && i >= first_valued_bar(ma)) {
                canvas.line(QPointF(centre(i), y(value)), QPointF(centre(i) + pitch, y(right)), FigurePen{1, 0, ma_colour(k)});
            }
            values.set(k, i, value);
            running[size_t(k)] = value;
        }
    }

    // The arrow compares with the bar before, which the loop above has just computed.
    for (int k = 0; k < kMaCount; ++k) {
        const MovingAverage& ma = settings.averages[size_t(k)];
        if (!drawn(ma)) continue;
        const float before = last == 1 ? 0.0f : values.at(k, last - 1);
        labels[size_t(k)].caption = ma_caption(ma.period, values.at(k, last), before);
    }
    return labels;
}

MaLabels show_ma_values(int& bar, const MaSettings& settings, const MaValues& values) {
    bar = std::max(bar, 1);
    MaLabels labels;
    for (int k = 0; k < kMaCount; ++k) {
        const MovingAverage& ma = settings.averages[size_t(k)];
        if (!drawn(ma)) continue;
        labels[size_t(k)].caption = ma_caption(ma.period, values.at(k, bar), values.at(k, bar - 1));
    }
    return labels;
}

void paint_ma_segments(FigureCanvas& canvas, const MaPicture& picture, const MaSettings& settings, int bar) {
    const ChartView& view = picture.view;
    const BarTable& bars = picture.bars;
    if (bar < 1 || bar > bars.count) return;
    const double x = view.x_centre(bar, picture.last_bar, picture.width);
    auto y = [&](double price) { return view.y(price, picture.height); };
    const double pitch = view.pitch();
    for (int k = 0; k < kMaCount; ++k) {
        const MovingAverage& ma = settings.averages[size_t(k)];
        if (!drawn(ma)) continue;
        const FigurePen pen{1, 0, ma_segment_colour(k)};
        // The simple mean whatever the flag: its first value stands at the end of its first window.
        if (bar < ma.period) continue;
        const float v = close_sma(bars, ma.period, bar);
        // The newest bar has no right-hand neighbour yet to draw towards.
        if (bar < bars.count) canvas.line(QPointF(x, y(v)), QPointF(x + pitch, y(close_sma(bars, ma.period, bar + 1))), pen);
        if (bar > ma.period) canvas.line(QPointF(x, y(v)), QPointF(x - pitch, y(close_sma(bars, ma.period, bar - 1))), pen);
    }
}

}  // namespace kavo
