// The support and pressure lines: the line checks, the line search and the output on lists set
// by hand, and whole calls on hundred-bar day and week windows, directly and as token 201.

#include "eval_fixture.h"
#include "indicator_window.h"
#include "strategy/eval/calc_frame.h"
#include "strategy/eval/support_pressure.h"
#include "strategy/eval/support_pressure_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kavo::testing {
namespace {

using support_pressure::Frame;
using support_pressure::LineLists;
using support_pressure::PriceList;

// ---- the line checks on five anchors set by hand ----

enum class Answer { Stands, Crossed, Fault };
Answer answer(std::optional<bool> a) { return !a ? Answer::Fault : *a ? Answer::Stands : Answer::Crossed; }

using Check = std::optional<bool> (*)(const SupportPressureAnchors&, int, int, float);
const Check kPressure = support_pressure::check_pressure_line;
const Check kSupport = support_pressure::check_support_line;
const Check kPressureWide = support_pressure::check_pressure_line_wide;
const Check kSupportWide = support_pressure::check_support_line_wide;

// Entries 0 to 4 at x = 0, 1000, ... 4000, the same in both lists; entry 4 is the newest bar.
SupportPressureAnchors five_anchors(const std::array<float, 5>& y) {
    SupportPressureAnchors a;
    for (size_t i = 0; i < y.size(); ++i) {
        a.pressure_x[i] = a.support_x[i] = 1000.0f * float(i);
        a.pressure_y[i] = a.support_y[i] = y[i];
    }
    return a;
}

struct CheckCase {
    const char* what;
    Check check;
    std::array<float, 5> y;
    int k;
    float s;
    Answer expected;
};

// A smaller y is a higher price. The line through entry 1 (y 100) with slope 0 lies at 100.
const std::vector<CheckCase> kCheckCases = {
    {"a swing high exactly 1 % above the line", kPressure, {500, 100, 99, 100, 500}, 1, 0, Answer::Stands},
    {"a swing high just over 1 % above the line", kPressure, {500, 100, 98.99f, 100, 500}, 1, 0, Answer::Crossed},
    {"a swing high far below the line", kPressure, {500, 100, 150, 100, 500}, 1, 0, Answer::Stands},
    {"a swing low exactly 1 % below the line", kSupport, {50, 100, 101, 100, 50}, 1, 0, Answer::Stands},
    {"a swing low just over 1 % below the line", kSupport, {50, 100, 101.01f, 100, 50}, 1, 0, Answer::Crossed},
    {"a swing low far above the line", kSupport, {50, 100, 50, 100, 50}, 1, 0, Answer::Stands},
    {"a swing low far below the line", kSupport, {50, 100, 150, 100, 50}, 1, 0, Answer::Crossed},
    {"the newest bar above a pressure line", kPressureWide, {500, 100, 100, 100, 10}, 1, 0, Answer::Stands},
    {"the newest bar below a support line", kSupportWide, {50, 100, 100, 100, 900}, 1, 0, Answer::Stands},
    {"the narrow check leaves out the anchor before k", kPressure, {10, 100, 100, 100, 500}, 1, 0, Answer::Stands},
    {"the wide check takes entry 0 for k = 1", kPressureWide, {10, 100, 100, 100, 500}, 1, 0, Answer::Crossed},
    {"the wide check of a support line the same", kSupportWide, {900, 100, 100, 100, 50}, 1, 0, Answer::Crossed},
    {"the wide check from k = 2 starts at entry 1", kPressureWide, {10, 100, 100, 100, 500}, 2, 0, Answer::Stands},
    {"the wide check from k = 2 tests entry 1", kPressureWide, {500, 10, 100, 100, 500}, 2, 0, Answer::Crossed},
    // A slope of 0.02 puts the line at 80 at x 2000 and 60 at x 3000.
    {"a sloped line through its anchors", kPressure, {500, 100, 80, 60, 500}, 1, 0.02f, Answer::Stands},
    {"a sloped line 1/60 under an anchor", kPressure, {500, 100, 80, 59, 500}, 1, 0.02f, Answer::Crossed},
    // A slope of 1/16 from y 125 reaches y 0 at x 3000.
    {"a line at y 0 at an anchor", kSupport, {50, 125, 62.5f, 10, 50}, 1, 0.0625f, Answer::Fault},
    {"a crossing before the anchor at y 0 answers first", kPressure, {500, 125, 30, 10, 500}, 1, 0.0625f, Answer::Crossed},
};

TEST(SupportPressureChecks, AnswerByDeviationSideAndRange) {
    for (const CheckCase& c : kCheckCases) {
        const SupportPressureAnchors a = five_anchors(c.y);
        EXPECT_EQ(answer(c.check(a, c.k, 4, c.s)), c.expected) << c.what;
    }
}

TEST(SupportPressureChecks, ReadOnlyTheirOwnList) {
    SupportPressureAnchors a = five_anchors({500, 100, 100, 100, 500});
    a.support_y[2] = 10;  // a support anchor far above: no matter to either pressure check
    EXPECT_EQ(answer(kPressure(a, 1, 4, 0)), Answer::Stands);
    a.pressure_y[2] = 10;
    EXPECT_EQ(answer(kPressure(a, 1, 4, 0)), Answer::Crossed);
    a.support_y[2] = 150;
    EXPECT_EQ(answer(kSupport(a, 1, 4, 0)), Answer::Crossed);
}

// ---- the line search on lists set by hand ----

// Base 0 and scale 1: price = 6135 - y. Close 50: lines between y 6078 and 6092 are kept.
Frame hand_frame(float close = 50, float scale = 1) {
    Frame f;
    f.base = 0;
    f.scale = scale;
    f.close = close;
    return f;
}

// The support list of `entries` (entry 0 first); the pressure list only its two ends, which
// make no line.
void set_support(SupportPressureAnchors& a, Frame& f, const std::vector<std::pair<float, float>>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        a.support_x[i] = entries[i].first;
        a.support_y[i] = entries[i].second;
    }
    f.support_last = int(entries.size()) - 1;
    a.pressure_x[0] = 50;
    a.pressure_x[1] = 10288;
    a.pressure_y[0] = a.pressure_y[1] = 6085;
    f.pressure_last = 1;
}

