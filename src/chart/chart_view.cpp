/*
 * Places the main chart's paint in twips and moves the view it is painted with. layout_chart first
 * has fit_view write the body width, first visible bar, price scale and base into the ChartView;
 * the grid, the candles and later volume_pivot_lines read those fields, so the overlay needs a
 * view already fitted for the same last bar. The navigation calls change only the bar scale, the
 * right margin and the last bar, and their effect on the fitted fields waits for the next
 * fit_view. Sums and prices pass through to_single at fixed points, so moving a rounding can
 * change a result.
 */
#include "chart/chart_view.h"

#include "common/basic_number.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavo {

namespace {

// A seven-digit date on the strip under the chart and a gap after it, in twips.
constexpr double kDateLabelWidth = 840;

// A value that to_int16 cannot convert saturates by its sign, to -32768 or 32767, so callers get a
// usable bar number instead of a failure.
int16_t cint(double v) { return to_int16(v).value_or(v < 0 ? INT16_MIN : INT16_MAX); }

// Int(v * 100 + 0.1) / 100: a price cut to two decimals, as the header shows it.
QString cut_two(double v) { return double_text(std::floor(v * 100 + 0.1) / 100); }

// The comparison is exact, with no tolerance: the reference has to be worked out from the same
// stored floats for "equal" to be met.
int colour_entry(double value, double reference) {
    if (value > reference) return 43;
    if (value == reference) return 42;
    return 44;
}

QString last_four(const QString& text) { return text.right(4); }

}  // namespace

float price_axis_step(float r) {
    struct Band {
        float below;
        float step;
    };
    // Each limit is exclusive: a range of 1.9 takes step 0.1, a range of 2 takes 0.5, and from
    // 3000 on the loop falls through to 500. The bands must stay in ascending order, as the first
    // match wins.
    static constexpr Band bands[] = {{2, 0.1f}, {5, 0.5f}, {15, 1}, {25, 3}, {50, 5}, {150, 10},
                                     {300, 25}, {600, 50}, {1500, 100}, {3000, 200}};
    // NaN fails every comparison below and would otherwise end at the coarsest step.
    if (std::isnan(r)) return 0.1f;
    for (const Band& band : bands) {
        if (r < band.below) return band.step;
    }
    return 500;
}

// Writes its results into the view. The body width comes first because the first visible bar is
// derived from it.
void fit_view(ChartView& view, const BarTable& bars, int last_bar, double height) {
    view.view_body_width = to_single(double(view.view_bar_scale) * view.view_bar_unit * view.view_body_ratio);
    // With the default view the pitch is 1.25 * 112 = 140 and the body 105, so (12005 - 105) / 140
    // = 85 slots fit; for last bar 200 and margin 4 the first bar is 200 - 85 + 1 + 4 = 120.
    const double first = last_bar - (view.view_span_width - double(view.view_body_width)) / view.pitch() + 1 +
                         view.view_right_margin;
    view.view_first_bar = std::max<int16_t>(1, cint(first));

    auto extremes = [&](int from) {
        // The start values are the wrong way round on purpose: a loop over no bars returns hi <
        // lo, which the tests below take as "nothing found".
        float hi = 0, lo = 999999;
        for (int i = std::max(from, 1); i <= last_bar; ++i) {
            hi = std::max(hi, bars(i, kBarHigh));
            lo = std::min(lo, bars(i, kBarLow));
        }
        return std::pair{hi, lo};
    };
    // The three left-most bars of the range take no part in the scale.
    auto [hi, lo] = extremes(view.view_first_bar + 3);
    // Fewer than four bars leave nothing to scale by: take every bar shown instead.
    if (hi < lo) std::tie(hi, lo) = extremes(view.view_first_bar);
    // Still nothing, as with a last bar of 0: a range of 0 to 1 keeps the division below away from
    // a negative span.
    if (hi < lo) {
        hi = 1;
        lo = 0;
    }
    // A flat view still needs a height: one point either way.
    if (hi == lo) {
        hi += 1;
        lo -= 1;
    }
    // The range is widened by a fifth, half of it on either side. For a high of 110 and a low of
    // 100 it is 12, the base 105 - 6 = 99 and the top edge 111.
    const double range12 = 1.2 * (double(hi) - lo);
    view.view_price_scale = to_single(height / range12);
    view.view_price_base = to_single((double(hi) + lo) / 2 - range12 / 2);
    view.pane_scale[0] = view.view_price_scale;
    view.pane_base[0] = view.view_price_base;
}

