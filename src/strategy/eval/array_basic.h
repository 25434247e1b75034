#pragma once
// The basic array built-ins: sort (192), cell-wise arithmetic (193), range sum (194), shift
// (195), position in range (196) and fill (197). Each reads a strategy array and, but for the
// range sum, leaves its array in array_result. Every function takes the whole token and reads
// its fields at the token's own character positions; a field outside the stores' limits fails
// the run.

#include "common/result.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QChar>
#include <QStringView>

namespace kavo {

// Cells from..to of `array` sorted into array_result from cell 1 on, descending for order 'D';
// with index_array above 0 the cell numbers go to array_cell_index and to that array.
Status sort_array(StrategyRuntime& rt, int array, int from, int to, QChar order, int index_array);
Status array_arith(StrategyRuntime& rt, QStringView token);
Result<float> array_range_sum(StrategyRuntime& rt, QStringView token);
Status shift_array(StrategyRuntime& rt, QStringView token);
Status array_rank(StrategyRuntime& rt, QStringView token);
Status fill_array(StrategyRuntime& rt, QStringView token);

}  // namespace kavo
