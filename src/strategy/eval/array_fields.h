#pragma once
// How the array built-ins read the fields of their tokens: array numbers, cell positions and
// constants, each of which may name a numeric variable instead. A field is a part of the token's
// decoded payload; one past the token's end is empty and reads as no number.

#include "common/result.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QStringView>
#include <cstdint>

namespace kavo {

// The array built-ins work on cells 1 to 250 of an array.
inline constexpr int kLastDataCell = 250;

// Positions, cells and their sums are 16-bit integers: one that does not fit fails.
inline bool fits_int16(int v) { return v >= INT16_MIN && v <= INT16_MAX; }

// Two digits, "00" to "10"; a number of 0 or less means no array where an output may be
// omitted. No number fails (type mismatch), above 10 fails (subscript).
Result<int> array_number_field(QStringView field);
// An optional output array: missing, blank or "00" give 0.
Result<int> optional_array_field(QStringView field);
// A cell position or any other whole-number field of the array built-ins: a value above 900
// names numeric slot value - 901 (901 Va), whose value rounded half to even is used. No number
// fails; a slot above 30 fails (subscript); beyond 16 bits fails (overflow).
Result<int> cell_ref(const VariableStore& vars, QStringView field);
// A ten-character constant read as a single: above 9999900 it names slot value - 9999901
// rounded (9999901 Va), whose value is used unrounded.
Result<float> argument_ref(const VariableStore& vars, QStringView field);

// Cells 0 to 251 of arrays 0 to 10, and cells 0 to 351 of the result stores; outside fails
// (subscript).
Status check_array_cell(int array, int cell);
Status check_result_cell(int cell);

}  // namespace kavo