// `in.bars` must not be null. The view is changed as well as read, since the fit happens here.
ChartFrame layout_chart(ChartView& view, const ChartInputs& in) {
    ChartFrame frame;
    const BarTable& bars = *in.bars;
    fit_view(view, bars, in.last_bar, in.height);
    const double range12 = in.height / view.view_price_scale;

    if (in.last_bar >= 1) {
        const float step = price_axis_step(float(range12));
        const float top = to_single(view.view_price_base + range12);
        // Starts at the multiple of the step at or below the base, so the first line may fall
        // below the bottom edge. A base of 99 with a range of 12 gives step 1 and lines from 99 to
        // 111.
        for (float p = float(std::floor(view.view_price_base / step) * step); p <= top; p = to_single(double(p) + step)) {
            frame.grid.push_back({view.y(p, in.height), format_number(p, QStringLiteral("0.00"))});
        }
    }

    const double pitch = view.pitch();
    int k = view.view_right_margin;
    double newest_label_x = std::numeric_limits<double>::infinity();
    // Runs from the newest bar to the oldest and takes up to nine bars left of the first visible
    // one. `k` is raised before use, so the newest bar gets margin + 1, in step with
    // ChartView::slot.
    for (int i = in.last_bar; i >= 1 && i > view.view_first_bar - 10; --i) {
        ++k;
        const auto& b = bars.row(i);
        ChartFrame::Candle c{i,
                             in.width - 80 - k * pitch,
                             view.y(b[kBarOpen], in.height),
                             view.y(b[kBarClose], in.height),
                             view.y(b[kBarHigh], in.height),
                             view.y(b[kBarLow], in.height),
                             b[kBarOpen] > b[kBarClose]};
        if (in.practice_mode) {
            c.flattens = std::max<int>(0, cint(b[kBarFlattenMarks]));
            c.buys = std::max<int>(0, cint(b[kBarBuyMarks]));
            c.sells = std::max<int>(0, cint(b[kBarSellMarks]));
        }
        frame.candles.push_back(c);
        const QString date = single_text(b[kBarDate]);
        // A day starts where the last four digits of the date differ from those of the bar before;
        // for bar 1 that comparison reads row 0.
        if (in.period_index < 10 && last_four(single_text(bars(i - 1, kBarDate))) != last_four(date)) {
            ChartFrame::DaySeparator day{c.x_left, in.mid_width - 2200 - k * pitch - 150, date};
            // Days come newest first, and the infinite start value lets the newest be labelled.
            // Only a written label moves the limit: with labels at 5000, 4500 and 4100, the second
            // would reach 5340 and is left out, while the third ends at 4940 and is written.
            day.labelled = day.label_x + kDateLabelWidth <= newest_label_x;
            if (day.labelled) newest_label_x = day.label_x;
            frame.days.push_back(day);
        }
    }
    // The count includes the empty slots of the right margin, not just the candles.
    frame.painted_slot_count = k;
    return frame;
}

// A bar outside 1 to `count` returns nothing and leaves `previous_day_close` untouched.
std::optional<QuoteHeader> quote_header(const BarTable& bars, int count, int bar, int period_index, bool hide_dates,
                                        float& previous_day_close) {
    if (bar < 1 || bar > count) return std::nullopt;
    const auto& b = bars.row(bar);
    QuoteHeader h;
    const QString d = hide_dates ? QStringLiteral("??????") : single_text(b[kBarDate]);
    // The previous close is recovered from the bar's own change, so no earlier row is needed:
    // close 105 with change 5 gives 100, and a difference of 5 percent.
    const double prev_close = double(b[kBarClose]) - b[kBarChange];
    if (period_index < 11) {
        // Adding 10000 keeps the leading zeros: 905 becomes 10905, its last four digits "0905",
        // shown as 09:05.
        const QString hhmm = last_four(double_text(double(b[kBarTime]) + 10000));
        h.date = d + QLatin1Char(' ') + hhmm.left(2) + QLatin1Char(':') + hhmm.mid(2);
    } else {
        h.date = d;
    }
    const float values[] = {b[kBarOpen], b[kBarHigh], b[kBarLow], b[kBarClose]};
    QString* texts[] = {&h.open, &h.high, &h.low, &h.close};
    for (int i = 0; i < 4; ++i) {
        *texts[i] = cut_two(values[i]);
        h.ohlc_colour_entry[i] = colour_entry(values[i], prev_close);
    }
    if (prev_close > 0) {
        const double change = b[kBarChange];
        h.diff = QString(change >= 0 ? u'▲' : u'▼') + format_number(change, QStringLiteral("0.00")) + QLatin1Char(' ') +
                 format_number(change / prev_close * 100, QStringLiteral("0.00")) + QLatin1Char('%');
    }
    h.diff_colour_entry = colour_entry(b[kBarClose], prev_close);
    h.volume = single_text(b[kBarVolume]);
    // Looks back for the nearest bar of another date. When there is none the caller's value stays,
    // and the difference below is taken against that.
    for (int i = bar - 1; i >= 1; --i) {
        if (bars(i, kBarDate) != b[kBarDate]) {
            previous_day_close = bars(i, kBarClose);
            break;
        }
    }
    const double diff = double(b[kBarClose]) - previous_day_close;
    h.last_diff_colour_entry = colour_entry(b[kBarClose], previous_day_close);
    h.last_diff = (b[kBarClose] > previous_day_close ? QStringLiteral("+") : QString()) + cut_two(diff);
    return h;
}

