/*
 * Finds the swing highs and lows of the newest bars as points in picture coordinates and draws
 * straight lines that pass close to them. pivots_or_halt builds both lists and thin_out drops near
 * duplicates; paint_trend_lines then gives each list to LineSearch, which tries triples of points
 * first and pairs after them. A higher price has a smaller y, so a positive slope rises to the
 * right. A step without a usable number throws Halt, which stays inside the two public functions.
 */
#include "chart/trend_lines.h"

#include "chart/chart_colours.h"
#include "common/basic_number.h"

#include <cmath>

namespace kavo {

namespace {

constexpr int kLongestWindow = 1000;
constexpr int kSwingSide = 3;
constexpr double kSwingOffset = 140;
constexpr double kAnchorX = 50;
constexpr float kTolerance = 0.01f;
constexpr double kYLimit = 500;

// Thrown by any step that would be a run error: the whole painter stops there.
struct Halt {};

float single_or_halt(double v) {
    const auto s = checked_single(v);
    if (!s) throw Halt{};
    return *s;
}
double rounded(double v) {
    const auto r = to_int32(v);
    if (!r) throw Halt{};
    return *r;
}
float minus(float a, float b) { return single_or_halt(double(a) - b); }
float divided(double a, double b) {
    if (b == 0) throw Halt{};
    return single_or_halt(a / b);
}

// count is the index of the last used entry, not a size: entry 0 is kept for the anchor, so the
// first point lands in entry 1 and entry 200 is the last that fits.
void append(TrendPivotList& list, float x, float y) {
    if (list.count == TrendPivotList::kLastEntry) throw Halt{};
    ++list.count;
    list.x[size_t(list.count)] = x;
    list.y[size_t(list.count)] = y;
}

void remove_entry(TrendPivotList& list, int at) {
    for (int j = at; j < list.count; ++j) {
        list.x[size_t(j)] = list.x[size_t(j + 1)];
        list.y[size_t(j)] = list.y[size_t(j + 1)];
    }
    --list.count;
}

// Close neighbours that do not turn the direction say the same thing twice; of a pair along the
// highs the lower one goes, along the lows the shallower one.
void thin_out(TrendPivotList& l, bool highs, float pitch) {
    const float close = single_or_halt(2.0 * pitch + 2);
    const auto& x = l.x;
    const auto& y = l.y;
    // The bounds keep h - 1 and h + 2 within entries 1 to count, so a list of fewer than four
    // entries passes untouched, and the first and last entries are never removed.
    for (int h = 2; h <= l.count - 2;) {
        const size_t i = size_t(h);
        const bool near = minus(x[i + 1], x[i]) <= close;
        const bool turn = (y[i - 1] > y[i] && y[i + 1] < y[i + 2]) || (y[i - 1] < y[i] && y[i + 1] > y[i + 2]);
        if (near && !turn) {
            const bool previous_above = y[i - 1] < y[i];
            remove_entry(l, highs ? (previous_above ? h : h + 1) : (previous_above ? h + 1 : h));
            // A removal gives the earlier entries new neighbours, so the scan starts again. It
            // ends because each restart has one entry less.
            h = 2;
        } else {
            ++h;
        }
    }
}

TrendPivots pivots_or_halt(const ChartView& view, double width, double height, const BarTable& bars, int count,
                           int a) {
    if (a > kLongestWindow) throw Halt{};
    const int first_row = count - a + 1;
    // A window of count + 1 rows still passes, with row 0 as its oldest; a longer one halts before
    // a negative row is read.
    if (first_row < 0) throw Halt{};
    const double p = double(view.view_bar_scale) * view.view_bar_unit;
    const double half_body = view.view_body_width / 2.0;
    auto bar = [&](int r) { return first_row + r - 1; };
    auto y_of = [&](float v) { return single_or_halt(height - (double(v) - view.view_price_base) * view.view_price_scale); };
    auto high = [&](int r) { return bars(bar(r), kBarHigh); };
    auto low = [&](int r) { return bars(bar(r), kBarLow); };

    TrendPivots out;
    for (int r = 1 + kSwingSide; r <= a - kSwingSide; ++r) {
        // Swing points are measured from the right edge. With width 10000, margin 1, p 100 and r =
        // a - 3 this gives 10000 - 100 - 140 - 300 = 9460.
        const double x_r = rounded(width - view.view_right_margin * p - kSwingOffset - (a - r) * p);
        bool top = true, bottom = true;
        for (int k = r - kSwingSide; k <= r + kSwingSide; ++k) {
            if (k == r) continue;
            // Equal neighbours do not disqualify a bar, so two adjacent bars that share the
            // highest high both become swing points.
            top = top && high(r) >= high(k);
            bottom = bottom && low(r) <= low(k);
        }
        const float x = single_or_halt(x_r + half_body);
        if (top) append(out.highs, x, y_of(high(r)));
        if (bottom) append(out.lows, x, y_of(low(r)));
    }
    // With no rows the newest and the oldest bar are row 0 of the window, which holds no bar.
    auto newest_high = a >= 1 ? high(a) : 0.0f, newest_low = a >= 1 ? low(a) : 0.0f;
    auto oldest_high = a >= 1 ? high(1) : 0.0f, oldest_low = a >= 1 ? low(1) : 0.0f;
    // The newest bar is added without the swing test and measured from the left anchor, so each
    // list holds at least one counted entry.
    const float x_a = single_or_halt(rounded((a - 1) * p + kAnchorX) + half_body);
    append(out.highs, x_a, y_of(newest_high));
    append(out.lows, x_a, y_of(newest_low));
    out.highs.x[0] = out.lows.x[0] = float(kAnchorX);
    out.highs.y[0] = y_of(oldest_high);
    out.lows.y[0] = y_of(oldest_low);
    thin_out(out.highs, true, float(p));
    thin_out(out.lows, false, float(p));
    return out;
}

// Whether no entry of `from` to count - 1 lies beyond the line through entry m by more than the
// tolerance: above it along the highs, below it along the lows.
bool line_clears(const TrendPivotList& l, bool highs, int from, int m, float slope) {
    // The last entry, the newest bar, is not tested. The deviation is a share of the line's own y:
    // with the line at 2900, a point at 2860 is off by 0.0138 and fails along the highs' opposite
    // side or the lows' alike only if it lies beyond; one at 2880 is off by 0.0069 and passes.
    const size_t mi = size_t(m);
    for (int i = from; i <= l.count - 1; ++i) {
        const size_t ii = size_t(i);
        const float on_line = single_or_halt(l.y[mi] - double(minus(l.x[ii], l.x[mi])) * slope);
        const float deviation = divided(std::fabs(double(on_line) - l.y[ii]), on_line);
        const bool beyond = highs ? l.y[ii] < on_line : l.y[ii] > on_line;
        if (beyond && deviation > kTolerance) return false;
    }
    return true;
}

struct LineSearch {
    FigureCanvas& canvas;
    double height;
    float p;
    float x_end;

