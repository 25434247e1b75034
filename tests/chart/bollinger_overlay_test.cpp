/*
 * Checks the Bollinger band at two levels. The first fixture calls the paint and caption functions
 * directly with made-up closes and a canvas that records line segments, so row values, end points
 * and colours can be compared with hand-worked numbers. The second builds a whole chart area from
 * 300 bars, clicks its tool buttons and looks at pixels and labels. In both, painting fills the
 * stored rows first, and captions and readouts are then taken from those rows.
 */
#include "chart/bollinger_overlay.h"
#include "chart/ui/chart_area.h"

#include "band_overlay_recorder.h"
#include "pixel_count.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"

#include <QLabel>
#include <QPushButton>

namespace kavo::testing {
namespace {

// The chart picture of a standard window: 140 twips a bar, a body of 105 and four empty slots
// right of the newest bar; a price p lies at 5755 - (p - 9800).
class BollingerOverlayTest : public ::testing::Test {
protected:
    // Bars are numbered from 1, and closes are the only prices filled in, as the band needs no
    // others.
    void set_closes(int count, const std::function<float(int)>& close) {
        bars.count = int16_t(count);
        for (int i = 1; i <= count; ++i) bars(i, kBarClose) = close(i);
    }
    // Segments pile up in the canvas from one call to the next, so a test that paints repeatedly
    // has to clear them first. The result is empty when the band is refused.
    std::optional<std::array<QString, 4>> paint(int first, int last) {
        view.view_first_bar = int16_t(first);
        place.last_bar = last;
        return paint_bollinger(canvas, values, bars, view, place);
    }
    // One price point is one twip, and y grows downwards: 10000 lies at 5555.
    double y(double price) const { return 5755 - (price - 9800); }
    // The centre of a bar's candle.
    double x(int bar) const { return 11655 - 80 - (place.last_bar + 4 + 1 - bar) * 140.0 + 52.5; }

