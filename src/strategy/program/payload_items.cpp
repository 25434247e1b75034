/*
 * Takes apart and builds the short texts inside list arguments without judging their meaning: odd
 * input yields null characters, empty views or -1, not an error. Decoded structs hold views of the
 * caller's text, which must outlive them.
 */
#include "strategy/program/payload_items.h"

namespace kavo::payload {

namespace {
// Indexing a view past its end is invalid, so a text that is too short reads as a null character
// here.
QChar item_char(QStringView text, qsizetype i) { return i < text.size() ? text[i] : QChar(); }
}  // namespace

PickedItem decode_picked_item(QStringView item) {
    PickedItem p;
    p.text = item;
    p.picked = item.startsWith(kPickedMark);
    p.name = p.picked ? item.mid(1) : item;
    p.kind = item_char(p.name, 0);
    p.index = item_char(p.name, 1);
    p.short_text = item.size() == 4;
    return p;
}

QString encode_picked_item(QStringView name) { return kPickedMark + name.toString(); }

PositionItem decode_position_item(QStringView text) {
    PositionItem p;
    p.mark = item_char(text, 0);
    // A null mark has code 0 and matches neither range, leaving item at -1; "B" gives 10 + 1 = 11.
    const char16_t c = p.mark.unicode();
    if (c >= u'0' && c <= u'9') p.item = c - u'0';
    else if (c == u'A' || c == u'B') p.item = 10 + (c - u'A');
    p.caption = text.mid(1);
    p.declared = text.endsWith(u'#');
    return p;
}

QChar position_item_mark(int item) {
    if (item >= 0 && item <= 9) return QChar(u'0' + item);
    if (item >= 10 && item < kPositionItems) return QChar(u'A' + (item - 10));
    return {};
}

QString encode_position_item(int item, QStringView caption) { return position_item_mark(item) + caption.toString(); }

NumberedOption decode_numbered_option(QStringView text) { return {item_char(text, 0), text.mid(2)}; }

QString encode_numbered_option(int number, QStringView caption) {
    return QString::number(number) + u'.' + caption.toString();
}

RowText decode_row_text(QStringView text) {
    if (text.startsWith(kFreeTextMark)) return {true, text.mid(kFreeTextMark.size())};
    return {false, text};
}

QString encode_free_row_text(QStringView text) { return kFreeTextMark.toString() + text.toString(); }

SystemIndicatorItem decode_system_indicator_item(QStringView text) {
    // "1.KD" takes one digit and the name from index 2, "10.DMI" two digits and index 3; the
    // character skipped after two digits is not checked.
    const qsizetype digits = item_char(text, 1) == u'.' ? 1 : 2;
    return {text.left(digits), text.mid(digits + 1)};
}

QString encode_system_indicator_item(int number, QStringView name) {
    return QString::number(number) + u'.' + name.toString();
}

}  // namespace kavo::payload
