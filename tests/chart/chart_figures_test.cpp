/*
 * Turns figure marks into drawing calls on a recording canvas and compares the resulting text, so
 * position, order, pen and colour are checked together. A mark gives x in bars relative to its own
 * bar and y as a value; the frame supplies the zoom, scroll and scale that make twips of them. The
 * helpers build a small frame and a line mark and return the recorded calls. The last test checks
 * the scale and level values of a program pane by plain arithmetic, without a canvas.
 */
#include "chart/chart_figures.h"

#include "figure_recorder.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kavo::testing {
namespace {

using Kind = FigureMark::Kind;

// A 10000 x 5000 twips picture, 100 twips a bar, bar 50 the newest with 4 empty places after it:
// bar 50's slot starts at 9420 and its candle's centre is at 9450; value 100 lies on the bottom
// edge and each unit is 10 twips.
FigureFrame frame() {
    // Bar i's slot starts at 10000 - 80 - (50 + 4 + 1 - i) x 100, and half the body width, 30,
    // leads to the candle's centre. Value 110 lies at 5000 - 10 x 10 = 4900.
    FigureFrame f;
    f.width = 10000;
    f.height = 5000;
    f.pitch = 100;
    f.body_width = 60;
    f.last_bar = 50;
    f.right_margin = 4;
    f.scale = 10;
    f.base = 100;
    return f;
}

// x1 and x2 count bars from the centre of bar 50, so -1 is 9350 and 0.5 is 9500. The pen values
// are unusual so that a default pen would show up in the result.
FigureMark line(double x1, double y1, double x2, double y2, int e1, int e2) {
    FigureMark m;
    m.kind = Kind::Line;
    m.bar = 50;
    m.x1 = x1, m.y1 = y1, m.x2 = x2, m.y2 = y2, m.extend1 = e1, m.extend2 = e2;
    m.pen_width = 2, m.pen_style = 1, m.colour = 255;
    return m;
}

QStringList drawn(const FigureMark& m, const FigureFrame& f = frame()) {
    RecordingCanvas canvas;
    draw_figure(canvas, f, m);
    return canvas.calls;
}

TEST(FigureLines, PlainAndExtendedCases) {
    struct Case {
        const char* what;
        FigureMark mark;
        QStringList calls;
    };
    const QString pen = QStringLiteral(" w2 s1 c255");
    // Steepness is judged in twips. In the steep cases x changes by 50 over 200 of height, so from
    // 9500, 4700 up to y 40 it gains 4660 / 4 = 1165, giving 10665. Flag 1 replaces the first end
    // by the top or left limit, flag 2 the second by the bottom or right one. Ends such as y 9550
    // are not clipped to the picture.
    const Case cases[] = {
        {"a plain segment", line(-1, 110, 0, 120, 0, 0), {"line 9350.0,4900.0 9450.0,4800.0" + pen}},
        // Steep, rising: from the top band at y 40 to the bottom band at H - 30.
        {"steep, both", line(0, 110, 0.5, 130, 1, 1), {"line 10665.0,40.0 9432.5,4970.0" + pen}},
        {"steep, beyond point 1", line(0, 110, 0.5, 130, 1, 0), {"line 10665.0,40.0 9500.0,4700.0" + pen}},
        {"steep, beyond point 2 starts at point 1", line(0, 110, 0.5, 130, 0, 1), {"line 9450.0,4900.0 9432.5,4970.0" + pen}},
        // Flat: from x 50 to W - 80.
        {"flat, both", line(-1, 110, 0, 115, 1, 1), {"line 50.0,9550.0 9920.0,4615.0" + pen}},
        {"flat, beyond point 2", line(-1, 110, 0, 115, 0, 1), {"line 9350.0,4900.0 9920.0,4615.0" + pen}},
        // Point 1 right of point 2: extend-1 still goes to the left edge.
        {"flat, leftwards", line(0, 115, -1, 110, 1, 0), {"line 50.0,9550.0 9350.0,4900.0" + pen}},
        {"a tie is steep", line(-1, 110, 0, 120, 1, 1), {"line 14210.0,40.0 9280.0,4970.0" + pen}},
        {"equal points extend nothing", line(0, 110, 0, 110, 1, 1), {}},
        {"flags 1 and 2 draw nothing", line(-1, 110, 0, 115, 1, 2), {}},
        {"flags 2 and 0 are a segment", line(-1, 110, 0, 115, 2, 0), {"line 9350.0,4900.0 9450.0,4850.0" + pen}},
    };
    for (const Case& c : cases) EXPECT_EQ(drawn(c.mark), c.calls) << c.what;
}

TEST(FigureShapes, EachKindDrawsItsPrimitives) {
    auto mark = [](Kind kind) {
        FigureMark m;
        m.kind = kind;
        m.bar = 50;
        m.pen_width = 3, m.pen_style = 2, m.colour = 65280;
        return m;
    };
    FigureMark box = mark(Kind::Box);
    box.x1 = -1, box.y1 = 110, box.x2 = 1, box.y2 = 105, box.fill = 1;
    FigureMark outline = box;
    outline.fill = 2;
    FigureMark step = mark(Kind::StepLine);
    // Value 110 belongs to this bar's slot and 100 to the previous one, hence the two levels at
    // 4900 and 5000.
    step.y1 = 110, step.y2 = 100;
    FigureMark circle = mark(Kind::Circle);
    // The radius is in value units: 10 x scale 10 = 100 twips.
    circle.y1 = 110, circle.radius = 10;
    FigureMark arc = circle;
    arc.shape = 1, arc.angle1 = 0.5, arc.angle2 = 1.2;
    FigureMark sector = arc;
    // A negative angle is used by its size, and its sign asks for a radius line to that end. Zero
    // has no sign, so it gets none.
    sector.shape = 5, sector.angle1 = -0.5, sector.angle2 = -1.2;
    FigureMark half_sector = sector;
    half_sector.angle1 = 0;
    FigureMark too_far = arc;
    // Angles are in radians; 7 is more than a full turn of about 6.28, and the whole arc is
    // dropped.
    too_far.angle2 = 7;
    FigureMark tall = mark(Kind::Ellipse);
    // The radius is the longer half axis, so the ratio shortens the other one: 2 halves the width
    // and 0.5 halves the height.
    tall.y1 = 110, tall.radius = 10, tall.ratio = 2;
    FigureMark flat = tall;
    flat.ratio = 0.5;
    FigureMark elliptic_arc = flat;
    elliptic_arc.shape = 1, elliptic_arc.angle1 = 1, elliptic_arc.angle2 = 0.5;
    FigureMark no_ellipse = tall;
    no_ellipse.shape = 2;
    FigureMark text = mark(Kind::Text);
    text.x1 = 0.5, text.y1 = 120, text.text = "a/b", text.font = "AR PL UMing TW", text.font_size = 12, text.bold = true;
    FigureMark bar_line = mark(Kind::BarLine);
    bar_line.y1 = 98 + 10, bar_line.y2 = 109.5, bar_line.fill = 1;
    FigureMark bar_outline = bar_line;
    bar_outline.fill = 0;

    const QString pen = QStringLiteral(" w3 s2 c65280");
    const double cx = 9450, cy = 4900;
    // y grows downwards, so the sine is subtracted to make angles run anticlockwise.
    auto end_of = [&](double a) {
        return RecordingCanvas::pt(QPointF(cx + 100 * std::cos(a), cy - 100 * std::sin(a)));
    };
    struct Case {
        const char* what;
        FigureMark mark;
        QStringList calls;
    };
    const Case cases[] = {
        {"filled box", box, {"boxF 9350.0,4900.0 9550.0,4950.0" + pen}},
        {"fill 2 is an outline", outline, {"box 9350.0,4900.0 9550.0,4950.0" + pen}},
        {"step line over this slot, down its left edge, over the previous slot", step,
         {"line 9420.0,4900.0 9520.0,4900.0" + pen, "line 9420.0,4900.0 9420.0,5000.0" + pen, "line 9320.0,5000.0 9420.0,5000.0" + pen}},
        {"circle", circle, {"ellipse 9450.0,4900.0 100.0 100.0" + pen}},
        {"arc", arc, {"arc 9450.0,4900.0 100.0 100.0 0.5 1.2" + pen}},
        {"sector", sector,
         {"arc 9450.0,4900.0 100.0 100.0 0.5 1.2" + pen, "line 9450.0,4900.0 " + end_of(0.5) + pen,
          "line 9450.0,4900.0 " + end_of(1.2) + pen}},
        {"a zero angle has no radius", half_sector, {"arc 9450.0,4900.0 100.0 100.0 0.0 1.2" + pen, "line 9450.0,4900.0 " + end_of(1.2) + pen}},
        {"an angle beyond a turn", too_far, {}},
        {"ratio 2: twice as tall as wide", tall, {"ellipse 9450.0,4900.0 50.0 100.0" + pen}},
        {"ratio 0.5: half as tall", flat, {"ellipse 9450.0,4900.0 100.0 50.0" + pen}},
        {"elliptic arc", elliptic_arc, {"arc 9450.0,4900.0 100.0 50.0 1.0 0.5" + pen}},
        {"ellipse kind 2", no_ellipse, {}},
        {"text", text, {"point 9500.0,4800.0 c65280", "text 9500.0,4800.0 \"a/b\" AR PL UMing TW 12B c65280"}},
        {"bar line, filled, pen not set", bar_line, {"boxF 9420.0,4920.0 9520.0,4905.0 w1 s0 c65280"}},
        {"bar line outline", bar_outline, {"box 9420.0,4920.0 9520.0,4905.0 w1 s0 c65280"}},
    };
    for (const Case& c : cases) EXPECT_EQ(drawn(c.mark), c.calls) << c.what;
}

// The mark itself stays unchanged; only the frame differs. Bar 40 first starts at 9920 - 15 x 100
// = 8420, then at 9920 - 10 x 50 = 9420, and the line one bar long shrinks from 100 to 50 twips.
TEST(FigureFrames, FiguresFollowZoomAndScroll) {
    FigureMark m = line(0, 110, 1, 110, 0, 0);
    m.bar = 40;
    FigureFrame f = frame();
    EXPECT_EQ(drawn(m, f), QStringList{"line 8450.0,4900.0 8550.0,4900.0 w2 s1 c255"});
    f.last_bar = 45;  // scrolled back: bar 40 moves right
    f.pitch = 50;     // and zoomed out
    EXPECT_EQ(drawn(m, f), QStringList{"line 9450.0,4900.0 9500.0,4900.0 w2 s1 c255"});
}

TEST(ProgramPaneScale, TheRangeWithAMarginAndItsLevels) {
    // The range of 3 gets 0.15 added at both ends: the base is 5 - 0.15 = 4.85 and 3.3 units share
    // the height.
    const PaneScale s = program_pane_scale(5, 8, 1200);
    EXPECT_NEAR(s.base, 4.85, 1e-9);
    EXPECT_NEAR(s.scale, 1200 / 3.3, 1e-9);
    // The lowest value lies a twentieth of the range above the bottom, the highest below the top.
    EXPECT_NEAR(1200 - (5 - s.base) * s.scale, 1200 - 1200 / 22.0, 1e-9);
    EXPECT_NEAR(1200 - (8 - s.base) * s.scale, 1200 / 22.0, 1e-9);
    const auto levels = program_pane_levels(5, 8);
    EXPECT_EQ(levels[0], 0);
    // The levels lie at 0.33 and 0.66 of the range above the lowest value, 5 + 0.99 and 5 + 1.98,
    // not at exact thirds.
    EXPECT_NEAR(levels[1], 5.99, 1e-9);
    EXPECT_NEAR(levels[2], 6.98, 1e-9);
    // All values equal: one unit around them instead of no scale at all.
    const PaneScale flat = program_pane_scale(5, 5, 1200);
    EXPECT_TRUE(std::isfinite(flat.scale));
    EXPECT_NEAR(1200 - (5 - flat.base) * flat.scale, 600, 1e-9);
}

}  // namespace
}  // namespace kavo::testing