    BarTable bars;
    ChartView view;
    // x() and y() repeat the 11655, 5755 and 9800 given here, so a change to one needs the same
    // change in the other.
    BandPlace place{11655, 5755, 0, 1, 9800};
    BollingerValues values;
    BandRecorder canvas;
};

TEST_F(BollingerOverlayTest, BandColourFollowsTheHalfWidthWithTheThresholdsOnTheirSide) {
    struct Case {
        float deviation;  // closes alternate 10000 plus and minus it: the half-width is twice it
        uint32_t colour;
    };
    // The half-widths run 10, 25, 25.5, 35, 35.5, 69.5, 70 and 80. Magenta therefore still holds
    // at 25 and yellow at 35, but 70 already belongs to green: the last threshold is closed on the
    // other side.
    const Case cases[] = {{5, kRgbMagenta},    {12.5f, kRgbMagenta}, {12.75f, kRgbYellow}, {17.5f, kRgbYellow},
                          {17.75f, kRgbWhite}, {34.75f, kRgbWhite},  {35, kRgbGreen},      {40, kRgbGreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviation);
        canvas.segments.clear();
        // Any 20 neighbouring closes hold ten high and ten low ones, so the mean stays 10000 and
        // the standard deviation equals c.deviation.
        set_closes(40, [&](int i) { return i % 2 ? 10000 + c.deviation : 10000 - c.deviation; });
        ASSERT_TRUE(paint(30, 40));
        // Bars 27 to 40: the first of them only starts the band.
        ASSERT_EQ(canvas.segments.size(), 13u * 3);
        const double w = 2.0 * c.deviation;
        // Each bar after the first adds three segments in a fixed order: middle, upper, lower.
        // Index k therefore belongs to bar 28 + k / 3.
        for (size_t k = 0; k < canvas.segments.size(); k += 3) {
            const int bar = 28 + int(k / 3);
            // The first row stores a half-width of 0, so at bar 28 both outer lines open out from
            // the middle line.
            const double upper_from = bar == 28 ? 10000 : 10000 + w, lower_from = bar == 28 ? 10000 : 10000 - w;
            const double from_x = x(bar) - 140, to_x = x(bar);
            const auto& [middle, upper, lower] = std::tie(canvas.segments[k], canvas.segments[k + 1], canvas.segments[k + 2]);
            EXPECT_EQ(middle.from, QPointF(from_x, y(10000)));
            EXPECT_EQ(middle.to, QPointF(to_x, y(10000)));
            EXPECT_EQ(middle.pen, (FigurePen{2, 0, kRgbYellow}));
            EXPECT_EQ(upper.from, QPointF(from_x, y(upper_from)));
            EXPECT_EQ(upper.to, QPointF(to_x, y(10000 + w)));
            EXPECT_EQ(upper.pen, (FigurePen{2, 0, c.colour}));
            EXPECT_EQ(lower.from, QPointF(from_x, y(lower_from)));
            EXPECT_EQ(lower.to, QPointF(to_x, y(10000 - w)));
            EXPECT_EQ(lower.pen, (FigurePen{2, 0, c.colour}));
        }
    }
}

// Both the mean and the variance divide by 20 even with fewer closes. Row 5 has a mean of 500 / 20
// = 25 and a half-width of 2 * sqrt(5 * 75 * 75 / 20) = 75. Row 1 is the exception, with its
// half-width kept at 0.
TEST_F(BollingerOverlayTest, FirstRowsDivideTheFewerClosesByTwenty) {
    set_closes(30, [](int) { return 100.0f; });
    ASSERT_TRUE(paint(2, 30));
    EXPECT_EQ(values.bollinger_row_count, 30);
    struct Row {
        int row;
        float mean, half_width;
    };
    // Row r holds bar r: r closes of 100 over 20 until the window is full.
    for (const Row& r : {Row{1, 5, 0}, Row{2, 10, 56.921f}, Row{5, 25, 75}, Row{19, 95, 9.7468f}, Row{20, 100, 0},
                         Row{30, 100, 0}}) {
        EXPECT_EQ(values.mean[r.row], r.mean) << r.row;
        EXPECT_NEAR(values.half_width[r.row], r.half_width, 1e-3) << r.row;
    }
    // Bar 1 has no row before it; bar 2 climbs from row 1's middle line.
    ASSERT_EQ(canvas.segments.size(), 29u * 3);
    // Segment 1 is the upper line of bar 2. It starts at 5 because row 1 has no width.
    EXPECT_EQ(canvas.segments[1].from, QPointF(x(2) - 140, y(5)));
    EXPECT_EQ(canvas.segments[1].to.x(), x(2));
    EXPECT_NEAR(canvas.segments[1].to.y(), y(10 + 56.921), 1e-3);
}

TEST_F(BollingerOverlayTest, TooManyRowsDrawNothingAndKeepTheRowCount) {
    set_closes(1000, [](int) { return 100.0f; });
    struct Case {
        int first, last;
        bool drawn;
    };
    // The band starts three bars before the view, so from bar 4 on 846 bars fill its 850 rows.
    const Case cases[] = {{1, 850, true},  {1, 851, false},   {3, 851, false},   {10, 856, true},
                          {10, 857, false}, {100, 946, true}, {100, 947, false}, {100, 951, false}};
    // Rows are counted from max(first - 3, 1) to last: 10..856 starts at bar 7 and gives exactly
    // 850, while 3..851 is held at bar 1 and gives 851, one too many.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << ".." << c.last);
        canvas.segments.clear();
        // The 7 is a marker: a refused paint has to leave it standing, so the earlier count
        // survives.
        values.bollinger_row_count = 7;
        const auto captions = paint(c.first, c.last);
        EXPECT_EQ(captions.has_value(), c.drawn);
        EXPECT_EQ(values.bollinger_row_count, c.drawn ? 850 : 7);
        EXPECT_EQ(canvas.segments.size(), c.drawn ? 849u * 3 : 0u);
    }
}

TEST_F(BollingerOverlayTest, CaptionsCompareTheRowWithTheOneBefore) {
    struct Case {
        float mean0, w0, mean1, w1;
        std::array<QString, 4> captions;
    };
    // An arrow shows the change from the row before, and equal values get none. In the third case
    // the middle falls from 100 to 99.25, yet the lower band rises from 90 to 90.25 because the
    // half-width shrinks to 9. The width shown is twice the half-width.
    const Case cases[] = {
        {100, 10, 100, 12, {" 上限: 112↑", " 中線: 100", " 下限: 88↓", " 寬度: 24↑"}},
        {100, 10, 101.5f, 10, {" 上限: 111.5↑", " 中線: 101.5↑", " 下限: 91.5↑", " 寬度: 20"}},
        {100, 10, 99.25f, 9, {" 上限: 108.25↓", " 中線: 99.25↓", " 下限: 90.25↑", " 寬度: 18↓"}},
        // The bands are compared as stored: 2^24 + 1 is 2^24 in single precision.
        {16777216, 1, 16777216, 0, {" 上限: 1.677722E+07", " 中線: 1.677722E+07", " 下限: 1.677722E+07↑", " 寬度: 0↓"}},
    };
    for (const Case& c : cases) {
        values.mean[4] = c.mean0;
        values.half_width[4] = c.w0;
        values.mean[5] = c.mean1;
        values.half_width[5] = c.w1;
        EXPECT_EQ(bollinger_captions(values, 5, true), c.captions);
    }
}

TEST_F(BollingerOverlayTest, PaintGivesTheCaptionsOfTheNewestBar) {
    set_closes(40, [](int) { return 100.0f; });
    EXPECT_EQ(paint(20, 40), (std::array<QString, 4>{" 上限: 100", " 中線: 100", " 下限: 100", " 寬度: 0"}));
    bars(40, kBarClose) = 120;
    const auto rising = paint(20, 40);
    ASSERT_TRUE(rising);
    // The last window holds nineteen closes of 100 and one of 120, so the mean is 2020 / 20 = 101.
    // The half-width grows from 0 to about 8.7, which moves the outer bands apart.
    EXPECT_EQ((*rising)[1], " 中線: 101↑");
    EXPECT_TRUE((*rising)[0].endsWith("↑"));
    EXPECT_TRUE((*rising)[2].endsWith("↓"));
    EXPECT_TRUE((*rising)[3].endsWith("↑"));
}

TEST_F(BollingerOverlayTest, ReadoutMapsTheSlotToARow) {
    EXPECT_EQ(bollinger_readout(values, 5, 4), (std::array<QString, 4>{}));  // nothing painted yet
    values.bollinger_row_count = 10;
    for (int r = 1; r <= 10; ++r) {
        values.mean[r] = float(100 + r);
        values.half_width[r] = r == 1 ? 0 : 10;
    }
    using Captions = std::array<QString, 4>;
    // With a right margin of 4 the newest bar sits in slot 5, and each slot further left is one
    // row older: slot 7 reads row 8 and slot 13 row 2. Slots beyond either end are held to the
    // newest or the first row, and row 1 has no arrows because nothing precedes it.
    const Captions newest{" 上限: 120↑", " 中線: 110↑", " 下限: 100↑", " 寬度: 20"};
    const Captions first_row{" 上限: 101", " 中線: 101", " 下限: 101", " 寬度: 0"};
    struct Case {
        int slot;
        Captions captions;
    };
    const Case cases[] = {
        {5, newest},
        {1, newest},  // in the empty slots right of the newest bar
        {7, {" 上限: 118↑", " 中線: 108↑", " 下限: 98↑", " 寬度: 20"}},
        {13, {" 上限: 112↑", " 中線: 102↑", " 下限: 92↓", " 寬度: 20↑"}},
        {14, first_row},
        {30, first_row},
    };
    for (const Case& c : cases) EXPECT_EQ(bollinger_readout(values, c.slot, 4), c.captions) << c.slot;
}

class BandOverlaysOnTheChart : public ::testing::Test {
protected:
    // The order matters: the display bars are built from the base bars before the chart area is
    // made and drawn. White in every style entry keeps yellow out of the picture until a band is
    // painted.
    void SetUp() override {
        style.fill(QStringLiteral("16777215"));
        book.base_bars.count = 300;
        for (int i = 1; i <= 300; ++i) {
            auto& r = book.base_bars.row(i);
            const float open = 17000 + 10 * (i % 7);
            // Integer division puts sixty bars on each date, so the 300 bars cover five dates.
            r[kBarDate] = float(1150301 + (i - 1) / 60);
            r[kBarTime] = float((i - 1) % 60 * 5 / 60 * 100 + (i - 1) % 60 * 5 % 60 + 850);
            r[kBarOpen] = open;
            r[kBarClose] = i % 2 ? open - 8 : open + 8;
            r[kBarHigh] = open + 12;
            r[kBarLow] = open - 12;
            r[kBarVolume] = 100;
        }
        ASSERT_TRUE(book.build_display_bars().ok());
        area = std::make_unique<ChartArea>(book, runner, style);
        area->resize(1024, 720);
        area->redraw_all();
    }
    const kavo::ChartArea::Tools& tools() const { return area->tools(); }
    // The middle line is yellow at every half-width, so this count shows whether a band is
    // present.
    int yellow_pixels() { return count_pixels(area->back_buffer(), QColor(255, 255, 0)); }