// The sum is cut to single precision after each addition, so the order of adding matters. Near the
// start the window is cut at row 0 but the divisor stays: n = 5 at bar 3 adds rows 0 to 3 and
// divides by 5. `n` must not be 0.
float close_sma(const BarTable& bars, int n, int bar) {
    double sum = 0;
    for (int i = std::max(0, bar - n + 1); i <= bar; ++i) sum = to_single(sum + bars(i, kBarClose));
    return to_single(sum / n);
}

float volume_sma(const BarTable& bars, int n, int bar) {
    double sum = 0;
    for (int i = std::max(0, bar - n + 1); i <= bar; ++i) sum = to_single(sum + bars(i, kBarVolume));
    return to_single(sum / n);
}

// From minute 55 the step is 45, to carry into the hour: 9:55 gives 955 + 45 = 1000, and 23:55
// gives 2400.
int next_bar_time(int hh, int nn) { return hh * 100 + nn + (nn >= 55 ? 45 : 5); }

// ---- navigation ---------------------------------------------------------------------------------

namespace {

// Limits the empty space at the right to 50 bar units at whatever zoom: 40 slots at scale 1.25, 6
// at scale 8.
int16_t margin_cap(const ChartView& view) { return int16_t(std::floor(50.0 / view.view_bar_scale)); }

}  // namespace

// The slots that fit less ten, so neighbouring pages overlap; the default view gives 85 - 10 = 75.
int Navigation::page(const ChartView& view) {
    return cint((view.view_span_width - double(view.view_body_width)) / (double(view.view_bar_unit) * view.view_bar_scale) - 10);
}

// The scale is set before the margin is capped, because the cap depends on the new scale and
// shrinks as bars widen.
void Navigation::zoom_in(ChartView& view) {
    view.view_bar_scale = std::min(to_single(double(view.view_bar_scale) * 1.25), 8.0f);
    view.view_right_margin = std::min(view.view_right_margin, margin_cap(view));
}

void Navigation::zoom_out(ChartView& view) {
    view.view_bar_scale = std::max(to_single(double(view.view_bar_scale) / 1.25), 0.156f);
    view.view_right_margin = std::min(view.view_right_margin, margin_cap(view));
}

void Navigation::forward_one(ChartView& view, BarViewRange& range, int bar_count) {
    ++range.view_last_bar;
    if (range.view_last_bar > bar_count) {
        // At the newest bar a further step opens one more empty slot instead, up to the cap.
        range.view_last_bar = int16_t(bar_count);
        view.view_right_margin = std::min<int16_t>(int16_t(view.view_right_margin + 1), margin_cap(view));
    }
}

// Undoes forward_one in reverse order: the empty slots close first, and only then does the last
// bar move back.
void Navigation::back_one(ChartView& view, BarViewRange& range) {
    if (view.view_right_margin != 0) {
        view.view_right_margin = std::max<int16_t>(0, int16_t(view.view_right_margin - 1));
    } else if (range.view_last_bar > 15) {
        --range.view_last_bar;  // never below 15, and never moved up to it
    }
}

void Navigation::forward_page(ChartView& view, BarViewRange& range, int bar_count) {
    const int p = page(view);
    // Added as int and limited before narrowing, so that a page near the end of the int16 range
    // cannot wrap to a negative bar.
    range.view_last_bar = int16_t(std::min(range.view_last_bar + p, 32767));
    if (range.view_last_bar > bar_count) {
        range.view_last_bar = int16_t(bar_count);
        view.view_right_margin = cint(p / 3.0);
    }
}

void Navigation::back_page(ChartView& view, BarViewRange& range) {
    int p = page(view);
    if (view.view_right_margin > 0) {
        // Closing the margin counts towards the page: with a page of 75 and a margin of 4 the bars
        // move by 71. From last bar 100 the floor then gives 72, not 29.
        p -= view.view_right_margin;
        view.view_right_margin = 0;
    }
    range.view_last_bar = int16_t(std::max(range.view_last_bar - p, 1 + p));
}

void Navigation::newest(ChartView& view, BarViewRange& range, int bar_count) {
    range.view_last_bar = int16_t(bar_count);
    view.view_right_margin = 4;
}

