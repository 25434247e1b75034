/*
 * Trend lines are drawn through the swing highs and lows of the newest 100 bars on a virtual
 * chart, and the price each line reaches at the newest bar is the answer. support_pressure_lines
 * clears the cells, then place_anchors turns bars into chart points, find_lines fits and tests
 * lines in two passes, and write_lines copies the chosen classes out. The fit works in chart
 * units, so its slopes and tolerances depend on the window's own price range. A value outside the
 * single range, a zero divisor or a full list ends the run early with the cells at 0.
 */
#include "strategy/eval/support_pressure.h"

#include "common/basic_number.h"
#include "strategy/eval/calc_frame.h"
#include "strategy/eval/support_pressure_steps.h"
#include "strategy/program/payload_values.h"
#include "strategy/program/periods.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kavo {

namespace support_pressure {
namespace {

// The virtual chart: 10455 units wide, 6135 high, y growing downward; its bar step and body
// are singles, which is what puts the left edges of bars 11, 31, 51, 71 and 91 one unit right.
constexpr double kHeight = 6135.0;
constexpr float kStep = float((10455.0 - 150.0) / 100.0);
constexpr float kBody = float(0.7 * double(kStep));
constexpr float kFirstX = 50.0f;  // entry 0 of both lists

constexpr double half_even(double v) {
    const double f = double(static_cast<long long>(v));  // positive values only
    const double r = v - f;
    if (r > 0.5) return f + 1;
    if (r < 0.5) return f;
    return static_cast<long long>(f) % 2 == 0 ? f : f + 1;
}
// Rounded after the half body is added, unlike anchor_x, which rounds the left edge first: 10288
// here against about 10288.07 for bar 100.
constexpr double kNewestX = half_even(double(kStep) * 99 + 50 + double(kBody) / 2);

// Gaps are compared as singles on both sides.
constexpr float kCloseGap = float(2.0 * double(kStep) + 2.0);
// These limits are 2, 22, 8 and 60 bar steps of 103.05; the 2 extra units in kCloseGap absorb the
// rounded left edges of anchors two bars apart.
constexpr float kWideGap = float(2.0 * double(kStep));
constexpr float kPairGap = float(22.0 * double(kStep));
constexpr float kNearNewest = float(8.0 * double(kStep));
constexpr float kLongestPair = float(60.0 * double(kStep));
constexpr float kThreeAnchorLimit = 0.015f;
constexpr float kCheckLimit = 0.01f;

constexpr int kBars = 100;
constexpr int kFirstPosition = kNewestPosition - kBars;  // bar j at position 150 + j
// One entry stays free for the newest bar, which is added after the swings.
constexpr int kMostSwings = kAnchorLast - 1;

float anchor_x(int bar) { return float(half_even(double(kStep) * (bar - 1) + 50) + double(kBody) / 2); }

// A store into a single; false when the value leaves the single range.
bool put(float& to, double v) {
    const std::optional<float> f = checked_single(v);
    if (!f) return false;
    to = *f;
    return true;
}

bool put_ratio(float& to, double num, double den) { return den != 0 && put(to, num / den); }

float gap(double v) { return calc::single(v); }

struct ListRef {
    const float* x;
    const float* y;
    int last;
    bool pressure;
};

ListRef pressure_list(const SupportPressureAnchors& a, int n) { return {a.pressure_x.data(), a.pressure_y.data(), n, true}; }
ListRef support_list(const SupportPressureAnchors& a, int n) { return {a.support_x.data(), a.support_y.data(), n, false}; }

// No value means the arithmetic failed, false that an anchor breaks the line. y grows downward, so
// a smaller y breaks a pressure line and a larger one a support line, beyond 1 % of the line's y:
// at 2000, a high at 1970 breaks a pressure line (0.015) and one at 1985 does not (0.0075). Entry
// n, the newest bar, is not tested, so a line may be crossed there.
std::optional<bool> check_line(ListRef list, int from, int k, int n, float s) {
    const float* x = list.x;
    const float* y = list.y;
    for (int i = from; i <= n - 1; ++i) {
        float at = 0;
        if (!put(at, double(y[k]) - (double(x[i]) - x[k]) * s)) return std::nullopt;
        float deviation = 0;
        if (!put_ratio(deviation, std::fabs(double(at) - y[i]), at)) return std::nullopt;
        if (deviation > kCheckLimit && (list.pressure ? y[i] < at : y[i] > at)) return false;
    }
    return true;
}

// One anchor list in the making: entries 0 to last of x and y.
struct ListBuild {
    float* x;
    float* y;
    int last = 0;
    bool pressure;
};

void merge_close_anchors(ListBuild& l) {
    float* x = l.x;
    float* y = l.y;
    // The pair needs a neighbour on either side, so entries 0 and 1 and the last one are never
    // dropped.
    int i = 2;
    while (i <= l.last - 2) {
        const bool close = gap(double(x[i + 1]) - x[i]) <= kCloseGap;
        const bool alike = (y[i - 1] <= y[i] && y[i + 1] <= y[i + 2]) || (y[i - 1] >= y[i] && y[i + 1] >= y[i + 2]);
        if (!(close && alike)) {
            ++i;
            continue;
        }
        // Of the pair, the one next to the lower neighbour stays in the pressure list, the one next
        // to the higher neighbour in the support list.
        const bool before_higher = y[i - 1] < y[i];
        // With y 1000, 1200, 1210, 1500 the earlier neighbour is the higher price, so pressure
        // drops 1200 and support drops 1210.
        const int dropped = l.pressure ? (before_higher ? i : i + 1) : (before_higher ? i + 1 : i);
        for (int e = dropped; e < l.last; ++e) {
            x[e] = x[e + 1];
            y[e] = y[e + 1];
        }
        --l.last;
        // A removal gives the remaining anchors new neighbours, so pairs that failed before are
        // tried again; each restart has one entry less, which ends the loop.
        i = 2;
    }
}

// Holds references only, so frame and lists must outlive it. reference_lines has to run first,
// since record reads the two bounds it sets.
class LineFinder {
public:
    LineFinder(const Frame& frame, LineLists& lists) : frame_(frame), lists_(lists) {}

