#include "chart/consolidation_boxes.h"

#include "chart/trend_overlay_canvas.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct HlcBar {
    float h, l, c;
};
using HlcBars = std::vector<HlcBar>;

HlcBars operator+(HlcBars a, const HlcBars& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Bars 20 points apart, so that no two of them overlap.
HlcBars trend(int n, float from, float step) {
    HlcBars out;
    for (int j = 0; j < n; ++j) out.push_back({from + step * j + 3, from + step * j - 3, from + step * j});
    return out;
}
HlcBars band(int n) { return HlcBars(size_t(n), HlcBar{1010, 1000, 1005}); }
const HlcBars kBefore = trend(10, 1300, 20);
const HlcBars kRisingAfter = trend(5, 1100, 20);
const HlcBars kFallingAfter = trend(5, 900, -20);

// Bar k is centred at x = 100 k - 70; a price v lies at y = 6000 - 10 (v - 900).
QStringList boxes(const HlcBars& bars, int last = 0, int first = 1) {
    kavo::BarTable t(1000);
    t.count = int16_t(bars.size());
    for (size_t j = 0; j < bars.size(); ++j) {
        t(int(j) + 1, kavo::kBarHigh) = bars[j].h;
        t(int(j) + 1, kavo::kBarLow) = bars[j].l;
        t(int(j) + 1, kavo::kBarClose) = bars[j].c;
    }
    if (last == 0) last = t.count;
    kavo::ChartView view;
    view.view_first_bar = int16_t(first);
    view.view_bar_scale = 1;
    view.view_bar_unit = 100;
    view.view_body_ratio = 0.6f;
    view.view_right_margin = 0;
    view.view_price_scale = 10;
    view.view_price_base = 900;
    kavo::testing::TrendOverlayCanvas canvas;
    kavo::paint_consolidation_boxes(canvas, view, 80 + 100.0 * last, 6000, t, last);
    return canvas.calls;
}

const QString kWhite = QStringLiteral("ffffff"), kCyan = QStringLiteral("ffff00"), kYellow = QStringLiteral("00ffff");
// The band of bars 11 to 23 from the centre of bar 23 half a slot on either side.
const QString kBoxOf11To23 = QStringLiteral("box 2280.0,4900.0 980.0,5000.0 ");

}  // namespace

// Every search below ends at bar 1, whose walk would reach below row 0; the boxes found before
// stay drawn.
TEST(ConsolidationBoxes, ABoxNeedsThirteenBarsAndTakesTheColourOfItsBreakOut) {
    HlcBars tall_end = kBefore + band(13) + kRisingAfter;
    tall_end[22].h = 1036;  // too tall to start the box, it joins it as its newest bar
    struct Case {
        const char* what;
        HlcBars bars;
        QStringList calls;
    } cases[] = {
        {"12 bars", kBefore + band(12) + kRisingAfter, {}},
        {"13 bars, out upwards", kBefore + band(13) + kRisingAfter, {kBoxOf11To23 + kWhite}},
        {"13 bars, out downwards", kBefore + band(13) + kFallingAfter, {kBoxOf11To23 + kCyan}},
        {"12 bars and one taller", tall_end, {kBoxOf11To23 + kWhite}},
    };
    for (const Case& c : cases) EXPECT_EQ(boxes(c.bars), c.calls) << c.what;
}

TEST(ConsolidationBoxes, ABoxLastingToTheLastVisibleBarIsYellow) {
    struct Case {
        float next_close;
        QStringList calls;
    } cases[] = {{1100, {kBoxOf11To23 + kYellow}}, {900, {kBoxOf11To23 + kYellow}}, {1005, {}}};
    for (const Case& c : cases) {
        const HlcBars bars = kBefore + band(13) + HlcBars{{c.next_close, c.next_close, c.next_close}};
        EXPECT_EQ(boxes(bars, 23), c.calls) << c.next_close;
    }
}

TEST(ConsolidationBoxes, BarsOutsideTheRangeOfTheNewestBar) {
    const HlcBar above{1200, 1190, 1195}, below{800, 790, 795};
    // Bars 11 to 24 with outside bars among them; bar 24 is position 1, bar 20 position 5.
    auto with = [](std::vector<std::pair<int, HlcBar>> outside) {
        HlcBars bars = kBefore + band(14) + kRisingAfter;
        for (const auto& [row, bar] : outside) bars[size_t(row - 1)] = bar;
        return bars;
    };
    const QStringList box_of_11_to_24{QStringLiteral("box 2380.0,4900.0 980.0,5000.0 ") + kWhite};
    struct Case {
        const char* what;
        HlcBars bars;
        QStringList calls;
    } cases[] = {
        {"one alone does not end the walk", with({{20, above}}), box_of_11_to_24},
        {"two in a row do", with({{20, above}, {19, below}}), {}},
        {"the first two breaks are left out of the box's range", with({{22, above}, {18, above}}), box_of_11_to_24},
    };
    for (const Case& c : cases) EXPECT_EQ(boxes(c.bars), c.calls) << c.what;
}

TEST(ConsolidationBoxes, LimitsOfTheSearch) {
    struct Case {
        const char* what;
        int before, band_bars;
        int visible_after_first;  // the last visible bar minus the first
        QStringList calls;
    } cases[] = {
        {"a band of 48 bars", 10, 48, 57, {"box 5780.0,4900.0 980.0,5000.0 " + kYellow}},
        {"a band of 49 bars needs a 51st position", 10, 49, 58, {}},
        {"850 bars after the first visible one", 887, 13, 850, {"box 89980.0,4900.0 88680.0,5000.0 " + kYellow}},
        {"851 bars after the first visible one", 887, 13, 851, {}},
    };
    for (const Case& c : cases) {
        const HlcBars bars = trend(c.before, 1300, 20) + band(c.band_bars);
        const int last = int(bars.size());
        EXPECT_EQ(boxes(bars, last, last - c.visible_after_first), c.calls) << c.what;
    }
}
