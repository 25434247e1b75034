/*
 * Turns a stored token into the text shown for it, and separately collects the names a program
 * declares. A token's leading code is read first as a number and then as a known function code;
 * its payload family picks the one renderer that decodes the rest. The renderers work through a
 * RenderCall, which lets them write into the caller's token, so a failed call has to put the old
 * token back. The name scan shares no state with the rendering; it gives names without their "#",
 * the form RenderContext expects for its declared names.
 */
#include "strategy/render/token_renderer.h"

#include "strategy/program/payload_statements.h"
#include "strategy/program/token_payload.h"
#include "strategy/render/render_parts.h"

namespace kavo {

namespace {

using namespace render;

// A family whose payload is not used gives empty text and counts as a success, so a caller can't
// take an empty result for a failure.
Result<QString> family_text(int code, RenderCall& call) {
    switch (payload_family(code)) {
    case PayloadFamily::CodeAlone: return render_code_alone(code, call);
    case PayloadFamily::Unused: return QString();
    case PayloadFamily::LineNumber: return render_line_number(code, call);
    case PayloadFamily::ChartMark: return render_chart_mark(code, call);
    case PayloadFamily::NumberLiteral: return render_number_literal(code, call);
    case PayloadFamily::VariableRef: return render_variable_ref(code, call);
    case PayloadFamily::RoundRef: return render_round_ref(code, call);
    case PayloadFamily::PrintItem: return render_print_item(code, call);
    case PayloadFamily::BarSeriesNamed: return render_bar_series_named(code, call);
    case PayloadFamily::BarOffsetLetter: return render_bar_offset_letter(code, call);
    case PayloadFamily::InvestorDays: return render_investor_days(code, call);
    case PayloadFamily::Indicator: return render_indicator(code, call);
    case PayloadFamily::VariableGroups: return render_variable_groups(code, call);
    case PayloadFamily::FreeText: return render_free_text(code, call);
    case PayloadFamily::SoundPath: return render_sound_path(code, call);
    case PayloadFamily::ForLoop: return render_for_loop(code, call);
    case PayloadFamily::SlashArgs: return render_slash_args(code, call);
    case PayloadFamily::ClockSelector: return render_clock_selector(code, call);
    case PayloadFamily::ConcentrationLevel: return render_concentration_level(code, call);
    case PayloadFamily::BarDistanceLetters: return render_bar_distance_letters(code, call);
    case PayloadFamily::RangeRankRecord: return render_range_rank_record(code, call);
    case PayloadFamily::ArrayLoad:
    case PayloadFamily::ArrayCell:
    case PayloadFamily::ArraySortRecord:
    case PayloadFamily::ArrayRangeOperation:
    case PayloadFamily::ArrayRange:
    case PayloadFamily::ArrayShiftRecord:
    case PayloadFamily::ArrayPairFields: return render_array_families(code, call);
    case PayloadFamily::ArrayRangeValue: return render_array_range_value(code, call);
    case PayloadFamily::ArrayPoints: return render_array_points(code, call);
    case PayloadFamily::SupportLineFlags: return render_support_line_flags(code, call);
    case PayloadFamily::ConsolidationFields: return render_consolidation_fields(code, call);
    case PayloadFamily::RevenueFigure: return render_revenue_figure(code, call);
    case PayloadFamily::MoneyFlow: return render_money_flow(code, call);
    case PayloadFamily::CommandTemplate: return render_command_template(code, call);
    case PayloadFamily::NamedVariable: return render_named_variable(code, call);
    case PayloadFamily::TextLiteral: return render_text_literal(code, call);
    case PayloadFamily::DigitAndText: return render_digit_and_text(code, call);
    case PayloadFamily::HistoryRef: return render_history_ref(code, call);
    }
    // The switch has no default, so a compiler that warns about missing enumerators can point at a
    // family added without a renderer; until it has one, its tokens end here as empty text.
    return QString();
}

}  // namespace

Result<QString> render_token(Token& token, const RenderContext& context) {
    // The code is converted as a number first, so " 12" converts and, naming no code as text,
    // shows nothing; only what is no number at all fails.
    const Result<int> number = integer_field(payload::kCodeField.in(token));
    if (!number) return number.failure();
    const std::optional<int> code = function_code(token);
    if (!code || !function_code_info(*code)) return QString();

    // The copy must be taken before the RenderCall exists, because a renderer may rewrite the
    // token and fail afterwards, as render_chart_mark does when it completes the mark before
    // decoding it.
    const Token before = token;
    RenderCall call(context, token);
    Result<QString> text = family_text(*code, call);
    // Only a failure restores the copy; after a success the caller keeps the completed token.
    if (!text) token = before;
    return text;
}

QSet<QString> declared_variable_names(const QList<TokenLine>& lines) {
    QSet<QString> names;
    for (const TokenLine& line : lines) {
        for (QStringView token : QStringView(line).split(kTokenSeparator)) {
            const Result<payload::NamedVariable> named = payload::decode_named_variable(token);
            // Tokens that don't decode as a named variable are passed over, so the failure here is
            // a filter and is not reported.
            if (!named) continue;
            QString name = named->name;
            // One closing "#" is cut: "Total#" is entered as "Total", and a lone "#" becomes empty
            // and is left out.
            if (name.endsWith(u'#')) name.chop(1);
            if (!name.isEmpty()) names.insert(name);
        }
    }
    return names;
}

}  // namespace kavo
