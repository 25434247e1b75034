/*
 * Checks how a bar table becomes a picture: which bars are in view, the price scale, candles, day
 * lines and axis steps, together with the header texts and the changes that zooming and paging
 * make to the view. Tables are filled with prices that rise by one a bar, so positions can be
 * derived from the bar number. fit_view has to run before positions are read from a view, whereas
 * layout_chart is called on a fresh view and returns a whole frame. Navigation works on the view
 * and the range of bars together, because the right margin and the last bar share each step.
 */
#include "chart/chart_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/qt_printers.h"

using kavo::ChartView;
using kavo::Navigation;

namespace {

// A table whose bar i has high 100 + i and low 90 + i, opening at 95 + i.
void fill(kavo::BarTable& bars, int count) {
    // Row 0 stays outside the count, as bars are numbered from 1.
    bars.count = int16_t(count);
    for (int i = 1; i <= count; ++i) {
        auto& r = bars.row(i);
        // Integer division starts a new date after 60 bars, at bars 61, 121 and so on. The dates
        // are small enough to be held exactly in a float.
        r[kavo::kBarDate] = float(1150301 + (i - 1) / 60);
        r[kavo::kBarTime] = 850;
        r[kavo::kBarOpen] = 95.0f + i;
        r[kavo::kBarHigh] = 100.0f + i;
        r[kavo::kBarLow] = 90.0f + i;
        r[kavo::kBarClose] = 96.0f + i;
        r[kavo::kBarChange] = 1;
        r[kavo::kBarVolume] = 10;
    }
}

}  // namespace

TEST(ChartGeometry, FirstBarScaleAndPositions) {
    // The table goes on to bar 600 while the view ends at 500. The later bars, with highs up to
    // 700, must not affect the scale.
    kavo::BarTable bars;
    fill(bars, 600);
    ChartView view;
    kavo::fit_view(view, bars, 500, 5755);
    // 500 + 4 + 1 - 85 = 420. Bar 420 starts at 11575 - 11900 = -325, left of the picture, so the
    // first bar of the view is not the first that is fully seen.
    EXPECT_EQ(view.view_first_bar, 420);
    EXPECT_FLOAT_EQ(view.view_body_width, 105);
    // Bars 423 to 500 set the scale: highs up to 600, lows from 513.
    const double range12 = 1.2 * (600 - 513);
    // The range of 87 is widened to 104.4, with its middle kept at 556.5, so the base is 556.5 -
    // 52.2 = 504.3.
    EXPECT_FLOAT_EQ(view.view_price_scale, float(5755 / range12));
    EXPECT_FLOAT_EQ(view.view_price_base, float((600.0 + 513) / 2 - range12 / 2));
    EXPECT_EQ(view.pane_scale[0], view.view_price_scale);

    struct Case {
        int bar;
        double x_left;
    };
    // x_left = W - 80 - (last + margin + 1 - i) x 140
    for (const Case& c : {Case{500, 11655 - 80 - 5 * 140.0}, Case{499, 11655 - 80 - 6 * 140.0}, Case{420, 11655 - 80 - 85 * 140.0}}) {
        EXPECT_DOUBLE_EQ(view.x_left(c.bar, 500, 11655), c.x_left) << c.bar;
        // The centre is half the body width of 105 from the left edge, not half the pitch of 140:
        // the gap between candles lies on the right.
        EXPECT_DOUBLE_EQ(view.x_centre(c.bar, 500, 11655), c.x_left + 52.5) << c.bar;
    }
    // The top of the range sits a tenth of the range below the top edge.
    EXPECT_NEAR(view.y(600, 5755), 5755 / 1.2 * 0.1, 1e-3);
}

