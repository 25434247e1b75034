/*
 * Implements the FigureCanvas calls on a borrowed QPainter, so that figure code can draw without
 * knowing Qt's painter. The painter must outlive the canvas, and its pen and brush are left
 * changed after drawing.
 */
#pragma once
// The strategy figures drawn with a painter whose units are twips.

#include "chart/chart_figures.h"

#include <QPainter>

namespace kavo {

class PainterCanvas : public FigureCanvas {
public:
    explicit PainterCanvas(QPainter& painter) : p_(painter) {}
    void line(QPointF from, QPointF to, const FigurePen& pen) override;
    void box(QPointF corner1, QPointF corner2, const FigurePen& pen, bool filled) override;
    void arc(QPointF centre, double rx, double ry, double start, double end, bool whole, const FigurePen& pen) override;
    void point(QPointF at, uint32_t colour) override;
    void text(QPointF top_left, const QString& text, const QString& font, int points, bool bold, bool italic,
              uint32_t colour) override;

private:
    void use(const FigurePen& pen);
    QPainter& p_;
};

}  // namespace kavo
