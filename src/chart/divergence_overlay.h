#pragma once
// The divergence lines over the price chart: a white line from a recent pivot high to a higher
// high the indicator of pane 2 does not confirm, a magenta one for lows the other way round.

#include "chart/bollinger_overlay.h"
#include "chart/chart_figures.h"
#include "chart/chart_view.h"

#include <vector>

namespace kavo {

// One output of a pane as its last paint left it: rows 1 to `count` in bar order, the last one
// the newest drawn bar; row 0 lies before the first filled row. A row beyond `rows` reads 0.
struct PaneColumn {
    int count = 0;
    std::vector<float> rows;  // rows[r] is row r
    float at(int r) const { return r >= 0 && r < int(rows.size()) ? rows[size_t(r)] : 0.0f; }
};

// `pane` is pane 2's first output; a bar whose pivot lies before its first row gets no line.
void paint_divergence(FigureCanvas& canvas, const BarTable& bars, const ChartView& view, const BandPlace& place,
                      const PaneColumn& pane);

}  // namespace kavo
