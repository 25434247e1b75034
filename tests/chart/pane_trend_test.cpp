// The MACD and DMI panes: their rows against hand-worked bars, their scales and levels, what they
// draw and what they leave in the store for the read-out and the divergence lines.

#include "chart/pane_calculators.h"
#include "common/single_math.h"
#include "figure_recorder.h"
#include "pane_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kavo::testing {
namespace {


// Bars 1 to `count` from a rule; the view shows first..last with a right margin of 4, pitch 140,
// body 105, in a pane 1200 twips high.
struct Fixture {
    BarTable bars;
    PaneFrame frame;
    PaneValues values;
    RecordingCanvas picture, box;

    Fixture(int count, const std::function<void(int, BarTable::Row&)>& bar, int first, int last,
            std::array<int16_t, 3> params) {
        for (int i = 1; i <= count; ++i) bar(i, bars.row(i));
        bars.count = int16_t(count);
        frame.bars = &bars;
        frame.bar_count = count;
        frame.first_bar = first;
        frame.last_bar = last;
        frame.right_margin = 4;
        frame.chart_width = 11655;
        frame.width = 11655;
        frame.height = 1200;
        frame.scale_height = 1200;
        frame.params = params;
        frame.level_colour = 0x808080;
        frame.level_text_colour = 0xFFFFFF;
        frame.level_font = QStringLiteral("新細明體");
    }
    PaneContext paint(int pane, PaneCalculator calculator) {
        PaneContext c{pane, frame, values, picture, box, {}, false, false};
        calculator(c);
        return c;
    }
};

auto closes(std::function<float(int)> close) {
    return [close](int i, BarTable::Row& r) { r[kBarClose] = close(i); };
}

QString segment(double x0, double y0, double x1, double y1, uint32_t colour) {
    return QStringLiteral("line %1 %2 w1 s0 c%3").arg(RecordingCanvas::pt({x0, y0}), RecordingCanvas::pt({x1, y1})).arg(colour);
}

// Closes 10 up to bar 8, then 26: with f = 3 and s = 7 both averages step by halves and quarters.
TEST(MacdPane, RowsScaleAndDrawingOfAStepInTheCloses) {
    Fixture fx(40, closes([](int i) { return i <= 8 ? 10.0f : 26.0f; }), 21, 40, {3, 3, 7});
    // Left from earlier paints: rows 1 and 2 of the signal, row 0 and the unused third column.
    fx.values.at(7, 1) = 0;
    fx.values.at(7, 2) = 5;
    fx.values.at(6, 0) = 1.5f;
    fx.values.at(7, 0) = 2.5f;
    fx.values.at(8, 5) = 123;
    const PaneContext c = fx.paint(2, paint_macd_pane);

    // At least 81 bars reach back to bar 1, so row 1 is bar 7 and the count is 34; the
    // divergence lines read it from column 6.
    EXPECT_EQ(fx.values.row_count(6), 34);
    const float dif[] = {0, 0, 4, 5, 4.75f, 4.0625f};
    for (int r = 1; r <= 6; ++r) EXPECT_FLOAT_EQ(fx.values.at(6, r), dif[r - 1]) << r;
    EXPECT_FLOAT_EQ(fx.values.at(7, 3), 4.0f / 3);
    EXPECT_NEAR(fx.values.at(7, 4), 19.0 / 6, 1e-5);
    EXPECT_NEAR(fx.values.at(7, 5), 95.0 / 24, 1e-5);
    EXPECT_EQ(fx.values.at(7, 1), 0);
    EXPECT_EQ(fx.values.at(7, 2), 5);
    EXPECT_EQ(fx.values.at(6, 0), 1.5f);
    EXPECT_EQ(fx.values.at(7, 0), 2.5f);
    EXPECT_EQ(fx.values.at(8, 5), 123);

    // The scale spans rows 4 to 34 only: the zeros and the 5 of rows 1 to 3 stay out of it.
    float top = -9999, bottom = 9999;
    for (int r = 4; r <= 34; ++r)
        for (int col : {6, 7}) top = std::max(top, fx.values.at(col, r)), bottom = std::min(bottom, fx.values.at(col, r));
    EXPECT_EQ(top, 5);
    ASSERT_GT(bottom, 0);
    const double widened_top = 5 + 0.15 * (5 - double(bottom));
    const double widened_bottom = bottom - 0.15 * (widened_top - bottom);
    ASSERT_TRUE(c.axis_set);
    EXPECT_NEAR(c.axis.base, widened_bottom, 1e-5);
    EXPECT_NEAR(c.axis.scale, 1160 / (widened_top - widened_bottom), 1e-3);

    // The dotted zero first, then per bar 7 to 40 the box, DIF and MACD.
    ASSERT_EQ(fx.picture.calls.size(), 1 + 3 * 34);
    const QString y0 = RecordingCanvas::n(c.y(0));
    EXPECT_EQ(fx.picture.calls[0], QStringLiteral("line 10.0,%1 11655.0,%1 w1 s2 c8421504").arg(y0));
    ASSERT_EQ(fx.box.calls.size(), 1);
    EXPECT_EQ(fx.box.calls[0], QStringLiteral("text 1220.0,%1 \" 0\" 新細明體 9 c16777215")
                                   .arg(RecordingCanvas::n(1100 + double(c.axis.base) * c.axis.scale)));
    // Bar 7 lies at L = 6255; the box spans the body around the exact centre 6307.5. DIF equal to
    // the old signal row gives an orange box, below it a cyan one.
    EXPECT_EQ(fx.picture.calls[1], QStringLiteral("boxF 6255.0,%1 6360.0,%1 w1 s0 c%2").arg(y0).arg(kOrange));
    EXPECT_EQ(fx.picture.calls[4],
              QStringLiteral("boxF 6395.0,%1 6500.0,%2 w1 s0 c%3").arg(RecordingCanvas::n(c.y(-5)), y0).arg(kCyan));
    EXPECT_EQ(fx.picture.calls[2], segment(6167.5, c.y(1.5), 6307.5, c.y(0), 255));
    EXPECT_EQ(fx.picture.calls[3], segment(6167.5, c.y(2.5), 6307.5, c.y(0), 32768));
    EXPECT_EQ(fx.picture.calls[6], segment(6307.5, c.y(0), 6447.5, c.y(5), 32768));
    EXPECT_EQ(fx.picture.calls[8], segment(6447.5, c.y(0), 6587.5, c.y(4), 255));
    EXPECT_EQ(fx.picture.calls[9], segment(6447.5, c.y(5), 6587.5, c.y(4.0f / 3), 32768));
    EXPECT_EQ(fx.picture.calls[7], QStringLiteral("boxF 6535.0,%1 6640.0,%2 w1 s0 c%3")
                                       .arg(RecordingCanvas::n(c.y(single(4 - 4.0 / 3))), y0).arg(kOrange));
}

// Closes i²: the mean of i² over a run of whole numbers is its mean squared plus (len² - 1) / 12,
// so row 1 tells which bars each seed averaged.
TEST(MacdPane, StartBarSeedsAndRowCount) {
    const struct {
        int first, last, n, f, s;
        int rows;     // 0: the count keeps what was there
        double dif1;  // NaN: row 1 keeps what was there
    } cases[] = {
        {111, 150, 6, 6, 9, 73, 220.5},        // 40 bars shown: started at 150 - 80 = 70
        {60, 150, 6, 6, 9, 99, 142.5},         // started at 60 - 9 - 6 - 1 = 44
        {10, 150, 6, 6, 9, 142, 13.5},         // at bar 1
        {111, 150, 6, 12, 9, 73, -214.5},      // a fast length above the slow one
        {10, 150, 6, 10, 9, 142, 28.5 - 285.0 / 9},  // the fast seed takes in the empty row 0
        {10, 150, 6, 11, 9, 0, NAN},           // and fails before it
        {60, 900, 9, 12, 26, 0, 1904.0 + 1.0 / 6 - 1388.5},  // 852 rows: stops at row 851
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.first * 1000 + k.f);
        Fixture fx(1000, closes([](int i) { return float(i * i); }), k.first, k.last,
                   {int16_t(k.n), int16_t(k.f), int16_t(k.s)});
        fx.values.set_row_count(6, 77);
        fx.values.at(6, 1) = -1;
        const PaneContext c = fx.paint(2, paint_macd_pane);
        EXPECT_EQ(fx.values.row_count(6), k.rows ? k.rows : 77);
        if (std::isnan(k.dif1))
            EXPECT_EQ(fx.values.at(6, 1), -1);
        else
            EXPECT_NEAR(fx.values.at(6, 1), k.dif1, 1e-2);
        EXPECT_EQ(c.axis_set, k.rows != 0);
        EXPECT_EQ(fx.picture.calls.isEmpty(), k.rows == 0);
    }
}

