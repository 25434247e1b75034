/*
 * Checks the painting of moving averages in two stages. The first fixture paints small tables,
 * whose means can be worked out by hand, onto a canvas that only records, and compares lines,
 * marks, captions and stored values with means summed afresh. The stored values outlive a paint:
 * each paint writes the bars it visits, and a later read-out turns them into captions without
 * drawing, so a paint has to come first. The second fixture drives a real chart widget and judges
 * it by its labels and by the coloured pixels in its back buffer.
 */
#include "chart/moving_averages.h"

#include "chart/ui/chart_area.h"
#include "marketdata/bar_averages.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace kavo {
namespace {

// Writes down the lines and texts drawn on it, numbers to a tenth.
class MaRecordingCanvas : public FigureCanvas {
public:
    QStringList lines, texts;
    // Boxes, arcs and points are only counted; the averages consist of lines and texts, so a test
    // expects 0 here.
    int others = 0;

    // Pen width and style are left out of the record, so a change to either goes unnoticed by
    // these tests.
    void line(QPointF a, QPointF b, const FigurePen& pen) override {
        lines << pt(a) + " " + pt(b) + QStringLiteral(" c%1").arg(pen.colour);
    }
    void box(QPointF, QPointF, const FigurePen&, bool) override { ++others; }
    void arc(QPointF, double, double, double, double, bool, const FigurePen&) override { ++others; }
    void point(QPointF, uint32_t) override { ++others; }
    void text(QPointF at, const QString& t, const QString&, int, bool, bool, uint32_t colour) override {
        texts << pt(at) + " " + t + QStringLiteral(" c%1").arg(colour);
    }
    static QString pt(QPointF p) { return QString::number(p.x(), 'f', 1) + "," + QString::number(p.y(), 'f', 1); }
};

constexpr uint32_t kWhite = 0xFFFFFF;
// Red sits in the lowest byte and blue in the third, so this is red 255, green 128, blue 64.
constexpr uint32_t kOrange = 255 | 128 << 8 | 64 << 16;  // average 2
constexpr uint32_t kBlue = 255u << 16;                   // the segments of average 4

// 40 bars whose closes wander between 100 and 110, highs and lows 3 away. The picture is
// 5000 x 3000 twips, a bar 100 twips wide with its centre 30 in, no right margin: with bar n
// the newest, bar i's centre lies at 4950 - (n + 1 - i) x 100; price p at 3000 - 10 p.
class MovingAveragesOnTheChart : public ::testing::Test {
protected:
    void SetUp() override {
        bars.count = 40;
        for (int i = 1; i <= 40; ++i) {
            // The remainder is taken before the sum: bar 38 closes at 100 + 266 % 11 = 102. As 7
            // and 11 share no factor, eleven bars in a row have eleven different closes.
            const float close = float(100 + i * 7 % 11);
            bars(i, kBarClose) = close;
            bars(i, kBarHigh) = close + 3;
            bars(i, kBarLow) = close - 3;
        }
        view.view_bar_scale = 1;
        view.view_bar_unit = 100;
        view.view_body_width = 60;
        view.view_right_margin = 0;
        view.view_price_scale = 10;
        view.view_price_base = 0;
    }
    // Changes the fixture's view as a side effect. The last bar may lie below bars.count, which
    // puts the newest drawn bar in the middle of the table.
    MaPicture picture(int last_bar, int first_bar) {
        view.view_first_bar = int16_t(first_bar);
        return MaPicture{view, bars, last_bar, 5000, 3000};
    }
    // The three numbers are the shown flag, the kind (1 for exponential, 0 for simple) and the
    // period. The other averages keep their defaults, which do not show.
    MaSettings one(int average, int period, bool ema) {
        MaSettings s;
        s.averages[size_t(average)] = {1, int16_t(ema ? 1 : 0), int16_t(period)};
        return s;
    }
    // The last bar must be the one given to picture(), or every x is off by 100 for each bar of
    // difference. Bar 38 of 40 lies at 4950 - 300 = 4650, bar 3 of 6 at 4950 - 400 = 4550.
    static double x(int bar, int last_bar = 40) { return 4950 - (last_bar + 1 - bar) * 100.0; }
    static double y(double price) { return 3000 - 10 * price; }
    // The mean of the closes of the n bars ending at a bar, summed afresh.
    double mean(int n, int bar) const {
        // Needs bar >= n, since an earlier bar would make the loop start at row 0 or below.
        double sum = 0;
        for (int j = bar - n + 1; j <= bar; ++j) sum += bars(j, kBarClose);
        return sum / n;
    }
    // Formats with the canvas's own pt(), so expected and recorded numbers are rounded the same
    // way.
    static QString line(double x1, double y1, double x2, double y2, uint32_t colour) {
        return MaRecordingCanvas::pt({x1, y1}) + " " + MaRecordingCanvas::pt({x2, y2}) + QStringLiteral(" c%1").arg(colour);
    }

