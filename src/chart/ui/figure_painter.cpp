/*
 * Turns figure calls given in twips into QPainter calls. The outlines go through use, which sets
 * pen and brush afresh, so no figure depends on the one drawn before it. Filled boxes and points
 * bypass the pen and fill rectangles instead. The painter has to be scaled from twips to pixels by
 * its owner.
 */
#include "chart/ui/figure_painter.h"

#include "chart/ui/picture_box.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kavo {

namespace {

// A twip is a twentieth of a point.
constexpr double kTwipsPerPoint = 20;
// A program may ask for any 16-bit size; beyond these a figure only costs the paint its time.
constexpr int kWidestPen = 64;
constexpr int kLargestPoints = 400;

// Style 0 and unknown numbers give a solid line; 5 draws no outline at all.
Qt::PenStyle pen_style(int style) {
    switch (style) {
        case 1: return Qt::DashLine;
        case 2: return Qt::DotLine;
        case 3: return Qt::DashDotLine;
        case 4: return Qt::DashDotDotLine;
        case 5: return Qt::NoPen;
        default: return Qt::SolidLine;
    }
}

}  // namespace

void PainterCanvas::use(const FigurePen& pen) {
    QPen q(basic_colour(long(pen.colour)), std::clamp(pen.width, 1, kWidestPen), pen_style(pen.style));
    q.setCosmetic(true);  // the width is in pixels whatever the painter's scale
    p_.setPen(q);
    // Without a brush the inside of rectangles and ellipses stays untouched.
    p_.setBrush(Qt::NoBrush);
}

void PainterCanvas::line(QPointF from, QPointF to, const FigurePen& pen) {
    use(pen);
    p_.drawLine(from, to);
}

void PainterCanvas::box(QPointF corner1, QPointF corner2, const FigurePen& pen, bool filled) {
    const QRectF r = QRectF(corner1, corner2).normalized();
    if (filled) {
        // A filled box covers both corners.
        p_.fillRect(r.adjusted(0, 0, kTwipsPerPixel, kTwipsPerPixel), basic_colour(long(pen.colour)));
        return;
    }
    use(pen);
    p_.drawRect(r);
}

void PainterCanvas::arc(QPointF centre, double rx, double ry, double start, double end, bool whole, const FigurePen& pen) {
    use(pen);
    const QRectF r(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);
    if (whole) {
        p_.drawEllipse(r);
        return;
    }
    double span = end - start;
    // Angles are radians, and an end before the start runs on through zero: from 3π/2 to π/2 the
    // span is -π, which becomes π, or 2880 of Qt's sixteenths of a degree.
    if (span < 0) span += 2 * std::numbers::pi;
    auto sixteenths = [](double radians) { return int(std::lround(radians * 180 / std::numbers::pi * 16)); };
    p_.drawArc(r, sixteenths(start), sixteenths(span));
}

void PainterCanvas::point(QPointF at, uint32_t colour) {
    p_.fillRect(QRectF(at, QSizeF(kTwipsPerPixel, kTwipsPerPixel)), basic_colour(long(colour)));
}

void PainterCanvas::text(QPointF top_left, const QString& text, const QString& font, int points, bool bold, bool italic,
                         uint32_t colour) {
    const QFont saved = p_.font();
    QFont f = saved;
    if (!font.isEmpty()) f.setFamily(font);
    // The pixel size counts in the painter's units, here twips, so 8 points become 160 and the
    // scale brings them down to the screen.
    f.setPixelSize(int(std::lround(std::clamp(points, 1, kLargestPoints) * kTwipsPerPoint)));
    f.setBold(bold);
    f.setItalic(italic);
    p_.setFont(f);
    p_.setPen(basic_colour(long(colour)));
    p_.drawText(QRectF(top_left, QSizeF(20000, 20000)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    p_.setFont(saved);
}

}  // namespace kavo
