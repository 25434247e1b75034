#include "strategy/program/token_payload.h"

#include "common/basic_number.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/periods.h"

namespace kavo {

namespace {

QChar char_at(QStringView token, int position) {
    return position >= 1 && position <= token.size() ? token[position - 1] : QChar();
}

}  // namespace

std::optional<int> function_code(QStringView token) {
    if (token.size() < kCodeLength) return std::nullopt;
    int code = 0;
    for (int i = 0; i < kCodeLength; ++i) {
        const char16_t c = token[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        code = code * 10 + (c - u'0');
    }
    return code;
}

QString code_text(int code) { return QStringLiteral("%1").arg(code, kCodeLength, 10, QLatin1Char('0')); }

int statement_code(QStringView first_token) {
    if (first_token.isEmpty()) return -1;
    int code = 0;
    for (int i = 0; i < kCodeLength && i < first_token.size(); ++i) {
        const QChar ch = first_token[i];
        if (!ch.isDigit() || ch.unicode() > u'9') return i == 0 ? 0 : code;
        code = code * 10 + (ch.unicode() - u'0');
    }
    return code;
}

Token make_token(int code, const QString& payload) { return code_text(code) + payload; }

QStringView token_payload(QStringView token) { return token.size() <= kCodeLength ? QStringView() : token.mid(kCodeLength); }

QStringView token_field(QStringView token, int first, int width) {
    if (first < 1 || width <= 0 || first > token.size()) return {};
    return token.mid(first - 1, qMin<qsizetype>(width, token.size() - (first - 1)));
}

std::optional<QChar> forbidden_token_character(QStringView text) {
    for (QChar c : text) {
        if (c == kTokenSeparator || c == kItemEnd || c == kEndMark || c == u'"' || c == u'\r' || c == u'\n') return c;
    }
    return std::nullopt;
}

PayloadShape payload_shape(int code) {
    const FunctionCodeInfo* info = function_code_info(code);
    return info ? info->shape : PayloadShape::Other;
}

Token number_literal_token(const QString& typed) { return make_token(fn::Number, typed); }

Token text_literal_token(const QString& text) { return make_token(fn::Text, payload::kTextLiteralMark + text); }

std::optional<QString> text_literal_text(QStringView token) {
    if (function_code(token) != fn::Text || char_at(token, 4) != payload::kTextLiteralMark) return std::nullopt;
    return payload::decode_text_literal(token)->text;
}

Token named_variable_token(const QString& name) { return make_token(fn::Named, name); }

Token chart_mark_token(const ChartMark& mark) { return make_token(fn::Show, payload::chart_mark_text(mark)); }

std::optional<ChartMark> decode_chart_mark(QStringView token) {
    Result<ChartMark> mark = payload::decode_chart_mark(token);
    if (!mark || mark->mark.isNull()) return std::nullopt;
    return *mark;
}

Token complete_chart_mark(const Token& token) {
    if (token.size() == kCodeLength && function_code(token) == fn::Show) return chart_mark_token(ChartMark{});
    return token;
}

Token statement_token(int code, const QStringList& arguments) { return make_token(code, payload::slash_text(arguments)); }

QStringList statement_arguments(QStringView token) { return payload::slash_list(token_payload(token)); }

QChar bar_offset_code(QStringView token) { return char_at(token, 4); }

QChar period_letter(QStringView token) { return char_at(token, 5); }

std::optional<int> period_number(QChar letter) {
    const Period* period = period_of_letter(letter);
    if (!period) return std::nullopt;
    return period->window;
}

std::optional<QString> period_letter_caption(QChar letter) {
    const Period* period = period_of_letter(letter);
    if (!period) return std::nullopt;
    return QString::fromUtf16(period->caption);
}

QStringView number_literal_field(QStringView token) { return payload::kNumberLiteralField.in(token); }

QStringView text_literal_field(QStringView token) { return payload::kTextLiteralField.in(token); }

QStringView named_variable_field(QStringView token) { return payload::kNamedVariableField.in(token); }

std::optional<int> strategy_parameter_number(QStringView token) {
    const QStringView digit = payload::kDigitField.in(token);
    if (digit.isEmpty() || digit[0] < u'0' || digit[0] > u'9') return std::nullopt;
    return digit[0].unicode() - u'0';
}

QStringView system_parameter_field(QStringView token) { return payload::free_text_field(fn::SystemParameter).in(token); }

VariableFieldRef variable_field(QStringView token) {
    VariableFieldRef ref;
    const Result<payload::VariableRef> p = payload::decode_variable_ref(token);
    if (!p) return ref;
    ref.numeric = !p->number.isEmpty();
    if (ref.numeric) ref.slot_code = read_number(p->number);
    else ref.declared = p->declared;
    return ref;
}

RoundPayload round_payload(QStringView token) {
    RoundPayload payload;
    const Result<payload::RoundRef> p = payload::decode_round_ref(token);
    if (!p) return payload;
    if (p->declared) payload.declared = *p->declared;
    else payload.slot_code = read_number(p->number);
    if (p->decimals.size() == 1 && p->decimals[0] >= u'0' && p->decimals[0] <= u'9') payload.decimals = p->decimals[0].unicode() - u'0';
    return payload;
}

QStringView bar_series_name(QStringView token) { return token_field(token, 6, 20); }

namespace {

// The evaluator cuts the list of each of these codes from one window, which the codec's must be.
constexpr bool evaluator_lists_share_one_window() {
    for (int code : {fn::Left, fn::Right, fn::Mid, fn::Instr, fn::BarCounter, fn::BarIndex, fn::Position, fn::HistoryQuote,
                     fn::Trigger, fn::DayQuote, fn::Imported, fn::WavePoint}) {
        if (payload::slash_args_field(code).width != payload::slash_args_field(fn::BarIndex).width) return false;
    }
    return true;
}
static_assert(evaluator_lists_share_one_window(), "the evaluator reads its \"/\" lists from one window");

}  // namespace

QStringView argument_list_field(QStringView token) { return payload::slash_args_field(fn::BarIndex).in(token); }

InstitutionalRangePayload institutional_range_payload(QStringView token) {
    // Five characters of the days, as this reading always gave them; the evaluator takes the
    // codec's ten.
    constexpr int kEvaluatedDays = 5;
    const Result<payload::InvestorDays> p = payload::decode_investor_days(token);
    if (!p) return {};
    return {p->investor == u"外資", p->days.left(kEvaluatedDays)};
}

IndicatorPayload indicator_payload(int code, QStringView token) {
    IndicatorPayload p;
    if (payload_family(code) == PayloadFamily::MoneyFlow) {
        p.field_count = 1;
        p.fields[0] = payload::kMoneyFlowBarsField.text(token);
        return p;
    }
    // The fields as they stand in their places, a "[" and what follows it included: the readers
    // take them so.
    const std::optional<payload::IndicatorPlaces> places = payload::indicator_places(code);
    if (!places) return p;
    p.field_count = places->field_count;
    for (int i = 0; i < p.field_count; ++i) p.fields[size_t(i)] = places->fields[size_t(i)].text(token);
    p.exponential = places->flag && places->flag->in(token) == u"1";
    return p;
}

VariableListPayload variable_list_payload(QStringView token) {
    const Result<payload::VariableGroups> p = payload::decode_variable_groups(token);
    if (!p) return {};
    return {p->groups.join(QString()), payload::decode_declared_names(token)};
}

QStringList variable_list_groups(QStringView list) {
    QStringList groups;
    for (qsizetype i = 0; i < list.size(); i += 2) groups.append(list.mid(i, 2).toString());
    return groups;
}

std::optional<QString> declared_names_text(QStringView token) {
    const qsizetype bracket = token.indexOf(u'[');
    if (bracket < 0) return std::nullopt;
    return token.mid(bracket + 1, 100).toString();
}

QStringList bracket_pieces(QStringView text) { return text.toString().split(u'['); }

QStringList hash_pieces(QStringView text) {
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'#') continue;
        pieces.append(text.mid(start, i - start + 1).toString());
        start = i + 1;
    }
    return pieces;
}

QStringList slash_pieces(QStringView text) { return text.toString().split(u'/'); }

}  // namespace kavo
