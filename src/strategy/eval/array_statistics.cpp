/*
 * Computes four tables cell by cell from the strategy arrays into array_result: a mean, an
 * exponential average, a standard deviation and the comparison of two arrays. The three statistics
 * resolve their fields through statistic_fields, copy the source cell wherever they compute no
 * figure, and build each window from scratch with sum_cells and add_single, which round to single
 * precision at every step. A fault ends their loop at once: earlier cells keep their new figures
 * and later ones what they held before. The cross table instead hands its failure back to the
 * caller.
 */
#include "strategy/eval/array_statistics.h"

#include "common/basic_number.h"
#include "strategy/eval/array_fields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace kavo {

namespace {

// The fields the three range statistics share. Nothing when one of them faults: these
// built-ins swallow their faults, so the reason is not wanted.
struct StatisticFields {
    int array = 0;
    // Both bounds are inclusive. With from greater than to, every cell counts as outside and the
    // source is copied whole.
    int from = 0;
    int to = 0;
    // The window length, used unrounded as the divisor while the window's start is rounded. With n
    // = 2.5 at cell 10 the start 8.5 becomes 8, so three cells are summed and divided by 2.5.
    float n = 0;

    bool outside(int cell) const { return cell < from || cell > to; }
};

std::optional<StatisticFields> statistic_fields(const VariableStore& vars, const payload::ArrayRangeValue& p) {
    const Result<int> array = array_number_field(p.array);
    // The number must pass this check before the callers use it to index strategy_arrays.
    if (!array || !check_array_cell(*array, 0)) return std::nullopt;
    const Result<int> from = cell_ref(vars, p.first);
    if (!from) return std::nullopt;
    const Result<int> to = cell_ref(vars, p.last);
    if (!to) return std::nullopt;
    const Result<float> n = argument_ref(vars, p.value);
    if (!n) return std::nullopt;
    return StatisticFields{*array, *from, *to, *n};
}

// A single-precision running sum; false when the sum leaves the single range.
bool add_single(float& sum, double term) {
    // The sum is rounded after each term, so the order of adding is part of the result. On
    // overflow it keeps its last good value.
    const std::optional<float> next = checked_single(double(sum) + term);
    if (!next) return false;
    sum = *next;
    return true;
}

// The sum of cells first..last (none when first > last); false on overflow.
bool sum_cells(const StrategyArray& source, int first, int last, float& sum) {
    // The cells are not range-checked here; the caller keeps first at 0 or above and last within
    // the array.
    sum = 0;
    for (int k = first; k <= last; ++k)
        if (!add_single(sum, source[size_t(k)])) return false;
    return true;
}

// The first cell of a window: a 16-bit position, rounded half to even.
std::optional<int> window_start(double position) {
    const std::optional<int16_t> start = to_int16(position);
    if (!start || *start < 0) return std::nullopt;
    return int(*start);
}

}  // namespace

void array_mean(StrategyRuntime& rt, const payload::ArrayRangeValue& p) {
    const std::optional<StatisticFields> f = statistic_fields(rt.variables, p);
    if (!f) return;
    const float n = f->n;
    // The back-test runtime lacks this guard: there a negative n empties every window.
    if (rt.kind == RuntimeKind::Main && n < 0) return;
    const StrategyArray& source = rt.variables.strategy_arrays[size_t(f->array)];
    ArrayResult& out = rt.array_result;
    for (int i = 1; i <= kLastDataCell; ++i) {
        if (f->outside(i)) {
            out[size_t(i)] = source[size_t(i)];
            continue;
        }
        // Near the start of the array the window is cut to begin at cell 1, but the divisor stays
        // n: with n = 5, cell 2 is the sum of cells 1 and 2 divided by 5.
        const std::optional<int16_t> start = to_int16(double(i) - double(n) + 1);
        if (!start) return;
        float sum = 0;
        if (!sum_cells(source, std::max(int(*start), 1), i, sum)) return;
        if (n == 0) {
            // 0 / 0 lands in the cell before the fault stops the loop.
            out[size_t(i)] = std::numeric_limits<float>::quiet_NaN();
            return;
        }
        const std::optional<float> mean = checked_single(double(sum) / double(n));
        if (!mean) return;
        out[size_t(i)] = *mean;
    }
}

