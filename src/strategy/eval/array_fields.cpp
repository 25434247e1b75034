/*
 * Turns the text fields of an array token into array numbers, cell positions and constants, and
 * holds the bounds checks for the arrays and the result store. The readers parse the text, convert
 * it to its numeric type and, for cells and constants, replace a number above a threshold with the
 * current value of a numeric variable. They do not test whether a cell exists, so callers still
 * have to check a position before they index with it.
 */
#include "strategy/eval/array_fields.h"

#include "common/basic_number.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

namespace {

Error field_not_a_number(const char* what, QStringView field) {
    return run_error(RunFault::TypeMismatch, QStringLiteral("%1 that is no number: \"%2\"").arg(QLatin1String(what), field.toString()));
}

Result<int> slot_number_of(double slot_number, QStringView field) {
    const std::optional<int16_t> slot = to_int16(slot_number);
    if (!slot || *slot < 0 || *slot >= kNumericSlots)
        return run_error(RunFault::Subscript, QStringLiteral("\"%1\" names no numeric variable").arg(field.toString()));
    return int(*slot);
}

}  // namespace

Result<int> array_number_field(QStringView field) {
    const std::optional<double> number = read_number(field);
    if (!number) return field_not_a_number("an array number", field);
    const std::optional<int16_t> whole = to_int16(*number);
    if (!whole) return run_error(RunFault::Overflow, QStringLiteral("an array number beyond 16 bits: ") + field.toString());
    // Just the upper limit is tested: negative numbers pass, and a caller that needs a real array
    // has to check for them.
    if (*whole > kStrategyArrays) return run_error(RunFault::Subscript, QStringLiteral("array %1, beyond %2").arg(*whole).arg(kStrategyArrays));
    return int(*whole);
}

Result<int> optional_array_field(QStringView field) {
    if (field.trimmed().isEmpty()) return 0;
    return array_number_field(field);
}

Result<int> cell_ref(const VariableStore& vars, QStringView field) {
    const std::optional<double> number = read_number(field);
    if (!number) return field_not_a_number("a cell field", field);
    const std::optional<int16_t> whole = to_int16(*number);
    if (!whole) return run_error(RunFault::Overflow, QStringLiteral("a cell field beyond 16 bits: ") + field.toString());
    // 903 names slot 2. The variable's value is not looked up again, so a variable holding 905
    // gives cell 905, not slot 4.
    if (*whole <= 900) return int(*whole);
    const Result<int> slot = slot_number_of(double(*whole) - 901, field);
    if (!slot) return slot.failure();
    const std::optional<int16_t> value = to_int16(double(vars.numeric[size_t(*slot)]));
    if (!value) return run_error(RunFault::Overflow, QStringLiteral("the variable of \"%1\" beyond 16 bits").arg(field.toString()));
    return int(*value);
}

Result<float> argument_ref(const VariableStore& vars, QStringView field) {
    const std::optional<double> number = read_number(field);
    if (!number) return field_not_a_number("a constant", field);
    const std::optional<float> value = checked_single(*number);
    if (!value) return run_error(RunFault::Overflow, QStringLiteral("a constant beyond single precision: ") + field.toString());
    // The test is made on the single, whose steps are 1 at this size: 9999900.4 becomes 9999900
    // and stays a constant, while 9999903 names slot 2.
    if (*value <= 9999900.0f) return *value;
    const Result<int> slot = slot_number_of(double(*value) - 9999901.0, field);
    if (!slot) return slot.failure();
    return vars.numeric[size_t(*slot)];
}

Status check_array_cell(int array, int cell) {
    // Callers that want to test the array number alone pass cell 0, which passes the cell half of
    // the test.
    if (array < 0 || array > kStrategyArrays || cell < 0 || cell > kArrayCellLast)
        return run_error(RunFault::Subscript, QStringLiteral("cell %1 of array %2, outside 0 to %3 of 0 to %4")
                                                  .arg(cell).arg(array).arg(kArrayCellLast).arg(kStrategyArrays));
    return {};
}

Status check_result_cell(int cell) {
    if (cell < 0 || cell > kArrayResultLast)
        return run_error(RunFault::Subscript, QStringLiteral("array result cell %1, outside 0 to %2").arg(cell).arg(kArrayResultLast));
    return {};
}

}  // namespace kavo
