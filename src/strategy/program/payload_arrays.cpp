/*
 * Turns the text behind an array function code into a struct of named fields and back, with one
 * decode and encode pair for each payload family. Decoders first check the code's family, then
 * slice the token at fixed positions; a part the token does not reach comes out empty or null.
 * Encoders check the family too and hand their fields in token order to a Writer, which appends
 * them and keeps the first refusal. Since a written position follows from order alone, the Field
 * constants and the order of the place calls describe one layout and must change together.
 */
#include "strategy/program/payload_arrays.h"

#include "strategy/program/token_payload.h"

namespace kavo::payload {

namespace {

// Widths shared by the layouts below. Positions count from 1 and include the three characters of
// the code, so a payload starts at 4.
constexpr int kArrayWidth = 2;
constexpr int kCellWidth = 3;
constexpr int kValueWidth = 10;  // a value as answered is read this wide
constexpr int kArrayOperandWidth = 2;

// Shared by ArrayRange, ArrayRangeOperation and ArrayRangeValue. The fields adjoin at 4-5, 6-8 and
// 9-11, and what a family adds starts at 12; place_range writes the same eight characters, so a
// changed width moves every later position.
constexpr Field kRangeArrayField{4, kArrayWidth};
constexpr Field kRangeFirstField{6, kCellWidth};
constexpr Field kRangeLastField{9, kCellWidth};
constexpr Field kRangeValueField{12, kValueWidth};

// Characters 6 to 25 of the token. Positions inside the record are counted from its own first
// character after trimming.
constexpr Field kLoadRecordField{6, 20};
constexpr int kSeriesWidth = 2;
constexpr int kLoadParameterWidth = 3;
// This is 6 + 20: outputs stand right behind the padded record, at 26, 28 and 30. A change of the
// record's width must move it too.
constexpr int kOutputsFrom = 26;
constexpr int kOutputWidth = 2;
constexpr int kMaxOutputs = 3;
constexpr int kFirstSeriesWithParameters = 20;
constexpr int kLastSeriesWithParameters = 33;
constexpr int kMacdSeries = 23;
constexpr int kMtmSeries = 24;

constexpr Field kCellArrayField{4, kArrayWidth};
constexpr Field kCellField{6, kCellWidth};

// The cells come before the array here, unlike in the range families, so place_range cannot write
// this payload.
constexpr Field kSortFirstField{4, kCellWidth};
constexpr Field kSortLastField{7, kCellWidth};
constexpr Field kSortArrayField{10, kArrayWidth};
constexpr int kSortDirectionAt = 12;
constexpr Field kSortIndexField{13, kArrayWidth};

constexpr int kOperationAt = 12;
constexpr int kOperandKindAt = 13;
constexpr int kOperandFrom = 14;

constexpr Field kShiftArrayField{4, kArrayWidth};
constexpr int kShiftDirectionAt = 6;
constexpr Field kShiftCountField{7, kCellWidth};
constexpr Field kShiftFillField{10, kValueWidth};

constexpr Field kPairAField{4, kArrayWidth};
constexpr Field kPairBField{6, kArrayWidth};
// Field i starts at 8 + 4 * i, so the four fields of fn::ArrayCross end at character 23 and the
// six of fn::ArrayDivergence at 31.
constexpr int kPairFieldsFrom = 8;
constexpr int kPairFieldWidth = 4;

constexpr Field kPointsSourceField{4, kArrayWidth};
constexpr Field kPointsIndexField{6, kArrayWidth};
constexpr Field kPointsFirstField{8, kCellWidth};
constexpr Field kPointsLastField{11, kCellWidth};
constexpr Field kPointsLevelField{14, kCellWidth};

// Gives a null QChar for a position past the end. Writer::place takes that back as an empty field,
// so a token that stops early can be recoded without inventing a character.
QChar char_at(QStringView text, int position) {
    const QStringView c = Field{position, 1}.in(text);
    return c.isEmpty() ? QChar() : c[0];
}

// Cuts only u' '; a tab or a full-width space stays. The result is a view into `text` and must not
// outlive it.
QStringView without_end_blanks(QStringView text) {
    while (text.endsWith(u' ')) text.chop(1);
    return text;
}

// Meant for the record of ArrayLoad; pair fields go through without_end_blanks alone and keep
// their leading blanks.
QStringView without_blanks(QStringView text) {
    while (text.startsWith(u' ')) text = text.sliced(1);
    return without_end_blanks(text);
}

// The encoders' counterpart of code_of_family, for a code already at hand as a number.
// kPayloadFamilies is indexed by the enum's value, so its rows must stand in the enum's order.
Status of_family(int code, PayloadFamily family) {
    if (payload_family(code) == family) return {};
    return payload_fault(code, QStringLiteral("不是第 %1 類的代碼").arg(QLatin1String(kPayloadFamilies[int(family)].name)));
}

// Writes the fields of a token in order. A fixed field shorter than its width must be the last
// written: a field after it would stand where no reader looks for it.
class Writer {
public:
    explicit Writer(int code) : code_(code) {}

