/*
 * Computes and draws two panes from the bars' prices, MACD and DMI. Both start ahead of the view
 * where the table allows, build their columns of the value store row by row from the row before,
 * and end on the view's last bar. MACD stores the difference of two averages, then the average of
 * that difference; DMI fills a local table of movements, smooths it into the store and turns it
 * into percentages in place. Drawing comes last, since the axis needs the highest and lowest
 * values.
 */
#include "chart/pane_calculators.h"

#include "chart/chart_colours.h"
#include "common/basic_number.h"
#include "common/single_math.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace kavo {

namespace {

constexpr uint32_t kHistogramUp = chart_rgb(255, 128, 64);
constexpr uint32_t kHistogramDown = chart_rgb(0, 255, 255);
constexpr uint32_t kDifColour = chart_rgb(255, 0, 0);
constexpr uint32_t kMacdColour = chart_rgb(0, 128, 0);
constexpr uint32_t kPlusDiColour = chart_rgb(255, 0, 0);
constexpr uint32_t kMinusDiColour = chart_rgb(0, 128, 0);
constexpr uint32_t kAdxColour = chart_rgb(128, 128, 255);
constexpr uint32_t kAdxrColour = chart_rgb(0, 0, 255);

// Two separate tests rather than an else: with top at -9999 and bottom at 9999, the first value
// has to set both.
void include(float v, float& top, float& bottom) {
    if (v > top) top = v;
    if (v < bottom) bottom = v;
}

}  // namespace

// Every failure stops the paint where it is: what is stored and drawn by then stays.
void paint_macd_pane(PaneContext& c) {
    const PaneFrame& f = c.frame;
    if (!f.bars) return;
    const BarTable& bars = *f.bars;
    const int n = f.params[0], fast_length = f.params[1], slow_length = f.params[2];
    const int dif_column = 3 * c.pane, macd_column = dif_column + 1;

    int start = f.first_bar - slow_length - n - 1;
    if (f.last_bar - start <= 80) start = f.last_bar - 80;
    if (start < 1) start = 1;
    // For lengths 9, 12 and 26 and a view of bars 200 to 300, start is 164 and row 1 is bar 189.
    // The first signal value, in row 9, then falls on bar 197, before the view begins.
    const int seed_bar = start + slow_length - 1;  // the bar of row 1

    // Row 0 of the bars is no bar but reads as zeros; a fast length above the slow one can
    // reach it, and anything before it fails.
    auto close = [&](int bar) -> std::optional<float> {
        if (bar < 0 || bar > bars.capacity()) return std::nullopt;
        return bars(bar, kBarClose);
    };
    auto mean = [&](int first, int last, int length) -> std::optional<float> {
        float sum = 0;
        for (int bar = first; bar <= last; ++bar) {
            const auto v = close(bar);
            if (!v) return std::nullopt;
            sum = single(double(sum) + *v);
        }
        if (length == 0) return std::nullopt;
        return checked_single(double(sum) / length);
    };
    // The new value weighs 2 / (length + 1): length 9, previous 10 and new 20 give (8 * 10 + 2 *
    // 20) / 10 = 12.
    auto average = [](float previous, float v, int length) -> std::optional<float> {
        if (length + 1 == 0) return std::nullopt;
        return checked_single(((length - 1.0) * previous + 2.0 * v) / (length + 1.0));
    };

    std::optional<float> fast = mean(seed_bar - fast_length + 1, seed_bar, fast_length);
    if (!fast) return;
    std::optional<float> slow = mean(start, seed_bar, slow_length);
    if (!slow) return;
    std::optional<float> dif = checked_single(double(*fast) - *slow);
    if (!dif) return;
    c.values.at(dif_column, 1) = *dif;
    int rows = 1;
    for (int bar = seed_bar + 1; bar <= f.last_bar; ++bar) {
        if (++rows > kPaneLastRow) return;
        const auto v = close(bar);
        if (!v) return;
        fast = average(*fast, *v, fast_length);
        if (!fast) return;
        slow = average(*slow, *v, slow_length);
        if (!slow) return;
        dif = checked_single(double(*fast) - *slow);
        if (!dif) return;
        c.values.at(dif_column, rows) = *dif;
    }
    c.values.set_row_count(dif_column, rows);

    // A length of 0 divides by zero, a negative one or one past the store stores outside it.
    if (n < 1 || n > kPaneLastRow) return;
    float sum = 0;
    for (int r = 1; r <= n; ++r) sum = single(double(sum) + c.values.at(dif_column, r));
    // The signal starts as the plain mean of the first n differences: 1, 2 and 3 give 2, and a
    // next difference of 4 gives (2 * 2 + 2 * 4) / 4 = 3.
    const auto seed = checked_single(double(sum) / n);
    if (!seed) return;
    c.values.at(macd_column, n) = *seed;
    float top = -9999, bottom = 9999;
    for (int r = n + 1; r <= rows; ++r) {
        const auto signal = average(c.values.at(macd_column, r - 1), c.values.at(dif_column, r), n);
        if (!signal) return;
        c.values.at(macd_column, r) = *signal;
        include(c.values.at(dif_column, r), top, bottom);
        include(*signal, top, bottom);
    }
    const PaneRange range = widened_range(top, bottom, 0.15, 0.15);
    if (double(range.top) - range.bottom == 0) return;
    c.set_axis(data_axis(top, bottom, 0.15, 0.15, f.height));
    c.draw_levels({0.0f});

    // The box and the lines sit on the exact centre of the body, not on the rounded one.
    const int pitch = f.pitch_twips();
    const double half_body = f.body_twips() / 2.0;
    const FigurePen dif_pen{1, 0, kDifColour}, macd_pen{1, 0, kMacdColour};
    for (int bar = seed_bar; bar <= f.last_bar; ++bar) {
        const int r = bar - seed_bar + 1;
        const double x = f.left(bar) + half_body;
        const float d = c.values.at(dif_column, r), m = c.values.at(macd_column, r);
        const float histogram = single(double(d) - m);
        c.picture.box({x - half_body, c.y(histogram)}, {x + half_body, c.y(0)},
                      FigurePen{1, 0, histogram >= 0 ? kHistogramUp : kHistogramDown}, true);
        c.picture.line({x - pitch, c.y(c.values.at(dif_column, r - 1))}, {x, c.y(d)}, dif_pen);
        c.picture.line({x - pitch, c.y(c.values.at(macd_column, r - 1))}, {x, c.y(m)}, macd_pen);
    }
}

