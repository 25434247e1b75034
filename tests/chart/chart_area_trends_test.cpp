#include "chart/ui/chart_area.h"

#include "qt_app.h"

#include <QPushButton>

namespace {

// The chart with an evening star on its newest bar, whose green name no candle shares.
class ChartAreaTrendsTest : public ::testing::Test {
protected:
    void SetUp() override {
        style.fill(QStringLiteral("16777215"));
        bars.base_bars.count = 120;
        for (int i = 1; i <= 120; ++i) {
            auto& r = bars.base_bars.row(i);
            const float open = 17000 + 10 * (i % 7);
            r[kavo::kBarDate] = float(1150301 + (i - 1) / 60);
            r[kavo::kBarTime] = float((i - 1) % 60 * 5 / 60 * 100 + (i - 1) % 60 * 5 % 60 + 850);
            r[kavo::kBarOpen] = open;
            r[kavo::kBarClose] = i % 2 == 0 ? open + 8 : open - 8;
            r[kavo::kBarHigh] = open + 12;
            r[kavo::kBarLow] = open - 12;
            r[kavo::kBarVolume] = 1000;
        }
        ASSERT_TRUE(bars.build_display_bars().ok());
        const int n = bars.display_bars.count;
        const float star[3][4] = {{17000, 17020, 16995, 17015}, {17030, 17035, 17025, 17032}, {17020, 17022, 17005, 17008}};
        for (int k = 0; k < 3; ++k) {
            auto& r = bars.display_bars.row(n - 2 + k);
            r[kavo::kBarOpen] = star[k][0];
            r[kavo::kBarHigh] = star[k][1];
            r[kavo::kBarLow] = star[k][2];
            r[kavo::kBarClose] = star[k][3];
        }
        area = std::make_unique<kavo::ChartArea>(bars, runner, style);
        area->resize(1024, 720);
    }

    int count_pixels(QColor colour) {
        area->redraw_all();
        const QImage& image = area->back_buffer();
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
        }
        return n;
    }

    kavo::RunnerFlags runner;
    kavo::BarBook bars{kavo::standard_session_times(), kavo::standard_period_steps(), runner};
    std::array<QString, 50> style;
    std::unique_ptr<kavo::ChartArea> area;
};

}  // namespace

TEST_F(ChartAreaTrendsTest, TheTipsNameTheRightClicks) {
    EXPECT_EQ(area->tools().trend_line->toolTip(), QStringLiteral("趨勢線（右鍵：K線型態）"));
    EXPECT_EQ(area->tools().volume_pivots->toolTip(), QStringLiteral("量能轉折（右鍵：整理區間）"));
}

TEST_F(ChartAreaTrendsTest, ARightClickOnTheTrendButtonShowsThePatternNames) {
    const QColor name_green(0, 255, 0);
    EXPECT_EQ(count_pixels(name_green), 0);
    emit area->tools().trend_line->customContextMenuRequested(QPoint(1, 1));
    EXPECT_TRUE(area->pattern_display);
    EXPECT_GT(count_pixels(name_green), 0);
    emit area->tools().trend_line->customContextMenuRequested(QPoint(1, 1));
    EXPECT_EQ(count_pixels(name_green), 0);
}