std::vector<float> prices(const PriceList& l) { return {l.price.begin() + 1, l.price.begin() + 1 + l.count}; }

struct SearchCase {
    const char* what;
    std::vector<std::pair<float, float>> entries;
    bool found;                 // no fault
    std::vector<float> long_prices;
};

// Anchors at x 1000 and after have ages 10 and above 10 up to 40: every line here is long.
const std::vector<SearchCase> kSearchCases = {
    // The line at 6090 (price 45) carried to the third anchor at y 6000: 90 / 6000 = 0.015.
    {"a third anchor 0.015 off", {{50, 6090}, {1000, 6090}, {2000, 6090}, {3000, 6000}}, true, {45}},
    {"a third anchor just over 0.015 off", {{50, 6090}, {1000, 6090}, {2000, 6090}, {3000, 5999.99f}}, true, {}},
    {"a third anchor at y 0", {{50, 6090}, {1000, 6090}, {2000, 6090}, {3000, 0}}, false, {}},
    // Two anchors 3000 apart; the newest entry is far off the line.
    {"a line at the top of the band", {{50, 6078}, {1000, 6078}, {4000, 6078}, {10288, 5000}}, true, {}},
    {"a line at the foot of the band", {{50, 6092}, {1000, 6092}, {4000, 6092}, {10288, 5000}}, true, {}},
    {"a line just inside the top", {{50, 6078.5f}, {1000, 6078.5f}, {4000, 6078.5f}, {10288, 5000}}, true, {56.5f}},
    {"a line just inside the foot", {{50, 6091.5f}, {1000, 6091.5f}, {4000, 6091.5f}, {10288, 5000}}, true, {43.5f}},
    // Through anchors 1-2 with third anchors 3 and 4, 1-3 and 2-3 with 4, and the pair 1-4.
    {"one line found five times", {{50, 6090}, {1000, 6090}, {2000, 6090}, {3000, 6090}, {4000, 6090}, {10288, 5000}}, true, {45}},
};

