/*
 * Tests how the chart area paints, moves through the bars and lays itself out. The fixture fills
 * 300 bars and sizes the area but paints nothing, so a test calls redraw_all to draw into the back
 * buffer and present_chart to bring that to the visible picture. Other tests click the tool
 * buttons and read the view, or pass window sizes in twips and compare the layout. Pixel counts of
 * known colours stand in for stored reference pictures.
 */
#include "chart/ui/chart_area.h"

#include "pixel_count.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace {

using kavo::testing::count_pixels;

class ChartAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        style.fill(QStringLiteral("16777215"));
        style[42] = QStringLiteral("16744448");
        style[43] = QStringLiteral("255");
        style[44] = QStringLiteral("32768");
        bars.base_bars.count = 300;
        for (int i = 1; i <= 300; ++i) {
            auto& r = bars.base_bars.row(i);
            // Opens run from 17000 to 17060 in steps of 10. Even bars close 8 higher and odd ones
            // 8 lower, so both candle colours appear in quantity.
            const float open = 17000 + 10 * (i % 7);
            const bool up = i % 2 == 0;
            r[kavo::kBarDate] = float(1150301 + (i - 1) / 60);
            r[kavo::kBarTime] = float((i - 1) % 60 * 5 / 60 * 100 + (i - 1) % 60 * 5 % 60 + 850);
            r[kavo::kBarOpen] = open;
            r[kavo::kBarClose] = up ? open + 8 : open - 8;
            r[kavo::kBarHigh] = open + 12;
            r[kavo::kBarLow] = open - 12;
            r[kavo::kBarVolume] = 100;
        }
        ASSERT_TRUE(bars.build_display_bars().ok());
        area = std::make_unique<kavo::ChartArea>(bars, runner, style);
        area->resize(1024, 720);
    }

    kavo::RunnerFlags runner;
    kavo::BarBook bars{kavo::standard_session_times(), kavo::standard_period_steps(), runner};
    std::array<QString, 50> style;
    std::unique_ptr<kavo::ChartArea> area;
};

TEST_F(ChartAreaTest, PaintsCandlesIntoTheBackBufferAndPresentsThem) {
    area->redraw_all();
    area->present_chart();
    // A reference, since the last check needs it to follow the second repaint, whereas shown below
    // is a copy that keeps the old picture.
    const QImage& back = area->back_buffer();
    EXPECT_GT(count_pixels(back, QColor(255, 0, 0)), 100);  // rising candles
    EXPECT_GT(count_pixels(back, QColor(0, 192, 0)), 100);  // falling candles
    // A repaint reaches the screen only with present_chart.
    const QImage shown = area->visible_chart()->image();
    // The display bars are changed directly and not rebuilt from the base bars. Rising bodies grow
    // from 8 to 13 points and falling ones shrink from 8 to 3, so the repaint has to look
    // different.
    for (int i = 1; i <= 300; ++i) bars.display_bars(i, kavo::kBarOpen) -= 5;
    area->redraw_all();
    EXPECT_EQ(area->visible_chart()->image(), shown);
    EXPECT_NE(area->back_buffer(), shown);
    area->present_chart();
    EXPECT_EQ(area->visible_chart()->image(), back);
}

TEST_F(ChartAreaTest, NavigationMovesTheViewAndAsksAFullRun) {
    area->redraw_all();
    // Cleared so that the click alone can account for the flag being set again.
    runner.fresh_run = false;
    area->tools().back_page->click();
    EXPECT_TRUE(runner.fresh_run);
    EXPECT_LT(bars.view.view_last_bar, 300);
    area->tools().newest->click();
    EXPECT_EQ(bars.view.view_last_bar, 300);
    EXPECT_EQ(area->view().view_right_margin, 4);
    area->tools().zoom_in->click();
    EXPECT_FLOAT_EQ(area->view().view_bar_scale, 1.5625f);

    // While a strategy runs, navigation reruns it instead of presenting.
    int reruns = 0;
    area->strategy_running = [] { return true; };
    QObject::connect(area.get(), &kavo::ChartArea::rerun_requested, [&] { ++reruns; });
    area->tools().back_one->click();
    EXPECT_EQ(reruns, 1);
}

TEST_F(ChartAreaTest, PaneButtonsStopAtTheEnds) {
    // The area starts with three panes. The repeated last value in each list is one click too
    // many, which must change nothing.
    for (int expected : {2, 1, 0, 0}) {
        area->tools().fewer_panes->click();
        EXPECT_EQ(area->pane_count(), expected);
    }
    for (int expected : {1, 2, 3, 3}) {
        area->tools().more_panes->click();
        EXPECT_EQ(area->pane_count(), expected);
    }
}

