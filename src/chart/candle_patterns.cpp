/*
 * Names the candlestick pattern that ends at a given bar and draws its name beside that bar.
 * Recognition tries the stars, then the three methods, then a table of rules in order, and stops
 * at the first match. The shapes read prices through Candles, which counts bars backwards and
 * throws NoPattern when a row would lie before the table; recognise_candle_pattern turns that into
 * an empty result. Drawing runs the recognition again and does nothing when the direction is
 * empty.
 */
#include "chart/candle_patterns.h"

#include "chart/chart_colours.h"
#include "common/basic_number.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kavo {

namespace {

constexpr float kMinimumVolume = 200;
constexpr int kStarDepth = 20;
constexpr int kThreeMethodsFirstBar = 6;
constexpr float kMinimumBody = 5;
constexpr float kGateDistance = 10;
constexpr float kNearTopDistance = 5;
constexpr float kMinimumRange = 50;
constexpr float kSmall = 3;
constexpr float kShadowRatio = 2;
constexpr float kMinimumBarRange = 7;
// Starts far above the expected prices, so the first low compared replaces it.
constexpr float kFiveBarLowStart = 999999;

// A row before row 0 ends the whole call with no pattern.
struct NoPattern {};

// Bars counted back from the bar under test: offset 0 is bar i, 1 the bar before, and so on.
struct Candles {
    // Only a reference is held, so the table must outlive this object.
    const BarTable& bars;
    int i;

