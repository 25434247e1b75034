#pragma once
// The small grammars inside some "/"-list arguments (payload_lists.h), one codec each: the item
// picked from a dialog's variable list, the position item of fn::Position, the numbered option of
// a dialog's list ("4.收盤價") and the system-indicator item ("10.DMI"). A codec tells what the
// text holds; what a reader makes of an item that holds something unusual stays the reader's.

#include <QChar>
#include <QString>
#include <QStringView>

namespace kavo::payload {

// An item picked from a dialog's list of variables, as the dialogs store it: "&" and the
// variable's name as the list shows it ("&Va", "&S1$", "&S10$", "&<name>" or "&<name>#" of a
// declared one). Any other text was typed and stands for itself.
struct PickedItem {
    bool picked = false;  // "&" in front
    QStringView text;     // the whole item
    QStringView name;     // after the "&"; the whole item when it was typed
    // The name's first character and the one after it: "V" and a numeric variable's letter, "S"
    // and a text variable's digit. Null where the name is shorter.
    QChar kind, index;
    // Four characters in all, as "&S1$" to "&S9$" are; a text variable of any other length is
    // S10$.
    bool short_text = false;

    bool numeric() const { return picked && kind == u'V'; }
    bool text_variable() const { return picked && kind == u'S'; }
};
inline constexpr QChar kPickedMark = u'&';
PickedItem decode_picked_item(QStringView item);
// The item the dialogs store for a picked name.
QString encode_picked_item(QStringView name);

// What fn::Position reads, as its dialog writes it: the item's mark ("0" to "9", "A", "B")
// and its caption, the items of one entry holding "第", a run of blanks and the rest
// ("4第<31 blanks>次成本價位"); or a declared "<name>#" whose value names the item.
struct PositionItem {
    QChar mark;            // the first character; null for an empty item
    int item = -1;         // 0 to 11 for "0" to "9", "A", "B"; -1 for any other first character
    QStringView caption;   // after the mark
    bool declared = false;  // ends with "#"

    // The items of one entry, whose occurrence argument counts: 4 to 9 and B.
    bool counted() const { return (item >= 4 && item <= 9) || item == 11; }
};
inline constexpr int kPositionItems = 12;
PositionItem decode_position_item(QStringView text);
// The mark of item 0 to 11: "0" to "9", "A", "B".
QChar position_item_mark(int item);
QString encode_position_item(int item, QStringView caption);

// An option picked from a dialog's list, stored as its digit, "." and its caption: "4.收盤價",
// "1.多單建倉". Readers take the digit from the first character and the caption from the third
// on, whatever the second is.
struct NumberedOption {
    QChar digit;          // the first character; null for an empty text
    QStringView caption;  // from the third character on
};
NumberedOption decode_numbered_option(QStringView text);
QString encode_numbered_option(int number, QStringView caption);

// fn::ShowRow's text: typed free text marked "U@U", so that it cannot be taken for a variable's
// name; anything else names a variable or stands as it is.
struct RowText {
    bool free = false;  // "U@U" in front
    QStringView text;   // after the mark; the whole text without one
};
inline constexpr QStringView kFreeTextMark = u"U@U";
RowText decode_row_text(QStringView text);
QString encode_free_row_text(QStringView text);

// fn::SystemIndicator's indicator: its number of one or two digits, ".", and its name ("1.KD",
// "10.DMI"). The number is one character when a "." follows it, otherwise the first two.
struct SystemIndicatorItem {
    QStringView number;
    QStringView name;  // after the number and the character after it
};
SystemIndicatorItem decode_system_indicator_item(QStringView text);
QString encode_system_indicator_item(int number, QStringView name);

}  // namespace kavo::payload
