// The chart's drawings and displays, from the entries of their "/" lists: lines, rectangles, step
// lines, circles, ellipses, texts, bar lines, information texts and rows, system indicators, bar
// colours and price markers. An entry the token lacks is empty.

#include "strategy/program/function_codes.h"
#include "strategy/render/render_parts.h"

namespace kavo::render {

namespace {

struct Drawing {
    const SlashParts& a;

    QString pane(int n) const { return kComma + pane_name(a[std::size_t(n)]); }
    // The width, style and colour entries that close every drawing.
    QString attributes(int width) const {
        return QStringLiteral(" , 寬度: ") + a[std::size_t(width)] + QStringLiteral(" , 樣式: ") + a[std::size_t(width + 1)] +
               QStringLiteral(" , 顏色: ") + a[std::size_t(width + 2)] + QStringLiteral(" ]");
    }
    // The shown value's slot and name when the flag at `flag` is the number 1.
    Result<QString> shown_value(int flag) const {
        const QString& shown = a[std::size_t(flag)];
        if (shown.isEmpty()) return QString();  // a drawing without the flag shows no value
        const std::optional<double> value = field_number(shown);
        if (!value) return conversion_failure(shown);
        if (*value != 1.0) return QString();
        return QStringLiteral(" , #") + a[std::size_t(flag + 1)] + kComma + a[std::size_t(flag + 2)];
    }
    QString point(int x) const {
        return QStringLiteral("( ") + a[std::size_t(x)] + kComma + a[std::size_t(x + 1)] + kClose;
    }
};

QString font_style_text(const QString& bold, const QString& italic) {
    if (bold == u"1" && italic == u"0") return QStringLiteral(" , 粗體");
    if (bold == u"0" && italic == u"1") return QStringLiteral(" , 斜體");
    if (bold == u"1" && italic == u"1") return QStringLiteral(" , 粗斜體");
    return {};
}

Result<QString> drawn_line_display(const Drawing& d) {
    const auto& a = d.a;
    Result<QString> shown = d.shown_value(11);
    if (!shown) return shown;
    const QString extend = QStringLiteral("延展");
    return QStringLiteral("直線[ ") + d.point(1) + (a[3] == u"1" ? extend : QString()) + QStringLiteral(" - (") + a[4] +
           kComma + a[5] + kClose + (a[6] == u"1" ? extend : QString()) + d.pane(10) + *shown + d.attributes(7);
}

QString rectangle_display(const Drawing& d) {
    const auto& a = d.a;
    return QStringLiteral("矩形[ ") + d.point(1) + QStringLiteral(" - (") + a[3] + kComma + a[4] + kClose +
           (a[5] == u"1" ? QStringLiteral(" , 填滿") : QString()) + d.pane(9) + d.attributes(6);
}

Result<QString> step_line_display(const Drawing& d) {
    const auto& a = d.a;
    Result<QString> shown = d.shown_value(7);
    if (!shown) return shown;
    return QStringLiteral("階梯線[ ") + a[1] + kComma + a[2] + d.pane(6) + *shown + d.attributes(3);
}

QString circle_display(const Drawing& d) {
    const auto& a = d.a;
    const QString shape = a[4] == u"0" ? QStringLiteral("圓") : a[4] == u"1" ? QStringLiteral("圓弧") : QStringLiteral("扇形");
    const bool angles = a[4] == u"1" || a[4] == u"2";
    return shape + QStringLiteral("[ ") + d.point(1) + QStringLiteral(" , 半徑: ") + a[3] +
           (angles ? QStringLiteral(" , 角度: ") + a[5] + QStringLiteral(" ~ ") + a[6] : QString()) + d.pane(10) +
           d.attributes(7);
}

QString ellipse_display(const Drawing& d) {
    const auto& a = d.a;
    const QString shape = a[4] == u"0" ? QStringLiteral("橢圓") : a[4] == u"1" ? QStringLiteral("橢圓弧") : QString();
    return shape + QStringLiteral("[ ") + d.point(1) + QStringLiteral(" , 半徑: ") + a[3] +
           (a[4] == u"1" ? QStringLiteral(" , 角度: ") + a[5] + QStringLiteral(" ~ ") + a[6] : QString()) +
           QStringLiteral(" , 軸向比: ") + a[7] + d.pane(11) + d.attributes(8);
}

QString drawn_text_display(const Drawing& d) {
    const auto& a = d.a;
    constexpr int kPickedNameLength = 100;
    const QString shown = picked_item_text(a[6], kPickedNameLength);
    return QStringLiteral("顯示文字[ ") + shown + d.pane(9) + QStringLiteral(" , ( ") + a[1] + kComma + a[2] +
           QStringLiteral(" ) , 字型: ") + a[7] + QStringLiteral(" , 大小: ") + a[3] + font_style_text(a[4], a[5]) +
           QStringLiteral(" , 顏色: ") + a[8] + QStringLiteral(" ]");
}

// A flag the token lacks is off, as the runner reads it; one that is there must be a number.
Result<bool> is_number_one(const QString& entry) {
    if (entry.isEmpty()) return false;
    const std::optional<double> value = field_number(entry);
    if (!value) return conversion_failure(entry);
    return *value == 1.0;
}

Result<QString> bar_line_display(const SlashParts& e) {
    Result<bool> solid = is_number_one(e[3]);
    if (!solid) return solid.failure();
    Result<bool> shown = is_number_one(e[6]);
    if (!shown) return shown.failure();
    return QStringLiteral("柱狀線[ ") + e[1] + kComma + e[2] + (*solid ? QStringLiteral(" , 實心") : QStringLiteral(" , 空心")) +
           kComma + pane_name(e[5]) + (*shown ? QStringLiteral(" , #") + e[7] + kComma + e[8] : QString()) +
           QStringLiteral(" , 顏色: ") + e[4] + QStringLiteral(" ]");
}

QString info_display(const SlashParts& e) {
    constexpr int kPickedNameLength = 100;
    QString align = QStringLiteral(" , 靠左");
    if (e[10] == u"2") align = QStringLiteral(" , 靠右");
    else if (e[10] == u"1") align = QStringLiteral(" , 置中");
    return QStringLiteral("顯示資訊[ ") + picked_item_text(e[6], kPickedNameLength) + QStringLiteral(" , 序號: ") + e[1] +
           QStringLiteral(" , 大小: ") + e[3] + font_style_text(e[4], e[5]) + QStringLiteral(" , 文字色: ") + e[8] +
           QStringLiteral(" , 背景色: ") + e[9] + align + QStringLiteral(" , 字型: ") + e[7] +
           (e[11] == u"1" ? QStringLiteral(" , 最後") : QString()) + QStringLiteral(" ]");
}

// Entry 2 reads "<number>.<name>", the number of one or two digits.
Result<QString> system_indicator_display(const SlashParts& e) {
    constexpr int kNameLength = 10;
    const QString& item = e[2];
    const bool one_digit = item.mid(1, 1) == u".";
    const QString number_text = item.left(one_digit ? 1 : 2);
    const std::optional<double> number = field_number(number_text);
    if (!number) return conversion_failure(number_text);
    QString text = QStringLiteral("設定系統指標[ #") + e[1] + kComma + item.mid(one_digit ? 2 : 3, kNameLength);
    const QString first = QStringLiteral(" , 參數1: ") + e[3];
    if (*number == 2) {
        text += first + QStringLiteral(" , 參數2: ") + e[4] + QStringLiteral(" , 參數3: ") + e[5];
    } else if (*number == 3 || *number == 4) {
        text += QStringLiteral(" , 指標1: ") + e[3] + QStringLiteral(" , 指標2: ") + e[4];
    } else if (*number == 7) {
        text += first + QStringLiteral(" , 參數2: ") + e[4];
    } else if (*number != 8) {
        text += first;
    }
    return text + QStringLiteral(" ]");
}

QString bar_colour_display(const SlashParts& e) {
    if (e[2] == u"1") {
        return QStringLiteral("K線顏色( 棒身 ") + e[1] + QStringLiteral(" , 加框 ") + e[3] + QStringLiteral(" , 影線 ") + e[4] +
               kClose;
    }
    return QStringLiteral("K線顏色( 棒身 ") + e[1] + QStringLiteral(" , 影線 ") + e[4] + kClose;
}

QString show_row_display(const SlashParts& arg) {
    const QString window = pane_name(arg[1]);
    // Free text is marked so that it cannot be taken for a variable's name.
    constexpr int kFreeTextFrom = 4;
    constexpr int kFreeTextShown = 20;
    const QString shown = arg[5].startsWith(u"U@U") ? field(arg[5], kFreeTextFrom, kFreeTextShown) : arg[5];
    return QStringLiteral("顯示橫排資訊[ ") + window + QStringLiteral(" , #") + arg[2] + QStringLiteral(" , 名稱: ") +
           arg[3] + QStringLiteral(" , X軸: ") + arg[4] + kComma + shown + QStringLiteral(" , 顏色: ") + arg[6] +
           (is_yes(arg[7]) ? QStringLiteral(" , 最後") : QString()) + QStringLiteral(" ]");
}

QString price_marker_display(const SlashParts& arg) {
    static const char16_t* const kStyles[] = {u"實線 , ",         u"破折線 , ", u"點線 , ",   u"破折-點線 , ",
                                              u"破折-點-點線 , ", u"透明線 , ", u"內實線 , "};
    const bool drawn = is_yes(arg[2]);
    QString style;
    if (drawn) {
        for (int i = 0; i < 7; ++i) {
            if (arg[1] == QString::number(i)) style = QString::fromUtf16(kStyles[i]);
        }
    }
    return QStringLiteral("標價線( 價位:") + arg[5] + kComma +
           (drawn ? QStringLiteral("畫線 , ") : QStringLiteral("不畫線 , ")) +
           (is_yes(arg[3]) ? QStringLiteral("標價 , ") : QStringLiteral("不標價 , ")) + style +
           QStringLiteral("顏色:") + arg[4] + kClose;
}

// The entries of a statement that hold a value (a drawing's position, size or angle, an action's
// price or lots), and the one that holds its text, when it has one: a numeric variable among them
// shows by its current caption.
struct DrawingValues {
    int16_t code;
    int values[6];  // entry 0, never a value, ends the list
    int text = 0;
};

const DrawingValues kDrawingValues[] = {
    {fn::DrawLine, {1, 2, 4, 5}},
    {fn::DrawRectangle, {1, 2, 3, 4}},
    {fn::DrawStepLine, {1, 2}},
    {fn::DrawCircle, {1, 2, 3, 5, 6}},
    {fn::DrawEllipse, {1, 2, 3, 5, 6, 7}},
    {fn::DrawText, {1, 2}, 6},
    {fn::DrawBarLine, {1, 2}},
    {fn::ShowInfo, {1}, 6},
    {fn::ShowRow, {4, 5}},
    {fn::PriceMarker, {5}},
    {fn::Trigger, {2, 3, 4}},
    {fn::Order, {2, 4}},
    {fn::PositionChange, {1, 3, 4}},
    {fn::WavePoint, {2, 3}},
};

}  // namespace

SlashParts shown_entries(int code, const RenderCall& call) {
    SlashParts a = call.slash_parts;
    for (const DrawingValues& row : kDrawingValues) {
        if (row.code != code) continue;
        for (int n : row.values) {
            if (n > 0) a[std::size_t(n)] = call.letter_variable_text(a[std::size_t(n)]);
        }
        if (QString& text = a[std::size_t(row.text)]; row.text > 0 && text.startsWith(u'&'))
            text = u'&' + call.letter_variable_text(text.mid(1));
    }
    return a;
}

Result<QString> display_text(int code, const RenderCall& call) {
    const SlashParts a = shown_entries(code, call);
    const Drawing d{a};
    switch (code) {
    case fn::DrawLine: return drawn_line_display(d);
    case fn::DrawRectangle: return rectangle_display(d);
    case fn::DrawStepLine: return step_line_display(d);
    case fn::DrawCircle: return circle_display(d);
    case fn::DrawEllipse: return ellipse_display(d);
    case fn::DrawText: return drawn_text_display(d);
    case fn::DrawBarLine: return bar_line_display(a);
    case fn::ShowInfo: return info_display(a);
    case fn::SystemIndicator: return system_indicator_display(a);
    case fn::BarColour: return bar_colour_display(a);
    case fn::ShowRow: return show_row_display(a);
    case fn::PriceMarker: return price_marker_display(a);
    default: return QString();
    }
}

}  // namespace kavo::render