    BarTable bars;
    ChartView view;
    // Shared by all paints within one test; each test gets a new fixture and so starts with new
    // values.
    MaValues values;
    MaRecordingCanvas canvas;
};

TEST_F(MovingAveragesOnTheChart, SimpleAverageLinesMarkAndCaption) {
    // Bars 40 down to 29 are visited: the visible ones and nine beyond the left edge.
    const MaLabels labels = paint_moving_averages(canvas, picture(40, 38), one(0, 3, false), false, values);
    QStringList expected;
    // Lines come from right to left, each running from a bar to its newer neighbour. Twelve
    // visited bars give eleven lines, the first from x = 4750 to 4850.
    for (int i = 39; i >= 29; --i) expected << line(x(i), y(mean(3, i)), x(i) + 100, y(mean(3, i + 1)), kWhite);
    EXPECT_EQ(canvas.lines, expected);
    for (int i = 29; i <= 40; ++i) EXPECT_NEAR(values.at(0, i), mean(3, i), 1e-4) << "bar " << i;
    // Bar 28 is one beyond the last visited bar, so its slot was not written.
    EXPECT_EQ(values.at(0, 28), 0.0f);
    // The window of bar 40 starts at bar 38 (close 102, low 99).
    EXPECT_EQ(canvas.texts, QStringList{"4570.0,2110.0 ◇ c16777215"});
    EXPECT_EQ(canvas.others, 0);
    // (102 + 109 + 105) / 3 after (106 + 102 + 109) / 3.
    EXPECT_EQ(labels[0].caption, QStringLiteral("均線3: 105.3↓"));
    EXPECT_EQ(labels[0].visible, true);
    // An average that is not switched on gets an explicit false and no caption.
    for (int k = 1; k < kMaCount; ++k) {
        EXPECT_EQ(labels[size_t(k)].visible, false) << k;
        EXPECT_FALSE(labels[size_t(k)].caption) << k;
    }
}

TEST_F(MovingAveragesOnTheChart, ExponentialAverageTakesTheChartEma) {
    const MaLabels labels = paint_moving_averages(canvas, picture(40, 38), one(1, 3, true), false, values);
    auto ema = [&](int bar) { return double(*chart_ema(bars, bar, 3)); };
    QStringList expected;
    for (int i = 39; i >= 29; --i) expected << line(x(i), y(ema(i)), x(i) + 100, y(ema(i + 1)), kOrange);
    EXPECT_EQ(canvas.lines, expected);
    // Exact equality holds here, unlike for the simple average, because the stored value is the
    // very result of chart_ema.
    for (int i = 29; i <= 40; ++i) EXPECT_EQ(values.at(1, i), *chart_ema(bars, i, 3)) << "bar " << i;
    EXPECT_EQ(canvas.texts, QStringList{QStringLiteral("4570.0,2110.0 ◇ c%1").arg(kOrange)});
    EXPECT_TRUE(labels[1].caption->startsWith(QStringLiteral("均線3: ")));

    // Below bar 24 the average is 0: its line starts at bar 24 instead of falling to the bottom.
    canvas.lines.clear();
    // With nine bars beyond the left edge this paint reaches down to bar 15, well below the first
    // bar that has an average.
    paint_moving_averages(canvas, picture(26, 24), one(1, 3, true), false, values);
    EXPECT_EQ(canvas.lines, (QStringList{line(x(25, 26), y(ema(25)), x(25, 26) + 100, y(ema(26)), kOrange),
                                         line(x(24, 26), y(ema(24)), x(24, 26) + 100, y(ema(25)), kOrange)}));
    EXPECT_EQ(values.at(1, 23), 0.0f) << "the values before it are kept as they are";
}

TEST_F(MovingAveragesOnTheChart, CaptionsCarryTheDirection) {
    struct Case {
        int period;
        float value, before;
        const char16_t* caption;
    };
    // Equal values give no arrow. The last case is an exact half in the second decimal, 17845.25,
    // and must round up to 17845.3.
    const Case cases[] = {
        {20, 845.67f, 845.0f, u"均線20: 845.7↑"},
        {10, 100.0f, 100.0f, u"均線10: 100.0"},
        {5, 99.96f, 100.5f, u"均線5: 100.0↓"},
        {120, 17845.25f, 17845.25f, u"均線120: 17845.3"},
    };
    for (const Case& c : cases) EXPECT_EQ(ma_caption(c.period, c.value, c.before), QString::fromUtf16(c.caption));

    // On the chart the arrow compares with the same average one bar back.
    for (int i = 36; i <= 40; ++i) bars(i, kBarClose) = 100;
    // Bars 37 to 40 all close at 100, so the windows of bars 39 and 40 have the same mean and the
    // arrow is left out.
    MaLabels flat = paint_moving_averages(canvas, picture(40, 38), one(0, 3, false), false, values);
    EXPECT_EQ(flat[0].caption, QStringLiteral("均線3: 100.0"));
    bars(40, kBarClose) = 103;
    // (100 + 100 + 103) / 3 = 101 against 100 one bar back.
    MaLabels rising = paint_moving_averages(canvas, picture(40, 38), one(0, 3, false), false, values);
    EXPECT_EQ(rising[0].caption, QStringLiteral("均線3: 101.0↑"));
}

TEST_F(MovingAveragesOnTheChart, HiddenAndCrosshairModes) {
    struct Case {
        const char* name;
        bool hidden, crosshair;
        bool lines, marks;
    };
    const Case cases[] = {
        {"plain", false, false, true, true},
        {"hidden: no lines", true, false, false, true},
        {"cross-hair: no marks", false, true, true, false},
        {"both", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaRecordingCanvas out;
        MaSettings s = one(0, 3, false);
        s.averages[1] = {1, 0, 5};
        s.hidden = c.hidden;
        const MaLabels labels = paint_moving_averages(out, picture(40, 38), s, c.crosshair, values);
        // Two averages with eleven lines each.
        EXPECT_EQ(out.lines.size(), c.lines ? 2 * 11 : 0);
        EXPECT_EQ(out.texts.size(), c.marks ? 2 : 0);
        for (int k : {0, 1}) {
            EXPECT_EQ(labels[size_t(k)].visible, true);
            EXPECT_TRUE(labels[size_t(k)].caption);
        }
        // Neither mode may affect the caption, which is worked out even when nothing is drawn.
        EXPECT_EQ(labels[0].caption, QStringLiteral("均線3: 105.3↓"));
    }
}

TEST_F(MovingAveragesOnTheChart, AWindowBeforeBarOneHasNoMark) {
    const MaLabels labels = paint_moving_averages(canvas, picture(4, 1), one(0, 5, false), false, values);
    EXPECT_TRUE(canvas.texts.isEmpty());
    // Bar 4: (107 + 103 + 110 + 106) / 5. Further left the window's start reads bar 1 each step:
    // 85.2 + (107 - 106) / 5, then + (107 - 110) / 5, then + (107 - 103) / 5.
    const float expected[] = {0, 85.6f, 84.8f, 85.4f, 85.2f};
    // From bar 4 leftwards the steps are 85.2 + 0.2 = 85.4, then - 0.6 = 84.8, then + 0.8 = 85.6.
    // Entry 0 of the array is only there so that the index equals the bar.
    for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(values.at(0, i), expected[i]) << "bar " << i;
    // Partial sums lie far below the prices: no line is drawn to them.
    EXPECT_TRUE(canvas.lines.isEmpty());
    // The arrow points down because bar 3 holds 85.4, although both values are partial sums.
    EXPECT_EQ(labels[0].caption, QStringLiteral("均線5: 85.2↓"));
    EXPECT_EQ(labels[0].visible, true);
}

TEST_F(MovingAveragesOnTheChart, LinesAndSegmentsStartAtTheFirstWholeWindow) {
    paint_moving_averages(canvas, picture(6, 1), one(0, 3, false), false, values);
    QStringList expected;
    // Bar 3 is the first with three closes behind it, so no line starts at bar 2 or bar 1.
    for (int i = 5; i >= 3; --i) expected << line(x(i, 6), y(mean(3, i)), x(i, 6) + 100, y(mean(3, i + 1)), kWhite);
    EXPECT_EQ(canvas.lines, expected);

    const MaSettings s = one(3, 3, false);
    canvas.lines.clear();
    paint_ma_segments(canvas, picture(6, 1), s, 3);
    // Only the segment to bar 4 appears; the one to bar 2 would end at a mean without a whole
    // window.
    EXPECT_EQ(canvas.lines, QStringList{line(x(3, 6), y(mean(3, 3)), x(3, 6) + 100, y(mean(3, 4)), kBlue)});
    canvas.lines.clear();
    paint_ma_segments(canvas, picture(6, 1), s, 2);
    EXPECT_TRUE(canvas.lines.isEmpty());
}

TEST_F(MovingAveragesOnTheChart, NotShownAndPeriodZeroAreHiddenAndNotDrawn) {
    MaSettings s;
    s.averages[0] = {0, 0, 10};  // not shown
    s.averages[1] = {2, 0, 10};  // only 1 shows
    s.averages[2] = {1, 0, 0};   // shown without a period
    s.averages[3] = {1, 1, 0};
    const MaLabels labels = paint_moving_averages(canvas, picture(40, 38), s, false, values);
    EXPECT_TRUE(canvas.lines.isEmpty());
    EXPECT_TRUE(canvas.texts.isEmpty());
    for (int k = 0; k < kMaCount; ++k) {
        EXPECT_EQ(labels[size_t(k)].visible, false) << k;
        EXPECT_FALSE(labels[size_t(k)].caption) << k;
    }
    int bar = 40;
    for (const MaLabel& l : show_ma_values(bar, s, values)) EXPECT_FALSE(l.caption || l.visible);
    // Average 3 is switched on here but has period 0, so there is no mean to draw segments for.
    paint_ma_segments(canvas, picture(40, 38), s, 35);
    EXPECT_TRUE(canvas.lines.isEmpty());
}

TEST_F(MovingAveragesOnTheChart, NoBarToDrawChangesNoLabel) {
    // Unlike an average that is switched off, which is told to hide, these labels are to stay as
    // they were.
    for (const MaLabel& l : paint_moving_averages(canvas, picture(0, 1), one(0, 3, false), false, values))
        EXPECT_FALSE(l.caption || l.visible);
    EXPECT_TRUE(canvas.lines.isEmpty() && canvas.texts.isEmpty());
}

TEST_F(MovingAveragesOnTheChart, ReadOutOfAnEarlierPaintsValues) {
    MaSettings s = one(0, 3, false);
    // The exponential average is still 0 at bars 1 and 11, as it starts at bar 24; only the
    // read-out at bar 39 meets real values of it.
    s.averages[4] = {1, 1, 3};
    paint_moving_averages(canvas, picture(12, 3), s, false, values);  // bars 12 down to 1
    // A later paint elsewhere leaves the values of bars 1 to 12 alone.
    paint_moving_averages(canvas, picture(40, 38), s, false, values);

    struct Case {
        int bar, read_at;
    };
    // The bar is passed by reference: a position below 1 is moved to bar 1 and the caller sees the
    // corrected number.
    for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{11, 11}, Case{39, 39}}) {
        int bar = c.bar;
        const MaLabels labels = show_ma_values(bar, s, values);
        EXPECT_EQ(bar, c.read_at);
        // Bar 1 has no predecessor and is compared with 0, so a positive average there reads as
        // rising.
        const float now = values.at(0, c.read_at), before = c.read_at == 1 ? 0 : values.at(0, c.read_at - 1);
        EXPECT_EQ(labels[0].caption, ma_caption(3, now, before)) << c.bar;
        EXPECT_EQ(labels[4].caption, ma_caption(3, values.at(4, c.read_at), values.at(4, c.read_at - 1))) << c.bar;
        for (const MaLabel& l : labels) EXPECT_FALSE(l.visible) << "a read-out keeps the visibility";
        EXPECT_FALSE(labels[1].caption);
    }
    int bar = 11;
    // Checks the stored values against means summed afresh, so that the loop above does not merely
    // compare the store with itself.
    EXPECT_EQ(show_ma_values(bar, s, values)[0].caption, ma_caption(3, float(mean(3, 11)), float(mean(3, 10))));
}

