/*
 * Builds the display text of Max, Min, Abs and the technical indicators found in one table. An
 * indicator's text is its bar prefix, its literal and its parameters, joined in token order.
 * Fields and operands are handled strictly left to right, because each one that refers to a
 * declared name takes the next name held by the call. Failures from the prefix, the captions or
 * the name split end the render.
 */
#include "common/basic_number.h"
#include "strategy/program/token_payload.h"
#include "strategy/render/render_parts.h"

namespace kavo::render {

namespace {

// Plain members carry no names: a "#" offset shows "前V#" and a "#" field shows "#".
enum class Prefix { Full, Plain };

// The literal brings its own "( ", so a row without one must belong to a code whose payload has no
// fields; otherwise a closing bracket would appear without its opening. The prefix kind settles
// two things: how a declared bar offset is shown and whether a "#" field is replaced by a name.
struct Indicator {
    int code;
    const char16_t* literal;
    Prefix prefix;
};

// 060 and 061 take their exponential literal by the flag after their fields.
constexpr Indicator kIndicators[] = {
    {fn::AverageVolume, u"均量( ", Prefix::Full},
    {fn::AveragePrice, u"均價( ", Prefix::Full},
    {fn::AverageCross, u"均線交叉( ", Prefix::Full},
    {fn::VolumeLevel, u"成交量位階( ", Prefix::Full},
    {fn::DayTradeLevel, u"當沖量位階( ", Prefix::Full},
    {fn::ShortMove, u"短線漲跌幅( ", Prefix::Plain},
    {fn::PriceLevel, u"股價位階( ", Prefix::Full},
    {fn::MarginLevel, u"融資位階( ", Prefix::Plain},
    {fn::ShortLevel, u"融券位階( ", Prefix::Plain},
    {fn::ForeignHoldingLevel, u"外資持股位階( ", Prefix::Plain},
    {fn::KdK, u"KD_k( ", Prefix::Full},
    {fn::KdD, u"KD_d( ", Prefix::Full},
    {fn::KdCross, u"KD交叉( ", Prefix::Full},
    {fn::MacdFast, u"MACD快速線( ", Prefix::Full},
    {fn::MacdSlow, u"MACD慢速線( ", Prefix::Full},
    {fn::MacdCross, u"MACD交叉( ", Prefix::Full},
    {fn::MacdFastLevel, u"快速線位階( ", Prefix::Full},
    {fn::Mtm, u"MTM_mtm( ", Prefix::Full},
    {fn::MtmAverage, u"MTM_avg( ", Prefix::Full},
    {fn::MtmCross, u"MTM交叉( ", Prefix::Full},
    {fn::MtmLevel, u"mtm位階( ", Prefix::Full},
    {fn::Rsi, u"RSI( ", Prefix::Full},
    {fn::WRsi, u"wRSI( ", Prefix::Full},
    {fn::Bias, u"BIAS( ", Prefix::Full},
    {fn::Psy, u"PSY( ", Prefix::Full},
    {fn::PlusDi, u"DMI_+DI( ", Prefix::Full},
    {fn::MinusDi, u"DMI_-DI( ", Prefix::Full},
    {fn::Adx, u"DMI_ADX( ", Prefix::Full},
    {fn::PlusDiLevel, u"+DI位階( ", Prefix::Full},
    {fn::MinusDiLevel, u"-DI位階( ", Prefix::Full},
    {fn::Cci, u"CCI( ", Prefix::Full},
    {fn::CciLevel, u"CCI位階( ", Prefix::Full},
    {fn::AccumulationChange, u"進出貨增減幅", Prefix::Plain},
    {fn::AccumulationLevel, u"進出貨位階", Prefix::Plain},
    {fn::SarCover, u"SAR回補價( ", Prefix::Full},
    {fn::SarSell, u"SAR賣出價( ", Prefix::Full},
    {fn::BiasLevel, u"BIAS位階( ", Prefix::Full},
};

// Returns null for a code without a row, which the entry point turns into an empty text.
const Indicator* find_indicator(int code) {
    for (const Indicator& indicator : kIndicators) {
        if (indicator.code == code) return &indicator;
    }
    return nullptr;
}

// The flag changes the literal of these two codes only; for the others it has no effect here.
QString indicator_literal(const Indicator& indicator, bool exponential) {
    if (exponential && indicator.code == fn::AveragePrice) return QStringLiteral("EMA( ");
    if (exponential && indicator.code == fn::AverageCross) return QStringLiteral("EMA交叉( ");
    return QString::fromUtf16(indicator.literal);
}

// The SAR step and limit are decimals; every other field is a whole number, shown as it stands
// (these codes never read "901" as Va).
QString parameter_text(RenderCall& call, const QString& text, bool decimal, Prefix prefix) {
    // A number is tried first, so only a text that fails to read as one can take a declared name.
    // In a Plain row a "#" text is shown trimmed and no name is used up.
    const std::optional<QString> number = decimal ? single_number_text(text) : whole_number_text(text);
    if (number) return *number;
    if (prefix == Prefix::Full && text.startsWith(u'#')) return call.next_name();
    return text.trimmed();
}

Result<QString> indicator_text(RenderCall& call, const Indicator& indicator) {
    const QStringView token = call.token();
    Result<QString> prefix =
        call.bar_prefix(token, indicator.prefix == Prefix::Full ? NameSource::Bracketed : NameSource::None);
    if (!prefix) return prefix;
    const IndicatorPayload payload = indicator_payload(indicator.code, token);
    QString text = *prefix + indicator_literal(indicator, payload.exponential);
    // Without fields the text ends with the literal, and no closing bracket is added.
    if (payload.field_count == 0) return text;
    const bool sar = indicator.code == fn::SarCover || indicator.code == fn::SarSell;
    for (int i = 0; i < payload.field_count; ++i) {
        if (i > 0) text += kComma;
        // For the two SAR codes the first field (i = 0) is still read as a whole number; only the
        // fields after it are decimals.
        text += parameter_text(call, payload.fields[std::size_t(i)], sar && i > 0, indicator.prefix);
    }
    return text + kClose;
}

// A slot "00".."25" is Va..Vz in palette order; anything else takes the next declared name.
constexpr int kLastVariableSlot = 25;

Result<QString> extreme_text(RenderCall& call, int code) {
    const QStringView token = call.token();
    const VariableListPayload payload = variable_list_payload(token);
    // The split has to come before the loop, which reads its results from name_parts through
    // name_counter.
    if (Status split = call.split_hash_names(token); !split) return split.failure();
    QString text = code == fn::Max ? QStringLiteral("Max( ") : QStringLiteral("Min( ");
    const QStringList operands = variable_list_groups(payload.list);
    for (qsizetype i = 0; i < operands.size(); ++i) {
        if (i > 0) text += kComma;
        const std::optional<double> value = field_number(operands[i]);
        // A number that does not fit 32 bits gives no slot and is treated like a name, not as a
        // failure.
        const std::optional<int32_t> slot = value ? to_int32(*value) : std::nullopt;
        // The upper bound is tested here and the lower one further down: "03" is a slot, "30"
        // takes the next name, and a negative number is a range failure.
        if (!slot || *slot > kLastVariableSlot) {
            // Each entry already ends with its "#".
            const int entry = call.name_counter++;
            // The bound is inclusive, so kMaxNameParts is itself an index into name_parts. An
            // entry past it adds nothing, though its comma is already written.
            if (entry <= kMaxNameParts) text += call.name_parts[std::size_t(entry)];
            continue;
        }
        if (*slot < 0) return range_failure(QStringLiteral("%1 %2").arg(code_text(code), operands[i]));
        // Captions are looked up by variable number, not by slot, so the base is added: slot 3
        // asks for base + 3.
        Result<QString> caption = call.variable_caption(kVariableNumberBase + *slot);
        if (!caption) return caption;
        text += *caption;
    }
    return text + kClose;
}

Result<QString> abs_text(RenderCall& call) {
    const QStringView token = call.token();
    const VariableFieldRef ref = variable_field(token);
    // The declared name comes ready from variable_field; only the numeric form reads characters 4
    // to 6 and needs a caption lookup that can fail.
    if (!ref.numeric) return QStringLiteral("Abs( ") + ref.declared + kClose;
    Result<QString> caption = call.variable_caption(field(token, 4, 3));
    if (!caption) return caption;
    return QStringLiteral("Abs( ") + *caption + kClose;
}

}  // namespace

Result<QString> render_codes_059_098(int code, RenderCall& call) {
    switch (code) {
    case fn::Max:
    case fn::Min:
        return extreme_text(call, code);
    case fn::Abs:
        return abs_text(call);
    default:
        break;
    }
    const Indicator* indicator = find_indicator(code);
    // A code that no branch knows gives an empty text, not a failure.
    if (!indicator) return QString();
    return indicator_text(call, *indicator);
}

}  // namespace kavo::render
