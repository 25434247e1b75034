// The panes built on the bars' volume: the volume bars with their average, the cumulative flow
// line and VK, a stochastic of volume.
#include "chart/pane_calculators.h"

#include "chart/chart_colours.h"
#include "common/basic_number.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace kavo {

namespace {

constexpr uint32_t kVolumeUp = chart_rgb(255, 0, 0);
constexpr uint32_t kVolumeDown = chart_rgb(0, 128, 0);
constexpr uint32_t kVolumeFlat = chart_rgb(192, 192, 192);
constexpr uint32_t kVolumeAverage = chart_rgb(255, 128, 0);
constexpr uint32_t kObvLine = chart_rgb(255, 255, 0);
constexpr uint32_t kVkLine = chart_rgb(255, 0, 0);
constexpr uint32_t kVdLine = chart_rgb(0, 128, 0);
constexpr uint32_t kVkJLine = chart_rgb(0, 128, 255);

constexpr int kMostVisibleBars = 830;
constexpr int kMostVkVisibleBars = 850;

double nearest_whole(double v) { return std::nearbyint(v); }

// The first digit of h followed by zeros for its other digits: 3672 gives 3000, 7 gives 7.
double level_step(double h) {
    // Below 10 the value is its own step, so a highest volume of 0 or 1 gives 0 and no levels.
    if (h < 10) return h;
    double unit = 1;
    while (unit * 10 <= h) unit *= 10;
    return std::floor(h / unit) * unit;
}

}  // namespace

// Two passes over the bars: the first stores the averages and finds the highest volume, which the
// axis needs, and the second draws. Row 1 is one bar ahead of the view where there is one, so the
// average line comes in from the left.
void paint_volume_pane(PaneContext& c) {
    const PaneFrame& f = c.frame;
    const int column = 3 * c.pane;
    const int n = f.params[0];
    const int first = std::max(f.first_bar - 1, 1);
    if (f.last_bar - first > kMostVisibleBars) return;

    double sum = 0;
    if (n > 0) {
        for (int i = std::max(first - n, 1); i <= first - 1; ++i) sum += bar_value(c, i, kBarVolume);
        c.values.at(column, 0) = to_single(sum / n);
    }
    float highest = 0;
    int row = 0;
    for (int i = first; i <= f.last_bar; ++i) {
        ++row;
        highest = std::max(highest, bar_value(c, i, kBarVolume));
        if (n < 1) continue;
        sum += bar_value(c, i, kBarVolume);
        if (i > n) {
            // The sum then covers the n bars up to i. With n 5, bar 20 comes in and bar 15 goes
            // out, leaving 16 to 20.
            sum -= bar_value(c, i - n, kBarVolume);
            c.values.at(column, row) = to_single(sum / n);
        } else {
            c.values.at(column, row) = 0;
        }
    }
    c.values.set_row_count(column, row);

    const double step = level_step(std::floor(double(highest) / 2));
    // A widened top beyond the single range is the overflow the pane stops at.
    const std::optional<float> widened_top = checked_single(double(highest) + 0.2 * double(highest));
    if (!widened_top) return;
    c.set_axis(data_axis(highest, 0, 0.2, 0.05, f.height));

    c.dotted = true;
    // A step of 0 would never move v, and the loop would not end. A highest volume of 7345 gives a
    // step of 3000 and a top of 8814, so levels at 3000 and 6000.
    if (step > 0) {
        for (double v = step; v <= *widened_top; v += step)
            c.draw_pane_level(float(v), nearest_whole((v - c.axis.base) * c.axis.scale), f.level_colour);
    }
    c.dotted = false;

    const int pitch = f.pitch_twips();
    const double half_body = f.body_twips() / 2.0;
    row = 0;
    for (int i = first; i <= f.last_bar; ++i) {
        ++row;
        const float open = bar_value(c, i, kBarOpen), close = bar_value(c, i, kBarClose);
        const uint32_t colour = close > open ? kVolumeUp : close < open ? kVolumeDown : kVolumeFlat;
        const double left = f.left(i);
        c.picture.box({left, c.y(bar_value(c, i, kBarVolume))}, {left + f.body_twips(), c.y(0)}, FigurePen{1, 0, colour},
                      true);
        if (n > 0) {
            c.picture.line({left - pitch + half_body, c.y(c.values.at(column, row - 1))},
                           {left + half_body, c.y(c.values.at(column, row))}, FigurePen{1, 0, kVolumeAverage});
        }
    }
}

