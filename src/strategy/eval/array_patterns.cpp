/*
 * Searches arrays and minute windows for shapes: divergences between two arrays, local lows and
 * highs, and stretches of bars that stay within a given height. The three functions share
 * array_result, resetting its cells 1 to 250 to a marker for nothing found before they scan from
 * newer cells to older ones; the turning points use array_cell_index as well. Fields are read
 * before the reset, so an unreadable one leaves the earlier result standing. The two array
 * functions report faults, whereas the box search returns nothing and simply stops, keeping the
 * records written so far.
 */
#include "strategy/eval/array_patterns.h"

#include "common/basic_number.h"
#include "strategy/eval/array_fields.h"
#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

#include <algorithm>
#include <cstdint>

namespace kavo {

namespace {

constexpr int kLowSlots = 100;      // lows in cells 1 to 100, highs from 101 on
constexpr int kBottomRecords = 25;  // unbroken-bottom boxes are records 1 to 25, unbroken tops from 26 on
constexpr int kBoxReach = 15;       // a box may reach 15 bars beyond its least length

Error cell_overflow(const char* what) { return run_error(RunFault::Overflow, QStringLiteral("%1 beyond 16 bits").arg(QLatin1String(what))); }

// Whole-number fields read in turn; the first fault is kept.
struct Fields {
    const VariableStore& vars;
    Error error;
    // On a fault out keeps its old value, and the false result lets callers chain reads with || so
    // that the later fields are not read.
    bool read(QStringView field, int& out) {
        const Result<int> r = cell_ref(vars, field);
        if (!r) {
            error = r.failure();
            return false;
        }
        out = *r;
        return true;
    }
    bool array(QStringView field, int& out) {
        const Result<int> r = array_number_field(field);
        if (!r) {
            error = r.failure();
            return false;
        }
        out = *r;
        return true;
    }
};

Status divergence_backtest(StrategyRuntime& rt, const StrategyArray& x, const StrategyArray& y, int near, int far,
                           float top, float bottom) {
    ArrayResult& out = rt.array_result;
    for (int k = kLastDataCell; k >= 5; --k) {
        // With distances 2 and 10, cell 50 is compared with cells 48 down to 40. A near distance
        // larger than the far one leaves no cells to compare.
        const int first = k - near;
        const int last = std::max(k - far, 1);
        if (!fits_int16(first) || !fits_int16(k - far)) return cell_overflow("a look-back cell");
        for (int i = first; i >= last; --i) {
            // A negative near distance puts i above k, so the upper limit matters too. Array 0 is
            // passed because just the cell is in question here.
            if (Status s = check_array_cell(0, i); !s) return s;
            // x rises or holds into k and stands above its value at i, while y stands below its
            // value there: that marks a top. The first cell that qualifies decides, as the loop
            // ends with it.
            if (x[k] >= x[k - 1] && x[k] > x[i] && y[i] > y[k]) {
                out[k] = top;
                break;
            }
            if (x[k] <= x[k - 1] && x[i] > x[k] && y[i] < y[k]) {
                out[k] = bottom;
                break;
            }
        }
    }
    return {};
}

}  // namespace

Status array_divergence(StrategyRuntime& rt, const payload::ArrayPairFields& p) {
    Fields fields{rt.variables, {}};
    const bool backtest = rt.kind == RuntimeKind::Backtest;
    int xa = 0, ya = 0, from = 0, to = 0, c = 0, d = 0, e = 0, f = 0;
    auto field = [&](qsizetype i) { return p.fields.value(i); };
    // The back-test window reads the range fields as look-back distances and has no reach field.
    if (!fields.array(p.a, xa) || !fields.array(p.b, ya) || !fields.read(field(0), from) || !fields.read(field(1), to) ||
        !fields.read(field(2), c) || !fields.read(field(3), d) || !fields.read(field(4), e) || (!backtest && !fields.read(field(5), f)))
        return fields.error;
    if (Status s = check_array_cell(xa, 0); !s) return s;
    if (Status s = check_array_cell(ya, 0); !s) return s;
    const StrategyArray& x = rt.variables.strategy_arrays[size_t(xa)];
    const StrategyArray& y = rt.variables.strategy_arrays[size_t(ya)];
    ArrayResult& out = rt.array_result;
    const float none = float(e), top = float(c), bottom = float(d);
    // The reset comes before the range is examined, so an empty range still returns cells 1 to 250
    // filled with e.
    std::fill(out.begin() + 1, out.begin() + kLastDataCell + 1, none);
    if (backtest) return divergence_backtest(rt, x, y, from, to, top, bottom);

    if (from > to) return {};
    // The lower limit is 1, not 0, because the loop reads x[k - 1].
    if (from < 1 || to > kArrayCellLast)
        return run_error(RunFault::Subscript, QStringLiteral("divergence range %1 to %2, outside 1 to %3").arg(from).arg(to).arg(kArrayCellLast));
    if (!fits_int16(3 * f) || !fits_int16(to - 3 * f) || !fits_int16(from - 3 * f)) return cell_overflow("a reference cell");
    for (int k = to; k >= from; --k) {
        const int last = std::max(k - 3 * f, 1);
        // With f = 3, cell 100 is compared with cells 97 down to 91. An f of 0 or less marks
        // nothing: 0 compares k with itself, and a negative one leaves no cells to visit.
        for (int i = k - f; i >= last; --i) {
            // Equal neighbours do not disqualify: y[i] is a peak as long as no cell within f of it
            // is higher, so in a flat stretch it is peak and trough at once.
            const int lo = std::max(i - f, 1), hi = std::min(i + f, kLastDataCell);
            bool peak = true, trough = true;
            for (int j = lo; j <= hi; ++j) {
                if (y[j] > y[i]) peak = false;
                if (y[j] < y[i]) trough = false;
            }
            // Cell 251 is not reset, so there "still holds e" is a real test.
            const bool open = out[k] == none;
            if (open && peak && x[k] >= x[k - 1] && x[k] > x[i] && y[k] < y[i]) {
                out[k] = top;
                break;
            }
            if (open && trough && x[k] <= x[k - 1] && x[k] < x[i] && y[k] > y[i]) {
                out[k] = bottom;
                break;
            }
        }
    }
    return {};
}

Status array_turning_points(StrategyRuntime& rt, const payload::ArrayPoints& p) {
    Fields fields{rt.variables, {}};
    int source = 0, index_array = 0, from = 0, to = 0, w = 0;
    if (!fields.array(p.source, source) || !fields.array(p.index_array, index_array) || !fields.read(p.first, from) ||
        !fields.read(p.last, to) || !fields.read(p.level, w))
        return fields.error;
    if (Status s = check_array_cell(source, 0); !s) return s;
    const StrategyArray& a = rt.variables.strategy_arrays[size_t(source)];
    ArrayResult& values = rt.array_result;
    ArrayCellIndex& cells = rt.array_cell_index;
    std::fill(values.begin() + 1, values.begin() + kLastDataCell + 1, -1.0f);
    std::fill(cells.begin() + 1, cells.begin() + kLastDataCell + 1, int16_t(-1));

    if (!fits_int16(to - 1) || !fits_int16(from + w)) return cell_overflow("a turning-point cell");
    // Windows stop short of the newest cell, so the newest bar never shapes a turning point.
    constexpr int kWindowEnd = kLastDataCell - 1;
    int lows = 0, highs = 0;
    // Going from newer to older cells puts the newest point in the first slot of its group. The
    // lower bound leaves w cells of the range on the older side of i.
    for (int i = to - 1; i >= from + w; --i) {
        if (Status s = check_array_cell(source, i); !s) return s;
        if (!fits_int16(i - w) || !fits_int16(i + w)) return cell_overflow("a turning-point window");
        const int lo = std::max(i - w, 1), hi = std::min(i + w, kWindowEnd);
        const float v = a[size_t(i)];
        bool low = true, high = true;
        // Strict on the older side, so that of a flat stretch the oldest cell is the point.
        for (int j = lo; j <= std::min(i - 1, hi); ++j) {
            if (!(a[size_t(j)] > v)) low = false;
            if (!(a[size_t(j)] < v)) high = false;
        }
        // In 5, 3, 3, 6 the first 3 is a low, since the newer 3 is not smaller; the second is not,
        // since the older 3 is not greater.
        for (int j = std::max(i + 1, lo); j <= hi; ++j) {
            if (a[size_t(j)] < v) low = false;
            if (a[size_t(j)] > v) high = false;
        }
        // A 101st low would land among the highs, so lows past 100 are dropped. Highs have no such
        // limit and fail at the end of the result store.
        if (low && lows < kLowSlots) {
            ++lows;
            values[size_t(lows)] = v;
            cells[size_t(lows)] = int16_t(i);
        }
        if (high) {
            const int slot = kLowSlots + 1 + highs;
            if (Status s = check_result_cell(slot); !s) return s;
            ++highs;
            values[size_t(slot)] = v;
            cells[size_t(slot)] = int16_t(i);
        }
    }
    // Written after the scan, so the index array may be the source itself. Slots without a point
    // are passed on as -1.
    if (index_array > 0) {
        StrategyArray& target = rt.variables.strategy_arrays[size_t(index_array)];
        for (int k = 1; k <= kLastDataCell; ++k) target[size_t(k)] = float(cells[size_t(k)]);
    }
    return {};
}

void consolidation_box(StrategyRuntime& rt, const payload::ConsolidationFields& box) {
    Fields fields{rt.variables, {}};
    int d = 0, w = 0, h = 0;
    // A field that cannot be read ends the call without a fault and leaves the previous result in
    // place.
    if (!fields.read(box.cells[0], d) || !fields.read(box.cells[1], w) || !fields.read(box.cells[2], h)) return;
    const int window = period_number(box.head.letter).value_or(0);
    if (window < 1 || window > 13) return;
    ArrayResult& out = rt.array_result;
    std::fill(out.begin() + 1, out.begin() + kLastDataCell + 1, -1.0f);
    // The day, week and month windows hold no bars: their first read stops the call.
    if (window < 4) return;
    // Windows 4 to 13 lie at indexes 0 to 9 of the minute windows.
    const WindowView& view = rt.windows.minute[size_t(window - 4)];
    const int c = view.count();

    auto inside = [](int position) { return position >= 0 && position <= kNewestPosition; };
    auto plane = [&](int position, int p) { return view.at(position, p); };
    constexpr int kOpen = 1, kHigh = 2, kLow = 3, kClose = 4;
    // A record that would run past the store's end writes what fits, then the call stops.
    auto record = [&](int r, float back, float length, float top, float bottom) {
        const float fields[4] = {back, length, top, bottom};
        for (int j = 0; j < 4; ++j) {
            // Record 1 takes cells 1 to 4 and record 26 cells 101 to 104. Record 88 starts at cell
            // 349, so its fourth value no longer fits.
            const int cell = 4 * r - 3 + j;
            if (cell > kArrayResultLast) return false;
            out[size_t(cell)] = fields[j];
        }
        return true;
    };

    if (!fits_int16(c - d)) return;
    int bottoms = 0, tops = kBottomRecords;
    // The bars from the newest to d bars back are tried in turn as the last bar of a box, so boxes
    // that overlap can both be recorded.
    for (int e = c; e >= c - d; --e) {
        if (!inside(e)) return;
        // The box is measured on open and close, not on high and low.
        float top = std::max(plane(e, kOpen), plane(e, kClose));
        float bottom = std::min(plane(e, kOpen), plane(e, kClose));
        if (!fits_int16(e - w) || !fits_int16(e - w - kBoxReach)) return;
        const int reach = e - w - kBoxReach;
        int oldest = reach;
        for (int s = e - 1; s >= reach; --s) {
            // Reaching the old end of the window ends the whole search, not just this box; the
            // records already written stay.
            if (!inside(s)) return;
            const float close = plane(s, kClose), open = plane(s, kOpen);
            // t and b are trial edges: top and bottom take them over just when the bar fits, so
            // the bar that exceeds the height does not widen the box.
            const float t = std::max({top, close, open}), b = std::min({bottom, close, open});
            if (to_single(double(t) - double(b)) > float(h)) {
                // With e = 200 and w = 10, a bar at 188 that does not fit makes 189 the oldest bar
                // and the length 12, which is long enough.
                oldest = s + 1;
                break;
            }
            top = t;
            bottom = b;
        }
        const int length = e - oldest + 1;
        if (length < w) continue;
        // The bar just after the box may break out of it; only the bars after that one count.
        bool bottom_held = true, top_held = true;
        // For a box ending at c or c - 1 there are no such bars, so both sides count as held.
        for (int p = c; p >= e + 2; --p) {
            // Here the full bar counts: a low under the bottom breaks it even if the close is back
            // inside the box.
            if (plane(p, kLow) < bottom) bottom_held = false;
            if (plane(p, kHigh) > top) top_held = false;
        }
        const float back = float(c - e);
        if (bottom_held && bottoms < kBottomRecords) {
            ++bottoms;
            // The outcome can be ignored, as 25 records of four cells end at cell 100.
            record(bottoms, back, float(length), top, bottom);
        }
        if (top_held) {
            ++tops;
            if (!record(tops, back, float(length), top, bottom)) return;
        }
    }
}

}  // namespace kavo
