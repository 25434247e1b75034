#include "chart/pane_calculators.h"

#include "chart/chart_colours.h"
#include "common/basic_number.h"

#include <algorithm>
#include <cmath>

namespace kavo {

namespace {

constexpr int kMostComputedBars = 830;  // beyond it the pane stays as it was

float close_of(const PaneContext& c, int bar) { return bar_value(c, bar, kBarClose); }

}  // namespace

// Any failure (an average of 0, a value beyond single range, a row past 850, a zero range) stops
// here with what was stored so far, as a run error would; a period of 0 or less is the first of
// them, a division by zero at the first average.
void paint_bias_pane(PaneContext& c) {
    const int n = c.frame.params[0];
    if (n <= 0) return;
    const int column = 3 * c.pane;
    const int s = std::max(c.frame.first_bar - n - 2, 1);
    const int first = s + n;
    if (first - 1 > c.frame.bars->capacity()) return;  // a bar past the table

    double sum = 0;
    for (int i = s; i < first; ++i) sum += close_of(c, i);
    auto bias = [&](int bar) -> std::optional<float> {
        const double average = sum / n;
        if (average == 0) return std::nullopt;
        return checked_single((close_of(c, bar) - average) / average * 100);
    };
    const auto row1 = bias(first - 1);
    if (!row1) return;
    c.values.at(column, 1) = *row1;

    float top = -99999, bottom = 99999;
    int row = 1;
    for (int i = first; i <= c.frame.last_bar; ++i) {
        if (++row > kPaneLastRow) return;
        sum += double(close_of(c, i)) - close_of(c, i - n);
        const auto value = bias(i);
        if (!value) return;
        c.values.at(column, row) = *value;
        top = std::max(top, *value);
        bottom = std::min(bottom, *value);
    }
    // Row 1 stays out of the range; with every row alike the range is zero.
    if (top == bottom) return;
    c.set_axis(data_axis(top, bottom, 0.05, 0.05, c.frame.height));
    c.values.set_row_count(column, row);
    c.draw_levels({0});
    c.draw_series(column, 2, first, kYellow);
}

// A zero range (every momentum and average alike) takes the frame's scale of 1, which puts the
// line on the base line; a period or average length of 0 or less leaves the pane empty.
void paint_mtm_pane(PaneContext& c) {
    const int n = c.frame.params[0];
    const int m = c.frame.params[1];
    if (n <= 0 || m <= 0) return;
    const int column = 3 * c.pane;
    const int first = std::max(c.frame.first_bar - n - 2, n + 1);
    if (c.frame.last_bar - first > kMostComputedBars) return;

    c.values.at(column, 0) = 50;
    float top = -9999, bottom = 9999;
    auto widen = [&](float v) {
        top = std::max(top, v);
        bottom = std::min(bottom, v);
    };
    double sum = 0;
    int row = 0;
    for (int i = first; i <= c.frame.last_bar; ++i) {
        ++row;
        const float mtm = to_single(double(close_of(c, i)) - close_of(c, i - n));
        c.values.at(column, row) = mtm;
        widen(mtm);
        float average = 0;
        if (row >= m) {
            if (row == m) {
                sum = 0;
                for (int k = 1; k <= m; ++k) sum += c.values.at(column, k);
            } else {
                sum += double(mtm) - c.values.at(column, row - m);
            }
            average = to_single(sum / m);
        }
        c.values.at(column + 1, row) = average;
        widen(average);
    }
    c.set_axis(data_axis(top, bottom, 0.05, 0.05, c.frame.height));
    c.draw_levels({0});

    // The two lines bar by bar, the average's segment over the momentum's.
    const int pitch = c.frame.pitch_twips();
    row = 0;
    for (int i = first; i <= c.frame.last_bar; ++i) {
        ++row;
        const double x = c.frame.centre(i);
        c.picture.line({x - pitch, c.y(c.values.at(column, row - 1))}, {x, c.y(c.values.at(column, row))},
                       FigurePen{1, 0, kRed});
        c.picture.line({x - pitch, c.y(c.values.at(column + 1, row - 1))}, {x, c.y(c.values.at(column + 1, row))},
                       FigurePen{1, 0, kDarkGreen});
    }
    c.values.set_row_count(column, row);
}

// A window of 0 bars or less leaves the pane empty.
void paint_psy_pane(PaneContext& c) {
    const int n = c.frame.params[0];
    if (n <= 0) return;
    const int column = 3 * c.pane;
    const int first = std::max(c.frame.first_bar - 2, n);
    if (c.frame.last_bar - first > kMostComputedBars) return;

    c.set_axis(percent_axis(c.frame.height));
    c.draw_levels({80, 50, 20});
    int row = 1;  // row 1 belongs to the bar before the first and is never computed
    for (int i = first; i <= c.frame.last_bar; ++i) {
        int rising = 0;
        for (int k = i - n + 1; k <= i; ++k) rising += bar_value(c, k, kBarChange) > 0 ? 1 : 0;
        c.values.at(column, ++row) = to_single(double(rising) / n * 100);
    }
    c.values.set_row_count(column, row);
    c.draw_series(column, 2, first, kYellow);
}

// A first window of equal typical prices gives 0, the middle of the scale, rather than row 0's
// leftover of another indicator; later ones repeat the row before. A window of 0 bars or less
// leaves the pane empty; fewer bars than the window give no rows (a row count of 0).
void paint_cci_pane(PaneContext& c) {
    const int n = c.frame.params[0];
    if (n <= 0) return;
    const int column = 3 * c.pane;
    const int s = std::max(c.frame.first_bar - n - 2, n);
    if (c.frame.last_bar - s > kMostComputedBars) return;

    int rows = 0;
    for (int i = s; i <= c.frame.last_bar; ++i) {
        const double typical =
            (double(bar_value(c, i, kBarHigh)) + bar_value(c, i, kBarLow) + bar_value(c, i, kBarClose)) / 3;
        c.values.at(column, ++rows) = to_single(typical);
    }
    // Row j takes the CCI of the window of rows j to j + n - 1, over the typical price it held.
    const int count = std::max(rows - n + 1, 0);
    float previous = 0;
    for (int j = 1; j <= count; ++j) {
        double sum = 0;
        for (int k = j; k < j + n; ++k) sum += c.values.at(column, k);
        const double mean = sum / n;
        double deviation = 0;
        for (int k = j; k < j + n; ++k) deviation += std::fabs(c.values.at(column, k) - mean);
        deviation /= n;
        if (deviation != 0) previous = to_single((c.values.at(column, j + n - 1) - mean) / (0.015 * deviation));
        c.values.at(column, j) = previous;
    }
    c.values.set_row_count(column, count);

    c.set_axis(cci_axis(c.frame.height));
    c.draw_levels({0});
    c.draw_series(column, 2, s + n, kYellow);
}

}  // namespace kavo
