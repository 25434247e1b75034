#pragma once
// The basic array built-ins: sort (fn::ArraySort), cell-wise arithmetic (fn::ArrayArithmetic),
// range sum (fn::ArraySum), shift (fn::ArrayShift), position in range (fn::ArrayRank) and fill
// (fn::ArrayFill). Each reads a strategy array and, but for the range sum, leaves its array in
// array_result. Every function takes its token's decoded payload and reads the fields that may name
// a variable when it runs; a field outside the stores' limits fails the run.

#include "common/result.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QChar>

namespace kavo {

// Cells from..to of `array` sorted into array_result from cell 1 on, descending for order 'D';
// with index_array above 0 the cell numbers go to array_cell_index and to that array.
Status sort_array(StrategyRuntime& rt, int array, int from, int to, QChar order, int index_array);
Status array_arith(StrategyRuntime& rt, const payload::ArrayRangeOperation& p);
Result<float> array_range_sum(StrategyRuntime& rt, const payload::ArrayRange& p);
Status shift_array(StrategyRuntime& rt, const payload::ArrayShiftRecord& p);
Status array_rank(StrategyRuntime& rt, const payload::ArrayRange& p);
Status fill_array(StrategyRuntime& rt, const payload::ArrayRangeValue& p);

}  // namespace kavo
