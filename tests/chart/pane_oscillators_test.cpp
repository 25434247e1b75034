// KD, RSI, wRSI and W%R on the percentage scale: their rows, row counts, levels and lines.

#include "chart/pane_calculators.h"
#include "figure_recorder.h"
#include "pane_colours.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <map>

namespace kavo::testing {
namespace {

constexpr float kStale = -77;  // what an earlier paint left in the store

PaneFrame frame_over(const BarTable& bars, int first_bar, int16_t n, int16_t m = 0) {
    PaneFrame f;
    f.bars = &bars;
    f.bar_count = bars.count;
    f.first_bar = first_bar;
    f.last_bar = bars.count;
    f.right_margin = 4;
    f.bar_scale = 1.25f;
    f.bar_unit = 112;  // pitch 140
    f.body_ratio = 0.75f;
    f.chart_width = 11655;
    f.width = 11655;
    f.height = 1200;
    f.scale_height = 1200;
    f.params = {n, m, 0};
    f.level_colour = 0x808080;
    f.level_text_colour = 0xFFFFFF;
    f.level_font = QStringLiteral("新細明體");
    return f;
}

// Bars 1 to 27 flat at 100; then a close at the window's high, one in its middle, one at its low.
BarTable swing_bars() {
    BarTable bars;
    bars.count = 30;
    for (int b = 1; b <= 27; ++b) bars.row(b) = {0, 100, 100, 100, 100};
    bars.row(28) = {0, 100, 110, 100, 110};
    bars.row(29) = {0, 110, 112, 104, 106};
    bars.row(30) = {0, 106, 106, 90, 90};
    return bars;
}

// Closes from 100 by the given changes (bar -> change), the others unchanged.
BarTable bars_with_changes(int count, const std::map<int, float>& changes) {
    BarTable bars;
    bars.count = int16_t(count);
    float close = 100;
    for (int b = 1; b <= count; ++b) {
        const auto it = changes.find(b);
        const float change = it == changes.end() ? 0 : it->second;
        close += change;
        bars.row(b) = {0, close, close + 1, close - 1, close, change};
    }
    return bars;
}

struct Segment {
    double x1, y1, x2, y2;
    int style;
    uint32_t colour;
};

Segment segment_of(const QString& call) {
    static const QRegularExpression form(QStringLiteral(R"(^line (\S+),(\S+) (\S+),(\S+) w1 s(\d) c(\d+)$)"));
    const auto m = form.match(call);
    EXPECT_TRUE(m.hasMatch()) << call.toStdString();
    return {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(),
            m.captured(5).toInt(), uint32_t(m.captured(6).toULong())};
}

struct Pane {
    PaneFrame frame;
    PaneValues values;
    RecordingCanvas picture, box;
    PaneContext context;

