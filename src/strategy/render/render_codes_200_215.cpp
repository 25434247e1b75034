// Array high and low points, support lines, consolidation blocks, fundamentals, the average trend
// and slope, the money-flow index and the six chart drawings.

#include "strategy/program/payload_codec.h"
#include "strategy/program/token_payload.h"
#include "strategy/render/render_parts.h"

namespace kavo::render {

namespace {

// Decodes the token first, then converts the four values one by one. The first that fails ends the
// call with its failure, so no half-built text gets out. whole_number_text gives only an optional,
// so its empty result is turned into a failure naming the stored text, while number_field_text
// brings its own.
Result<QString> array_points_text(QStringView token) {
    const Result<payload::ArrayPoints> p = payload::decode_array_points(token);
    if (!p) return p.failure();
    const std::optional<QString> array = whole_number_text(p->source);
    if (!array) return conversion_failure(p->source);
    Result<QString> start = number_field_text(p->first);
    if (!start) return start;
    Result<QString> end = number_field_text(p->last);
    if (!end) return end;
    Result<QString> levels = number_field_text(p->level);
    if (!levels) return levels;
    QString text = QStringLiteral("陣列高低點( 陣列") + *array + kComma + *start + QStringLiteral(" ~ ") + *end +
                   QStringLiteral(" , 級數=") + *levels;
    // Exactly "00" leaves the position clause out. Every other value, a single "0" included, is
    // converted, and the whole text fails if that does not work.
    if (p->index_array != u"00") {
        const std::optional<QString> positions = whole_number_text(p->index_array);
        if (!positions) return conversion_failure(p->index_array);
        text += QStringLiteral(" , 相對位置 -> 陣列") + *positions;
    }
    return text + kClose;
}

// Reads four one-character entries at positions 5 to 8 and converts no number, so it cannot fail.
// With "A101" there it gives 日線 followed by 短長. Anything but "A" at position 5 reads as 週線, and
// the three spans add up in any combination.
QString support_lines_text(QStringView token) {
    QString text = QStringLiteral("支撐壓力線( ");
    text += field(token, 5, 1) == u"A" ? QStringLiteral("日線 , ") : QStringLiteral("週線 , ");
    if (field(token, 6, 1) == u"1") text += QStringLiteral("短");
    if (field(token, 7, 1) == u"1") text += QStringLiteral("中");
    if (field(token, 8, 1) == u"1") text += QStringLiteral("長");
    return text + kClose;
}

// The period stands at position 5 and is followed by three adjacent fields of three characters, so
// "005010020" from position 6 reads as 005, 010 and 020. Moving or widening one field shifts those
// after it. Distance and height are upper limits, width is a lower one.
Result<QString> consolidation_text(QStringView token) {
    Result<QString> distance = number_field_text(field(token, 6, 3));
    if (!distance) return distance;
    Result<QString> width = number_field_text(field(token, 9, 3));
    if (!width) return width;
    Result<QString> height = number_field_text(field(token, 12, 3));
    if (!height) return height;
    return period_prefix(QStringLiteral(" "), period_name(field(token, 5, 1))) + QStringLiteral("盤整區塊( 距離 <= ") +
           *distance + QStringLiteral(" , 寬度 >= ") + *width + QStringLiteral(" , 高度 <= ") + *height + kClose;
}

// The bar count of 207 and 208: a number, a declared name or a variable as stored.
Result<QString> average_text(RenderCall& call, int code) {
    const QStringView token = call.token();
    // The prefix is built before next_name() is asked for the bar count's name. Both work on the
    // same call, so keep them in the order in which they appear in the text.
    Result<QString> prefix = call.bar_prefix(token, NameSource::Bracketed);
    if (!prefix) return prefix;
    const IndicatorPayload payload = indicator_payload(code, token);
    // Two independent choices give four headings: the code picks trend or slope, and the payload
    // picks the plain or the EMA wording.
    const bool trend = code == fn::AverageTrend;
    const QString name = payload.exponential ? (trend ? QStringLiteral("EMA趨勢( ") : QStringLiteral("EMA斜度( "))
                                             : (trend ? QStringLiteral("均線趨勢( ") : QStringLiteral("均線斜度( "));
    const QString& bars = payload.fields[0];
    // A field that reads as a number but has no whole-number text is a failure. It must not fall
    // through to the lines below, which would show it as if it were a variable.
    if (field_number(bars)) {
        const std::optional<QString> whole = whole_number_text(bars);
        if (!whole) return conversion_failure(bars);
        return *prefix + name + *whole + kClose;
    }
    // The "#" only marks that a declared name belongs here, so the name comes from the call and
    // the field itself is not shown. Everything else is a variable, shown without its padding.
    if (bars.startsWith(u'#')) return *prefix + name + call.next_name() + kClose;
    return *prefix + name + bars.trimmed() + kClose;
}

// Has three outcomes: a failure when a conversion does not work, the finished text, or an empty
// text without a failure when the bar count is refused or absent. A caller that checks only for
// failure will take the empty text as a result.
Result<QString> mfi_text(RenderCall& call) {
    const QStringView token = call.token();
    Result<QString> prefix = call.bar_prefix(token, NameSource::Bracketed);
    if (!prefix) return prefix;
    const QString name = field(token, 6, 1) == u"1" ? QStringLiteral("MFI( ") : QStringLiteral("丙丁MFI( ");
    // Copied into a string of its own, because the payload it comes from is not kept in a
    // variable.
    const QString bars = indicator_payload(fn::Mfi, token).fields[0];
    if (field_number(bars)) {
        const std::optional<QString> whole = whole_number_text(bars);
        if (!whole) return conversion_failure(bars);
        constexpr int kMostBars = 240;
        // 240 itself passes and 241 gives the notice and an empty text. Only a typed number is
        // held to this limit; declared names and variables are shown without a check.
        if (whole->toInt() > kMostBars) {
            call.notify(QStringLiteral("K線數不可大於240!!"), QStringLiteral("錯誤"));
            return QString();
        }
        return *prefix + name + *whole + kClose;
    }
    if (bars.startsWith(u'#')) return *prefix + name + call.next_name() + kClose;
    if (bars.startsWith(u'V')) return *prefix + name + bars.trimmed() + kClose;
    // Tested before the notice below, so an empty field ends quietly instead of producing a
    // message that quotes nothing.
    if (bars.isEmpty()) return QString();
    call.notify(bars + QStringLiteral("不是數字!!"), QStringLiteral("錯誤"));
    return QString();
}

// The arguments of a drawing, entry n at index n; entries the token lacks stay empty.
struct Drawing {
    // A reference to the call's own entries, not a copy: a Drawing must not outlive the call, and
    // another split would change what it shows. The extra slot exists because entries count from
    // 1, which makes index kMaxSlashParts valid.
    const std::array<QString, kMaxSlashParts + 1>& a;