    float at(int back, int column) const {
        const int row = i - back;
        // With bar 3 under test, offset 3 reads row 0 and offset 4 throws. The throw abandons the
        // later rules as well, even those that would need fewer bars.
        if (row < 0) throw NoPattern{};
        return bars(row, column);
    }
    float O(int back) const { return at(back, kBarOpen); }
    float H(int back) const { return at(back, kBarHigh); }
    float L(int back) const { return at(back, kBarLow); }
    float C(int back) const { return at(back, kBarClose); }
    float V(int back) const { return at(back, kBarVolume); }
};

// A difference or ratio is compared with a constant in single precision.
float diff(float a, float b) { return to_single(double(a) - b); }
// The callers compare open and close strictly before dividing, so the denominator is above zero.
float ratio(float num_a, float num_b, float den_a, float den_b) {
    return to_single((double(num_a) - num_b) / (double(den_a) - den_b));
}
float midpoint(float a, float b) { return to_single((double(a) + b) / 2); }

// The open must equal the close exactly, with a shadow on both sides.
bool doji_with_shadows(const Candles& c, int k) { return c.O(k) == c.C(k) && c.H(k) > c.C(k) && c.L(k) < c.C(k); }

constexpr const char16_t* kRising = u"U";
constexpr const char16_t* kFalling = u"D";

CandlePattern named(const char16_t* name, const char16_t* direction) {
    return {QString::fromUtf16(name), QString::fromUtf16(direction)};
}

// The morning stars, and mirrored the evening stars: a gap, an island of bars
// wholly beyond the bar before it, and that bar (the left one) at most 20 rows back.
std::optional<CandlePattern> star(const Candles& c, bool morning) {
    // Turns the comparison round for the evening stars, so one body of code serves both; high and
    // low are swapped in the same way below.
    auto beyond = [&](float a, float b) { return morning ? a > b : a < b; };
    const float gap_near = morning ? c.L(0) : c.H(0);
    const float gap_far = morning ? c.H(1) : c.L(1);
    if (!beyond(gap_near, gap_far)) return std::nullopt;
    // Holds the island's furthest reach towards the gap: its highest high for a morning star, its
    // lowest low for an evening star.
    float island = gap_far;
    int left = 0;
    for (int back = 2; back <= kStarDepth; ++back) {
        const float reach = morning ? c.H(back) : c.L(back);
        // The first bar that reaches back to the gap's near edge is the left one. For a morning
        // star with a low of 110 and earlier highs of 100, 105 and 112, the island's reach becomes
        // 105 and the third bar back is the left one.
        if (!beyond(gap_near, reach)) {
            left = back;
            break;
        }
        if (beyond(reach, island)) island = reach;
    }
    if (left == 0) return std::nullopt;
    // The left bar must be clear of the whole island, so in that example its low has to be above
    // 105.
    if (!beyond(morning ? c.L(left) : c.H(left), island)) return std::nullopt;
    // A left bar two back means an island of a single bar, which has its own names; a longer
    // island takes the last pair.
    if (left == 2) {
        if (doji_with_shadows(c, 1)) return named(morning ? u"晨星棄嬰" : u"夜星棄嬰", morning ? kRising : kFalling);
        return named(morning ? u"晨星" : u"夜星", morning ? kRising : kFalling);
    }
    return named(morning ? u"孤島晨星" : u"孤島夜星", morning ? kRising : kFalling);
}

// A long bar through the highs (or lows) of the last six, after a frame bar four to six back that
// holds the bars between it and bar i.
bool three_methods(const Candles& c, bool rising) {
    // Returns instead of letting offset 6 throw, so that an early bar still goes on to the later
    // rules.
    if (c.i < kThreeMethodsFirstBar) return false;
    if (rising ? !(c.C(0) > c.O(0) && diff(c.C(0), c.O(0)) >= kMinimumBody)
               : !(c.O(0) > c.C(0) && diff(c.O(0), c.C(0)) >= kMinimumBody)) {
        return false;
    }
    // The close must pass the extreme of all six earlier bars; touching one is not enough.
    for (int k = 1; k <= 6; ++k) {
        if (rising ? !(c.C(0) > c.H(k)) : !(c.C(0) < c.L(k))) return false;
    }
    for (int n = 4; n <= 6; ++n) {
        bool frame = true;
        for (int k = 1; k <= n - 1 && frame; ++k) {
            // The frame's body, not its range, must hold the full range of the bars in between,
            // though touching is allowed. A rising frame from 100 to 120 admits highs up to 120
            // and lows down to 100.
            frame = rising ? c.C(n) >= c.H(k) && c.O(n) <= c.L(k) : c.C(n) <= c.L(k) && c.O(n) >= c.H(k);
        }
        if (frame) return true;
    }
    return false;
}

// The price range of the five bars before the one under test; bar i itself is left out.
struct FiveBars {
    float high = 0;
    float low = kFiveBarLowStart;
};

// Where in the five-bar range a pattern must stand before its shape is considered.
enum class Gate { None, AtLow, AtLowTwoBack, AtHigh, NearHigh };

bool gate_open(Gate gate, const Candles& c, const FiveBars& f) {
    // A range under 50 closes every gate except None, as near the low or high says little when the
    // two are close together.
    const bool wide = f.low > 0 && diff(f.high, f.low) >= kMinimumRange;
    switch (gate) {
        case Gate::None: return true;
        // Measured from the bar before bar i. With a range from 1000 to 1060, a low of 1009 opens
        // the gate and 1010 does not.
        case Gate::AtLow: return wide && diff(c.L(1), f.low) < kGateDistance;
        case Gate::AtLowTwoBack: return wide && diff(c.L(2), f.low) < kGateDistance;
        case Gate::AtHigh: return wide && diff(f.high, c.H(1)) < kGateDistance;
        case Gate::NearHigh: return wide && diff(f.high, c.H(1)) < kNearTopDistance;
    }
    return false;
}

// Takes a plain function pointer, so a lambda passed here cannot capture anything.
bool each_of_last_three(const Candles& c, bool (*holds)(const Candles&, int)) {
    return holds(c, 2) && holds(c, 1) && holds(c, 0);
}

bool small_star(const Candles& c, int k) {
    // Both shadows are measured from the close, so the open may lie at the very end of the bar.
    return std::fabs(diff(c.O(k), c.C(k))) <= kSmall && c.H(k) > c.C(k) && c.L(k) < c.C(k);
}

// The shape is tested only after the gate is open, and it sees the candles alone, not the five-bar
// range.
struct Rule {
    const char16_t* name;
    const char16_t* direction;
    Gate gate;
    bool (*shape)(const Candles&);
};

// Tried in this order after the stars and the three methods; the first rule that holds names
// the bar.
const Rule kRules[] = {
    {u"一紅吃三黑", kRising, Gate::AtLow,
     [](const Candles& c) {
         // One rising bar whose close reaches the highs of three falling bars before it.
         if (!(c.C(0) > c.O(0))) return false;
         for (int k = 1; k <= 3; ++k) {
             if (!(c.O(k) > c.C(k) && c.C(0) >= c.H(k))) return false;
         }
         return true;
     }},
    {u"一黑吃三紅", kFalling, Gate::AtHigh,
     [](const Candles& c) {
         if (!(c.C(0) < c.O(0))) return false;
         for (int k = 1; k <= 3; ++k) {
             if (!(c.O(k) < c.C(k) && c.C(0) <= c.L(k))) return false;
         }
         return true;
     }},
    {u"閨中乳燕", kRising, Gate::AtLow,
     [](const Candles& c) {
         return c.O(3) > c.C(3) && c.O(2) > c.C(2) && diff(c.O(3), c.C(3)) >= kMinimumBody &&
                diff(c.O(3), c.C(2)) >= kMinimumBody && c.O(1) < c.C(2) && c.H(1) > c.C(2) && c.O(0) >= c.H(1) &&
                c.C(0) <= c.L(1);
     }},
    {u"空頭三星", kFalling, Gate::AtHigh, [](const Candles& c) { return each_of_last_three(c, small_star); }},
    {u"多頭三星", kRising, Gate::AtLow, [](const Candles& c) { return each_of_last_three(c, small_star); }},
    {u"多頭三明治", kRising, Gate::AtLowTwoBack,
     [](const Candles& c) {
         // Falling, rising, falling: the last body covers the middle one, and the outer closes lie
         // within 3 of each other.
         return c.O(2) > c.C(2) && c.O(1) < c.C(1) && c.C(1) > c.O(2) && c.O(2) > c.O(1) && c.O(0) > c.C(0) &&
                c.O(0) > c.C(1) && c.C(0) < c.O(1) && std::fabs(diff(c.C(0), c.C(2))) <= kSmall;
     }},
    {u"內困三紅", kRising, Gate::None,
     [](const Candles& c) {
         // The middle body lies strictly inside the first, and bar i closes above the highs of
         // both.
         return c.O(2) > c.C(2) && c.O(1) < c.C(1) && c.O(2) > c.C(1) && c.C(2) < c.O(1) && c.C(0) > c.O(0) &&
                c.C(0) > c.H(1) && c.C(0) > c.H(2);
     }},
    {u"內困三黑", kFalling, Gate::None,
     [](const Candles& c) {
         return c.O(2) < c.C(2) && c.O(1) > c.C(1) && c.O(2) < c.C(1) && c.C(2) > c.O(1) && c.C(0) < c.O(0) &&
                c.C(0) < c.L(1) && c.C(0) < c.L(2);
     }},
    {u"三紅兵", kRising, Gate::None,
     [](const Candles& c) {
         // Each bar closes within 3 of its high, and each opens inside the body of the bar before
         // it.
         return each_of_last_three(c, [](const Candles& b, int k) { return b.C(k) > b.O(k) && diff(b.H(k), b.C(k)) <= kSmall; }) &&
                c.O(2) < c.O(1) && c.O(1) < c.C(2) && c.O(1) < c.O(0) && c.O(0) < c.C(1);
     }},
    {u"三烏鴉", kFalling, Gate::None,
     [](const Candles& c) {
         return each_of_last_three(c, [](const Candles& b, int k) { return b.C(k) < b.O(k) && diff(b.C(k), b.L(k)) <= kSmall; }) &&
                c.C(2) < c.O(1) && c.O(1) < c.O(2) && c.C(1) < c.O(0) && c.O(0) < c.O(1);
     }},
    {u"雙鴉旋空", kFalling, Gate::None,
     [](const Candles& c) {
         // Both later bars stay wholly above the first bar's high, so the gap is still open when
         // bar i ends.
         return c.C(2) > c.O(2) && diff(c.C(2), c.O(2)) >= kMinimumBody && diff(c.O(0), c.C(0)) >= kMinimumBody &&
                c.O(1) > c.C(1) && c.L(1) > c.H(2) && c.O(0) > c.C(0) && c.O(0) > c.O(1) && c.C(0) <= c.C(1) &&
                c.L(0) > c.H(2);
     }},
    {u"多頭吞噬線", kRising, Gate::None,
     [](const Candles& c) {
         // The body must cover the full range of the bar before, shadows included, on a larger
         // volume.
         return c.O(1) > c.C(1) && c.O(0) < c.C(0) && c.V(0) > c.V(1) && c.C(0) >= c.H(1) && c.O(0) <= c.L(1) &&
                diff(c.C(0), c.O(0)) >= kMinimumBody;
     }},
    {u"空頭吞噬線", kFalling, Gate::None,
     [](const Candles& c) {
         return c.O(1) < c.C(1) && c.O(0) > c.C(0) && c.V(0) > c.V(1) && c.C(0) <= c.L(1) && c.O(0) >= c.H(1) &&
                diff(c.O(0), c.C(0)) >= kMinimumBody;
     }},
    {u"多頭母子懷抱線", kRising, Gate::None,
     [](const Candles& c) {
         // The reverse of engulfing: bar i's full range fits in the earlier body, on a smaller
         // volume.
         return c.O(1) > c.C(1) && c.O(0) < c.C(0) && c.V(0) < c.V(1) && c.O(1) >= c.H(0) && c.C(1) <= c.L(0) &&
                diff(c.O(1), c.C(1)) >= kMinimumBody;
     }},
    {u"空頭母子懷抱線", kFalling, Gate::None,
     [](const Candles& c) {
         return c.O(1) < c.C(1) && c.O(0) > c.C(0) && c.V(0) < c.V(1) && c.C(1) >= c.H(0) && c.O(1) <= c.L(0) &&
                diff(c.C(1), c.O(1)) >= kMinimumBody;
     }},
    {u"多頭隔離線", kRising, Gate::None,
     [](const Candles& c) {
         // The two opens must be exactly equal, with no tolerance.
         return c.O(1) > c.C(1) && c.O(0) < c.C(0) && c.O(0) == c.O(1) && diff(c.O(1), c.C(1)) >= kMinimumBody &&
                diff(c.C(0), c.O(0)) >= kMinimumBody;
     }},
    {u"空頭隔離線", kFalling, Gate::None,
     [](const Candles& c) {
         return c.O(1) < c.C(1) && c.O(0) > c.C(0) && c.O(0) == c.O(1) && diff(c.C(1), c.O(1)) >= kMinimumBody &&
                diff(c.O(0), c.C(0)) >= kMinimumBody;
     }},
    {u"烏雲罩頂", kFalling, Gate::NearHigh,
     [](const Candles& c) {
         // The close must fall to the middle of the earlier body without passing its open. After a
         // bar from 100 to 110, opening at 111 and closing at 104 holds, as the middle is 105.
         return c.O(1) < c.C(1) && c.O(0) > c.C(0) && c.O(0) >= c.C(1) && c.C(0) < c.C(1) && c.C(0) > c.O(1) &&
                diff(c.C(1), c.O(1)) >= kMinimumBody && diff(c.O(0), c.C(0)) >= kMinimumBody &&
                c.C(0) <= midpoint(c.C(1), c.O(1));
     }},
    {u"底部貫穿線", kRising, Gate::AtLow,
     [](const Candles& c) {
         return c.O(1) > c.C(1) && c.O(0) < c.C(0) && c.O(0) <= c.C(1) && c.C(0) > c.C(1) && c.C(0) < c.O(1) &&
                diff(c.O(1), c.C(1)) >= kMinimumBody && diff(c.C(0), c.O(0)) >= kMinimumBody &&
                c.C(0) >= midpoint(c.C(1), c.O(1));
     }},
    {u"對齊低點", kRising, Gate::AtLow,
     [](const Candles& c) {
         return c.O(1) > c.C(1) && c.O(0) > c.C(0) && c.O(0) > c.O(1) && c.C(0) == c.C(1) &&
                diff(c.O(0), c.C(0)) >= kMinimumBody;
     }},
    {u"流星線", kFalling, Gate::AtHigh,
     [](const Candles& c) {
         const float o = c.O(0), h = c.H(0), l = c.L(0), cl = c.C(0);
         // No lower shadow is allowed, and the bar must span at least 7.
         if (!((l == o || l == cl) && diff(h, l) >= kMinimumBarRange)) return false;
         // The upper shadow over the body: open and low 100, close 102 and high 107 give 5 / 2 =
         // 2.5, which passes. Equal open and close match neither branch, which avoids dividing by
         // zero.
         if (cl > o) return ratio(h, cl, cl, o) >= kShadowRatio;
         if (o > cl) return ratio(h, o, o, cl) >= kShadowRatio;
         return false;
     }},
    {u"鎚子線", kRising, Gate::AtLow,
     [](const Candles& c) {
         const float o = c.O(0), h = c.H(0), l = c.L(0), cl = c.C(0);
         // The mirror of the rule above: no upper shadow, and a lower shadow at least twice the
         // body.
         if (!((h == o || h == cl) && diff(h, l) >= kMinimumBarRange)) return false;
         if (cl > o) return ratio(o, l, cl, o) >= kShadowRatio;
         if (o > cl) return ratio(cl, l, o, cl) >= kShadowRatio;
         return false;
     }},
};

CandlePattern recognise_or_halt(const Candles& c) {
    // Thin bars are dropped before any shape is tried; a volume of exactly 200 still counts.
    if (c.V(0) < kMinimumVolume) return {};
    for (const bool morning : {true, false}) {
        if (auto found = star(c, morning)) return *found;
    }
    if (three_methods(c, true)) return named(u"上升三法", kRising);
    if (three_methods(c, false)) return named(u"下降三法", kFalling);
    FiveBars five;
    // Offset 5 is read first, so bars 0 to 4 end here with no pattern; only a star can name them.
    for (int back = 5; back >= 1; --back) {
        five.high = std::max(five.high, c.H(back));
        five.low = std::min(five.low, c.L(back));
    }
    for (const Rule& rule : kRules) {
        if (gate_open(rule.gate, c, five) && rule.shape(c)) return named(rule.name, rule.direction);
    }
    return {};
}

}  // namespace