TEST(MacdPane, FlatClosesStoreTheirRowsAndStopAtTheEmptyRange) {
    Fixture fx(60, closes([](int) { return 50.0f; }), 30, 60, {9, 12, 26});
    fx.values.at(7, 1) = 8;
    const PaneContext c = fx.paint(2, paint_macd_pane);
    EXPECT_EQ(fx.values.row_count(6), 60 - 26 + 1);
    for (int r : {1, 2, 35}) EXPECT_EQ(fx.values.at(6, r), 0) << r;
    for (int r : {9, 10, 35}) EXPECT_EQ(fx.values.at(7, r), 0) << r;
    EXPECT_EQ(fx.values.at(7, 1), 8);
    EXPECT_FALSE(c.axis_set);
    EXPECT_TRUE(fx.picture.calls.isEmpty());
    EXPECT_TRUE(fx.box.calls.isEmpty());
}

TEST(MacdPane, ALengthOfZeroStopsWithoutAScale) {
    const std::array<int16_t, 3> params[] = {{0, 12, 26}, {9, 0, 26}, {9, 12, 0}, {-3, 12, 26}};
    for (const auto& p : params) {
        Fixture fx(60, closes([](int i) { return float(i % 7); }), 30, 60, p);
        fx.values.set_row_count(0, 77);
        const PaneContext c = fx.paint(0, paint_macd_pane);
        EXPECT_FALSE(c.axis_set);
        EXPECT_TRUE(fx.picture.calls.isEmpty());
        // Only a missing signal length gets as far as storing the DIF rows.
        EXPECT_EQ(fx.values.row_count(0), p[0] < 1 ? 60 - 26 + 1 : 77);
    }
}