void paint_obv_pane(PaneContext& c) {
    const PaneFrame& f = c.frame;
    const int column = 3 * c.pane;
    const int first = std::max(f.first_bar - 2, 1);
    if (f.last_bar - first > kMostVisibleBars) return;

    // From bar 1 on every paint: the flow depends on the whole table, not on the view.
    double flow = 0;
    // Where the close lies in the bar's range decides how much of the volume counts and with which
    // sign: high 12, low 10, close 11.5 and volume 1000 add 500. A bar with no range has no such
    // place and leaves the flow as it is.
    const auto accumulate = [&](int bar) {
        const double high = bar_value(c, bar, kBarHigh), low = bar_value(c, bar, kBarLow);
        if (high == low) return;
        const double close = bar_value(c, bar, kBarClose);
        flow = nearest_whole(flow + ((close - low) - (high - close)) / (high - low) * bar_value(c, bar, kBarVolume));
    };
    for (int i = 1; i < first; ++i) accumulate(i);
    float highest = -9999999, lowest = static_cast<float>(99999999);
    int row = 0;
    for (int i = first; i <= f.last_bar; ++i) {
        accumulate(i);
        const float stored = to_single(flow);
        c.values.at(column, ++row) = stored;
        highest = std::max(highest, stored);
        lowest = std::min(lowest, stored);
    }
    c.values.set_row_count(column, row);

    const double top = nearest_whole(highest + 0.05 * (double(highest) - lowest));
    // Measured from the widened top: 5000 and 1000 give a top of 5200, then a bottom of 1000 -
    // 0.05 * 4200 = 790.
    const double bottom = nearest_whole(lowest - 0.05 * (top - lowest));
    // A flat line lies on the base line, as the volume pane's empty range does.
    const float scale = top == bottom ? 1.0f : to_single((f.height - 40) / (top - bottom));
    c.set_axis({scale, to_single(bottom)});
    c.draw_series(column, 1, first, kObvLine);
}

void paint_vk_pane(PaneContext& c) {
    const PaneFrame& f = c.frame;
    const int column = 3 * c.pane;
    const int n = f.params[0];
    if (f.last_bar - f.first_bar > kMostVkVisibleBars) return;

    c.set_axis(percent_axis(f.height));
    c.draw_levels({80, 50, 20});
    // Both averages start in the middle of the scale. The start keeps two thirds of its weight in
    // VK at each row whose window has a spread, so warm-up bars ahead of the view wear it down.
    c.values.at(column, 0) = 50;
    c.values.at(column + 1, 0) = 50;

    // The warm-up is cut short rather than run past the store, so that the last row stays
    // view_last_bar's as the read-out expects.
    const int first_end = std::max({std::max(f.first_bar - 4 * n, 1) + n - 1, f.last_bar - (kPaneLastRow - 1), 1});
    int row = 0;
    for (int i = first_end; i <= f.last_bar; ++i) {
        ++row;
        float highest = 0, lowest = 999999;
        // For n of at least 1 the window never begins before bar 1, as the loop starts at bar n or
        // later.
        for (int k = i - n + 1; k <= i; ++k) {
            highest = std::max(highest, bar_value(c, k, kBarVolume));
            lowest = std::min(lowest, bar_value(c, k, kBarVolume));
        }
        float& vk = c.values.at(column, row);
        float& vd = c.values.at(column + 1, row);
        if (highest != lowest) {
            // The window's highest volume gives 0 and its lowest 100: with 5000, 1000 and 2000
            // now, raw is 75, VK goes from 50 to 58.33 and VD, which takes the new VK, to 52.78.
            const double raw = (double(highest) - bar_value(c, i, kBarVolume)) / (double(highest) - lowest) * 100;
            vk = to_single((2.0 * c.values.at(column, row - 1) + raw) / 3);
            vd = to_single((2.0 * c.values.at(column + 1, row - 1) + vk) / 3);
        } else {
            vk = c.values.at(column, row - 1);
            vd = c.values.at(column + 1, row - 1);
        }
        // Those values give 41.67. J can leave the 0 to 100 scale, and it is stored because the
        // read-out takes it from this column.
        c.values.at(column + 2, row) = to_single(3.0 * vd - 2.0 * vk);

        const double x = f.centre(i), x0 = x - f.pitch_twips();
        // J goes first so that VK and VD lie over it.
        for (const auto& [k, colour] : {std::pair{2, kVkJLine}, std::pair{0, kVkLine}, std::pair{1, kVdLine}}) {
            c.picture.line({x0, c.y(c.values.at(column + k, row - 1))}, {x, c.y(c.values.at(column + k, row))},
                           FigurePen{1, 0, colour});
        }
    }
    c.values.set_row_count(column, row);
}

}  // namespace kavo
