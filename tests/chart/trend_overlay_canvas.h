#pragma once
// A canvas for the trend, pattern and box overlays: each primitive as one short line of text,
// coordinates to a tenth of a twip and colours as the six hex digits of the stored value.

#include "chart/chart_figures.h"

#include <QStringList>

namespace kavo::testing {

class TrendOverlayCanvas : public FigureCanvas {
public:
    QStringList calls;

    void line(QPointF a, QPointF b, const FigurePen& pen) override {
        calls << QStringLiteral("line %1 %2 %3").arg(pt(a), pt(b), hex(pen.colour)) + pen_form(pen);
    }
    void box(QPointF a, QPointF b, const FigurePen& pen, bool filled) override {
        calls << QStringLiteral("box%1 %2 %3 %4").arg(filled ? "F" : "", pt(a), pt(b), hex(pen.colour)) + pen_form(pen);
    }
    void arc(QPointF c, double, double, double, double, bool, const FigurePen& pen) override {
        calls << QStringLiteral("arc %1 %2").arg(pt(c), hex(pen.colour));
    }
    void point(QPointF at, uint32_t colour) override { calls << QStringLiteral("point %1 %2").arg(pt(at), hex(colour)); }
    void text(QPointF at, const QString& t, const QString&, int, bool, bool, uint32_t colour) override {
        calls << QStringLiteral("text %1 %2 %3").arg(pt(at), t, hex(colour));
    }

    static QString n(double v) { return QString::number(v, 'f', 1); }
    static QString pt(QPointF p) { return n(p.x()) + "," + n(p.y()); }
    static QString hex(uint32_t c) { return QStringLiteral("%1").arg(c, 6, 16, QLatin1Char('0')); }
    // Only a pen other than the plain one-pixel solid pen is written down.
    static QString pen_form(const FigurePen& p) {
        return p.width == 1 && p.style == 0 ? QString() : QStringLiteral(" w%1 s%2").arg(p.width).arg(p.style);
    }
};

}  // namespace kavo::testing
