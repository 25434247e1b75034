#pragma once
// Where a strategy's figures land on a picture and what they are made of: lines, boxes, arcs,
// points and texts in twips, drawn through a canvas so that the geometry is the same on the main
// chart and in the panes, and can be watched without a screen.

#include "chart/chart_marks.h"

#include <QPointF>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace kavo {

struct FigurePen {
    int width = 1;  // pixels
    int style = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 invisible, 6 inside solid
    uint32_t colour = 0;
    bool operator==(const FigurePen&) const = default;
};

class FigureCanvas {
public:
    virtual ~FigureCanvas() = default;
    virtual void line(QPointF from, QPointF to, const FigurePen& pen) = 0;
    virtual void box(QPointF corner1, QPointF corner2, const FigurePen& pen, bool filled) = 0;
    // The whole ellipse, or its arc counter-clockwise from `start` to `end` (radians, 0 at three
    // o'clock).
    virtual void arc(QPointF centre, double rx, double ry, double start, double end, bool whole, const FigurePen& pen) = 0;
    virtual void point(QPointF at, uint32_t colour) = 0;
    virtual void text(QPointF top_left, const QString& text, const QString& font, int points, bool bold, bool italic,
                      uint32_t colour) = 0;
};

// The picture and the view the figures are placed with, in twips.
struct FigureFrame {
    double width = 0, height = 0;
    double pitch = 0;       // bar unit x bar scale
    double body_width = 0;  // the candle body
    int last_bar = 0;
    int right_margin = 0;
    double scale = 0;  // twips per value unit
    double base = 0;   // the value at the bottom edge

    // The left edge of the bar's slot, a whole number of twips as the runner's bar x.
    double bar_left(int bar) const;
    double x(int bar, double bars_right) const { return bar_left(bar) + body_width / 2 + bars_right * pitch; }
    double y(double value) const { return height - (value - base) * scale; }
};

// Draws the figure; a line whose extension cannot be formed, an ellipse of another kind and an
// angle beyond a full turn draw nothing.
void draw_figure(FigureCanvas& canvas, const FigureFrame& frame, const FigureMark& figure);

// The vertical scale of a pane that shows the program's figures: the figures' range with a
// twentieth of it free above and below. An empty range is widened to one unit around its value.
struct PaneScale {
    double base = 0;
    double scale = 0;
};
PaneScale program_pane_scale(float lowest, float highest, double height);
// The dotted levels of such a pane: 0, and a third and two thirds up the range cut to hundredths.
std::array<double, 3> program_pane_levels(float lowest, float highest);

}  // namespace kavo
