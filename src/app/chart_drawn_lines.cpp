/*
 * Copies the chart's line table into the strategy runtime's type, entry n to entry n from 1 up, so
 * entry 0 is never touched.
 */
#include "app/chart_drawn_lines.h"

#include <algorithm>

namespace kavo {

DrawnLines strategy_drawn_lines(const ChartDrawnLines& chart) {
    static_assert(kDrawnLineLimit == kDrawnLinesLast);
    DrawnLines out;
    // A negative count copies nothing, and one beyond the limit stops at the last entry.
    out.count = std::clamp(chart.count, 0, kDrawnLinesLast);
    for (int n = 1; n <= out.count; ++n) {
        const ChartDrawnLine& from = chart.rows[size_t(n)];
        out.lines[size_t(n)] = DrawnLine{from.kind, from.bar1, from.price1, from.bar2, from.price2};
    }
    return out;
}

}  // namespace kavo
