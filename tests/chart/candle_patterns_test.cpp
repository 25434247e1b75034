/*
 * Checks recognise_candle_pattern, which names the candle shape ending at a given bar, and
 * draw_candle_pattern, which writes that name beside the bar. A shape is a short list of bars;
 * table_of places it so that its last bar falls on the tested row, and expect_cases compares the
 * name and direction that come back. Many cases come in near pairs, one just inside a condition
 * and one just outside, so an edge that moves shows up as a failed row. The last test compares the
 * drawing calls that a canvas records.
 */
#include "chart/candle_patterns.h"

#include "chart/trend_overlay_canvas.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kavo::BarTable;

// A case that leaves the volume out gets 1000, the same as the quiet bars, so it shows no jump in
// volume.
struct Bar {
    float o, h, l, c, v = 1000;
};
using Bars = std::vector<Bar>;

Bars operator+(Bars a, const Bars& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The bars end at row `last`; the rows before them hold a quiet bar around 1000.
BarTable table_of(const Bars& bars, int last) {
    // With last = 30 and three bars, first is 28: rows 1 to 27 get the quiet bar and rows 28 to 30
    // the shape. An empty list makes first = last + 1, so each row is quiet. If there are more
    // bars than rows, first drops below 1 and the leading bars are left out.
    BarTable t(100);
    t.count = int16_t(last);
    const int first = last - int(bars.size()) + 1;
    for (int row = 1; row <= last; ++row) {
        const Bar b = row < first ? Bar{1000, 1001, 999, 1000} : bars[size_t(row - first)];
        t(row, kavo::kBarOpen) = b.o;
        t(row, kavo::kBarHigh) = b.h;
        t(row, kavo::kBarLow) = b.l;
        t(row, kavo::kBarClose) = b.c;
        t(row, kavo::kBarVolume) = b.v;
    }
    return t;
}

Bars repeat(Bar b, int n) { return Bars(size_t(n), b); }

// Bars i-5 and i-4 well above the rest, for the tests that want bar i-1 at a low; and well
// below, for those that want it at a high.
const Bars kFromAbove = {{1100, 1105, 1095, 1100}, {1100, 1105, 1095, 1100}};
// Constants in one file are initialised in the order they are defined, so this list and kFromAbove
// must stay above the ones built from them.
const Bars kFromBelow = {{950, 955, 945, 950}, {955, 960, 950, 958}};

// A morning star: the left bar, the one-bar island, bar i above the gap.
const Bar kStarLeft{1050, 1055, 1030, 1035};
// The high of 1015 lies below the left bar's low of 1030 and below the next bar's low of 1018,
// which leaves a gap on both sides.
const Bar kIsland{1010, 1015, 1005, 1012};
const Bar kAboveGap{1020, 1040, 1018, 1038};
// An evening star.
const Bar kEveningLeft{1000, 1020, 995, 1015};
const Bar kHighIsland{1030, 1035, 1025, 1032};
const Bar kBelowGap{1020, 1022, 1005, 1008};

// The second body, 1012 to 1020, lies within the first, 1008 to 1030, and the third bar closes
// above both at 1038.
const Bars kThreeRedsInside = {{1030, 1032, 1005, 1008}, {1012, 1022, 1010, 1020}, {1018, 1040, 1016, 1038}};
const Bars kEngulfing = {{1010, 1012, 1000, 1002, 100}, {998, 1015, 996, 1014, 2000}};
// The last body also covers the bar just before it, with 2000 against 1000 in volume, so these
// bars still count as an engulfing when the larger shape is refused.
const Bars kOneRedEatsThree = {{1060, 1062, 1040, 1042}, {1042, 1044, 1025, 1027}, {1027, 1029, 1010, 1012},
                               {1010, 1065, 1008, 1063, 2000}};
// Lows fall from 1095 to 1020 over bars i-5 to i-1, so bar i-1 holds the five-bar low. The last
// bar has a body of 6 and a lower shadow of 15.
const Bars kHammerFromAbove = kFromAbove + Bars{{1080, 1082, 1060, 1062}, {1062, 1064, 1040, 1042},
                                                {1040, 1042, 1020, 1022}, {1015, 1021, 1000, 1021}};
const Bars kShootingStar = kFromBelow + Bars{{960, 975, 958, 972}, {972, 990, 970, 988}, {988, 1010, 986, 1008}};
const Bars kDarkCloud = kFromBelow + Bars{{960, 975, 958, 972}, {972, 990, 970, 988}, {990, 1030, 988, 1028},
                                          {1032, 1035, 1000, 1005}};

struct Case {
    const char* what;
    Bars bars;
    QString name;
    QString direction;
    int i = 30;
};

// A default QString equals an empty one; given for both name and direction, none says that no
// pattern is expected.
const QString U = QStringLiteral("U"), D = QStringLiteral("D"), none;

void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const kavo::CandlePattern got = kavo::recognise_candle_pattern(table_of(c.bars, c.i), c.i);
        EXPECT_EQ(got.name, c.name) << c.what;
        EXPECT_EQ(got.direction, c.direction) << c.what;
    }
}

}  // namespace