    // Members are initialised in this order and destroyed in reverse: runner has to precede book,
    // which takes it, and area goes before the objects it was built from.
    RunnerFlags runner;
    BarBook book{standard_session_times(), standard_period_steps(), runner};
    std::array<QString, 50> style;
    std::unique_ptr<ChartArea> area;
};

TEST_F(BandOverlaysOnTheChart, BandTogglePaintsTheBandAndItsBoldCaptions) {
    EXPECT_EQ(yellow_pixels(), 0);
    tools().bollinger->click();
    EXPECT_GT(yellow_pixels(), 100);
    const int last = book.view.view_last_bar;
    // The same three-bar lead and lower limit of bar 1 as in a direct paint, worked out from the
    // chart's own view.
    EXPECT_EQ(area->bollinger_values.bollinger_row_count, last - std::max(area->view().view_first_bar - 3, 1) + 1);
    // The first slot past the right margin is the newest bar, whose captions labels 18 to 21 must
    // show.
    const auto newest = area->bollinger_readout(area->view().view_right_margin + 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(area->info_label(18 + i)->text(), newest[size_t(i)]);
        EXPECT_TRUE(area->info_label(18 + i)->font().bold());
    }
    EXPECT_TRUE(newest[1].startsWith(" 中線: "));
    tools().bollinger->click();
    EXPECT_EQ(yellow_pixels(), 0);
    for (int row = 18; row <= 21; ++row) EXPECT_TRUE(area->info_label(row)->text().isEmpty());
}

TEST_F(BandOverlaysOnTheChart, ARunThatRecolouredCandlesGetsTheBandBackOverThem) {
    tools().bollinger->click();
    const int band = yellow_pixels();
    ASSERT_GT(band, 0);
    // A run's bar colours cover the band; the repaint brings it back without the chart.
    const_cast<QImage&>(area->back_buffer()).fill(Qt::black);
    // Only the overlays are drawn here, so on the blackened picture an equal yellow count means
    // the whole middle line came back.
    area->repaint_band_overlays();
    EXPECT_EQ(yellow_pixels(), band);
    tools().bollinger->click();
    const_cast<QImage&>(area->back_buffer()).fill(Qt::black);
    // With the band switched off the same call must leave the black picture without yellow.
    area->repaint_band_overlays();
    EXPECT_EQ(yellow_pixels(), 0);
}

TEST_F(BandOverlaysOnTheChart, DivergenceRepaintsPaneTwoAndReadsItsFirstOutput) {
    // A mark left in pane 2's picture goes with the repaint the divergence lines start with.
    QImage& pane = area->pane_picture(2)->image();
    pane.setPixelColor(pane.width() / 2, pane.height() / 2, QColor(1, 2, 3));
    tools().divergence->click();
    EXPECT_NE(pane.pixelColor(pane.width() / 2, pane.height() / 2), QColor(1, 2, 3));
    // A pane that shows no indicator keeps its values: with none of its rows the bars get no line.
    area->pane_indicator[2] = 99;
    area->pane_values.set_row_count(6, 0);
    area->redraw_all();
    // A deep copy, so that later drawing into the buffer cannot change the picture compared
    // against.
    const QImage before = area->back_buffer().copy();
    // Two clicks bring the toggle back to where it was, so both pictures are taken in the same
    // state.
    tools().divergence->click();
    tools().divergence->click();
    EXPECT_EQ(area->back_buffer(), before);
}

}  // namespace
}  // namespace kavo::testing