    Pane(const PaneFrame& f, int pane) : frame(f), context{pane, frame, values, picture, box, {}, false, false} {
        for (int column = 0; column < kPaneColumns; ++column)
            for (int row = 0; row <= kPaneCountRow; ++row) values.at(column, row) = kStale;
    }
    double y(double v) const { return 1200 - 20 - (v + 5) * (1160.0 / 110); }
    void expect_segment(int call, int bar, double from, double to, uint32_t colour) const {
        ASSERT_LT(call, picture.calls.size());
        const Segment s = segment_of(picture.calls[call]);
        const double x = frame.centre(bar);
        EXPECT_EQ(s.colour, colour) << call;
        EXPECT_EQ(s.style, 0) << call;
        EXPECT_DOUBLE_EQ(s.x1, x - 140) << call;
        EXPECT_DOUBLE_EQ(s.x2, x) << call;
        EXPECT_NEAR(s.y1, y(from), 0.06) << call;
        EXPECT_NEAR(s.y2, y(to), 0.06) << call;
    }
    // The three dotted level lines come first; each label is printed at its line's height.
    void expect_levels(const char* first, const char* middle, const char* last) const {
        ASSERT_GE(picture.calls.size(), 3);
        ASSERT_EQ(box.calls.size(), 3);
        const char* labels[] = {first, middle, last};
        const double heights[] = {80, 50, 20};
        for (int k = 0; k < 3; ++k) {
            const double offset = (heights[k] + 5) * double(context.axis.scale);
            const Segment s = segment_of(picture.calls[k]);
            EXPECT_EQ(s.style, 2);
            EXPECT_EQ(s.colour, 0x808080u);
            EXPECT_NEAR(s.y1, 1180 - offset, 0.06);
            EXPECT_EQ(box.calls[k], QStringLiteral("text 1130.0,%1 \" %2\" 新細明體 9 c16777215")
                                        .arg(RecordingCanvas::n(1100 - offset), QString::fromLatin1(labels[k])));
        }
    }
};

TEST(KdPane, KMovesAThirdTowardsTheRawValueAndDATowardsK) {
    const BarTable bars = swing_bars();
    Pane pane(frame_over(bars, 20, 3), 1);
    paint_kd_pane(pane.context);

    ASSERT_TRUE(pane.context.axis_set);
    EXPECT_FLOAT_EQ(pane.context.axis.scale, 1160.0f / 110);
    EXPECT_FLOAT_EQ(pane.context.axis.base, -5);
    pane.expect_levels("80", "50", "20");

    // Windows end from max(20 - 12, 1) + 2 = bar 10: 21 rows, bar 28 in row 19.
    EXPECT_EQ(pane.values.row_count(3), 21);
    const struct {
        int row;
        double k, d, rsv;
    } rows[] = {
        {0, 50, 50, 50},
        {18, 50, 50, kStale},  // a flat window repeats K and D and leaves RSV
        {19, 66.6667, 55.5556, 100},
        {20, 61.1111, 57.4074, 50},
        {21, 40.7407, 51.8519, 0},
    };
    for (const auto& r : rows) {
        EXPECT_NEAR(pane.values.at(3, r.row), r.k, 1e-3) << r.row;
        EXPECT_NEAR(pane.values.at(4, r.row), r.d, 1e-3) << r.row;
        EXPECT_NEAR(pane.values.at(5, r.row), r.rsv, 1e-3) << r.row;
    }
    EXPECT_EQ(pane.values.at(0, 19), kStale);  // another pane's column

    // Each bar draws K, D and J (3K - 2D, not stored) in that order, over the levels.
    ASSERT_EQ(pane.picture.calls.size(), 3 + 3 * 21);
    pane.expect_segment(3, 10, 50, 50, kRed);
    pane.expect_segment(3 + 3 * 20, 30, 61.1111, 40.7407, kRed);
    pane.expect_segment(3 + 3 * 20 + 1, 30, 57.4074, 51.8519, kGreen);
    pane.expect_segment(3 + 3 * 20 + 2, 30, 68.5185, 18.5185, kOrange);
    pane.expect_segment(3 + 3 * 18 + 2, 28, 50, 88.8889, kOrange);
}

TEST(KdPane, StopsAtTheLastRowOfTheStoreWithoutCountingIt) {
    BarTable bars = bars_with_changes(900, {});
    bars.row(852) = {0, 100, 101, 99, 101};
    Pane pane(frame_over(bars, 1, 3), 0);
    paint_kd_pane(pane.context);
    // Windows from bar 3: row 850 is bar 852, the rows beyond are never reached.
    EXPECT_NEAR(pane.values.at(0, 850), 66.6667, 1e-3);
    EXPECT_NEAR(pane.values.at(0, 849), 50, 1e-6);
    EXPECT_EQ(pane.values.at(0, kPaneCountRow), kStale);
    ASSERT_EQ(pane.picture.calls.size(), 3 + 3 * 850);
    pane.expect_segment(3 + 3 * 849, 852, 50, 66.6667, kRed);
}

// Changes around a zero stretch, seen by periods 3 and 2 from view_first_bar 20.
BarTable strength_bars() { return bars_with_changes(30, {{14, 2}, {15, -1}, {16, 4}, {17, -2}, {27, 3}, {28, -3}, {29, 6}}); }

TEST(RelativeStrengthPanes, BothPeriodsFillTheirOwnColumnsAndCounts) {
    const BarTable bars = strength_bars();
    const struct {
        const char* name;
        PaneCalculator paint;
        // Period 3 from bar max(20 - 6, 1) + 2 = 16 (15 rows), period 2 from bar 17 (14 rows).
        std::vector<std::pair<int, double>> first, second;
    } cases[] = {
        // RSI sums its first window: +2 -1 +4 gives U = 2, W = 1/3.
        {"RSI", paint_rsi_pane,
         {{1, 85.7143}, {2, 60}, {11, 60}, {12, 98.5157}, {13, 40.3036}, {15, 78.4697}},
         {{1, 66.6667}, {10, 66.6667}, {11, 99.935}, {12, 33.355}, {14, 81.8155}}},
        // wRSI smooths the first row too, from U = W = 0.5: +4 gives U = 5/3, W = 1/3.
        {"wRSI", paint_wrsi_pane,
         {{1, 83.3333}, {2, 55.5556}, {11, 55.5556}, {12, 98.5102}, {13, 40.2129}, {15, 78.458}},
         {{1, 16.6667}, {10, 16.6667}, {11, 99.9187}, {12, 33.3279}, {14, 81.8124}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pane pane(frame_over(bars, 20, 3, 2), 1);
        c.paint(pane.context);
        EXPECT_FLOAT_EQ(pane.context.axis.base, -5);
        pane.expect_levels("80", "50", "20");
        EXPECT_EQ(pane.values.row_count(3), 15);
        EXPECT_EQ(pane.values.row_count(4), 14);
        EXPECT_EQ(pane.values.at(3, 0), 50);
        EXPECT_EQ(pane.values.at(4, 0), 50);
        for (const auto& [row, v] : c.first) EXPECT_NEAR(pane.values.at(3, row), v, 1e-3) << row;
        for (const auto& [row, v] : c.second) EXPECT_NEAR(pane.values.at(4, row), v, 1e-3) << row;
        EXPECT_EQ(pane.values.at(5, 1), kStale);

        // The first line whole, then the second; both end at the view's last bar.
        ASSERT_EQ(pane.picture.calls.size(), 3 + 15 + 14);
        pane.expect_segment(3, 16, 50, c.first[0].second, kYellow);
        pane.expect_segment(3 + 14, 30, c.first[5].second, c.first[5].second, kYellow);
        pane.expect_segment(3 + 15, 17, 50, c.second[0].second, kSkyBlue);
        pane.expect_segment(3 + 15 + 13, 30, c.second[4].second, c.second[4].second, kSkyBlue);
    }
}

TEST(RelativeStrengthPanes, EdgeCasesOfTheChanges) {
    const struct {
        const char* name;
        PaneCalculator paint;
        int16_t n, m;
        std::map<int, float> changes;
        int first_bar;
        std::vector<std::pair<int, double>> rows;  // of the first column
    } cases[] = {
        {"RSI rising window", paint_rsi_pane, 3, 0, {{14, 1}, {15, 2}, {16, 1}}, 20, {{1, 100}}},
        {"RSI unchanged bars", paint_rsi_pane, 3, 0, {}, 20, {{1, 50}, {15, 50}}},
        // 100 - 100 / ((9 + 8 x 0.5) / 9 / (8 x 0.5 / 9) + 1)
        {"wRSI first row smoothed", paint_wrsi_pane, 9, 0, {{9, 9}}, 9, {{1, 76.4706}}},
        // Period 1: a rise empties W (100), an unchanged bar empties both (the row before
        // stands), a fall empties U (0).
        {"wRSI period 1", paint_wrsi_pane, 1, 0, {{28, 2}, {30, -1}}, 28, {{1, 50}, {2, 50}, {3, 100}, {4, 100}, {5, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BarTable bars = bars_with_changes(30, c.changes);
        Pane pane(frame_over(bars, c.first_bar, c.n, c.m), 0);
        c.paint(pane.context);
        for (const auto& [row, v] : c.rows) EXPECT_NEAR(pane.values.at(0, row), v, 1e-3) << row;
        // No second period: one line, and the second column keeps what it had.
        EXPECT_EQ(pane.values.at(1, 0), kStale);
        EXPECT_EQ(pane.values.at(1, 1), kStale);
        EXPECT_EQ(pane.values.at(1, kPaneCountRow), kStale);
        const int rows = pane.values.row_count(0);
        EXPECT_EQ(pane.picture.calls.size(), 3 + rows);
        for (const QString& call : pane.picture.calls.mid(3)) EXPECT_EQ(segment_of(call).colour, kYellow);
    }
}

TEST(WrPane, TheLineAndItsLabelsRunUpsideDown) {
    const BarTable bars = swing_bars();
    Pane pane(frame_over(bars, 20, 3), 2);
    paint_wr_pane(pane.context);
    EXPECT_FLOAT_EQ(pane.context.axis.scale, 1160.0f / 110);
    // "20" labels the line at the height of 80, "80" the one at 20.
    pane.expect_levels("20", "50", "80");

    // From bar max(20 - 6, 1) + 2 = 16: 15 rows, bar 28 in row 13.
    EXPECT_EQ(pane.values.row_count(6), 15);
    const std::pair<int, double> rows[] = {{0, 50}, {12, 50}, {13, 100}, {14, 50}, {15, 0}};
    for (const auto& [row, v] : rows) EXPECT_NEAR(pane.values.at(6, row), v, 1e-4) << row;

    // A close at the high (stored 100) lies at the bottom, one at the low (0) at the top.
    ASSERT_EQ(pane.picture.calls.size(), 3 + 15);
    pane.expect_segment(3 + 12, 28, 50, 0, kYellow);
    pane.expect_segment(3 + 14, 30, 50, 100, kYellow);
}

TEST(PercentPanes, ManyVisibleBarsKeepTheLastRowOnTheLastBar) {
    BarTable bars = bars_with_changes(900, {});
    bars.row(900) = {0, 101, 102, 98, 101, 1};
    const struct {
        const char* name;
        PaneCalculator paint;
        double last;
    } cases[] = {{"RSI", paint_rsi_pane, 100}, {"wRSI", paint_wrsi_pane, 100}, {"W%R", paint_wr_pane, 75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pane pane(frame_over(bars, 1, 3), 0);
        c.paint(pane.context);
        EXPECT_EQ(pane.values.row_count(0), kPaneLastRow);
        ASSERT_EQ(pane.picture.calls.size(), 3 + kPaneLastRow);
        EXPECT_DOUBLE_EQ(segment_of(pane.picture.calls.last()).x2, pane.frame.centre(900));
        EXPECT_NEAR(pane.values.at(0, kPaneLastRow), c.last, 0.05);
    }
}

}  // namespace
}  // namespace kavo::testing