TEST_F(MovingAveragesOnTheChart, SegmentsDrawTheSimpleMeanAlsoWhenHidden) {
    // The average is set to exponential and hidden, yet the segments must follow the simple mean
    // and still be drawn.
    MaSettings s = one(3, 3, true);
    s.hidden = true;
    paint_ma_segments(canvas, picture(40, 38), s, 35);
    // The segment to the right comes first, then the one to the left. Bar 35 lies left of the
    // first visible bar 38 and is drawn all the same.
    EXPECT_EQ(canvas.lines, (QStringList{line(x(35), y(mean(3, 35)), x(35) + 100, y(mean(3, 36)), kBlue),
                                         line(x(35), y(mean(3, 35)), x(35) - 100, y(mean(3, 34)), kBlue)}));
    // The newest bar has nothing to its right.
    canvas.lines.clear();
    paint_ma_segments(canvas, picture(40, 38), s, 40);
    EXPECT_EQ(canvas.lines, QStringList{line(x(40), y(mean(3, 40)), x(40) - 100, y(mean(3, 39)), kBlue)});
    EXPECT_TRUE(canvas.texts.isEmpty());
}

// The chart's own labels and back buffer.
class MovingAveragesInTheChartArea : public ::testing::Test {
protected:
    void SetUp() override {
        bars.base_bars.count = 300;
        for (int i = 1; i <= 300; ++i) {
            auto& r = bars.base_bars.row(i);
            const float open = 17000 + 10 * (i % 7);
            // The date goes up by one every 60 bars: bars 1 to 60 carry 1150301, bar 61 carries
            // 1150302.
            r[kBarDate] = float(1150301 + (i - 1) / 60);
            r[kBarTime] = float((i - 1) % 60 * 5 / 60 * 100 + (i - 1) % 60 * 5 % 60 + 850);
            r[kBarOpen] = open;
            // Over ten bars in a row the + 8 and - 8 cancel out, which leaves the mean of the
            // opens, between 17000 and 17060.
            r[kBarClose] = i % 2 == 0 ? open + 8 : open - 8;
            r[kBarHigh] = open + 12;
            r[kBarLow] = open - 12;
            r[kBarVolume] = 100;
        }
        ASSERT_TRUE(bars.build_display_bars().ok());
        style.fill(QStringLiteral("16777215"));
        area = std::make_unique<ChartArea>(bars, runner, style);
        area->resize(1024, 720);
    }
    // Counts exact matches only, so pixels blended with the background are left out. It reads the
    // back buffer, not the widget on screen.
    int pixels(QColor colour) const {
        const QImage& image = area->back_buffer();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
        return n;
    }