    // An empty text passes even after a short field, as it adds nothing that could be misplaced.
    // With widths 2 and 3, array "3" alone is accepted, but a cell "001" after it is refused: it
    // would start at character 5 and not at 6.
    Writer& place(const QString& text, int width, const char16_t* what) {
        if (!admit(text, width, what)) return *this;
        if (!text.isEmpty() && short_what_) return refuse_after_short(what);
        text_ += text;
        // Only the first short field is remembered, since it is the one refuse_after_short has to
        // name.
        if (text.size() < width && !short_what_) {
            short_what_ = what;
            short_width_ = width;
        }
        return *this;
    }
    Writer& place(QChar c, const char16_t* what) { return place(c.isNull() ? QString() : QString(c), 1, what); }
    // Blank-padded on the right; a blank of its own at its end would be taken for the padding.
    Writer& padded(const QString& text, int width, const char16_t* what) {
        if (!admit(text, width, what)) return *this;
        if (text.endsWith(u' ')) return refuse(QStringLiteral("%1的結尾不能是空白").arg(QStringView(what)));
        // Unlike in place, an empty text is refused here too, because its padding would still be
        // written into the short field's room.
        if (short_what_) return refuse_after_short(what);
        // The full width is reached in every case, so a padded field never counts as short and
        // others may follow it: "5" at width 4 becomes "5" and three blanks.
        text_ += text.leftJustified(width, u' ');
        return *this;
    }
    // The first fault wins. A chain of calls can run to its end without tests, and the caller sees
    // the error once, from text() or token().
    Writer& refuse(const QString& why) {
        if (!error_) error_ = payload_fault(code_, why);
        return *this;
    }

    // The fields without the code, for a text that becomes one field of another Writer, as the
    // record of ArrayLoad does.
    Result<QString> text() const {
        if (error_) return *error_;
        return text_;
    }
    Result<Token> token() const {
        if (error_) return *error_;
        return code_text(code_) + text_;
    }

private:
    // False once an error is held, so later calls of a chain append nothing.
    bool admit(const QString& text, int width, const char16_t* what) {
        if (error_) return false;
        // A wider text would push the next fields off their positions, or be cut by the decoder if
        // it came last.
        if (text.size() > width) {
            refuse(QStringLiteral("%1超過 %2 個字").arg(QStringView(what)).arg(width));
            return false;
        }
        if (const std::optional<QChar> c = forbidden_token_character(text)) {
            refuse(QStringLiteral("%1含有不能存的字元「%2」").arg(QStringView(what), QString(*c)));
            return false;
        }
        return true;
    }
    Writer& refuse_after_short(const char16_t* what) {
        return refuse(QStringLiteral("%1不足 %2 個字，後面不能再有%3").arg(QStringView(short_what_)).arg(short_width_).arg(QStringView(what)));
    }

