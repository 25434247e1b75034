/*
 * Turns stored tokens into the text shown for them, choosing one of three routes by code. Codes
 * whose payload is joined by "/" are split into call.slash_parts, and a builder then reads its
 * entries from there by index, counting from 1. Variable codes show the present caption of their
 * button, and the rest read fixed positions of the token or return a fixed text. The split has to
 * come before any builder, since the builders take the shared entries as they find them. Failed
 * splits, captions and conversions are passed up as failures, while an unknown code gives an empty
 * text.
 */
#include "strategy/program/token_payload.h"
#include "strategy/render/render_parts.h"

namespace kavo::render {

namespace {


// Reads the payload from position 4 and leaves its entries in call.slash_parts. The number of
// parts is dropped and only success or failure is handed on.
Status split_payload(RenderCall& call, int length) {
    Result<int> split = call.split_at_slash(field(call.token(), 4, length));
    if (!split) return split.failure();
    return {};
}

bool is_yes(const QString& flag) { return flag == u"1"; }

QString show_row_text(const RenderCall& call) {
    const auto& arg = call.slash_parts;
    const QString window = pane_name(arg[1]);
    // Free text is marked so that it cannot be taken for a variable's name.
    const QString shown = arg[5].startsWith(u"U@U") ? field(arg[5], 4, 20) : arg[5];
    // The marker is cut off the free text before it is shown. field() counts from 1, so "U@Uabc"
    // read from position 4 gives "abc", with at most 20 characters kept.
    return QStringLiteral("顯示橫排資訊[ ") + window + QStringLiteral(" , #") + arg[2] + QStringLiteral(" , 名稱: ") +
           arg[3] + QStringLiteral(" , X軸: ") + arg[4] + kComma + shown + QStringLiteral(" , 顏色: ") + arg[6] +
           (is_yes(arg[7]) ? QStringLiteral(" , 最後") : QString()) + QStringLiteral(" ]");
}

QString trigger_text(const RenderCall& call) {
    const auto& arg = call.slash_parts;
    QString text = QStringLiteral("條件觸發[ ");
    // Entry 1 picks the wording and with it how many entries are used: forms "0" and "2" read
    // entries 2 to 4, forms "1" and "3" only 2 and 3. The last one ends without 點.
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

QString order_text(const RenderCall& call) {
    const auto& arg = call.slash_parts;
    // The market flag wins over the stored price, so entry 2 is not shown when entry 3 is "1".
    const QString price = is_yes(arg[3]) ? QStringLiteral("市價") : arg[2];
    return QStringLiteral("下單[ ") + arg[1] + QStringLiteral(" , 操作價位:") + price + QStringLiteral(" , 最終部位:") +
           arg[4] + (is_yes(arg[5]) ? QStringLiteral(" , 當沖") : QString()) + QStringLiteral(" ]");
}

QString day_quote_text(const RenderCall& call) {
    const QString prefix = period_prefix(bar_offset_text(call.slash_parts[1]), QStringLiteral("日"));
    const QString kind = field(call.slash_parts[2], 3, 5);
    // The prefix of a past day already ends with "_", so such a day shows two of them.
    return (prefix.isEmpty() ? QStringLiteral("日") : prefix) + u'_' + kind;
}

QString imported_text(const RenderCall& call) {
    const auto& arg = call.slash_parts;
    QString position;
    // The offset comes in three forms. "3" gives 前3_ and a zero gives nothing; "#abc" gives
    // 前abc#_, with the mark moved behind the name; other text such as "A" is a variable and gives
    // 前VA_.
    if (const std::optional<double> days = field_number(arg[1])) {
        if (*days != 0) position = QStringLiteral("前") + arg[1] + u'_';
    } else if (arg[1].startsWith(u'#')) {
        position = QStringLiteral("前") + field(arg[1], 2, 20) + QStringLiteral("#_");
    } else {
        position = QStringLiteral("前V") + arg[1] + u'_';
    }
    // "|" cannot stand in a stored token.
    QString topic = arg[2];
    // Every "=" in the topic is turned back, so a topic cannot show an equals sign of its own.
    topic.replace(u'=', u'|');
    return QStringLiteral("引入資訊( ") + position + topic + kComma + arg[3] + kComma + arg[4] + kClose;
}

QString drawn_line_text(QStringView token) {
    QString place = bar_offset_text(field(token, 4, 1));
    // 前V# is only a placeholder for a declared series, so it is replaced by the name held in the
    // token, followed by "#".
    if (place == u"前V#") place = QStringLiteral("前") + bar_series_name(token).toString() + u'#';
    const QString letter = field(token, 5, 1);
    // The size is checked first because letter[0] may not be read from an empty string. A digit is
    // a line number and stays as it is, while "C" is a variable and becomes "VC".
    const bool digit = letter.size() == 1 && letter[0] >= u'0' && letter[0] <= u'9';
    const QString line = digit ? letter : QStringLiteral("V") + letter;
    const QString text = QStringLiteral("技術線( ") + line + kClose;
    // A single space as the place means there is no offset to show, so the line stands without a
    // prefix or "_".
    return place == u" " ? text : place + u'_' + text;
}

QString price_marker_text(const RenderCall& call) {
    static const char16_t* const kStyles[] = {u"實線 , ",         u"破折線 , ", u"點線 , ",   u"破折-點線 , ",
                                              u"破折-點-點線 , ", u"透明線 , ", u"內實線 , "};
    const auto& arg = call.slash_parts;
    const bool drawn = is_yes(arg[2]);
    QString style;
    if (drawn) {
        // The bound must match the number of entries in kStyles. The comparison is by text, so "2"
        // finds its style while "02" finds none and leaves the style out. Without a drawn line the
        // style is not looked up at all.
        for (int i = 0; i < 7; ++i) {
            if (arg[1] == QString::number(i)) style = QString::fromUtf16(kStyles[i]);
        }
    }
    return QStringLiteral("標價線( 價位:") + arg[5] + kComma +
           (drawn ? QStringLiteral("畫線 , ") : QStringLiteral("不畫線 , ")) +
           (is_yes(arg[3]) ? QStringLiteral("標價 , ") : QStringLiteral("不標價 , ")) + style +
           QStringLiteral("顏色:") + arg[4] + kClose;
}

Result<QString> position_change_text(const RenderCall& call) {
    static const char16_t* const kKinds[] = {u"多單建倉( 代號", u"空單建倉( 代號", u"多單加碼( 代號",
                                             u"空單加碼( 代號", u"多單平倉( 代號", u"空單平倉( 代號"};
    const auto& arg = call.slash_parts;
    // Only the first character of entry 2 tells the kind; the rest of that entry is not used.
    const QString kind_field = field(arg[2], 1, 1);
    const std::optional<double> kind = field_number(kind_field);
    if (!kind) return conversion_failure(kind_field);
    // The runner takes a change without its command-file and sound parts as one that writes and
    // plays nothing; so does its text. A part that is there must be a number.
    const std::optional<double> command = arg[7].isEmpty() ? 0.0 : field_number(arg[7]);
    if (!command) return conversion_failure(arg[7]);
    const std::optional<double> sound = arg[9].isEmpty() ? 0.0 : field_number(arg[9]);
    if (!sound) return conversion_failure(arg[9]);

    QString text;
    // The range test keeps the index inside the table: "3" reads kKinds[2], while 0 and 7 to 9 add
    // no heading and the text starts with entry 1. A new kind needs both a table entry and a
    // higher bound.
    if (*kind >= 1 && *kind <= 6 && *kind == int(*kind)) text = QString::fromUtf16(kKinds[int(*kind) - 1]);
    text += arg[1] + kComma + arg[3] + QStringLiteral("口 , 價位:") + arg[4] + kComma + arg[5] +
            QStringLiteral(" , 顏色:") + arg[6] + kComma;
    // The two parts differ when off: a missing command file is said in words, a missing sound adds
    // nothing. Entries 8 and 10 are shown only when the flag before them is 1.
    text += *command == 1 ? arg[8] : QStringLiteral("不輸出命令檔");
    if (*sound == 1) text += kComma + arg[10];
    return text + kClose;
}

QString wave_point_text(const RenderCall& call) {
    // The entries are not shown in stored order: the period in entry 5 leads, then the count in 2
    // and the wave in 1. Entry 4 is shown from its third character on.
    const auto& arg = call.slash_parts;
    return period_name(arg[5]) + QStringLiteral("_前") + arg[2] + u'波' + arg[1] + kOpen + arg[3] + kComma +
           field(arg[4], 3, 5) + kClose;
}

// Relies on the numeric order of the codes: whatever lies between S1 and S10 or between Vm and Vz
// counts as a variable, so no other code may be placed inside these ranges.
bool is_variable_button(int code) { return (code >= fn::S1 && code <= fn::S10) || (code >= fn::Vm && code <= fn::Vz); }

// Payload lengths of the "/"-joined codes.
int slash_payload_length(int code) {
    switch (code) {
    case fn::SendSms:
    case fn::Order:
        return 200;
    case fn::DayQuote:
    case fn::WavePoint:
        return 30;
    case fn::ShowRow:
    case fn::Trigger:
    case fn::Imported:
    case fn::PriceMarker:
    case fn::PositionChange:
    case fn::BlockStart:
    case fn::CurrentProduct:
        return 100;
    default:
        // Zero also means that the code is not joined by "/". render_codes_263_326 sends only
        // codes with a positive length to slash_code_text, so a new case there is never reached
        // without a length here.
        return 0;
    }
}

Result<QString> slash_code_text(int code, RenderCall& call) {
    if (Status split = split_payload(call, slash_payload_length(code)); !split) return split.failure();
    const auto& arg = call.slash_parts;
    switch (code) {
    case fn::ShowRow:
        return show_row_text(call);
    case fn::Trigger:
        return trigger_text(call);
    case fn::SendSms:
        return QStringLiteral("發送簡訊[ ") + arg[1] + kComma + arg[2] + kComma + arg[3] + QStringLiteral(" ]");
    case fn::Order:
        return order_text(call);
    case fn::DayQuote:
        return day_quote_text(call);
    case fn::Imported:
        return imported_text(call);
    case fn::PriceMarker:
        return price_marker_text(call);
    case fn::PositionChange:
        return position_change_text(call);
    case fn::BlockStart:
        return QStringLiteral("處理") + arg[1] + QStringLiteral(" { ") + arg[2];
    case fn::CurrentProduct:
        return QStringLiteral("目前商品 = ") + arg[1];
    case fn::WavePoint:
        return wave_point_text(call);
    // Reached only by a code that has a length above but no case here.
    default:
        return QString();
    }
}

}  // namespace

Result<QString> render_codes_263_326(int code, RenderCall& call) {
    if (slash_payload_length(code) > 0) return slash_code_text(code, call);
    // A variable shows its button's caption, so a renamed one shows its new name.
    if (is_variable_button(code)) return call.button_caption(code);
    const QStringView token = call.token();
    switch (code) {
    case fn::ArrayEma:
        return array_statistic_text(QStringLiteral("陣列EMA"), token);
    case fn::ArrayStdDev:
        return array_statistic_text(QStringLiteral("陣列標準差"), token);
    case fn::Named:
        // The "#" marks a declared variable, as it does in the offsets above.
        return named_variable_field(token).toString() + u'#';
    case fn::SettlementDay:
        return QStringLiteral("結算日");
    case fn::DrawnLine:
        return drawn_line_text(token);
    case fn::Obv: {
        Result<QString> prefix = call.bar_prefix(token, NameSource::Trailing);
        if (!prefix) return prefix;
        return *prefix + QStringLiteral("OBV");
    }
    case fn::BlockEnd:
        return QStringLiteral("}");
    case fn::RangeExtremeDistance:
        return QStringLiteral("區間符合點距");
    case fn::SharedInfo:
        return QStringLiteral("共用資訊( ") + field(token, 4, 100) + kClose;
    case fn::Parameter:
        // The first character at position 4 is shown on its own, and the name of up to ten
        // characters follows at 5.
        return QStringLiteral("策略參數( ") + field(token, 4, 1) + kComma + field(token, 5, 10) + kClose;
    // An unknown code is not a failure here: the caller gets a successful, empty text.
    default:
        return QString();
    }
}

}  // namespace kavo::render