    // Must stay above bars, whose initialiser uses it; members are built in the order they are
    // declared.
    RunnerFlags runner;
    BarBook bars{standard_session_times(), standard_period_steps(), runner};
    std::array<QString, 50> style;
    // Declared last and therefore destroyed first, before the objects handed to its constructor.
    std::unique_ptr<ChartArea> area;
};

TEST_F(MovingAveragesInTheChartArea, LabelsLinesAndSegments) {
    const QColor green(0, 255, 0), blue(0, 0, 255);
    area->ma_settings.averages[4] = {1, 0, 10};
    area->redraw_all();
    EXPECT_GT(pixels(green), 100);
    EXPECT_FALSE(area->ma_label(4)->isHidden());
    EXPECT_TRUE(area->ma_label(4)->text().startsWith(QStringLiteral("均線10: 170")));
    EXPECT_TRUE(area->ma_label(0)->isHidden());

    // Hiding removes only the lines, and the marks carry the colour of their average. Cross-hair
    // mode takes the marks away too, so that the green count can drop to 0.
    area->crosshair_on = true;
    area->ma_settings.hidden = true;
    area->redraw_all();
    EXPECT_EQ(pixels(green), 0);
    area->repaint_averages();
    EXPECT_EQ(pixels(green), 0);
    area->ma_settings.hidden = false;
    // Repainting the averages alone must bring the lines back, without another redraw_all().
    area->repaint_averages();
    EXPECT_GT(pixels(green), 100);

    int bar = 0;
    // The read-out moves bar 0 to bar 1 and must leave the label showing.
    area->show_ma_values(bar);
    EXPECT_EQ(bar, 1);
    EXPECT_FALSE(area->ma_label(4)->isHidden());

    area->ma_settings.averages[3] = {1, 0, 5};
    // Changing the settings paints nothing by itself, so the blue counted below can come only from
    // the segments.
    EXPECT_EQ(pixels(blue), 0);
    // Three bars before the newest, so there is a neighbour on the right as well.
    area->paint_ma_segments(bars.view.view_last_bar - 3);
    EXPECT_GT(pixels(blue), 0);
}

}  // namespace
}  // namespace kavo