    int code_;
    QString text_;
    // Null while no field was short. It keeps the pointer and not a copy, so `what` must outlive
    // the Writer; the callers here pass literals.
    const char16_t* short_what_ = nullptr;
    int short_width_ = 0;
    std::optional<Error> error_;
};

// Fills characters 4 to 11. A short last cell is accepted when the token ends here, as for
// ArrayRange, but refused once an operation or a value follows.
void place_range(Writer& w, const QString& array, const QString& first, const QString& last) {
    w.place(array, kArrayWidth, u"陣列").place(first, kCellWidth, u"起始格").place(last, kCellWidth, u"結束格");
}

// Decoder and encoder both ask here, so they agree on the width: 10 for "N", 2 for any other kind,
// a null one included.
int operand_width(QChar kind) { return kind == kValueOperand ? kValueWidth : kArrayOperandWidth; }

// Unity builds put the family files in one unit: each keeps its own name for this step.
template <class P>
Result<Token> arrays_recoded(int code, const Result<P>& decoded) {
    if (!decoded) return decoded.failure();
    // The struct's type alone picks the encode overload, so two families cannot share one struct.
    return encode(code, *decoded);
}


}  // namespace

int array_load_parameter_count(QStringView series) {
    if (series.size() != kSeriesWidth || !series[0].isDigit() || !series[1].isDigit()) return 0;
    const int s = series.toInt();
    // 23 and 24 are tested before the range because both lie within 20 to 33 and would give 1
    // there. So "23" gives 3, "24" gives 2, "25" gives 1 and "19" gives 0.
    if (s == kMacdSeries) return 3;
    if (s == kMtmSeries) return 2;
    return s >= kFirstSeriesWithParameters && s <= kLastSeriesWithParameters ? 1 : 0;
}

Result<ArrayLoad> decode_array_load(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::ArrayLoad); !code) return code.failure();
    ArrayLoad p;
    p.head = decode_bar_head(token);
    const QStringView record = without_blanks(kLoadRecordField.in(token));
    p.series = Field{1, kSeriesWidth}.text(record);
    // The series decides where the name starts. "23" has parameters at 3-5, 6-8 and 9-11 of the
    // record and its name from 12; "25" has one parameter and its name from 6; a series without
    // parameters has its name from 3.
    const int count = array_load_parameter_count(p.series);
    for (int i = 0; i < count; ++i) p.parameters << Field{1 + kSeriesWidth + i * kLoadParameterWidth, kLoadParameterWidth}.text(record);
    // Asks for more than can be left; Field::in clips it to the end of the record.
    p.name = Field{1 + kSeriesWidth + count * kLoadParameterWidth, kLoadRecordField.width}.text(record);
    for (int i = 0; i < kMaxOutputs; ++i) {
        const QString output = Field{kOutputsFrom + i * kOutputWidth, kOutputWidth}.text(token);
        // The list ends at the first pair the token does not reach, so it never holds an empty
        // entry.
        if (output.isEmpty()) break;
        p.outputs << output;
    }
    return p;
}

Result<Token> encode(int code, const ArrayLoad& p) {
    if (Status ok = of_family(code, PayloadFamily::ArrayLoad); !ok) return ok.failure();
    const int count = array_load_parameter_count(p.series);
    // The token stores no count. With one parameter too few, the decoder would read the start of
    // the name as a parameter.
    if (p.parameters.size() != count)
        return payload_fault(code, QStringLiteral("序列「%1」有 %2 個參數，不是 %3 個").arg(p.series).arg(count).arg(p.parameters.size()));
    if (p.outputs.size() > kMaxOutputs) return payload_fault(code, QStringLiteral("輸出陣列超過 %1 個").arg(kMaxOutputs));
    // QString() compares equal to an empty text as well as a null one. The decoder stops at an
    // empty pair, so such an entry could not come back.
    if (p.outputs.contains(QString())) return payload_fault(code, QStringLiteral("輸出陣列是空的"));

    // The parts are joined by a Writer of their own, then placed below as one field, where the
    // limit of 20 applies to the whole. Series "23" uses 2 + 3 * 3 = 11 characters and leaves 9
    // for the name.
    Writer record(code);
    record.place(p.series, kSeriesWidth, u"序列代碼");
    for (const QString& parameter : p.parameters) record.place(parameter, kLoadParameterWidth, u"參數");
    record.place(p.name, kLoadRecordField.width, u"名稱");
    const Result<QString> text = record.text();
    if (!text) return text.failure();
    // The readers take the record without its end blanks.
    if (text->startsWith(u' ') || text->endsWith(u' ')) return payload_fault(code, QStringLiteral("序列紀錄的兩端不能是空白"));

    Writer w(code);
    w.place(p.head.offset, u"K線位置").place(p.head.letter, u"週期字母");
    // Without outputs the record ends the token at its own length. With them it is filled up to
    // character 25, so that the first output stands at 26.
    if (p.outputs.isEmpty()) {
        w.place(*text, kLoadRecordField.width, u"序列紀錄");
    } else {
        w.padded(*text, kLoadRecordField.width, u"序列紀錄");
    }
    for (const QString& output : p.outputs) w.place(output, kOutputWidth, u"輸出陣列");
    return w.token();
}

