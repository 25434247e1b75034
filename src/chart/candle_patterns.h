#pragma once
// The candlestick pattern that ends at a bar, by its traditional name, and its label beside the
// bar on the price chart.

#include "chart/chart_figures.h"
#include "chart/chart_view.h"

#include <QString>

namespace kavo {

struct CandlePattern {
    QString name;       // empty when no pattern ends at the bar
    QString direction;  // "U" rising, "D" falling, or empty
    bool operator==(const CandlePattern&) const = default;
};

// A fixed cascade over bar i and up to 20 bars before it; the first pattern found decides. A bar
// whose patterns would need rows before row 0 gets none.
CandlePattern recognise_candle_pattern(const BarTable& bars, int i);

// The name written down the bar's side, one character under the other, red for a rising and
// green for a falling pattern: below the bar when its close lies in the upper half of the
// picture, above it otherwise, with a white leader line.
void draw_candle_pattern(FigureCanvas& canvas, const ChartView& view, double width, double height, const BarTable& bars,
                         int last_bar, int bar);

}  // namespace kavo
