/*
 * Builds the display text of the random number and the array commands. Most helpers read fixed
 * positions of the token and chain the pieces through a TextBuilder, which remembers the first
 * failure until result() is called. Loading an array is built by hand instead, because its series
 * kind decides how many parameters follow, where the name starts and how many output arrays are
 * read. Array numbers take two characters, cells three and the larger figures four.
 */
#include "common/basic_text.h"
#include "strategy/program/token_payload.h"
#include "strategy/render/render_parts.h"

#include <array>

namespace kavo::render {

namespace {

// Joins the pieces of a text and keeps the first failure, so that a long chain of fields reads
// in the order the text shows them.
class TextBuilder {
public:
    // Returns the builder itself so that pieces can be chained; the other overloads end in the
    // same text_.
    TextBuilder& operator<<(const QString& piece) {
        text_ += piece;
        return *this;
    }
    TextBuilder& operator<<(const char16_t* piece) { return *this << QString::fromUtf16(piece); }
    TextBuilder& operator<<(QLatin1String piece) { return *this << QString(piece); }
    TextBuilder& operator<<(const Result<QString>& piece) {
        if (!piece) {
            // Only the first failure is kept. Later pieces are still evaluated and appended, but
            // result() then drops the whole text.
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

Result<QString> array_field(QStringView token, int first) { return whole_field(token, first, 2); }
Result<QString> cell_field(QStringView token, int first) { return number_field_text(field(token, first, 3)); }
Result<QString> four_field(QStringView token, int first) { return number_field_text(field(token, first, 4)); }

// A stored value from here upward stands for a variable; below it is an ordinary number.
constexpr double kFirstVariableValue = 9999900.0;

// 195 shows a number as it was typed; only a variable is rewritten.
Result<QString> stored_value_field(QStringView token, int first) {
    const QString text = field(token, first, 10);
    const std::optional<double> value = field_number(text);
    if (!value) return conversion_failure(text);
    // A number below the limit returns exactly as stored, so "5.0" stays "5.0"; passing it through
    // value_field_text would give up that guarantee.
    if (*value >= kFirstVariableValue) return value_field_text(text);
    return text;
}

Result<QString> array_value_text(QStringView token) {
    TextBuilder text;
    text << u"陣列" << array_field(token, 4) << u"值( " << cell_field(token, 6) << kClose;
    return text.result();
}

Result<QString> array_sort_text(QStringView token) {
    // Anything but "D" is ascending, a missing character included.
    const bool descending = field(token, 12, 1) == u"D";
    TextBuilder text;
    // The cells are stored first, at 4 and 7, and the array number after them at 10, while the
    // text names the array first.
    text << u"陣列排序( 陣列" << array_field(token, 10) << kComma << cell_field(token, 4) << u" ~ "
         << cell_field(token, 7);
    // Blanks there mean no output array, as the runner reads them.
    if (!trim_spaces(field(token, 13, 2)).isEmpty()) {
        // The output array is shown together with the direction; in this branch a pair that is not
        // blank but does not read as a whole number is a failure.
        text << (descending ? u" , 遞減 , 相對位置 -> 陣列" : u" , 遞增 , 相對位置 -> 陣列") << whole_field(token, 13, 2)
             << kClose;
    } else {
        text << (descending ? u" , 遞減 )" : u" , 遞增 )");
    }
    return text.result();
}

// The cell range "A , first ~ last" that 193, 194, 196 and 197 share.
void append_range(TextBuilder& text, QStringView token) {
    // Covers characters 4 to 11: the array at 4, the first cell at 6 and the last at 9. A caller's
    // own fields therefore start at 12. Working on the caller's builder keeps a failure found here
    // in the caller's result.
    text << array_field(token, 4) << kComma << cell_field(token, 6) << u" ~ " << cell_field(token, 9);
}

Result<QString> array_arithmetic_text(QStringView token) {
    TextBuilder text;
    text << u"陣列運算( 陣列";
    append_range(text, token);
    text << kComma << field(token, 12, 1) << kComma;
    // "N" marks a ten-character value at 14. With any other flag the same place holds a
    // two-character array number.
    if (field(token, 13, 1) == u"N") {
        text << value_field_text(field(token, 14, 10));
    } else {
        text << u"陣列" << array_field(token, 14);
    }
    text << kClose;
    return text.result();
}

Result<QString> array_range_text(QStringView token, const char16_t* head) {
    TextBuilder text;
    // The head must end with "陣列", because the range begins with the bare array number.
    text << head;
    append_range(text, token);
    text << kClose;
    return text.result();
}

Result<QString> array_shift_text(QStringView token) {
    TextBuilder text;
    text << u"陣列平移( 陣列" << array_field(token, 4) << kComma
         << (field(token, 6, 1) == u"R" ? u"向右位移 " : u"向左位移 ") << cell_field(token, 7) << u" , 空位補 "
         << stored_value_field(token, 10) << kClose;
    return text.result();
}

Result<QString> array_fill_text(QStringView token) {
    TextBuilder text;
    text << u"陣列填值( 陣列";
    append_range(text, token);
    text << u" , 填入 " << value_field_text(field(token, 12, 10)) << kClose;
    return text.result();
}

Result<QString> array_cross_text(QStringView token) {
    TextBuilder text;
    // The four result figures lie side by side, four characters each, at 8, 12, 16 and 20.
    text << u"陣列交叉( 陣列" << array_field(token, 4) << u" , 陣列" << array_field(token, 6) << u" , 黃金="
         << four_field(token, 8) << u" , 死亡=" << four_field(token, 12) << u" , A>B=" << four_field(token, 16)
         << u" , A<B=" << four_field(token, 20) << kClose;
    return text.result();
}

// The step is stored last but read right after the range it divides.
Result<QString> array_divergence_text(QStringView token) {
    TextBuilder text;
    text << u"陣列背離( 陣列" << array_field(token, 4) << u" , 陣列" << array_field(token, 6) << u" , 計算區間="
         << four_field(token, 8) << u" ~ " << four_field(token, 12) << u" , 級距=" << four_field(token, 28)
         << u" , 高檔=" << four_field(token, 16) << u" , 低檔=" << four_field(token, 20) << u" , 未背離="
         << four_field(token, 24) << kClose;
    return text.result();
}

// 190: the series kinds of the load-array dialog.
constexpr int kKindMacd = 23;
constexpr int kKindMtm = 24;
constexpr int kKindVariable = 35;
constexpr int kKindBigOrders = 34;
constexpr int kFirstKindWithLength = 20;
constexpr int kNameLength = 10;
// The field covers characters 6 to 25, which is why the outputs start at 26; the two constants
// have to change together.
constexpr int kKindFieldLength = 20;
constexpr int kOutputsFrom = 26;

// Kinds 23 and 24 are settled first, as they would otherwise fall into the last case with one
// parameter. Kind 22 reaches that case, while kinds below 20 and the two named ones have none. No
// kind may return more than 3, the size of the caller's array.
int parameter_count(int kind) {
    if (kind == kKindMacd) return 3;
    if (kind == kKindMtm) return 2;
    if (kind < kFirstKindWithLength || kind == kKindBigOrders || kind == kKindVariable) return 0;
    return 1;
}

// The labels of the kinds with more than one output; the others show their name once.
QStringList output_labels(int kind, const QString& name) {
    // The number of labels also sets how many output pairs are read from the token, so a label
    // added here makes the caller read one more pair.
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
Result<int> output_array(QStringView token, int index) {
    // The pairs follow each other: index 0 is at 26, index 1 at 28 and index 2 at 30.
    const QString pair = field(token, kOutputsFrom + 2 * index, 2);
    // Only later pairs may be absent; the first goes on to the number check even when it is empty.
    if (index > 0 && pair.isEmpty()) return 0;
    const std::optional<QString> whole = whole_number_text(pair);
    if (!whole) return conversion_failure(pair);
    return whole->toInt();
}

Result<QString> load_array_text(QStringView token) {
    // From here on, positions count within the trimmed text and no longer within the token.
    const QString kinds = trim_spaces(field(token, 6, kKindFieldLength));
    Result<QString> kind_text = whole_field(kinds, 1, 2);
    if (!kind_text) return kind_text;
    const int kind = kind_text->toInt();
    const int count = parameter_count(kind);

    // Starts at zero, so parameters that the kind does not have are skipped by the tests for > 0
    // below.
    std::array<int, 3> parameters{};
    for (int i = 0; i < count; ++i) {
        Result<QString> parameter = whole_field(kinds, 3 + 3 * i, 3);
        if (!parameter) return parameter;
        parameters[std::size_t(i)] = parameter->toInt();
    }
    // The name follows the last parameter: kind 23 has its parameters at 3, 6 and 9 and its name
    // at 12, while a kind without parameters has its name at 3.
    const QString name = field(kinds, 3 + 3 * count, kNameLength);

    // Not the bar prefix: the day keeps its "日_" and the offset slot is never shown.
    QString text = QStringLiteral("載入陣列[ ");
    // The variable kind is the one shown without a period in front of its name.
    if (kind != kKindVariable) text += period_name(field(token, 5, 1)) + u'_';
    text += name;
    if (parameters[0] > 0) text += kOpen + QString::number(parameters[0]);
    for (int i = 1; i < 3; ++i) {
        if (parameters[std::size_t(i)] > 0) text += kComma + QString::number(parameters[std::size_t(i)]);
    }
    if (parameters[0] > 0) text += kClose;

    const QStringList labels = output_labels(kind, name);
    for (int i = 0; i < labels.size(); ++i) {
        Result<int> array = output_array(token, i);
        if (!array) return array.failure();
        // Array 0 means the output is not kept, whether the token says so or output_array found no
        // pair.
        text += kComma + labels[i] + QStringLiteral(" -> ") +
                (*array >= 1 ? QStringLiteral("陣列") + QString::number(*array) : QStringLiteral("不輸出"));
    }
    return text + QStringLiteral(" ]");
}

}  // namespace

Result<QString> render_codes_189_199(int code, RenderCall& call) {
    const QStringView token = call.token();
    switch (code) {
    case fn::Rnd: return QStringLiteral("Rnd");
    case fn::LoadArray: return load_array_text(token);
    case fn::ArrayValue: return array_value_text(token);
    case fn::ArraySort: return array_sort_text(token);
    case fn::ArrayArithmetic: return array_arithmetic_text(token);
    case fn::ArraySum: return array_range_text(token, u"陣列區間加總( 陣列");
    case fn::ArrayShift: return array_shift_text(token);
    case fn::ArrayRank: return array_range_text(token, u"陣列位階( 陣列");
    case fn::ArrayFill: return array_fill_text(token);
    case fn::ArrayCross: return array_cross_text(token);
    case fn::ArrayDivergence: return array_divergence_text(token);
    default: return QString();
    }
}

}  // namespace kavo::render
