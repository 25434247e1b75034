/*
 * Turns each drawing call into a text record, in the order received, so that a test can compare a
 * whole picture with a list of expected strings. Positions and pens go through shared formatters,
 * which keeps the records uniform. Nothing is rendered, and records pile up until the caller
 * clears them.
 */
#pragma once
// A canvas that writes down what is drawn on it, one line per primitive, numbers to a tenth.

#include "chart/chart_figures.h"

#include <QStringList>

namespace kavo::testing {

class RecordingCanvas : public FigureCanvas {
public:
    QStringList calls;

    void line(QPointF a, QPointF b, const FigurePen& pen) override { calls << "line " + pt(a) + " " + pt(b) + " " + pen_text(pen); }
    // A filled box is told apart only by its prefix, "boxF" instead of "box".
    void box(QPointF a, QPointF b, const FigurePen& pen, bool filled) override {
        calls << QStringLiteral("box%1 ").arg(filled ? "F" : "") + pt(a) + " " + pt(b) + " " + pen_text(pen);
    }
    // A whole ellipse drops its start and end, so differing angles do not show there.
    void arc(QPointF c, double rx, double ry, double start, double end, bool whole, const FigurePen& pen) override {
        calls << (whole ? QStringLiteral("ellipse ") + pt(c) + " " + n(rx) + " " + n(ry)
                        : QStringLiteral("arc ") + pt(c) + " " + n(rx) + " " + n(ry) + " " + n(start) + " " + n(end)) +
                     " " + pen_text(pen);
    }
    void point(QPointF at, uint32_t colour) override { calls << "point " + pt(at) + QStringLiteral(" c%1").arg(colour); }
    void text(QPointF at, const QString& t, const QString& font, int points, bool bold, bool italic, uint32_t colour) override {
        calls << QStringLiteral("text %1 \"%2\" %3 %4%5%6 c%7").arg(pt(at), t, font).arg(points).arg(bold ? "B" : "").arg(italic ? "I" : "").arg(colour);
    }

    // Positions less than a tenth apart can give equal records.
    static QString n(double v) { return QString::number(v, 'f', 1); }
    static QString pt(QPointF p) { return n(p.x()) + "," + n(p.y()); }
    static QString pen_text(const FigurePen& p) { return QStringLiteral("w%1 s%2 c%3").arg(p.width).arg(p.style).arg(p.colour); }
};

}  // namespace kavo::testing