TEST_F(ChartAreaTest, NoBarsAndTinyWindowsPaintWithoutFailing) {
    bars.base_bars.count = 0;
    ASSERT_TRUE(bars.build_display_bars().ok());
    const QColor back = kavo::basic_colour(area->chart_back_colour);
    for (QSize size : {QSize(1, 1), QSize(80, 60), QSize(4000, 2500)}) {
        area->resize(size);
        // Qt holds back the resize event of a widget that is not shown, so the size rule is called
        // by hand, with 15 twips to the pixel.
        area->apply_window_size(size.width() * 15.0, size.height() * 15.0);
        area->redraw_all();
        area->present_chart();
        // An empty chart of the layout's width: only the back colour, no candle, grid or day line,
        // and no day in the strip.
        const QImage& shown = area->visible_chart()->image();
        EXPECT_EQ(shown.size(), area->visible_chart()->size()) << size.width();
        EXPECT_EQ(shown.width(), kavo::to_pixels(area->chart_width())) << size.width();
        // A count equal to the whole surface means that no pixel has another colour, so any stray
        // line or candle fails here.
        EXPECT_EQ(count_pixels(shown, back), shown.width() * shown.height()) << size.width();
        const QImage& strip = area->navigation_strip()->image();
        EXPECT_EQ(count_pixels(strip, QColor(32, 32, 32)), strip.width() * strip.height()) << size.width();
    }
}

TEST_F(ChartAreaTest, WindowSizeRule) {
    struct Case {
        double width, height;
        int chart_height, pane_height, chart_width, span;
    };
    // At a height of 10800 the chart and pane heights are 5755 and 1200. From 10815, one pixel
    // more, the rows match half the height and the height divided by 7.2: 15360 gives 7680 and
    // 2133. The chart width is the window's less 7545, and the span is 1.03 times that, rounded:
    // 11655 gives 12005.
    const Case cases[] = {
        {19200, 10800, 5755, 1200, 11655, 12005},
        {19200, 10815, 5408, 1502, 11655, 12005},
        {19215, 15360, 7680, 2133, 11670, 12020},
        {30000, 20000, 10000, 2778, 22455, 23129},
    };
    for (const Case& c : cases) {
        area->apply_window_size(c.width, c.height);
        EXPECT_EQ(area->chart_height(), c.chart_height) << c.height;
        EXPECT_EQ(area->pane_height(), c.pane_height) << c.height;
        EXPECT_EQ(area->chart_width(), c.chart_width) << c.width;
        EXPECT_EQ(area->view().view_span_width, c.span) << c.width;
    }
}

}  // namespace

namespace {

// The header's widest figures end before the clock and do not cover each other: a volume of
// five digits, a change of three digits with a decimal, and the time.
TEST_F(ChartAreaTest, TheQuoteHeadersFiguresEndBeforeTheClock) {
    area->resize(1280, 713);
    QLabel* volume = area->volume_label();
    QLabel* change = area->last_change_label();
    QLabel* clock = area->clock_label();
    ASSERT_TRUE(volume && change && clock);
    const QFontMetrics metrics(change->font());
    EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("12345")), volume->width());
    EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("-115.5")), change->width());
    // QRect::right() is left plus width minus 1, so equality here still means one shared pixel
    // column. The positions can be compared because they are relative to a common parent.
    EXPECT_LE(volume->geometry().right(), change->geometry().left());
    EXPECT_LT(change->geometry().right() + 3, clock->geometry().left());
    EXPECT_TRUE(change->alignment() & Qt::AlignRight);
}

}  // namespace

namespace {

// A practice scenario with hidden dates shows no day's date in the strip either: moving every
// bar a year on leaves the strip as it was, and without the hiding it does not.
TEST_F(ChartAreaTest, HiddenPracticeDatesLeaveTheDaysUnnamed) {
    area->show();  // the strip's picture takes its size once shown
    auto strip_with_dates_moved = [&](bool hide, float by) {
        // The shift is added to the stored dates and stays there, so calls build on each other: 0,
        // then a year on, then 0 again with the dates still a year on, then back.
        for (int i = 1; i <= 300; ++i) bars.base_bars(i, kavo::kBarDate) += by;
        // EXPECT is used because ASSERT returns without a value, which a lambda returning a
        // picture does not allow.
        EXPECT_TRUE(bars.build_display_bars().ok());
        bars.build_day_index();
        area->practice_mode = true;
        area->practice_hide_dates = hide;
        area->redraw_all();
        return area->navigation_strip()->image().copy();
    };
    const QImage hidden = strip_with_dates_moved(true, 0);
    // The strip must contain something besides its background, or the comparison of two blank
    // strips would pass without testing anything.
    ASSERT_LT(count_pixels(hidden, QColor(32, 32, 32)), hidden.width() * hidden.height());
    EXPECT_EQ(strip_with_dates_moved(true, 10000), hidden);
    const QImage shown = strip_with_dates_moved(false, 0);
    EXPECT_NE(strip_with_dates_moved(false, -10000), shown);
}

}  // namespace
