/*
 * Holds the parameter dialogs as data: a row gives a dialog's size, heading, fields, start values
 * and the slots its answers go to. The name list and the table of rows are function-local statics,
 * each built on first use from the entries below plus those of the array and action sources, and
 * only read afterwards. dialog_name and dialog_by_name search the name list, dialog_form searches
 * the table, and the DialogId is what ties the two together. fixed_items and period_items expand
 * the enum values a row carries into the texts of a list.
 */
#include "dialogs/dialog_table.h"

#include "dialogs/dialog_table_actions.h"
#include "dialogs/dialog_table_arrays.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/periods.h"

#include <array>

namespace kavo {

namespace {

// The dialogs whose rows build_table writes out itself; those of the array and action sources
// bring their own names. A new row below needs its line here too, or neither dialog_by_name nor
// all_dialogs will find it.
constexpr DialogName kNames[] = {
    {DialogId::Input1, "F_input1"},   {DialogId::Input2, "F_input2"},   {DialogId::Input3, "F_input3"},
    {DialogId::Input4, "F_input4"},   {DialogId::Input5, "F_input5"},   {DialogId::Input6, "F_input6"},
    {DialogId::Input7, "F_input7"},   {DialogId::Input8, "F_input8"},   {DialogId::Input9, "F_input9"},
    {DialogId::Input28, "F_input28"}, {DialogId::Input29, "F_input29"}, {DialogId::Input30, "F_input30"},
    {DialogId::Input46, "F_input46"}, {DialogId::Input47, "F_input47"}, {DialogId::Input48, "F_input48"},
    {DialogId::Input50, "F_input50"}, {DialogId::Input51, "F_input51"}, {DialogId::Input57, "F_input57"},
    {DialogId::Input58, "F_input58"}, {DialogId::Input59, "F_input59"}, {DialogId::Input61, "F_input61"},
    {DialogId::Input67, "F_input67"}, {DialogId::Input68, "F_input68"}, {DialogId::Input71, "F_input71"},
    {DialogId::Input73, "F_input73"}, {DialogId::Input78, "F_input78"}, {DialogId::Input79, "F_input79"},
    {DialogId::Input80, "F_input80"},
};

// Joins the three name sources on the first call. The lambda runs once, so later calls return the
// same vector and references to it stay good until the program ends.
const std::vector<DialogName>& names() {
    static const std::vector<DialogName> all = [] {
        std::vector<DialogName> v(std::begin(kNames), std::end(kNames));
        // Kept in a local because begin and end must come from the same vector; two calls inside
        // insert could give iterators into two different ones.
        const std::vector<DialogName> arrays = array_dialog_names();
        v.insert(v.end(), arrays.begin(), arrays.end());
        const std::vector<DialogName> actions = action_dialog_names();
        v.insert(v.end(), actions.begin(), actions.end());
        return v;
    }();
    return all;
}

using K = FieldKind;
using A = Answer;

// The editable boxes of a count or position: a number or a fixed variable name.
FieldForm count_box(const char* name, const char16_t* label, int row, ExchangeSlot to) {
    // Designated initialisers must follow the order in which FieldForm declares its members, so an
    // added one goes to its declared place, not to the end. Members left out keep their default.
    return {.name = name, .kind = K::number, .label = label, .suffix = u"個字", .row = row,
            .fixed = FixedItems::variables, .editable = true, .text = u"1", .answer = A::whole16_or_variable, .to = to};
}

// The first field of the three string dialogs Input46, Input47 and Input48. It sets no slot, so
// its answer goes to FieldForm's default one and leaves the param slots to the boxes after it.
FieldForm text_variable_box() {
    return {.name = "Cb1", .kind = K::variable_pick, .label = u"變數", .row = 0, .names = NamesFrom::preset,
            .answer = A::text_variable_code};
}

// A parameter box of an indicator: a number, a variable, or a declared name marked "#".
FieldForm parameter_box(const char* name, const char16_t* label, int row, const char16_t* text, ExchangeSlot to) {
    // The start text and the slot come from the caller: Input8, for example, starts its three
    // boxes at 20, 0.02 and 0.2 and sends them to param(0), param(1) and param(2).
    return {.name = name, .kind = K::number, .label = label, .row = row, .fixed = FixedItems::variables,
            .declared = DeclaredFrom::value1, .editable = true, .text = text, .answer = A::mark_declared, .to = to};
}

// Called once, by table(). Rows are found by id, so their order matters in two cases only: the
// first row is what dialog_form falls back on, and of two rows with one id the earlier wins.
// Positions inside a row count from 0 in its fields, so key_field, first_focus and the enables
// must be adjusted when a field is inserted before the one they mean.
std::vector<DialogForm> build_table() {
    std::vector<DialogForm> t;

    // Literals, variables and numeric functions.
    t.push_back({.id = DialogId::Input1, .width = 2580, .height = 1305, .heading = Heading::title_left,
                 .fields = {{.name = "Text1", .kind = K::free_text, .rule = TextRule::token}},
                 .ok_marks = {{slot::preset, u""}, {slot::param(4), u"ok"}},
                 .cancel_marks = {{slot::param(4), u"cancle"}},
                 .preset_digit = true});
    // Offers two groups of names, those from the preset and the declared ones from value1. With
    // one field there is no label and no row to set.
    t.push_back({.id = DialogId::Input2, .width = 2580, .height = 1305, .heading = Heading::title_centred,
                 .fields = {{.name = "Cb1", .kind = K::variable_pick, .names = NamesFrom::preset,
                             .declared = DeclaredFrom::value1_marked, .answer = A::variable_code}}});
    // Text1 answers into value2, the list into the default slot. Loading empties value2, and
    // Cancel writes nothing but its marks, of which this row has none; so after a Cancel value2 is
    // still empty and holds no answer from an earlier run.
    t.push_back({.id = DialogId::Input3, .width = 2595, .height = 1560, .heading = Heading::none,
                 .fields = {{.name = "Text1", .kind = K::free_text, .label = u"文字", .row = 0, .to = slot::value2,
                             .rule = TextRule::token},
                            {.name = "Cb1", .kind = K::variable_pick, .label = u"變數名稱", .row = 1,
                             .items = {u"股票代號"}, .names = NamesFrom::preset, .answer = A::print_code}},
                 .load_empties = {slot::value2}});
    // The decimals come from a closed list of 0 to 4, so Cb2 carries no value check; its text goes
    // to value2, apart from the variable's code in the default slot.
    t.push_back({.id = DialogId::Input9, .width = 2595, .height = 1800, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"Round函數設定",
                 .fields = {{.name = "Cb1", .kind = K::variable_pick, .label = u"變數", .row = 0, .names = NamesFrom::preset,
                             .declared = DeclaredFrom::value1_marked, .answer = A::variable_code},
                            {.name = "Cb2", .kind = K::choice, .label = u"小數", .row = 1,
                             .items = {u"0", u"1", u"2", u"3", u"4"}, .to = slot::value2}},
                 .load_empties = {slot::value2}});

    // Loop, time, parameter, product and debug.
    {
        // Start, end and step go into the token joined by "/".
        auto loop_box = [](const char* name, const char16_t* label, int row, const char16_t* text, ExchangeSlot to) {
            // parameter_box has no argument for the rule, so it is set on the finished form. The
            // parameter boxes of Input8 and Input28 keep the default rule, as their answers go to
            // slots of their own without being joined.
            FieldForm f = parameter_box(name, label, row, text, to);
            f.rule = TextRule::slash_joined;
            return f;
        };
        // Left untouched, the boxes describe a loop from 1 to 10 in steps of 1. They also offer
        // the declared names from value1, while the loop variable itself is chosen from the
        // preset's names only.
        t.push_back({.id = DialogId::Input29, .width = 2595, .height = 2640, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"For迴圈設定",
                     .fields = {{.name = "Cb1", .kind = K::variable_pick, .label = u"變數", .row = 0,
                                 .names = NamesFrom::preset, .answer = A::variable_code},
                                loop_box("Cb2", u"初始值", 1, u"1", slot::value2),
                                loop_box("Cb3", u"結束值", 2, u"10", slot::value3),
                                loop_box("Cb4", u"STEP", 3, u"1", slot::value4)},
                     .load_empties = {slot::value2, slot::value3, slot::value4}});
    }
    // Counted from 0, select = 8 starts the dialog on 分. The answer carries the index along with
    // the caption, so an item put in the middle would change the answer of those behind it and
    // move the start choice; a new one belongs at the end.
    t.push_back({.id = DialogId::Input30, .width = 3525, .height = 2910, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"目前時間選項",
                 .fields = {{.name = "Opt_tme", .kind = K::choice,
                             .items = {u"西元年4碼", u"西元年2碼", u"民國年", u"季", u"月", u"星期", u"日", u"時", u"分",
                                       u"秒", u"太陽週", u"太陽日"},
                             .options = true, .option_columns = 2, .select = 8, .answer = A::index_and_caption}},
                 .close_box = true});
    t.push_back({.id = DialogId::Input57, .width = 2145, .height = 1365, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"系統參數",
                 .fields = {{.name = "Cb1", .kind = K::choice, .items = {u"1", u"2", u"3", u"4", u"5", u"6"}}}});
    // The prompt text stands first on the form, but the key field and the first focus are
    // fields[1], the list. That list writes its answer twice, to param(2) and through .also to
    // value1; a change to the answer kind affects both.
    t.push_back({.id = DialogId::Input59, .width = 2580, .height = 1875, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"Debug",
                 .fields = {{.name = "T_title", .kind = K::free_text, .label = u"提示文字", .row = 0, .to = slot::param(1),
                             .rule = TextRule::slash_joined},
                            {.name = "Cb1", .kind = K::choice, .label = u"顯示資訊", .row = 1, .names = NamesFrom::title,
                             .declared = DeclaredFrom::placeholder, .editable = true, .text = u"Va",
                             .answer = A::listed_with_amp, .to = slot::param(2), .also = slot::value1,
                             .rule = TextRule::slash_joined}},
                 .key_field = 1, .first_focus = 1});
    // The list shows the names already declared but is editable, so a new one can be typed. That
    // is why the field has the declared_name rule, which a closed list would not need.
    t.push_back({.id = DialogId::Input68, .width = 2490, .height = 1590, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"自訂變數",
                 .fields = {{.name = "Cb1", .kind = K::choice, .label = u"變數名稱", .declared = DeclaredFrom::placeholder,
                             .editable = true, .text = u"變數1", .rule = TextRule::declared_name}}});
    // Laid out like Input59, with the prompt in param(1) and the focus on the list below it, but
    // the prompt is tested as a token here and the number comes from a closed list of 1 to 8.
    t.push_back({.id = DialogId::Input73, .width = 2580, .height = 1875, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"策略參數",
                 .fields = {{.name = "T_title", .kind = K::free_text, .label = u"提示文字", .row = 0, .to = slot::param(1),
                             .rule = TextRule::token},
                            {.name = "Cb1", .kind = K::choice, .label = u"顯示編號", .row = 1,
                             .items = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"}}},
                 .key_field = 1, .first_focus = 1});
    // Each item is a product code, a blank and a name. The codes differ in length, TX having two
    // letters and MTX three, so code that takes one out of the text has to cut at the blank.
    t.push_back({.id = DialogId::Input78, .width = 2625, .height = 1695, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"目前商品",
                 .fields = {{.name = "Cb1", .kind = K::choice,
                             .items = {u"TX 台指期", u"TE 電子期", u"TF 金融期", u"MTX 小台指期", u"SH 滬深300"},
                             .width = 1995}}});
    // The limit of 8 stands twice, in max_length and in the hint the user reads, and the two must
    // change together. An empty code is refused when the focus leaves the box, with the message
    // given here.
    t.push_back({.id = DialogId::Input79, .width = 3000, .height = 1665, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"共用資訊",
                 .fields = {{.name = "T_code", .kind = K::free_text, .label = u"存放代號", .rule = TextRule::token,
                             .leave = LeaveCheck::not_empty, .leave_message = u"存放代號不可空白!!", .max_length = 8}},
                 .hint = u"代號最多8個字"});

    // Bar series.
    t.push_back({.id = DialogId::Input4, .width = 2580, .height = 1305, .heading = Heading::title_left,
                 .fields = {{.name = "Cb1", .kind = K::bar_position, .row = 0, .fixed = FixedItems::bar_positions,
                             .declared = DeclaredFrom::value1, .answer = A::mark_declared_item},
                            {.name = "Cb2", .kind = K::period, .row = 0, .letter = KindLetter::preset_whole,
                             .to = slot::value2}},
                 .key_field = 1, .first_focus = 1, .load_empties = {slot::value2}});

    // Historical quotes and bar references.
    {
        // Also the pattern for the two boxes below: a property changed here reaches time and store
        // as well unless they reset it. The date sets no slot and so answers into the default one.
        FieldForm date{.name = "Cb1", .kind = K::number, .label = u"K線日期", .row = 1, .names = NamesFrom::preset,
                       .declared = DeclaredFrom::value1_marked, .editable = true, .text = u"971118",
                       .answer = A::whole32_or_item, .starts_disabled = true};
        // A copy keeps the names, the answer kind and starts_disabled; only the name, label, row,
        // start text and slot are replaced. Without a slot of its own the time would overwrite the
        // date's answer.
        FieldForm time = date;
        time.name = "Cb2";
        time.label = u"K線時間";
        time.row = 2;
        time.text = u"1145";
        time.to = slot::param(1);
        FieldForm store = date;
        store.name = "Cb3";
        store.label = u"儲存位置";
        store.row = 3;
        store.text = u"0";
        store.to = slot::param(2);
        // The tick box switches only the date and the time. Had store kept the copied true,
        // nothing in this row would ever enable it.
        store.starts_disabled = false;
        // One row serves several titles; under this one the box for the storage place is not
        // shown.
        store.hidden_for_title = u"K線序號";
        // Chk1 is last in the list but on row 0, at the top: .row places a field, while the list
        // order decides the order of the tests on OK and the indexes. enables_inverse 0 and 1 are
        // the date and the time, which are off while the box is ticked. It starts ticked, which
        // agrees with their starts_disabled.
        t.push_back({.id = DialogId::Input51, .width = 2580, .height = 2550, .heading = Heading::title_yellow,
                     .fields = {date, time, store,
                                {.name = "Chk1", .kind = K::check, .label = u"目前K線", .row = 0, .select = 1,
                                 .answer = A::flag_1_0, .to = slot::param(3), .enables_inverse = 0,
                                 .enables_inverse_2 = 1}},
                     .first_focus = -1});
    }
    // The time is a free text box, so it is tested as a number twice, on leaving the box and again
    // on OK, with the same message. Cb1 offers the blank and 前1 to 前9 but no variables. Counted
    // from 0, select = 3 starts the last list on 4.收盤價.
    t.push_back({.id = DialogId::Input58, .width = 2580, .height = 2550, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"歷史K線行情",
                 .fields = {{.name = "Cb1", .kind = K::bar_position, .label = u"目標K線", .row = 0,
                             .fixed = FixedItems::short_bar_positions},
                            {.name = "Cb2", .kind = K::period, .label = u"分鐘線", .row = 1, .to = slot::value2},
                            {.name = "T_tme", .kind = K::free_text, .label = u"K線時間", .row = 2, .text = u"850",
                             .to = slot::value3, .leave = LeaveCheck::number, .leave_message = kTimeNotNumberMessage,
                             .check = ValueCheck{.message = kTimeNotNumberMessage}},
                            {.name = "Cb3", .kind = K::choice, .label = u"行情種類", .row = 3,
                             .fixed = FixedItems::quote_kinds, .select = 3, .to = slot::value4}},
                 .key_field = 1, .first_focus = 1, .load_empties = {slot::value2}});
    // back_bar_positions has no blank at its head, so the list begins with 前1. Both fields share
    // row 0, and the second offers the text variables along with Va to Vz.
    t.push_back({.id = DialogId::Input61, .width = 2580, .height = 1305, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"歷史變數",
                 .fields = {{.name = "Cb1", .kind = K::bar_position, .row = 0, .fixed = FixedItems::back_bar_positions,
                             .declared = DeclaredFrom::placeholder_bar},
                            {.name = "Cb2", .kind = K::choice, .row = 0, .fixed = FixedItems::variables_and_texts,
                             .declared = DeclaredFrom::placeholder_marked, .to = slot::value2}},
                 .key_field = 1, .first_focus = 1, .load_empties = {slot::value2}});
    // Input58 without the period and the time, so the quote kind moves up from value4 to value2.
    // Code reading the answers must not treat the two dialogs alike.
    t.push_back({.id = DialogId::Input67, .width = 2580, .height = 1590, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"日行情",
                 .fields = {{.name = "Cb1", .kind = K::bar_position, .label = u"目標日", .row = 0,
                             .fixed = FixedItems::short_bar_positions},
                            {.name = "Cb3", .kind = K::choice, .label = u"行情種類", .row = 1,
                             .fixed = FixedItems::quote_kinds, .select = 3, .to = slot::value2}},
                 .load_empties = {slot::value2}});
    // The line is a number from 1 to 9 or one of Va to Vz, so value2 may hold a name instead of a
    // digit.
    t.push_back({.id = DialogId::Input71, .width = 2580, .height = 1590, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"技術線",
                 .fields = {{.name = "Cb1", .kind = K::bar_position, .label = u"K線位置", .row = 0,
                             .fixed = FixedItems::bar_positions, .declared = DeclaredFrom::value1,
                             .answer = A::mark_declared_item},
                            {.name = "Cb2", .kind = K::choice, .label = u"技術線#", .row = 1,
                             .fixed = FixedItems::line_numbers, .to = slot::value2}},
                 .key_field = 1, .first_focus = 1, .load_empties = {slot::value2}});
    // The wave points: which extreme, the how-manyth wave back, the bars on either side that make one,
    // the fact read of it and the minute period.
    {
        // Builds a box for a positive whole number, which can fail in two ways with a message for
        // each: a text that is no number gets the first, a number below 1 or with a fraction, such
        // as 0 or 2.5, the second.
        auto count = [](const char* name, const char16_t* label, int row, const char16_t* text,
                        const char16_t* message, const char16_t* not_whole, ExchangeSlot to) {
            return FieldForm{.name = name, .kind = K::number, .label = label, .row = row, .names = NamesFrom::preset,
                             .declared = DeclaredFrom::value1_marked, .editable = true, .text = text, .to = to,
                             .check = ValueCheck{.message = message, .out_of_range = not_whole, .min = 1, .whole = true}};
        };
        // Starts with wave 1 and 3 bars on either side. The numbers in the 資訊 items are this
        // dialog's own: 1 is the high here but the open in quote_kinds, so one list cannot stand
        // in for the other. All four param slots in use are emptied on load.
        t.push_back({.id = DialogId::Input80, .width = 2580, .height = 2940, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"前?波高低點",
                     .fields = {{.name = "Cb1", .kind = K::choice, .label = u"高低點", .row = 0, .items = {u"高點", u"低點"}},
                                count("Cb2", u"前第幾波", 1, u"1", u"波數必須是數字!!", u"波數必須是正整數!!", slot::param(1)),
                                count("Cb3", u"左右K線數", 2, u"3", u"K線數必須是數字!!", u"K線數必須是正整數!!",
                                      slot::param(2)),
                                {.name = "Cb4", .kind = K::choice, .label = u"資訊", .row = 3,
                                 .items = {u"1.最高價", u"2.最低價", u"3.距今K線數", u"4.成交量", u"5.上影線", u"6.下影線",
                                           u"7.漲跌", u"8.收盤價", u"9.開盤價"},
                                 .to = slot::param(3)},
                                {.name = "Cb5", .kind = K::period, .label = u"分鐘線", .row = 4, .to = slot::param(4)}},
                     .load_empties = {slot::param(1), slot::param(2), slot::param(3), slot::param(4)}});
    }

    // SAR, money flow and institutional trading.
    t.push_back({.id = DialogId::Input8, .width = 2580, .height = 2940, .heading = Heading::title_yellow,
                 .fields = {{.name = "Cb1", .kind = K::bar_position, .label = u"K線位置", .row = 0,
                             .fixed = FixedItems::bar_positions, .declared = DeclaredFrom::value1,
                             .answer = A::mark_declared},
                            {.name = "Cb2", .kind = K::period, .label = u"K線", .row = 1,
                             .letter = KindLetter::preset_first, .to = slot::value2},
                            parameter_box("Cb_par(0)", u"K線數", 2, u"20", slot::param(0)),
                            parameter_box("Cb_par(1)", u"調整係數", 3, u"0.02", slot::param(1)),
                            parameter_box("Cb_par(2)", u"最大值", 4, u"0.2", slot::param(2))},
                 .key_field = 1, .first_focus = 1, .load_empties = {slot::value2},
                 .cancel_marks = {{slot::param(0), u""}, {slot::param(1), u""}, {slot::param(2), u""}}});
    // The two option buttons take rows 0 and 1, so the next field is on row 2. As Opt is also
    // fields[0], the period is fields[2] here, where Input8 has it at 1.
    t.push_back({.id = DialogId::Input28, .width = 2580, .height = 2940, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"MFI指標",
                 .fields = {{.name = "Opt", .kind = K::choice, .row = 0, .items = {u"資金流向指標", u"丙丁資金流向指標"},
                             .options = true, .answer = A::option_number, .to = slot::param(0)},
                            {.name = "Cb1", .kind = K::bar_position, .label = u"日期", .row = 2,
                             .fixed = FixedItems::bar_positions, .declared = DeclaredFrom::value1,
                             .answer = A::mark_declared},
                            {.name = "Cb2", .kind = K::period, .label = u"K線", .row = 3, .to = slot::value2},
                            parameter_box("Cb3", u"K線數", 4, u"14", slot::param(1))},
                 .key_field = 2, .first_focus = 2, .load_empties = {slot::value2}});
    // Not a parameter_box: the days take a number or one of Va to Vz, and no declared names are
    // offered.
    t.push_back({.id = DialogId::Input6, .width = 2580, .height = 1530, .heading = Heading::none,
                 .fields = {{.name = "Cb1", .kind = K::choice, .label = u"法人", .row = 0, .items = {u"外資", u"投信"}},
                            {.name = "Cb2", .kind = K::number, .label = u"天數", .row = 1, .fixed = FixedItems::variables,
                             .editable = true, .text = u"10", .to = slot::value2}},
                 .load_empties = {slot::value2}});

    // String functions.
    t.push_back({.id = DialogId::Input46, .width = 2580, .height = 1800, .heading = Heading::title_yellow,
                 .fields = {text_variable_box(), count_box("Cb3", u"擷取", 1, slot::param(1))}});
    // param(1) is the position to start from and param(2) the number of characters; in Input46
    // param(1) is the number of characters. Untouched, both boxes hold 1, which takes one
    // character from the first position.
    t.push_back({.id = DialogId::Input47, .width = 2580, .height = 2190, .heading = Heading::title_yellow,
                 .fields = {text_variable_box(), count_box("Cb3", u"從第", 1, slot::param(1)),
                            count_box("Cb4", u"擷取", 2, slot::param(2))}});
    // param(1) is again the start position, but param(2) holds the text to look for, picked from
    // the preset's names or typed.
    t.push_back({.id = DialogId::Input48, .width = 2580, .height = 2190, .heading = Heading::title_yellow,
                 .fields = {text_variable_box(), count_box("Cb3", u"從第", 1, slot::param(1)),
                            {.name = "Cb4", .kind = K::choice, .label = u"尋找", .suffix = u"字串", .row = 2,
                             .names = NamesFrom::preset, .editable = true, .text = u"",
                             .answer = A::listed_with_amp, .to = slot::param(2), .rule = TextRule::slash_joined}}});
    // Serves two purposes with one box: the label is 變數, or 時間 when the title is 時間延遲設定.
    t.push_back({.id = DialogId::Input50, .width = 2580, .height = 1410, .heading = Heading::title_yellow,
                 .fields = {{.name = "Cb1", .kind = K::number, .label = u"變數", .names = NamesFrom::preset,
                             .declared = DeclaredFrom::value1_marked, .editable = true, .text = u"1",
                             .answer = A::whole32_or_item, .label_for_title = u"時間延遲設定", .label_alt = u"時間"}}});

    // Built by hand: the Max and Min boxes and the indicator rows.
    t.push_back({.id = DialogId::Input5, .width = 3900, .height = 4965, .heading = Heading::title_centred, .fields = {},
                 .load_empties = {slot::param(1)}, .hand_built = true});
    // fields is empty because IndicatorModel holds the position, the kind and its parameter rows
    // itself, as their number depends on the preset. The row still supplies the size, the heading,
    // the slot to empty on load and the marks of Cancel, which put an empty text into param(0) to
    // param(4).
    t.push_back({.id = DialogId::Input7, .width = 2880, .height = 3210, .heading = Heading::title_yellow, .fields = {},
                 .load_empties = {slot::value2},
                 .cancel_marks = {{slot::param(0), u""}, {slot::param(1), u""}, {slot::param(2), u""},
                                  {slot::param(3), u""}, {slot::param(4), u""}},
                 .hand_built = true});
    add_array_dialog_rows(t);
    // Moves each row instead of copying its field lists, so the vector this walks through must not
    // be one that is read again later.
    for (DialogForm& row : action_dialog_rows()) t.push_back(std::move(row));
    return t;
}

// The vector does not change once built, which the callers depend on: dialog_form returns
// references into it, and a TableDialogModel keeps a reference to its form, not a copy.
const std::vector<DialogForm>& table() {
    static const std::vector<DialogForm> rows = build_table();
    return rows;
}

// Gives Va to Vz in order, 26 names, so the index of an entry is the distance of its letter from
// a.
QStringList variable_names() {
    QStringList names;
    for (char16_t c = u'a'; c <= u'z'; ++c) names << QStringLiteral("V") + QChar(c);
    return names;
}

}  // namespace

// Returns an empty string for an id that is not listed.
QString dialog_name(DialogId id) {
    for (const DialogName& n : names()) {
        if (n.id == id) return QLatin1String(n.name);
    }
    return {};
}

// The reverse of dialog_name. The comparison is exact and minds the case: F_input1 is found,
// f_input1 gives nullopt.
std::optional<DialogId> dialog_by_name(const QString& name) {
    for (const DialogName& n : names()) {
        if (name == QLatin1String(n.name)) return n.id;
    }
    return std::nullopt;
}

// Follows the name list, so the ids written out above come first, then the arrays, then the
// actions. This is not the order of the table, where Input9 comes right after Input3.
std::vector<DialogId> all_dialogs() {
    std::vector<DialogId> ids;
    for (const DialogName& n : names()) ids.push_back(n.id);
    return ids;
}

// The reference points into the static table and stays valid. An id without a row does not fail
// here but gets the first row, Input1, so a name and its row have to be added together.
const DialogForm& dialog_form(DialogId id) {
    for (const DialogForm& row : table()) {
        if (row.id == id) return row;
    }
    // Every id has its row; the table test holds the two lists together.
    return table().front();
}

// The order of the texts is part of the result, since a row's select counts into it. The switch
// has no default, which lets a compiler warn when a new FixedItems value has no case.
QStringList fixed_items(FixedItems fixed) {
    QStringList back;
    for (int i = 1; i <= 9; ++i) back << QStringLiteral("前%1").arg(i);
    switch (fixed) {
    case FixedItems::none: return {};
    case FixedItems::bar_positions: return QStringList{QStringLiteral(" ")} + back + variable_names();
    case FixedItems::short_bar_positions: return QStringList{QStringLiteral(" ")} + back;
    case FixedItems::back_bar_positions: return back + variable_names();
    case FixedItems::variables: return variable_names();
    case FixedItems::variables_and_texts: {
        QStringList items = variable_names();
        // Walks the function codes upwards from S1 until one has no slot. The number in the name
        // comes from the slot, not the code: slot 0 becomes S1$. The codes must therefore follow
        // one another, as a gap would end the list early.
        for (int code = fn::S1; text_variable_slot(code) >= 0; ++code) {
            items << QStringLiteral("S%1$").arg(text_variable_slot(code) + 1);
        }
        return items;
    }
    // 35 items: the digits 1 to 9, then the 26 variables.
    case FixedItems::line_numbers: {
        QStringList items;
        for (int i = 1; i <= 9; ++i) items << QString::number(i);
        return items + variable_names();
    }
    // Input58 and Input67 start on index 3 of this list, the closing price; an item inserted
    // before it would change their default without an error.
    case FixedItems::quote_kinds:
        return {QStringLiteral("1.開盤價"), QStringLiteral("2.最高價"), QStringLiteral("3.最低價"),
                QStringLiteral("4.收盤價"), QStringLiteral("5.成交量"), QStringLiteral("6.漲跌")};
    case FixedItems::arrays: return array_items();
    // Here the blank comes last, at index 26, and not first as in the bar positions.
    case FixedItems::variables_then_blank: return variable_names() << QStringLiteral(" ");
    }
    return {};
}

// Chooses the periods a field may offer. minutes ignores the letter; preset_first looks at its
// first character only; preset_whole needs the entire text to match. A text of "mx" thus gives the
// day, week and month list under preset_first but the minutes under preset_whole. An empty or
// unknown letter ends with the minutes too.
QStringList period_items(const QString& letter, KindLetter from) {
    // Built once and shared; returning it is cheap because Qt lists copy their data only when one
    // is changed.
    static const QStringList minutes = period_texts(kMinutePeriods, &Period::caption);
    if (from == KindLetter::minutes) return minutes;
    const QString kind = from == KindLetter::preset_whole ? letter : letter.left(1);
    // first<1>() is a view of just the first entry, so "d" offers a single period while "m" offers
    // the whole of kDayWeekMonth.
    if (kind == u"d") return period_texts(kDayWeekMonth.first<1>(), &Period::caption);
    if (kind == u"m") return period_texts(kDayWeekMonth, &Period::caption);
    // Only a preset that is exactly "5" narrows the list to the first minute period. Under
    // preset_first a 5 falls through to the full list below.
    if (from == KindLetter::preset_whole && kind == u"5")
        return period_texts(kMinutePeriods.first<1>(), &Period::caption);
    return minutes;
}

}  // namespace kavo
