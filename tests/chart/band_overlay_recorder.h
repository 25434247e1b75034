#pragma once
// A canvas for the band and divergence overlays: they draw only lines, kept here whole so that
// a test can look at ends, width and colour; anything else they draw is a fault.

#include "chart/chart_figures.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavo::testing {

class BandRecorder : public FigureCanvas {
public:
    struct Segment {
        QPointF from, to;
        FigurePen pen;
    };
    std::vector<Segment> segments;

    void line(QPointF from, QPointF to, const FigurePen& pen) override { segments.push_back({from, to, pen}); }
    void box(QPointF, QPointF, const FigurePen&, bool) override { ADD_FAILURE() << "box"; }
    void arc(QPointF, double, double, double, double, bool, const FigurePen&) override { ADD_FAILURE() << "arc"; }
    void point(QPointF, uint32_t) override { ADD_FAILURE() << "point"; }
    void text(QPointF, const QString&, const QString&, int, bool, bool, uint32_t) override { ADD_FAILURE() << "text"; }
};

inline constexpr uint32_t kRgbYellow = 0x00FFFF, kRgbMagenta = 0xFF00FF, kRgbWhite = 0xFFFFFF, kRgbGreen = 0x00FF00;

}  // namespace kavo::testing