    // The line starts at entry m, but its far end is projected from `through`. Ends 500 twips or
    // more outside the picture are not drawn.
    void draw(const TrendPivotList& l, int m, int through, float slope, uint32_t colour) {
        const size_t m_i = size_t(m), t_i = size_t(through);
        const float y_end = single_or_halt(l.y[t_i] - double(minus(x_end, l.x[t_i])) * slope);
        if (y_end > -kYLimit && y_end < height + kYLimit) {
            canvas.line(QPointF(l.x[m_i], l.y[m_i]), QPointF(x_end, y_end), FigurePen{1, 0, colour});
        }
    }

    // With y 3000 at m, 2800 at o and 400 between them the slope is 0.5. Two points at the same x
    // halt.
    float slope(const TrendPivotList& l, int m, int o) {
        return divided(minus(l.y[size_t(m)], l.y[size_t(o)]), std::fabs(minus(l.x[size_t(o)], l.x[size_t(m)])));
    }

    void three_pivot(const TrendPivotList& l, bool highs, uint32_t colour) {
        const float apart = single_or_halt(2.0 * p);
        const int n = l.count;
        // The pair m and o fixes the line and t only confirms it, so t may be the newest bar while
        // m and o may not. Fewer than three entries give no line.
        for (int m = 1; m <= n - 2; ++m) {
            for (int o = m + 1; o <= n - 1; ++o) {
                for (int t = o + 1; t <= n; ++t) {
                    const size_t mi = size_t(m), oi = size_t(o), ti = size_t(t);
                    if (!(minus(l.x[oi], l.x[mi]) > apart && minus(l.x[ti], l.x[oi]) > apart)) continue;
                    const float s = slope(l, m, o);
                    const float y_t = single_or_halt(l.y[oi] - double(minus(l.x[ti], l.x[oi])) * s);
                    if (!(divided(std::fabs(double(l.y[ti]) - y_t), l.y[ti]) <= kTolerance)) continue;
                    if (!line_clears(l, highs, m + 1, m, s)) continue;
                    draw(l, m, o, s, colour);
                }
            }
        }
    }

