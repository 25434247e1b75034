/*
 * Runs the built-ins that sort, combine, sum, shift, rank and fill the cells of one strategy
 * array. The functions that take a payload first turn its text fields into numbers, stopping at
 * the first that fails; then they read the source and write to the shared array_result, while the
 * sum returns its value instead. The source array is left alone, except that the sort can write
 * cell numbers into an array named for them. Range ends are not checked when they are read but
 * cell by cell in the loops that need it, so a fault can leave array_result partly written.
 */
#include "strategy/eval/array_basic.h"

#include "common/basic_number.h"
#include "strategy/eval/array_fields.h"
#include "strategy/runtime/run_error.h"

#include <cstdint>
#include <utility>

namespace kavo {

namespace {

constexpr int kFirstDataCell = 1;

// The limits must stay those of check_array_cell, which the loops call for its message once this
// test fails: were they tighter here, that call would succeed and the loop would end early without
// a fault.
bool is_array_cell(int cell) { return cell >= 0 && cell <= kArrayCellLast; }
bool is_result_cell(int cell) { return cell >= 0 && cell <= kArrayResultLast; }

// A source array: the field reader lets "0 or less" through for the optional outputs, a source
// has no such case.
Status check_source_array(int array) { return check_array_cell(array, 0); }

Error position_overflow(int v) {
    return run_error(RunFault::Overflow, QStringLiteral("array position %1 beyond 16 bits").arg(v));
}

// Brings a double back to the single that a cell holds; a value out of range becomes an Overflow
// fault.
Result<float> stored(double v) {
    const std::optional<float> single = checked_single(v);
    if (!single) return run_error(RunFault::Overflow, QStringLiteral("an array value beyond single precision"));
    return *single;
}

struct RangeFields {
    int array = 0;
    int from = 0;
    int to = 0;
};

// The array and the first and last cell, with which fn::ArrayArithmetic, fn::ArraySum,
// fn::ArrayRank and fn::ArrayFill begin.
template <class P>
Result<RangeFields> range_fields(const StrategyRuntime& rt, const P& p) {
    const Result<int> array = array_number_field(p.array);
    if (!array) return array.failure();
    if (Status s = check_source_array(*array); !s) return s.failure();
    // The two ends may come back negative, beyond the array or in reverse order, as cell_ref
    // limits them to 16 bits and no further; the callers' loops deal with that.
    const Result<int> from = cell_ref(rt.variables, p.first);
    if (!from) return from.failure();
    const Result<int> to = cell_ref(rt.variables, p.last);
    if (!to) return to.failure();
    return RangeFields{*array, *from, *to};
}

}  // namespace

Status sort_array(StrategyRuntime& rt, int array, int from, int to, QChar order, int index_array) {
    if (Status s = check_source_array(array); !s) return s;
    // An index array of 0 or less means none and passes; one that is too high fails here, before
    // anything is written.
    if (index_array > kStrategyArrays) return check_array_cell(index_array, 0);
    const StrategyArray& a = rt.variables.strategy_arrays[size_t(array)];
    ArrayResult& r = rt.array_result;
    ArrayCellIndex& p = rt.array_cell_index;
    const bool with_index = index_array > 0;
    const bool descending = order == u'D';

    // The numbers start equal to their own positions, so after the swaps below p[i] tells which
    // source cell the value now at i came from.
    if (with_index)
        for (int i = kFirstDataCell; i <= kLastDataCell; ++i) p[size_t(i)] = int16_t(i);
    // The sort works on this copy and does not read the source again, so index_array may name the
    // source array itself.
    for (int i = from; i <= to; ++i) {
        if (!is_array_cell(i)) return check_array_cell(array, i);
        r[size_t(i)] = a[size_t(i)];
    }
    // Strict comparisons: equal values keep their order and their cell numbers.
    for (int i = from; i < to; ++i) {
        // Once this inner loop ends, cell i holds its final value. For 3, 1, 2 ascending, the
        // first pass gives 1, 3, 2 and the second 1, 2, 3.
        for (int j = i + 1; j <= to; ++j) {
            const bool exchange = descending ? r[size_t(j)] > r[size_t(i)] : r[size_t(j)] < r[size_t(i)];
            if (!exchange) continue;
            std::swap(r[size_t(i)], r[size_t(j)]);
            if (with_index) std::swap(p[size_t(i)], p[size_t(j)]);
        }
    }
    // Cell by cell upwards: with a range from cell 0 each cell takes the one just written below
    // it, which a block move would not do.
    StrategyArray* cell_numbers = with_index ? &rt.variables.strategy_arrays[size_t(index_array)] : nullptr;
    for (int i = from; i <= to; ++i) {
        // With cells 5 to 8 sorted, the values move to result cells 1 to 4, while their cell
        // numbers stay at 5 to 8; result cells above 4 are not cleared.
        r[size_t(i - from + 1)] = r[size_t(i)];
        if (cell_numbers) (*cell_numbers)[size_t(i)] = float(p[size_t(i)]);
    }
    return {};
}

Status array_arith(StrategyRuntime& rt, const payload::ArrayRangeOperation& p) {
    const Result<RangeFields> range = range_fields(rt, p);
    if (!range) return range.failure();
    const QChar op = p.operation;
    const bool constant = p.operand_kind == payload::kValueOperand;
    float x = 0.0f;
    int operand_array = 0;
    if (constant) {
        const Result<float> value = argument_ref(rt.variables, p.operand);
        if (!value) return value.failure();
        x = *value;
    } else {
        const Result<int> b = array_number_field(p.operand);
        if (!b) return b.failure();
        if (Status s = check_source_array(*b); !s) return s;
        operand_array = *b;
    }

    const StrategyArray& a = rt.variables.strategy_arrays[size_t(range->array)];
    const StrategyArray& b = rt.variables.strategy_arrays[size_t(operand_array)];
    ArrayResult& r = rt.array_result;
    // The source is copied first, so data cells outside the range come out unchanged, and an
    // unknown operator yields a plain copy.
    for (int i = kFirstDataCell; i <= kLastDataCell; ++i) r[size_t(i)] = a[size_t(i)];
    if (op != u'+' && op != u'-' && op != u'*' && op != u'/') return {};

    for (int i = range->from; i <= range->to; ++i) {
        if (!is_array_cell(i)) return check_array_cell(range->array, i);
        const double ai = a[size_t(i)];
        // With a constant operand, b refers to array 0 but is not read.
        const double xi = constant ? x : b[size_t(i)];
        // The source cell is the left operand: 10 with operand 4 gives 6 for minus and 2.5 for
        // divide. A zero divisor gives 0 instead of a fault.
        double v = 0.0;
        if (op == u'+') v = xi + ai;
        else if (op == u'-') v = ai - xi;
        else if (op == u'*') v = xi * ai;
        else v = xi != 0.0 ? ai / xi : 0.0;
        const Result<float> cell = stored(v);
        if (!cell) return cell.failure();
        r[size_t(i)] = *cell;
    }
    return {};
}

Result<float> array_range_sum(StrategyRuntime& rt, const payload::ArrayRange& p) {
    const Result<RangeFields> range = range_fields(rt, p);
    if (!range) return range.failure();
    const StrategyArray& a = rt.variables.strategy_arrays[size_t(range->array)];
    float t = 0.0f;
    for (int i = range->from; i <= range->to; ++i) {
        if (!is_array_cell(i)) return check_array_cell(range->array, i).failure();
        // The total is rounded to a single after each addition, so the order of the cells counts:
        // 16777216 plus 1 stays 16777216. An empty range returns 0.
        const Result<float> sum = stored(double(t) + double(a[size_t(i)]));
        if (!sum) return sum.failure();
        t = *sum;
    }
    return t;
}

Status shift_array(StrategyRuntime& rt, const payload::ArrayShiftRecord& p) {
    const Result<int> array = array_number_field(p.array);
    if (!array) return array.failure();
    if (Status s = check_source_array(*array); !s) return s;
    const bool right = p.direction == u'R';
    const Result<int> distance = cell_ref(rt.variables, p.count);
    if (!distance) return distance.failure();
    const Result<float> fill = argument_ref(rt.variables, p.fill);
    if (!fill) return fill.failure();
    const int d = *distance;
    const float f = *fill;
    const StrategyArray& a = rt.variables.strategy_arrays[size_t(*array)];
    ArrayResult& r = rt.array_result;

    if (right) {
        // Shifting right by 3 sends cell 1 to cell 4 and drops cells 248 to 250. Starting at the
        // top meets the largest target first, so a distance too large for 16 bits fails before a
        // cell is written.
        for (int i = kLastDataCell; i >= kFirstDataCell; --i) {
            const int k = i + d;
            if (!fits_int16(k)) return position_overflow(k);
            if (k > kLastDataCell) continue;
            if (!is_result_cell(k)) return check_result_cell(k);
            r[size_t(k)] = a[size_t(i)];
        }
        // The fill runs to d itself, not to 250, so a distance of 251 to 351 also fills result
        // cells beyond the data cells, and a larger one fails.
        for (int i = kFirstDataCell; i <= d; ++i) {
            if (!is_result_cell(i)) return check_result_cell(i);
            r[size_t(i)] = f;
        }
        return {};
    }
    for (int i = kFirstDataCell; i <= kLastDataCell; ++i) {
        const int k = i - d;
        if (!fits_int16(k)) return position_overflow(k);
        if (k < kFirstDataCell) continue;
        if (!is_result_cell(k)) return check_result_cell(k);
        r[size_t(k)] = a[size_t(i)];
    }
    // Shifting left by 3 fills cells 250 down to 248. At a distance of 251 the fill reaches cell
    // 0; from 252 on it reaches cell -1 and fails.
    const int last_filled = kLastDataCell + 1 - d;
    if (!fits_int16(last_filled)) return position_overflow(last_filled);
    for (int i = kLastDataCell; i >= last_filled; --i) {
        if (!is_result_cell(i)) return check_result_cell(i);
        r[size_t(i)] = f;
    }
    return {};
}

Status array_rank(StrategyRuntime& rt, const payload::ArrayRange& p) {
    const Result<RangeFields> range = range_fields(rt, p);
    if (!range) return range.failure();
    const auto [array, from, to] = *range;
    const StrategyArray& a = rt.variables.strategy_arrays[size_t(array)];
    // The first cell starts both extremes even when the range is empty.
    if (!is_array_cell(from)) return check_array_cell(array, from);
    float high = a[size_t(from)];
    float low = high;
    for (int i = from; i <= to; ++i) {
        if (!is_array_cell(i)) return check_array_cell(array, i);
        const float v = a[size_t(i)];
        if (v > high) high = v;
        if (v < low) low = v;
    }
    const Result<float> span = stored(double(high) - double(low));
    if (!span) return span.failure();
    // These cells passed the check in the first loop, so they are not tested again. As the zero
    // test sits inside this loop, an empty range ends without a fault although its span is 0.
    for (int i = from; i <= to; ++i) {
        if (*span == 0.0f)
            return run_error(RunFault::DivisionByZero, QStringLiteral("the position in a range of equal cells %1 to %2").arg(from).arg(to));
        const double level = (double(a[size_t(i)]) - double(low)) / double(*span);
        // Scaling by 10000 before basic_int and dividing by 100 after it gives a percentage in
        // steps of 0.01: in a range from 10 to 30 the value 15 has level 0.25 and yields 25.
        rt.array_result[size_t(i)] = to_single(basic_int(level * 10000.0) / 100.0);
    }
    return {};
}

Status fill_array(StrategyRuntime& rt, const payload::ArrayRangeValue& p) {
    const Result<RangeFields> range = range_fields(rt, p);
    if (!range) return range.failure();
    const Result<float> fill = argument_ref(rt.variables, p.value);
    if (!fill) return fill.failure();
    const StrategyArray& a = rt.variables.strategy_arrays[size_t(range->array)];
    // The loop is bound to cells 1 to 250, not to the range, so a range that runs past them is
    // clipped without a fault: 240 to 300 fills 240 to 250.
    for (int i = kFirstDataCell; i <= kLastDataCell; ++i)
        rt.array_result[size_t(i)] = i >= range->from && i <= range->to ? *fill : a[size_t(i)];
    return {};
}

}  // namespace kavo
