/*
 * Computes the Bollinger rows for the visible bars, draws them as line segments, and turns rows
 * into captions. paint_bollinger fills the caller's BollingerValues first and draws from it
 * afterwards; bollinger_readout later reads the same rows for the cross-hair, so it shows what the
 * last paint left there.
 */
#include "chart/bollinger_overlay.h"

#include "chart/chart_colours.h"
#include "common/basic_number.h"
#include "marketdata/bar_averages.h"

#include <algorithm>

namespace kavo {

namespace {

// The windows below start 19 bars before their last bar, which makes 20 closes; the two numbers
// must change together.
constexpr int kBandCloses = 20;

// The width given is the half width, so the first step at 25 matches a caption of 50. Exactly 25
// is magenta and exactly 35 yellow, but exactly 70 is already green.
uint32_t band_colour(float w) {
    if (w <= 25) return kMagenta;
    if (w <= 35) return kYellow;
    if (w < 70) return kWhite;
    return kGreen;
}

QString arrow(float now, float before) {
    if (now > before) return QStringLiteral("↑");
    if (now < before) return QStringLiteral("↓");
    return QString();
}

}  // namespace

std::array<QString, 4> bollinger_captions(const BollingerValues& v, int row, bool arrows) {
    const int before = std::max(row - 1, 0);
    // Both rows are rounded to single precision, so the arrows compare the same values that the
    // captions print.
    auto upper = [&](int r) { return to_single(double(v.mean[r]) + v.half_width[r]); };
    auto lower = [&](int r) { return to_single(double(v.mean[r]) - v.half_width[r]); };
    auto width = [&](int r) { return to_single(2.0 * v.half_width[r]); };
    const float now[] = {upper(row), v.mean[row], lower(row), width(row)};
    const float then[] = {upper(before), v.mean[before], lower(before), width(before)};
    static const QString names[] = {QStringLiteral(" 上限: "), QStringLiteral(" 中線: "), QStringLiteral(" 下限: "),
                                    QStringLiteral(" 寬度: ")};
    std::array<QString, 4> captions;
    for (int i = 0; i < 4; ++i) captions[i] = names[i] + single_text(now[i]) + (arrows ? arrow(now[i], then[i]) : QString());
    return captions;
}

std::array<QString, 4> bollinger_readout(const BollingerValues& values, int slot, int right_margin) {
    const int rows = values.bollinger_row_count;
    if (rows < 1) return {};
    // Counts back from the newest row. With 100 rows and a margin of 5, slot 6 gives row 100, slot
    // 1 gives 105 and is held to 100, and slot 105 gives row 1.
    const int row = std::min(rows + right_margin + 1 - slot, rows);
    if (row < 2) return bollinger_captions(values, 1, false);
    return bollinger_captions(values, row, true);
}

std::optional<std::array<QString, 4>> paint_bollinger(FigureCanvas& canvas, BollingerValues& v, const BarTable& bars,
                                                      const ChartView& view, const BandPlace& place) {
    const int last = place.last_bar;
    const int m = std::max(view.view_first_bar - 3, 1);
    if (last - view.view_first_bar > 850 || last > bars.capacity() || m > bars.capacity()) return std::nullopt;
    auto close = [&bars](int bar) { return bars(bar, kBarClose); };
    // Row 1 has no width, so the first segment leaves the middle line.
    v.mean[1] = close_band(close, std::max(m - 19, 1), m, kBandCloses).mean;
    int row = 1;
    for (int e = m + 1; e <= last; ++e) {
        // The span test above lets through up to 854 rows, because three extra bars precede the
        // view. The row count is stored only after the loop, so stopping here keeps the old one.
        if (++row > BollingerValues::kLastRow) return std::nullopt;
        const CloseBand band = close_band(close, std::max(e - 19, 1), e, kBandCloses);
        v.mean[row] = band.mean;
        v.half_width[row] = band.spread;
    }
    v.bollinger_row_count = row;

    const int pitch = to_int32(double(view.pitch())).value_or(0);
    const int body = to_int32(double(view.view_body_width)).value_or(0);
    auto y = [&](double price) { return place.height - (price - place.base) * place.scale; };
    for (int j = m, r = 1; j <= last; ++j, ++r) {
        // Row 0 stays zero, so this skips the first bar, which has no predecessor to draw from.
        if (!(v.mean[r - 1] > 0)) continue;
        const double x = view.x_left(j, last, place.width) + body / 2.0;
        const float m0 = v.mean[r - 1], m1 = v.mean[r], w0 = v.half_width[r - 1], w1 = v.half_width[r];
        auto segment = [&](double from, double to, uint32_t colour) {
            canvas.line(QPointF(x - pitch, y(from)), QPointF(x, y(to)), FigurePen{2, 0, colour});
        };
        const uint32_t colour = band_colour(w1);
        segment(m0, m1, kYellow);
        segment(double(m0) + w0, double(m1) + w1, colour);
        segment(double(m0) - w0, double(m1) - w1, colour);
    }
    return bollinger_captions(v, row, true);
}

}  // namespace kavo