// An island bar that opens at its close and has both shadows changes the name; an open of 1011
// against a close of 1010 does not. An island may hold up to 19 bars, which puts the left bar 20
// rows back; with 20 island bars nothing is reported.
TEST(CandlePatterns, MorningAndEveningStars) {
    expect_cases({
        {"morning star", {kStarLeft, kIsland, kAboveGap}, QStringLiteral("晨星"), U},
        {"a doji island with both shadows", {kStarLeft, {1010, 1015, 1005, 1010}, kAboveGap}, QStringLiteral("晨星棄嬰"), U},
        {"an island open one tick off its close", {kStarLeft, {1011, 1015, 1005, 1010}, kAboveGap}, QStringLiteral("晨星"), U},
        {"a doji island without a lower shadow", {kStarLeft, {1010, 1015, 1010, 1010}, kAboveGap}, QStringLiteral("晨星"), U},
        {"a two-bar island", {kStarLeft, {1012, 1016, 1004, 1008}, {1008, 1014, 1003, 1010}, kAboveGap},
         QStringLiteral("孤島晨星"), U},
        {"the left bar 20 rows back", Bars{kStarLeft} + repeat(kIsland, 19) + Bars{kAboveGap}, QStringLiteral("孤島晨星"), U},
        {"the left bar 21 rows back", Bars{kStarLeft} + repeat(kIsland, 20) + Bars{kAboveGap}, none, none},
        {"a left bar reaching into the island", {{1050, 1055, 1014, 1035}, kIsland, kAboveGap}, none, none},
        {"evening star", {kEveningLeft, kHighIsland, kBelowGap}, QStringLiteral("夜星"), D},
        {"an evening doji island", {kEveningLeft, {1030, 1035, 1025, 1030}, kBelowGap}, QStringLiteral("夜星棄嬰"), D},
        {"a two-bar island above", {kEveningLeft, {1028, 1036, 1024, 1032}, kHighIsland, kBelowGap},
         QStringLiteral("孤島夜星"), D},
    });
}

TEST(CandlePatterns, ThreeMethods) {
    // The pairs fill bars i-6 and i-5. Their ranges, 985 to 995 and 1035 to 1045, cannot hold the
    // inside bars, which run from 1005 to 1025, so the frame has to be bar i-4.
    const Bars low_pair = repeat({990, 995, 985, 990}, 2);
    const Bars high_pair = repeat({1040, 1045, 1035, 1040}, 2);
    const Bars inside_up = {{1020, 1025, 1010, 1012}, {1015, 1022, 1008, 1010}, {1012, 1020, 1005, 1008}};
    const Bars inside_down = {{1010, 1020, 1005, 1018}, {1012, 1022, 1008, 1020}, {1015, 1025, 1010, 1022}};
    // Bar i must close beyond the frame: 1038 over a high of 1030, or 982 under a low of 1000. In
    // the last case the shape is whole, but its frame is row 1 and i is 5, so nothing is expected.
    const Bar rising_frame{1000, 1030, 998, 1028}, falling_frame{1030, 1032, 1000, 1002};
    expect_cases({
        {"frame four back", low_pair + Bars{rising_frame} + inside_up + Bars{{1010, 1040, 1008, 1038}},
         QStringLiteral("上升三法"), U},
        {"frame six back", Bars{rising_frame} + repeat({1020, 1025, 1010, 1012}, 5) + Bars{{1010, 1040, 1008, 1038}},
         QStringLiteral("上升三法"), U},
        {"falling", high_pair + Bars{falling_frame} + inside_down + Bars{{1000, 1002, 980, 982}}, QStringLiteral("下降三法"), D},
        {"bar 5 is too early", Bars{rising_frame} + inside_up + Bars{{1010, 1040, 1008, 1038}}, none, none, 5},
    });
}

