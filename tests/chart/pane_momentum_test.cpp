// The BIAS, MTM, PSY and CCI panes: their rows, scales, levels and lines, and when they stop.

#include "chart/pane_calculators.h"
#include "figure_recorder.h"
#include "pane_colours.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavo::testing {
namespace {

constexpr float kLeftover = 777;  // what an earlier paint left in the store

// A pane 1200 twips high under a chart whose last bar is the newest, pitch 140, body 105.
struct PaneFixture {
    BarTable bars;
    PaneFrame frame;
    PaneValues values;
    RecordingCanvas picture, box;

    PaneFixture(int bar_count, int first_bar, int n, int m = 0) {
        bars.count = int16_t(bar_count);
        frame.bars = &bars;
        frame.bar_count = bar_count;
        frame.first_bar = first_bar;
        frame.last_bar = bar_count;
        frame.chart_width = 11655;
        frame.width = 11655;
        frame.height = 1200;
        frame.scale_height = 1200;
        frame.params = {int16_t(n), int16_t(m), 0};
        frame.level_colour = 0x808080;
        frame.level_text_colour = 0xFFFFFF;
        frame.level_font = QStringLiteral("Arial");
        for (int column = 0; column < kPaneColumns; ++column)
            for (int row = 0; row <= kPaneCountRow; ++row) values.at(column, row) = kLeftover;
        for (int i = 1; i <= bar_count; ++i) set_close(i, 100);
    }
    void set_close(int bar, float close) {
        bars(bar, kBarHigh) = close;
        bars(bar, kBarLow) = close;
        bars(bar, kBarClose) = close;
    }
    PaneContext run(PaneCalculator calculator, int pane) {
        PaneContext c{pane, frame, values, picture, box, {}, false, false};
        calculator(c);
        return c;
    }
    QString segment(const PaneContext& c, int bar, float from, float to, uint32_t colour) const {
        const int x = frame.centre(bar);
        return QStringLiteral("line %1,%2 %3,%4 w1 s0 c%5")
            .arg(RecordingCanvas::n(x - 140), RecordingCanvas::n(c.y(from)), RecordingCanvas::n(x), RecordingCanvas::n(c.y(to)))
            .arg(colour);
    }
    QString level(const PaneContext& c, float value) const {
        return QStringLiteral("line 10.0,%1 11655.0,%1 w1 s2 c8421504").arg(RecordingCanvas::n(c.y(value)));
    }
    bool untouched(int column) const {
        for (int row = 0; row <= kPaneCountRow; ++row)
            if (values.at(column, row) != kLeftover) return false;
        return true;
    }
};

void expect_rows(const PaneValues& values, int column, int first_row, const std::vector<float>& expected) {
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(values.at(column, first_row + int(k)), expected[k], 1e-4) << "row " << first_row + int(k);
}

TEST(BiasPane, DeviationFromTheAverageInPercentOverRowsFromTheWarmUp) {
    // n = 4, view 24..30: the start bar is 18, row 1 is bar 21 and rows 2 to 10 bars 22 to 30.
    PaneFixture f(30, 24, 4);
    const float closes[] = {60, 100, 100, 100, 104, 96, 99, 101, 100, 100, 100, 100, 100};
    for (int k = 0; k < 13; ++k) f.set_close(18 + k, closes[k]);
    const PaneContext c = f.run(paint_bias_pane, 1);

    EXPECT_NEAR(f.values.at(3, 1), 10.0 / 90 * 100, 1e-4);  // 100 over the average 90
    expect_rows(f.values, 3, 2,
                {3.0f / 101 * 100, -4, -0.75f / 99.75f * 100, 1 /* 101 over 100 */, 1.0f / 99 * 100, 0,
                 -0.25f / 100.25f * 100, 0, 0});
    EXPECT_EQ(f.values.row_count(3), 10);
    EXPECT_EQ(f.values.at(3, 0), kLeftover);
    EXPECT_TRUE(f.untouched(4));

    // Row 1's 11.1 stays out of the range: rows 2 to 10 span -4 to 2.97.
    ASSERT_TRUE(c.axis_set);
    const PaneAxis expected = data_axis(f.values.at(3, 2), -4, 0.05, 0.05, 1200);
    EXPECT_FLOAT_EQ(c.axis.scale, expected.scale);
    EXPECT_FLOAT_EQ(c.axis.base, expected.base);
    EXPECT_NEAR(c.axis.base, -4 - 0.05 * (2.970297 + 0.05 * 6.970297 + 4), 1e-4);

    ASSERT_EQ(f.picture.calls.size(), 1 + 9);
    EXPECT_EQ(f.picture.calls[0], f.level(c, 0));
    ASSERT_EQ(f.box.calls.size(), 1);
    EXPECT_TRUE(f.box.calls[0].startsWith(QStringLiteral("text 1220.0,"))) << f.box.calls[0].toStdString();
    EXPECT_TRUE(f.box.calls[0].contains(QStringLiteral("\" 0\"")));
    EXPECT_EQ(f.picture.calls[1], f.segment(c, 22, f.values.at(3, 1), f.values.at(3, 2), kYellow));
    EXPECT_EQ(f.picture.calls[9], f.segment(c, 30, 0, 0, kYellow));
}

TEST(BiasPane, StopsAtTheFirstFailureKeepingWhatItStored) {
    // A zero range (flat closes): every row stored, then nothing drawn and no count.
    {
        PaneFixture f(30, 24, 4);
        const PaneContext c = f.run(paint_bias_pane, 0);
        expect_rows(f.values, 0, 1, std::vector<float>(10, 0));
        EXPECT_EQ(f.values.at(0, 11), kLeftover);
        EXPECT_EQ(f.values.at(0, kPaneCountRow), kLeftover);
        EXPECT_FALSE(c.axis_set);
        EXPECT_TRUE(f.picture.calls.isEmpty());
        EXPECT_TRUE(f.box.calls.isEmpty());
    }
    // An average of 0 at bar 30 (closes 27 to 30 are 0): rows up to bar 29 stay.
    {
        PaneFixture f(30, 24, 4);
        for (int i = 27; i <= 30; ++i) f.set_close(i, 0);
        f.set_close(25, 104);
        const PaneContext c = f.run(paint_bias_pane, 0);
        EXPECT_NEAR(f.values.at(0, 5), 3.0 / 101 * 100, 1e-4);  // bar 25
        EXPECT_NEAR(f.values.at(0, 9), -100, 1e-4);            // bar 29: 0 against an average of 25
        EXPECT_EQ(f.values.at(0, 10), kLeftover);
        EXPECT_EQ(f.values.at(0, kPaneCountRow), kLeftover);
        EXPECT_FALSE(c.axis_set);
        EXPECT_TRUE(f.picture.calls.isEmpty());
    }
    // More than 850 rows: rows 1 to 850 stored, the 851st is the failure.
    {
        PaneFixture f(900, 1, 5);
        for (int i = 1; i <= 900; ++i) f.set_close(i, float(100 + i % 7));
        const PaneContext c = f.run(paint_bias_pane, 2);
        // Row 850 is bar 854, over bars 850 to 854 (closes 103, 104, 105, 106, 100).
        EXPECT_NEAR(f.values.at(6, 850), (100 - 103.6) / 103.6 * 100, 1e-4);
        EXPECT_EQ(f.values.at(6, kPaneCountRow), kLeftover);
        EXPECT_FALSE(c.axis_set);
        EXPECT_TRUE(f.picture.calls.isEmpty());
    }
}

// Closes i squared: with n = 15 the momentum of bar i is 30 i - 225, a straight line, so its
// averages are the momentum of the middle row.
TEST(MtmPane, MomentumAndItsAverageFromTheFirstBarWithAnOlderBar) {
    const struct {
        int m;
        int row;
        float average;
    } cases[] = {{3, 2, 0}, {3, 3, 285}, {3, 4, 315}, {3, 15, 645},
                 {10, 9, 0}, {10, 10, 390}, {10, 11, 420}, {10, 15, 540}};
    for (const auto& t : cases) {
        // view_first_bar 5: the first bar is 16, whose momentum is close(16) - close(1).
        PaneFixture f(30, 5, 15, t.m);
        for (int i = 1; i <= 30; ++i) f.set_close(i, float(i * i));
        const PaneContext c = f.run(paint_mtm_pane, 1);
        EXPECT_EQ(f.values.at(3, 1), 256 - 1);
        EXPECT_EQ(f.values.at(3, 15), 30 * 30 - 15 * 15);
        EXPECT_NEAR(f.values.at(4, t.row), t.average, 1e-3) << "m " << t.m << " row " << t.row;
        EXPECT_EQ(f.values.at(3, 0), 50);
        EXPECT_EQ(f.values.at(4, 0), kLeftover);
        EXPECT_EQ(f.values.row_count(3), 15);
        EXPECT_EQ(f.values.at(3, 16), kLeftover);
        // The leading zero averages take part in the range.
        ASSERT_TRUE(c.axis_set);
        const PaneAxis expected = data_axis(675, 0, 0.05, 0.05, 1200);
        EXPECT_FLOAT_EQ(c.axis.scale, expected.scale);
        EXPECT_FLOAT_EQ(c.axis.base, expected.base);
    }
}

TEST(MtmPane, DrawsTheLevelThenBothLinesBarByBar) {
    PaneFixture f(30, 5, 15, 3);
    for (int i = 1; i <= 30; ++i) f.set_close(i, float(i * i));
    const PaneContext c = f.run(paint_mtm_pane, 1);
    ASSERT_EQ(f.picture.calls.size(), 1 + 2 * 15);
    EXPECT_EQ(f.picture.calls[0], f.level(c, 0));
    EXPECT_EQ(f.picture.calls[1], f.segment(c, 16, 50, 255, kRed));
    EXPECT_EQ(f.picture.calls[2], f.segment(c, 16, kLeftover, 0, kGreen));
    EXPECT_EQ(f.picture.calls[3], f.segment(c, 17, 255, 285, kRed));
    EXPECT_EQ(f.picture.calls[30], f.segment(c, 30, 615, 645, kGreen));
}

TEST(MtmPane, FlatClosesTakeAScaleOfOne) {
    PaneFixture f(30, 20, 5, 3);
    const PaneContext c = f.run(paint_mtm_pane, 0);
    ASSERT_TRUE(c.axis_set);
    EXPECT_EQ(c.axis.scale, 1);
    EXPECT_EQ(c.axis.base, 0);
    EXPECT_EQ(f.values.row_count(0), 30 - 13 + 1);
    EXPECT_EQ(f.picture.calls.last(), f.segment(c, 30, 0, 0, kGreen));
    EXPECT_DOUBLE_EQ(c.y(0), 1180);
}

TEST(PsyPane, ShareOfRisingBarsFromRowTwo) {
    // n = 10, view 24..30: the first bar is 22, rows 2 to 10 are bars 22 to 30.
    PaneFixture f(30, 24, 10);
    const float changes[] = {1, 1, -1, 0, 1, 1, -1, 0, 1, 1};  // bars 13 to 22: six rose, two fell
    for (int k = 0; k < 10; ++k) f.bars(13 + k, kBarChange) = changes[k];
    for (int i = 23; i <= 30; ++i) f.bars(i, kBarChange) = 1;
    const PaneContext c = f.run(paint_psy_pane, 0);

    expect_rows(f.values, 0, 2, {60, 60, 60, 70, 80, 80, 80, 90, 100});
    EXPECT_EQ(f.values.at(0, 1), kLeftover);
    EXPECT_EQ(f.values.row_count(0), 10);  // one more than the nine computed bars
    EXPECT_EQ(pane_row_bar(30, f.values.row_count(0), 2), 22);

    ASSERT_TRUE(c.axis_set);
    EXPECT_FLOAT_EQ(c.axis.scale, 1160.0f / 110);
    EXPECT_EQ(c.axis.base, -5);
    ASSERT_EQ(f.picture.calls.size(), 3 + 9);
    EXPECT_EQ(f.picture.calls[0], f.level(c, 80));
    EXPECT_EQ(f.picture.calls[2], f.level(c, 20));
    ASSERT_EQ(f.box.calls.size(), 3);
    EXPECT_TRUE(f.box.calls[1].startsWith(QStringLiteral("text 1130.0,")));
    EXPECT_TRUE(f.box.calls[1].contains(QStringLiteral("\" 50\"")));
    EXPECT_EQ(f.picture.calls[3], f.segment(c, 22, kLeftover, 60, kYellow));
    EXPECT_EQ(f.picture.calls[11], f.segment(c, 30, 90, 100, kYellow));
}

TEST(CciPane, TypicalPriceAgainstItsMeanDeviation) {
    // n = 3, view 25..30: the start bar is 20, so rows 1 to 11 hold the typical prices of bars
    // 20 to 30 and CCI row j (the window of rows j to j + 2) belongs to bar 21 + j.
    PaneFixture f(30, 25, 3);
    const float typical[] = {10, 10, 10, 13, 13, 13, 7, 10, 13, 10, 10};
    for (int k = 0; k < 11; ++k) {
        f.bars(20 + k, kBarHigh) = typical[k] + 2;
        f.bars(20 + k, kBarLow) = typical[k] - 1;
        f.bars(20 + k, kBarClose) = typical[k] - 1;
    }
    const PaneContext c = f.run(paint_cci_pane, 2);

    // Row 1's window is flat: 0; row 2 sits 0.015 D x 100 above its mean; row 4's flat window
    // repeats row 3.
    expect_rows(f.values, 6, 1, {0, 100, 50, 50, -100, 0, 100, -50, -50});
    expect_rows(f.values, 6, 10, {10, 10});  // typical prices past the CCI rows
    EXPECT_EQ(f.values.at(6, 0), kLeftover);
    EXPECT_EQ(f.values.row_count(6), 9);
    EXPECT_EQ(pane_row_bar(30, 9, 1), 22);

    ASSERT_TRUE(c.axis_set);
    EXPECT_FLOAT_EQ(c.axis.scale, 1160.0f / 500);
    EXPECT_EQ(c.axis.base, -250);
    ASSERT_EQ(f.picture.calls.size(), 1 + 8);
    EXPECT_EQ(f.picture.calls[0], f.level(c, 0));
    EXPECT_NEAR(c.y(0), 1200 - 20 - 250 * (1160.0 / 500), 1e-3);
    EXPECT_EQ(f.picture.calls[1], f.segment(c, 23, 0, 100, kYellow));
    EXPECT_EQ(f.picture.calls[8], f.segment(c, 30, -50, -50, kYellow));
}

TEST(CciPane, FewerBarsThanTheWindowGiveNoRows) {
    PaneFixture f(12, 1, 10);  // start bar 10: three typical prices
    const PaneContext c = f.run(paint_cci_pane, 0);
    EXPECT_EQ(f.values.row_count(0), 0);
    EXPECT_TRUE(c.axis_set);
    EXPECT_EQ(f.picture.calls.size(), 1);  // the level only
}

// More than 830 computed bars, or a period of 0 or less: the pane stays empty and the store and
// the view's scale as they were.
TEST(MomentumPanes, LeaveThePaneAsItWasWhenTheyCannotCompute) {
    const struct {
        const char* name;
        PaneCalculator calculator;
        int first_bar, n, m;
    } cases[] = {
        // 900 bars; first computed bars 69 (831 bars past it) for MTM, PSY and CCI.
        {"MTM 831", paint_mtm_pane, 73, 2, 2},
        {"PSY 831", paint_psy_pane, 71, 2, 0},
        {"CCI 831", paint_cci_pane, 73, 2, 0},
        {"BIAS n 0", paint_bias_pane, 880, 0, 0},
        {"BIAS n -3", paint_bias_pane, 880, -3, 0},
        {"MTM n 0", paint_mtm_pane, 880, 0, 3},
        {"MTM m 0", paint_mtm_pane, 880, 5, 0},
        {"MTM m -1", paint_mtm_pane, 880, 5, -1},
        {"PSY n 0", paint_psy_pane, 880, 0, 0},
        {"CCI n 0", paint_cci_pane, 880, 0, 0},
        {"CCI n -2", paint_cci_pane, 880, -2, 0},
    };
    for (const auto& t : cases) {
        PaneFixture f(900, t.first_bar, t.n, t.m);
        for (int i = 1; i <= 900; ++i) f.set_close(i, float(100 + i % 5));
        const PaneContext c = f.run(t.calculator, 1);
        EXPECT_FALSE(c.axis_set) << t.name;
        EXPECT_TRUE(f.picture.calls.isEmpty()) << t.name;
        EXPECT_TRUE(f.box.calls.isEmpty()) << t.name;
        EXPECT_TRUE(f.untouched(3) && f.untouched(4)) << t.name;
    }
    // One bar fewer is computed and drawn.
    const struct {
        PaneCalculator calculator;
        int first_bar, count;
    } limits[] = {{paint_mtm_pane, 74, 831}, {paint_psy_pane, 72, 832}, {paint_cci_pane, 74, 830}};
    for (const auto& t : limits) {
        PaneFixture f(900, t.first_bar, 2, 2);
        for (int i = 1; i <= 900; ++i) f.set_close(i, float(100 + i % 5));
        const PaneContext c = f.run(t.calculator, 1);
        EXPECT_TRUE(c.axis_set);
        EXPECT_EQ(f.values.row_count(3), t.count);
        EXPECT_FALSE(f.picture.calls.isEmpty());
    }
}

}  // namespace
}  // namespace kavo::testing
