// The indicators: the bar prefix, the literal and the parameter fields; and the money-flow index.

#include "common/basic_text.h"
#include "strategy/program/payload_values.h"
#include "strategy/render/render_parts.h"

namespace kavo::render {

namespace {

// How a parameter field shows. No field names a variable by a number: "901" is the number 901,
// and a variable stands as its letters, shown as stored.
enum class FieldRule : uint8_t {
    Trimmed,         // a whole number; else the text without white space around it
    StopAndReverse,  // the first field Trimmed, the step and limit after it decimals
    Blanks,          // a whole number; else the text without blanks around it
    Count,           // a number must be a whole one in range, or the text fails as a conversion
};

// A member without names (NameSource::None) shows a "#" offset as "前V#" and a "#" field as "#";
// with names, each "#" takes the next one.
struct IndicatorText {
    int16_t code;
    const char16_t* literal;
    const char16_t* exponential;  // the literal when the EMA flag is set; nullptr without a flag
    NameSource names;
    FieldRule rule;
};

constexpr NameSource kNamed = NameSource::Bracketed;
constexpr NameSource kPlain = NameSource::None;
using R = FieldRule;

constexpr IndicatorText kIndicatorTexts[] = {
    {fn::AverageVolume, u"均量( ", nullptr, kNamed, R::Trimmed},
    {fn::AveragePrice, u"均價( ", u"EMA( ", kNamed, R::Trimmed},
    {fn::AverageCross, u"均線交叉( ", u"EMA交叉( ", kNamed, R::Trimmed},
    {fn::VolumeLevel, u"成交量位階( ", nullptr, kNamed, R::Trimmed},
    {fn::DayTradeLevel, u"當沖量位階( ", nullptr, kNamed, R::Trimmed},
    {fn::ShortMove, u"短線漲跌幅( ", nullptr, kPlain, R::Trimmed},
    {fn::PriceLevel, u"股價位階( ", nullptr, kNamed, R::Trimmed},
    {fn::MarginLevel, u"融資位階( ", nullptr, kPlain, R::Trimmed},
    {fn::ShortLevel, u"融券位階( ", nullptr, kPlain, R::Trimmed},
    {fn::ForeignHoldingLevel, u"外資持股位階( ", nullptr, kPlain, R::Trimmed},
    {fn::KdK, u"KD_k( ", nullptr, kNamed, R::Trimmed},
    {fn::KdD, u"KD_d( ", nullptr, kNamed, R::Trimmed},
    {fn::KdCross, u"KD交叉( ", nullptr, kNamed, R::Trimmed},
    {fn::MacdFast, u"MACD快速線( ", nullptr, kNamed, R::Trimmed},
    {fn::MacdSlow, u"MACD慢速線( ", nullptr, kNamed, R::Trimmed},
    {fn::MacdCross, u"MACD交叉( ", nullptr, kNamed, R::Trimmed},
    {fn::MacdFastLevel, u"快速線位階( ", nullptr, kNamed, R::Trimmed},
    {fn::Mtm, u"MTM_mtm( ", nullptr, kNamed, R::Trimmed},
    {fn::MtmAverage, u"MTM_avg( ", nullptr, kNamed, R::Trimmed},
    {fn::MtmCross, u"MTM交叉( ", nullptr, kNamed, R::Trimmed},
    {fn::MtmLevel, u"mtm位階( ", nullptr, kNamed, R::Trimmed},
    {fn::Rsi, u"RSI( ", nullptr, kNamed, R::Trimmed},
    {fn::WRsi, u"wRSI( ", nullptr, kNamed, R::Trimmed},
    {fn::Bias, u"BIAS( ", nullptr, kNamed, R::Trimmed},
    {fn::Psy, u"PSY( ", nullptr, kNamed, R::Trimmed},
    {fn::PlusDi, u"DMI_+DI( ", nullptr, kNamed, R::Trimmed},
    {fn::MinusDi, u"DMI_-DI( ", nullptr, kNamed, R::Trimmed},
    {fn::Adx, u"DMI_ADX( ", nullptr, kNamed, R::Trimmed},
    {fn::PlusDiLevel, u"+DI位階( ", nullptr, kNamed, R::Trimmed},
    {fn::MinusDiLevel, u"-DI位階( ", nullptr, kNamed, R::Trimmed},
    {fn::Cci, u"CCI( ", nullptr, kNamed, R::Trimmed},
    {fn::CciLevel, u"CCI位階( ", nullptr, kNamed, R::Trimmed},
    {fn::SarCover, u"SAR回補價( ", nullptr, kNamed, R::StopAndReverse},
    {fn::SarSell, u"SAR賣出價( ", nullptr, kNamed, R::StopAndReverse},
    {fn::BiasLevel, u"BIAS位階( ", nullptr, kNamed, R::Trimmed},
    {fn::RangeLow, u"區間最低價( ", nullptr, kNamed, R::Blanks},
    {fn::RangeHigh, u"區間最高價( ", nullptr, kNamed, R::Blanks},
    {fn::BollingerUpper, u"保歷加上限( ", nullptr, kNamed, R::Blanks},
    {fn::BollingerLower, u"保歷加下限( ", nullptr, kNamed, R::Blanks},
    {fn::BollingerWidth, u"保歷加寬度( ", nullptr, kNamed, R::Blanks},
    {fn::RangeMaxVolume, u"區間最大量( ", nullptr, kNamed, R::Blanks},
    {fn::RangeMaxDayTrade, u"區間最大當沖( ", nullptr, kPlain, R::Blanks},
    {fn::RangeAmplitude, u"區間震幅( ", nullptr, kNamed, R::Blanks},
    {fn::HighIndicatorDivergence, u"高檔指標背離( ", nullptr, kNamed, R::Blanks},
    {fn::LowIndicatorDivergence, u"低檔指標背離( ", nullptr, kNamed, R::Blanks},
    {fn::HighAverageDivergence, u"高檔均價背離( ", nullptr, kNamed, R::Blanks},
    {fn::LowAverageDivergence, u"低檔均價背離( ", nullptr, kNamed, R::Blanks},
    {fn::RangeMaxAccumulation, u"區間最大進貨( ", nullptr, kPlain, R::Blanks},
    {fn::RangeMaxDistribution, u"區間最大出貨( ", nullptr, kPlain, R::Blanks},
    {fn::WilliamsR, u"W%R( ", nullptr, kNamed, R::Blanks},
    {fn::RangeMinVolume, u"區間最小量( ", nullptr, kNamed, R::Blanks},
    {fn::AverageTrend, u"均線趨勢( ", u"EMA趨勢( ", kNamed, R::Count},
    {fn::AverageSlope, u"均線斜度( ", u"EMA斜度( ", kNamed, R::Count},
    {fn::AverageCrossState, u"均線交叉狀態( ", nullptr, kNamed, R::Trimmed},
    {fn::KdCrossState, u"KD交叉狀態( ", nullptr, kNamed, R::Trimmed},
    {fn::MacdCrossState, u"MACD交叉狀態( ", nullptr, kNamed, R::Trimmed},
    {fn::MtmCrossState, u"MTM交叉狀態( ", nullptr, kNamed, R::Trimmed},
    {fn::AverageStep, u"均線步差( ", u"EMA步差( ", kNamed, R::Trimmed},
    {fn::KdJ, u"KD_J( ", nullptr, kNamed, R::Trimmed},
    {fn::MacdHistogram, u"MACD差柱( ", nullptr, kNamed, R::Trimmed},
    {fn::Adxr, u"DMI_ADXR( ", nullptr, kNamed, R::Trimmed},
};

constexpr bool one_text_per_indicator_code() {
    for (const FunctionCodeInfo& info : kFunctionCodes) {
        int rows = 0;
        for (const IndicatorText& row : kIndicatorTexts) rows += row.code == info.code ? 1 : 0;
        if (rows != (info.family == PayloadFamily::Indicator ? 1 : 0)) return false;
    }
    return true;
}
static_assert(one_text_per_indicator_code(), "every indicator code has one text, and no other code has one");

const IndicatorText* indicator_text(int code) {
    for (const IndicatorText& row : kIndicatorTexts) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

Result<QString> parameter_text(RenderCall& call, const IndicatorText& row, const QString& field, int index) {
    const bool decimal = row.rule == FieldRule::StopAndReverse && index > 0;
    if (row.rule == FieldRule::Count && field_number(field)) return whole_value_text(field);
    if (const std::optional<QString> number = decimal ? single_number_text(field) : whole_number_text(field)) return *number;
    if (row.names == NameSource::Bracketed && field.startsWith(u'#')) return call.next_name();
    return row.rule == FieldRule::Blanks ? trim_spaces(field) : field.trimmed();
}

}  // namespace

Result<QString> render_indicator(int code, RenderCall& call) {
    const IndicatorText* row = indicator_text(code);
    if (!row) return QString();
    const Result<payload::Indicator> p = payload::decode_indicator(call.token());
    if (!p) return p.failure();
    Result<QString> prefix = call.bar_prefix(call.token(), row->names);
    if (!prefix) return prefix;
    QString text = *prefix + QString::fromUtf16(p->exponential && row->exponential ? row->exponential : row->literal);
    for (qsizetype i = 0; i < p->fields.size(); ++i) {
        if (i > 0) text += kComma;
        Result<QString> field = parameter_text(call, *row, p->fields[i], int(i));
        if (!field) return field;
        text += *field;
    }
    return text + kClose;
}

// The bar count: a whole number up to 240, a declared name or a variable as stored. Any other
// count, and one too large, is told and shows nothing.
Result<QString> render_money_flow(int, RenderCall& call) {
    const Result<payload::MoneyFlow> p = payload::decode_money_flow(call.token());
    if (!p) return p.failure();
    Result<QString> prefix = call.bar_prefix(call.token(), NameSource::Bracketed);
    if (!prefix) return prefix;
    const QString name = p->variant == u'1' ? QStringLiteral("MFI( ") : QStringLiteral("丙丁MFI( ");
    const QString& bars = p->bars;
    if (field_number(bars)) {
        Result<QString> whole = whole_value_text(bars);
        if (!whole) return whole;
        constexpr int kMostBars = 240;
        if (whole->toInt() > kMostBars) {
            call.notify(QStringLiteral("K線數不可大於240!!"), QStringLiteral("錯誤"));
            return QString();
        }
        return *prefix + name + *whole + kClose;
    }
    if (bars.startsWith(u'#')) return *prefix + name + call.next_name() + kClose;
    if (bars.startsWith(u'V')) return *prefix + name + bars.trimmed() + kClose;
    if (bars.isEmpty()) return QString();
    call.notify(bars + QStringLiteral("不是數字!!"), QStringLiteral("錯誤"));
    return QString();
}

}  // namespace kavo::render