void paint_dmi_pane(PaneContext& c) {
    const PaneFrame& f = c.frame;
    if (!f.bars) return;
    const BarTable& bars = *f.bars;
    const int n = f.params[0];
    // No smoothing length, or one whose first row would read past the raw table: nothing to show.
    if (n < 1 || n > kPaneLastRow) return;
    // Bar 2 is the earliest with a bar before it. Going back 2n bars lets ADXR, which starts at
    // row n + 1, begin two bars ahead of the view: with n 14 and first bar 100, start is 72 and
    // row 15 is bar 98.
    const int start = std::max(2, f.first_bar - 2 * n);
    if (f.last_bar - start > 830) return;
    const int plus_column = 3 * c.pane, minus_column = plus_column + 1, adx_column = plus_column + 2;
    const int adxr_column = 9 + c.pane;

    struct Movement {
        float plus = 0, minus = 0, range = 0;
    };
    std::vector<Movement> raw(size_t(kPaneLastRow) + 1);
    // The first bar goes into entry 2; entry 1 stays zero and is part of the first sum.
    int last_raw = 1;
    for (int bar = start; bar <= f.last_bar; ++bar) {
        const float high = bars(bar, kBarHigh), low = bars(bar, kBarLow);
        const float previous_high = bars(bar - 1, kBarHigh), previous_low = bars(bar - 1, kBarLow);
        const float previous_close = bars(bar - 1, kBarClose);
        Movement& m = raw[size_t(++last_raw)];
        m.plus = std::max(0.0f, single(double(high) - previous_high));
        m.minus = std::max(0.0f, single(double(previous_low) - low));
        // The smaller movement gives way; equal ones both stand.
        if (m.plus < m.minus) m.plus = 0;
        if (m.minus < m.plus) m.minus = 0;
        // The previous close counts so that a gap widens the range: high 105, low 99 and previous
        // close 90 give 15, not 6.
        m.range = std::max({single(double(high) - low), std::abs(single(double(high) - previous_close)),
                            std::abs(single(double(low) - previous_close))});
    }

    Movement sum;
    for (int k = 1; k <= n; ++k) {
        sum.plus = single(double(sum.plus) + raw[size_t(k)].plus);
        sum.minus = single(double(sum.minus) + raw[size_t(k)].minus);
        sum.range = single(double(sum.range) + raw[size_t(k)].range);
    }
    c.values.at(plus_column, 1) = single(double(sum.plus) / n);
    c.values.at(minus_column, 1) = single(double(sum.minus) / n);
    // The ADX column holds the smoothed range for now; the percentage pass reads each row of it
    // before putting the ADX there.
    c.values.at(adx_column, 1) = single(double(sum.range) / n);
    auto smooth = [&](int column, int row, float v) {
        // With n 14, previous 10 and new 24 give (13 * 10 + 24) / 14 = 11. Rows must be filled
        // upwards, as each one needs the row before.
        c.values.at(column, row) = single(((n - 1.0) * c.values.at(column, row - 1) + v) / n);
    };
    for (int k = n + 1; k <= last_raw; ++k) {
        const int row = k - n + 1;
        smooth(plus_column, row, raw[size_t(k)].plus);
        smooth(minus_column, row, raw[size_t(k)].minus);
        smooth(adx_column, row, raw[size_t(k)].range);
    }
    const int rows = last_raw - n + 1;
    c.values.set_row_count(plus_column, rows);

    // Row 0 of the ADX column is whatever an earlier paint left there.
    float top = -9999, bottom = 9999;
    for (int j = 1; j <= rows; ++j) {
        float& plus = c.values.at(plus_column, j);
        float& minus = c.values.at(minus_column, j);
        const float range = c.values.at(adx_column, j);
        if (range != 0) {
            // Smoothed movements of 0.6 and 0.36 over a range of 2.4 become 25 and 15, and dx is
            // then 10 / 40 * 100 = 25.
            plus = single(double(plus) / range * 100);
            minus = single(double(minus) / range * 100);
        } else {
            plus = minus = 0;
        }
        const float both = single(double(plus) + minus);
        const float dx = both != 0 ? single(std::abs(double(plus) - minus) / both * 100) : 0.0f;
        const float adx = single(((n - 1.0) * c.values.at(adx_column, j - 1) + dx) / n);
        c.values.at(adx_column, j) = adx;
        // The test keeps the look-back on row 1 or later. ADXR is not measured for the axis, being
        // a mean of two ADX values that already were.
        if (j > n) c.values.at(adxr_column, j) = single((double(c.values.at(adx_column, j - n)) + adx) / 2);
        include(plus, top, bottom);
        include(minus, top, bottom);
        include(adx, top, bottom);
    }

    // All lines flat leave no range: the pane then takes one twip per unit, as the volume pane.
    c.set_axis(data_axis(top, bottom, 0.05, 0.05, f.height));
    const PaneRange range = widened_range(top, bottom, 0.05, 0.05);
    // Half the range's height, rounded to a ten, becomes the level: 52 gives 2.6, then 3, then 30.
    // A height of 50 gives 2.5, which the default rounding mode takes to the even 2, so 20.
    const float tenths = single(double(single(double(range.top) - range.bottom)) / 20);
    c.draw_levels({float(10 * std::nearbyint(double(tenths)))});

    const int pitch = f.pitch_twips();
    const FigurePen pens[] = {{1, 0, kPlusDiColour}, {1, 0, kMinusDiColour}, {1, 0, kAdxColour}, {1, 0, kAdxrColour}};
    const int columns[] = {plus_column, minus_column, adx_column, adxr_column};
    for (int bar = start + n; bar <= f.last_bar; ++bar) {
        // Rows are counted back from the last bar: bar start + n is row 3, so the first segments
        // run from row 2.
        const int r = rows - (f.last_bar - bar);
        const double x = f.centre(bar);
        for (int k = 0; k < 4; ++k)
            c.picture.line({x - pitch, c.y(c.values.at(columns[k], r - 1))}, {x, c.y(c.values.at(columns[k], r))}, pens[k]);
    }
}

}  // namespace kavo