    bool reference_lines() {
        return put(y_top_, y_of(1.14 * double(frame_.close))) && put(y_bottom_, y_of(0.86 * double(frame_.close)));
    }

    bool three_anchor_lines(ListRef l) {
        const float* x = l.x;
        const float* y = l.y;
        const int n = l.last;
        for (int k = 1; k <= n - 2; ++k) {
            for (int m = k + 1; m <= n - 1; ++m) {
                for (int t = m + 1; t <= n; ++t) {
                    if (!(gap(double(x[m]) - x[k]) > kWideGap && gap(double(x[t]) - x[m]) > kWideGap)) continue;
                    float s = 0;
                    if (!slope(l, k, m, s)) return false;
                    float e = 0;
                    // Extends the line from k through m to t. With x 1000, 2000, 3000 and y 3000,
                    // 2900, 2790, s is 0.1, e is 2800 and the deviation 10 / 2790 = 0.0036, so t
                    // lies on the line.
                    if (!put(e, double(y[m]) - (double(x[t]) - x[m]) * s)) return false;
                    float deviation = 0;
                    if (!put_ratio(deviation, std::fabs(double(y[t]) - e), y[t])) return false;
                    if (!(deviation <= kThreeAnchorLimit)) continue;
                    const std::optional<bool> stands = check_line(l, k + 1, k, n, s);
                    if (!stands) return false;
                    // One pair k, m is recorded again for each t that fits; sort_prices removes
                    // the repeats.
                    if (*stands && !record(l, k, m, s)) return false;
                }
            }
        }
        return true;
    }

    bool two_anchor_lines(ListRef l) {
        const float* x = l.x;
        const int n = l.last;
        for (int k = 1; k <= n - 2; ++k) {
            for (int m = k + 1; m <= n - 1; ++m) {
                const float d = gap(double(x[m]) - x[k]);
                const float g = gap(kNewestX - x[m]);
                // Two anchors must lie more than 22 bars apart. When the newer one is less than 8
                // bars from the newest bar, the pair may also span at most 60.
                if (!(d > kPairGap && (g >= kNearNewest || d <= kLongestPair))) continue;
                float s = 0;
                if (!slope(l, k, m, s)) return false;
                // With no third anchor to confirm the line, the test starts one anchor before k;
                // for k = 1 that is entry 0.
                const std::optional<bool> stands = check_line(l, k - 1, k, n, s);
                if (!stands) return false;
                if (*stands && !record(l, k, m, s)) return false;
            }
        }
        return true;
    }

private:
    double y_of(double price) const { return kHeight - (price - frame_.base) * double(frame_.scale); }

