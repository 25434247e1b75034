#include "chart/trend_lines.h"

#include "chart/trend_overlay_canvas.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using kavo::BarTable;

// A window of bars whose highs and lows fall steadily towards the newest bar, so that only the
// rows given here become swing points. The geometry is chosen so that window row r lies at
// x = 100 r - 20 and a price v at y = 6000 - 10 v.
struct TrendScene {
    int window = 40;
    int older = 0;  // bars before the window; negative when the window reaches row 0 or beyond
    std::map<int, float> highs, lows;  // window row: high or low
    std::optional<float> oldest_high;
    std::optional<std::pair<float, float>> newest;  // high and low of the newest bar
    bool flat_highs = false;

    static constexpr double kHeight = 6000;
    double width() const { return 190 + (window - 1) * 100.0; }
    int count() const { return window + older; }

    BarTable bars() const {
        BarTable t(2000);
        t.count = int16_t(count());
        for (int b = 1; b <= count(); ++b) {
            const int r = b - older;
            const double s = r - window + 40;  // the slope is the same whatever the window's length
            float high = flat_highs ? 100 : float(60 - 0.5 * s), low = float(15 - 0.25 * s);
            if (auto it = highs.find(r); it != highs.end()) high = it->second;
            if (auto it = lows.find(r); it != lows.end()) low = it->second;
            if (r == 1 && oldest_high) high = *oldest_high;
            if (r == window && newest) std::tie(high, low) = *newest;
            t(b, kavo::kBarHigh) = high;
            t(b, kavo::kBarLow) = low;
        }
        return t;
    }

    kavo::ChartView view() const {
        kavo::ChartView v;
        v.view_bar_scale = 1;
        v.view_bar_unit = 100;
        v.view_body_width = 60;
        v.view_right_margin = 0;
        v.view_price_scale = 10;
        v.view_price_base = 0;
        return v;
    }

    QStringList lines(int mode = 1) const {
        kavo::testing::TrendOverlayCanvas canvas;
        kavo::paint_trend_lines(canvas, view(), width(), kHeight, bars(), count(), window, mode);
        return canvas.calls;
    }

    std::optional<kavo::TrendPivots> pivots() const {
        return kavo::find_trend_pivots(view(), width(), kHeight, bars(), count(), window);
    }
};

// The window rows of a list's entries 1 to count.
std::vector<int> rows_of(const kavo::TrendPivotList& list) {
    std::vector<int> rows;
    for (int e = 1; e <= list.count; ++e) rows.push_back(int(list.x[size_t(e)] + 20) / 100);
    return rows;
}

const QString kBlue = QStringLiteral("ff0000"), kRed = QStringLiteral("0000ff");
const QString kDarkBlue = QStringLiteral("900000"), kOlive = QStringLiteral("004040");

// Three collinear swing highs, rising towards the newest bar, and three collinear swing lows.
TrendScene highs_and_lows() {
    TrendScene s;
    s.highs = {{5, 350}, {15, 340}, {25, 330}};
    s.lows = {{5, 9}, {15, 7}, {25, 5}};
    s.newest = {40, -20};  // far from both lines
    return s;
}
const QString kHighLine = QStringLiteral("line 480.0,2500.0 3980.0,2850.0 ");
const QString kLowLine = QStringLiteral("line 480.0,5910.0 3980.0,5980.0 ");

}  // namespace

TEST(TrendLines, SwingPointsNeedThreeRowsOnEachSide) {
    struct Case {
        int window, spike_row;
        std::vector<int> rows;  // entries 1 on, the newest bar last
    } cases[] = {
        {6, 4, {6}},     // fewer than seven rows: the newest bar only
        {7, 4, {4, 7}},  // three bars before the newest bar
        {9, 7, {9}},     // the last three rows never are
    };
    for (const Case& c : cases) {
        TrendScene s;
        s.window = c.window;
        s.highs = {{c.spike_row, 200}};
        s.lows = {{c.spike_row, -10}};
        const auto p = s.pivots();
        ASSERT_TRUE(p) << c.window;
        EXPECT_EQ(rows_of(p->highs), c.rows) << c.window;
        EXPECT_EQ(rows_of(p->lows), c.rows) << c.window;
        EXPECT_TRUE(s.lines().isEmpty()) << c.window;
    }
}

TEST(TrendLines, EqualHighsAndLowsAreSwingPointsThatTheThinningReduces) {
    struct Case {
        const char* what;
        std::map<int, float> highs, lows;
        std::vector<int> high_rows, low_rows;
    } cases[] = {
        {"a flat top or bottom after a more extreme point keeps its last bar",
         {{8, 120}, {15, 100}, {16, 100}, {17, 100}},
         {{8, -5}, {15, 0}, {16, 0}, {17, 0}},
         {8, 17, 40},
         {8, 17, 40}},
        {"a flat top that is a turn keeps both its ends",
         {{8, 80}, {15, 100}, {16, 100}, {17, 100}, {28, 70}},
         {{8, 5}, {15, 0}, {16, 0}, {17, 0}},
         {8, 15, 17, 28, 40},
         {8, 15, 17, 40}},
    };
    for (const Case& c : cases) {
        TrendScene s;
        s.highs = c.highs;
        s.lows = c.lows;
        const auto p = s.pivots();
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ(rows_of(p->highs), c.high_rows) << c.what;
        EXPECT_EQ(rows_of(p->lows), c.low_rows) << c.what;
    }
}