void Navigation::oldest(ChartView& view, BarViewRange& range) {
    view.view_right_margin = 0;
    // Three fewer than the slots that fit: 85 gives last bar 82, for which fit_view works out -2
    // and clamps the first bar to 1.
    range.view_last_bar =
        int16_t(cint((view.view_span_width - double(view.view_body_width)) / (double(view.view_bar_unit) * view.view_bar_scale)) - 4 + 1);
}

// The chart takes over the height of the hidden panes. For n = 2, ch = 3000 and ph = 1000 the
// chart is 4000 high, and the panes start at 4585 and 5585; the lowest visible pane starts at the
// same place for any n from 1 to 3.
PaneLayout pane_layout(int n, int ch, int ph) {
    PaneLayout layout{};
    layout.chart_height = ch + (3 - n) * ph;
    layout.mid_top = layout.chart_height + 345;
    for (int i = 0; i < 3; ++i) {
        layout.pane_visible[i] = i < n;
        layout.pane_top[i] = i < n ? ch + (3 - n + i) * ph + 585 : 15000;
    }
    return layout;
}

}  // namespace kavo

namespace kavo {

PivotOverlay volume_pivot_lines(const ChartView& view, const BarTable& bars, int last_bar, double width,
                                double height) {
    PivotOverlay overlay;
    const int body = cint(view.view_body_width);
    const int first = view.view_first_bar;
    if (first < 1 || last_bar - first > 850) return overlay;
    auto x_left = [&](int bar) { return view.x_left(bar, last_bar, width); };
    auto y = [&](double price) { return height - (price - view.view_price_base) * view.view_price_scale; };
    // The floor of 19 lets the twenty-bar mean reach back to row 0 and no further. The loop has no
    // step of its own: each path through the body must lower `last`.
    for (int last = last_bar; last >= std::max(first - 30, 19);) {
        const auto& b = bars.row(last);
        double sum = 0;
        for (int j = last - 19; j <= last; ++j) sum += bars(j, kBarVolume);
        const float mean = to_single(sum / 20);
        const float volume = b[kBarVolume];
        // Below 2500 no bar is heavy and from 4500 each is; between them the volume must be at
        // least twice the mean, so 3000 passes with a mean of 1500 but not 1600.
        const bool heavy = volume >= 2500 && (volume >= 4500 || 2.0f * mean <= volume);
        const bool rising = b[kBarClose] > b[kBarOpen];
        const float upper = to_single(double(b[kBarHigh]) - (rising ? b[kBarClose] : b[kBarOpen]));
        const float lower = to_single(double(rising ? b[kBarOpen] : b[kBarClose]) - b[kBarLow]);
        if (upper >= 7 && heavy && b[kBarHigh] > bars(last - 1, kBarHigh) && b[kBarHigh] > bars(last - 2, kBarHigh)) {
            // Only a strictly higher high ends the line. Without one, `j` stops at last_bar + 1
            // and the line runs one slot past the newest bar.
            int j = last + 1;
            while (j <= last_bar && !(bars(j, kBarHigh) > b[kBarHigh])) ++j;
            overlay.lines.push_back({x_left(last) + body / 2.0, x_left(j), y(b[kBarHigh])});
        }
        if (lower >= 7 && heavy && b[kBarLow] < bars(last - 1, kBarLow) && b[kBarLow] < bars(last - 2, kBarLow)) {
            int j = last + 1;
            while (j <= last_bar && !(bars(j, kBarLow) < b[kBarLow])) ++j;
            overlay.lines.push_back({x_left(last) + body / 2.0, x_left(j), y(b[kBarLow])});
        }
        int count = 1;
        if (last - 20 > 0) {
            float top = std::max(b[kBarOpen], b[kBarClose]);
            float bottom = std::min(b[kBarOpen], b[kBarClose]);
            for (int j = last - 1; j >= last - 20; --j) {
                const float t = std::max({top, bars(j, kBarOpen), bars(j, kBarClose)});
                const float u = std::min({bottom, bars(j, kBarOpen), bars(j, kBarClose)});
                // The band takes in a bar only after this test, so the bar that would spread it
                // beyond 10 leaves top and bottom unchanged.
                if (to_single(double(t) - u) > 10) break;
                ++count;
                top = t;
                bottom = u;
            }
            if (count >= 8) {
                overlay.boxes.push_back({x_left(last) + body, y(top), x_left(last - count + 1), y(bottom)});
                // Jumps over the boxed bars, so boxes do not overlap and the older bars inside one
                // are not tested as pivots.
                last -= count;
                continue;
            }
        }
        --last;
    }
    return overlay;
}

QString practice_mark_text(int count, char16_t sign) {
    if (sign == u'平' && count == 1) return QStringLiteral("平");
    return QString::number(count) + QChar(sign);
}

}  // namespace kavo
