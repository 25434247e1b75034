// The "/" lists: each decoded once into its code's struct and shown by its list_text. The files,
// the text functions, the actions, the open position, the signals, the history quotes, Debug, the
// trigger, the messages and orders, the imported values, the position changes, the handler blocks
// and the wave points are shown here; the drawings and displays in render_displays.cpp.

#include "strategy/program/payload_items.h"
#include "strategy/program/payload_lists.h"
#include "strategy/program/periods.h"
#include "strategy/render/render_parts.h"

namespace kavo::render {

namespace {

constexpr int kPickedItemLength = 10;

// Only a picked variable, marked "&", is a variable: typed data is written as typed.
Result<QString> list_text(const payload::WriteFile<>& file, const RenderCall& call) {
    return QStringLiteral("寫入檔案( ") + file.path + kComma + call.picked_variable_text(file.item, kPickedItemLength) +
           kClose;
}

Result<QString> list_text(const payload::ReadFile<>& file, const RenderCall& call) {
    return QStringLiteral("檔案讀出( ") + file.path + kComma + call.letter_variable_text(file.record) + kClose;
}

Result<QString> list_text(const payload::FindData<>& find, const RenderCall& call) {
    return QStringLiteral("尋找資料( ") + find.path + QStringLiteral(" , 第") + call.letter_variable_text(find.occurrence) +
           QStringLiteral("筆 , ") + picked_item_text(find.sought, kPickedItemLength) + kClose;
}

// A text function names its text variable by the variable's palette button.
Result<QString> text_function_caption(const QString& button, const RenderCall& call) {
    Result<int> index = integer_field(button);
    if (!index) return index.failure();
    return call.button_caption(*index);
}

Result<QString> list_text(const payload::Left<>& left, const RenderCall& call) {
    Result<QString> caption = text_function_caption(left.variable, call);
    if (!caption) return caption;
    return QStringLiteral("Left( ") + *caption + kComma + left.count + kClose;
}

Result<QString> list_text(const payload::Right<>& right, const RenderCall& call) {
    Result<QString> caption = text_function_caption(right.variable, call);
    if (!caption) return caption;
    return QStringLiteral("Right( ") + *caption + kComma + right.count + kClose;
}

Result<QString> list_text(const payload::Mid<>& mid, const RenderCall& call) {
    Result<QString> caption = text_function_caption(mid.variable, call);
    if (!caption) return caption;
    return QStringLiteral("Mid( ") + *caption + kComma + mid.start + kComma + mid.length + kClose;
}

Result<QString> list_text(const payload::Instr<>& instr, const RenderCall& call) {
    Result<QString> caption = text_function_caption(instr.variable, call);
    if (!caption) return caption;
    constexpr int kSoughtNameLength = 10;
    return QStringLiteral("Instr( ") + *caption + kComma + instr.start + kComma +
           picked_item_text(instr.sought, kSoughtNameLength) + kClose;
}

Result<QString> list_text(const payload::HotKey<>& key, const RenderCall&) {
    return QStringLiteral("輸出熱鍵( ") + (key.modifier == u"無" ? QString() : key.modifier + QStringLiteral(" + ")) +
           key.key_caption + kClose;
}

Result<QString> list_text(const payload::BarCounter<>& counter, const RenderCall& call) {
    const QString slot = call.letter_variable_text(counter.slot);
    if (counter.current_bar == u"1") return QStringLiteral("單K計數器( 目前K線 , ") + slot + kClose;
    return QStringLiteral("單K計數器( ") + call.letter_variable_text(counter.date) + kComma +
           call.letter_variable_text(counter.time) + kComma + slot + kClose;
}

Result<QString> list_text(const payload::BarIndex<>& index, const RenderCall& call) {
    if (index.current_bar == u"1") return QStringLiteral("K線序號( 目前K線 )");
    return QStringLiteral("K線序號( ") + call.letter_variable_text(index.date) + kComma +
           call.letter_variable_text(index.time) + kClose;
}

// The counted items hold "第", a run of blanks and the label, of which only the label is shown
// after the occurrence.
Result<QString> list_text(const payload::Position<>& position, const RenderCall& call) {
    const payload::PositionItem item = payload::decode_position_item(position.item);
    const QString lead = shown_char(item.mark);
    // The runner also takes the item from a declared variable.
    if (item.declared && item.item < 0 && !field_number(lead)) {
        return QStringLiteral("目前部位( ") + position.item + kComma + position.occurrence + kClose;
    }
    bool counted = item.counted();
    if (item.item < 0) {
        const std::optional<double> digit = field_number(lead);
        if (!digit) return conversion_failure(lead);
        counted = *digit >= 4;
    }
    if (!counted) return QStringLiteral("目前部位( ") + item.caption.left(8).toString() + kClose;
    // The label stands after a shorter run of blanks in a short caption; item B's is the longest.
    constexpr int kShortCaption = 35;
    const int label = item.caption.size() < kShortCaption ? 20 : 31;
    constexpr int kItemB = payload::kPositionItems - 1;
    return QStringLiteral("目前部位( 第 ") + call.letter_variable_text(position.occurrence) +
           item.caption.mid(label, item.item == kItemB ? 15 : 10).toString() + kClose;
}

Result<QString> list_text(const payload::WriteTextFile<>& file, const RenderCall& call) {
    // A picked numeric variable shows by its caption.
    return QStringLiteral("輸出文字檔( ") + file.path + kComma + call.picked_variable_text(file.item, kPickedItemLength) +
           kClose;
}

Result<QString> list_text(const payload::Signal<>& signal, const RenderCall& call) {
    QString text = QStringLiteral("操作訊號( ") + payload::decode_numbered_option(signal.action).caption.left(6).toString();
    if (signal.quantity == u"全數") text += QStringLiteral(" , 全數 , ");
    else text += kComma + call.letter_variable_text(signal.quantity) + QStringLiteral("口 , ");
    return text + call.letter_variable_text(signal.price) + kClose;
}

// This code carries no name for a declared offset.
Result<QString> list_text(const payload::HistoryQuote<>& quote, const RenderCall&) {
    const QString prefix = period_prefix(bar_offset_text(quote.days_back), period_name(quote.letter));
    return prefix + quote.time + u'_' + payload::decode_numbered_option(quote.item).caption.left(5).toString();
}

// A picked item names a declared variable, which shows with "#", a numeric variable by its
// letter, which shows by its current caption, or a text variable, which shows as it is.
Result<QString> list_text(const payload::Debug<>& debug, const RenderCall& call) {
    constexpr int kDebugNameLength = 10;
    const payload::PickedItem picked = payload::decode_picked_item(debug.item);
    QString item = debug.item;
    if (picked.picked) {
        item = picked.name.left(kDebugNameLength).toString();
        if (call.is_declared(item.trimmed())) item += u'#';
        else item = call.letter_variable_text(item);
    }
    return QStringLiteral("Debug( ") + debug.label + kComma + item + kClose;
}

Result<QString> list_text(const payload::Trigger<>& trigger, const RenderCall& call) {
    const payload::Trigger<> t = with_value_captions(trigger, call);
    QString text = QStringLiteral("條件觸發[ ");
    if (t.kind == u"0") return text + t.first + t.second + t.third + QStringLiteral("點 ]");
    if (t.kind == u"1") return text + QStringLiteral("成交價位一度") + t.first + t.second + QStringLiteral("點 ]");
    if (t.kind == u"2") {
        return text + QStringLiteral("自") + t.first + QStringLiteral("根K線") + t.second + t.third + QStringLiteral("點 ]");
    }
    if (t.kind == u"3") {
        return text + QStringLiteral("成交價位一度") + t.first + QStringLiteral("均線") + t.second + QStringLiteral(" ]");
    }
    return text;
}

Result<QString> list_text(const payload::SendSms<>& sms, const RenderCall&) {
    return QStringLiteral("發送簡訊[ ") + sms.mobile + kComma + sms.message + kComma + sms.mode + QStringLiteral(" ]");
}

Result<QString> list_text(const payload::Order<>& order, const RenderCall& call) {
    const payload::Order<> o = with_value_captions(order, call);
    const QString price = is_yes(o.market) ? QStringLiteral("市價") : o.price;
    return QStringLiteral("下單[ ") + o.product + QStringLiteral(" , 操作價位:") + price + QStringLiteral(" , 最終部位:") +
           o.final_position + (is_yes(o.day_trade) ? QStringLiteral(" , 當沖") : QString()) + QStringLiteral(" ]");
}

Result<QString> list_text(const payload::DayQuote<>& quote, const RenderCall&) {
    const QString day = QString::fromUtf16(kDayWeekMonth[0].caption);
    const QString prefix = period_prefix(bar_offset_text(quote.days_back), day);
    const QString kind = payload::decode_numbered_option(quote.item).caption.left(5).toString();
    // The prefix of a past day already ends with "_", so such a day shows two of them.
    return (prefix.isEmpty() ? day : prefix) + u'_' + kind;
}

Result<QString> list_text(const payload::Imported<>& imported, const RenderCall&) {
    const QString& bars_back = imported.bars_back;
    QString position;
    if (const std::optional<double> days = field_number(bars_back)) {
        if (*days != 0) position = QStringLiteral("前") + bars_back + u'_';
    } else if (bars_back.startsWith(u'#')) {
        position = QStringLiteral("前") + field(bars_back, 2, 20) + QStringLiteral("#_");
    } else {
        position = QStringLiteral("前V") + bars_back + u'_';
    }
    // "|" cannot stand in a stored token.
    QString topic = imported.topic;
    topic.replace(u'=', u'|');
    return QStringLiteral("引入資訊( ") + position + topic + kComma + imported.item + kComma + imported.caption + kClose;
}

Result<QString> list_text(const payload::PositionChange<>& change, const RenderCall& call) {
    static const char16_t* const kKinds[] = {u"多單建倉( 代號", u"空單建倉( 代號", u"多單加碼( 代號",
                                             u"空單加碼( 代號", u"多單平倉( 代號", u"空單平倉( 代號"};
    const payload::PositionChange<> c = with_value_captions(change, call);
    const QString kind_digit = shown_char(payload::decode_numbered_option(c.action).digit);
    const std::optional<double> kind = field_number(kind_digit);
    if (!kind) return conversion_failure(kind_digit);
    // The runner takes a change without its command-file and sound entries as one that writes and
    // plays nothing; so does its text. An entry that is there must be a number.
    const std::optional<double> command = c.command.isEmpty() ? 0.0 : field_number(c.command);
    if (!command) return conversion_failure(c.command);
    const std::optional<double> sound = c.sound.isEmpty() ? 0.0 : field_number(c.sound);
    if (!sound) return conversion_failure(c.sound);

    QString text;
    if (*kind >= 1 && *kind <= 6 && *kind == int(*kind)) text = QString::fromUtf16(kKinds[int(*kind) - 1]);
    text += c.id + kComma + c.quantity + QStringLiteral("口 , 價位:") + c.price + kComma + c.mark +
            QStringLiteral(" , 顏色:") + c.colour + kComma;
    text += *command == 1 ? c.command_file : QStringLiteral("不輸出命令檔");
    if (*sound == 1) text += kComma + c.sound_file;
    return text + kClose;
}

Result<QString> list_text(const payload::BlockStart<>& block, const RenderCall&) {
    return QStringLiteral("處理") + block.id + QStringLiteral(" { ") + block.caption;
}

Result<QString> list_text(const payload::WavePoint<>& point, const RenderCall& call) {
    const payload::WavePoint<> w = with_value_captions(point, call);
    return period_name(w.letter) + QStringLiteral("_前") + w.wave + u'波' + w.side + kOpen + w.neighbourhood + kComma +
           payload::decode_numbered_option(w.item).caption.left(5).toString() + kClose;
}

}  // namespace

Result<QString> render_slash_args(int code, RenderCall& call) {
    const std::optional<Result<QString>> text =
        payload::with_list_type(code, [&]<class L>(std::type_identity<L>) -> Result<QString> {
            const Result<L> list = payload::decode_list<L>(call.token());
            if (!list) return list.failure();
            if (Status fits = slash_pieces_fit(payload::piece_count(*list)); !fits) return fits.failure();
            return list_text(*list, call);
        });
    return text ? *text : QString();
}

}  // namespace kavo::render
