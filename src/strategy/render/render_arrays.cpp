// The array range with a value (fill, the single cell and the statistics) and the turning points.

#include "strategy/program/payload_arrays.h"
#include "strategy/render/render_parts.h"

namespace kavo::render {

namespace {

// fn::SetArrayCell keeps its cell in the range's first place.
Result<QString> set_cell_text(RenderCall& call) {
    // The fields are converted in the order they are shown, and the first that fails ends the
    // rendering with its own error, so no partial text is returned. The range's last place is
    // decoded but not shown.
    const Result<payload::ArrayRangeValue> p = payload::decode_array_range_value(call.token());
    if (!p) return p.failure();
    Result<QString> array = whole_value_text(p->array);
    if (!array) return array;
    Result<QString> cell = number_field_text(p->first);
    if (!cell) return cell;
    Result<QString> value = value_field_text(p->value);
    if (!value) return value;
    return QStringLiteral("陣列單格填值( 陣列") + *array + QStringLiteral(" , #") + *cell + QStringLiteral(" , 填入 ") + *value +
           kClose;
}

}  // namespace

// The fill shares its payload layout with the single cell but is rendered with the other array
// families, where its whole range is shown. The three statistics differ here only in their
// heading. Any other code gives an empty text that counts as success, not as a failure.
Result<QString> render_array_range_value(int code, RenderCall& call) {
    switch (code) {
    case fn::ArrayFill: return render_array_families(code, call);
    case fn::SetArrayCell: return set_cell_text(call);
    case fn::ArrayMean: return array_statistic_text(QStringLiteral("陣列均值"), call.token());
    case fn::ArrayEma: return array_statistic_text(QStringLiteral("陣列EMA"), call.token());
    case fn::ArrayStdDev: return array_statistic_text(QStringLiteral("陣列標準差"), call.token());
    default: return QString();
    }
}

// The array of the positions is shown unless it is "00".
Result<QString> render_array_points(int, RenderCall& call) {
    const Result<payload::ArrayPoints> p = payload::decode_array_points(call.token());
    if (!p) return p.failure();
    Result<QString> array = whole_value_text(p->source);
    if (!array) return array;
    Result<QString> start = number_field_text(p->first);
    if (!start) return start;
    Result<QString> end = number_field_text(p->last);
    if (!end) return end;
    Result<QString> levels = number_field_text(p->level);
    if (!levels) return levels;
    QString text = QStringLiteral("陣列高低點( 陣列") + *array + kComma + *start + QStringLiteral(" ~ ") + *end +
                   QStringLiteral(" , 級數=") + *levels;
    // The stored text is compared before any conversion, so only exactly "00" leaves the positions
    // out. Any other text must convert, or the whole rendering fails, even though the fields
    // before it were good.
    if (p->index_array != u"00") {
        Result<QString> positions = whole_value_text(p->index_array);
        if (!positions) return positions;
        text += QStringLiteral(" , 相對位置 -> 陣列") + *positions;
    }
    return text + kClose;
}

}  // namespace kavo::render
