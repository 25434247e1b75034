// The frame the pane calculators share: bar places under the candles, scales, level lines.

#include "chart/pane_frame.h"
#include "figure_recorder.h"

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

PaneFrame frame_of(double chart_width = 11655) {
    PaneFrame f;
    f.first_bar = 20;
    f.last_bar = 100;
    f.right_margin = 4;
    f.bar_scale = 1.25f;
    f.bar_unit = 112;  // pitch 140
    f.body_ratio = 0.75f;  // body 105
    f.chart_width = chart_width;
    f.width = 11655;
    f.height = 1200;
    f.scale_height = 1200;
    f.level_colour = 0x808080;
    f.level_text_colour = 0xFFFFFF;
    f.level_font = QStringLiteral("新細明體");
    return f;
}

TEST(PaneFrame, BarsLieUnderTheCandlesAndScalesSpanThePane) {
    const PaneFrame f = frame_of();
    EXPECT_EQ(f.pitch_twips(), 140);
    EXPECT_EQ(f.body_twips(), 105);
    // Five pitches, not four: the right margin of 4 plus the slot of the last bar itself.
    EXPECT_EQ(f.left(100), 11655 - 80 - 140 * 5);
    EXPECT_EQ(f.left(100), 10875);
    EXPECT_EQ(f.centre(100), 10928);  // 10927.5 to even
    EXPECT_EQ(f.left(99), f.left(100) - 140);

    const PaneAxis percent = percent_axis(1200);
    // The axis spans -5 to 105, so 110 units share the 1200 twips less 20 at each end.
    EXPECT_FLOAT_EQ(percent.scale, 1160.0f / 110);
    EXPECT_DOUBLE_EQ(percent.y(-5, 1200), 1180);
    EXPECT_NEAR(percent.y(105, 1200), 20, 1e-3);
    const PaneAxis cci = cci_axis(1200);
    EXPECT_NEAR(cci.y(250, 1200), 20, 1e-3);
    // The widened top enters the widening of the bottom.
    const PaneAxis data = data_axis(100, 0, 0.2, 0.05, 1200);
    // The top becomes 100 + 0.2 x 100 = 120, then the bottom 0 - 0.05 x 120 = -6; a share of the
    // raw range would give -5.
    EXPECT_FLOAT_EQ(data.base, -6);
    EXPECT_FLOAT_EQ(data.scale, 1160.0f / 126);
    // Equal ends leave no range to divide by, so the scale falls back to 1.
    EXPECT_FLOAT_EQ(data_axis(7, 7, 0.2, 0.05, 1200).scale, 1);
}

TEST(PaneFrame, LevelsPrintTheirValueRightAlignedInTheScaleBox) {
    const PaneFrame f = frame_of();
    PaneValues values;
    RecordingCanvas picture, box;
    PaneContext c{0, f, values, picture, box, {}, false, false};
    c.set_axis(percent_axis(1200));
    c.draw_levels({80, -30});
    // Offsets from the base of -5: 85 x 10.545 = 896.4 puts the line at 283.6 and its label at
    // 203.6. Level -30 falls below the pane, yet is still drawn and labelled.
    const double d80 = (80 + 5) * double(c.axis.scale), d30 = (-30 + 5) * double(c.axis.scale);
    ASSERT_EQ(picture.calls.size(), 2);
    EXPECT_EQ(picture.calls[0], QStringLiteral("line 10.0,%1 11655.0,%1 w1 s2 c8421504").arg(RecordingCanvas::n(1200 - 20 - d80)));
    ASSERT_EQ(box.calls.size(), 2);
    // The blank stands where a minus would go. Each character moves the start 90 left, three at
    // 1130 and five at 950, so the right ends line up.
    EXPECT_EQ(box.calls[0], QStringLiteral("text 1130.0,%1 \" 80\" 新細明體 9 c16777215").arg(RecordingCanvas::n(1200 - 100 - d80)));
    EXPECT_EQ(box.calls[1], QStringLiteral("text 1130.0,%1 \"-30\" 新細明體 9 c16777215").arg(RecordingCanvas::n(1200 - 100 - d30)));
    // A level above the box prints at its top; the pane goes back to solid lines.
    box.calls.clear();
    c.draw_pane_level(1000, 5000, 0);
    EXPECT_TRUE(box.calls[0].startsWith(QStringLiteral("text 950.0,40.0 \" 1000\""))) << box.calls[0].toStdString();
    // The picture was not cleared, so last() is the line just added, solid although draw_levels
    // drew dotted ones before it.
    EXPECT_TRUE(picture.calls.last().contains(QStringLiteral(" s0 ")));
}

TEST(PaneFrame, ASeriesRunsFromTheRowBeforeToEachBarsRow) {
    const PaneFrame f = frame_of();
    PaneValues values;
    for (int r = 0; r <= 3; ++r) values.at(4, r) = float(10 * r);
    RecordingCanvas picture, box;
    PaneContext c{1, f, values, picture, box, {}, false, false};
    // Scale 1 and base 0 make y 1180 less the value, so 20 lies at 1160 and 30 at 1150.
    c.set_axis({1, 0});
    // Rows 1 to 3 for bars 98 to 100.
    c.draw_series(4, 1, 98, 0xFF);
    // Row 0 only supplies the start of the first segment, so four stored values give three lines.
    ASSERT_EQ(picture.calls.size(), 3);
    const int x = f.centre(100);
    EXPECT_EQ(picture.calls[2], QStringLiteral("line %1,1160.0 %2,1150.0 w1 s0 c255").arg(RecordingCanvas::n(x - 140), RecordingCanvas::n(x)));
}

TEST(PaneFrame, StyleDigitOfTheLevelFont) {
    // The digit is no bit mask: 2 means bold and italic, 3 italic alone.
    const struct {
        const char* style;
        const char* font;
        bool bold, italic;
    } cases[] = {{"0新細明體", "新細明體", false, false}, {"1Arial", "Arial", true, false},
                 {"2Arial", "Arial", true, true},       {"3Arial", "Arial", false, true}};
    for (const auto& c : cases) {
        QString font;
        bool bold = true, italic = true;
        read_level_font(QString::fromUtf8(c.style), font, bold, italic);
        EXPECT_EQ(font, QString::fromUtf8(c.font));
        EXPECT_EQ(bold, c.bold) << c.style;
        EXPECT_EQ(italic, c.italic) << c.style;
    }
    QString font = QStringLiteral("keep");
    bool bold = true, italic = false;
    read_level_font(QStringLiteral("9Other"), font, bold, italic);
    EXPECT_EQ(font, QStringLiteral("Other"));
    EXPECT_TRUE(bold);  // another digit leaves them
    // Null is a normal answer, for a known indicator without a calculator as for a bad id, so
    // callers must test for it.
    EXPECT_EQ(pane_calculator(kPaneProgram), nullptr);
    EXPECT_EQ(pane_calculator(-1), nullptr);
    EXPECT_NE(pane_calculator(kPaneCci), nullptr);
}

}  // namespace
}  // namespace kavo::testing
