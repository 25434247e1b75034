#pragma once
// The encodings the parameter dialogs and the function catalogue share: how name lists are
// joined, how a declared name is marked, the codes of listed variables and arrays, the cell,
// result and value numbers of the array fields, and which typed texts a token can carry.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <variant>

namespace kavo {

inline constexpr QChar kNameListSeparator = u'|';
inline constexpr QChar kDeclaredListSeparator = u'/';
inline constexpr QChar kDeclaredMark = u'#';
// The first piece of the lists that carry declared names behind a placeholder.
inline constexpr char16_t kDeclaredPlaceholder[] = u"變數1";

// Cut at every separator; the text after the last one is a piece too, so an empty text gives one
// empty piece.
QStringList split_list(const QString& text, QChar separator);
// The declared names of a "變數1/<name>/<name>" text: the first piece dropped, nothing without a
// separator.
QStringList names_after_placeholder(const QString& text);
// The declared names of dialog_value1: none when it is empty.
QStringList declared_names(const QString& value1);
inline QString marked_declared(const QString& name) { return name + kDeclaredMark; }

// A variable picked by its place (from 1) in a list of variable names: position + 99, the
// numbers the caller maps onto its palette codes.
inline constexpr int kListedVariableBase = 99;
QString listed_variable_code(int position);
// A text variable S1$..S10$ by its place (from 1) in text_variable_list: its palette code.
// Nothing past the tenth.
std::optional<int> text_variable_code(int position);
// "00".."25": a numeric variable of the Max and Min dialog by its box.
QString variable_pair_code(int box);

// "陣列1".."陣列10", and the number an item names ("1".."10"); nothing for another text.
QStringList array_items();
std::optional<int> array_item_number(const QString& item);

// Why a field's text was refused; the kind is what code tells apart, the message what is shown.
enum class RefusalKind : uint8_t {
    above_250,        // a cell field's number
    above_900,        // a result field's number
    not_a_field,      // neither a number nor "V" and a letter a to z
    not_whole_32,     // an operand or bar reference that is no name and no 32-bit number
    forbidden_char,   // a character no token carries, or the caller's own separator
    name_too_long,    // a declared name past what the program scan reads
    time_not_number,  // the bar-time box of the historical quote dialog
    code_empty,       // the storage code of the shared-information dialog
    not_a_number,     // a value box holding neither an offered name nor a number
    out_of_range,     // a number outside its bounds, or not whole where it must be
    missing,          // an empty or too short entry that is needed
    store_failed,     // the file of the DDE sources could not be read or written
    too_many,         // a 201st DDE source or template piece
};
struct Refusal {
    RefusalKind kind;
    QString message;
};

inline constexpr char16_t kAbove250Message[] = u"欄位資料必須小於250，請檢查確認!!";
inline constexpr char16_t kAbove900Message[] = u"欄位資料必須小於900，請檢查確認!!";
inline constexpr char16_t kFieldInputMessage[] = u"欄位資料輸入錯誤，請檢查確認!!";
inline constexpr char16_t kInputMessage[] = u"資料輸入錯誤，請檢查確認!!";
inline constexpr char16_t kTimeNotNumberMessage[] = u"K線時間必須是數字!!";
inline constexpr char16_t kNameTooLongMessage[] = u"變數名稱最多20個字!!";
// A declared name is read back as at most this many characters.
inline constexpr int kDeclaredNameLength = 20;

using FieldAnswer = std::variant<QString, Refusal>;
inline bool refused(const FieldAnswer& a) { return std::holds_alternative<Refusal>(a); }

// A number or "V" and a lower-case letter: 0..250 (sign dropped) or 901..926.
FieldAnswer cell_number(const QString& text);
// The same with the sign kept and a bound of 900.
FieldAnswer result_number(const QString& text);
// The cell numbers of fields a token gives a fixed width: the sign kept, from 0 or from -999.
FieldAnswer fixed_cell_number(const QString& text);
FieldAnswer narrow_cell_number(const QString& text);
// A result number of at least -999.
FieldAnswer narrow_result_number(const QString& text);
// A number under 9999900 as single-precision text, or 9999901..9999926.
FieldAnswer value_number(const QString& text);
// A whole number of 16 bits (halves to even) as decimal text, or "V" and a letter as typed.
FieldAnswer whole16_or_variable(const QString& text);
// A whole number of 32 bits (halves to even) as decimal text; kInputMessage otherwise.
FieldAnswer whole32(const QString& text);

// What a typed text that goes into a token may not hold: the token's own forbidden characters,
// the control characters (Tab, ESC, NUL..., which show as nothing), and
// "/" where the caller joins the answer with it.
enum class TextRule : uint8_t {
    token,          // "|", "~", "～", double quote, line break, control characters
    slash_joined,   // those and "/"
    declared_name,  // those, "/", "[" and "#", at most kDeclaredNameLength characters
    dde_topic,      // "program|topic": "|" allowed, turned into "=" in the token; "=" and "/" refused
};
std::optional<Refusal> text_refusal(const QString& text, TextRule rule);
// «文字不可含有「|」符號!!», the refusal of one character a text cannot carry; a control
// character by its name: «文字不可含有控制字元「ESC」!!».
QString forbidden_character_message(QChar c);
// The first control character of the text (Tab, ESC, NUL...; line breaks too).
std::optional<QChar> control_character(const QString& text);

}  // namespace kavo
