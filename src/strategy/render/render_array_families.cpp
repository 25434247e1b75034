#include "common/basic_text.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/token_payload.h"
#include "strategy/render/render_parts.h"

#include <array>

namespace kavo::render {

namespace {

// Joins the pieces of a text and keeps the first failure, so that a long chain of fields reads
// in the order the text shows them.
class TextBuilder {
public:
    TextBuilder& operator<<(const QString& piece) {
        text_ += piece;
        return *this;
    }
    TextBuilder& operator<<(const char16_t* piece) { return *this << QString::fromUtf16(piece); }
    TextBuilder& operator<<(QLatin1String piece) { return *this << QString(piece); }
    TextBuilder& operator<<(const Result<QString>& piece) {
        if (!piece) {
            if (!failure_) failure_ = piece.failure();
        } else {
            text_ += *piece;
        }
        return *this;
    }
    Result<QString> result() const {
        if (failure_) return *failure_;
        return text_;
    }

private:
    QString text_;
    std::optional<Error> failure_;
};

// An array number or a count without its leading zeros; no number fails as a conversion.
Result<QString> array_whole_text(const QString& text) {
    const std::optional<QString> whole = whole_number_text(text);
    if (!whole) return conversion_failure(text);
    return *whole;
}

QString array_char_text(QChar c) { return c.isNull() ? QString() : QString(c); }

constexpr double kFirstVariableValue = 9999900.0;

// fn::ArrayShift shows a number as it was typed; only a variable is rewritten.
Result<QString> array_stored_value_text(const QString& text) {
    const std::optional<double> value = field_number(text);
    if (!value) return conversion_failure(text);
    if (*value >= kFirstVariableValue) return value_field_text(text);
    return text;
}

Result<QString> array_value_text(const payload::ArrayCell& p) {
    TextBuilder text;
    text << u"陣列" << array_whole_text(p.array) << u"值( " << number_field_text(p.cell) << kClose;
    return text.result();
}

Result<QString> array_sort_text(const payload::ArraySortRecord& p) {
    const bool descending = p.direction == u'D';
    TextBuilder text;
    text << u"陣列排序( 陣列" << array_whole_text(p.array) << kComma << number_field_text(p.first) << u" ~ "
         << number_field_text(p.last);
    // Blanks there mean no output array, as the runner reads them.
    if (!trim_spaces(p.index_array).isEmpty()) {
        text << (descending ? u" , 遞減 , 相對位置 -> 陣列" : u" , 遞增 , 相對位置 -> 陣列") << array_whole_text(p.index_array)
             << kClose;
    } else {
        text << (descending ? u" , 遞減 )" : u" , 遞增 )");
    }
    return text.result();
}

// The cell range "A , first ~ last" that fn::ArrayArithmetic, fn::ArraySum, fn::ArrayRank and
// fn::ArrayFill share.
template <class P>
void append_range(TextBuilder& text, const P& p) {
    text << array_whole_text(p.array) << kComma << number_field_text(p.first) << u" ~ " << number_field_text(p.last);
}

Result<QString> array_arithmetic_text(const payload::ArrayRangeOperation& p) {
    TextBuilder text;
    text << u"陣列運算( 陣列";
    append_range(text, p);
    text << kComma << array_char_text(p.operation) << kComma;
    if (p.operand_kind == payload::kValueOperand) {
        text << value_field_text(p.operand);
    } else {
        text << u"陣列" << array_whole_text(p.operand);
    }
    text << kClose;
    return text.result();
}

Result<QString> array_range_text(const payload::ArrayRange& p, const char16_t* head) {
    TextBuilder text;
    text << head;
    append_range(text, p);
    text << kClose;
    return text.result();
}

Result<QString> array_shift_text(const payload::ArrayShiftRecord& p) {
    TextBuilder text;
    text << u"陣列平移( 陣列" << array_whole_text(p.array) << kComma << (p.direction == u'R' ? u"向右位移 " : u"向左位移 ")
         << number_field_text(p.count) << u" , 空位補 " << array_stored_value_text(p.fill) << kClose;
    return text.result();
}

Result<QString> array_fill_text(const payload::ArrayRangeValue& p) {
    TextBuilder text;
    text << u"陣列填值( 陣列";
    append_range(text, p);
    text << u" , 填入 " << value_field_text(p.value) << kClose;
    return text.result();
}

Result<QString> pair_field_text(const payload::ArrayPairFields& p, qsizetype i) { return number_field_text(p.fields.value(i)); }

Result<QString> array_cross_text(const payload::ArrayPairFields& p) {
    TextBuilder text;
    text << u"陣列交叉( 陣列" << array_whole_text(p.a) << u" , 陣列" << array_whole_text(p.b) << u" , 黃金=" << pair_field_text(p, 0)
         << u" , 死亡=" << pair_field_text(p, 1) << u" , A>B=" << pair_field_text(p, 2) << u" , A<B=" << pair_field_text(p, 3)
         << kClose;
    return text.result();
}

// The step is stored last but read right after the range it divides.
Result<QString> array_divergence_text(const payload::ArrayPairFields& p) {
    TextBuilder text;
    text << u"陣列背離( 陣列" << array_whole_text(p.a) << u" , 陣列" << array_whole_text(p.b) << u" , 計算區間=" << pair_field_text(p, 0)
         << u" ~ " << pair_field_text(p, 1) << u" , 級距=" << pair_field_text(p, 5) << u" , 高檔=" << pair_field_text(p, 2)
         << u" , 低檔=" << pair_field_text(p, 3) << u" , 未背離=" << pair_field_text(p, 4) << kClose;
    return text.result();
}

// fn::LoadArray: the series kinds of the load-array dialog.
constexpr int kKindMacd = 23;
constexpr int kKindMtm = 24;
constexpr int kKindVariable = 35;
constexpr int kNameShown = 10;  // characters of the series name

// The labels of the kinds with more than one output; the others show their name once.
QStringList output_labels(int kind, const QString& name) {
    switch (kind) {
    case 22: return {QStringLiteral("K值"), QStringLiteral("D值"), QStringLiteral("J值")};
    case kKindMacd: return {QStringLiteral("DIF"), QStringLiteral("Macd")};
    case kKindMtm: return {QStringLiteral("MTM"), QStringLiteral("avg")};
    case 29: return {QStringLiteral("+DI"), QStringLiteral("-DI"), QStringLiteral("ADX")};
    case 33: return {QStringLiteral("上限"), QStringLiteral("下限")};
    default: return {name};
    }
}

// The array that keeps an output; a pair the token does not reach is not kept.
Result<int> output_array(const payload::ArrayLoad& p, qsizetype index) {
    const QString pair = p.outputs.value(index);
    if (index > 0 && pair.isEmpty()) return 0;
    const std::optional<QString> whole = whole_number_text(pair);
    if (!whole) return conversion_failure(pair);
    return whole->toInt();
}

// A numeric variable's history is stored by its letter and shown by the palette's caption.
Result<QString> loaded_name(const payload::ArrayLoad& p, int kind, const RenderCall& call) {
    const QString name = p.name.left(kNameShown);
    if (kind != kKindVariable || name.size() != 2 || name[0] != u'V' || name[1] < u'a' || name[1] > u'z') return name;
    return call.variable_caption(kVariableNumberBase + (name[1].unicode() - u'a'));
}

Result<QString> load_array_text(const payload::ArrayLoad& p, const RenderCall& call) {
    Result<QString> kind_text = array_whole_text(p.series);
    if (!kind_text) return kind_text;
    const int kind = kind_text->toInt();

    std::array<int, 3> parameters{};
    for (qsizetype i = 0; i < p.parameters.size() && i < qsizetype(parameters.size()); ++i) {
        Result<QString> parameter = array_whole_text(p.parameters[i]);
        if (!parameter) return parameter;
        parameters[std::size_t(i)] = parameter->toInt();
    }
    const Result<QString> shown = loaded_name(p, kind, call);
    if (!shown) return shown;
    const QString& name = *shown;

    // Not the bar prefix: the day keeps its "日_" and the offset slot is never shown.
    QString text = QStringLiteral("載入陣列[ ");
    if (kind != kKindVariable) text += period_name(array_char_text(p.head.letter)) + u'_';
    text += name;
    if (parameters[0] > 0) text += kOpen + QString::number(parameters[0]);
    for (int i = 1; i < 3; ++i) {
        if (parameters[std::size_t(i)] > 0) text += kComma + QString::number(parameters[std::size_t(i)]);
    }
    if (parameters[0] > 0) text += kClose;

    const QStringList labels = output_labels(kind, name);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        Result<int> array = output_array(p, i);
        if (!array) return array.failure();
        text += kComma + labels[i] + QStringLiteral(" -> ") +
                (*array >= 1 ? QStringLiteral("陣列") + QString::number(*array) : QStringLiteral("不輸出"));
    }
    return text + QStringLiteral(" ]");
}

// The text of a decoded payload; a decode that fails, fails the same way.
template <class P, class Text>
Result<QString> array_decoded_text(const Result<P>& p, Text text) {
    if (!p) return p.failure();
    return text(*p);
}

}  // namespace

