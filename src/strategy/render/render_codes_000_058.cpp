/*
 * Builds the display text of one token for a jump, a mark, a number, a print item, an operator or
 * a bar series. The entry point sends codes with fields of their own to a helper; the rest show
 * their table caption, behind a bar prefix when the code lies above fn::No. Field positions count
 * from 1 and the helpers' fields start at 4, after the code. A failed conversion, caption or
 * prefix is handed up in place of the text.
 */
#include "strategy/program/token_payload.h"
#include "strategy/render/render_parts.h"

namespace kavo::render {

namespace {

// The code is used directly as the index, so the table must keep the entry of code n at position
// n.
QString table_caption(int code) { return QString::fromUtf16(kFunctionCodes[std::size_t(code)].caption); }

// 031 to 037 may name their bar offset after the period letter; the other series carry no name.
NameSource series_name_source(int code) { return code <= fn::Volume ? NameSource::Trailing : NameSource::None; }

Result<QString> goto_text(QStringView token) {
    const QString target = field(token, 4, 20);
    const std::optional<QString> line = whole_number_text(target);
    if (!line) return conversion_failure(target);
    return QStringLiteral("Goto( ") + *line + kClose;
}

QString show_text(RenderCall& call) {
    // The completed mark is written back into the call's token, so the view is taken only
    // afterwards. A view taken earlier, such as the caller's, may no longer match the token.
    call.token() = complete_chart_mark(call.token());
    const QStringView token = call.token();
    // Index 4 counts from 0 and is the fifth character, right behind the place letter that field()
    // reads at position 4.
    const QChar mark = token.size() >= 5 ? token[4] : QChar(u'◎');
    const QString place = field(token, 4, 1) == u"D" ? QStringLiteral("K線下方") : QStringLiteral("K線上方");
    return QStringLiteral("Show [ ") + place + kComma + mark + QStringLiteral(" ]");
}

Result<QString> int_text(RenderCall& call, QStringView token) {
    const VariableFieldRef ref = variable_field(token);
    if (!ref.numeric) return QStringLiteral("Int( ") + field(token, 4, 20) + kClose;
    Result<QString> caption = call.variable_caption(field(token, 4, 20));
    if (!caption) return caption;
    return QStringLiteral("Int( ") + *caption + kClose;
}

Result<QString> round_text(RenderCall& call, QStringView token) {
    const RoundPayload round = round_payload(token);
    QString variable;
    // With a slot code the variable number sits in characters 4 to 6, otherwise the name starts at
    // 9. Character 7 is the second argument in both layouts.
    if (round.slot_code) {
        Result<QString> caption = call.variable_caption(field(token, 4, 3));
        if (!caption) return caption;
        variable = *caption;
    } else {
        variable = field(token, 9, 20);
    }
    return QStringLiteral("Round( ") + variable + kComma + field(token, 7, 1) + kClose;
}

// The Print dialog returns 99 for the stock code, 100 to 125 for Va..Vz and 314 to 323 for
// S1$..S10$; shown as the variables they stand for.
Result<QString> print_item_caption(const RenderCall& call, QStringView item) {
    const std::optional<double> value = field_number(item);
    if (!value) return conversion_failure(item);
    const int number = int(*value);
    if (number >= kVariableNumberBase && number <= kVariableNumberBase + 25) return call.variable_caption(number);
    constexpr int kFirstTextItem = 314;
    if (number >= kFirstTextItem && number < kFirstTextItem + 10) {
        // Text variables are numbered from the same base as Va: item 316 becomes 316 - 314 + 100 =
        // 102, the third one.
        return call.text_variable_caption(number - kFirstTextItem + kVariableNumberBase);
    }
    return call.button_caption(number);
}

Result<QString> print_text(RenderCall& call, QStringView token) {
    // The item number is stored before the text but shown after it.
    Result<QString> caption = print_item_caption(call, field(token, 4, 3));
    if (!caption) return caption;
    return QStringLiteral("Print( ") + field(token, 7, 50) + kComma + *caption + kClose;
}

QString institutional_range_text(QStringView token) {
    return QStringLiteral("法人區間買賣( ") + field(token, 4, 2) + kComma + field(token, 6, 10) + kClose;
}

}  // namespace

Result<QString> render_codes_000_058(int code, RenderCall& call) {
    const QStringView token = call.token();
    switch (code) {
    case fn::Goto:
        return goto_text(token);
    case fn::Show:
        return show_text(call);
    case fn::Number:
        return number_literal_field(token).toString();
    case fn::Int:
        return int_text(call, token);
    case fn::Round:
        return round_text(call, token);
    case fn::Print:
        return print_text(call, token);
    case fn::InstitutionalRange:
        return institutional_range_text(token);
    default:
        break;
    }
    // These codes return before a prefix is built, so they show no period or offset.
    if (code <= fn::No) return table_caption(code);  // operators, keywords, Exit, 是, 否
    Result<QString> prefix = call.bar_prefix(token, series_name_source(code));
    if (!prefix) return prefix;
    return *prefix + table_caption(code);
}

}  // namespace kavo::render
