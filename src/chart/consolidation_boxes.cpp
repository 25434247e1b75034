/*
 * Walks back from the last bar, looking at each start bar `k` for a run of earlier bars that
 * overlap its range, then tests how narrow the run is, extends it to newer bars and outlines it if
 * long enough. A run that passes the width test is skipped as a whole, any other start moves back
 * by one bar. Limits and rows outside the table are reported by throwing SearchEnd, which
 * paint_consolidation_boxes catches, so boxes already on the canvas remain. The view must have
 * been fitted beforehand.
 */
#include "chart/consolidation_boxes.h"

#include "chart/chart_colours.h"
#include "common/basic_number.h"

#include <algorithm>
#include <array>
#include <functional>

namespace kavo {

namespace {

constexpr int kMostBoxedBars = 850;
constexpr int kBarsBeforeView = 3;
// Positions count from 1, so the arrays have one extra element and leave index 0 unused.
constexpr int kPositions = 50;
constexpr int kBreaks = 30;
constexpr int kFewestInside = 6;
constexpr float kInnerWidth = 30;
constexpr float kOuterWidth = 35;
constexpr int kShortestBox = 13;

// A row outside the table or a limit passed ends the search; boxes drawn stay.
struct SearchEnd {};

double rounded_or_end(double v) {
    const auto r = to_int32(v);
    if (!r) throw SearchEnd{};
    return *r;
}

// The first three places of a selection sort: the three largest values by `before`.
template <typename Before>
std::array<float, 3> first_three(std::array<float, kPositions + 1> values, int count, Before before) {
    // Works on its own copy, in places 1 to `count`. The caller guarantees enough values: the run
    // has at least kFewestInside bars inside by then.
    for (int place = 1; place <= 3; ++place) {
        int best = place;
        for (int j = place + 1; j <= count; ++j) {
            if (before(values[size_t(j)], values[size_t(best)])) best = j;
        }
        std::swap(values[size_t(place)], values[size_t(best)]);
    }
    return {values[1], values[2], values[3]};
}

void search(FigureCanvas& canvas, const ChartView& view, double width, double height, const BarTable& bars,
            int last_bar) {
    const int first_bar = view.view_first_bar;
    const int lowest = std::max(1, first_bar - kBarsBeforeView);
    if (last_bar - first_bar > kMostBoxedBars) return;
    auto at = [&](int row, int column) {
        if (row < 0 || row > bars.capacity()) throw SearchEnd{};
        return bars(row, column);
    };
    const double slot = double(view.view_bar_scale) * view.view_bar_unit;
    const double body = rounded_or_end(slot * view.view_body_ratio);
    const double pitch = rounded_or_end(slot);

    for (int k = last_bar; k >= lowest;) {
        const float top = at(k, kBarHigh), bottom = at(k, kBarLow);
        // Position p is bar k - p + 1; two bars in a row outside bar k's range end the walk.
        std::array<int16_t, kBreaks + 1> breaks{};
        int break_count = 0;
        for (int position = 1;; ++position) {
            if (position > kPositions) throw SearchEnd{};
            const int j = k - position + 1;
            // Both comparisons are strict, so a bar that only touches the range is outside. A
            // start bar whose high equals its low fails its own test and becomes the first break.
            if (at(j, kBarHigh) > bottom && at(j, kBarLow) < top) continue;
            if (break_count == kBreaks) throw SearchEnd{};
            breaks[size_t(++break_count)] = int16_t(position);
            if (break_count > 1 && breaks[size_t(break_count)] == breaks[size_t(break_count - 1)] + 1) break;
        }
        // Drops the two neighbouring outside bars that ended the walk. Breaks at 5, 12 and 13 give
        // w = 11, of which 10 are inside.
        const int w = breaks[size_t(break_count)] - 2;
        int inside = w;
        for (int b = 1; b <= break_count; ++b) inside -= breaks[size_t(b)] <= w;
        if (inside < kFewestInside) {
            --k;
            continue;
        }
        std::array<float, kPositions + 1> highs{}, lows{};
        int box_bars = 0;
        for (int position = 1; position <= w; ++position) {
            if (position == breaks[1] || position == breaks[2]) continue;
            ++box_bars;
            highs[size_t(box_bars)] = at(k - position + 1, kBarHigh);
            lows[size_t(box_bars)] = at(k - position + 1, kBarLow);
        }
        const auto [h1, h2, h3] = first_three(highs, box_bars, std::greater<float>());
        const auto [l1, l2, l3] = first_three(lows, box_bars, std::less<float>());
        // The second values must lie within 30 and the outermost within 35, so one spike may widen
        // the run slightly: highs 133 and 129 over lows 99 and 100 pass with 29 and 34.
        if (to_single(double(h2) - l2) > kInnerWidth || to_single(double(h1) - l1) > kOuterWidth) {
            --k;
            continue;
        }
        // The third values form the box's edges. Newer bars join while they overlap that band, up
        // to the last bar.
        int e = k;
        while (e + 1 <= last_bar && at(e + 1, kBarLow) < h3 && at(e + 1, kBarHigh) > l3) ++e;
        const int after = e + 1;
        // e - k + w is the box's length in bars: w = 11 with two newer bars just reaches 13.
        if (e - k + w >= kShortestBox) {
            const float close = at(after, kBarClose);
            // False when the box runs up to the last bar; the close then comes from the row after
            // it, and the box is yellow instead of white or cyan.
            const bool left_in_view = after <= last_bar;
            uint32_t colour = 0;
            bool drawn = true;
            if (close >= h3) {
                colour = left_in_view ? kWhite : kYellow;
            } else if (close <= l3) {
                colour = left_in_view ? kCyan : kYellow;
            } else {
                drawn = false;
            }
            if (drawn) {
                // Centre of bar k's body. Half a pitch is added at both ends, so a box of 13 bars
                // is 13 pitches wide.
                const double x_c = width - 80 - (view.view_right_margin + last_bar - k + 1) * slot + body / 2;
                canvas.box(QPointF(x_c + (e - k + 0.5) * pitch, view.y(h3, height)),
                           QPointF(x_c - (w - 0.5) * pitch, view.y(l3, height)), FigurePen{1, 0, colour}, false);
            }
        }
        // Continues at the second of the two outside bars, whether or not a box was drawn: k = 100
        // with w = 11 goes on at 88.
        k -= w + 1;
    }
}

}  // namespace

void paint_consolidation_boxes(FigureCanvas& canvas, const ChartView& view, double width, double height,
                               const BarTable& bars, int last_bar) {
    try {
        search(canvas, view, width, height, bars, last_bar);
    } catch (const SearchEnd&) {
        // Boxes drawn so far stay; the chart's paint goes on.
    }
}

}  // namespace kavo