TEST(SupportPressureSearch, ThreeAnchorLimitBandAndCopies) {
    for (const SearchCase& c : kSearchCases) {
        SupportPressureAnchors a;
        Frame f = hand_frame();
        set_support(a, f, c.entries);
        LineLists lists;
        ASSERT_EQ(support_pressure::find_lines(a, f, lists), c.found) << c.what;
        if (!c.found) continue;
        EXPECT_EQ(prices(lists.support[support_pressure::Long]), c.long_prices) << c.what;
        EXPECT_EQ(lists.support[support_pressure::Medium].count + lists.support[support_pressure::Short].count, 0) << c.what;
        for (const PriceList& l : lists.pressure) EXPECT_EQ(l.count, 0) << c.what;
    }
}

TEST(SupportPressureSearch, ListsSortedWithoutCopiesOrAFirstZero) {
    // Pressure: flat lines at y 6080 (price 55) through entries 1 to 3 and at 6090 (price 45)
    // through 4 to 6, all long. The line at 55 is recorded through several pairs and third
    // anchors, the one at 45 last; a line from one level to the other leaves the band.
    SupportPressureAnchors a;
    Frame f = hand_frame();
    set_support(a, f, {{50, 6085}, {10288, 6085}});
    const std::vector<std::pair<float, float>> pressure = {{50, 6080},   {1000, 6080}, {1300, 6080}, {1600, 6080},
                                                           {2000, 6090}, {2300, 6090}, {2600, 6090}, {10288, 6500}};
    for (size_t i = 0; i < pressure.size(); ++i) {
        a.pressure_x[i] = pressure[i].first;
        a.pressure_y[i] = pressure[i].second;
    }
    f.pressure_last = int(pressure.size()) - 1;
    LineLists lists;
    ASSERT_TRUE(support_pressure::find_lines(a, f, lists));
    EXPECT_EQ(prices(lists.pressure[support_pressure::Long]), std::vector<float>({45, 55}));

    // Scale 1000 and close 0.005: a line at y 6130 prices 0.005, which truncates to 0.
    SupportPressureAnchors z;
    Frame fz = hand_frame(0.005f, 1000);
    set_support(z, fz, {{50, 6130}, {1000, 6130}, {4000, 6130}, {10288, 5000}});
    LineLists zero;
    ASSERT_TRUE(support_pressure::find_lines(z, fz, zero));
    EXPECT_EQ(zero.support[support_pressure::Long].count, 0);
}

TEST(SupportPressureSearch, AFiftyFirstPriceFails) {
    // One line through 49 anchors 207 apart: every triple and pair records it again.
    auto run = [](int anchors) {
        SupportPressureAnchors a;
        Frame f = hand_frame();
        std::vector<std::pair<float, float>> entries = {{50, 6090}};
        for (int i = 1; i <= anchors; ++i) entries.push_back({207.0f * float(i), 6090});
        entries.push_back({10288, 5000});
        set_support(a, f, entries);
        LineLists lists;
        return support_pressure::find_lines(a, f, lists);
    };
    EXPECT_TRUE(run(3));
    EXPECT_FALSE(run(49));
}

// ---- the output ----

PriceList list_of(const std::vector<float>& p) {
    PriceList l;
    for (float v : p) l.price[size_t(++l.count)] = v;
    return l;
}

std::vector<float> cells(const ArrayResult& r, int first, int last) { return {r.begin() + first, r.begin() + last + 1}; }

TEST(SupportPressureOutput, ChosenClassesSupportHighestFirstPressureLowestFirst) {
    LineLists lists;
    lists.support = {list_of({101, 105}), list_of({103}), list_of({99, 107})};
    lists.pressure = {list_of({120}), list_of({110, 130}), list_of({115})};
    struct Case {
        std::array<bool, 3> chosen;
        std::vector<float> support, pressure;
    };
    const std::vector<Case> cases = {
        {{true, true, true}, {107, 105, 103, 101, 99}, {110, 115, 120, 130}},
        {{true, false, true}, {107, 105, 101, 99}, {115, 120}},
        {{false, true, false}, {103}, {110, 130}},
        {{false, false, false}, {}, {}},
    };
    for (const Case& c : cases) {
        ArrayResult out{};
        out.fill(-1);
        support_pressure::write_lines(lists, c.chosen, out);
        std::vector<float> support = c.support, pressure = c.pressure;
        support.resize(support.size() + 1, -1);  // the cell after the last price is left alone
        pressure.resize(pressure.size() + 1, -1);
        EXPECT_EQ(cells(out, 1, int(support.size())), support);
        EXPECT_EQ(cells(out, 101, 100 + int(pressure.size())), pressure);
        EXPECT_EQ(out[0], -1);
    }
}

