#include "chart/divergence_overlay.h"

#include "band_overlay_recorder.h"
#include "common/basic_number.h"
#include "support/qt_printers.h"

#include <optional>
#include <utility>
#include <vector>

namespace kavo::testing {
namespace {

// Forty bars drawn up to bar 40, told as a top divergence: quiet bars (high 1060, low 1050,
// close 1055) with an older pivot high at bar 7 (fall to bar 4), the nearest one at bar 13
// (fall to bar 15) and a new high at bar 20 that pane 2 does not confirm. The bottom
// divergence is the same story mirrored around 1050: prices p become 2100 - p, pane values v
// become 100 - v; a change given as a share of the close before is taken of the mirrored close.
struct Story {
    float pivot_high = 1100;  // bar 13
    float fall_close = 1050;  // bar 15
    int new_bar = 20;
    float new_high = 1150;
    float high_before = 1060;      // of the bar before the new high
    float high_two_before = 1060;  // and of the one before that
    std::optional<double> change_share;  // change of the new high's bar against the close before
    bool closes_at_extreme = false;
    float pane_at_new_high = 60;
    std::vector<std::pair<int, float>> other_highs;  // quiet bars given another high
    int pane_rows = 40;
    int first_bar = 1;
    int offset = 0;  // quiet bars before the story; its bar k is then bar offset + k
};

constexpr int kStoryBars = 40;

struct Drawn {
    BarTable bars;
    BandRecorder canvas;
};

void tell(const Story& s, bool bottom, Drawn& out) {
    BarTable& bars = out.bars;
    const int last = s.offset + kStoryBars;
    bars.count = int16_t(last);
    for (int i = 1; i <= last; ++i) {
        auto& r = bars.row(i);
        r[kBarHigh] = 1060;
        r[kBarLow] = 1050;
        r[kBarClose] = 1055;
    }
    auto set = [&](int bar, float high, float low, float close) {
        bars(s.offset + bar, kBarHigh) = high;
        bars(s.offset + bar, kBarLow) = low;
        bars(s.offset + bar, kBarClose) = close;
    };
    set(4, 1060, 1044, 1045);
    set(7, 1100, 1050, 1090);
    set(13, s.pivot_high, 1050, 1090);
    set(15, 1060, 1049, s.fall_close);
    for (const auto& [bar, high] : s.other_highs) set(bar, high, 1050, 1055);
    set(s.new_bar - 2, s.high_two_before, 1050, 1055);
    set(s.new_bar - 1, s.high_before, 1050, 1055);
    set(s.new_bar, s.new_high, 1050, s.closes_at_extreme ? s.new_high : 1060);
    for (int i = 1; bottom && i <= last; ++i) {
        auto& r = bars.row(i);
        const float high = r[kBarHigh];
        r[kBarHigh] = 2100 - r[kBarLow];
        r[kBarLow] = 2100 - high;
        r[kBarClose] = 2100 - r[kBarClose];
    }
    for (int i = 2; i <= last; ++i) bars(i, kBarChange) = bars(i, kBarClose) - bars(i - 1, kBarClose);
    if (s.change_share) {
        const int b = s.offset + s.new_bar;
        bars(b, kBarChange) = (bottom ? -1 : 1) * to_single(*s.change_share * bars(b - 1, kBarClose));
    }

    auto pane_value = [&](int bar) {
        bar -= s.offset;
        const float v = bar == 7 ? 80 : bar == 13 ? 85 : bar == s.new_bar ? s.pane_at_new_high : 50;
        return bottom ? 100 - v : v;
    };
    PaneColumn pane;
    pane.count = s.pane_rows;
    for (int r = 0; r <= s.pane_rows; ++r) pane.rows.push_back(pane_value(last - s.pane_rows + r));

    ChartView view;
    view.view_first_bar = int16_t(s.first_bar);
    paint_divergence(out.canvas, bars, view, BandPlace{11655, 5755, last, 1, 1000}, pane);
}

// The centre of a bar: 140 twips a bar, a body of 105, four empty slots after the last bar.
double x(int bar, int last) { return 11655 - 80 - (last + 4 + 1 - bar) * 140.0 + 52.5; }

TEST(DivergenceOverlay, NearestPivotAndTheEightTestsDecideBothWays) {
    using Line = std::pair<int, int>;  // pivot bar, bar of the new extreme
    struct Case {
        const char* name;
        Story story;
        std::vector<Line> lines;
    };
    const auto with = [](auto change) {
        Story s;
        change(s);
        return s;
    };
    const std::vector<Line> nearest{{13, 20}};
    const Case cases[] = {
        {"diverging", {}, nearest},
        {"a 49.9-point fall makes no pivot: the older one draws", with([](Story& s) { s.fall_close = 1050.1f; }), {{7, 20}}},
        {"the nearest pivot above the new high ends the search", with([](Story& s) { s.pivot_high = 1160; }), {}},
        {"60 points above the pivot", with([](Story& s) { s.new_high = 1160; }), nearest},
        {"61 points above the pivot", with([](Story& s) { s.new_high = 1161; }), {}},
        {"bar 19 as high as bar 20: bar 19 draws instead",
         with([](Story& s) { s.high_before = 1150; }), {{13, 19}}},
        // Bar 18 also hides the nearest pivot from bar 20, so bar 7 is tried.
        {"bar 18 as high as bar 20: bar 18 draws instead",
         with([](Story& s) { s.high_two_before = 1150; }), {{7, 18}}},
        {"pane 2 confirms the new high", with([](Story& s) { s.pane_at_new_high = 90; }), {}},
        {"pane 2 level with the pivot", with([](Story& s) { s.pane_at_new_high = 85; }), {}},
        {"a rise of 3 %", with([](Story& s) { s.change_share = 0.03; }), {}},
        {"a rise just under 3 %", with([](Story& s) { s.change_share = 0.029; }), nearest},
        {"a rise of 2 % closing at the high", with([](Story& s) {
             s.change_share = 0.02;
             s.closes_at_extreme = true;
         }), {}},
        {"a rise of 2.5 % closing at the high", with([](Story& s) {
             s.change_share = 0.025;
             s.closes_at_extreme = true;
         }), {}},
        {"a rise of 2.5 % closing below the high", with([](Story& s) { s.change_share = 0.025; }), nearest},
        {"a rise under 2 % closing at the high", with([](Story& s) {
             s.change_share = 0.019;
             s.closes_at_extreme = true;
         }), nearest},
        {"an equal high beside the pivot", with([](Story& s) { s.other_highs = {{10, 1100}}; }), nearest},
        // Bar 17 is a pivot as far as bar 20 looks, though bar 22 is higher: too near, it ends
        // the search for bar 20, and bar 17 itself makes a new high over bar 7.
        {"a pivot three bars back looks no further than the bar",
         with([](Story& s) { s.other_highs = {{17, 1150}, {22, 1200}}; }), {{7, 17}}},
        {"the pivot 30 bars back", with([](Story& s) {
             s.fall_close = 1050.1f;
             s.new_bar = 37;
         }), {{7, 37}}},
        {"the pivot 31 bars back", with([](Story& s) {
             s.fall_close = 1050.1f;
             s.new_bar = 38;
         }), {}},
        {"the pivot on the pane's row 0", with([](Story& s) { s.pane_rows = 27; }), nearest},
        {"the pivot before the pane's rows", with([](Story& s) { s.pane_rows = 26; }), {}},
        {"an empty pane column", with([](Story& s) { s.pane_rows = 0; }), {}},
        {"the pivot left of the view", with([](Story& s) { s.first_bar = 20; }), nearest},
        {"the new high left of the view", with([](Story& s) { s.first_bar = 21; }), {}},
        {"no first bar", with([](Story& s) { s.first_bar = 0; }), {}},
        {"851 bars in the view", with([](Story& s) {
             s.offset = 830;
             s.first_bar = 20;
         }), nearest},
        {"852 bars in the view", with([](Story& s) {
             s.offset = 830;
             s.first_bar = 19;
         }), {}},
    };
    for (const Case& c : cases) {
        for (const bool bottom : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (bottom ? " (bottom)" : " (top)"));
            Drawn drawn;
            tell(c.story, bottom, drawn);
            const int column = bottom ? kBarLow : kBarHigh;
            const uint32_t colour = bottom ? kRgbMagenta : kRgbWhite;
            ASSERT_EQ(drawn.canvas.segments.size(), c.lines.size());
            for (size_t k = 0; k < c.lines.size(); ++k) {
                const int d = c.story.offset + c.lines[k].first, b = c.story.offset + c.lines[k].second;
                const int last = c.story.offset + kStoryBars;
                const auto& segment = drawn.canvas.segments[k];
                EXPECT_EQ(segment.from, QPointF(x(d, last), 5755 - (drawn.bars(d, column) - 1000)));
                EXPECT_EQ(segment.to, QPointF(x(b, last), 5755 - (drawn.bars(b, column) - 1000)));
                EXPECT_EQ(segment.pen, (FigurePen{1, 0, colour}));
            }
        }
    }
}

TEST(DivergenceOverlay, LineJoinsTheCandleCentres) {
    Drawn drawn;
    tell(Story{}, false, drawn);
    ASSERT_EQ(drawn.canvas.segments.size(), 1u);
    EXPECT_EQ(drawn.canvas.segments[0].from, QPointF(7147.5, 5655));
    EXPECT_EQ(drawn.canvas.segments[0].to, QPointF(8127.5, 5605));
}

}  // namespace
}  // namespace kavo::testing
