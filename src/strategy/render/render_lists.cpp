// The "/" lists: each decoded once and taken into the call's entries, then shown by its code. The
// files, the text functions, the actions, the open position, the signals, the history quotes,
// Debug, the trigger, the messages and orders, the imported values, the position changes, the
// handler blocks and the wave points are shown here; the drawings and displays in
// render_displays.cpp.

#include "strategy/program/payload_statements.h"
#include "strategy/render/render_parts.h"

namespace kavo::render {

namespace {

constexpr int kPickedItemLength = 10;

Result<QString> file_list_text(int code, const RenderCall& call) {
    const SlashParts& e = call.slash_parts;
    const QString& path = e[2];
    if (code == fn::WriteFile) {
        // Only a picked variable, marked "&", is a variable: typed data is written as typed.
        const QString shown = e[1].startsWith(u'&') ? call.letter_variable_text(e[1].mid(1)).left(kPickedItemLength) : e[1];
        return QStringLiteral("寫入檔案( ") + path + kComma + shown + kClose;
    }
    return QStringLiteral("檔案讀出( ") + path + kComma + call.letter_variable_text(e[1]) + kClose;
}

Result<QString> find_data_list_text(const RenderCall& call) {
    const SlashParts& e = call.slash_parts;
    return QStringLiteral("尋找資料( ") + e[3] + QStringLiteral(" , 第") + call.letter_variable_text(e[1]) + QStringLiteral("筆 , ") +
           picked_item_text(e[2], kPickedItemLength) + kClose;
}

// Entry 1 is the text variable's palette button.
Result<QString> text_function_list_text(int code, const RenderCall& call) {
    const SlashParts& e = call.slash_parts;
    Result<int> button = integer_field(e[1]);
    if (!button) return button.failure();
    Result<QString> caption = call.button_caption(*button);
    if (!caption) return caption;
    switch (code) {
    case fn::Left: return QStringLiteral("Left( ") + *caption + kComma + e[2] + kClose;
    case fn::Right: return QStringLiteral("Right( ") + *caption + kComma + e[2] + kClose;
    case fn::Mid: return QStringLiteral("Mid( ") + *caption + kComma + e[2] + kComma + e[3] + kClose;
    default: {
        constexpr int kSoughtNameLength = 10;
        return QStringLiteral("Instr( ") + *caption + kComma + e[2] + kComma + picked_item_text(e[3], kSoughtNameLength) +
               kClose;
    }
    }
}

// Entry 1 is the option's leading character and its caption; the counted options hold "第", a
// run of blanks and the label, of which only the label is shown after the occurrence.
Result<QString> position_list_text(const RenderCall& call) {
    const SlashParts& e = call.slash_parts;
    const QString& item = e[1];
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
    if (!counted) return QStringLiteral("目前部位( ") + item.mid(1, 8) + kClose;
    constexpr int kShortCaption = 36;
    const int start = item.size() < kShortCaption ? 21 : 32;
    return QStringLiteral("目前部位( 第 ") + call.letter_variable_text(e[2]) + item.mid(start, lead == u"B" ? 15 : 10) +
           kClose;
}

// Entry 1 is "<n>.<signal>".
QString signal_list_text(const RenderCall& call) {
    const SlashParts& e = call.slash_parts;
    const QString& quantity = e[2];
    QString text = QStringLiteral("操作訊號( ") + field(e[1], 3, 6);
    if (quantity == u"全數") text += QStringLiteral(" , 全數 , ");
    else text += kComma + call.letter_variable_text(quantity) + QStringLiteral("口 , ");
    return text + call.letter_variable_text(e[3]) + kClose;
}

// Entry 4 is "<n>.<item>"; this code carries no name for a declared offset.
QString history_quote_list_text(const SlashParts& e) {
    const QString prefix = period_prefix(bar_offset_text(e[1]), period_name(e[2]));
    return prefix + e[3] + u'_' + field(e[4], 3, 5);
}

// A picked item carries "&"; it names a declared variable, which shows with "#", a numeric
// variable by its letter, which shows by its current caption, or a text variable, which shows as
// it is.
QString debug_list_text(const RenderCall& call) {
    const SlashParts& e = call.slash_parts;
    QString item = e[2];
    if (item.startsWith(u'&')) {
        item = field(item, 2, 10);
        if (call.is_declared(item.trimmed())) item += u'#';
        else item = call.letter_variable_text(item);
    }
    return QStringLiteral("Debug( ") + e[1] + kComma + item + kClose;
}

QString trigger_list_text(const SlashParts& arg) {
    QString text = QStringLiteral("條件觸發[ ");
    if (arg[1] == u"0") return text + arg[2] + arg[3] + arg[4] + QStringLiteral("點 ]");
    if (arg[1] == u"1") return text + QStringLiteral("成交價位一度") + arg[2] + arg[3] + QStringLiteral("點 ]");
    if (arg[1] == u"2") {
        return text + QStringLiteral("自") + arg[2] + QStringLiteral("根K線") + arg[3] + arg[4] + QStringLiteral("點 ]");
    }
    if (arg[1] == u"3") {
        return text + QStringLiteral("成交價位一度") + arg[2] + QStringLiteral("均線") + arg[3] + QStringLiteral(" ]");
    }
    return text;
}

QString order_list_text(const SlashParts& arg) {
    const QString price = is_yes(arg[3]) ? QStringLiteral("市價") : arg[2];
    return QStringLiteral("下單[ ") + arg[1] + QStringLiteral(" , 操作價位:") + price + QStringLiteral(" , 最終部位:") +
           arg[4] + (is_yes(arg[5]) ? QStringLiteral(" , 當沖") : QString()) + QStringLiteral(" ]");
}

// Entry 2 is "<n>.<kind>".
QString day_quote_list_text(const SlashParts& arg) {
    const QString prefix = period_prefix(bar_offset_text(arg[1]), QStringLiteral("日"));
    const QString kind = field(arg[2], 3, 5);
    // The prefix of a past day already ends with "_", so such a day shows two of them.
    return (prefix.isEmpty() ? QStringLiteral("日") : prefix) + u'_' + kind;
}

QString imported_list_text(const SlashParts& arg) {
    QString position;
    if (const std::optional<double> days = field_number(arg[1])) {
        if (*days != 0) position = QStringLiteral("前") + arg[1] + u'_';
    } else if (arg[1].startsWith(u'#')) {
        position = QStringLiteral("前") + field(arg[1], 2, 20) + QStringLiteral("#_");
    } else {
        position = QStringLiteral("前V") + arg[1] + u'_';
    }
    // "|" cannot stand in a stored token.
    QString topic = arg[2];
    topic.replace(u'=', u'|');
    return QStringLiteral("引入資訊( ") + position + topic + kComma + arg[3] + kComma + arg[4] + kClose;
}

Result<QString> position_change_list_text(const SlashParts& arg) {
    static const char16_t* const kKinds[] = {u"多單建倉( 代號", u"空單建倉( 代號", u"多單加碼( 代號",
                                             u"空單加碼( 代號", u"多單平倉( 代號", u"空單平倉( 代號"};
    const QString kind_field = field(arg[2], 1, 1);
    const std::optional<double> kind = field_number(kind_field);
    if (!kind) return conversion_failure(kind_field);
    // The runner takes a change without its command-file and sound entries as one that writes and
    // plays nothing; so does its text. An entry that is there must be a number.
    const std::optional<double> command = arg[7].isEmpty() ? 0.0 : field_number(arg[7]);
    if (!command) return conversion_failure(arg[7]);
    const std::optional<double> sound = arg[9].isEmpty() ? 0.0 : field_number(arg[9]);
    if (!sound) return conversion_failure(arg[9]);

    QString text;
    if (*kind >= 1 && *kind <= 6 && *kind == int(*kind)) text = QString::fromUtf16(kKinds[int(*kind) - 1]);
    text += arg[1] + kComma + arg[3] + QStringLiteral("口 , 價位:") + arg[4] + kComma + arg[5] +
            QStringLiteral(" , 顏色:") + arg[6] + kComma;
    text += *command == 1 ? arg[8] : QStringLiteral("不輸出命令檔");
    if (*sound == 1) text += kComma + arg[10];
    return text + kClose;
}

// Entry 4 is "<n>.<item>", entry 5 the period letter.
QString wave_point_list_text(const SlashParts& arg) {
    return period_name(arg[5]) + QStringLiteral("_前") + arg[2] + u'波' + arg[1] + kOpen + arg[3] + kComma +
           field(arg[4], 3, 5) + kClose;
}

}  // namespace

Result<QString> render_slash_args(int code, RenderCall& call) {
    const Result<payload::SlashArgs> p = payload::decode_slash_args(call.token());
    if (!p) return p.failure();
    if (Result<int> arguments = call.take_list(p->arguments); !arguments) return arguments.failure();
    const SlashParts& e = call.slash_parts;
    switch (code) {
    case fn::WriteFile:
    case fn::ReadFile:
        return file_list_text(code, call);
    case fn::FindData:
        return find_data_list_text(call);
    case fn::Left:
    case fn::Right:
    case fn::Mid:
    case fn::Instr:
        return text_function_list_text(code, call);
    case fn::HotKey:
        return QStringLiteral("輸出熱鍵( ") + (e[1] == u"無" ? QString() : e[1] + QStringLiteral(" + ")) + e[2] + kClose;
    case fn::BarCounter: {
        const QString slot = call.letter_variable_text(e[3]);
        if (e[4] == u"1") return QStringLiteral("單K計數器( 目前K線 , ") + slot + kClose;
        return QStringLiteral("單K計數器( ") + call.letter_variable_text(e[1]) + kComma +
               call.letter_variable_text(e[2]) + kComma + slot + kClose;
    }
    case fn::BarIndex:
        if (e[3] == u"1") return QStringLiteral("K線序號( 目前K線 )");
        return QStringLiteral("K線序號( ") + call.letter_variable_text(e[1]) + kComma +
               call.letter_variable_text(e[2]) + kClose;
    case fn::Position:
        return position_list_text(call);
    case fn::WriteTextFile: {
        // A picked numeric variable shows by its caption.
        const QString item = e[1].startsWith(u'&') ? u'&' + call.letter_variable_text(e[1].mid(1)) : e[1];
        return QStringLiteral("輸出文字檔( ") + e[2] + kComma + picked_item_text(item, kPickedItemLength) + kClose;
    }
    case fn::Signal:
        return signal_list_text(call);
    case fn::HistoryQuote:
        return history_quote_list_text(e);
    case fn::Debug:
        return debug_list_text(call);
    case fn::Trigger:
        return trigger_list_text(shown_entries(code, call));
    case fn::SendSms:
        return QStringLiteral("發送簡訊[ ") + e[1] + kComma + e[2] + kComma + e[3] + QStringLiteral(" ]");
    case fn::Order:
        return order_list_text(shown_entries(code, call));
    case fn::DayQuote:
        return day_quote_list_text(e);
    case fn::Imported:
        return imported_list_text(e);
    case fn::PositionChange:
        return position_change_list_text(shown_entries(code, call));
    case fn::BlockStart:
        return QStringLiteral("處理") + e[1] + QStringLiteral(" { ") + e[2];
    case fn::WavePoint:
        return wave_point_list_text(shown_entries(code, call));
    default:
        return display_text(code, call);
    }
}

}  // namespace kavo::render
