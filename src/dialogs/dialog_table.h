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

// The dialogs keep the numbers of their form names (F_input<N>); each id says what its dialog asks.
enum class DialogId : uint8_t {
    Input1,   // one typed box: a number, a text or Goto's line number
    Input2,   // one variable of a list: Int, Abs, Len, Trim
    Input3,   // Print: a text and the variable shown after it
    Input4,   // a bar series: the bar position and the K-line kind
    Input5,   // Max, Min: the variables ticked in columns (built by hand)
    Input6,   // 法人區間買賣: the investor and the days
    Input7,   // an indicator: bar position, K-line kind, its parameters and EMA (built by hand)
    Input8,   // SAR: bar position, K-line kind, bars, step and limit
    Input9,   // Round: the variable and the decimals
    Input28,  // MFI指標: the variant, bar position, K-line kind and bars
    Input29,  // For迴圈設定: the loop's variable, start, end and step
    Input30,  // 目前時間選項: which part of the current time
    Input46,  // Left, Right: a text variable and how many characters
    Input47,  // Mid: a text variable, the start and the length
    Input48,  // Instr: a text variable, the start and the text sought
    Input50,  // one value of the variables, the names or a number: Space, Cstr, Cnum, the delay
    Input51,  // the bar counter and index: a bar's date and time or the current bar, and the slot
    Input57,  // 系統參數: which system parameter
    Input58,  // 歷史K線行情: a quote of a bar by bar, minute period, time and kind
    Input59,  // Debug: a prompt and the value shown
    Input61,  // 歷史變數: a variable some bars back
    Input67,  // 日行情: a quote of a day
    Input68,  // 自訂變數: a declared variable's name
    Input71,  // 技術線: a drawn line's value at a bar
    Input73,  // 策略參數: a strategy parameter's prompt and number
    Input78,  // 目前商品: a product
    Input79,  // 共用資訊: the key a shared value is kept under
    Input80,  // 前?波高低點: a high or low some waves back
    // Price levels, the strategy arrays and the loader (dialog_table_arrays.cpp).
    Input11,  // 價位: a price level some ticks from the close
    Input12,  // K線距離: the bars between two dates held in variables
    Input13,  // 區間條件排序: a range sort by item, conditions and order
    Input14,  // 陣列值: one cell of an array
    Input15,  // 陣列排序: an array's range, the order and where the positions go
    Input16,  // 陣列運算: an array's range, the operator and a number or another array
    Input17,  // 陣列區間加總: an array's range to sum
    Input18,  // 針對平移: an array's shift, its direction, distance and fill
    Input19,  // 陣列位階: an array's range to rank against
    Input20,  // 陣列填值: an array's range and the value filled in
    Input21,  // 陣列交叉: two arrays and the results of their crosses
    Input22,  // 陣列背離: two arrays, the spacing and the results of their divergences
    Input23,  // 陣列高低點: an array's range, the levels and where the positions go
    Input24,  // 支撐壓力線: the period and the short, middle and long lines
    Input25,  // 盤整區塊: the period, distance, width and height of a consolidation
    Input26,  // 月營收: a month's revenue figure
    Input52,  // 陣列單格填值: an array's cell and the value filled in
    Input53,  // the array loader: the kind, the series and the output arrays (built by hand)
    Input62,  // the array mean, EMA and deviation: an array's range and the parameter
    // Chart objects, actions and DDE sources (dialog_table_actions.cpp).
    Input27,  // 自訂訊號選項: Show's mark: above or below the bar, colour and symbol
    Input31,  // writing a text file: the path and the data
    Input32,  // 讀出檔案: the path and the record read
    Input33,  // 尋找資料: the path, the record and the data sought
    Input34,  // 直線設定: a straight line
    Input35,  // 矩形設定: a rectangle
    Input36,  // 階梯線設定: a step line
    Input37,  // a circle, arc or sector (圓)
    Input38,  // an ellipse or elliptic arc (橢圓)
    Input39,  // 顯示文字: a text drawn on the chart
    Input41,  // 操作訊號: a trading signal, its lots and price
    Input42,  // 柱狀線設定: a bar line
    Input43,  // 顯示資訊: a text in an information row
    Input44,  // 自訂技術指標: the row and name of the program's own indicator
    Input45,  // 設定系統指標: the row, indicator and parameters of a system indicator
    Input49,  // 輸出熱鍵: the modifier and key sent
    Input54,  // 目前部位: an item of the open position (built by hand)
    Input55,  // K線顏色設定: the colours of the candles
    Input56,  // 背景顏色設定: the chart's background colour
    Input60,  // 輸出命令檔: the command file's template and path (built by hand)
    Input63,  // 顯示橫排資訊: a value in a row across a pane
    Input64,  // 條件觸發: the trigger's condition (built by hand)
    Input65,  // 發送簡訊: the mobile number, text and how often
    Input66,  // 下單設定: an order's product, price and final position
    Input69,  // 引入資訊: a DDE source's bar, topic, item and name (built by hand)
    Input70,  // 聲音播放設定: the sound file and how often it plays
    Input72,  // 標價線: a price line
    Input76,  // 倉位變動: a position change, with its command file and sound
    Input77,  // 處理代號: a block's number and description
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
    cell_or_variable, // editable: a number or Va..Vz, answered as a cell, result or value number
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
    cell_number,
    result_number,
    value_number,
    first_char,         // the text's first character: a list's digit, a typed symbol's first
    option_text,        // option buttons or a list: the chosen item's entry of `item_texts`, else as shown
    amp_handed_name,    // "&" and the text when it equals one of the first 36 names handed over
    uau_unless_listed,  // as typed when it equals an item, else "U@U" and the text
    path,               // as typed, "/" read as "\"
    centred_index,      // the chosen item's place less the middle one's: -10..10 of 21
    item_text,          // the chosen item's or option's entry of `item_texts`
    array_number,       // "1".."10" of "陣列1".."陣列10"
    array_number_2,     // "01".."10"
    fixed_cell_number,  // a cell number whose sign stays and must not be negative
    narrow_range_number, // a cell number with its sign, at least -999
    narrow_result_number, // a result number of at least -999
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
    std::vector<const char16_t*> item_texts{};  // option_text and item_text: one per item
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
