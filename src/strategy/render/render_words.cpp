// The codes alone, the literals, the Goto target, the chart mark and the statements of a digit and
// a text.

#include "strategy/program/payload_statements.h"
#include "strategy/render/palette_captions.h"
#include "strategy/render/render_parts.h"

namespace kavo::render {

Result<QString> render_code_alone(int code, RenderCall& call) {
    // A variable or an array shows its button's caption, so a renamed one shows its new name.
    if (has_variable_button(code)) return call.button_caption(code);
    return shown_word(code);
}

Result<QString> render_line_number(int, RenderCall& call) {
    const Result<payload::LineNumber> p = payload::decode_line_number(call.token());
    if (!p) return p.failure();
    const std::optional<QString> line = whole_number_text(p->target);
    if (!line) return conversion_failure(p->target);
    return QStringLiteral("Goto( ") + *line + kClose;
}

// The colour is not shown; a mark the token lacks is the default one.
Result<QString> render_chart_mark(int, RenderCall& call) {
    call.token() = complete_chart_mark(call.token());
    const Result<payload::ChartMark> p = payload::decode_chart_mark(call.token());
    if (!p) return p.failure();
    const QChar mark = p->mark.isNull() ? QChar(u'◎') : p->mark;
    const QString place = p->direction == u'D' ? QStringLiteral("K線下方") : QStringLiteral("K線上方");
    return QStringLiteral("Show [ ") + place + kComma + mark + QStringLiteral(" ]");
}

Result<QString> render_number_literal(int, RenderCall& call) {
    const Result<payload::NumberLiteral> p = payload::decode_number_literal(call.token());
    if (!p) return p.failure();
    return p->text;
}

Result<QString> render_text_literal(int, RenderCall& call) {
    const Result<payload::TextLiteral> p = payload::decode_text_literal(call.token());
    if (!p) return p.failure();
    return QStringLiteral("'") + p->text + QStringLiteral("'");
}

Result<QString> render_named_variable(int, RenderCall& call) {
    const Result<payload::NamedVariable> p = payload::decode_named_variable(call.token());
    if (!p) return p.failure();
    return p->name + u'#';
}

Result<QString> render_digit_and_text(int code, RenderCall& call) {
    const Result<payload::DigitAndText> p = payload::decode_digit_and_text(call.token());
    if (!p) return p.failure();
    const QString digit = shown_char(p->digit);
    switch (code) {
    case fn::ProgramIndicator: return QStringLiteral("自訂技術指標[ #") + digit + kComma + p->text + QStringLiteral(" ]");
    case fn::Parameter: return QStringLiteral("策略參數( ") + digit + kComma + p->text + kClose;
    default: return QString();
    }
}

}  // namespace kavo::render
