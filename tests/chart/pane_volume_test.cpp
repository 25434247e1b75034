// The volume, cumulative flow and VK panes: their rows, scales, levels and drawn lines.

#include "chart/pane_calculators.h"
#include "common/basic_number.h"
#include "figure_recorder.h"
#include "pane_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kavo::testing {
namespace {

constexpr uint32_t kAverageOrange = rgb(255, 128, 0);  // the volume average
constexpr float kUntouched = 77;

// A pane 1200 twips high under a chart of a 140-twip bar pitch and 105-twip bodies.
struct VolumePane {
    BarTable bars{1000};
    PaneFrame frame;
    PaneValues values;
    RecordingCanvas picture, box;
    PaneAxis axis;
    bool axis_set = false;

    VolumePane(int first_bar, int last_bar, int n = 0) {
        bars.count = int16_t(last_bar);
        frame.bar_count = last_bar;
        frame.first_bar = first_bar;
        frame.last_bar = last_bar;
        frame.right_margin = 4;
        frame.bar_scale = 1.25f;
        frame.bar_unit = 112;
        frame.body_ratio = 0.75f;
        frame.chart_width = 11655;
        frame.width = 11655;
        frame.height = 1200;
        frame.scale_height = 1200;
        frame.params = {int16_t(n), 0, 0};
        frame.level_colour = 0x808080;
        frame.level_text_colour = 0xFFFFFF;
        frame.level_font = QStringLiteral("Arial");
        for (int column = 0; column < kPaneColumns; ++column)
            for (int row = 0; row <= kPaneCountRow; ++row) values.at(column, row) = kUntouched;
    }
    void bar(int i, float open, float high, float low, float close, float volume) {
        bars(i, kBarOpen) = open;
        bars(i, kBarHigh) = high;
        bars(i, kBarLow) = low;
        bars(i, kBarClose) = close;
        bars(i, kBarVolume) = volume;
    }
    void paint(PaneCalculator calculator, int pane) {
        frame.bars = &bars;  // the fixture may have been moved since it was built
        PaneContext c{pane, frame, values, picture, box, {}, false, false};
        calculator(c);
        axis = c.axis;
        axis_set = c.axis_set;
    }
    double y(double v) const { return axis.y(v, frame.height); }
    QString line(double x0, double v0, double x1, double v1, uint32_t colour, int style = 0) const {
        return QStringLiteral("line %1,%2 %3,%4 w1 s%5 c%6")
            .arg(RecordingCanvas::n(x0), RecordingCanvas::n(y(v0)), RecordingCanvas::n(x1), RecordingCanvas::n(y(v1)))
            .arg(style)
            .arg(colour);
    }
    int count_colour(uint32_t colour) const {
        return int(std::count_if(picture.calls.begin(), picture.calls.end(),
                                 [&](const QString& s) { return s.endsWith(QStringLiteral(" c%1").arg(colour)); }));
    }
};

// Volume 100 i on bar i; the close against the open cycles up, down, level.
VolumePane volume_fixture(int n) {
    VolumePane f(6, 30, n);
    for (int i = 1; i <= 30; ++i) {
        const float close = i % 3 == 0 ? 10.0f : i % 3 == 1 ? 12.0f : 8.0f;
        f.bar(i, 10, 13, 7, close, float(100 * i));
    }
    return f;
}

TEST(VolumePane, AverageRowsStartFromTheBarsBeforeTheFirstRow) {
    VolumePane f = volume_fixture(10);
    f.paint(paint_volume_pane, 1);
    // First bar 5: rows 1 to 26 are bars 5 to 30, row 0 the volumes of bars 1 to 4 over ten.
    ASSERT_EQ(f.values.row_count(3), 26);
    EXPECT_FLOAT_EQ(f.values.at(3, 0), 100);
    for (int row = 1; row <= 26; ++row) {
        const int bar = pane_row_bar(30, 26, row);
        const double expected = bar <= 10 ? 0 : 100 * (bar - 4.5);  // the mean of bars bar-9 .. bar
        EXPECT_FLOAT_EQ(f.values.at(3, row), float(expected)) << "bar " << bar;
    }
    EXPECT_FLOAT_EQ(f.values.at(3, 27), kUntouched);
    EXPECT_FLOAT_EQ(f.values.at(0, 1), kUntouched);  // another pane's column

    // Highest volume 3000: T' = 3600, S' = -180, levels every 1000 up to T'.
    ASSERT_TRUE(f.axis_set);
    EXPECT_FLOAT_EQ(f.axis.base, -180);
    EXPECT_FLOAT_EQ(f.axis.scale, 1160.0f / 3780);
    ASSERT_EQ(f.box.calls.size(), 3);
    EXPECT_TRUE(f.box.calls[2].startsWith(QStringLiteral("text 950.0,"))) << f.box.calls[2].toStdString();
    EXPECT_TRUE(f.box.calls[2].contains(QStringLiteral("\" 3000\" Arial 9 c16777215")));
    const int offset = int(std::nearbyint((2000 + 180) * (1160.0 / 3780)));
    EXPECT_EQ(f.picture.calls[1], QStringLiteral("line 10.0,%1 11655.0,%1 w1 s2 c8421504").arg(RecordingCanvas::n(1180 - offset)));

    // Then bar by bar a box from the volume down to 0 and the average on the bodies' middle.
    ASSERT_EQ(f.picture.calls.size(), 3 + 2 * 26);
    const int left11 = f.frame.left(11);  // row 7
    EXPECT_EQ(left11, 10875 - 140 * 19);
    EXPECT_EQ(f.picture.calls[3 + 2 * 6], QStringLiteral("boxF %1,%2 %3,%4 w1 s0 c%5")
                                              .arg(RecordingCanvas::n(left11), RecordingCanvas::n(f.y(1100)),
                                                   RecordingCanvas::n(left11 + 105), RecordingCanvas::n(f.y(0)))
                                              .arg(kGreen));
    EXPECT_EQ(f.picture.calls[4 + 2 * 6], f.line(left11 - 140 + 52.5, 0, left11 + 52.5, 650, kAverageOrange));
    // The first segment starts from row 0.
    EXPECT_EQ(f.picture.calls[4], f.line(f.frame.left(5) - 87.5, 100, f.frame.left(5) + 52.5, 0, kAverageOrange));
}

TEST(VolumePane, BarColourComparesCloseWithOpen) {
    VolumePane f = volume_fixture(10);
    f.paint(paint_volume_pane, 0);
    const struct {
        int bar;
        uint32_t colour;
    } cases[] = {{28, kRed}, {29, kGreen}, {30, kGrey}};
    for (const auto& c : cases) {
        const QString& call = f.picture.calls[3 + 2 * (c.bar - 5)];
        EXPECT_TRUE(call.startsWith(QStringLiteral("boxF %1,").arg(RecordingCanvas::n(f.frame.left(c.bar)))));
        EXPECT_TRUE(call.endsWith(QStringLiteral(" c%1").arg(c.colour))) << call.toStdString();
    }
}

TEST(VolumePane, LevelStepIsTheFirstDigitOfHalfTheHighestVolume) {
    const struct {
        float highest;
        std::vector<int> levels;
    } cases[] = {
        {7345, {3000, 6000}},  // h 3672; T' 8814 leaves 9000 out
        {117, {50, 100}},      // h 58; T' 140.4
        {14, {7, 14}},         // h 7; T' 16.8
        {1, {}},               // h 0
    };
    for (const auto& c : cases) {
        VolumePane f(6, 25, 5);
        for (int i = 1; i <= 25; ++i) f.bar(i, 10, 11, 9, 10, i == 20 ? c.highest : std::min(c.highest, 1.0f));
        f.paint(paint_volume_pane, 2);
        const float widened = to_single(double(c.highest) * 1.2);
        EXPECT_FLOAT_EQ(f.axis.base, to_single(-0.05 * double(widened))) << c.highest;
        ASSERT_EQ(f.box.calls.size(), c.levels.size()) << c.highest;
        for (size_t k = 0; k < c.levels.size(); ++k) {
            const QString text = QString::number(c.levels[k]);
            const int offset = int(std::nearbyint((c.levels[k] - double(f.axis.base)) * double(f.axis.scale)));
            EXPECT_EQ(f.picture.calls[k], QStringLiteral("line 10.0,%1 11655.0,%1 w1 s2 c8421504").arg(RecordingCanvas::n(1180 - offset)));
            EXPECT_TRUE(f.box.calls[k].startsWith(QStringLiteral("text %1,%2 \" %3\"")
                                                      .arg(RecordingCanvas::n(590 + (8 - text.size()) * 90),
                                                           RecordingCanvas::n(1100 - offset), text)))
                << f.box.calls[k].toStdString();
        }
    }
    // 7345 exactly: the levels' offsets are whole twips.
    VolumePane f(6, 25, 5);
    for (int i = 1; i <= 25; ++i) f.bar(i, 10, 11, 9, 10, i == 20 ? 7345 : 10);
    f.paint(paint_volume_pane, 0);
    EXPECT_FLOAT_EQ(f.axis.scale, to_single(1160 / (8814 + 440.7)));
    EXPECT_EQ(f.picture.calls[0], QStringLiteral("line 10.0,749.0 11655.0,749.0 w1 s2 c8421504"));
    EXPECT_EQ(f.picture.calls[1], QStringLiteral("line 10.0,373.0 11655.0,373.0 w1 s2 c8421504"));
}

TEST(VolumePane, WithoutAnAverageOrAnyVolume) {
    // n = 0: bars and levels, no average line; the column keeps its rows, the count is written.
    VolumePane f = volume_fixture(0);
    f.paint(paint_volume_pane, 1);
    EXPECT_EQ(f.values.row_count(3), 26);
    for (int row = 0; row <= 26; ++row) EXPECT_FLOAT_EQ(f.values.at(3, row), kUntouched);
    EXPECT_EQ(f.count_colour(kAverageOrange), 0);
    EXPECT_EQ(f.picture.calls.size(), 3 + 26);
    EXPECT_EQ(f.box.calls.size(), 3);

    // All volumes zero: scale 1 on base 0, the bars and the average on the base line, no level.
    VolumePane z(6, 30, 4);
    for (int i = 1; i <= 30; ++i) z.bar(i, 10, 11, 9, 11, 0);
    z.paint(paint_volume_pane, 0);
    EXPECT_FLOAT_EQ(z.axis.scale, 1);
    EXPECT_FLOAT_EQ(z.axis.base, 0);
    EXPECT_TRUE(z.box.calls.isEmpty());
    ASSERT_EQ(z.picture.calls.size(), 2 * 26);
    for (const QString& call : z.picture.calls) EXPECT_EQ(call.count(QStringLiteral(",1180.0")), 2) << call.toStdString();
}

TEST(VolumePane, AVolumeBeyondTheSingleRangeStopsThePaneAfterItsRows) {
    VolumePane f(6, 30, 2);
    for (int i = 1; i <= 30; ++i) f.bar(i, 10, 11, 9, 11, i == 30 ? 3e38f : 5);
    f.paint(paint_volume_pane, 0);
    EXPECT_EQ(f.values.row_count(0), 26);
    EXPECT_FLOAT_EQ(f.values.at(0, 26), 1.5e38f);
    EXPECT_FALSE(f.axis_set);
    EXPECT_TRUE(f.picture.calls.isEmpty());
    EXPECT_TRUE(f.box.calls.isEmpty());
}

// The flow of a bar: where its close lies between its low and high, times its volume.
VolumePane flow_fixture() {
    VolumePane f(4, 7);  // first computed bar 2
    f.bar(1, 0, 10, 0, 10, 50);   // at the high: +50, before the first row
    f.bar(2, 5, 5, 5, 5, 999);    // high = low: unchanged
    f.bar(3, 0, 10, 0, 0, 30);    // at the low: -30
    f.bar(4, 0, 10, 0, 6, 5);     // +1
    f.bar(5, 0, 10, 0, 7.5, 3);   // +1.5 onto 21: 22.5 to even
    f.bar(6, 0, 10, 0, 10, 100);  // +100
    f.bar(7, 0, 20, 10, 15, 70);  // the middle: nothing
    return f;
}

TEST(ObvPane, CumulativeFlowFromBarOneInWholeNumbers) {
    VolumePane f = flow_fixture();
    f.paint(paint_obv_pane, 2);
    ASSERT_EQ(f.values.row_count(6), 6);
    const float expected[] = {50, 20, 21, 22, 122, 122};
    for (int row = 1; row <= 6; ++row) EXPECT_FLOAT_EQ(f.values.at(6, row), expected[row - 1]) << row;
    EXPECT_FLOAT_EQ(f.values.at(6, 0), kUntouched);

    // T' = 122 + 0.05 x 102 rounded = 127; S' = 20 - 0.05 x 107 rounded = 15.
    ASSERT_TRUE(f.axis_set);
    EXPECT_FLOAT_EQ(f.axis.base, 15);
    EXPECT_FLOAT_EQ(f.axis.scale, 1160.0f / 112);
    EXPECT_TRUE(f.box.calls.isEmpty());
    ASSERT_EQ(f.picture.calls.size(), 6);
    const int x3 = f.frame.centre(3);
    EXPECT_EQ(f.picture.calls[1], f.line(x3 - 140, 50, x3, 20, kYellow));
    const int x7 = f.frame.centre(7);
    EXPECT_EQ(f.picture.calls[5], f.line(x7 - 140, 122, x7, 122, kYellow));
    EXPECT_EQ(f.picture.calls[0], f.line(f.frame.centre(2) - 140, kUntouched, f.frame.centre(2), 50, kYellow));
}

TEST(ObvPane, AFlatLineLiesOnTheBaseLine) {
    VolumePane f(10, 40);
    for (int i = 1; i <= 40; ++i) f.bar(i, 5, 5, 5, 5, 100);
    f.bar(3, 0, 10, 0, 10, 40);  // before the rows: every row holds 40
    f.paint(paint_obv_pane, 0);
    EXPECT_EQ(f.values.row_count(0), 33);
    EXPECT_FLOAT_EQ(f.values.at(0, 33), 40);
    EXPECT_FLOAT_EQ(f.axis.scale, 1);
    EXPECT_FLOAT_EQ(f.axis.base, 40);
    EXPECT_TRUE(f.picture.calls.last().contains(QStringLiteral(",1180.0 "))) << f.picture.calls.last().toStdString();
}

// Volumes 100 200 300 300 100 200 200 200, window 3: rows from bar 3 to bar 8.
VolumePane vk_fixture() {
    VolumePane f(5, 8, 3);
    const float volumes[] = {100, 200, 300, 300, 100, 200, 200, 200};
    for (int i = 1; i <= 8; ++i) f.bar(i, 10, 11, 9, 10, volumes[i - 1]);
    return f;
}

TEST(VkPane, StochasticOfVolumeCountsFromTheWindowsTop) {
    VolumePane f = vk_fixture();
    f.paint(paint_vk_pane, 1);
    ASSERT_EQ(f.values.row_count(3), 6);
    EXPECT_FLOAT_EQ(f.values.at(3, 0), 50);
    EXPECT_FLOAT_EQ(f.values.at(4, 0), 50);
    EXPECT_FLOAT_EQ(f.values.at(5, 0), kUntouched);
    const struct {
        int bar;
        double vk, vd, j;
    } rows[] = {
        {3, 100.0 / 3, 400.0 / 9, 200.0 / 3},          // the highest volume: raw 0
        {4, 200.0 / 9, 1000.0 / 27, 200.0 / 3},        // the highest again, tied
        {5, 1300.0 / 27, 1100.0 / 27, 700.0 / 27},     // the lowest: raw 100
        {6, 3950.0 / 81, 10550.0 / 243, 2650.0 / 81},  // halfway: raw 50
        {7, 7900.0 / 243, 29000.0 / 729, 13200.0 / 243},
        {8, 7900.0 / 243, 29000.0 / 729, 13200.0 / 243},  // a level window repeats the row before
    };
    for (const auto& r : rows) {
        const int row = r.bar - 2;
        EXPECT_NEAR(f.values.at(3, row), r.vk, 1e-4) << r.bar;
        EXPECT_NEAR(f.values.at(4, row), r.vd, 1e-4) << r.bar;
        EXPECT_NEAR(f.values.at(5, row), r.j, 1e-4) << r.bar;
        EXPECT_FLOAT_EQ(f.values.at(5, row), 3 * f.values.at(4, row) - 2 * f.values.at(3, row));
    }

    // Percentage scale with levels 80, 50 and 20 under the lines.
    EXPECT_FLOAT_EQ(f.axis.scale, 1160.0f / 110);
    EXPECT_FLOAT_EQ(f.axis.base, -5);
    ASSERT_EQ(f.box.calls.size(), 3);
    EXPECT_TRUE(f.box.calls[0].contains(QStringLiteral("\" 80\"")));
    EXPECT_TRUE(f.box.calls[2].contains(QStringLiteral("\" 20\"")));
    EXPECT_EQ(f.picture.calls[1], f.line(10, 50, 11655, 50, 8421504, 2));
    // Per row J, then VK, then VD; the first from row 0, where J is what the column held.
    ASSERT_EQ(f.picture.calls.size(), 3 + 3 * 6);
    const int x3 = f.frame.centre(3);
    EXPECT_EQ(f.picture.calls[3], f.line(x3 - 140, kUntouched, x3, f.values.at(5, 1), kSkyBlue));
    EXPECT_EQ(f.picture.calls[4], f.line(x3 - 140, 50, x3, f.values.at(3, 1), kRed));
    const int x6 = f.frame.centre(6);
    EXPECT_EQ(f.picture.calls[3 + 3 * 3 + 2], f.line(x6 - 140, f.values.at(4, 3), x6, f.values.at(4, 4), kGreen));

    // The window's lowest starts at 999999, so a window of larger volumes counts down to that.
    VolumePane big(3, 3, 3);
    big.bar(1, 10, 11, 9, 10, 2e6f);
    big.bar(2, 10, 11, 9, 10, 4e6f);
    big.bar(3, 10, 11, 9, 10, 3e6f);
    big.paint(paint_vk_pane, 0);
    ASSERT_EQ(big.values.row_count(0), 1);
    EXPECT_NEAR(big.values.at(0, 1), (100 + 1e8 / 3000001) / 3, 1e-4);
}

TEST(VkPane, AWarmUpPastTheStoreIsCutSoTheLastRowIsTheLastBars) {
    // 850 visible bars and a window of 10 would want 852 rows.
    VolumePane f(11, 861, 10);
    for (int i = 1; i <= 861; ++i) f.bar(i, 10, 11, 9, 10, float(100 + i % 7 * 10));
    f.paint(paint_vk_pane, 0);
    EXPECT_EQ(f.values.row_count(0), kPaneLastRow);
    EXPECT_FLOAT_EQ(f.values.at(1, kPaneCountRow), kUntouched);
    EXPECT_FLOAT_EQ(f.values.at(2, kPaneCountRow), kUntouched);
    ASSERT_EQ(f.picture.calls.size(), 3 + 3 * kPaneLastRow);
    const int x_last = f.frame.centre(861), x_first = f.frame.centre(861 - 849);
    EXPECT_TRUE(f.picture.calls.last().startsWith(QStringLiteral("line %1,").arg(RecordingCanvas::n(x_last - 140))));
    EXPECT_TRUE(f.picture.calls[3].startsWith(QStringLiteral("line %1,").arg(RecordingCanvas::n(x_first - 140))));
}

TEST(VolumePanes, TooManyVisibleBarsLeaveThePaneAsItWas) {
    const struct {
        const char* name;
        PaneCalculator calculator;
        int first_bar;  // with the last bar 861
        bool paints;
    } cases[] = {
        {"volume", paint_volume_pane, 31, false}, {"volume", paint_volume_pane, 32, true},  // 830 from bar first - 1
        {"obv", paint_obv_pane, 32, false},       {"obv", paint_obv_pane, 33, true},        // from bar first - 2
        {"vk", paint_vk_pane, 10, false},         {"vk", paint_vk_pane, 11, true},          // 850 visible
    };
    for (const auto& c : cases) {
        VolumePane f(c.first_bar, 861, 5);
        for (int i = 1; i <= 861; ++i) f.bar(i, 10, 12, 8, float(9 + i % 3), float(100 + i % 5));
        f.paint(c.calculator, 1);
        EXPECT_EQ(f.axis_set, c.paints) << c.name << " " << c.first_bar;
        EXPECT_EQ(!f.picture.calls.isEmpty(), c.paints) << c.name << " " << c.first_bar;
        if (!c.paints) {
            EXPECT_TRUE(f.box.calls.isEmpty());
            for (int row : {0, 1, 831, kPaneCountRow}) EXPECT_FLOAT_EQ(f.values.at(3, row), kUntouched) << c.name;
        }
    }
}

}  // namespace
}  // namespace kavo::testing
