/*
 * Builds the display text of range, band, divergence, shadow and similar bar values. Fixed
 * literals are answered first, then the three codes with a layout of their own, and the rest come
 * from one table that pairs each code with its name and name source. A table member shows its bar
 * prefix, its name and, when its payload has fields, a bracketed list of them. A code found
 * nowhere gives an empty text.
 */
#include "common/basic_number.h"
#include "common/basic_text.h"
#include "strategy/program/token_payload.h"
#include "strategy/render/render_parts.h"

#include <cmath>
#include <cstdlib>

namespace kavo::render {

namespace {

// The source is used twice: it tells bar_prefix how to show a declared offset, and only Bracketed
// lets a "#" field be replaced by a declared name. Changing it for a row therefore changes both
// parts of the text.
struct Member {
    int code;
    NameSource source;
    const char16_t* name;  // followed by "( " and the fields when the member has any
};

constexpr Member kMembers[] = {
    {fn::RangeLow, NameSource::Bracketed, u"區間最低價"},
    {fn::RangeHigh, NameSource::Bracketed, u"區間最高價"},
    {fn::BollingerUpper, NameSource::Bracketed, u"保歷加上限"},
    {fn::BollingerLower, NameSource::Bracketed, u"保歷加下限"},
    {fn::BollingerWidth, NameSource::Bracketed, u"保歷加寬度"},
    {fn::BodyPercent, NameSource::Trailing, u"實體K線%"},
    {fn::RangeMaxVolume, NameSource::Bracketed, u"區間最大量"},
    {fn::RangeMaxDayTrade, NameSource::None, u"區間最大當沖"},
    {fn::IndexChange, NameSource::None, u"加權漲跌點"},
    {fn::SwingHigh, NameSource::None, u"前波高點"},
    {fn::SwingLow, NameSource::None, u"前波低點"},
    {fn::RangeAmplitude, NameSource::Bracketed, u"區間震幅"},
    {fn::HighVolumeDivergence, NameSource::Trailing, u"高檔量價背離"},
    {fn::LowVolumeDivergence, NameSource::Trailing, u"低檔量價背離"},
    {fn::HighIndicatorDivergence, NameSource::Bracketed, u"高檔指標背離"},
    {fn::LowIndicatorDivergence, NameSource::Bracketed, u"低檔指標背離"},
    {fn::ManipulationWarning, NameSource::None, u"作價警示"},
    {fn::HighAverageDivergence, NameSource::Bracketed, u"高檔均價背離"},
    {fn::LowAverageDivergence, NameSource::Bracketed, u"低檔均價背離"},
    {fn::GapType, NameSource::Trailing, u"跳空類型"},
    {fn::DayTradeRatio, NameSource::None, u"當沖比"},
    {fn::UpperShadowPercent, NameSource::Trailing, u"上影線%"},
    {fn::LowerShadowPercent, NameSource::Trailing, u"下影線%"},
    {fn::RangeMaxAccumulation, NameSource::None, u"區間最大進貨"},
    {fn::RangeMaxDistribution, NameSource::None, u"區間最大出貨"},
    {fn::SkyEarth, NameSource::None, u"天地訊"},
    {fn::WilliamsR, NameSource::Bracketed, u"W%R"},
    {fn::AccumulationVolume, NameSource::None, u"進出貨量"},
    {fn::RangeMinVolume, NameSource::Bracketed, u"區間最小量"},
};

// Values the last range or level function left behind; nothing of the token is read.
const char16_t* fixed_literal(int code) {
    switch (code) {
    case fn::ScreeningDay: return u"篩選日";
    case fn::RangeExtremeDate: return u"符合條件K";
    case fn::RangeSecond: return u"區間第二";
    case fn::RangeSecondDate: return u"區間第二日";
    case fn::LevelMaxDate: return u"位階最大日";
    case fn::LevelMinDate: return u"位階最小日";
    case fn::CrossType: return u"交叉類型";
    default: return nullptr;
    }
}

const Member* find_member(int code) {
    for (const Member& m : kMembers) {
        if (m.code == code) return &m;
    }
    return nullptr;
}

// No field of these codes names a variable by code: a number shows as itself, 901 included.
QString member_parameter_text(RenderCall& call, const QString& text, NameSource source) {
    if (std::optional<QString> whole = whole_number_text(text)) return *whole;
    // Each such field takes the next declared name, so the fields must be rendered in token order.
    // With another source the "#" text is shown as stored, without its outer blanks.
    if (source == NameSource::Bracketed && text.startsWith(u'#')) return call.next_name();
    return trim_spaces(text);
}

Result<QString> member_text(RenderCall& call, const Member& member) {
    const QStringView token = call.token();
    Result<QString> prefix = call.bar_prefix(token, member.source);
    if (!prefix) return prefix;
    QString text = *prefix + QString::fromUtf16(member.name);
    const IndicatorPayload payload = indicator_payload(member.code, token);
    // The names carry no bracket of their own, unlike a literal that ends in "( ", so a member
    // without fields returns here as the bare name.
    if (payload.field_count == 0) return text;
    text += kOpen;
    for (int i = 0; i < payload.field_count; ++i) {
        if (i > 0) text += kComma;
        text += member_parameter_text(call, payload.fields[std::size_t(i)], member.source);
    }
    return text + kClose;
}

// The level counts ticks from the close: negative above it, positive below it.
Result<QString> concentration_text(QStringView token) {
    QString level = field(token, 6, 3);
    // Inner blanks go too, so that a sign set apart from its digits still reads: "- 3" becomes
    // "-3" and is shown as "上3檔_成交集中指數".
    level.remove(u' ');
    const std::optional<double> value = field_number(level);
    if (!value) return conversion_failure(level);
    // Truncating first drops the fraction toward zero; lround alone would make 0.9 a full tick,
    // while here it counts as 0 and shows "平盤".
    const long ticks = std::lround(std::trunc(*value));
    const QString name = QStringLiteral("成交集中指數");
    if (ticks == 0) return QStringLiteral("平盤_") + name;
    // The word already gives the direction, so the count is shown without its sign.
    return (ticks < 0 ? QStringLiteral("上") : QStringLiteral("下")) + QString::number(std::labs(ticks)) +
           QStringLiteral("檔_") + name;
}

// The two variables are shown by their letters, never by the palette's captions.
Result<QString> bar_distance_text(RenderCall& call) {
    const QStringView token = call.token();
    Result<QString> prefix = call.bar_prefix(token, NameSource::None);
    if (!prefix) return prefix;
    return *prefix + QStringLiteral("K線距離(V") + field(token, 6, 1) + QStringLiteral(" , V") + field(token, 7, 1) +
           u')';
}

QString comparison_word(QStringView flag) {
    static const char16_t* const kWords[] = {u">= ", u"> ", u"= ", u"<= ", u"< ", u"<> "};
    // Only the single digits 1 to 6 give a word: "4" is index 3, "<= ". A missing or other flag
    // gives an empty text, and the value then stands without a comparison.
    if (flag.size() != 1 || flag[0] < u'1' || flag[0] > u'6') return {};
    return QString::fromUtf16(kWords[flag[0].unicode() - u'1']);
}

// The record is read by fixed positions: item 6 to 11, bars 12 to 17, then comparison 18 and value
// 19 to 24. Connective 25, comparison 26 and value 27 to 32 form the second condition; the order
// is 33 and the last number 34 to 39. Widening one field moves all that follow it.
Result<QString> range_rank_text(RenderCall& call) {
    const QStringView token = call.token();
    Result<QString> prefix = call.bar_prefix(token, NameSource::None);
    if (!prefix) return prefix;
    // The lambda copies the view, not the characters, so the call's token must stay unchanged
    // while it is in use.
    auto value = [token](int first) { return trim_spaces(field(token, first, 6)); };
    QString text = *prefix + QStringLiteral("區間條件排序( ") + value(6) + kComma + value(12) + kComma +
                   comparison_word(field(token, 18, 1)) + value(19) + u' ';
    const QString second = value(27);
    // The second value alone decides; when it is blank, the flags at 25 and 26 are not looked at.
    if (!second.isEmpty()) {
        // Only "0" means And; any other character, or none, shows as Or.
        text += (field(token, 25, 1) == u"0" ? QStringLiteral("And ") : QStringLiteral("Or ")) +
                comparison_word(field(token, 26, 1)) + second + u' ';
    }
    // The order flag works the same way: only "0" is ascending, and everything else, a missing
    // flag included, shows as descending.
    text += QStringLiteral(", ") + (field(token, 33, 1) == u"0" ? QStringLiteral("遞增 , ") : QStringLiteral("遞減 , "));
    return text + value(34) + kClose;
}

}  // namespace

Result<QString> render_codes_150_188(int code, RenderCall& call) {
    // Must come before the table lookup, since these codes have no row there and would end as an
    // empty text.
    if (const char16_t* literal = fixed_literal(code)) return QString::fromUtf16(literal);
    switch (code) {
    case fn::Concentration: return concentration_text(call.token());
    case fn::BarDistance: return bar_distance_text(call);
    case fn::RangeRank: return range_rank_text(call);
    default: break;
    }
    if (const Member* member = find_member(code)) return member_text(call, *member);
    return QString();
}

}  // namespace kavo::render