    // A positive slope is a rising price, as y shrinks upward; the code that extends a line
    // subtracts s times the distance for that reason.
    static bool slope(ListRef l, int k, int m, float& s) {
        return put_ratio(s, double(l.y[k]) - l.y[m], std::fabs(double(l.x[m]) - l.x[k]));
    }

    bool record(ListRef l, int k, int m, float s) {
        float v = 0;
        if (!put(v, double(l.y[m]) - (kNewestX - l.x[m]) * s)) return false;
        // A line that ends outside 14 % either side of the newest close is passed over, and true
        // keeps the search going.
        if (!(y_top_ < v && v < y_bottom_)) return true;
        float price = 0;
        const double unrounded = ((kHeight - v) / double(frame_.scale) + frame_.base) * 100.0;
        if (!put(price, std::floor(unrounded) / 100.0)) return false;
        // age works out to about the bar number of the older anchor, 1 the oldest and 100 the
        // newest, so a high value means a short line. Bar 80 has x 8227.07: 2061.43 / 103.05 is
        // just over 20, giving 80 and Short. Without the 0.5 the quotient would fall just under 20
        // and give 81.
        const int age = kBars - int(std::floor((kNewestX - l.x[k] + 0.5) / double(kStep)));
        const LineClass c = age > 70 ? Short : age > 40 ? Medium : Long;
        PriceList& list = l.pressure ? lists_.pressure[c] : lists_.support[c];
        if (list.count == kAnchorLast) return false;
        list.price[size_t(++list.count)] = price;
        return true;
    }