TEST(SupportPressureOutput, SupportPastCell100IsOverwrittenByPressure) {
    // Support prices 1 to 120, pressure 1000 to 1009: cells 1 to 120 read 120 down to 1, then
    // pressure in 101 to 110, and cells 111 to 120 keep the lowest support prices, 10 to 1.
    std::vector<float> a, b, c, p;
    for (int i = 1; i <= 120; ++i) (i <= 50 ? a : i <= 100 ? b : c).push_back(float(i));
    for (int i = 0; i < 10; ++i) p.push_back(float(1009 - i));
    LineLists lists;
    lists.support = {list_of(a), list_of(b), list_of(c)};
    lists.pressure = {list_of(p), PriceList{}, PriceList{}};
    ArrayResult out{};
    support_pressure::write_lines(lists, {true, true, true}, out);
    for (int cell = 1; cell <= 100; ++cell) EXPECT_EQ(out[size_t(cell)], float(121 - cell)) << cell;
    for (int cell = 101; cell <= 110; ++cell) EXPECT_EQ(out[size_t(cell)], float(899 + cell)) << cell;
    for (int cell = 111; cell <= 120; ++cell) EXPECT_EQ(out[size_t(cell)], float(121 - cell)) << cell;
    EXPECT_EQ(out[121], 0);
}

// ---- whole calls on hundred-bar windows ----

// Bars 1 to 100 (index 0 to 99), the newest last.
struct HundredBars {
    std::vector<float> high, low;
    float close = 0;
};

void set_bars(StrategyRuntime& rt, LongWindow which, const HundredBars& b) {
    auto& rows = rt.windows.long_bars[size_t(which)];
    rows.assign(b.high.size(), LongBar{});
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i][calc::kHigh] = b.high[i];
        rows[i][calc::kLow] = b.low[i];
        rows[i][calc::kClose] = (b.high[i] + b.low[i]) / 2;
    }
    rows.back()[calc::kClose] = b.close;
    rt.windows.long_windows[size_t(which)] = WindowView::of_rows(rows, int(rows.size()));
}

template <class F>
std::vector<float> series(F price) {
    std::vector<float> v;
    for (int j = 1; j <= 100; ++j) v.push_back(float(price(j)));
    return v;
}

int distance(int j, std::initializer_list<int> touches) {
    int d = 100;
    for (int t : touches) d = std::min(d, std::abs(j - t));
    return d;
}

// A rising channel:
// lows 100.005 + 0.2 j + min(0.5 × distance to the nearest of bars 21, 41, 81, 3),
// highs 110.005 + 0.2 j - min(0.5 × distance to the nearest of bars 40, 60, 80, 3), close 125.
// Worked by hand:
// - Swing lows only at bars 21, 41, 81 (104.205, 108.205, 116.205) and swing highs only at 40,
//   60, 80 (118.005, 122.005, 126.005): elsewhere the series climb 0.2 a bar, or 0.7 a bar
//   away from a touch, and fall 0.3 a bar into one. No two anchors lie two steps apart: no merge.
// - y is affine in the price, so a line through two touches is the price line itself. The left
//   edges of these bars lie within 0.05 of step × (j - 1) + 50 and xN is 0.02 left of bar
//   100's anchor, so the lines price 120.005 and 130.005 within 0.0002 at the newest bar:
//   120.00 and 130.00, inside the band 107.5 to 142.5.
// - Support: 21-41-81 (gaps 20 and 40 bars; 81 on the line): age 21, long. Pair 21-81 (60 bars
//   apart, 19 before the newest bar): long again, the same price. Pair 41-81: age 41, medium.
//   21-41 is only 20 bars apart. Bar 100's low, 3 above the line, is half its y off any line.
// - Pressure: 40-60-80: age 40, long; pair 40-80 long; 40-60 and 60-80 too close; bar 100's
//   high, 3 under the line, is no third anchor. No medium and no short pressure line.
// - Checks: all other swing points lie on the lines, and bar 1 (entry 0 of the wide checks)
//   lies inside the channel.
// So support short {}, medium {120}, long {120}; pressure long {130}.
HundredBars channel(double shift = 0) {
    HundredBars b;
    b.low = series([&](int j) { return shift + 100.005 + 0.2 * j + std::min(0.5 * distance(j, {21, 41, 81}), 3.0); });
    b.high = series([&](int j) { return shift + 110.005 + 0.2 * j - std::min(0.5 * distance(j, {40, 60, 80}), 3.0); });
    b.close = float(125 + shift);
    return b;
}

