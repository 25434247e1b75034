/*
 * Turns what a user typed or picked in a dialog field into the text a caller stores, or into a
 * refusal that carries the message to show. Number fields share one path: the text is read as a
 * number, rounded and held against a floor and a bound, and otherwise taken as "V" and a letter,
 * which gets a number above the bound. Free texts are instead searched for characters that their
 * rule forbids. The functions keep no state, so callers may use them in any order.
 */
#include "dialogs/dialog_encodings.h"

#include "common/basic_number.h"
#include "dialogs/dialog_exchange.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/token_payload.h"

#include <cmath>
#include <iterator>

namespace kavo {

// The pointer leads into the block itself, so it lasts only as long as the block. A param index
// outside 0 to 20 gives null just as slot::none does, so test it before writing.
QString* exchange_member(DialogExchange& block, ExchangeSlot at) {
    using M = ExchangeSlot::Member;
    switch (at.member) {
    case M::none: return nullptr;
    case M::preset: return &block.preset;
    case M::value1: return &block.value1;
    case M::value2: return &block.value2;
    case M::value3: return &block.value3;
    case M::value4: return &block.value4;
    case M::param: return at.index >= 0 && at.index < kDialogParamCount ? &block.params[size_t(at.index)] : nullptr;
    }
    return nullptr;
}

QStringList split_list(const QString& text, QChar separator) { return text.split(separator, Qt::KeepEmptyParts); }

// removeFirst needs no test for emptiness, since a split gives at least one piece: "變數1/a/b"
// leaves a and b, and an empty text leaves nothing.
QStringList names_after_placeholder(const QString& text) {
    QStringList pieces = split_list(text, kDeclaredListSeparator);
    pieces.removeFirst();
    return pieces;
}

// Without the test an empty text would split into one empty name, and lists would offer a blank
// entry.
QStringList declared_names(const QString& value1) {
    return value1.isEmpty() ? QStringList{} : split_list(value1, kDeclaredListSeparator);
}

QString listed_variable_code(int position) { return QString::number(position + kListedVariableBase); }

std::optional<int> text_variable_code(int position) {
    const int code = fn::S1 + position - 1;
    if (text_variable_slot(code) < 0) return std::nullopt;
    return code;
}

// Padded to two digits, so box 3 gives "03" and joined codes can be cut apart by width.
QString variable_pair_code(int box) { return QStringLiteral("%1").arg(box, 2, 10, QLatin1Char('0')); }

// Walks the codes upward from A1 until one is no array, which relies on the array codes being
// consecutive.
QStringList array_items() {
    QStringList items;
    for (int code = fn::A1; array_number(code) > 0; ++code) items << QStringLiteral("陣列%1").arg(array_number(code));
    return items;
}

// The number is the place in the list plus one, so it holds only while array_items lists the
// arrays in order from 1.
std::optional<int> array_item_number(const QString& item) {
    const int at = array_items().indexOf(item);
    if (at < 0) return std::nullopt;
    return at + 1;
}

namespace {

Refusal refusal(RefusalKind kind, const char16_t* message) { return {kind, QString::fromUtf16(message)}; }

// "V" and a lower-case letter: the letter's place 1..26; nothing for anything else.
std::optional<int> variable_letter(const QString& text) {
    if (text.size() < 2 || text[0] != u'V') return std::nullopt;
    const char16_t letter = text[1].unicode();
    if (letter < u'a' || letter > u'z') return std::nullopt;
    return letter - u'a' + 1;
}

// Added to a letter's place, these bases put variables above the numbers that may be typed: "Vc"
// is 903 in a cell or result field and 9999903 in a value field.
constexpr int kCellVariableBase = 900;
constexpr int kValueVariableBase = 9999900;

// The number of a cell or result field: rounded, its sign dropped where `signed_` is false;
// anything past `bound` draws `too_large`, anything under `floor` has no number the callers read.
// Beyond 32 bits a number is past every bound.
FieldAnswer bounded_whole(const QString& text, bool signed_, int floor, int bound, RefusalKind kind,
                          const char16_t* too_large) {
    const std::optional<double> v = read_number(text);
    if (v) {
        const double magnitude = signed_ ? *v : std::fabs(*v);
        // Both tests come before the conversion, so that the dereference below has a value:
        // anything within a thousand million fits 32 bits.
        if (magnitude > 1e9) return refusal(kind, too_large);
        if (magnitude < -1e9) return refusal(RefusalKind::not_a_field, kFieldInputMessage);
        const int whole = *to_int32(magnitude);
        // The bound is tested after rounding: with a bound of 250, "250.4" becomes 250 and passes,
        // while "250.6" becomes 251 and is refused.
        if (whole > bound) return refusal(kind, too_large);
        if (whole < floor) return refusal(RefusalKind::not_a_field, kFieldInputMessage);
        return QString::number(whole);
    }
    const std::optional<int> letter = variable_letter(text);
    if (!letter) return refusal(RefusalKind::not_a_field, kFieldInputMessage);
    return QString::number(kCellVariableBase + *letter);
}

// A token's four-character field holds nothing under this.
constexpr int kNarrowFloor = -999;
// The lowest 16-bit number, so an accepted result number fits a signed 16-bit field.
constexpr int kInt16Floor = -32768;

}  // namespace

// "-12" gives "12". With the sign gone the floor of 0 refuses nothing.
FieldAnswer cell_number(const QString& text) {
    return bounded_whole(text, false, 0, 250, RefusalKind::above_250, kAbove250Message);
}

FieldAnswer result_number(const QString& text) {
    return bounded_whole(text, true, kInt16Floor, 900, RefusalKind::above_900, kAbove900Message);
}

FieldAnswer fixed_cell_number(const QString& text) {
    return bounded_whole(text, true, 0, 250, RefusalKind::above_250, kAbove250Message);
}

FieldAnswer narrow_cell_number(const QString& text) {
    return bounded_whole(text, true, kNarrowFloor, 250, RefusalKind::above_250, kAbove250Message);
}

FieldAnswer narrow_result_number(const QString& text) {
    return bounded_whole(text, true, kNarrowFloor, 900, RefusalKind::above_900, kAbove900Message);
}

FieldAnswer value_number(const QString& text) {
    if (const std::optional<double> v = read_number(text)) {
        // From this on a caller reads a variable; past single precision there is no value.
        const std::optional<float> single = checked_single(*v);
        if (!single || *single >= float(kValueVariableBase)) return refusal(RefusalKind::not_a_field, kFieldInputMessage);
        return single_text(*single);
    }
    const std::optional<int> letter = variable_letter(text);
    if (!letter) return refusal(RefusalKind::not_a_field, kFieldInputMessage);
    return QString::number(kValueVariableBase + *letter);
}

FieldAnswer whole16_or_variable(const QString& text) {
    if (const std::optional<double> v = read_number(text)) {
        const std::optional<int16_t> whole = to_int16(*v);
        if (!whole) return refusal(RefusalKind::not_a_field, kFieldInputMessage);
        return QString::number(*whole);
    }
    if (!variable_letter(text)) return refusal(RefusalKind::not_a_field, kFieldInputMessage);
    // Returned as typed, unlike the cell and value fields, which turn the letter into a number.
    return text;
}

FieldAnswer whole32(const QString& text) {
    const std::optional<double> v = read_number(text);
    const std::optional<int32_t> whole = v ? to_int32(*v) : std::nullopt;
    if (!whole) return refusal(RefusalKind::not_whole_32, kInputMessage);
    return QString::number(*whole);
}

namespace {

bool is_control(QChar c) { return c.category() == QChar::Other_Control; }

// A control character by the name it has on a keyboard or in the character tables, since it
// shows as nothing.
QString control_name(QChar c) {
    // The place in the table is the character's code, as 27 is "ESC", so the order must not
    // change.
    static const char* const kNames[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "Tab", "LF",
                                         "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                         "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    if (c.unicode() < std::size(kNames)) return QString::fromLatin1(kNames[c.unicode()]);
    if (c.unicode() == 0x7f) return QStringLiteral("DEL");
    return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QString forbidden_character_message(QChar c) {
    if (c == u'"') return QStringLiteral("文字不可含有雙引號!!");
    // Tested before the control characters, to which line breaks belong too, so that they get
    // their own message.
    if (c == u'\r' || c == u'\n') return QStringLiteral("文字不可換行!!");
    if (is_control(c)) return QStringLiteral("文字不可含有控制字元「%1」!!").arg(control_name(c));
    return QStringLiteral("文字不可含有「%1」符號!!").arg(c);
}

std::optional<QChar> control_character(const QString& text) {
    for (QChar c : text) {
        if (is_control(c)) return c;
    }
    return std::nullopt;
}

std::optional<Refusal> text_refusal(const QString& text, TextRule rule) {
    if (rule == TextRule::dde_topic) {
        // The bar is allowed here but is among the token's forbidden characters, so it is taken
        // out of a copy before the shared test.
        QString without_bar = text;
        without_bar.remove(kNameListSeparator);
        if (const std::optional<QChar> c = forbidden_token_character(without_bar)) {
            return Refusal{RefusalKind::forbidden_char, forbidden_character_message(*c)};
        }
        if (const std::optional<QChar> c = control_character(text)) {
            return Refusal{RefusalKind::forbidden_char, forbidden_character_message(*c)};
        }
        for (QChar c : text) {
            if (c == kDeclaredListSeparator || c == u'=') return Refusal{RefusalKind::forbidden_char, forbidden_character_message(c)};
        }
        return std::nullopt;
    }
    if (const std::optional<QChar> c = forbidden_token_character(text)) {
        return Refusal{RefusalKind::forbidden_char, forbidden_character_message(*c)};
    }
    if (const std::optional<QChar> c = control_character(text)) {
        return Refusal{RefusalKind::forbidden_char, forbidden_character_message(*c)};
    }
    for (QChar c : text) {
        // "#" is refused in a declared name because marked_declared appends it as the mark.
        const bool refused = c == kDeclaredListSeparator || (rule == TextRule::declared_name && (c == u'[' || c == u'#'));
        if (rule != TextRule::token && refused) return Refusal{RefusalKind::forbidden_char, forbidden_character_message(c)};
    }
    // Tested last, so a name that is too long and holds a forbidden character gets the character's
    // message. Twenty characters pass, 21 do not.
    if (rule == TextRule::declared_name && text.size() > kDeclaredNameLength) {
        return refusal(RefusalKind::name_too_long, kNameTooLongMessage);
    }
    return std::nullopt;
}

}  // namespace kavo