    const Frame& frame_;
    LineLists& lists_;
    float y_top_ = 0;
    float y_bottom_ = 0;
};

// Ascending, each price once; a first price of 0 goes as well.
void sort_prices(PriceList& l) {
    float* p = l.price.data();
    std::sort(p + 1, p + 1 + l.count);
    float before = 0;
    int kept = 0;
    for (int i = 1; i <= l.count; ++i) {
        if (p[i] == before) continue;
        before = p[i];
        p[++kept] = p[i];
    }
    l.count = kept;
}

// Appends the chosen classes from cell cursor + 1 on; the new cursor.
int append_prices(const std::array<PriceList, 3>& lists, const std::array<bool, 3>& chosen, int cursor, ArrayResult& out) {
    for (int c = Short; c <= Long; ++c) {
        if (!chosen[size_t(c)]) continue;
        const PriceList& l = lists[size_t(c)];
        for (int i = 1; i <= l.count; ++i) out[size_t(++cursor)] = l.price[size_t(i)];
    }
    return cursor;
}

}  // namespace

std::optional<bool> check_pressure_line(const SupportPressureAnchors& a, int k, int n, float s) {
    return check_line(pressure_list(a, n), k + 1, k, n, s);
}
std::optional<bool> check_support_line(const SupportPressureAnchors& a, int k, int n, float s) {
    return check_line(support_list(a, n), k + 1, k, n, s);
}
std::optional<bool> check_pressure_line_wide(const SupportPressureAnchors& a, int k, int n, float s) {
    return check_line(pressure_list(a, n), k - 1, k, n, s);
}
std::optional<bool> check_support_line_wide(const SupportPressureAnchors& a, int k, int n, float s) {
    return check_line(support_list(a, n), k - 1, k, n, s);
}

bool place_anchors(const WindowView& window, SupportPressureAnchors& a, Frame& frame) {
    std::array<float, kBars + 1> high{};
    std::array<float, kBars + 1> low{};
    float highest = 0;
    float lowest = 9999;
    for (int j = 1; j <= kBars; ++j) {
        high[size_t(j)] = window.at(kFirstPosition + j, calc::kHigh);
        low[size_t(j)] = window.at(kFirstPosition + j, calc::kLow);
        if (high[size_t(j)] > highest) highest = high[size_t(j)];
        if (low[size_t(j)] < lowest) lowest = low[size_t(j)];
    }
    frame.close = window.at(kNewestPosition, calc::kClose);
    float range = 0;
    if (!put(range, double(highest) - lowest)) return false;
    // The base lies 7.5 % of the range under the low and the scale spans 115 %, leaving equal
    // margins: with 100 to 110 the base is 99.25, the high lands near y 400 and the low near y
    // 5735. A flat window has range 0 and fails in the division.
    if (!put(frame.base, double(lowest) - 0.075 * double(range))) return false;
    if (!put_ratio(frame.scale, kHeight, 1.15 * double(range))) return false;
    auto y_of = [&](float price, float& y) { return put(y, kHeight - (double(price) - frame.base) * double(frame.scale)); };

    ListBuild pressure{a.pressure_x.data(), a.pressure_y.data(), 0, true};
    ListBuild support{a.support_x.data(), a.support_y.data(), 0, false};
    auto append = [&](ListBuild& l, int bar, float price) {
        if (l.last == kMostSwings) return false;
        ++l.last;
        l.x[l.last] = anchor_x(bar);
        return y_of(price, l.y[l.last]);
    };
    for (int j = 4; j <= kBars - 3; ++j) {
        bool is_high = true;
        bool is_low = true;
        for (int d = -3; d <= 3; ++d) {
            if (d == 0) continue;
            // Ties pass, so a flat top gives several anchors side by side, which
            // merge_close_anchors can then thin out.
            is_high = is_high && high[size_t(j)] >= high[size_t(j + d)];
            is_low = is_low && low[size_t(j)] <= low[size_t(j + d)];
        }
        if (is_high && !append(pressure, j, high[size_t(j)])) return false;
        if (is_low && !append(support, j, low[size_t(j)])) return false;
    }
    for (ListBuild* l : {&pressure, &support}) {
        const std::array<float, kBars + 1>& price = l->pressure ? high : low;
        ++l->last;
        l->x[l->last] = anchor_x(kBars);
        if (!y_of(price[kBars], l->y[l->last])) return false;
        l->x[0] = kFirstX;
        if (!y_of(price[1], l->y[0])) return false;
        merge_close_anchors(*l);
    }
    frame.pressure_last = pressure.last;
    frame.support_last = support.last;
    return true;
}

bool find_lines(const SupportPressureAnchors& a, const Frame& frame, LineLists& lists) {
    LineFinder finder(frame, lists);
    const ListRef pressure = pressure_list(a, frame.pressure_last);
    const ListRef support = support_list(a, frame.support_last);
    if (!finder.reference_lines()) return false;
    if (!finder.three_anchor_lines(pressure) || !finder.three_anchor_lines(support)) return false;
    if (!finder.two_anchor_lines(pressure) || !finder.two_anchor_lines(support)) return false;
    for (PriceList& l : lists.pressure) sort_prices(l);
    for (PriceList& l : lists.support) sort_prices(l);
    return true;
}

void write_lines(const LineLists& lists, const std::array<bool, 3>& chosen, ArrayResult& out) {
    // Support fills cells from 1, highest price first; pressure fills from 101, lowest first. Each
    // side is sorted again because the lists are only sorted within their class, and a price held
    // by two chosen classes appears twice.
    const int support_end = append_prices(lists.support, chosen, 0, out);
    std::sort(out.begin() + 1, out.begin() + 1 + support_end, std::greater<float>());
    constexpr int kPressureStart = 100;
    const int pressure_end = append_prices(lists.pressure, chosen, kPressureStart, out);
    std::sort(out.begin() + kPressureStart + 1, out.begin() + 1 + pressure_end);
}

}  // namespace support_pressure

void support_pressure_lines(StrategyRuntime& rt, QStringView token) {
    using namespace support_pressure;
    // Clearing comes first, so each early return below leaves zeros, which reads the same as no
    // line found.
    std::fill(rt.array_result.begin() + 1, rt.array_result.begin() + 251, 0.0f);
    const Result<payload::SupportLineFlags> p = payload::decode_support_line_flags(token);
    const payload::SupportLineFlags lines = p ? *p : payload::SupportLineFlags{};
    // A token that does not parse falls back to the default flags, and any letter but the first of
    // kDayWeekMonth takes the week window.
    const LongWindow day_or_week = lines.head.letter == kDayWeekMonth[0].letter ? LongWindow::Day : LongWindow::Week;
    const WindowView& window = rt.windows.long_windows[size_t(day_or_week)];
    Frame frame;
    LineLists lists;
    if (!place_anchors(window, rt.support_pressure_anchors, frame)) return;
    if (!find_lines(rt.support_pressure_anchors, frame, lists)) return;
    write_lines(lists, {lines.flags[0] == u'1', lines.flags[1] == u'1', lines.flags[2] == u'1'}, rt.array_result);
}

}  // namespace kavo
