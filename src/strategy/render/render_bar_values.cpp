// The values of a bar without an indicator's parameter fields: prices and series, the day
// figures, the concentration index, the bar distance, the range sort, the support lines, the
// consolidation blocks and the monthly revenue.

#include "common/basic_text.h"
#include "strategy/program/payload_values.h"
#include "strategy/program/periods.h"
#include "strategy/render/render_parts.h"

#include <cmath>
#include <cstdlib>

namespace kavo::render {

namespace {

// fn::DrawnLine: the line's number stands in the period letter's place, a digit as itself and
// anything else as a variable's letter; a day line shows no period.
Result<QString> drawn_line_text(const payload::BarSeriesNamed& p) {
    QString place = bar_offset_text(shown_char(p.head.offset));
    if (place == u"前V#") place = QStringLiteral("前") + p.name + u'#';
    const QChar letter = p.head.letter;
    const bool digit = letter >= u'0' && letter <= u'9';
    const QString line = digit ? QString(letter) : QStringLiteral("V") + shown_char(letter);
    const QString text = QStringLiteral("技術線( ") + line + kClose;
    return place == u" " ? text : place + u'_' + text;
}

QString comparison_word(QStringView flag) {
    static const char16_t* const kWords[] = {u">= ", u"> ", u"= ", u"<= ", u"< ", u"<> "};
    if (flag.size() != 1 || flag[0] < u'1' || flag[0] > u'6') return {};
    return QString::fromUtf16(kWords[flag[0].unicode() - u'1']);
}

}  // namespace

// A declared offset shows the name after the period letter.
Result<QString> render_bar_series_named(int code, RenderCall& call) {
    const Result<payload::BarSeriesNamed> p = payload::decode_bar_series_named(call.token());
    if (!p) return p.failure();
    if (code == fn::DrawnLine) return drawn_line_text(*p);
    Result<QString> prefix = call.bar_prefix(call.token(), NameSource::Trailing);
    if (!prefix) return prefix;
    return *prefix + shown_word(code);
}

// A declared offset has no name here and shows "前V#".
Result<QString> render_bar_offset_letter(int code, RenderCall& call) {
    Result<QString> prefix = call.bar_prefix(call.token(), NameSource::None);
    if (!prefix) return prefix;
    return *prefix + shown_word(code);
}

Result<QString> render_investor_days(int, RenderCall& call) {
    const Result<payload::InvestorDays> p = payload::decode_investor_days(call.token());
    if (!p) return p.failure();
    return QStringLiteral("法人區間買賣( ") + p->investor + kComma + p->days + kClose;
}

// The level counts ticks from the close: negative above it, positive below it. No bar prefix.
Result<QString> render_concentration_level(int, RenderCall& call) {
    const Result<payload::ConcentrationLevel> p = payload::decode_concentration_level(call.token());
    if (!p) return p.failure();
    QString level = p->level;
    level.remove(u' ');
    const std::optional<double> value = field_number(level);
    if (!value) return conversion_failure(level);
    // A written exponent reads past any tick count; lround would give no number to show.
    if (!(std::abs(*value) < 1e9)) return overflow_failure(level);
    const long ticks = std::lround(std::trunc(*value));
    const QString name = QStringLiteral("成交集中指數");
    if (ticks == 0) return QStringLiteral("平盤_") + name;
    return (ticks < 0 ? QStringLiteral("上") : QStringLiteral("下")) + QString::number(std::labs(ticks)) +
           QStringLiteral("檔_") + name;
}

// The two variables are shown by their letters, never by the palette's captions.
Result<QString> render_bar_distance_letters(int, RenderCall& call) {
    const Result<payload::BarDistanceLetters> p = payload::decode_bar_distance_letters(call.token());
    if (!p) return p.failure();
    Result<QString> prefix = call.bar_prefix(call.token(), NameSource::None);
    if (!prefix) return prefix;
    return *prefix + QStringLiteral("K線距離(V") + shown_char(p->first) + QStringLiteral(" , V") + shown_char(p->second) +
           u')';
}

// A second condition shows only when it has a value; the order "0" is ascending.
Result<QString> render_range_rank_record(int, RenderCall& call) {
    const Result<payload::RangeRankRecord> p = payload::decode_range_rank_record(call.token());
    if (!p) return p.failure();
    Result<QString> prefix = call.bar_prefix(call.token(), NameSource::None);
    if (!prefix) return prefix;
    QString text = *prefix + QStringLiteral("區間條件排序( ") + trim_spaces(p->item) + kComma + trim_spaces(p->bars) + kComma +
                   comparison_word(p->first_comparison) + trim_spaces(p->first_value) + u' ';
    const QString second = trim_spaces(p->second_value);
    if (!second.isEmpty()) {
        text += (p->connective == u"0" ? QStringLiteral("And ") : QStringLiteral("Or ")) +
                comparison_word(p->second_comparison) + second + u' ';
    }
    text += QStringLiteral(", ") + (p->order == u"0" ? QStringLiteral("遞增 , ") : QStringLiteral("遞減 , "));
    return text + trim_spaces(p->keep) + kClose;
}

// Day lines for the letter "A", week lines for any other.
Result<QString> render_support_line_flags(int, RenderCall& call) {
    const Result<payload::SupportLineFlags> p = payload::decode_support_line_flags(call.token());
    if (!p) return p.failure();
    QString text = QStringLiteral("支撐壓力線( ");
    const Period& lines = p->head.letter == kDayWeekMonth[0].letter ? kDayWeekMonth[0] : kDayWeekMonth[1];
    text += QString::fromUtf16(lines.box_text) + QStringLiteral(" , ");
    if (p->flags[0] == u'1') text += QStringLiteral("短");
    if (p->flags[1] == u'1') text += QStringLiteral("中");
    if (p->flags[2] == u'1') text += QStringLiteral("長");
    return text + kClose;
}

// The period shows only away from the day; the offset never.
Result<QString> render_consolidation_fields(int, RenderCall& call) {
    const Result<payload::ConsolidationFields> p = payload::decode_consolidation_fields(call.token());
    if (!p) return p.failure();
    Result<QString> distance = number_field_text(p->cells[0]);
    if (!distance) return distance;
    Result<QString> width = number_field_text(p->cells[1]);
    if (!width) return width;
    Result<QString> height = number_field_text(p->cells[2]);
    if (!height) return height;
    return period_prefix(QStringLiteral(" "), period_name(shown_char(p->head.letter))) +
           QStringLiteral("盤整區塊( 距離 <= ") + *distance + QStringLiteral(" , 寬度 >= ") + *width +
           QStringLiteral(" , 高度 <= ") + *height + kClose;
}

Result<QString> render_revenue_figure(int, RenderCall& call) {
    const Result<payload::RevenueFigure> p = payload::decode_revenue_figure(call.token());
    if (!p) return p.failure();
    Result<QString> prefix = call.bar_prefix(call.token(), NameSource::None);
    if (!prefix) return prefix;
    return *prefix + p->figure;
}

}  // namespace kavo::render