    void two_pivot(const TrendPivotList& l, bool highs, uint32_t colour) {
        const float shortest = single_or_halt(22.0 * p), near_end = single_or_halt(8.0 * p);
        const float long_span = single_or_halt(60.0 * p);
        const int n = l.count;
        for (int m = 1; m <= n - 2; ++m) {
            for (int v = m + 1; v <= n - 1; ++v) {
                const float d = minus(l.x[size_t(v)], l.x[size_t(m)]);
                const float e = minus(x_end, l.x[size_t(v)]);
                // With p 100, a pair must span more than 2200. One that spans over 6000 is also
                // dropped if its second point lies within 800 of x_end.
                if (d <= shortest || (e < near_end && d > long_span)) continue;
                const float s = slope(l, m, v);
                // Starting at m - 1 also tests the point before the line; for m = 1 that is the
                // anchor in entry 0.
                if (!line_clears(l, highs, m - 1, m, s)) continue;
                draw(l, m, v, s, colour);
            }
        }
    }
};

}  // namespace

std::optional<TrendPivots> find_trend_pivots(const ChartView& view, double width, double height, const BarTable& bars,
                                             int count, int window) {
    try {
        return pivots_or_halt(view, width, height, bars, count, window);
    } catch (const Halt&) {
        return std::nullopt;
    }
}

void paint_trend_lines(FigureCanvas& canvas, const ChartView& view, double width, double height, const BarTable& bars,
                       int count, int painted_slot_count, int mode) {
    const uint32_t along_highs = mode == 1 ? chart_rgb(0, 0, 255) : chart_rgb(0, 0, 144);
    const uint32_t along_lows = mode == 1 ? chart_rgb(255, 0, 0) : chart_rgb(64, 64, 0);
    try {
        const int a = painted_slot_count;
        // Both lists are complete before the first line is drawn, so a failure while building them
        // draws nothing.
        const TrendPivots pivots = pivots_or_halt(view, width, height, bars, count, a);
        const double p = double(view.view_bar_scale) * view.view_bar_unit;
        LineSearch search{canvas, height, float(p), float(rounded((a - 1) * p + kAnchorX + view.view_body_width / 2.0))};
        search.three_pivot(pivots.highs, true, along_highs);
        search.three_pivot(pivots.lows, false, along_lows);
        search.two_pivot(pivots.highs, true, along_highs);
        search.two_pivot(pivots.lows, false, along_lows);
    } catch (const Halt&) {
        // Lines drawn so far stay; the rest of the chart's paint goes on.
    }
}

}  // namespace kavo