// The upper envelope of tents falling `slope` a bar from each point: a swing high at each.
std::vector<float> peaks(const std::vector<std::pair<int, double>>& points, double slope) {
    return series([&](int j) {
        double v = -1e30;
        for (const auto& [bar, price] : points) v = std::max(v, price - slope * std::abs(j - bar));
        return v;
    });
}
std::vector<float> valleys(const std::vector<std::pair<int, double>>& points, double slope) {
    return series([&](int j) {
        double v = 1e30;
        for (const auto& [bar, price] : points) v = std::min(v, price + slope * std::abs(j - bar));
        return v;
    });
}
// No swing point.
std::vector<float> rising(double first, double step) {
    return series([&](int j) { return first + step * j; });
}

void mark(StrategyRuntime& rt) { rt.array_result.fill(7); }

// Cells 1 to 100 hold `support` then 0, cells 101 to 250 `pressure` then 0; the cells around
// them keep their mark.
void expect_lines(const StrategyRuntime& rt, std::vector<float> support, std::vector<float> pressure, const std::string& what) {
    support.resize(100, 0);
    pressure.resize(150, 0);
    EXPECT_EQ(cells(rt.array_result, 1, 100), support) << what;
    EXPECT_EQ(cells(rt.array_result, 101, 250), pressure) << what;
    EXPECT_EQ(rt.array_result[0], 7) << what;
    EXPECT_EQ(rt.array_result[251], 7) << what;
    EXPECT_EQ(rt.array_result[351], 7) << what;
}

QString token(const char* payload) { return u("201") + u(payload); }

TEST(SupportPressureLines, ARisingChannel) {
    struct Case {
        const char* payload;
        std::vector<float> support, pressure;
    };
    const std::vector<Case> cases = {
        {"0A111", {120, 120}, {130}},  // the same line as medium and as long support
        {"0A001", {120}, {130}},       // found three times, returned once
        {"0A010", {120}, {}},
        {"0A100", {}, {}},
        {"0A000", {}, {}},
        {"0A01", {120}, {}},  // a missing flag is off
        {"0A", {}, {}},
    };
    for (const Case& c : cases) {
        StrategyRuntime rt(RuntimeKind::Main);
        set_bars(rt, LongWindow::Day, channel());
        mark(rt);
        support_pressure_lines(rt, token(c.payload));
        expect_lines(rt, c.support, c.pressure, c.payload);
    }
}

// Entries 0 to the newest bar of a list, as bar numbers.
std::vector<int> anchor_bars(const std::array<float, kAnchorLast + 1>& x) {
    std::vector<int> bars;
    for (float v : x) {
        bars.push_back(int(std::lround((v - 86.0675) / 103.05)) + 1);  // entry 0 at x 50 reads bar 1
        if (bars.back() == 100) break;
    }
    return bars;
}

