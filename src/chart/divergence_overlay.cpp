/*
 * Joins an earlier price pivot to a later, more extreme bar when the pane's value did not follow
 * the price. For each visible bar the nearest pivot 3 to 30 bars back is found and then tested,
 * once for tops and once for bottoms. The view supplies the horizontal places, `place` the
 * vertical scale and the last bar.
 */
#include "chart/divergence_overlay.h"

#include "chart/chart_colours.h"
#include "common/basic_number.h"

#include <algorithm>

namespace kavo {

namespace {

// Both passes in one: the bottom pass is the top pass over negated prices, change and pane
// values, so that every comparison mirrors exactly.
void divergence_pass(FigureCanvas& canvas, const BarTable& bars, const ChartView& view, const BandPlace& place,
                     const PaneColumn& pane, bool top) {
    const float sign = top ? 1.0f : -1.0f;
    const int extreme_column = top ? kBarHigh : kBarLow;
    auto extreme = [&](int bar) { return sign * bars(bar, extreme_column); };
    auto close = [&](int bar) { return sign * bars(bar, kBarClose); };
    auto change = [&](int bar) { return sign * bars(bar, kBarChange); };
    const int last = place.last_bar;
    // Lines up the pane's row `count` with the last bar: with 200 rows and last bar 300, bar 250
    // is row 150. Older bars can give a negative row.
    auto pane_row = [&](int bar) { return pane.count - (last - bar); };

    // No bar within five either side, none newer than `b`, may go beyond d's extreme, though
    // equals may; some close among them must lie at least 50 away from it.
    auto is_pivot = [&](int d, int b) {
        float largest_move = 0;
        for (int i = std::max(d - 5, 1); i <= std::min(d + 5, b); ++i) {
            if (i == d) continue;
            if (extreme(i) > extreme(d)) return false;
            largest_move = std::max(largest_move, to_single(double(extreme(d)) - close(i)));
        }
        return largest_move >= 50;
    };
    auto diverges = [&](int d, int b) {
        // Left unsigned, because change() already carries the sign and is measured against a share
        // of this close.
        const float previous_close = bars(b - 1, kBarClose);
        // The row test must precede pane.at. With a previous close of 1000 the signed change must
        // be under 30, and from 20 on the bar must not close at its extreme.
        return extreme(d) < extreme(b) && pane_row(d) >= 0 &&
               sign * pane.at(pane_row(d)) > sign * pane.at(pane_row(b)) && b - d >= 6 &&
               to_single(double(extreme(b)) - extreme(d)) <= 60 && extreme(b) > extreme(b - 1) &&
               extreme(b) > extreme(b - 2) && change(b) < to_single(0.03 * previous_close) &&
               !(change(b) >= to_single(0.02 * previous_close) && extreme(b) == close(b));
    };

    const int body = to_int32(double(view.view_body_width)).value_or(0);
    auto x = [&](int bar) { return view.x_left(bar, last, place.width) + body / 2.0; };
    // Uses the price itself, not the signed value, so both passes share one scale.
    auto y = [&](int bar) { return place.height - (double(bars(bar, extreme_column)) - place.base) * place.scale; };
    for (int b = view.view_first_bar; b <= last; ++b) {
        // A pivot 3 to 5 bars back is too near to diverge, yet still ends the search for this bar.
        for (int d = b - 3; d >= std::max(b - 30, 1); --d) {
            if (!is_pivot(d, b)) continue;
            // Only the nearest pivot counts, whether it diverges or not.
            if (diverges(d, b)) canvas.line(QPointF(x(d), y(d)), QPointF(x(b), y(b)), FigurePen{1, 0, top ? kWhite : kMagenta});
            break;
        }
    }
}

}  // namespace

void paint_divergence(FigureCanvas& canvas, const BarTable& bars, const ChartView& view, const BandPlace& place,
                      const PaneColumn& pane) {
    if (view.view_first_bar < 1 || place.last_bar - view.view_first_bar > 850 || place.last_bar > bars.capacity()) return;
    divergence_pass(canvas, bars, view, place, pane, true);
    divergence_pass(canvas, bars, view, place, pane, false);
}

}  // namespace kavo
