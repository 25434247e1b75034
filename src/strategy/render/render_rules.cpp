#include "strategy/render/render_rules.h"

#include "common/basic_number.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/periods.h"
#include "strategy/program/token_payload.h"

#include <cmath>

namespace kavo::render {

QString bar_offset_text(QStringView offset_code) {
    if (offset_code == u"0") return QStringLiteral(" ");
    if (offset_code.size() == 1 && offset_code[0] >= u'0' && offset_code[0] <= u'9') {
        return QStringLiteral("前") + offset_code.toString();
    }
    return QStringLiteral("前V") + offset_code.toString();
}

QString period_name(QStringView letter) {
    if (letter.size() != 1) return {};
    return period_letter_caption(letter[0]).value_or(QString());
}

QString period_prefix(const QString& bar_text, const QString& period) {
    if (bar_text == u" ") return period == QStringView(kDayWeekMonth[0].caption) ? QString() : period + u'_';
    const QString bar = bar_text.startsWith(u"前") ? bar_text : QStringLiteral("前") + bar_text;
    return bar + u'_' + period + u'_';
}

QString field(QStringView text, int first, int width) {
    if (first < 1 || width <= 0 || first > text.size()) return {};
    return text.mid(first - 1, qMin<qsizetype>(width, text.size() - (first - 1))).toString();
}

QString shown_char(QChar c) { return c.isNull() ? QString() : QString(c); }

QString shown_word(int code) {
    const FunctionCodeInfo* info = function_code_info(code);
    if (!info) return {};
    const QString caption = QString::fromUtf16(info->caption);
    QString word;
    for (qsizetype i = 0; i < caption.size();) {
        qsizetype end = i;
        while (end < caption.size() && caption[end] == u' ') ++end;
        if (end == i) {
            word += caption[i++];
            continue;
        }
        if (end - i == 1) word += u' ';
        i = end;
    }
    return word;
}

std::optional<double> field_number(QStringView text) { return read_number(text); }

std::optional<QString> whole_number_text(QStringView text) {
    const std::optional<double> value = read_number(text);
    if (!value) return std::nullopt;
    const std::optional<int32_t> whole = to_int32(*value);
    if (!whole) return std::nullopt;
    return QString::number(*whole);
}

std::optional<QString> single_number_text(QStringView text) {
    const std::optional<double> value = read_number(text);
    if (!value) return std::nullopt;
    return single_text(to_single(*value));
}

Error conversion_failure(QStringView text) {
    return fail(QStringLiteral("型態不符合: %1").arg(text), ErrorKind::TypeMismatch);
}

Error overflow_failure(QStringView text) { return fail(QStringLiteral("溢位: %1").arg(text), ErrorKind::Overflow); }

Result<QString> whole_value_text(QStringView text) {
    const std::optional<QString> whole = whole_number_text(text);
    if (!whole) return conversion_failure(text);
    return *whole;
}

Result<QString> whole_field(QStringView text, int first, int width) { return whole_value_text(field(text, first, width)); }

Result<int> integer_field(QStringView text) {
    const std::optional<double> value = read_number(text);
    if (!value) return conversion_failure(text);
    const std::optional<int16_t> number = to_int16(*value);
    if (!number) return overflow_failure(text);
    return int(*number);
}

Error range_failure(const QString& what) { return fail(QStringLiteral("陣列索引超出範圍: %1").arg(what), ErrorKind::Subscript); }

namespace {

// The common walk: a piece ends at every separator and once more after the last character.
template <class Store>
int split_walk(QStringView text, QChar separator, int limit, Store store, bool& overflow) {
    int count = 0;
    QString piece;
    overflow = false;
    auto close_piece = [&] {
        if (count == limit) {
            overflow = true;
            return false;
        }
        ++count;
        store(count, piece);
        piece.clear();
        return true;
    };
    for (QChar c : text) {
        if (c != separator) {
            piece += c;
            continue;
        }
        if (!close_piece()) return count;
    }
    close_piece();
    return count;
}

}  // namespace

Status slash_pieces_fit(int pieces) {
    if (pieces > kMaxSlashParts) return range_failure(QStringLiteral("/ > %1").arg(kMaxSlashParts));
    return {};
}

Status RenderCall::split_at_bracket(QStringView text) {
    bool overflow = false;
    name_part_count = 0;
    name_part_count = split_walk(text, u'[', kMaxNameParts,
                                 [this](int i, const QString& piece) { name_parts[std::size_t(i)] = piece; }, overflow);
    if (overflow) return range_failure(QStringLiteral("[ > %1").arg(kMaxNameParts));
    return {};
}

Status RenderCall::split_at_hash(QStringView text) {
    bool overflow = false;
    name_part_count = 0;
    name_part_count = split_walk(
        text, u'#', kMaxNameParts,
        [this](int i, const QString& piece) { name_parts[std::size_t(i)] = piece + u'#'; }, overflow);
    if (overflow) return range_failure(QStringLiteral("# > %1").arg(kMaxNameParts));
    return {};
}

Status RenderCall::split_names(QStringView token) {
    name_counter = 1;
    const std::optional<QString> names = payload::decode_declared_names(token);
    if (!names) return {};
    return split_at_bracket(*names);
}

Status RenderCall::split_hash_names(QStringView token) {
    name_counter = 1;
    const std::optional<QString> names = payload::decode_declared_names(token);
    if (!names) return {};
    return split_at_hash(*names);
}

Result<QString> RenderCall::bar_prefix(QStringView token, NameSource source) {
    const payload::BarHead head = payload::decode_bar_head(token);
    QString bar = bar_offset_text(shown_char(head.offset));
    if (source == NameSource::Bracketed) {
        if (Status split = split_names(token); !split) return split.failure();
    }
    if (bar == u"前V#") {
        if (source == NameSource::Trailing) {
            const Result<payload::BarSeriesNamed> named = payload::decode_bar_series_named(token);
            bar = QStringLiteral("前") + (named ? named->name : QString()) + u'#';
        } else if (source == NameSource::Bracketed) {
            bar = QStringLiteral("前") + name_parts[1] + u'#';
            name_counter = 2;
        }
    }
    return period_prefix(bar, period_name(shown_char(head.letter)));
}

QString RenderCall::next_name() {
    const int entry = name_counter++;
    const QString name = entry >= 1 && entry <= kMaxNameParts ? name_parts[std::size_t(entry)] : QString();
    return name + u'#';
}

Result<QString> RenderCall::button_caption(int index) const {
    std::optional<QString> caption = context_.captions.caption(index);
    if (!caption) return range_failure(QStringLiteral("C_op(%1)").arg(index));
    return *caption;
}

Result<QString> RenderCall::variable_caption(int number) const {
    const int slot = number - kVariableNumberBase;
    if (const int code = numeric_variable_code(slot); code >= 0) return button_caption(code);
    return button_caption(slot < 0 ? number : fn::Vz + (slot - (kNumericVariableCount - 1)));
}

Result<QString> RenderCall::variable_caption(QStringView number_text) const {
    const Result<int> number = integer_field(number_text);
    if (!number) return number.failure();
    return variable_caption(*number);
}

Result<QString> RenderCall::text_variable_caption(int number) const {
    return button_caption(number + (fn::S1 - kVariableNumberBase));
}

QString RenderCall::letter_variable_text(const QString& entry) const {
    if (entry.size() != 2 || entry[0] != u'V' || entry[1] < u'a' || entry[1] > u'z') return entry;
    const Result<QString> caption = variable_caption(kVariableNumberBase + (entry[1].unicode() - u'a'));
    return caption ? *caption : entry;
}

QString RenderCall::picked_variable_text(const QString& item, int width) const {
    const payload::PickedItem picked = payload::decode_picked_item(item);
    return picked.picked ? letter_variable_text(picked.name.toString()).left(width) : item;
}

bool RenderCall::is_declared(const QString& name) const {
    return context_.declared_names && context_.declared_names->contains(name);
}

void RenderCall::notify(const QString& text, const QString& caption) const {
    if (context_.notifier) context_.notifier->message(text, caption);
}

Result<QString> number_field_text(QStringView text) {
    const std::optional<double> value = read_number(text);
    if (!value) return conversion_failure(text);
    const std::optional<int32_t> whole = to_int32(*value);
    if (!whole) return overflow_failure(text);
    if (*whole < 901 || *whole - 804 > 0xFFFF) return QString::number(*whole);
    return QStringLiteral("V") + QChar(char16_t(*whole - 804));
}

Result<QString> value_field_text(QStringView text) {
    const std::optional<double> value = read_number(text);
    if (!value) return conversion_failure(text);
    if (*value >= 9999900.0 && *value < 9999900.0 + 65535.0) {
        return QStringLiteral("V") + QChar(char16_t(std::lround(*value) - 9999804));
    }
    return single_text(to_single(*value));
}

QString pane_name(const QString& pane) {
    if (pane == u"0") return QStringLiteral("主畫面");
    if (pane == u"1") return QStringLiteral("技術1");
    if (pane == u"2") return QStringLiteral("技術2");
    return QStringLiteral("技術3");
}

QString picked_item_text(const QString& item, int width) {
    const payload::PickedItem picked = payload::decode_picked_item(item);
    return picked.picked ? picked.name.left(width).toString() : item;
}

Result<QString> array_statistic_text(const QString& name, QStringView token) {
    const Result<payload::ArrayRangeValue> p = payload::decode_array_range_value(token);
    if (!p) return p.failure();
    const std::optional<QString> array = whole_number_text(p->array);
    if (!array) return conversion_failure(p->array);
    Result<QString> first = number_field_text(p->first);
    if (!first) return first;
    Result<QString> last = number_field_text(p->last);
    if (!last) return last;
    Result<QString> parameter = value_field_text(p->value);
    if (!parameter) return parameter;
    return name + kOpen + QStringLiteral("陣列") + *array + kComma + *first + QStringLiteral(" ~ ") + *last +
           QStringLiteral(" , 參數 ") + *parameter + kClose;
}

}  // namespace kavo::render
