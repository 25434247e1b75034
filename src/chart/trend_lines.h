#pragma once
// Automatic trend lines of the price chart: straight lines through the swing highs and the swing
// lows of the newest bars, carried on beyond the right edge of the picture.

#include "chart/chart_figures.h"
#include "chart/chart_view.h"

#include <array>
#include <optional>

namespace kavo {

// Points in twips of the picture. Entry 0 is the anchor at the left; entries 1 to count are the
// swing points in window order, the last of them the newest bar.
struct TrendPivotList {
    static constexpr int kLastEntry = 200;
    std::array<float, kLastEntry + 1> x{}, y{};
    int count = 0;
};

struct TrendPivots {
    TrendPivotList highs, lows;
};

// The swing points of the `window` newest bars of rows 1 to `count`, already thinned; nullopt
// when the window cannot be formed or a list overflows.
std::optional<TrendPivots> find_trend_pivots(const ChartView& view, double width, double height, const BarTable& bars,
                                             int count, int window);

// Mode 1 draws in the bright colours meant over the candles, any other mode in the dark ones
// meant under them. `painted_slot_count` is the window length. A failure ends the call at once
// and keeps the lines already drawn, as the chart's paint must go on.
void paint_trend_lines(FigureCanvas& canvas, const ChartView& view, double width, double height, const BarTable& bars,
                       int count, int painted_slot_count, int mode);

}  // namespace kavo