// Each case threatens a division by zero or an index outside the table: an empty table has no
// range, a short one has bars for a part of the picture only, and equal prices make the range 0.
TEST(ChartGeometry, SmallTablesAndFlatPrices) {
    struct Case {
        const char* name;
        int count;
        bool flat;
    };
    for (const Case& c : {Case{"no bars", 0, false}, Case{"two bars", 2, false}, Case{"flat", 50, true}}) {
        SCOPED_TRACE(c.name);
        kavo::BarTable bars;
        fill(bars, c.count);
        if (c.flat) {
            for (int i = 1; i <= c.count; ++i) {
                for (int col : {kavo::kBarOpen, kavo::kBarHigh, kavo::kBarLow, kavo::kBarClose}) bars(i, col) = 100;
            }
        }
        ChartView view;
        kavo::ChartInputs in;
        in.bars = &bars;
        in.last_bar = c.count;
        const auto frame = kavo::layout_chart(view, in);
        // The first bar stops at 1 although the view has room for more bars than the table holds,
        // and it is 1 for an empty table too.
        EXPECT_EQ(view.view_first_bar, 1);
        EXPECT_TRUE(std::isfinite(view.view_price_scale) && view.view_price_scale > 0);
        EXPECT_EQ(int(frame.candles.size()), c.count);
        if (c.count == 0) {
            // Without bars there are no prices to label, so no grid is laid out.
            EXPECT_TRUE(frame.grid.empty());
        }
        for (const auto& candle : frame.candles) {
            EXPECT_TRUE(std::isfinite(candle.y_high) && std::isfinite(candle.y_low));
            if (c.flat) {
                // A flat candle has no height, yet its position must still be finite.
                EXPECT_EQ(candle.y_high, candle.y_low);
            }
        }
    }
}

TEST(ChartGeometry, AxisSteps) {
    // The pairs straddle limits: a limit belongs to the coarser step, so 14.9 gives 1 but 15 gives
    // 3, and 599 gives 50 but 600 gives 100. From 3000 the step stays at 500 in the values tried.
    // NaN falls back to the finest step instead of failing.
    const std::pair<float, float> cases[] = {{1.9f, 0.1f}, {2, 0.5f},   {14.9f, 1}, {15, 3},    {24.9f, 3},
                                             {25, 5},     {149, 10},   {150, 25},  {599, 50},  {600, 100},
                                             {2999, 200}, {3000, 500}, {1e9f, 500}, {NAN, 0.1f}};
    for (auto [range, step] : cases) EXPECT_EQ(kavo::price_axis_step(range), step) << range;
}

// The count stands before its sign; one flatten shows its sign alone.
TEST(ChartFrame, PracticeMarkTexts) {
    const struct {
        int count;
        char16_t sign;
        const char* text;
    } cases[] = {{1, u'▲', "1▲"}, {12, u'▲', "12▲"}, {3, u'▼', "3▼"}, {1, u'平', "平"}, {2, u'平', "2平"}};
    for (const auto& c : cases) EXPECT_EQ(kavo::practice_mark_text(c.count, c.sign), QString::fromUtf8(c.text)) << c.text;
}

