#pragma once
// The parameter dialogs, one row each, in the manner of an opcode table: a row lists its fields
// in the order OK tests them, with each field's list, default, check and answer slot, what the
// load empties and what OK and Cancel mark. The one parameter dialog window draws a row and the
// model tests read the same rows. Dialogs whose layout is their own are built by hand (HandBuilt).

#include "dialogs/dialog_encodings.h"
#include "dialogs/dialog_exchange.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace kavo {

enum class DialogId : uint8_t {
    Input1, Input2, Input3, Input4, Input5, Input6, Input7, Input8, Input9,
    Input28, Input29, Input30, Input46, Input47, Input48, Input50, Input51,
    Input57, Input58, Input59, Input61, Input67, Input68, Input71, Input73, Input78, Input79,
};
// "F_input1" and so on.
QString dialog_name(DialogId id);
std::optional<DialogId> dialog_by_name(const QString& name);
std::vector<DialogId> all_dialogs();

// The field kinds most dialogs are made of.
enum class FieldKind : uint8_t {
    bar_position,     // list only: which bar is read
    period,           // list only: the K-line kinds a kind letter chooses
    variable_pick,    // list only: one of the listed variables, answered by its code
    cell_or_variable, // editable: a number or Va..Vz, answered as a cell, result or value code
    array_number,     // list only: 陣列1..陣列10
    choice,           // list only, or option buttons: one of fixed items or listed names
    check,            // a check box
    number,           // editable: a number, a variable or a declared name
    free_text,        // a text box
};

// The fixed items a list begins with.
enum class FixedItems : uint8_t {
    none,
    bar_positions,        // " ", "前1".."前9", "Va".."Vz"
    short_bar_positions,  // " ", "前1".."前9"
    back_bar_positions,   // "前1".."前9", "Va".."Vz"
    variables,            // "Va".."Vz", whatever the variables are called in the editor
    variables_and_texts,  // "Va".."Vz", "S1$".."S10$"
    line_numbers,         // "1".."9", "Va".."Vz"
    quote_kinds,          // "1.開盤價".."6.漲跌"
    arrays,               // "陣列1".."陣列10"
};
// Names the caller hands over, after the fixed items.
enum class NamesFrom : uint8_t { none, preset, title };  // split at "|"
// Declared names, after those.
enum class DeclaredFrom : uint8_t {
    none,
    value1,              // listed plain
    value1_marked,       // listed with their "#"
    placeholder,         // behind "變數1" in dialog_preset, listed plain
    placeholder_marked,  // the same, listed with "#"
    placeholder_bar,     // the same, listed as "_" name "#"
};
// Where the K-line kind list comes from.
enum class KindLetter : uint8_t {
    preset_whole,  // all of dialog_preset: "d", "m", "5", anything else the minutes
    preset_first,  // its first character: "d", "m", anything else the minutes
    minutes,       // always the ten minute kinds
};

// How a field's text becomes its answer.
enum class Answer : uint8_t {
    text,               // as shown
    mark_declared,      // followed by "#" when it equals a declared name
    mark_declared_item, // followed by "#" when the chosen item is one of the declared names
    variable_code,      // first equal item: position 1..26 gives position + 99, later items their text
    print_code,         // item 0 gives 99, 1..26 position + 99, 27..36 the text variable's code
    text_variable_code, // the text variable's code by the first equal item, the first when none
    listed_with_amp,    // "&" and the text when it equals an item, else as typed
    whole16_or_variable,
    whole32_or_item,    // an equal item as listed, else a 32-bit whole number
    index_and_caption,  // option buttons: the index in two digits, then the caption
    option_number,      // option buttons: the index + 1
    flag_1_0,           // check box: "1" ticked, "0" not
    cell_code,
    result_code,
    value_code,
};

// What is tested when the focus leaves the box (called explicitly where the protocol needs it).
enum class LeaveCheck : uint8_t { none, number, not_empty };

struct FieldSpec {
    const char* name;             // Cb1, Text1, ...
    FieldKind kind;
    const char16_t* label = nullptr;   // before the control
    const char16_t* suffix = nullptr;  // after it ("個字")
    int row = 0;                       // rows under the heading; fields of one row share it
    std::vector<const char16_t*> items{};
    FixedItems fixed = FixedItems::none;
    NamesFrom names = NamesFrom::none;
    DeclaredFrom declared = DeclaredFrom::none;
    KindLetter letter = KindLetter::minutes;
    bool editable = false;             // a combo box that takes typed text
    bool options = false;              // a choice drawn as option buttons
    int option_columns = 1;
    int select = 0;                    // the item selected on load; a check box: 1 ticked
    const char16_t* text = nullptr;    // the text set on load, for editable fields
    Answer answer = Answer::text;
    ExchangeSlot to = slot::value1;
    ExchangeSlot also = slot::none;    // a second member that gets the same answer
    std::optional<TextRule> rule{};    // tested at OK before the answer is made
    LeaveCheck leave = LeaveCheck::none;
    int max_length = 0;                // a text box that takes no more characters
    bool starts_disabled = false;
    int enables_inverse = -1;          // a check box: these fields are enabled while it is not ticked
    int enables_inverse_2 = -1;
    const char16_t* hidden_for_title = nullptr;  // hidden when dialog_title is exactly this
    const char16_t* label_for_title = nullptr;   // the label reads `label_alt` for that title
    const char16_t* label_alt = nullptr;
    int width = 0;                     // twips of the control; 0 shares the row
};

enum class Heading : uint8_t {
    none,
    title_left,      // dialog_title, white, left-aligned
    title_centred,   // dialog_title, white, centred
    title_yellow,    // dialog_title, yellow, centred
    fixed_yellow,    // the row's own heading, yellow, centred
};

struct Mark {
    ExchangeSlot to;
    const char16_t* text;
};

struct DialogSpec {
    DialogId id;
    int width;   // twips
    int height;
    Heading heading;
    const char16_t* fixed_heading = nullptr;
    std::vector<FieldSpec> fields;
    int key_field = 0;               // the control whose Enter is OK and Esc Cancel
    int first_focus = 0;             // -1: the OK button
    std::vector<ExchangeSlot> load_empties{};  // besides dialog_value1
    std::vector<Mark> ok_marks{};
    std::vector<Mark> cancel_marks{};
    bool preset_digit = false;       // a short number in dialog_preset opens in the first field
    bool close_box = false;          // a small "X" that cancels
    const char16_t* hint = nullptr;  // a grey line under the fields
    bool hand_built = false;         // drawn and modelled by a window of its own
};

// The row of a dialog; hand-built dialogs have a row for their frame only.
const DialogSpec& dialog_spec(DialogId id);

// Items of the fixed lists.
QStringList fixed_items(FixedItems fixed);
// The K-line kinds of a kind letter.
QStringList period_items(const QString& letter, KindLetter from);

}  // namespace kavo