TEST(SupportPressureLines, AnchorsAreRebuiltWithNoClassChosen) {
    StrategyRuntime rt(RuntimeKind::Main);
    rt.support_pressure_anchors.pressure_x.fill(-1);
    rt.support_pressure_anchors.support_x.fill(-1);
    set_bars(rt, LongWindow::Day, channel());
    support_pressure_lines(rt, token("0A000"));
    EXPECT_EQ(anchor_bars(rt.support_pressure_anchors.pressure_x), std::vector<int>({1, 40, 60, 80, 100}));
    EXPECT_EQ(anchor_bars(rt.support_pressure_anchors.support_x), std::vector<int>({1, 21, 41, 81, 100}));
    EXPECT_EQ(rt.support_pressure_anchors.pressure_x[0], 50);
    // Bar 100: its left edge 10252 plus half a body.
    EXPECT_EQ(rt.support_pressure_anchors.support_x[4], 10252 + 72.135f / 2);

    // The single step 103.05000305 takes the left edges of bars 11, 51 and 91 (1080.5, 5202.5
    // and 9324.5 at 103.05) up.
    set_bars(rt, LongWindow::Day, {rising(160, 0.01), valleys({{11, 100}, {51, 105}, {91, 110}}, 1), 125});
    support_pressure_lines(rt, token("0A000"));
    const SupportPressureAnchors& a = rt.support_pressure_anchors;
    EXPECT_EQ(a.support_x[1], 1081 + 72.135f / 2);
    EXPECT_EQ(a.support_x[2], 5203 + 72.135f / 2);
    EXPECT_EQ(a.support_x[3], 9325 + 72.135f / 2);
}

TEST(SupportPressureLines, LetterAReadsTheDayWindowAnyOtherTheWeek) {
    for (const char* payload : {"0A111", "0B111", "0a111", "0C111", "0M111"}) {
        StrategyRuntime rt(RuntimeKind::Main);
        set_bars(rt, LongWindow::Day, channel());
        set_bars(rt, LongWindow::Week, channel(50));
        mark(rt);
        support_pressure_lines(rt, token(payload));
        if (payload[1] == 'A')
            expect_lines(rt, {120, 120}, {130}, payload);
        else
            expect_lines(rt, {170, 170}, {180}, payload);
    }
}

TEST(SupportPressureLines, FailuresLeaveCells1To250At0) {
    auto swing_highs = [](int last) {  // bars 4 to `last` are swing highs at 200, out of the band
        HundredBars b = channel();
        b.high = series([&](int j) { return j <= last ? 200.0 : 199.9 - 0.1 * (j - last); });
        return b;
    };
    HundredBars flat;
    flat.high = flat.low = rising(100, 0);
    flat.close = 100;
    HundredBars equal_highs = channel();
    equal_highs.high = rising(200, 0);
    HundredBars tiny;  // a range of 1e-37 puts the scale beyond the single range
    tiny.low = rising(1e-37, 1e-40);
    tiny.high = rising(2e-37, 1e-40);
    tiny.close = 1.5e-37f;
    struct Case {
        const char* what;
        std::optional<HundredBars> bars;
        std::vector<float> support;
    };
    const std::vector<Case> cases = {
        {"a window without bars", std::nullopt, {}},
        {"equal highs and lows", flat, {}},
        {"all highs equal: 94 swing highs", equal_highs, {}},
        {"50 swing highs", swing_highs(53), {}},
        {"49 swing highs still fit", swing_highs(52), {120, 120}},
        {"a scale beyond the single range", tiny, {}},
    };
    for (const Case& c : cases) {
        StrategyRuntime rt(RuntimeKind::Main);
        if (c.bars) set_bars(rt, LongWindow::Week, *c.bars);
        mark(rt);
        support_pressure_lines(rt, token("0B111"));
        expect_lines(rt, c.support, {}, c.what);
    }
}

struct MergeCase {
    const char* what;
    bool pressure;
    std::vector<std::pair<int, double>> points;
    std::vector<int> anchors;
};