CandlePattern recognise_candle_pattern(const BarTable& bars, int i) {
    // Only the upper end is tested here. A negative bar is caught by the first volume read, which
    // throws NoPattern.
    if (i > bars.capacity()) return {};
    try {
        return recognise_or_halt(Candles{bars, i});
    } catch (const NoPattern&) {
        return {};
    }
}

namespace {
constexpr uint32_t kRisingColour = 0x0000FF;   // red, in the red-low byte order
constexpr uint32_t kFallingColour = 0x00FF00;  // green
constexpr double kLeaderGap = 150, kLeaderEnd = 550, kCharacterStep = 200, kCharacterLeft = 100;
// The chart's own 11-pixel font, to the nearest whole point size.
constexpr int kLabelPoints = 8;
}  // namespace

void draw_candle_pattern(FigureCanvas& canvas, const ChartView& view, double width, double height, const BarTable& bars,
                         int last_bar, int bar) {
    const CandlePattern pattern = recognise_candle_pattern(bars, bar);
    if (pattern.direction.isEmpty()) return;
    const uint32_t colour = pattern.direction == u"U" ? kRisingColour : kFallingColour;
    const double x_c = view.x_left(bar, last_bar, width) + view.view_body_width / 2.0;
    const qsizetype length = pattern.name.size();
    // A close in the upper half of the picture puts the label under the bar, otherwise above it,
    // so the name grows towards the roomier side.
    const bool below = view.y(bars(bar, kBarClose), height) < height / 2;
    const FigurePen leader{1, 0, kWhite};
    if (below) {
        const double y_low = view.y(bars(bar, kBarLow), height);
        canvas.line(QPointF(x_c, y_low + kLeaderGap), QPointF(x_c, y_low + kLeaderEnd), leader);
    } else {
        const double y_high = view.y(bars(bar, kBarHigh), height);
        canvas.line(QPointF(x_c, y_high - kLeaderGap), QPointF(x_c, y_high - kLeaderEnd), leader);
    }
    // The name is written one character per line, each step taking one UTF-16 unit, so a name must
    // not hold characters that need two.
    for (qsizetype k = 1; k <= length; ++k) {
        // Reads downwards on either side. For four characters below the bar the offsets run from
        // 750 to 1350 under the low; above it the first stands 1350 over the high and the last
        // 750.
        const double y = below ? view.y(bars(bar, kBarLow), height) + kLeaderEnd + kCharacterStep * double(k)
                               : view.y(bars(bar, kBarHigh), height) - kLeaderEnd - kCharacterStep * double(length - k + 1);
        const QPointF at(x_c - kCharacterLeft, y);
        canvas.point(at, colour);
        canvas.text(at, pattern.name.mid(k - 1, 1), QString(), kLabelPoints, false, false, colour);
    }
}

}  // namespace kavo