Result<QString> render_array_families(int code, RenderCall& call) {
    const QStringView token = call.token();
    auto range_text = [](const char16_t* head) {
        return [head](const payload::ArrayRange& p) { return array_range_text(p, head); };
    };
    switch (code) {
    case fn::Rnd: return QStringLiteral("Rnd");
    case fn::LoadArray:
        return array_decoded_text(payload::decode_array_load(token),
                                  [&call](const payload::ArrayLoad& p) { return load_array_text(p, call); });
    case fn::ArrayValue: return array_decoded_text(payload::decode_array_cell(token), array_value_text);
    case fn::ArraySort: return array_decoded_text(payload::decode_array_sort_record(token), array_sort_text);
    case fn::ArrayArithmetic: return array_decoded_text(payload::decode_array_range_operation(token), array_arithmetic_text);
    case fn::ArraySum: return array_decoded_text(payload::decode_array_range(token), range_text(u"陣列區間加總( 陣列"));
    case fn::ArrayShift: return array_decoded_text(payload::decode_array_shift_record(token), array_shift_text);
    case fn::ArrayRank: return array_decoded_text(payload::decode_array_range(token), range_text(u"陣列位階( 陣列"));
    case fn::ArrayFill: return array_decoded_text(payload::decode_array_range_value(token), array_fill_text);
    case fn::ArrayCross: return array_decoded_text(payload::decode_array_pair_fields(token), array_cross_text);
    case fn::ArrayDivergence: return array_decoded_text(payload::decode_array_pair_fields(token), array_divergence_text);
    default: return QString();
    }
}

}  // namespace kavo::render