TEST(ChartFrame, CandlesMarkersAndDays) {
    kavo::BarTable bars;
    fill(bars, 130);  // days change at bars 61 and 121
    // Falling needs a close below the open; an equal close does not count as falling.
    bars(125, kavo::kBarOpen) = bars(125, kavo::kBarClose) + 1;  // falling
    bars(126, kavo::kBarOpen) = bars(126, kavo::kBarClose);      // unchanged counts as rising
    // Twelve bought and ten sold stay purchases and sales: no count spills into another.
    bars(127, kavo::kBarFlattenMarks) = 1;
    // Two-digit counts are used because the three kinds are stored in columns of their own; 12 and
    // 10 must come back whole.
    bars(127, kavo::kBarBuyMarks) = 12;
    bars(127, kavo::kBarSellMarks) = 10;
    bars(128, kavo::kBarFlattenMarks) = 2;
    for (bool practice : {false, true}) {
        // Period index 9 still gets day lines and 10 no longer does, so the pair tests both sides
        // of the limit.
        for (int period : {9, 10}) {
            ChartView view;
            kavo::ChartInputs in;
            in.bars = &bars;
            in.last_bar = 130;
            in.period_index = period;
            in.practice_mode = practice;
            const auto frame = kavo::layout_chart(view, in);
            // Up to nine bars left of the first visible one are drawn too.
            EXPECT_EQ(frame.candles.front().bar, 130);
            // Candles are listed from the newest back. With bar 130 last, the view starts at bar
            // 50 and the list goes on to bar 41.
            EXPECT_EQ(frame.candles.back().bar, std::max(1, view.view_first_bar - 9));
            // The four empty places of the right margin count as painted slots too.
            EXPECT_EQ(frame.painted_slot_count, 4 + int(frame.candles.size()));
            // Looks a candle up by its bar number, since its index in the list runs the other way.
            // A missing bar is reported as a failure and the first candle is returned so that the
            // test can go on.
            auto candle = [&](int bar) {
                for (const auto& c : frame.candles) {
                    if (c.bar == bar) return c;
                }
                ADD_FAILURE() << bar;
                return frame.candles.front();
            };
            EXPECT_TRUE(candle(125).falling);
            EXPECT_FALSE(candle(126).falling);
            EXPECT_EQ(candle(127).buys, practice ? 12 : 0);
            EXPECT_EQ(candle(127).sells, practice ? 10 : 0);
            EXPECT_EQ(candle(127).flattens, practice ? 1 : 0);
            EXPECT_EQ(candle(128).flattens, practice ? 2 : 0);
            EXPECT_EQ(candle(128).buys, 0);
            // Day separators up to 120 minutes only.
            ASSERT_EQ(frame.days.size(), period < 10 ? 2u : 0u);
            if (period < 10) {
                EXPECT_EQ(frame.days[0].date, QStringLiteral("1150303"));
                EXPECT_DOUBLE_EQ(frame.days[0].x, candle(121).x_left);
                EXPECT_EQ(frame.days[1].date, QStringLiteral("1150302"));
                EXPECT_DOUBLE_EQ(frame.days[1].x, candle(61).x_left);
            }
        }
    }
}

// At long periods days lie closer on the strip than a date is wide: every day keeps its line,
// and a date is written only where it leaves room to the newer one written before it.
TEST(ChartFrame, DatesTooCloseForTheStripAreThinned) {
    struct Case {
        int bars_per_day;
        std::vector<bool> labelled;  // newest day first
    };
    // 140 twips a bar: 5 bars a day are 700 twips apart, 6 are 840.
    for (const Case& c : {Case{12, {true, true, true, true}}, Case{6, {true, true, true, true}}, Case{5, {true, false, true, false}}}) {
        SCOPED_TRACE(c.bars_per_day);
        kavo::BarTable bars;
        // The first 60 bars form one long day, so the four days under test are the newest ones.
        const int count = 60 + 4 * c.bars_per_day;
        fill(bars, count);
        for (int i = 1; i <= count; ++i) {
            bars(i, kavo::kBarDate) = float(i <= 60 ? 1150301 : 1150302 + (i - 61) / c.bars_per_day);
        }
        ChartView view;
        kavo::ChartInputs in;
        in.bars = &bars;
        in.last_bar = count;
        in.period_index = 7;
        const auto frame = kavo::layout_chart(view, in);
        std::vector<bool> labelled;
        for (const auto& day : frame.days) labelled.push_back(day.labelled);
        // Extra older days are cut off before comparing. If too few days were found, the list
        // stays shorter than expected and the comparison still fails.
        labelled.resize(std::min(labelled.size(), c.labelled.size()));
        EXPECT_EQ(labelled, c.labelled);
        // The lines must run strictly from right to left, whether or not their dates are written.
        for (size_t k = 1; k < frame.days.size(); ++k) EXPECT_LT(frame.days[k].x, frame.days[k - 1].x);
    }
}