Result<ArrayCell> decode_array_cell(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::ArrayCell); !code) return code.failure();
    // "03901" behind the code gives array "03" and cell "901"; characters past the eighth are not
    // read, so recoding drops them.
    return ArrayCell{kCellArrayField.text(token), kCellField.text(token)};
}

Result<Token> encode(int code, const ArrayCell& p) {
    if (Status ok = of_family(code, PayloadFamily::ArrayCell); !ok) return ok.failure();
    Writer w(code);
    w.place(p.array, kCellArrayField.width, u"陣列").place(p.cell, kCellField.width, u"格位");
    return w.token();
}

Result<ArraySortRecord> decode_array_sort_record(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::ArraySortRecord); !code) return code.failure();
    return ArraySortRecord{kSortFirstField.text(token), kSortLastField.text(token), kSortArrayField.text(token),
                           char_at(token, kSortDirectionAt), kSortIndexField.text(token)};
}

Result<Token> encode(int code, const ArraySortRecord& p) {
    if (Status ok = of_family(code, PayloadFamily::ArraySortRecord); !ok) return ok.failure();
    Writer w(code);
    // The index array comes last and may therefore be empty; the fields before it must have their
    // full width as soon as something follows them.
    w.place(p.first, kSortFirstField.width, u"起始格")
        .place(p.last, kSortLastField.width, u"結束格")
        .place(p.array, kSortArrayField.width, u"陣列")
        .place(p.direction, u"排序方向")
        .place(p.index_array, kSortIndexField.width, u"相對位置陣列");
    return w.token();
}

Result<ArrayRangeOperation> decode_array_range_operation(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::ArrayRangeOperation); !code) return code.failure();
    // The kind is needed before the operand, since it sets how much is read: behind "N" an operand
    // "12.5" is taken whole, behind another kind only "12".
    const QChar kind = char_at(token, kOperandKindAt);
    return ArrayRangeOperation{kRangeArrayField.text(token), kRangeFirstField.text(token), kRangeLastField.text(token),
                               char_at(token, kOperationAt), kind, Field{kOperandFrom, operand_width(kind)}.text(token)};
}

Result<Token> encode(int code, const ArrayRangeOperation& p) {
    if (Status ok = of_family(code, PayloadFamily::ArrayRangeOperation); !ok) return ok.failure();
    Writer w(code);
    place_range(w, p.array, p.first, p.last);
    w.place(p.operation, u"運算").place(p.operand_kind, u"運算元種類").place(p.operand, operand_width(p.operand_kind), u"運算元");
    return w.token();
}

Result<ArrayRange> decode_array_range(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::ArrayRange); !code) return code.failure();
    return ArrayRange{kRangeArrayField.text(token), kRangeFirstField.text(token), kRangeLastField.text(token)};
}

Result<Token> encode(int code, const ArrayRange& p) {
    if (Status ok = of_family(code, PayloadFamily::ArrayRange); !ok) return ok.failure();
    Writer w(code);
    place_range(w, p.array, p.first, p.last);
    return w.token();
}

Result<ArrayShiftRecord> decode_array_shift_record(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::ArrayShiftRecord); !code) return code.failure();
    return ArrayShiftRecord{kShiftArrayField.text(token), char_at(token, kShiftDirectionAt), kShiftCountField.text(token),
                            kShiftFillField.text(token)};
}

Result<Token> encode(int code, const ArrayShiftRecord& p) {
    if (Status ok = of_family(code, PayloadFamily::ArrayShiftRecord); !ok) return ok.failure();
    Writer w(code);
    // Array "03", direction "R", count "002" and fill "0.5" give "03R0020.5" behind the code. The
    // fill may be shorter than its width only because it is last.
    w.place(p.array, kShiftArrayField.width, u"陣列")
        .place(p.direction, u"位移方向")
        .place(p.count, kShiftCountField.width, u"位移格數")
        .place(p.fill, kShiftFillField.width, u"補值");
    return w.token();
}

Result<ArrayRangeValue> decode_array_range_value(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::ArrayRangeValue); !code) return code.failure();
    return ArrayRangeValue{kRangeArrayField.text(token), kRangeFirstField.text(token), kRangeLastField.text(token),
                           kRangeValueField.text(token)};
}

