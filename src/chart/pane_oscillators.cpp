// The oscillators on the fixed percentage scale: KD, RSI, wRSI and W%R. Each scales, draws its
// dotted levels, then computes bar by bar so that its lines lie over the levels.
#include "chart/pane_calculators.h"

#include "chart/chart_colours.h"
#include "common/basic_number.h"

#include <algorithm>
#include <cmath>

namespace kavo {

namespace {

constexpr uint32_t kKColour = chart_rgb(255, 0, 0);
constexpr uint32_t kDColour = chart_rgb(0, 128, 0);
constexpr uint32_t kJColour = chart_rgb(255, 128, 64);
constexpr uint32_t kFirstLineColour = chart_rgb(255, 255, 0);
constexpr uint32_t kSecondLineColour = chart_rgb(0, 128, 255);

// RSI, wRSI and W%R have no guard for many visible bars; rather than stop short of the view's
// last bar (the read-out maps rows from it), they give up the oldest warm-up bars.
int first_bar_within_store(int first, const PaneFrame& f) { return std::max(first, f.last_bar - (kPaneLastRow - 1)); }

// The highest high (from 0) and lowest low (from 999999) of bars from..to.
void window_range(const BarTable& bars, int from, int to, float& high, float& low) {
    high = 0;
    low = 999999;
    for (int b = from; b <= to; ++b) {
        high = std::max(high, bars(b, kBarHigh));
        low = std::min(low, bars(b, kBarLow));
    }
}

void segment(PaneContext& c, int bar, double from, double to, uint32_t colour) {
    const double x = c.frame.centre(bar);
    c.picture.line({x - c.frame.pitch_twips(), c.y(from)}, {x, c.y(to)}, FigurePen{1, 0, colour});
}

// One RSI or wRSI line of period n into `column`, its row count beside it in row 851.
void relative_strength_line(PaneContext& c, int column, int n, uint32_t colour, bool weighted) {
    const PaneFrame& f = c.frame;
    const BarTable& bars = *f.bars;
    c.values.at(column, 0) = 50;
    if (n < 1) return;  // no period, no line: the column keeps what it had
    const int first = first_bar_within_store(std::max(f.first_bar - 2 * n, 1) + n - 1, f);
    float up = weighted ? 0.5f : 0.0f, down = weighted ? 0.5f : 0.0f;
    int row = 0;
    for (int i = first; i <= f.last_bar; ++i) {
        ++row;
        if (row == 1 && !weighted) {
            for (int b = i - n + 1; b <= i; ++b) {
                const float change = bars(b, kBarChange);
                if (change >= 0) up = to_single(double(up) + change);
                else down = to_single(double(down) - change);
            }
            up = to_single(double(up) / n);
            down = to_single(double(down) / n);
        } else {
            const double change = bars(i, kBarChange);
            if (change >= 0) {
                up = to_single((change + (n - 1) * double(up)) / n);
                down = to_single((n - 1) * double(down) / n);
            } else {
                up = to_single((n - 1) * double(up) / n);
                down = to_single((-change + (n - 1) * double(down)) / n);
            }
        }
        float value = c.values.at(column, row - 1);
        if (weighted) {
            // A period of 1 can empty W: a rise then tends to 100; with U empty as well there is
            // no value, so the row before stands.
            if (down != 0) value = to_single(100 - 100 / (double(up) / down + 1));
            else if (up != 0) value = 100;
        } else if (double(up) + down != 0) {
            value = to_single(double(up) / (double(up) + down) * 100);
        }
        c.values.at(column, row) = value;
    }
    c.values.set_row_count(column, row);
    c.draw_series(column, 1, first, colour);
}

void paint_relative_strength(PaneContext& c, bool weighted) {
    c.set_axis(percent_axis(c.frame.height));
    c.draw_levels({80, 50, 20});
    const int base = 3 * c.pane;
    relative_strength_line(c, base, c.frame.params[0], kFirstLineColour, weighted);
    if (c.frame.params[1] < 1) return;
    relative_strength_line(c, base + 1, c.frame.params[1], kSecondLineColour, weighted);
}

}  // namespace

void paint_kd_pane(PaneContext& c) {
    const PaneFrame& f = c.frame;
    const BarTable& bars = *f.bars;
    const int k = 3 * c.pane, d = k + 1, rsv = k + 2;
    c.set_axis(percent_axis(c.frame.height));
    c.draw_levels({80, 50, 20});
    for (const int column : {k, d, rsv}) c.values.at(column, 0) = 50;
    const int n = f.params[0];
    if (n < 1) return;  // no window: the scale and levels only
    const auto j_of = [&](int row) { return 3 * double(c.values.at(k, row)) - 2 * double(c.values.at(d, row)); };
    int row = 0;
    for (int i = std::max(f.first_bar - 4 * n, 1) + n - 1; i <= f.last_bar; ++i) {
        ++row;
        if (row > kPaneLastRow) return;  // past the store: what is drawn stays, the count does not
        float high, low;
        window_range(bars, i - n + 1, i, high, low);
        if (high != low) {
            const float raw = to_single((double(bars(i, kBarClose)) - low) / (double(high) - low) * 100);
            const float kv = to_single((2 * double(c.values.at(k, row - 1)) + raw) / 3);
            c.values.at(k, row) = kv;
            c.values.at(d, row) = to_single((2 * double(c.values.at(d, row - 1)) + kv) / 3);
            c.values.at(rsv, row) = raw;
        } else {
            c.values.at(k, row) = c.values.at(k, row - 1);
            c.values.at(d, row) = c.values.at(d, row - 1);
        }
        segment(c, i, c.values.at(k, row - 1), c.values.at(k, row), kKColour);
        segment(c, i, c.values.at(d, row - 1), c.values.at(d, row), kDColour);
        segment(c, i, j_of(row - 1), j_of(row), kJColour);
    }
    c.values.set_row_count(k, row);
}

void paint_rsi_pane(PaneContext& c) { paint_relative_strength(c, false); }
void paint_wrsi_pane(PaneContext& c) { paint_relative_strength(c, true); }

void paint_wr_pane(PaneContext& c) {
    const PaneFrame& f = c.frame;
    const BarTable& bars = *f.bars;
    const int column = 3 * c.pane;
    c.set_axis(percent_axis(c.frame.height));
    // The line is drawn at 100 - w, so the labels run upside down: 20 marks the height of 80.
    c.dotted = true;
    for (const float level : {20.0f, 50.0f, 80.0f})
        c.draw_pane_level(level, (100 - double(level) - c.axis.base) * c.axis.scale, f.level_colour);
    c.dotted = false;
    c.values.at(column, 0) = 50;
    const int n = f.params[0];
    if (n < 1) return;  // no window: the scale and levels only
    int row = 0;
    for (int i = first_bar_within_store(std::max(f.first_bar - 2 * n, 1) + n - 1, f); i <= f.last_bar; ++i) {
        ++row;
        float high, low;
        window_range(bars, i - n + 1, i, high, low);
        const float before = c.values.at(column, row - 1);
        const float w = high != low ? to_single(100 - (double(high) - bars(i, kBarClose)) / (double(high) - low) * 100) : before;
        c.values.at(column, row) = w;
        segment(c, i, 100 - double(before), 100 - double(w), kFirstLineColour);
    }
    c.values.set_row_count(column, row);
}

}  // namespace kavo
