/*
 * Builds the rows for the array dialogs as plain data: size, heading, fields, opening values and
 * the slot that takes each field's answer. Small helpers fill in one kind of field each, and
 * add_array_dialog_rows adjusts their results and pushes finished forms onto the caller's table.
 * Two things depend on the order of a form's fields. Members such as active_if, key_field and
 * enter_field point at a field by its position from 0, and several fields may share a slot, the
 * later ones marked append. Moving a field therefore means checking both.
 */
#include "dialogs/dialog_table_arrays.h"

#include "strategy/program/periods.h"

#include <initializer_list>
#include <span>

namespace kavo {

namespace {

using K = FieldKind;
using A = Answer;

// The list itself comes from FixedItems::arrays, and select is the index it opens on. Dialogs that
// need two arrays pass 1 for the second one, so that the two lists do not open on the same array.
FieldForm array_list(const char* name, const char16_t* label, int row, ExchangeSlot to, int select = 0,
                     Answer answer = A::array_number) {
    return {.name = name, .kind = K::array_number, .label = label, .row = row, .fixed = FixedItems::arrays,
            .select = select, .answer = answer, .to = to};
}

// An editable box listing Va..Vz whose text becomes a cell, result or value number.
FieldForm number_box(const char* name, const char16_t* label, int row, const char16_t* text, Answer answer, ExchangeSlot to) {
    // The box is editable, so text is what it opens with and need not be one of the listed
    // variables. Two boxes given the same row form a range, the second labelled ~.
    return {.name = name, .kind = K::cell_or_variable, .label = label, .row = row, .fixed = FixedItems::variables,
            .editable = true, .text = text, .answer = answer, .to = to};
}

// No answer form is set here, so FieldForm's default holds unless the caller replaces it, as the
// comparison lists of Input13 do. The label may be null.
FieldForm list(const char* name, const char16_t* label, int row, std::vector<const char16_t*> items, ExchangeSlot to,
               int select = 0) {
    return {.name = name, .kind = K::choice, .label = label, .row = row, .items = std::move(items), .select = select, .to = to};
}

// Item_texts runs parallel to items and must have the same length and order: the answer is the
// text at the chosen index, not the caption. With 遞減, 遞增 and D, A, the first option stores D.
FieldForm options(const char* name, int row, std::vector<const char16_t*> items, std::vector<const char16_t*> item_texts,
                  ExchangeSlot to, int select = 0, int columns = 2) {
    return {.name = name, .kind = K::choice, .row = row, .items = std::move(items), .options = true,
            .option_columns = columns, .select = select, .answer = A::item_text, .to = to, .item_texts = std::move(item_texts)};
}

// A text of each period of the selections, in their order.
std::vector<const char16_t*> array_period_items(std::initializer_list<std::span<const Period>> selections,
                                                const char16_t* Period::*text) {
    // Only pointers are collected, so the items go on pointing at the texts of the period tables.
    // The member pointer picks which text of a period is shown, such as caption for lists or
    // box_text for option buttons.
    std::vector<const char16_t*> items;
    for (std::span<const Period> rows : selections)
        for (const Period& p : rows) items.push_back(p.*text);
    return items;
}

// A box opens with select 1 and answers with a flag. The default slot::none suits a box whose one
// job is to switch another field through active_if.
FieldForm check(const char* name, const char16_t* caption, int row, ExchangeSlot to = slot::none) {
    return {.name = name, .kind = K::check, .label = caption, .row = row, .select = 1, .answer = A::flag_1_0, .to = to};
}

// The range dialogs: array, from ~ to and, for some, a value row above the range that is tested
// after it.
DialogForm range_dialog(DialogId id, Heading heading, const char16_t* fixed, const char16_t* range_label,
                        const char16_t* value_label = nullptr, const char16_t* value_text = nullptr) {
    // The value row, when there is one, takes row 1 and pushes the range down to row 2. The height
    // grows by 390 for it, from 1800 to 2190, the same step other forms here use for a further
    // row.
    const int range_row = value_label ? 2 : 1;
    // Tab_by_row is needed because the value box is pushed last but sits above the range, so field
    // order and screen order differ.
    DialogForm d{.id = id, .width = 2580, .height = value_label ? 2190 : 1800, .heading = heading, .fixed_heading = fixed,
                 .fields = {array_list("Cb0", u"針對陣列", 0, slot::value1),
                            number_box("Cb1", range_label, range_row, u"1", A::cell_number, slot::value2),
                            number_box("Cb2", u"~", range_row, u"250", A::cell_number, slot::value3)},
                 .tab_by_row = true, .load_empties = {slot::value2, slot::value3}};
    // Appending keeps the array and the two range ends at positions 0 to 2 in all the range
    // dialogs, with or without a value row.
    if (value_label) d.fields.push_back(number_box("Cb3", value_label, 1, value_text, A::value_number, slot::value4));
    return d;
}


}  // namespace

// Pairs each dialog id with its form name. The ids are the same 19 that add_array_dialog_rows
// pushes rows for, so a dialog added to one list belongs in the other as well.
std::vector<DialogName> array_dialog_names() {
    return {{DialogId::Input11, "F_input11"}, {DialogId::Input12, "F_input12"}, {DialogId::Input13, "F_input13"},
            {DialogId::Input14, "F_input14"}, {DialogId::Input15, "F_input15"}, {DialogId::Input16, "F_input16"},
            {DialogId::Input17, "F_input17"}, {DialogId::Input18, "F_input18"}, {DialogId::Input19, "F_input19"},
            {DialogId::Input20, "F_input20"}, {DialogId::Input21, "F_input21"}, {DialogId::Input22, "F_input22"},
            {DialogId::Input23, "F_input23"}, {DialogId::Input24, "F_input24"}, {DialogId::Input25, "F_input25"},
            {DialogId::Input26, "F_input26"}, {DialogId::Input52, "F_input52"}, {DialogId::Input53, "F_input53"},
            {DialogId::Input62, "F_input62"}};
}

// Appends to the table without clearing it, so a second call on the same table would add every row
// again. The inner blocks keep the adjusted fields local, and fields are copied into a form, so
// changes must come before the push_back. The price list below has 21 items, ten up, 平盤 and ten
// down; it opens on index 10, which is 平盤.
void add_array_dialog_rows(std::vector<DialogForm>& t) {
    // Price level, bar distance, support lines, consolidation box and revenue.
    t.push_back({.id = DialogId::Input11, .width = 2580, .height = 1410, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"價位",
                 .fields = {{.name = "Cb1", .kind = K::choice,
                             .items = {u"上10檔", u"上9檔", u"上8檔", u"上7檔", u"上6檔", u"上5檔", u"上4檔", u"上3檔",
                                       u"上2檔", u"上1檔", u"平盤", u"下1檔", u"下2檔", u"下3檔", u"下4檔", u"下5檔",
                                       u"下6檔", u"下7檔", u"下8檔", u"下9檔", u"下10檔"},
                             .select = 10, .answer = A::centred_index}}});
    // The period list is the first field but answers into value3, and the two variable lists share
    // row 1. They open on indexes 0 and 1, so that the distance starts between two different
    // variables.
    t.push_back({.id = DialogId::Input12, .width = 2580, .height = 1800, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"K線距離",
                 .fields = {{.name = "Cb3", .kind = K::choice, .row = 0,
                             .items = array_period_items({kDayWeekMonth}, &Period::caption), .to = slot::value3},
                            {.name = "Cb1", .kind = K::choice, .row = 1, .fixed = FixedItems::variables},
                            {.name = "Cb2", .kind = K::choice, .row = 1, .fixed = FixedItems::variables, .select = 1,
                             .to = slot::value2}},
                 .load_empties = {slot::value2, slot::value3}});
    // Only the first two entries of kDayWeekMonth are offered, one for each option column. Each
    // check box has its own parameter slot, and load_marks puts 0 into all three when the dialog
    // loads.
    t.push_back({.id = DialogId::Input24, .width = 2580, .height = 1800, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"支撐壓力線",
                 .fields = {{.name = "Opt", .kind = K::choice, .row = 0,
                             .items = array_period_items({kDayWeekMonth.first<2>()}, &Period::box_text),
                             .options = true, .option_columns = 2, .answer = A::option_number},
                            check("Chk1", u"短線", 1, slot::param(0)), check("Chk2", u"中線", 1, slot::param(1)),
                            check("Chk3", u"長線", 1, slot::param(2))},
                 .key_control = 0,
                 .load_marks = {{slot::param(0), u"0"}, {slot::param(1), u"0"}, {slot::param(2), u"0"}}});
    {
        // The eighth kind is one the catalogue turns into a period letter. The minutes end at 120.
        FieldForm kind = list("Cb1", u"K線", 0,
                              array_period_items({kMinutePeriods.first<8>(), kDayWeekMonth}, &Period::caption),
                              slot::value3);
        // The helper takes no suffix, so the unit shown behind the box is set afterwards, as for
        // the two boxes below.
        FieldForm distance = number_box("Cb2", u"距離 <=", 1, u"40", A::fixed_cell_number, slot::value1);
        distance.suffix = u"根K棒";
        FieldForm width = number_box("Cb3", u"寬度 >=", 2, u"8", A::fixed_cell_number, slot::value2);
        width.suffix = u"根K棒";
        FieldForm height = number_box("Cb4", u"高度 <=", 3, u"10", A::fixed_cell_number, slot::value4);
        height.suffix = u"點";
        // Position 1 is the distance box, which is both the key field and the first to get the
        // focus; the period list stands before it at position 0. The slots do not follow the rows:
        // the rows from top to bottom answer into value3, value1, value2 and value4.
        t.push_back({.id = DialogId::Input25, .width = 2580, .height = 2580, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"盤整區塊", .fields = {kind, distance, width, height}, .key_field = 1,
                     .first_focus = 1, .load_empties = {slot::value2}});
    }
    // The second list has no label of its own. Its slot, value2, is emptied on load.
    t.push_back({.id = DialogId::Input26, .width = 2580, .height = 1800, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"月營收",
                 .fields = {{.name = "Cb1", .kind = K::bar_position, .row = 0, .fixed = FixedItems::back_bar_positions},
                            list("Cb2", nullptr, 1,
                                 {u"月營收", u"月營收_年累計", u"月營收_上月比較%", u"月營收_去年同月比較%", u"月營收_年累計比較%"},
                                 slot::value2)},
                 .load_empties = {slot::value2}});

    // One cell: read, and fill.
    {
        // Array and cell share value1. The array list comes first in the form and writes the slot,
        // then this box adds its number behind it, so swapping the two fields would turn the
        // answer round.
        FieldForm cell = number_box("Cb2", u"位置", 1, u"250", A::cell_number, slot::value1);
        cell.append = true;
        t.push_back({.id = DialogId::Input14, .width = 2580, .height = 1800, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"陣列值",
                     .fields = {array_list("Cb1", u"陣列", 0, slot::value1, 0, A::array_number_2), cell},
                     .enter_field = 1});
    }
    // No field answers into value3. It is emptied on load and set to 0 by ok_marks when the dialog
    // is confirmed, while the fill value goes to value4.
    t.push_back({.id = DialogId::Input52, .width = 2580, .height = 2190, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"陣列單格填值",
                 .fields = {array_list("Cb0", u"針對陣列", 0, slot::value1),
                            number_box("Cb1", u"填入位置", 1, u"1", A::cell_number, slot::value2),
                            number_box("Cb3", u"填入數值", 2, u"0", A::value_number, slot::value4)},
                 .load_empties = {slot::value2, slot::value3}, .ok_marks = {{slot::value3, u"0"}}});

    // Ranges.
    t.push_back(range_dialog(DialogId::Input17, Heading::fixed_yellow, u"陣列區間加總", u"加總區間"));
    t.push_back(range_dialog(DialogId::Input19, Heading::fixed_yellow, u"陣列位階", u"比對區間"));
    t.push_back(range_dialog(DialogId::Input20, Heading::fixed_yellow, u"陣列填值", u"填入區間", u"填入數值", u"0"));
    // Unlike the three range dialogs before it, this one passes no fixed heading text, and its
    // value box opens on 10.
    t.push_back(range_dialog(DialogId::Input62, Heading::title_yellow, nullptr, u"計算區間", u"均值參數", u"10"));

    // Sort and high and low points: a second array takes the positions while the box is ticked.
    {
        // Opens on the second array, so the positions do not start out aimed at the array being
        // sorted. Value3 already holds D or A from the option buttons, and append puts the array
        // number behind that letter. Active_if {4, 1} names the field at position 4, Chk1, and the
        // value 1 for ticked; a field inserted before Chk1 would shift that position.
        FieldForm positions = array_list("Cb1", u"陣列", 3, slot::value3, 1);
        positions.append = true;
        positions.active_if = {4, 1};
        t.push_back({.id = DialogId::Input15, .width = 3600, .height = 2580, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"陣列排序",
                     .fields = {array_list("Cb0", u"針對陣列", 0, slot::value4),
                                number_box("Cb2", u"排序區間", 1, u"1", A::cell_number, slot::value1),
                                number_box("Cb3", u"~", 1, u"250", A::cell_number, slot::value2),
                                options("Opt", 2, {u"遞減", u"遞增"}, {u"D", u"A"}, slot::value3),
                                check("Chk1", u"輸出相對位置至", 3), positions},
                     .load_empties = {slot::value2, slot::value3, slot::value4}});
        // Here value2 belongs to this list alone, so nothing is appended. Chk1 is again at
        // position 4, because the 高低點級數 box stands where the sort form has its option buttons.
        FieldForm points = array_list("Cb1", u"陣列", 3, slot::value2, 1);
        points.active_if = {4, 1};
        t.push_back({.id = DialogId::Input23, .width = 3600, .height = 2580, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"陣列高低點",
                     .fields = {array_list("Cb0", u"針對陣列", 0, slot::value1),
                                number_box("Cb2", u"偵測區間", 1, u"1", A::fixed_cell_number, slot::param(0)),
                                number_box("Cb3", u"~", 1, u"250", A::fixed_cell_number, slot::param(1)),
                                number_box("Cb4", u"高低點級數", 2, u"4", A::fixed_cell_number, slot::param(2)),
                                check("Chk1", u"輸出相對位置至", 3), points},
                     .load_empties = {slot::value2, slot::param(0), slot::param(1), slot::param(2)}});
    }

    // Arithmetic and shift.
    {
        // The number box and the array list below both answer into param(3) without append. That
        // works because active_if ties them to opposite choices of the option field at position 4:
        // 0 is 數值 and 1 is 陣列, so one of them is active at a time.
        FieldForm operand = number_box("Cb5", nullptr, 3, u"1", A::value_number, slot::param(3));
        operand.active_if = {4, 0};
        FieldForm other = array_list("Cb1", nullptr, 4, slot::param(3), 1);
        other.active_if = {4, 1};
        // The option buttons stand in one column from row 3, which puts 數值 on row 3 and 陣列 on row
        // 4. This list goes into the second of two columns on row 4, to sit beside its own button.
        other.column = 1;
        other.columns = 2;
        t.push_back({.id = DialogId::Input16, .width = 2580, .height = 2970, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"陣列運算",
                     .fields = {array_list("Cb0", u"針對陣列", 0, slot::value1),
                                number_box("Cb3", u"運算區間", 1, u"1", A::cell_number, slot::param(1)),
                                number_box("Cb4", u"~", 1, u"250", A::cell_number, slot::param(2)),
                                list("Cb2", u"運算處理", 2, {u"+", u"-", u"*", u"/"}, slot::value2),
                                options("Opt", 3, {u"數值", u"陣列"}, {u"N", u"A"}, slot::value3, 0, 1), operand, other},
                     .load_empties = {slot::value2, slot::value3, slot::value4}});
    }
    // The direction opens on index 1, 向右, and so stores R unless changed. Distance and filler have
    // slots of their own, value3 and value4.
    t.push_back({.id = DialogId::Input18, .width = 2580, .height = 2580, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"針對平移",
                 .fields = {array_list("Cb0", u"針對陣列", 0, slot::value1),
                            options("Opt", 1, {u"向左", u"向右"}, {u"L", u"R"}, slot::value2, 1),
                            number_box("Cb1", u"距離", 2, u"1", A::cell_number, slot::value3),
                            number_box("Cb2", u"空位補", 3, u"0", A::value_number, slot::value4)},
                 .load_empties = {slot::value2, slot::value3, slot::value4}});

    // Cross and divergence: numbers a token gives four characters each.
    t.push_back({.id = DialogId::Input21, .width = 2880, .height = 3360, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"陣列交叉",
                 .fields = {array_list("Cb0", u"主要陣列A", 0, slot::value1), array_list("Cb1", u"比對陣列B", 1, slot::value2, 1),
                            number_box("Cb2", u"發生黃金交叉", 2, u"1", A::result_number, slot::param(0)),
                            number_box("Cb3", u"發生死亡交叉", 3, u"-1", A::result_number, slot::param(1)),
                            number_box("Cb4", u"未交叉 A > B", 4, u"2", A::result_number, slot::param(2)),
                            number_box("Cb5", u"未交叉 A < B", 5, u"-2", A::result_number, slot::param(3))},
                 .load_empties = {slot::value2, slot::param(0), slot::param(1), slot::param(2), slot::param(3)}});
    // The two array lists open on different entries, as in the cross dialog. The answer for no
    // divergence goes to value3, while the range, the two divergence results and the 級距 use
    // param(0) to param(4). The 級距 opens on kDivergenceReach from the header, so that the offered
    // value is kept in one place.
    t.push_back({.id = DialogId::Input22, .width = 2880, .height = 3750, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"陣列背離",
                 .fields = {array_list("Cb0", u"主要陣列A", 0, slot::value1), array_list("Cb1", u"比對陣列B", 1, slot::value2, 1),
                            number_box("Cb2", u"限制間距", 2, u"3", A::narrow_range_number, slot::param(0)),
                            number_box("Cb3", u"~", 2, u"22", A::narrow_range_number, slot::param(1)),
                            number_box("Cb4", u"發生高檔背離", 3, u"-1", A::narrow_result_number, slot::param(2)),
                            number_box("Cb5", u"發生低檔背離", 4, u"1", A::narrow_result_number, slot::param(3)),
                            number_box("Cb6", u"未發生背離", 5, u"0", A::narrow_result_number, slot::value3),
                            number_box("Cb7", u"級距", 6, kDivergenceReach, A::narrow_result_number, slot::param(4))},
                 .load_empties = {slot::value2, slot::param(0), slot::param(1), slot::param(2), slot::param(3)}});

    // The conditional range sort: no key control, and Cancel empties all six answers.
    {
        // Shared by both conditions. The two lists run in parallel: the box shows >= and stores 1,
        // or shows <> and stores 6.
        const std::vector<const char16_t*> comparisons = {u">=", u">", u"=", u"<=", u"<", u"<>"};
        const std::vector<const char16_t*> comparison_texts = {u"1", u"2", u"3", u"4", u"5", u"6"};
        FieldForm day = {.name = "Cb1", .kind = K::bar_position, .label = u"日期", .suffix = u"日", .row = 0,
                         .fixed = FixedItems::bar_positions};
        // Index 16 is the last of the 17 items, so the list opens on 進出貨量. An item added before it
        // moves that index.
        FieldForm item = list("Cb2", u"項目", 1,
                              {u"開盤價", u"最高價", u"最低價", u"收盤價", u"漲跌", u"漲跌幅", u"成交量", u"成交金額", u"內盤量",
                               u"外盤量", u"融資增減", u"融券增減", u"當沖量", u"外資買賣超", u"投信買賣超", u"自營商買賣超",
                               u"進出貨量"},
                              slot::value2, 16);
        // The bars and the values are typed freely and stored as typed.
        FieldForm bars = number_box("Cb_par(0)", u"K線數", 2, u"40", A::text, slot::param(0));
        bars.rule = TextRule::token;
        // The helper's default answer is replaced by the item text, so that the digit of the
        // comparison is what lands in param(1).
        FieldForm first_cmp = list("Cb_par(3)", u"條件", 3, comparisons, slot::param(1));
        first_cmp.answer = A::item_text;
        first_cmp.item_texts = comparison_texts;
        // Adds the typed value behind the comparison digit in param(1). With >= and 0 the slot
        // holds 1 followed by 0. The digit is one character for each comparison, so the value
        // starts at the second.
        FieldForm first_value = number_box("Cb_par(1)", nullptr, 3, u"0", A::text, slot::param(1));
        first_value.append = true;
        first_value.rule = TextRule::token;
        FieldForm join = options("Opt_join", 4, {u"And", u"Or"}, {u"0", u"1"}, slot::param(3));
        // Copied only after the answer and item texts are set, so both conditions encode alike.
        // Just the name, label, row and slot are changed below.
        FieldForm second_cmp = first_cmp;
        second_cmp.name = "Cb_par(4)";
        // Blank as wide as the first row's label, so that the two conditions line up.
        second_cmp.label = u"\u3000\u3000";
        second_cmp.row = 5;
        second_cmp.to = slot::param(2);
        // Opens on a single space instead of 0, and its list has a blank entry after the
        // variables, which the first value's list lacks. It follows the second comparison digit in
        // param(2).
        FieldForm second_value = number_box("Cb_par(2)", nullptr, 5, u" ", A::text, slot::param(2));
        second_value.fixed = FixedItems::variables_then_blank;
        second_value.append = true;
        second_value.rule = TextRule::token;
        // Param(3) gathers three answers in field order: the And/Or digit, this digit and the
        // count. The opening choices, And and 遞減, give 0 and then 1. The label is set here because
        // options() takes none.
        FieldForm order = options("Opt_order", 6, {u"遞增", u"遞減"}, {u"0", u"1"}, slot::param(3), 1);
        order.append = true;
        order.label = u"排序";
        // Comes last in param(3), behind two digits of one character each, so the length of the
        // count does not move them.
        FieldForm count = {.name = "T_num", .kind = K::free_text, .label = u"取前", .suffix = u"位", .row = 7, .text = u"5",
                           .answer = A::number_or_default, .to = slot::param(3), .append = true};
        // The field order here is also the order of writing: each comparison must stand before its
        // value, and join before order before count, or the appended slots come out wrong.
        t.push_back({.id = DialogId::Input13, .width = 3390, .height = 4080, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"區間條件排序",
                     .fields = {day, item, bars, first_cmp, first_value, join, second_cmp, second_value, order, count},
                     .key_field = -1, .load_empties = {slot::value2},
                     .cancel_marks = {{slot::value1, u""}, {slot::value2, u""}, {slot::param(0), u""}, {slot::param(1), u""},
                                      {slot::param(2), u""}, {slot::param(3), u""}}});
    }

    // Built by hand: the loader's 36 series in four columns.
    t.push_back({.id = DialogId::Input53, .width = 11000, .height = 6500, .heading = Heading::none, .fields = {},
                 .key_field = -1, .load_empties = {slot::value2, slot::value3}, .hand_built = true});
}

}  // namespace kavo
