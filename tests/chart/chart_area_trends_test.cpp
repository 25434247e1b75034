/*
 * Checks that the trend button switches two overlays, the trend lines on a click and the candle
 * pattern names on a right click. Generated bars fill the chart and the newest three are
 * overwritten with an evening star, so that one name is certain to appear. Each test counts a
 * colour that must be absent before the overlay is switched on.
 */
#include "chart/ui/chart_area.h"

#include "marketdata/sample_bars.h"
#include "pixel_count.h"
#include "support/qt_app.h"

#include <QPushButton>

namespace {

// The demo's bars with an evening star on the newest one, whose green name no candle shares.
class ChartAreaTrendsTest : public ::testing::Test {
protected:
    void SetUp() override {
        style.fill(QStringLiteral("16777215"));
        kavo::SampleBarPlan plan;
        plan.count = 2000;
        plan.last_day = QDate(2026, 3, 13);
        kavo::copy_to_bar_table(kavo::generate_sample_bars(plan), bars.base_bars);
        ASSERT_TRUE(bars.build_display_bars().ok());
        const int n = bars.display_bars.count;
        const float p = bars.display_bars(n - 3, kavo::kBarClose);
        // The left bar's high, p + 20, and the last bar's high, p + 22, both stay under the middle
        // bar's low of p + 25, which gives the star its two gaps. The rows are written after
        // build_display_bars, since building again would replace them.
        const float star[3][4] = {{p, p + 20, p - 5, p + 15}, {p + 30, p + 35, p + 25, p + 32}, {p + 20, p + 22, p + 5, p + 8}};
        for (int k = 0; k < 3; ++k) {
            auto& r = bars.display_bars.row(n - 2 + k);
            r[kavo::kBarOpen] = star[k][0];
            r[kavo::kBarHigh] = star[k][1];
            r[kavo::kBarLow] = star[k][2];
            r[kavo::kBarClose] = star[k][3];
            r[kavo::kBarVolume] = 1000;
        }
        area = std::make_unique<kavo::ChartArea>(bars, runner, style);
        area->resize(1024, 720);
    }

    int count_pixels(QColor colour) {
        // Repaints first, so that the count reflects the overlay switched just before.
        area->redraw_all();
        return kavo::testing::count_pixels(area->back_buffer(), colour);
    }

    kavo::RunnerFlags runner;
    kavo::BarBook bars{kavo::standard_session_times(), kavo::standard_period_steps(), runner};
    std::array<QString, 50> style;
    std::unique_ptr<kavo::ChartArea> area;
};

TEST_F(ChartAreaTrendsTest, TheTipsNameTheRightClicks) {
    EXPECT_EQ(area->tools().trend_line->toolTip(), QStringLiteral("趨勢線（右鍵：K線型態）"));
    EXPECT_EQ(area->tools().volume_pivots->toolTip(), QStringLiteral("量能轉折（右鍵：整理區間）"));
}

TEST_F(ChartAreaTrendsTest, ARightClickOnTheTrendButtonShowsThePatternNames) {
    const QColor name_green(0, 255, 0);
    EXPECT_EQ(count_pixels(name_green), 0);
    // The signal is emitted directly in place of a real right click; the second one switches the
    // names off again.
    emit area->tools().trend_line->customContextMenuRequested(QPoint(1, 1));
    EXPECT_TRUE(area->pattern_display);
    EXPECT_GT(count_pixels(name_green), 0);
    emit area->tools().trend_line->customContextMenuRequested(QPoint(1, 1));
    EXPECT_EQ(count_pixels(name_green), 0);
}

TEST_F(ChartAreaTrendsTest, TheTrendButtonDrawsTheLinesOverTheCandles) {
    const QColor along_highs(0, 0, 255);
    EXPECT_EQ(count_pixels(along_highs), 0);
    area->tools().trend_line->click();
    EXPECT_GT(count_pixels(along_highs), 0);
}

}  // namespace
