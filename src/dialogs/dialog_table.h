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
    Input57, Input58, Input59, Input61, Input67, Input68, Input71, Input73, Input78, Input79, Input80,
    // Price levels, the strategy arrays and the loader (dialog_table_arrays.cpp).
    Input11, Input12, Input13, Input14, Input15, Input16, Input17, Input18, Input19, Input20,
    Input21, Input22, Input23, Input24, Input25, Input26, Input52, Input53, Input62,
    // Chart objects, actions and DDE sources (dialog_table_actions.cpp).
    Input27, Input31, Input32, Input33, Input34, Input35, Input36, Input37, Input38, Input39,
    Input41, Input42, Input43, Input44, Input45, Input49, Input54, Input55, Input56, Input60,
    Input63, Input64, Input65, Input66, Input69, Input70, Input72, Input76, Input77,
};
// A dialog and its form name, as the table lists them.
struct DialogName {
    DialogId id;
    const char* name;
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
    colour,           // a button showing its colour; the answer is the colour's decimal value
    font,             // a font button and its sample: size, bold, italic at `to` on, the name at `also`
    file_list,        // the sound files; a click puts the name into the field `fills`
    play_button,      // plays the sound named in the field `fills`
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
    variables_then_blank, // "Va".."Vz", " "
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
    first_char,         // the text's first character: a list's digit, a typed symbol's first
    option_code,        // option buttons or a list: the code of the chosen item
    amp_handed_name,    // "&" and the text when it equals one of the first 36 names handed over
    uau_unless_listed,  // as typed when it equals an item, else "U@U" and the text
    path,               // as typed, "/" read as "\"
    centred_index,      // the chosen item's place less the middle one's: -10..10 of 21
    item_code,          // the chosen item's or option's entry of `codes`
    array_number,       // "1".."10" of "陣列1".."陣列10"
    array_number_2,     // "01".."10"
    fixed_cell_code,    // a cell code whose sign stays and must not be negative
    narrow_range_code,  // a cell code with its sign, at least -999
    narrow_result_code, // a result code of at least -999
    number_or_default,  // the text when it reads as a number, else the field's start text
};

// While `field`'s state (a check box: 1 ticked; a list or options: the chosen place) is `value`.
struct Condition {
    int field = -1;  // -1: always
    int value = 1;
};

// The test OK makes of an editable box before its answer.
enum class Check : uint8_t {
    listed_or_number,  // an offered name passes; anything else must be a number within the bounds
    not_empty,
    min_length,
};
// Words that pass a listed_or_number check besides the names.
enum class Passes : uint8_t {
    nothing,
    all_word,          // "全數"
    all_when_closing,  // "全數" while the field before chooses a close ("3." or "4.")
    price_word,        // a text whose last character is "價"
    system_word,       // "系統"
};
struct ValueCheck {
    Check kind = Check::listed_or_number;
    const char16_t* message = nullptr;       // not a name nor a number; empty; too short
    const char16_t* out_of_range = nullptr;  // a number outside the bounds, or not whole
    double min = -1e300;
    double max = 1e300;
    bool whole = false;
    int names_of = -1;  // the offered names of that field instead of the field's own
    Passes passes = Passes::nothing;
    int length = 0;     // min_length
    int focus = -1;     // the field that takes the focus after the refusal; -1 this one
};
// Where a colour button's colour shows besides its face.
enum class Tint : uint8_t { face, sample_text, sample_text_only, sample_back };

// What is tested when the focus leaves the box (called explicitly where the protocol needs it).
enum class LeaveCheck : uint8_t { none, number, not_empty };

struct FieldForm {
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
    const char16_t* leave_message = nullptr;  // what the leave check says when it refuses
    int max_length = 0;                // a text box that takes no more characters
    bool starts_disabled = false;
    int enables_inverse = -1;          // a check box: these fields are enabled while it is not ticked
    int enables_inverse_2 = -1;
    const char16_t* hidden_for_title = nullptr;  // hidden when dialog_title is exactly this
    const char16_t* label_for_title = nullptr;   // the label reads `label_alt` for that title
    const char16_t* label_alt = nullptr;
    int width = 0;                     // twips of the control; 0 shares the row
    // Chart objects and actions.
    std::optional<ValueCheck> check{};
    std::vector<int> enables{};        // a check box: enabled while ticked; options: while not the first
    uint32_t colour = 0;               // a colour button's colour on load
    Tint tint = Tint::face;
    std::vector<const char16_t*> codes{};  // option_code and item_code: one per item
    ExchangeSlot to2 = slot::none;     // a second answer of the same field
    Answer answer2 = Answer::text;
    int names_limit = -1;              // offers only this many of the names handed over
    int fills = -1;                    // file_list, play_button: the field of the file name
    int rows_tall = 1;                 // a file list or option group spanning rows
    bool append = false;               // the answer follows what an earlier field wrote to `to`
    Condition active_if{};             // enabled and answered only while this holds
    int column = -1;                   // with `columns`: the cell of a row split that many ways
    int columns = 0;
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

struct DialogForm {
    DialogId id;
    int width;   // twips
    int height;
    Heading heading;
    const char16_t* fixed_heading = nullptr;
    std::vector<FieldForm> fields;
    int key_field = 0;               // the control whose Enter is OK and Esc Cancel; -1 none
    int key_control = -1;            // of option buttons, only this one; -1 every one
    int enter_field = -1;            // a further field whose Enter is OK, not its Esc
    bool tab_by_row = false;         // the tab order runs by rows, not by the order of the tests
    std::vector<Mark> load_marks{};  // set while loading, after the emptied members
    int first_focus = 0;             // -1: the OK button
    std::vector<ExchangeSlot> load_empties{};  // besides dialog_value1
    std::vector<Mark> ok_marks{};
    std::vector<Mark> cancel_marks{};
    bool preset_digit = false;       // a short number in dialog_preset opens in the first field
    bool close_box = false;          // a small "X" that cancels
    const char16_t* hint = nullptr;  // a grey line under the fields
    bool hand_built = false;         // drawn and modelled by a window of its own
    // Chart objects and actions.
    std::vector<int> check_order{};  // the fields in the order OK tests them; empty: field order
    std::vector<int> more_key_fields{};
    bool load_keeps_value1 = false;  // the signal mark answers U, D or X instead
    int writes_when_filled = -1;     // OK writes nothing while this field is empty, and closes
    bool system_indicator_rows = false;  // the parameter rows follow the chosen indicator (Cb2)
};

// The row of a dialog; hand-built dialogs have a row for their frame only.
const DialogForm& dialog_form(DialogId id);

// Items of the fixed lists.
QStringList fixed_items(FixedItems fixed);
// The K-line kinds of a kind letter.
QStringList period_items(const QString& letter, KindLetter from);

}  // namespace kavo