// Shapes built on kFromAbove or kFromBelow are gated: they need a bar before i at a recent low or
// high. The rest follow directly on the quiet bars. In the sandwich bar i-2 holds the low of 1010,
// while bar i-1 only goes down to 1020.
TEST(CandlePatterns, GatedAndUngatedShapes) {
    // The near misses change one price each. Opens of 1010 and 1010.01 are already too far apart
    // for separating lines, and closes of 1010 and 1010.5 for a matching low. A hammer or shooting
    // star that closes at its open gets no name.
    expect_cases({
        {"one red eats three black", kFromAbove + kOneRedEatsThree, QStringLiteral("一紅吃三黑"), U},
        {"one black eats three red",
         kFromBelow + Bars{{990, 1012, 988, 1010}, {1010, 1027, 1008, 1025}, {1025, 1042, 1023, 1040}, {1042, 1044, 985, 987}},
         QStringLiteral("一黑吃三紅"), D},
        {"swallow in the nest",
         kFromAbove + Bars{{1060, 1062, 1040, 1042}, {1040, 1041, 1020, 1022}, {1015, 1025, 1012, 1018}, {1026, 1027, 1010, 1011}},
         QStringLiteral("閨中乳燕"), U},
        {"three stars at a high",
         kFromBelow + Bars{{1000, 1012, 998, 1010}, {1030, 1035, 1025, 1031}, {1032, 1038, 1028, 1030}, {1031, 1036, 1027, 1029}},
         QStringLiteral("空頭三星"), D},
        {"three stars at a low",
         kFromAbove + Bars{{1060, 1062, 1040, 1042}, {1020, 1025, 1015, 1021}, {1018, 1022, 1012, 1016}, {1015, 1020, 1011, 1017}},
         QStringLiteral("多頭三星"), U},
        {"sandwich, gated at bar i-2",
         kFromAbove + Bars{{1060, 1062, 1040, 1042}, {1030, 1032, 1010, 1012}, {1020, 1045, 1020, 1040}, {1045, 1046, 1010, 1013}},
         QStringLiteral("多頭三明治"), U},
        {"three inside, rising", kThreeRedsInside, QStringLiteral("內困三紅"), U},
        {"three inside, falling", {{1008, 1032, 1005, 1030}, {1025, 1027, 1012, 1015}, {1018, 1020, 997, 1000}},
         QStringLiteral("內困三黑"), D},
        {"three soldiers", {{1000, 1012, 998, 1010}, {1005, 1024, 1003, 1022}, {1015, 1036, 1013, 1034}}, QStringLiteral("三紅兵"), U},
        {"three crows", {{1034, 1036, 1022, 1024}, {1030, 1031, 1010, 1012}, {1020, 1021, 998, 1000}}, QStringLiteral("三烏鴉"), D},
        {"two crows", {{1000, 1012, 998, 1010}, {1025, 1028, 1018, 1020}, {1030, 1032, 1015, 1018}}, QStringLiteral("雙鴉旋空"), D},
        {"engulfing, rising", kEngulfing, QStringLiteral("多頭吞噬線"), U},
        {"engulfing, falling", {{1002, 1012, 1000, 1010, 100}, {1014, 1016, 999, 1000, 2000}}, QStringLiteral("空頭吞噬線"), D},
        {"harami, rising", {{1030, 1032, 998, 1000, 2000}, {1005, 1020, 1003, 1018}}, QStringLiteral("多頭母子懷抱線"), U},
        {"harami, falling", {{1000, 1032, 998, 1030, 2000}, {1025, 1027, 1005, 1008}}, QStringLiteral("空頭母子懷抱線"), D},
        {"separating lines, rising", {{1010, 1012, 998, 1000}, {1010, 1025, 1008, 1022}}, QStringLiteral("多頭隔離線"), U},
        {"rising opens a little apart", {{1010, 1012, 998, 1000}, {1010.01f, 1025, 1008, 1022}}, none, none},
        {"separating lines, falling", {{1000, 1012, 998, 1010}, {1000, 1002, 985, 988}}, QStringLiteral("空頭隔離線"), D},
        {"falling opens a little apart", {{1000, 1012, 998, 1010}, {1000.5f, 1002, 985, 988}}, none, none},
        {"dark cloud", kDarkCloud, QStringLiteral("烏雲罩頂"), D},
        {"piercing",
         kFromAbove + Bars{{1080, 1082, 1060, 1062}, {1062, 1064, 1040, 1042}, {1040, 1042, 1000, 1002}, {998, 1030, 996, 1028}},
         QStringLiteral("底部貫穿線"), U},
        {"matching low",
         kFromAbove + Bars{{1080, 1082, 1060, 1062}, {1062, 1064, 1040, 1042}, {1030, 1032, 1008, 1010}, {1035, 1036, 1008, 1010}},
         QStringLiteral("對齊低點"), U},
        {"closes a little apart",
         kFromAbove + Bars{{1080, 1082, 1060, 1062}, {1062, 1064, 1040, 1042}, {1030, 1032, 1008, 1010}, {1035, 1036, 1008, 1010.5f}},
         none, none},
        {"shooting star, rising body", kShootingStar + Bars{{1008, 1030, 1008, 1014}}, QStringLiteral("流星線"), D},
        {"shooting star, falling body", kShootingStar + Bars{{1014, 1030, 1008, 1008}}, QStringLiteral("流星線"), D},
        {"shooting star with no body", kShootingStar + Bars{{1008, 1030, 1008, 1008}}, none, none},
        {"hammer", kHammerFromAbove, QStringLiteral("鎚子線"), U},
        {"hammer with no body", kFromAbove + Bars{{1080, 1082, 1060, 1062}, {1062, 1064, 1040, 1042}, {1040, 1042, 1020, 1022},
                                                  {1021, 1021, 1000, 1021}},
         none, none},
    });
}