// Every bar one up with a range of 2: +DM 1 and TR 2 in every raw row but the empty first one,
// so +DI is 50 and -DI 0 throughout, and DX is 100.
void rising(int i, BarTable::Row& r) {
    r[kBarLow] = float(i);
    r[kBarHigh] = float(i + 2);
    r[kBarClose] = float(i + 1);
}

TEST(DmiPane, RowsOfSteadyRisingBarsFromAnOldAdxRow) {
    Fixture fx(60, rising, 21, 40, {5, 0, 0});
    fx.values.at(5, 0) = 200;  // ADX(0) as an earlier paint left it
    for (int r = 1; r <= 5; ++r) fx.values.at(10, r) = -7;
    const PaneContext c = fx.paint(1, paint_dmi_pane);

    // Start 21 - 10 = 11: raw rows 2 to 31, smoothed rows 1 to 27.
    EXPECT_EQ(fx.values.row_count(3), 27);
    for (int r : {1, 2, 27}) {
        EXPECT_EQ(fx.values.at(3, r), 50) << r;
        EXPECT_EQ(fx.values.at(4, r), 0) << r;
    }
    const double adx[] = {180, 164, 151.2, 140.96, 132.768, 126.2144};
    for (int r = 1; r <= 6; ++r) EXPECT_NEAR(fx.values.at(5, r), adx[r - 1], 1e-3) << r;
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(fx.values.at(10, r), -7) << r;
    EXPECT_NEAR(fx.values.at(10, 6), (180 + 126.2144) / 2, 1e-3);

    // T 180, S 0: T' 189, S' -9.45; the level is 10 x CInt(198.45 / 20) = 100.
    ASSERT_TRUE(c.axis_set);
    EXPECT_NEAR(c.axis.base, -9.45, 1e-4);
    EXPECT_NEAR(c.axis.scale, 1160 / 198.45, 1e-4);
    ASSERT_EQ(fx.box.calls.size(), 1);
    EXPECT_EQ(fx.box.calls[0], QStringLiteral("text 1040.0,%1 \" 100\" 新細明體 9 c16777215")
                                   .arg(RecordingCanvas::n(1100 - (100 - double(c.axis.base)) * c.axis.scale)));

    // Bars 16 (row 3) to 40, four segments each, over the dotted level.
    ASSERT_EQ(fx.picture.calls.size(), 1 + 4 * 25);
    EXPECT_EQ(fx.picture.calls[0], QStringLiteral("line 10.0,%1 11655.0,%1 w1 s2 c8421504").arg(RecordingCanvas::n(c.y(100))));
    // C(16) = 7515 + 52.5, to the even 7568.
    EXPECT_EQ(fx.picture.calls[1], segment(7428, c.y(50), 7568, c.y(50), 255));
    EXPECT_EQ(fx.picture.calls[2], segment(7428, c.y(0), 7568, c.y(0), 32768));
    EXPECT_EQ(fx.picture.calls[3], segment(7428, c.y(fx.values.at(5, 2)), 7568, c.y(fx.values.at(5, 3)), 16744576));
    EXPECT_EQ(fx.picture.calls[4], segment(7428, c.y(-7), 7568, c.y(-7), 16711680));
    EXPECT_EQ(fx.picture.calls[100],
              segment(10788, c.y(fx.values.at(10, 26)), 10928, c.y(fx.values.at(10, 27)), 16711680));
}