TEST(QuoteHeader, Texts) {
    kavo::BarTable bars;
    bars.count = 3;
    auto set = [&](int i, float date, float time, float o, float h, float l, float c, float ch, float v) {
        auto& r = bars.row(i);
        r[kavo::kBarDate] = date;
        r[kavo::kBarTime] = time;
        r[kavo::kBarOpen] = o;
        r[kavo::kBarHigh] = h;
        r[kavo::kBarLow] = l;
        r[kavo::kBarClose] = c;
        r[kavo::kBarChange] = ch;
        r[kavo::kBarVolume] = v;
    };
    set(1, 1150312, 1345, 8000, 8010, 7990, 8035, 0, 100);
    set(2, 1150313, 850, 8020, 8030, 8000, 8012, 12, 250);
    set(3, 1150313, 905, 8012, 8012, 7980.256f, 8000, -12, 300);
    // Passed by reference: the call stores the close of the previous day here and leaves the old
    // value when it finds none, so the calls below depend on their order.
    float previous_day_close = 0;
    // The table's last bar is 3 but bar 2 is read. Its reference price is its close less its
    // change, 8012 - 12 = 8000, and the colours compare with that: 43 above, 42 equal and 44
    // below.
    auto h = kavo::quote_header(bars, 3, 2, 3, false, previous_day_close);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->date, QStringLiteral("1150313 08:50"));
    EXPECT_EQ(h->close, QStringLiteral("8012"));
    EXPECT_EQ(h->diff, QStringLiteral("▲12.00 0.15%"));
    EXPECT_EQ(h->ohlc_colour_entry[0], 43);  // 8020 above 8000
    EXPECT_EQ(h->ohlc_colour_entry[2], 42);  // 8000 equal
    EXPECT_EQ(h->volume, QStringLiteral("250"));
    EXPECT_EQ(previous_day_close, 8035);
    // Compares with the previous day and not with the previous bar: 8012 - 8035 = -23, where 8035
    // is the close of bar 1, the last one with an earlier date.
    EXPECT_EQ(h->last_diff, QStringLiteral("-23"));
    EXPECT_EQ(h->last_diff_colour_entry, 44);

    h = kavo::quote_header(bars, 3, 3, 3, true, previous_day_close);
    // The flag hides the date but keeps the time.
    EXPECT_EQ(h->date, QStringLiteral("?????? 09:05"));
    EXPECT_EQ(h->diff, QStringLiteral("▼-12.00 -0.15%"));
    // The low of 7980.256 appears as 7980.25, whereas rounding to two decimals would give 7980.26.
    EXPECT_EQ(h->low, QStringLiteral("7980.25"));
    EXPECT_EQ(h->ohlc_colour_entry[2], 44);

    h = kavo::quote_header(bars, 3, 1, 11, false, previous_day_close);
    // At period 11 the time is left out of the text.
    EXPECT_EQ(h->date, QStringLiteral("1150312"));
    EXPECT_EQ(previous_day_close, 8035);  // no earlier day: the stored close stays
    // There is no bar 0, so the header is empty instead of reading row 0.
    EXPECT_FALSE(kavo::quote_header(bars, 3, 0, 3, false, previous_day_close).has_value());
}

TEST(ChartHelpers, AveragesAndClock) {
    kavo::BarTable bars;
    fill(bars, 10);
    // Rows 0 to 5: row 0 holds no bar, and the sum is divided by 20 all the same.
    EXPECT_FLOAT_EQ(kavo::close_sma(bars, 20, 5), (97 + 98 + 99 + 100 + 101) / 20.0f);
    EXPECT_FLOAT_EQ(kavo::volume_sma(bars, 2, 10), 10);
    // Five minutes are added and carried into the hour: 10:57 becomes 11:02. There is no wrap at
    // midnight, so 23:57 gives 2402.
    EXPECT_EQ(kavo::next_bar_time(10, 57), 1102);
    EXPECT_EQ(kavo::next_bar_time(23, 57), 2402);
    EXPECT_EQ(kavo::next_bar_time(9, 0), 905);
}