TEST(CandlePatterns, GatesAndTheShadowRatioAtTheirEdges) {
    // Bar i-3's high sets the five-bar high: 4 or 9 above bar i-1 passes, 5 or 10 does not.
    auto with_high = [](Bars bars, float high) {
        // The lists have six bars, so size() - 4 is index 2, which is bar i-3. Bar i-1 peaks at
        // 1030 in the dark cloud and at 1010 in the shooting star, so 1034 is 4 above the one and
        // 1019 is 9 above the other.
        bars[bars.size() - 4].h = high;
        return bars;
    };
    const Bars shooting = kShootingStar + Bars{{1008, 1030, 1008, 1014}};
    auto hammer_opening_at = [](float open) {
        Bars bars = kHammerFromAbove;
        // The low stays at 1000 and the close at 1021. An open of 1014 gives a shadow of 14 over a
        // body of 7, exactly twice; 1012 gives 12 over 9.
        bars.back().o = open;
        return bars;
    };
    // In the last case the five-bar low is 990 and bar i-1 reaches 1010. The gated shape is
    // refused and the engulfing in the same bars is reported instead.
    expect_cases({
        {"a lower shadow of twice the body", hammer_opening_at(1014), QStringLiteral("鎚子線"), U},
        {"a lower shadow of 1.33 bodies", hammer_opening_at(1012), none, none},
        {"dark cloud 4 below the five-bar high", with_high(kDarkCloud, 1034), QStringLiteral("烏雲罩頂"), D},
        {"dark cloud 5 below the five-bar high", with_high(kDarkCloud, 1035), none, none},
        {"shooting star 9 below the five-bar high", with_high(shooting, 1019), QStringLiteral("流星線"), D},
        {"shooting star 10 below the five-bar high", with_high(shooting, 1020), none, none},
        {"one red eats three with bar i-1 20 above the five-bar low",
         Bars{{1000, 1005, 990, 1000}, {1040, 1045, 1035, 1040}} + kOneRedEatsThree, QStringLiteral("多頭吞噬線"), U},
    });
}

