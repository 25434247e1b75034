// The functions of one variable or a list of them, Print and the history of a variable.

#include "common/basic_number.h"
#include "strategy/program/payload_statements.h"
#include "strategy/program/payload_values.h"
#include "strategy/render/render_parts.h"

#include <cmath>

namespace kavo::render {

// A variable number shows the caption of its button; a declared name shows as stored, "#" and all.
Result<QString> render_variable_ref(int code, RenderCall& call) {
    const Result<payload::VariableRef> p = payload::decode_variable_ref(call.token());
    if (!p) return p.failure();
    const QString literal = shown_word(code) + kOpen;
    if (p->number.isEmpty()) return literal + p->declared + kClose;
    Result<QString> caption = call.variable_caption(QStringView(p->number));
    if (!caption) return caption;
    return literal + *caption + kClose;
}

// The decimals show as stored, a digit or not.
Result<QString> render_round_ref(int code, RenderCall& call) {
    const Result<payload::RoundRef> p = payload::decode_round_ref(call.token());
    if (!p) return p.failure();
    QString variable;
    if (p->declared) {
        variable = *p->declared;
    } else {
        Result<QString> caption = call.variable_caption(QStringView(p->number));
        if (!caption) return caption;
        variable = *caption;
    }
    return shown_word(code) + kOpen + variable + kComma + p->decimals + kClose;
}

// A group "00".."25" is Va..Vz in palette order; any other takes the next declared name. The names
// are cut after every "#" of the text after "[", a last one without its "#" included.
Result<QString> render_variable_groups(int code, RenderCall& call) {
    const Result<payload::VariableGroups> p = payload::decode_variable_groups(call.token());
    if (!p) return p.failure();
    if (Status split = call.split_hash_names(call.token()); !split) return split.failure();
    QString text = shown_word(code) + kOpen;
    for (qsizetype i = 0; i < p->groups.size(); ++i) {
        if (i > 0) text += kComma;
        const QString& group = p->groups[i];
        const std::optional<double> value = field_number(group);
        const std::optional<int32_t> slot = value ? to_int32(*value) : std::nullopt;
        if (!slot || *slot >= kNumericVariableCount) {
            // Each entry already ends with its "#".
            const int entry = call.name_counter++;
            if (entry <= kMaxNameParts) text += call.name_parts[std::size_t(entry)];
            continue;
        }
        if (*slot < 0) return range_failure(QStringLiteral("%1 %2").arg(code_text(code), group));
        Result<QString> caption = call.variable_caption(kVariableNumberBase + *slot);
        if (!caption) return caption;
        text += *caption;
    }
    return text + kClose;
}

namespace {

// The Print dialog returns 99 for the stock code, 100 to 125 for Va..Vz and 314 to 323 for
// S1$..S10$; shown as the variables they stand for.
Result<QString> print_item_caption(const RenderCall& call, QStringView item) {
    const std::optional<double> value = field_number(item);
    if (!value) return conversion_failure(item);
    // A written exponent ("6E9") reads past what an item number can be.
    if (!(std::abs(*value) < 2147483648.0)) return overflow_failure(item);
    const int number = int(*value);
    if (number >= kVariableNumberBase && number < kVariableNumberBase + kNumericVariableCount) {
        return call.variable_caption(number);
    }
    constexpr int kFirstTextItem = 314;
    constexpr int kTextItems = 10;
    if (number >= kFirstTextItem && number < kFirstTextItem + kTextItems) {
        return call.text_variable_caption(number - kFirstTextItem + kVariableNumberBase);
    }
    return call.button_caption(number);
}

}  // namespace

Result<QString> render_print_item(int, RenderCall& call) {
    const Result<payload::PrintItem> p = payload::decode_print_item(call.token());
    if (!p) return p.failure();
    Result<QString> caption = print_item_caption(call, p->item);
    if (!caption) return caption;
    return QStringLiteral("Print( ") + p->text + kComma + *caption + kClose;
}

// The bar position shows with "前" in front, once.
Result<QString> render_history_ref(int, RenderCall& call) {
    const Result<payload::HistoryRef> p = payload::decode_history_ref(call.token());
    if (!p) return p.failure();
    QString back = p->position;
    if (!back.startsWith(u"前")) back.prepend(u"前");
    return back + QStringLiteral("K線_") + p->variable;
}

}  // namespace kavo::render
