// Bar values, chart displays, the text literal and the string functions, the actions, the array
// cell and the open position.

#include "strategy/program/payload_codec.h"
#include "strategy/program/token_payload.h"
#include "strategy/render/render_parts.h"

namespace kavo::render {

namespace {

// Characters read from position 4 before the payload is split at "/". Whatever lies beyond the
// limit never reaches the entries.
constexpr int kLongList = 200;
constexpr int kShortList = 100;

// A fixed field between its head and tail literals.
struct FieldLayout {
    int code;
    int first;
    int width;
    // Head and tail must end in a zero character, as string literals do, because
    // QString::fromUtf16 is called on them without a length.
    const char16_t* head;
    const char16_t* tail;
};

// A code listed here is answered before the switch in render_codes_216_245, so a case for it there
// would never run. These fields are shown as stored, with no conversion that could fail. The first
// match wins, so keep one row per code.
constexpr FieldLayout kFieldLayouts[] = {
    {fn::DataCount, 4, 80, u"資料數( ", u" )"},
    {fn::Text, 5, 100, u"'", u"'"},
    {fn::Space, 4, 10, u"Space( ", u" )"},
    {fn::Cstr, 4, 10, u"Cstr( ", u" )"},
    {fn::Cnum, 4, 10, u"Cnum( ", u" )"},
    {fn::Delay, 4, 10, u"時間延遲( ", u" )"},
    {fn::BackgroundColour, 4, 20, u"背景顏色( ", u" )"},
};

// Gives a pointer into the static table, which stays valid, or null when the code has no fixed
// layout and the caller must go on to its switch.
const FieldLayout* field_layout(int code) {
    for (const FieldLayout& layout : kFieldLayouts) {
        if (layout.code == code) return &layout;
    }
    return nullptr;
}

// The switch in render_codes_216_245 lists the same five codes. A new bar value has to be added in
// both places, or it is shown as a prefix with nothing behind it or does not get here.
QString bar_value_literal(int code) {
    switch (code) {
    case fn::BarDate: return QStringLiteral("K線日期");
    case fn::BarTime: return QStringLiteral("K線時間");
    case fn::LowerShadow: return QStringLiteral("下影線");
    case fn::UpperShadow: return QStringLiteral("上影線");
    case fn::Body: return QStringLiteral("實體K線");
    default: return {};
    }
}



Result<QString> text_variable_function(int code, RenderCall& call) {
    const QStringView token = call.token();
    // These two hold a bare three-character number at position 4 instead of a list joined by "/",
    // so they are finished before the split. The number is looked up for the variable's present
    // caption.
    if (code == fn::Len || code == fn::Trim) {
        Result<int> number = integer_field(field(token, 4, 3));
        if (!number) return number.failure();
        Result<QString> caption = call.text_variable_caption(*number);
        if (!caption) return caption;
        return (code == fn::Len ? QStringLiteral("Len( ") : QStringLiteral("Trim( ")) + *caption + kClose;
    }
    if (Result<int> split = call.split_at_slash(field(token, 4, kLongList)); !split) return split.failure();
    const auto& e = call.slash_parts;
    // All four remaining functions keep their variable in entry 1, so the caption is resolved
    // once, ahead of the switch, and a bad number fails each of them alike.
    Result<int> button = integer_field(e[1]);
    if (!button) return button.failure();
    Result<QString> caption = call.button_caption(*button);
    if (!caption) return caption;
    switch (code) {
    case fn::Left: return QStringLiteral("Left( ") + *caption + kComma + e[2] + kClose;
    case fn::Right: return QStringLiteral("Right( ") + *caption + kComma + e[2] + kClose;
    case fn::Mid: return QStringLiteral("Mid( ") + *caption + kComma + e[2] + kComma + e[3] + kClose;
    // Stands for Instr: Len and Trim have returned above, and the dispatcher sends no other code
    // here. Its sought text in entry 3 is a picked item, not plain text as in the other functions.
    default: {
        constexpr int kSoughtNameLength = 10;
        return QStringLiteral("Instr( ") + *caption + kComma + e[2] + kComma + picked_item_text(e[3], kSoughtNameLength) +
               kClose;
    }
    }
}


// Answers only for flags that are exactly "0" or "1". Two zeros, or one flag that is empty, add
// nothing to the text.
QString font_style_text(const QString& bold, const QString& italic) {
    if (bold == u"1" && italic == u"0") return QStringLiteral(" , 粗體");
    if (bold == u"0" && italic == u"1") return QStringLiteral(" , 斜體");
    if (bold == u"1" && italic == u"1") return QStringLiteral(" , 粗斜體");
    return {};
}

// A flag the token lacks is off, as the runner reads it; one that is there must be a number.
Result<bool> is_number_one(const QString& entry) {
    if (entry.isEmpty()) return false;
    const std::optional<double> value = field_number(entry);
    if (!value) return conversion_failure(entry);
    return *value == 1.0;
}

Result<QString> bar_line_text(const std::array<QString, kMaxSlashParts + 1>& e) {
    // Both flags are read before any text is built, so a malformed one fails the drawing even if
    // the other is off. Entries 7 and 8 appear only when entry 6 is on.
    Result<bool> solid = is_number_one(e[3]);
    if (!solid) return solid.failure();
    Result<bool> shown = is_number_one(e[6]);
    if (!shown) return shown.failure();
    return QStringLiteral("柱狀線[ ") + e[1] + kComma + e[2] + (*solid ? QStringLiteral(" , 實心") : QStringLiteral(" , 空心")) +
           kComma + pane_name(e[5]) + (*shown ? QStringLiteral(" , #") + e[7] + kComma + e[8] : QString()) +
           QStringLiteral(" , 顏色: ") + e[4] + QStringLiteral(" ]");
}

QString info_text(const std::array<QString, kMaxSlashParts + 1>& e) {
    constexpr int kPickedNameLength = 100;
    // Left is the fallback: "2" means right, "1" centre, and any other value, empty included,
    // keeps left.
    QString align = QStringLiteral(" , 靠左");
    if (e[10] == u"2") align = QStringLiteral(" , 靠右");
    else if (e[10] == u"1") align = QStringLiteral(" , 置中");
    return QStringLiteral("顯示資訊[ ") + picked_item_text(e[6], kPickedNameLength) + QStringLiteral(" , 序號: ") + e[1] +
           QStringLiteral(" , 大小: ") + e[3] + font_style_text(e[4], e[5]) + QStringLiteral(" , 文字色: ") + e[8] +
           QStringLiteral(" , 背景色: ") + e[9] + align + QStringLiteral(" , 字型: ") + e[7] +
           (e[11] == u"1" ? QStringLiteral(" , 最後") : QString()) + QStringLiteral(" ]");
}

// Entry 2 reads "<number>.<name>", the number of one or two digits.
Result<QString> system_indicator_text(const std::array<QString, kMaxSlashParts + 1>& e) {
    constexpr int kNameLength = 10;
    const QString& item = e[2];
    // The position of the dot tells the length of the number. "7.ABC" has it at index 1, giving
    // "7" and a name from index 2; "12.ABC" gives "12" and a name from index 3. mid() counts from
    // 0, whereas field() counts from 1.
    const bool one_digit = item.mid(1, 1) == u".";
    const QString number_text = item.left(one_digit ? 1 : 2);
    const std::optional<double> number = field_number(number_text);
    if (!number) return conversion_failure(number_text);
    QString text = QStringLiteral("設定系統指標[ #") + e[1] + kComma + item.mid(one_digit ? 2 : 3, kNameLength);
    const QString first = QStringLiteral(" , 參數1: ") + e[3];
    // The number decides which entries are shown: 2 takes three parameters, 3 and 4 take two
    // indicators, 7 takes two parameters and 8 takes none. Every other number shows entry 3 alone.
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

// Array, cell and value are converted in that order and the first failure is returned, so the text
// is put together only when all three are good.
Result<QString> array_cell_text(QStringView token) {
    const Result<payload::ArrayRangeValue> p = payload::decode_array_range_value(token);
    if (!p) return p.failure();
    const std::optional<QString> array = whole_number_text(p->array);
    if (!array) return conversion_failure(p->array);
    Result<QString> cell = number_field_text(p->first);
    if (!cell) return cell;
    Result<QString> value = value_field_text(p->value);
    if (!value) return value;
    return QStringLiteral("陣列單格填值( 陣列") + *array + QStringLiteral(" , #") + *cell + QStringLiteral(" , 填入 ") + *value +
           kClose;
}

// Entry 1 is the option's leading character and its caption; the counted options hold "第", a
// run of blanks and the label, of which only the label is shown after the occurrence.
Result<QString> position_text(const std::array<QString, kMaxSlashParts + 1>& e) {
    const QString& item = e[1];
    // The leading character sorts the item. "A" and numbers below 4 are options without a count;
    // "B" and numbers from 4 up are counted. Anything else is taken as a variable if the item ends
    // with "#", and is a failure if not.
    const QString lead = item.left(1);
    // The runner also takes the option from a declared variable.
    if (item.endsWith(u'#') && lead != u"A" && lead != u"B" && !field_number(lead)) {
        return QStringLiteral("目前部位( ") + item + kComma + e[2] + kClose;
    }
    bool counted = lead == u"B";
    if (!counted && lead != u"A") {
        const std::optional<double> digit = field_number(lead);
        if (!digit) return conversion_failure(lead);
        counted = *digit >= 4;
    }
    // Skips the leading character and shows at most eight characters of the caption. Entry 2 is
    // left out, since these options have no occurrence.
    if (!counted) return QStringLiteral("目前部位( ") + item.mid(1, 8) + kClose;
    constexpr int kShortCaption = 36;
    // The label starts at index 21 in an item shorter than 36 characters and at 32 in a longer
    // one. An item of 30 characters led by "5" shows indexes 21 to 29, where it ends before the
    // ten characters are used up. With "B" up to 15 are taken.
    const int start = item.size() < kShortCaption ? 21 : 32;
    return QStringLiteral("目前部位( 第 ") + e[2] + item.mid(start, lead == u"B" ? 15 : 10) + kClose;
}

Result<QString> list_text(int code, RenderCall& call) {
    // Only the bar line and the text file use the short limit.
    const int length = code == fn::DrawBarLine || code == fn::WriteTextFile ? kShortList : kLongList;
    if (Result<int> split = call.split_at_slash(field(call.token(), 4, length)); !split) return split.failure();
    const auto& e = call.slash_parts;
    switch (code) {
    case fn::DrawBarLine:
        return bar_line_text(e);
    case fn::ShowInfo:
        return info_text(e);
    case fn::SystemIndicator:
        return system_indicator_text(e);
    case fn::HotKey:
        // "無" stands for no modifier key and drops the plus sign with it: "無" and "F5" show F5
        // alone, "Ctrl" and "F5" show Ctrl + F5.
        return QStringLiteral("輸出熱鍵( ") + (e[1] == u"無" ? QString() : e[1] + QStringLiteral(" + ")) + e[2] + kClose;
    case fn::BarCounter:
        // With the flag set, the current bar takes the place of entries 1 and 2, which are then
        // not shown. Entry 3 appears in both forms.
        if (e[4] == u"1") return QStringLiteral("單K計數器( 目前K線 , ") + e[3] + kClose;
        return QStringLiteral("單K計數器( ") + e[1] + kComma + e[2] + kComma + e[3] + kClose;
    case fn::BarIndex:
        if (e[3] == u"1") return QStringLiteral("K線序號( 目前K線 )");
        return QStringLiteral("K線序號( ") + e[1] + kComma + e[2] + kClose;
    case fn::Position:
        return position_text(e);
    case fn::BarColour:
        // The border colour in entry 3 is shown only when the flag in entry 2 is "1"; the shadow
        // colour stays in entry 4 either way.
        if (e[2] == u"1") {
            return QStringLiteral("K線顏色( 棒身 ") + e[1] + QStringLiteral(" , 加框 ") + e[3] + QStringLiteral(" , 影線 ") +
                   e[4] + kClose;
        }
        return QStringLiteral("K線顏色( 棒身 ") + e[1] + QStringLiteral(" , 影線 ") + e[4] + kClose;
    case fn::WriteTextFile: {
        constexpr int kPickedNameLength = 10;
        return QStringLiteral("輸出文字檔( ") + e[2] + kComma + picked_item_text(e[1], kPickedNameLength) + kClose;
    }
    default:
        return QString();
    }
}

}  // namespace

Result<QString> render_codes_216_245(int code, RenderCall& call) {
    const QStringView token = call.token();
    // The table is asked first, because the fallback at the end would split these payloads at "/",
    // and a text literal may contain one.
    if (const FieldLayout* layout = field_layout(code)) {
        return QString::fromUtf16(layout->head) + field(token, layout->first, layout->width) +
               QString::fromUtf16(layout->tail);
    }
    switch (code) {
    case fn::BarDate:
    case fn::BarTime:
    case fn::LowerShadow:
    case fn::UpperShadow:
    case fn::Body: {
        Result<QString> prefix = call.bar_prefix(token, NameSource::Trailing);
        if (!prefix) return prefix;
        return *prefix + bar_value_literal(code);
    }
    case fn::Len:
    case fn::Left:
    case fn::Right:
    case fn::Mid:
    case fn::Instr:
    case fn::Trim:
        return text_variable_function(code, call);
    case fn::ProgramIndicator:
        // The slot is a single character, so the name follows directly at position 5 with no
        // separator.
        return QStringLiteral("自訂技術指標[ #") + field(token, 4, 1) + kComma + field(token, 5, 10) + QStringLiteral(" ]");
    case fn::LastBar:
        return QStringLiteral("最後K線");
    case fn::SetArrayCell:
        return array_cell_text(token);
    default:
        // Takes every code not handled above. It splits the payload first and then gives an empty
        // text for a code it does not know.
        return list_text(code, call);
    }
}

}  // namespace kavo::render
