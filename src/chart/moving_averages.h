#pragma once
// The six moving averages of the close over the main chart: their lines, the "◇" under the bar
// where each average's window begins, the read-out captions, and the values they leave per bar.

#include "chart/chart_figures.h"
#include "chart/chart_view.h"
#include "marketdata/bar_table.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kavo {

struct MovingAverage {
    int16_t shown = 0;    // 1 shown
    int16_t ema = 0;      // 1 exponential
    int16_t period = 0;   // in bars
};

struct MaSettings {
    std::array<MovingAverage, 6> averages{};
    bool hidden = false;
};

inline constexpr int kMaCount = 6;

// Each average's value at every display bar as the last paint that visited the bar left it;
// nothing clears it, so bars outside that paint keep older values.
class MaValues {
public:
    MaValues() : rows_(size_t(kBarCapacity) + 1) {}
    float at(int average, int bar) const { return rows_[size_t(bar)][size_t(average)]; }
    void set(int average, int bar, float value) { rows_[size_t(bar)][size_t(average)] = value; }

private:
    std::vector<std::array<float, kMaCount>> rows_;
};

// What a paint or a read-out changes on one label L_ma; an empty field stays as it was.
struct MaLabel {
    std::optional<QString> caption;
    std::optional<bool> visible;
};
using MaLabels = std::array<MaLabel, kMaCount>;

// The picture the averages are drawn on, in twips.
struct MaPicture {
    const ChartView& view;
    const BarTable& bars;
    int last_bar = 0;
    double width = 0, height = 0;
};

// Line and "◇" colour of average k, and the colour of its repaired segments.
uint32_t ma_colour(int average);
uint32_t ma_segment_colour(int average);

// "均線<period>: <value><arrow>", the arrow against the value at the bar before.
QString ma_caption(int period, float value, float before);

// Draws the averages over the visible bars and up to nine bars left of them, storing each value.
// The labels are set for the last drawn bar.
MaLabels paint_moving_averages(FigureCanvas& canvas, const MaPicture& picture, const MaSettings& settings,
                               bool crosshair_on, MaValues& values);

// The shown averages' captions for a bar from the stored values; a bar below 1 becomes 1.
MaLabels show_ma_values(int& bar, const MaSettings& settings, const MaValues& values);

// The simple averages' lines on either side of a bar whose candle was painted over.
void paint_ma_segments(FigureCanvas& canvas, const MaPicture& picture, const MaSettings& settings, int bar);

}  // namespace kavo