// Swing points at bars 20, 50 and the one after it (or two or three after), 80.
const std::vector<MergeCase> kMergeCases = {
    {"equal highs on a rise: the second goes", true, {{20, 110}, {50, 115}, {51, 115}, {80, 120}}, {1, 20, 50, 80, 100}},
    {"equal highs on a fall: the first goes", true, {{20, 120}, {50, 115}, {51, 115}, {80, 110}}, {1, 20, 51, 80, 100}},
    {"equal highs on a peak: both stay", true, {{20, 110}, {50, 120}, {51, 120}, {80, 110}}, {1, 20, 50, 51, 80, 100}},
    {"equal highs in a dip: both stay", true, {{20, 120}, {50, 110}, {51, 110}, {80, 120}}, {1, 20, 50, 51, 80, 100}},
    {"highs two bars apart are close", true, {{20, 110}, {50, 115}, {52, 115}, {80, 120}}, {1, 20, 50, 80, 100}},
    {"highs three bars apart are not", true, {{20, 110}, {50, 115}, {53, 115}, {80, 120}}, {1, 20, 50, 53, 80, 100}},
    {"equal lows on a fall: the second goes", false, {{20, 120}, {50, 115}, {51, 115}, {80, 110}}, {1, 20, 50, 80, 100}},
    {"equal lows on a rise: the first goes", false, {{20, 110}, {50, 115}, {51, 115}, {80, 120}}, {1, 20, 51, 80, 100}},
    {"equal lows on a peak: both stay", false, {{20, 110}, {50, 120}, {51, 120}, {80, 110}}, {1, 20, 50, 51, 80, 100}},
    {"equal lows in a dip: both stay", false, {{20, 120}, {50, 110}, {51, 110}, {80, 120}}, {1, 20, 50, 51, 80, 100}},
    {"lows two bars apart are close", false, {{20, 110}, {50, 115}, {52, 115}, {80, 120}}, {1, 20, 52, 80, 100}},
    {"lows three bars apart are not", false, {{20, 110}, {50, 115}, {53, 115}, {80, 120}}, {1, 20, 50, 53, 80, 100}},
};

TEST(SupportPressureLines, CloseAnchorsThatRunAlikeMerge) {
    for (const MergeCase& c : kMergeCases) {
        HundredBars b;
        b.high = c.pressure ? peaks(c.points, 1) : rising(200, 0.01);
        b.low = c.pressure ? rising(50, 0.01) : valleys(c.points, 1);
        b.close = 100;
        StrategyRuntime rt(RuntimeKind::Main);
        set_bars(rt, LongWindow::Day, b);
        support_pressure_lines(rt, token("0A111"));
        const SupportPressureAnchors& a = rt.support_pressure_anchors;
        EXPECT_EQ(anchor_bars(c.pressure ? a.pressure_x : a.support_x), c.anchors) << c.what;
    }
}

TEST(SupportPressureLines, FewSwingLowsAndWhatTheLinesAreCheckedAgainst) {
    // Lows at bars 21 (104.205) and 61 (112.205) rise 0.2 a bar: 120.005 at the newest bar.
    struct Case {
        const char* what;
        std::vector<float> low;
        float close;
        std::vector<float> support;
    };
    std::vector<float> one = valleys({{61, 112.205}}, 1);
    one[99] = 125;  // on a line from bar 61 through bar 100, which is no second anchor
    std::vector<float> crash = valleys({{21, 104.205}, {61, 112.205}}, 1);
    crash[99] = 100;  // 20 under the line, and bar 100 is never checked
    // Bar 10 at 90 lies far under the line 41-81 carried back, which the wide check finds; the
    // line 10-81 stands, 0.36908 a bar: 116.205 + 19 x 0.36908 = 123.217 at the newest bar.
    const std::vector<float> before = valleys({{10, 90}, {41, 108.205}, {81, 116.205}}, 1);
    const std::vector<Case> cases = {
        {"no swing low", rising(100, 0.1), 130, {}},
        {"one swing low", one, 130, {}},
        {"two swing lows", valleys({{21, 104.205}, {61, 112.205}}, 1), 130, {120}},
        {"the newest bar far under the line", crash, 118, {120}},
        {"a swing low before the first anchor under the line", before, 125, {123.21f}},
    };
    for (const Case& c : cases) {
        StrategyRuntime rt(RuntimeKind::Main);
        set_bars(rt, LongWindow::Day, {rising(160, 0.01), c.low, c.close});
        mark(rt);
        support_pressure_lines(rt, token("0A111"));
        expect_lines(rt, c.support, {}, c.what);
    }
}

