/*
 * Translates a figure mark, given in bars and values, into strokes, boxes, arcs and text on a
 * canvas. draw_figure chooses by kind, takes positions from the frame and hands lines and partial
 * arcs to two helpers; marks with flags or angles out of range draw nothing. Two further functions
 * derive a pane's scale and its level values from the lowest and highest value.
 */
#include "chart/chart_figures.h"

#include <cmath>
#include <numbers>

namespace kavo {

namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;

// The line rule of the main chart, also used in the panes with their own size: a segment, or the
// line carried on to the band inside the picture's edges in the direction each flag names.
void draw_line(FigureCanvas& canvas, const FigureFrame& f, const FigureMark& m, const FigurePen& pen) {
    const QPointF p1(f.x(m.bar, m.x1), f.y(m.y1)), p2(f.x(m.bar, m.x2), f.y(m.y2));
    if (m.extend1 != 1 && m.extend2 != 1) {
        canvas.line(p1, p2, pen);
        return;
    }
    // Any other pair with a 1 in it draws nothing.
    if ((m.extend1 != 0 && m.extend1 != 1) || (m.extend2 != 0 && m.extend2 != 1)) return;
    const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    if (dx == 0 && dy == 0) return;
    const double adx = std::fabs(dx), ady = std::fabs(dy);
    QPointF start, end;
    // Lines of exactly 45 degrees count as steep. The larger difference is the divisor below, so
    // neither branch divides by zero for an ordinary line.
    if (std::fabs(float(dy)) >= std::fabs(float(dx))) {
        const double top = 40, bottom = f.height - 30;
        // The distances to both edges are measured in units of the line's own height. From (100,
        // 200) to (150, 300), t1 is 160 / 100 = 1.6, so the line meets the top band at x = 100 -
        // 1.6 * 50 = 20.
        const double t1 = (p1.y() - top) / ady, t2 = (bottom - p1.y()) / ady;
        const double x_top = dy >= 0 ? p1.x() - t1 * dx : p1.x() + t1 * dx;
        const double x_bottom = dy >= 0 ? p1.x() + t2 * dx : p1.x() - t2 * dx;
        // The first flag leads to the top and the second to the bottom, whichever point is higher;
        // in the flat case they lead left and right.
        start = m.extend1 == 1 ? QPointF(x_top, top) : p1;
        end = m.extend2 == 1 ? QPointF(x_bottom, bottom) : p2;
    } else {
        const double left = 50, right = f.width - 80;
        const double t1 = (p1.x() - left) / adx, t2 = (right - p1.x()) / adx;
        const double y_left = dx >= 0 ? p1.y() - t1 * dy : p1.y() + t1 * dy;
        const double y_right = dx >= 0 ? p1.y() + t2 * dy : p1.y() - t2 * dy;
        start = m.extend1 == 1 ? QPointF(left, y_left) : p1;
        end = m.extend2 == 1 ? QPointF(right, y_right) : p2;
    }
    canvas.line(start, end, pen);
}

// An arc whose negative ends stand for their size and add the radius to that end.
void draw_arc(FigureCanvas& canvas, QPointF c, double rx, double ry, double a1, double a2, const FigurePen& pen) {
    const double start = std::fabs(a1), end = std::fabs(a2);
    canvas.arc(c, rx, ry, start, end, false, pen);
    for (const double a : {a1, a2}) {
        // The sine is subtracted because y runs down: an end of -pi/2 draws its radius straight
        // up. An end of zero has no sign to ask for one.
        if (a < 0) canvas.line(c, QPointF(c.x() + rx * std::cos(-a), c.y() - ry * std::sin(-a)), pen);
    }
}

}  // namespace

double FigureFrame::bar_left(int bar) const {
    // With width 1080, pitch 100 and a margin of 2, last_bar starts at 1000 - 300 = 700, which
    // leaves two empty slots to its right.
    return std::nearbyint(width - 80 - double(right_margin + last_bar - bar + 1) * pitch);
}

void draw_figure(FigureCanvas& canvas, const FigureFrame& f, const FigureMark& m) {
    const FigurePen pen{m.pen_width, m.pen_style, m.colour};
    using Kind = FigureMark::Kind;
    switch (m.kind) {
        case Kind::Text: {
            const QPointF at(f.x(m.bar, m.x1), f.y(m.y1));
            canvas.point(at, m.colour);
            canvas.text(at, m.text, m.font, m.font_size, m.bold, m.italic, m.colour);
            return;
        }
        case Kind::Line: draw_line(canvas, f, m, pen); return;
        case Kind::Box:
            canvas.box(QPointF(f.x(m.bar, m.x1), f.y(m.y1)), QPointF(f.x(m.bar, m.x2), f.y(m.y2)), pen, m.fill == 1);
            return;
        case Kind::StepLine: {
            // y1 is the level across this bar's slot and y2 the level across the slot before; the
            // upright at the shared edge joins them.
            const double x = f.bar_left(m.bar), now = f.y(m.y1), before = f.y(m.y2);
            canvas.line(QPointF(x, now), QPointF(x + f.pitch, now), pen);
            canvas.line(QPointF(x, now), QPointF(x, before), pen);
            canvas.line(QPointF(x - f.pitch, before), QPointF(x, before), pen);
            return;
        }
        case Kind::Circle:
        case Kind::Ellipse: {
            if (std::fabs(m.angle1) > kFullTurn || std::fabs(m.angle2) > kFullTurn) return;
            const QPointF c(f.x(m.bar, m.x1), f.y(m.y1));
            double rx = m.radius * f.scale, ry = rx;
            if (m.kind == Kind::Ellipse) {
                if (m.shape != 0 && m.shape != 1) return;
                // The radius stays the longer half-axis: with 100, a ratio of 0.5 makes the height
                // 50 and a ratio of 2 makes the width 50.
                if (m.ratio < 1) ry = rx * m.ratio;
                else if (m.ratio > 1) rx = ry / m.ratio;
            }
            if (m.shape == 0) canvas.arc(c, rx, ry, 0, kFullTurn, true, pen);
            else draw_arc(canvas, c, rx, ry, m.angle1, m.angle2, pen);
            return;
        }
        case Kind::BarLine: {
            const double x = f.bar_left(m.bar);
            // The box fills the whole slot, with a pen of width 1 whatever the mark's own pen
            // says.
            canvas.box(QPointF(x, f.y(m.y1)), QPointF(x + f.pitch, f.y(m.y2)), FigurePen{1, 0, m.colour}, m.fill == 1);
            return;
        }
    }
}

PaneScale program_pane_scale(float lowest, float highest, double height) {
    double lo = lowest, hi = highest;
    // A flat range would give a division by zero, so it is widened to one unit around the value: 5
    // becomes 4.5 to 5.5.
    if (!(hi > lo)) {
        lo -= 0.5;
        hi = lo + 1;
    }
    // Leaves a twentieth of the range free below and above, hence the 1.1. For 100 to 200 in a
    // height of 1100, the base is 95 and the scale 10, so the highest value lies 50 under the top.
    const double base = lo - (hi - lo) * 0.05;
    return {base, height / ((hi - lo) * 1.1)};
}

std::array<double, 3> program_pane_levels(float lowest, float highest) {
    const double lo = lowest, range = double(highest) - lo;
    // Cuts down to two decimals instead of rounding: for 10 to 10.25, the value 10.0825 becomes
    // 10.08 and 10.165 becomes 10.16.
    auto cut = [](double v) { return std::floor(v * 100) / 100; };
    return {0.0, cut(range * 0.33 + lo), cut(range * 0.66 + lo)};
}

}  // namespace kavo