TEST(CandlePatterns, VolumeAndTheFirstBars) {
    // The bar before has a volume of 100, so 200 is exactly twice as much and 199 falls just
    // short.
    Bars quiet = kEngulfing;
    quiet.back().v = 199;
    Bars just = kEngulfing;
    just.back().v = 200;
    // The hammer's six bars ending at bar 5 put row 0 among the five bars before it.
    const Bars hammer_from_row_1(kHammerFromAbove.begin() + 1, kHammerFromAbove.end());
    // The hammer passes at bar 6 because bars i-5 to i-1 are then rows 1 to 5.
    expect_cases({
        {"volume 199", quiet, none, none},
        {"volume 200", just, QStringLiteral("多頭吞噬線"), U},
        {"a star at bar 4", {kStarLeft, kIsland, kAboveGap}, QStringLiteral("晨星"), U, 4},
        {"an ungated shape at bar 4", kThreeRedsInside, none, none, 4},
        {"an ungated shape at bar 5", kThreeRedsInside, QStringLiteral("內困三紅"), U, 5},
        {"a gated shape at bar 5", hammer_from_row_1, none, none, 5},
        {"the same gated shape at bar 6", kHammerFromAbove, QStringLiteral("鎚子線"), U, 6},
    });
    // A row number below the table or beyond its capacity must give a default CandlePattern.
    EXPECT_EQ(kavo::recognise_candle_pattern(table_of(kEngulfing, 30), -1), kavo::CandlePattern{});
    BarTable full = table_of(kEngulfing, 30);
    EXPECT_EQ(kavo::recognise_candle_pattern(full, full.capacity() + 1), kavo::CandlePattern{});
}

TEST(CandlePatterns, TheFirstTestThatMatchesDecides) {
    // The low of 1016 clears the island's high of 1015 by one, which completes the star, while a
    // lower shadow of 12 under a body of 3 also makes a hammer.
    const Bar hammer_above_gap{1028, 1031, 1016, 1031};
    const Bars star_hammer = Bars{{1100, 1105, 1095, 1100}} + kFromAbove + Bars{kStarLeft, kIsland, hammer_above_gap};
    Bars cut_left = star_hammer;
    cut_left[3].l = 1014;  // the left bar now reaches into the island
    expect_cases({
        {"a star that is also a hammer", star_hammer, QStringLiteral("晨星"), U},
        {"the hammer without the star", cut_left, QStringLiteral("鎚子線"), U},
        {"one red eats three that also engulfs", kFromAbove + kOneRedEatsThree, QStringLiteral("一紅吃三黑"), U},
    });
}

TEST(CandlePatterns, TheLabelRunsDownBesideTheBar) {
    // With a price scale of 10 and a base of 900, the high of 1040 lies at 6000 - 1400 = 4600. The
    // line starts 150 above that at 4450 and is 400 long; the characters follow beyond its end,
    // 200 apart. With a base of 600 the low of 1005 lies at 1950 and the label runs down from
    // 2100.
    kavo::ChartView view;
    view.view_bar_scale = 1;
    view.view_bar_unit = 100;
    view.view_body_width = 60;
    view.view_right_margin = 0;
    view.view_price_scale = 10;
    const double width = 3000, height = 6000;  // bar 30 centred at x = 2850
    struct LabelCase {
        const char* what;
        Bars bars;
        float base;
        QStringList calls;
    } cases[] = {
        {"a rising name above a bar in the lower half", {kStarLeft, kIsland, kAboveGap}, 900,
         {"line 2850.0,4450.0 2850.0,4050.0 ffffff", "point 2750.0,3650.0 0000ff", "text 2750.0,3650.0 晨 0000ff",
          "point 2750.0,3850.0 0000ff", "text 2750.0,3850.0 星 0000ff"}},
        {"a falling name below a bar in the upper half", {kEveningLeft, kHighIsland, kBelowGap}, 600,
         {"line 2850.0,2100.0 2850.0,2500.0 ffffff", "point 2750.0,2700.0 00ff00", "text 2750.0,2700.0 夜 00ff00",
          "point 2750.0,2900.0 00ff00", "text 2750.0,2900.0 星 00ff00"}},
        {"no pattern among quiet bars", Bars{}, 900, {}},
    };
    for (const LabelCase& c : cases) {
        view.view_price_base = c.base;
        kavo::testing::TrendOverlayCanvas canvas;
        kavo::draw_candle_pattern(canvas, view, width, height, table_of(c.bars, 30), 30, 30);
        EXPECT_EQ(canvas.calls, c.calls) << c.what;
    }
}