TEST(Navigation, ZoomSteps) {
    ChartView view;
    // Each step multiplies the scale by 1.25, starting from 1.25.
    const float expected[] = {1.5625f, 1.953125f, 2.44140625f, 3.0517578f, 3.8146973f};
    const int caps[] = {32, 25, 20, 16, 13};
    for (int i = 0; i < 5; ++i) {
        Navigation::zoom_in(view);
        EXPECT_FLOAT_EQ(view.view_bar_scale, expected[i]);
        // The cap on the margin, 50 / scale rounded down, shrinks as the zoom grows. It stays
        // above the margin of 4 here, so the margin must not change.
        EXPECT_EQ(int(std::floor(50 / view.view_bar_scale)), caps[i]);
        EXPECT_EQ(view.view_right_margin, 4);
    }
    view.view_bar_scale = 7;
    Navigation::zoom_in(view);
    // 7 x 1.25 would be 8.75, so the scale stops at its upper limit of 8; the cap of 50 / 8 = 6
    // still leaves room for the margin of 4.
    EXPECT_EQ(view.view_bar_scale, 8);
    EXPECT_EQ(view.view_right_margin, 4);
    view.view_bar_scale = 0.19f;
    Navigation::zoom_out(view);
    // 0.19 / 1.25 would be 0.152, so the lower limit of 0.156 applies.
    EXPECT_FLOAT_EQ(view.view_bar_scale, 0.156f);
}