TEST(TrendLines, ModeChoosesBrightOrDarkColours) {
    const TrendScene s = highs_and_lows();
    EXPECT_EQ(s.lines(1), QStringList({kHighLine + kBlue, kLowLine + kRed}));
    for (const int mode : {2, 0, 3}) EXPECT_EQ(s.lines(mode), QStringList({kHighLine + kDarkBlue, kLowLine + kOlive})) << mode;
}

TEST(TrendLines, TheWindowEndsAtTheNewestBarAndMayReachRowZeroOnly) {
    struct Case {
        int window, older;
        bool drawn;
    } cases[] = {
        {40, 10, true},    // the chart scrolled back: still the newest bars, placed from the right
        {40, -1, true},    // the oldest row of the window is row 0
        {40, -2, false},   // it would reach below row 0
        {1000, 0, true},
        {1001, 0, false},
    };
    for (const Case& c : cases) {
        TrendScene s;
        s.window = c.window;
        s.older = c.older;
        const int back = c.window - 40;
        s.highs = {{5 + back, 350}, {15 + back, 340}, {25 + back, 330}};
        const QString x_from = QString::number(100 * (5 + back) - 20) + ".0";
        const QString x_end = QString::number(100 * c.window - 20) + ".0";
        const QStringList expected = c.drawn ? QStringList{"line " + x_from + ",2500.0 " + x_end + ",2850.0 " + kBlue}
                                             : QStringList{};
        EXPECT_EQ(s.lines(), expected) << c.window << " " << c.older;
    }
}

TEST(TrendLines, ALineEndingBeyond500TwipsOutsideThePictureIsNotDrawn) {
    struct Case {
        std::map<int, float> highs;
        QStringList lines;
    } cases[] = {
        {{{5, 300}, {15, 400}, {25, 500}}, {}},  // ends at -500
        {{{5, 299}, {15, 399}, {25, 499}}, {"line 480.0,3010.0 3980.0,-490.0 " + kBlue}},
        {{{5, 300}, {15, 200}, {25, 100}}, {}},  // ends at the height + 500
        {{{5, 301}, {15, 201}, {25, 101}}, {"line 480.0,2990.0 3980.0,6490.0 " + kBlue}},
    };
    for (const Case& c : cases) {
        TrendScene s;
        s.highs = c.highs;
        EXPECT_EQ(s.lines(), c.lines) << c.highs.begin()->second;
    }
}

TEST(TrendLines, TwoPivotLinesNeedDistanceAndClearTheEntryBeforeTheirStart) {
    struct Case {
        const char* what;
        int window;
        std::map<int, float> highs;
        std::optional<float> oldest_high;
        QStringList lines;
    } cases[] = {
        {"two far pivots", 40, {{5, 100}, {30, 150}}, {}, {"line 480.0,5000.0 3980.0,4300.0 " + kBlue}},
        {"the left anchor above the line", 40, {{5, 100}, {30, 150}}, 200, {}},
        {"three pivots do not look at the anchor", 40, {{5, 350}, {15, 340}, {25, 330}}, 200, {kHighLine + kBlue}},
        {"a long line whose second pivot is near the end", 76, {{5, 100}, {70, 150}}, {}, {}},
        {"a long line eight bars from the end", 78, {{5, 100}, {70, 150}}, {}, {"line 480.0,5000.0 7780.0,4438.5 " + kBlue}},
    };
    for (const Case& c : cases) {
        TrendScene s;
        s.window = c.window;
        s.highs = c.highs;
        s.oldest_high = c.oldest_high;
        EXPECT_EQ(s.lines(), c.lines) << c.what;
    }
}

TEST(TrendLines, MoreThan200EntriesInAListEndTheCallSilently) {
    // Every bar is a swing high: 199 of them in 205 rows, and the newest bar.
    TrendScene s;
    s.flat_highs = true;
    s.lows = {{5, 9}, {15, 7}, {25, 5}};
    s.window = 205;
    ASSERT_TRUE(s.pivots());
    EXPECT_TRUE(s.lines().contains("line 480.0,5910.0 20480.0,6310.0 " + kRed));
    s.window = 206;
    EXPECT_FALSE(s.pivots());
    EXPECT_TRUE(s.lines().isEmpty());
}

TEST(TrendLines, AZeroYEndsTheCallAndKeepsTheLinesDrawn) {
    TrendScene s = highs_and_lows();
    s.newest = {600, 600};  // the newest bar at the top edge of the picture
    EXPECT_EQ(s.lines(), QStringList({kHighLine + kBlue}));
}