void array_ema(StrategyRuntime& rt, const payload::ArrayRangeValue& p) {
    const std::optional<StatisticFields> f = statistic_fields(rt.variables, p);
    if (!f) return;
    const float n = f->n;
    if (n <= 0) return;
    // Cells up to n + 20 are copied, which leaves room for the seed window and the 19 smoothing
    // steps before each computed cell.
    const float first_computed_after = to_single(double(n) + 20);
    const double alpha = to_single(2.0 / (double(n) + 1));
    const StrategyArray& source = rt.variables.strategy_arrays[size_t(f->array)];
    ArrayResult& out = rt.array_result;
    for (int i = 1; i <= kLastDataCell; ++i) {
        if (f->outside(i) || !(float(i) > first_computed_after)) {
            out[size_t(i)] = source[size_t(i)];
            continue;
        }
        // Each cell seeds afresh 19 cells back; nothing carries over from the cell before.
        const int seed_last = i - 19;
        // With n = 5 the first computed cell is 26: its seed is the mean of cells 3 to 7, and
        // cells 8 to 26 are then blended in with a weight of 2 / 6.
        const std::optional<int> seed_first = window_start(double(seed_last) - double(n) + 1);
        if (!seed_first) return;
        float sum = 0;
        if (!sum_cells(source, *seed_first, seed_last, sum)) return;
        std::optional<float> e = checked_single(double(sum) / double(n));
        if (!e) return;
        for (int k = i - 18; k <= i; ++k) {
            // The average is narrowed to single after every step, so the rounding feeds into the
            // next one.
            e = checked_single(alpha * double(source[size_t(k)]) + (1 - alpha) * double(*e));
            if (!e) return;
        }
        out[size_t(i)] = *e;
    }
}

void array_stddev(StrategyRuntime& rt, const payload::ArrayRangeValue& p) {
    const std::optional<StatisticFields> f = statistic_fields(rt.variables, p);
    if (!f) return;
    const float n = f->n;
    if (n <= 0) return;
    const StrategyArray& source = rt.variables.strategy_arrays[size_t(f->array)];
    ArrayResult& out = rt.array_result;
    for (int i = 1; i <= kLastDataCell; ++i) {
        // Cell n itself is still copied, although a full window would fit there. With n = 5 the
        // first figure is at cell 6, over cells 2 to 6.
        if (f->outside(i) || !(float(i) > n)) {
            out[size_t(i)] = source[size_t(i)];
            continue;
        }
        const std::optional<int> first = window_start(double(i) - double(n) + 1);
        if (!first) return;
        float sum = 0;
        if (!sum_cells(source, *first, i, sum)) return;
        const std::optional<float> mean = checked_single(double(sum) / double(n));
        if (!mean) return;
        // A second pass over the same window, as the deviations need the finished mean, already
        // rounded to single.
        float squares = 0;
        for (int k = *first; k <= i; ++k) {
            const double deviation = double(source[size_t(k)]) - double(*mean);
            if (!add_single(squares, deviation * deviation)) return;
        }
        // The sample form, dividing by n - 1. With n = 1 cell 1 is copied and the loop stops at
        // cell 2 without writing it.
        const double divisor = double(n) - 1;
        if (divisor == 0) return;
        const double variance = double(squares) / divisor;
        if (variance < 0) return;  // the square root of a negative faults
        const std::optional<float> deviation = checked_single(std::sqrt(variance));
        if (!deviation) return;
        out[size_t(i)] = *deviation;
    }
}

Status array_cross(StrategyRuntime& rt, const payload::ArrayPairFields& p) {
    const VariableStore& vars = rt.variables;
    const Result<int> x = array_number_field(p.a);
    if (!x) return x.failure();
    if (Status in_store = check_array_cell(*x, 0); !in_store) return in_store;
    const Result<int> y = array_number_field(p.b);
    if (!y) return y.failure();
    if (Status in_store = check_array_cell(*y, 0); !in_store) return in_store;
    // Up-cross, down-cross, above, below.
    std::array<float, 4> marks{};
    // All four marks are read before the first cell is written, so a faulty field leaves
    // array_result untouched.
    for (size_t m = 0; m < marks.size(); ++m) {
        const Result<int> value = cell_ref(vars, p.fields.value(qsizetype(m)));
        if (!value) return value.failure();
        marks[m] = float(*value);
    }
    const StrategyArray& a = vars.strategy_arrays[size_t(*x)];
    const StrategyArray& b = vars.strategy_arrays[size_t(*y)];
    ArrayResult& out = rt.array_result;
    for (size_t i = 1; i <= size_t(kLastDataCell); ++i) {
        const size_t p = i - 1;
        // The crosses are tested first, since an up-cross also satisfies the plain "above" test.
        // Both sides must differ strictly: going from 10 against 10 to 11 against 10 gets the
        // "above" mark, not the up-cross. Cell 1 is compared with cell 0.
        if (a[p] < b[p] && a[i] > b[i])
            out[i] = marks[0];
        else if (a[p] > b[p] && a[i] < b[i])
            out[i] = marks[1];
        else if (a[i] > b[i])
            out[i] = marks[2];
        else if (a[i] < b[i])
            out[i] = marks[3];
        // Equal cells keep what the previous array built-in left.
    }
    return {};
}

}  // namespace kavo