TEST(Navigation, Buttons) {
    struct Case {
        const char* name;
        // A plain function pointer takes lambdas without captures only, which is why the bar count
        // they need is a static variable.
        void (*press)(ChartView&, kavo::BarViewRange&);
        int last_before, margin_before;
        float scale;
        int last_after, margin_after;
    };
    const int count = 2450;
    static int bar_count;
    bar_count = count;
    // Paging forward from 2400 by 75 passes the end by 25, which becomes the margin; paging back
    // from there uses the 25 up first and moves 50 bars, to 2400 again. Near the start, 100 - 75 =
    // 25 is raised to 76, while single steps stop at 15.
    const Case cases[] = {
        {"f1 at the newest with the margin at the cap", [](ChartView& v, kavo::BarViewRange& r) { Navigation::forward_one(v, r, bar_count); }, 2450, 6, 8, 2450, 6},
        {"f1 inside", [](ChartView& v, kavo::BarViewRange& r) { Navigation::forward_one(v, r, bar_count); }, 100, 0, 1.25f, 101, 0},
        {"b1 at 15", [](ChartView& v, kavo::BarViewRange& r) { Navigation::back_one(v, r); }, 15, 0, 1.25f, 15, 0},
        {"b1 eats the margin first", [](ChartView& v, kavo::BarViewRange& r) { Navigation::back_one(v, r); }, 300, 2, 1.25f, 300, 1},
        {"ff past the end", [](ChartView& v, kavo::BarViewRange& r) { Navigation::forward_page(v, r, bar_count); }, 2400, 0, 1.25f, 2450, 25},
        {"bb with a margin", [](ChartView& v, kavo::BarViewRange& r) { Navigation::back_page(v, r); }, 2450, 25, 1.25f, 2400, 0},
        {"bb near the start", [](ChartView& v, kavo::BarViewRange& r) { Navigation::back_page(v, r); }, 100, 0, 1.25f, 76, 0},
        {"last", [](ChartView& v, kavo::BarViewRange& r) { Navigation::newest(v, r, bar_count); }, 100, 0, 1.25f, 2450, 4},
        {"top", [](ChartView& v, kavo::BarViewRange& r) { Navigation::oldest(v, r); }, 2000, 4, 1.25f, 82, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartView view;
        view.view_bar_scale = c.scale;
        // The width normally comes from fit_view, which is not called here, so it is set to match
        // the scale: 1.25 x 112 x 0.75 = 105.
        view.view_body_width = c.scale * 112 * 0.75f;
        view.view_right_margin = int16_t(c.margin_before);
        kavo::BarViewRange range{int16_t(c.last_before), 1, 0};
        // The page length depends on the zoom; the figure of 75 holds for this scale.
        if (c.scale == 1.25f) {
            EXPECT_EQ(Navigation::page(view), 75);
        }
        c.press(view, range);
        EXPECT_EQ(range.view_last_bar, c.last_after);
        EXPECT_EQ(view.view_right_margin, c.margin_after);
    }
}

TEST(PaneLayout, ChartGrowsAsPanesHide) {
    const int ch = 5755, ph = 1200;
    struct Case {
        int n;
        int chart, mid;
        std::array<int, 3> tops;
    };
    // A hidden pane gives its height to the chart, and what lies below moves down with it. The
    // lowest visible pane therefore stays at 5755 + 2400 + 585 = 8740 whether one, two or three
    // are shown. Hidden panes get the top 15000, far below the others.
    const Case cases[] = {
        {3, ch, ch + 345, {ch + 585, ch + ph + 585, ch + 2 * ph + 585}},
        {2, ch + ph, ch + ph + 345, {ch + ph + 585, ch + 2 * ph + 585, 15000}},
        {1, ch + 2 * ph, ch + 2 * ph + 345, {ch + 2 * ph + 585, 15000, 15000}},
        {0, ch + 3 * ph, ch + 3 * ph + 345, {15000, 15000, 15000}},
    };
    for (const Case& c : cases) {
        const auto layout = kavo::pane_layout(c.n, ch, ph);
        EXPECT_EQ(layout.chart_height, c.chart) << c.n;
        EXPECT_EQ(layout.mid_top, c.mid) << c.n;
        EXPECT_EQ(layout.pane_top, c.tops) << c.n;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(layout.pane_visible[i], i < c.n);
    }
}

TEST(VolumePivots, HeavyBarsAndBoxes) {
    kavo::BarTable bars;
    fill(bars, 60);
    // Bar 50: rising, volume 3000 against a mean of about 1400, upper shadow 8, highest of three.
    for (int i = 1; i <= 60; ++i) bars(i, kavo::kBarVolume) = 1300;
    // A reference into the table: the later change of the volume through b reaches the next call
    // without another fill.
    auto& b = bars.row(50);
    b[kavo::kBarOpen] = 140;
    b[kavo::kBarClose] = 150;
    b[kavo::kBarHigh] = 158;
    b[kavo::kBarVolume] = 3000;
    ChartView view;
    kavo::fit_view(view, bars, 60, 5755);
    auto lines = kavo::volume_pivot_lines(view, bars, 60, 11655, 5755).lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].x1, view.x_left(50, 60, 11655) + 52.5);
    // The line ends at the first bar whose high is above 158. Bar 58 just equals it and does not
    // end the line; bar 59, with 159, does.
    EXPECT_DOUBLE_EQ(lines[0].x2, view.x_left(59, 60, 11655));  // bar 59 is the first to trade above 158
    b[kavo::kBarVolume] = 2400;
    // 2400 is less than twice the 1300 of the other bars, and the price shape alone is not enough
    // for a line.
    EXPECT_TRUE(kavo::volume_pivot_lines(view, bars, 60, 11655, 5755).lines.empty());

    // Eight bars in a row within 10 points draw a box; seven do not.
    for (int run : {8, 7}) {
        kavo::BarTable flat;
        fill(flat, 60);
        // Opens alternate between 100 and 130. A body of 20 points is by itself wider than the 10
        // points allowed, so none of these bars can begin or extend a run.
        for (int i = 1; i <= 60; ++i) {  // bodies of 20 points join nothing
            flat(i, kavo::kBarOpen) = 100.0f + (i % 2) * 30;
            flat(i, kavo::kBarClose) = flat(i, kavo::kBarOpen) + 20;
        }
        // The run occupies the newest bars, with bodies from 500 to 505, so it has to be
        // recognised even though no bar follows to end it.
        for (int i = 60 - run + 1; i <= 60; ++i) {
            flat(i, kavo::kBarOpen) = 500;
            flat(i, kavo::kBarClose) = 505;
        }
        // Gives the bar before the run a body starting at 100, far from 500, so it cannot lengthen
        // the run of seven to eight.
        flat(60 - run, kavo::kBarOpen) = 100;
        ChartView v;
        kavo::fit_view(v, flat, 60, 5755);
        EXPECT_EQ(kavo::volume_pivot_lines(v, flat, 60, 11655, 5755).boxes.size(), run == 8 ? 1u : 0u) << run;
    }
}
