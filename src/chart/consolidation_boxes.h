#pragma once
// Consolidation boxes of the price chart: stretches of the visible bars in which the price kept
// to a narrow band, outlined in the colour of the way the price left them.

#include "chart/chart_figures.h"
#include "chart/chart_view.h"

namespace kavo {

// Searches from `last_bar` back to a little before the view's first bar, with the view's price
// scale and base. A failure ends the search at once and keeps the boxes already drawn.
void paint_consolidation_boxes(FigureCanvas& canvas, const ChartView& view, double width, double height,
                               const BarTable& bars, int last_bar);

}  // namespace kavo
