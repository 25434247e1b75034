#pragma once
// Payload families of the array built-ins and statements; see payload_codec.h for the rules every codec keeps.
//
// Array numbers, cells, counts and values are kept as the token holds them ("03", "001", "901",
// "9999902", "0.5"): whether one names a variable is the readers' reading, not the layout. A
// field of fixed width ends the token when it is shorter, so encoding refuses a shorter one with
// a field after it; a field "as answered" (the last of its token) is read at its width and no
// further, so encoding refuses a wider one.

#include "strategy/program/payload_codec.h"

#include <optional>

namespace kavo::payload {

// ArrayLoad (fn::LoadArray): the head ("0" and the period letter), the series record from
// character 6, blank-padded to 20 characters when output arrays follow it (the series in two
// digits, three characters for each parameter it takes, then its name), and the output arrays
// from character 26, two characters each, at most three. The record is read without the blanks at
// its ends.
struct ArrayLoad {
    BarHead head;
    QString series;
    QStringList parameters;  // as many as the series takes; a parameter past the token's end is empty
    QString name;
    QStringList outputs;     // the pairs the token holds
};
// Parameters of the series of that two-digit text: three for 23 (MACD), two for 24 (MTM), one
// for the others of 20 to 33, none for any other text.
int array_load_parameter_count(QStringView series);
Result<ArrayLoad> decode_array_load(QStringView token);
Result<Token> encode(int code, const ArrayLoad& p);

// ArrayCell (fn::ArrayValue): the array at 4-5 and the cell from character 6 as answered
// (read 3 wide).
struct ArrayCell {
    QString array;
    QString cell;
};
Result<ArrayCell> decode_array_cell(QStringView token);
Result<Token> encode(int code, const ArrayCell& p);

// ArraySortRecord (fn::ArraySort): the cells at 4-6 and 7-9, the array at 10-11, "D" or "A" at 12,
// and from 13 the array that receives the positions as answered (read 2 wide), empty for none.
struct ArraySortRecord {
    QString first;
    QString last;
    QString array;
    QChar direction;
    QString index_array;
};
Result<ArraySortRecord> decode_array_sort_record(QStringView token);
Result<Token> encode(int code, const ArraySortRecord& p);

// ArrayRangeOperation (fn::ArrayArithmetic): the array at 4-5, the cells at 6-8 and 9-11, the
// operation at 12, "N" at 13 for a value operand (anything else an array), and from 14 the operand
// as answered: read 10 wide for a value, 2 for an array.
struct ArrayRangeOperation {
    QString array;
    QString first;
    QString last;
    QChar operation;
    QChar operand_kind;
    QString operand;
};
inline constexpr QChar kValueOperand = u'N';
Result<ArrayRangeOperation> decode_array_range_operation(QStringView token);
Result<Token> encode(int code, const ArrayRangeOperation& p);

// ArrayRange (fn::ArraySum, fn::ArrayRank): the array at 4-5 and the cells at 6-8 and 9-11.
struct ArrayRange {
    QString array;
    QString first;
    QString last;
};
Result<ArrayRange> decode_array_range(QStringView token);
Result<Token> encode(int code, const ArrayRange& p);

// ArrayShiftRecord (fn::ArrayShift): the array at 4-5, "R" or "L" at 6, the count at 7-9 and
// from 10 the fill value as answered (read 10 wide).
struct ArrayShiftRecord {
    QString array;
    QChar direction;
    QString count;
    QString fill;
};
Result<ArrayShiftRecord> decode_array_shift_record(QStringView token);
Result<Token> encode(int code, const ArrayShiftRecord& p);

// ArrayRangeValue (fn::ArrayFill, fn::SetArrayCell, fn::ArrayMean, fn::ArrayEma, fn::ArrayStdDev):
// ArrayRange, then from 12 the value as answered (read 10 wide). fn::SetArrayCell keeps its cell in
// `first` and "000" in `last`.
struct ArrayRangeValue {
    QString array;
    QString first;
    QString last;
    QString value;
};
Result<ArrayRangeValue> decode_array_range_value(QStringView token);
Result<Token> encode(int code, const ArrayRangeValue& p);
// A range's array and cell numbers as the catalogue writes them from a dialog's answers, with
// leading zeros ("3" gives "03", "5" "005"); a longer text stays whole, for the encoding to refuse.
QString range_array_text(const QString& number);
QString range_cell_text(const QString& number);

// ArrayPairFields (fn::ArrayCross, fn::ArrayDivergence): arrays A and B at 4-5 and 6-7, then the
// code's count of fields of four characters, each blank-padded on the right; `fields` holds them
// without the padding.
struct ArrayPairFields {
    QString a;
    QString b;
    QStringList fields;  // always the code's count; a field past the token's end is empty
};
struct ArrayPairFieldsRow {
    int code;
    int fields;
};
inline constexpr ArrayPairFieldsRow kArrayPairFieldsRows[] = {
    {fn::ArrayCross, 4},       // golden cross, dead cross, A above B, A below B
    {fn::ArrayDivergence, 6},  // shortest and longest distance, high, low, no divergence, step
};
// The count of four-character fields of a code of the family; 0 for another code.
constexpr int array_pair_field_count(int code) {
    for (const ArrayPairFieldsRow& row : kArrayPairFieldsRows) {
        if (row.code == code) return row.fields;
    }
    return 0;
}
constexpr bool pair_field_rows_match_their_family() {
    for (const ArrayPairFieldsRow& row : kArrayPairFieldsRows) {
        if (payload_family(row.code) != PayloadFamily::ArrayPairFields || row.fields <= 0) return false;
    }
    for (const FunctionCodeInfo& info : kFunctionCodes) {
        int rows = 0;
        for (const ArrayPairFieldsRow& row : kArrayPairFieldsRows) rows += row.code == info.code ? 1 : 0;
        if (rows != (info.family == PayloadFamily::ArrayPairFields ? 1 : 0)) return false;
    }
    return true;
}
static_assert(pair_field_rows_match_their_family(), "one row for every code of ArrayPairFields and for no other code");
Result<ArrayPairFields> decode_array_pair_fields(QStringView token);
Result<Token> encode(int code, const ArrayPairFields& p);

// ArrayPoints (fn::ArrayTurningPoints): the source array at 4-5, the array of the positions at 6-7
// ("00" for none), the first and last cell at 8-10 and 11-13 and the level at 14-16.
struct ArrayPoints {
    QString source;
    QString index_array;
    QString first;
    QString last;
    QString level;
};
Result<ArrayPoints> decode_array_points(QStringView token);
Result<Token> encode(int code, const ArrayPoints& p);

// The token recoded when its family is one of this file's; nothing for another family.
std::optional<Result<Token>> recode_arrays(int code, QStringView token);

}  // namespace kavo::payload