TEST(SupportPressureLines, AgeClassesByTheFirstAnchor) {
    // Two swing lows, at bar k and 23 bars later, on 100.005 + 0.1 j: one line, 110.00.
    // Bar 71's left edge rounds up, so its age is 72.
    struct Case {
        int first;
        const char* payload;  // the only class that shows it
    };
    for (const Case& c : std::vector<Case>{{70, "0A010"}, {71, "0A100"}, {40, "0A001"}, {41, "0A010"}}) {
        for (const char* payload : {"0A100", "0A010", "0A001"}) {
            const int k = c.first;
            HundredBars b{rising(160, 0.01), valleys({{k, 100.005 + 0.1 * k}, {k + 23, 100.005 + 0.1 * (k + 23)}}, 1), 120};
            StrategyRuntime rt(RuntimeKind::Main);
            set_bars(rt, LongWindow::Day, b);
            mark(rt);
            support_pressure_lines(rt, token(payload));
            const bool shown = std::string(payload) == c.payload;
            expect_lines(rt, shown ? std::vector<float>{110} : std::vector<float>{}, {},
                         "first anchor at bar " + std::to_string(k) + ", flags " + payload);
        }
    }
}

TEST(SupportPressureLines, ALineAtTheBandsEdgeIsNotKept) {
    // Close 100. Flat lines through two equal swing highs and two equal swing lows, at bars 30
    // and 60: at 114 and 86 they lie exactly at y(1.14 × 100) and y(0.86 × 100).
    struct Case {
        double high, low;
        std::vector<float> support, pressure;
    };
    for (const Case& c : std::vector<Case>{{114, 86, {}, {}}, {113.995, 86.005, {86}, {113.99f}}}) {
        HundredBars b{peaks({{30, c.high}, {60, c.high}}, 0.1), valleys({{30, c.low}, {60, c.low}}, 0.1), 100};
        StrategyRuntime rt(RuntimeKind::Main);
        set_bars(rt, LongWindow::Day, b);
        mark(rt);
        support_pressure_lines(rt, token("0A111"));
        expect_lines(rt, c.support, c.pressure, c.high == 114 ? "on the edge" : "inside");
    }
}

TEST(SupportPressureLines, LowsAbove9999KeepTheFrameAt9999) {
    // Lows 9999 + j, highs 10000 + j: H = 10100, L stays 9999. R = 101, B = 9999 - 7.575 =
    // 9991.425, S = 6135 / 116.15 = 52.8196. Bar 1's low 10000 at y 6135 - 8.575 × 52.8196 =
    // 5682.06 (from the lowest low it would be 5734.89); bar 100's high 10100 at 400.10.
    StrategyRuntime rt(RuntimeKind::Main);
    set_bars(rt, LongWindow::Day, {rising(10000, 1), rising(9999, 1), 10050});
    support_pressure_lines(rt, token("0A111"));
    const SupportPressureAnchors& a = rt.support_pressure_anchors;
    EXPECT_NEAR(a.support_y[0], 5682.06, 0.01);
    EXPECT_NEAR(a.pressure_y[1], 400.10, 0.01);
    EXPECT_EQ(a.pressure_x[1], 10252 + 72.135f / 2);  // no swing high: bar 100 is entry 1
}

TEST(SupportPressureLines, AsTheValueOfToken201InBothRuntimes) {
    struct Case {
        const char* token;
        bool lines;
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const Case& c : std::vector<Case>{{"2010A111", true}, {"2010B111", false}}) {
            Runtimes rts;
            StrategyRuntime& rt = rts.of(kind);
            set_bars(rt, LongWindow::Day, channel());  // the week window has no bars
            mark(rt);
            const Result<float> got = evaluate_operand(rt, u(c.token));
            ASSERT_TRUE(got.ok()) << c.token << " " << got.error().toStdString();
            EXPECT_EQ(*got, 0) << c.token;
            if (c.lines)
                expect_lines(rt, {120, 120}, {130}, c.token);
            else
                expect_lines(rt, {}, {}, c.token);
        }
    }
}

}  // namespace
}  // namespace kavo::testing