TEST(DmiPane, TheFourthOutputLandsInColumnNinePlusThePane) {
    for (int pane = 0; pane < 3; ++pane) {
        Fixture fx(60, rising, 21, 40, {5, 0, 0});
        fx.values.at(3 * pane + 2, 0) = 200;
        fx.paint(pane, paint_dmi_pane);
        for (int column = 9; column < 12; ++column)
            EXPECT_EQ(fx.values.at(column, 6) != 0, column == 9 + pane) << pane << " " << column;
        EXPECT_NEAR(fx.values.at(9 + pane, 6), (180 + 126.2144) / 2, 1e-3);
        EXPECT_EQ(fx.values.row_count(3 * pane), 27);
    }
}

// Start 10 - 30 is taken up to bar 2, compared with bar 1 below it; bar 6 rises by 3 and falls
// by 3 and keeps both movements.
TEST(DmiPane, FirstBarAndAnOutsideBar) {
    Fixture fx(
        40,
        [](int i, BarTable::Row& r) {
            r[kBarHigh] = i == 1 ? 5 : i == 6 ? 14 : 11;
            r[kBarLow] = i == 1 ? 4 : i == 6 ? 6 : 9;
            r[kBarClose] = i == 1 ? 4.5f : 10;
        },
        10, 40, {15, 0, 0});
    fx.paint(0, paint_dmi_pane);
    // Raw rows 1 to 15: +DM 6 (bar 2) and 3 (bar 6), -DM 3 (bar 6); TR 6.5, 8 and 2 in the other 12.
    EXPECT_EQ(fx.values.row_count(0), 40 - 15 + 1);
    EXPECT_NEAR(fx.values.at(0, 1), 900 / 38.5, 1e-4);
    EXPECT_NEAR(fx.values.at(1, 1), 300 / 38.5, 1e-4);
}

TEST(DmiPane, FlatBarsLieOnTheBaseLine) {
    Fixture fx(60, [](int, BarTable::Row& r) { r[kBarHigh] = r[kBarLow] = r[kBarClose] = 50; }, 21, 40, {5, 0, 0});
    const PaneContext c = fx.paint(2, paint_dmi_pane);
    EXPECT_EQ(fx.values.row_count(6), 27);
    for (int column : {6, 7, 8, 11}) EXPECT_EQ(fx.values.at(column, 27), 0) << column;
    ASSERT_TRUE(c.axis_set);
    EXPECT_EQ(c.axis.scale, 1);
    EXPECT_EQ(c.axis.base, 0);
    ASSERT_EQ(fx.box.calls.size(), 1);
    EXPECT_TRUE(fx.box.calls[0].startsWith(QStringLiteral("text 1220.0,1100.0 \" 0\""))) << fx.box.calls[0].toStdString();
    ASSERT_EQ(fx.picture.calls.size(), 1 + 4 * 25);
    EXPECT_EQ(fx.picture.calls[0], QStringLiteral("line 10.0,1180.0 11655.0,1180.0 w1 s2 c8421504"));
    EXPECT_EQ(fx.picture.calls[100], segment(10788, 1180, 10928, 1180, 16711680));
}

TEST(DmiPane, TooManyBarsOrNoLengthLeaveThePaneAsItWas) {
    const struct {
        int first, last, n;
        bool paints;
    } cases[] = {{100, 920, 5, true}, {100, 921, 5, false}, {30, 40, 0, false}, {30, 40, -2, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.last * 10 + k.n);
        Fixture fx(1000, rising, k.first, k.last, {int16_t(k.n), 0, 0});
        fx.values.set_row_count(0, 77);
        fx.values.at(0, 1) = -1;
        const PaneContext c = fx.paint(0, paint_dmi_pane);
        EXPECT_EQ(c.axis_set, k.paints);
        EXPECT_EQ(fx.picture.calls.isEmpty(), !k.paints);
        EXPECT_EQ(fx.values.row_count(0), k.paints ? k.last - 90 + 3 - k.n : 77);
        EXPECT_EQ(fx.values.at(0, 1) == -1, !k.paints);
    }
}

}  // namespace
}  // namespace kavo::testing