Result<Token> encode(int code, const ArrayRangeValue& p) {
    if (Status ok = of_family(code, PayloadFamily::ArrayRangeValue); !ok) return ok.failure();
    Writer w(code);
    place_range(w, p.array, p.first, p.last);
    w.place(p.value, kRangeValueField.width, u"數值");
    return w.token();
}

// rightJustified pads and does not cut here; an empty number becomes "00", and "000" in
// range_cell_text.
QString range_array_text(const QString& number) { return number.rightJustified(kArrayWidth, u'0'); }
QString range_cell_text(const QString& number) { return number.rightJustified(kCellWidth, u'0'); }

Result<ArrayPairFields> decode_array_pair_fields(QStringView token) {
    // The code is kept after the check because it sets the number of fields. A token that ends
    // early still yields them all, the rest empty, and encode writes those as blanks, so a recoded
    // token can be longer than the one read.
    Result<int> code = code_of_family(token, PayloadFamily::ArrayPairFields);
    if (!code) return code.failure();
    ArrayPairFields p{kPairAField.text(token), kPairBField.text(token), {}};
    for (int i = 0; i < array_pair_field_count(*code); ++i)
        p.fields << without_end_blanks(Field{kPairFieldsFrom + i * kPairFieldWidth, kPairFieldWidth}.in(token)).toString();
    return p;
}

Result<Token> encode(int code, const ArrayPairFields& p) {
    if (Status ok = of_family(code, PayloadFamily::ArrayPairFields); !ok) return ok.failure();
    // The decoder takes the count from the code, so a surplus field would be lost and a missing
    // one would come back empty.
    if (p.fields.size() != array_pair_field_count(code))
        return payload_fault(code, QStringLiteral("要 %1 個欄位，不是 %2 個").arg(array_pair_field_count(code)).arg(p.fields.size()));
    Writer w(code);
    w.place(p.a, kPairAField.width, u"陣列A").place(p.b, kPairBField.width, u"陣列B");
    for (const QString& field : p.fields) w.padded(field, kPairFieldWidth, u"欄位");
    return w.token();
}

Result<ArrayPoints> decode_array_points(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::ArrayPoints); !code) return code.failure();
    return ArrayPoints{kPointsSourceField.text(token), kPointsIndexField.text(token), kPointsFirstField.text(token),
                       kPointsLastField.text(token), kPointsLevelField.text(token)};
}

Result<Token> encode(int code, const ArrayPoints& p) {
    if (Status ok = of_family(code, PayloadFamily::ArrayPoints); !ok) return ok.failure();
    Writer w(code);
    // The index array stands before the cells, so it cannot be left empty when they are given;
    // "00" has to fill its place.
    w.place(p.source, kPointsSourceField.width, u"來源陣列")
        .place(p.index_array, kPointsIndexField.width, u"相對位置陣列")
        .place(p.first, kPointsFirstField.width, u"起始格")
        .place(p.last, kPointsLastField.width, u"結束格")
        .place(p.level, kPointsLevelField.width, u"級數");
    return w.token();
}

// An empty optional lets recode try its next group, while a Result holding an error is an answer
// and ends the search. A new family needs its case here besides its decode and encode pair.
std::optional<Result<Token>> recode_arrays(int code, QStringView token) {
    switch (payload_family(code)) {
    case PayloadFamily::ArrayLoad: return arrays_recoded(code, decode_array_load(token));
    case PayloadFamily::ArrayCell: return arrays_recoded(code, decode_array_cell(token));
    case PayloadFamily::ArraySortRecord: return arrays_recoded(code, decode_array_sort_record(token));
    case PayloadFamily::ArrayRangeOperation: return arrays_recoded(code, decode_array_range_operation(token));
    case PayloadFamily::ArrayRange: return arrays_recoded(code, decode_array_range(token));
    case PayloadFamily::ArrayShiftRecord: return arrays_recoded(code, decode_array_shift_record(token));
    case PayloadFamily::ArrayRangeValue: return arrays_recoded(code, decode_array_range_value(token));
    case PayloadFamily::ArrayPairFields: return arrays_recoded(code, decode_array_pair_fields(token));
    case PayloadFamily::ArrayPoints: return arrays_recoded(code, decode_array_points(token));
    default: return std::nullopt;
    }
}

}  // namespace kavo::payload
