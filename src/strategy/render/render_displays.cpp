// The chart's drawings and displays, from their "/" lists: lines, rectangles, step lines, circles,
// ellipses, texts, bar lines, information texts and rows, system indicators, bar colours and price
// markers. An argument the token lacks is empty.

#include "chart/pane_indicators.h"
#include "strategy/program/payload_items.h"
#include "strategy/render/render_parts.h"

#include <cmath>

namespace kavo::render {

namespace {

// Starts with its own separator, so callers append it straight after the geometry; a text that
// calls pane_name directly has to place the separator itself.
QString drawing_pane(const QString& pane) { return kComma + pane_name(pane); }

// The width, style and colour that close every drawing.
template <class Drawing>
QString drawing_attributes(const Drawing& d) {
    // Starts with a separator and also writes the closing bracket, so it must come last. Drawings
    // without a width and style, such as texts and bar lines, close their bracket themselves.
    return QStringLiteral(" , 寬度: ") + d.pen + QStringLiteral(" , 樣式: ") + d.style + QStringLiteral(" , 顏色: ") +
           d.colour + QStringLiteral(" ]");
}

// The shown value's slot and name when the show_value flag is the number 1.
template <class Drawing>
Result<QString> drawing_shown_value(const Drawing& d) {
    if (d.show_value.isEmpty()) return QString();  // a drawing without the flag shows no value
    // The flag is compared as a number, unlike the extend and fill flags, which must be exactly
    // the text "1". A flag that is present but not numeric fails the whole drawing's text.
    const std::optional<double> value = field_number(d.show_value);
    if (!value) return conversion_failure(d.show_value);
    // A number other than 1, such as 0 or 2, hides the value without failing.
    if (*value != 1.0) return QString();
    return QStringLiteral(" , #") + d.value_order + kComma + d.value_name;
}

QString drawing_point(const QString& x, const QString& y) { return QStringLiteral("( ") + x + kComma + y + kClose; }

// Both flags must be present as "0" or "1". Bold "1" with an empty italic matches no case and
// shows no style, because empty is not "0".
QString font_style_text(const QString& bold, const QString& italic) {
    if (bold == u"1" && italic == u"0") return QStringLiteral(" , 粗體");
    if (bold == u"0" && italic == u"1") return QStringLiteral(" , 斜體");
    if (bold == u"1" && italic == u"1") return QStringLiteral(" , 粗斜體");
    return {};
}

// A flag the token lacks is off, as the runner reads it; one that is there must be a number.
Result<bool> is_number_one(const QString& flag) {
    if (flag.isEmpty()) return false;
    const std::optional<double> value = field_number(flag);
    if (!value) return conversion_failure(flag);
    return *value == 1.0;
}

// Longest name that drawn texts and information texts let picked_variable_text show.
constexpr int kPickedNameLength = 100;

}  // namespace

Result<QString> list_text(const payload::DrawLine<>& line, const RenderCall& call) {
    // All the fields below are read from this captioned copy; the decoded line itself stays
    // unchanged.
    const payload::DrawLine<> l = with_value_captions(line, call);
    // Settled before the text is put together, so a bad flag returns the failure and never a
    // partial text.
    Result<QString> shown = drawing_shown_value(l);
    if (!shown) return shown;
    const QString extend = QStringLiteral("延展");
    // Each end carries its own extension word: extend1 "1" with extend2 "0" puts it after the
    // first point only. The second point's bracket opens without a following blank, so using
    // drawing_point there would change the shown text.
    return QStringLiteral("直線[ ") + drawing_point(l.x1, l.y1) + (l.extend1 == u"1" ? extend : QString()) +
           QStringLiteral(" - (") + l.x2 + kComma + l.y2 + kClose + (l.extend2 == u"1" ? extend : QString()) +
           drawing_pane(l.pane) + *shown + drawing_attributes(l);
}

Result<QString> list_text(const payload::DrawRectangle<>& rectangle, const RenderCall& call) {
    const payload::DrawRectangle<> r = with_value_captions(rectangle, call);
    // No flag is parsed as a number here, so a rectangle cannot fail as a line can. Any fill other
    // than "1", an empty one included, simply adds no word.
    return QStringLiteral("矩形[ ") + drawing_point(r.x1, r.y1) + QStringLiteral(" - (") + r.x2 + kComma + r.y2 + kClose +
           (r.fill == u"1" ? QStringLiteral(" , 填滿") : QString()) + drawing_pane(r.pane) + drawing_attributes(r);
}

Result<QString> list_text(const payload::DrawStepLine<>& step, const RenderCall& call) {
    const payload::DrawStepLine<> s = with_value_captions(step, call);
    Result<QString> shown = drawing_shown_value(s);
    if (!shown) return shown;
    // A step line has no points: it shows its value and the previous one in place of coordinates.
    return QStringLiteral("階梯線[ ") + s.value + kComma + s.previous + drawing_pane(s.pane) + *shown + drawing_attributes(s);
}

Result<QString> list_text(const payload::DrawCircle<>& circle, const RenderCall& call) {
    const payload::DrawCircle<> c = with_value_captions(circle, call);
    // The sector is the fallback: it stands for "2" and also for an empty or unknown shape.
    const QString shape =
        c.shape == u"0" ? QStringLiteral("圓") : c.shape == u"1" ? QStringLiteral("圓弧") : QStringLiteral("扇形");
    // Tested by exact match rather than as "not a full circle", so a shape that only fell back to
    // the sector shows no angles.
    const bool angles = c.shape == u"1" || c.shape == u"2";
    return shape + QStringLiteral("[ ") + drawing_point(c.x, c.y) + QStringLiteral(" , 半徑: ") + c.radius +
           (angles ? QStringLiteral(" , 角度: ") + c.start_angle + QStringLiteral(" ~ ") + c.end_angle : QString()) +
           drawing_pane(c.pane) + drawing_attributes(c);
}

Result<QString> list_text(const payload::DrawEllipse<>& ellipse, const RenderCall& call) {
    const payload::DrawEllipse<> e = with_value_captions(ellipse, call);
    // Unlike the circle, an unknown shape has no fallback name, and the text then begins at the
    // bracket. Only the arc, "1", shows angles; the axis ratio is shown for every shape.
    const QString shape = e.shape == u"0" ? QStringLiteral("橢圓") : e.shape == u"1" ? QStringLiteral("橢圓弧") : QString();
    return shape + QStringLiteral("[ ") + drawing_point(e.x, e.y) + QStringLiteral(" , 半徑: ") + e.radius +
           (e.shape == u"1" ? QStringLiteral(" , 角度: ") + e.start_angle + QStringLiteral(" ~ ") + e.end_angle : QString()) +
           QStringLiteral(" , 軸向比: ") + e.ratio + drawing_pane(e.pane) + drawing_attributes(e);
}

Result<QString> list_text(const payload::DrawText<>& drawn, const RenderCall& call) {
    const payload::DrawText<> t = with_value_captions(drawn, call);
    // The pane comes before the point here, whereas lines, rectangles and circles show it after
    // their geometry.
    return QStringLiteral("顯示文字[ ") + call.picked_variable_text(t.text, kPickedNameLength) + drawing_pane(t.pane) +
           QStringLiteral(" , ( ") + t.x + kComma + t.y + QStringLiteral(" ) , 字型: ") + t.font +
           QStringLiteral(" , 大小: ") + t.size + font_style_text(t.bold, t.italic) + QStringLiteral(" , 顏色: ") + t.colour +
           QStringLiteral(" ]");
}

Result<QString> list_text(const payload::DrawBarLine<>& bar, const RenderCall& call) {
    const payload::DrawBarLine<> b = with_value_captions(bar, call);
    // Both flags are parsed before any text is built, fill first, so when both are bad the failure
    // reports fill. A missing fill shows as hollow.
    Result<bool> solid = is_number_one(b.fill);
    if (!solid) return solid.failure();
    Result<bool> shown = is_number_one(b.show_value);
    if (!shown) return shown.failure();
    return QStringLiteral("柱狀線[ ") + b.value1 + kComma + b.value2 +
           (*solid ? QStringLiteral(" , 實心") : QStringLiteral(" , 空心")) + kComma + pane_name(b.pane) +
           (*shown ? QStringLiteral(" , #") + b.value_order + kComma + b.value_name : QString()) +
           QStringLiteral(" , 顏色: ") + b.colour + QStringLiteral(" ]");
}

Result<QString> list_text(const payload::ShowInfo<>& info, const RenderCall& call) {
    const payload::ShowInfo<> i = with_value_captions(info, call);
    // Left is the default: an empty or unknown alignment keeps it, and only "1" and "2" replace
    // it.
    QString align = QStringLiteral(" , 靠左");
    if (i.align == u"2") align = QStringLiteral(" , 靠右");
    else if (i.align == u"1") align = QStringLiteral(" , 置中");
    return QStringLiteral("顯示資訊[ ") + call.picked_variable_text(i.text, kPickedNameLength) + QStringLiteral(" , 序號: ") +
           i.row + QStringLiteral(" , 大小: ") + i.size + font_style_text(i.bold, i.italic) +
           QStringLiteral(" , 文字色: ") + i.text_colour + QStringLiteral(" , 背景色: ") + i.back_colour + align +
           QStringLiteral(" , 字型: ") + i.font + (i.last_bar_only == u"1" ? QStringLiteral(" , 最後") : QString()) +
           QStringLiteral(" ]");
}

Result<QString> list_text(const payload::SystemIndicator<>& indicator, const RenderCall&) {
    constexpr int kNameLength = 10;
    const payload::SystemIndicatorItem item = payload::decode_system_indicator_item(indicator.indicator);
    const std::optional<double> number = field_number(item.number);
    if (!number) return conversion_failure(item.number);
    QString text = QStringLiteral("設定系統指標[ #") + indicator.pane + kComma + item.name.left(kNameLength).toString();
    // A number that names no indicator the statement may choose shows one parameter.
    const bool names_one = *number >= 0 && *number < kPaneIndicatorCount && std::trunc(*number) == *number;
    // The cast is reached only after the range and whole-number tests. Converting a double outside
    // the range of int is undefined, and 2.5 would be cut to 2 and name a different indicator.
    const PaneIndicator* chosen = names_one ? system_indicator_info(int(*number)) : nullptr;
    const int shown = chosen ? chosen->parameter_count : 1;
    const QString word = QString::fromUtf16(chosen ? chosen->parameter_word : u"參數");
    int k = 0;
    // k is both the number shown and the stop test, checked before it is raised. With shown at 2
    // the loop writes parameters 1 and 2 and stops at the third; a count of 0 writes none, and one
    // above 3 is capped by the list.
    for (const QString* parameter : {&indicator.parameter1, &indicator.parameter2, &indicator.parameter3}) {
        if (k == shown) break;
        text += kComma + word + QString::number(++k) + QStringLiteral(": ") + *parameter;
    }
    return text + QStringLiteral(" ]");
}

Result<QString> list_text(const payload::BarColour<>& colour, const RenderCall&) {
    // Only "1" shows the outline colour; otherwise a stored outline colour is left out of the
    // text.
    if (colour.outline == u"1") {
        return QStringLiteral("K線顏色( 棒身 ") + colour.body + QStringLiteral(" , 加框 ") + colour.outline_colour +
               QStringLiteral(" , 影線 ") + colour.wick + kClose;
    }
    return QStringLiteral("K線顏色( 棒身 ") + colour.body + QStringLiteral(" , 影線 ") + colour.wick + kClose;
}

Result<QString> list_text(const payload::ShowRow<>& row, const RenderCall& call) {
    // Captions go in before decode_row_text, so the free-text test and the cut below work on the
    // captioned text.
    const payload::ShowRow<> r = with_value_captions(row, call);
    constexpr int kFreeTextShown = 20;
    const payload::RowText text = payload::decode_row_text(r.text);
    // Only free text is cut: 25 characters show their first 20, while other text is shown whole.
    const QString shown = text.free ? text.text.left(kFreeTextShown).toString() : r.text;
    return QStringLiteral("顯示橫排資訊[ ") + pane_name(r.pane) + QStringLiteral(" , #") + r.row +
           QStringLiteral(" , 名稱: ") + r.name + QStringLiteral(" , X軸: ") + r.x + kComma + shown +
           QStringLiteral(" , 顏色: ") + r.colour + (is_yes(r.last_bar_only) ? QStringLiteral(" , 最後") : QString()) +
           QStringLiteral(" ]");
}

Result<QString> list_text(const payload::PriceMarker<>& marker, const RenderCall& call) {
    // Indexed by the stored style digit, so "2" gives the third entry. Each entry ends with its
    // own separator, which lets an empty style drop out without leaving a stray comma.
    static const char16_t* const kStyles[] = {u"實線 , ",         u"破折線 , ", u"點線 , ",   u"破折-點線 , ",
                                              u"破折-點-點線 , ", u"透明線 , ", u"內實線 , "};
    const payload::PriceMarker<> m = with_value_captions(marker, call);
    const bool drawn = is_yes(m.line);
    QString style;
    // Without a drawn line the stored style is ignored.
    if (drawn) {
        // The bound must stay equal to the number of entries in kStyles. Styles are compared as
        // text, so "7" or "02" matches none and shows no style instead of failing.
        for (int i = 0; i < 7; ++i) {
            if (m.style == QString::number(i)) style = QString::fromUtf16(kStyles[i]);
        }
    }
    // The style sits directly before the colour and relies on the separator it brings along.
    return QStringLiteral("標價線( 價位:") + m.price + kComma +
           (drawn ? QStringLiteral("畫線 , ") : QStringLiteral("不畫線 , ")) +
           (is_yes(m.price_text) ? QStringLiteral("標價 , ") : QStringLiteral("不標價 , ")) + style +
           QStringLiteral("顏色:") + m.colour + kClose;
}

}  // namespace kavo::render