    QString pane(int n) const { return kComma + pane_name(a[std::size_t(n)]); }
    // The width, style and colour entries that close every drawing.
    QString attributes(int width) const {
        // Takes three neighbouring entries, so attributes(7) reads 7, 8 and 9. It also writes the
        // closing bracket and therefore has to come last.
        return QStringLiteral(" , 寬度: ") + a[std::size_t(width)] + QStringLiteral(" , 樣式: ") + a[std::size_t(width + 1)] +
               QStringLiteral(" , 顏色: ") + a[std::size_t(width + 2)] + QStringLiteral(" ]");
    }
    // The shown value's slot and name when the flag at `flag` is the number 1.
    Result<QString> shown_value(int flag) const {
        const QString& shown = a[std::size_t(flag)];
        if (shown.isEmpty()) return QString();  // a drawing without the flag shows no value
        // Compared as a number, unlike the other flags of a drawing, which must be the text "1".
        // Text that is no number fails the drawing, and a number other than 1 only hides the
        // value.
        const std::optional<double> value = field_number(shown);
        if (!value) return conversion_failure(shown);
        if (*value != 1.0) return QString();
        return QStringLiteral(" , #") + a[std::size_t(flag + 1)] + kComma + a[std::size_t(flag + 2)];
    }
    QString point(int x) const {
        return QStringLiteral("( ") + a[std::size_t(x)] + kComma + a[std::size_t(x + 1)] + kClose;
    }
};

Result<QString> drawing_text(int code, RenderCall& call) {
    constexpr int kArgumentsLength = 100;
    constexpr int kTextArgumentsLength = 200;
    const int length = code == fn::DrawText ? kTextArgumentsLength : kArgumentsLength;
    // Fills call.slash_parts, which everything below reads, so it has to run before the drawing is
    // put together. The number of parts is not needed, since missing entries are empty.
    if (Result<int> split = call.split_at_slash(field(call.token(), 4, length)); !split) return split.failure();
    const Drawing d{call.slash_parts};
    const auto& a = call.slash_parts;
    switch (code) {
    case fn::DrawLine: {
        // Entries 1 to 3 are the first point and its extension, 4 to 6 the second, 7 to 9 the
        // attributes, 10 the pane and 11 to 13 the shown value. The shown value is fetched first
        // because it alone can fail.
        Result<QString> shown = d.shown_value(11);
        if (!shown) return shown;
        const QString extend = QStringLiteral("延展");
        return QStringLiteral("直線[ ") + d.point(1) + (a[3] == u"1" ? extend : QString()) + QStringLiteral(" - (") + a[4] +
               kComma + a[5] + kClose + (a[6] == u"1" ? extend : QString()) + d.pane(10) + *shown + d.attributes(7);
    }
    case fn::DrawRectangle:
        return QStringLiteral("矩形[ ") + d.point(1) + QStringLiteral(" - (") + a[3] + kComma + a[4] + kClose +
               (a[5] == u"1" ? QStringLiteral(" , 填滿") : QString()) + d.pane(9) + d.attributes(6);
    case fn::DrawStepLine: {
        Result<QString> shown = d.shown_value(7);
        if (!shown) return shown;
        return QStringLiteral("階梯線[ ") + a[1] + kComma + a[2] + d.pane(6) + *shown + d.attributes(3);
    }
    case fn::DrawCircle: {
        // Every value other than "0" and "1" is titled 扇形, but the angles appear only for "1" and
        // "2".
        const QString shape = a[4] == u"0" ? QStringLiteral("圓") : a[4] == u"1" ? QStringLiteral("圓弧") : QStringLiteral("扇形");
        const bool angles = a[4] == u"1" || a[4] == u"2";
        return shape + QStringLiteral("[ ") + d.point(1) + QStringLiteral(" , 半徑: ") + a[3] +
               (angles ? QStringLiteral(" , 角度: ") + a[5] + QStringLiteral(" ~ ") + a[6] : QString()) + d.pane(10) +
               d.attributes(7);
    }
    case fn::DrawEllipse: {
        // Only the arc shows angles. The axis ratio in entry 7 moves the attributes to 8 and the
        // pane to 11, one further than in the circle. Another shape value leaves the title empty.
        const QString shape = a[4] == u"0" ? QStringLiteral("橢圓") : a[4] == u"1" ? QStringLiteral("橢圓弧") : QString();
        return shape + QStringLiteral("[ ") + d.point(1) + QStringLiteral(" , 半徑: ") + a[3] +
               (a[4] == u"1" ? QStringLiteral(" , 角度: ") + a[5] + QStringLiteral(" ~ ") + a[6] : QString()) +
               QStringLiteral(" , 軸向比: ") + a[7] + d.pane(11) + d.attributes(8);
    }
    case fn::DrawText: {
        constexpr int kPickedNameLength = 100;
        const QString shown = picked_item_text(a[6], kPickedNameLength);
        QString style;
        // Both flags must be exactly "0" or "1"; a pair with an empty flag adds no style at all.
        if (a[4] == u"1" && a[5] == u"0") style = QStringLiteral(" , 粗體");
        else if (a[4] == u"0" && a[5] == u"1") style = QStringLiteral(" , 斜體");
        else if (a[4] == u"1" && a[5] == u"1") style = QStringLiteral(" , 粗斜體");
        return QStringLiteral("顯示文字[ ") + shown + d.pane(9) + QStringLiteral(" , ( ") + a[1] + kComma + a[2] +
               QStringLiteral(" ) , 字型: ") + a[7] + QStringLiteral(" , 大小: ") + a[3] + style + QStringLiteral(" , 顏色: ") +
               a[8] + QStringLiteral(" ]");
    }
    default:
        return QString();
    }
}

}  // namespace

Result<QString> render_codes_200_215(int code, RenderCall& call) {
    const QStringView token = call.token();
    // Codes without a case of their own go to drawing_text, which splits the payload before it
    // looks at the code. A new code that is not joined by "/" therefore needs its own case here.
    switch (code) {
    case fn::ArrayTurningPoints:
        return array_points_text(token);
    case fn::SupportPressure:
        return support_lines_text(token);
    case fn::ConsolidationBoxes:
        return consolidation_text(token);
    case fn::ShareCapital:
        return QStringLiteral("股本");
    case fn::MonthlyRevenue: {
        constexpr int kFigureNameLength = 11;
        Result<QString> prefix = call.bar_prefix(token, NameSource::None);
        if (!prefix) return prefix;
        return *prefix + field(token, 6, kFigureNameLength);
    }
    case fn::TradeCount:
    case fn::MarginUsage: {
        Result<QString> prefix = call.bar_prefix(token, NameSource::None);
        if (!prefix) return prefix;
        return *prefix + (code == fn::TradeCount ? QStringLiteral("成交筆數") : QStringLiteral("融資使用率%"));
    }
    case fn::AverageTrend:
    case fn::AverageSlope:
        return average_text(call, code);
    case fn::Mfi:
        return mfi_text(call);
    default:
        return drawing_text(code, call);
    }
}

}  // namespace kavo::render
