/*
 * Builds the table that describes a family of input dialogs as data: size, heading, the fields
 * with their captions and checks, and the slots the answers go to. Small helpers make the common
 * fields, three builders append finished forms to one vector, and action_dialog_rows hands that
 * vector out. Fields refer to one another by their position in the form's field list (enables,
 * fills, key_field, check_order), so inserting or moving a field means renumbering those
 * references. Captions and items are raw char16_t pointers, so text that is not a literal is kept
 * in function-local statics that outlive the forms.
 */
#include "dialogs/dialog_table_actions.h"

#include "chart/pane_indicators.h"

#include <string>

namespace kavo {

namespace {

using K = FieldKind;
using A = Answer;

// The value boxes of the chart objects offer the names handed over and the declared names, and
// take an offered name or a number.
FieldForm value_box(const char* name, const char16_t* label, int row, const char16_t* text, const char16_t* message,
                    ExchangeSlot to) {
    // Designated initialisers must follow the declaration order of FieldForm, and a member left
    // out takes its default there. The check is filled here for every value box, which lets
    // callers adjust it afterwards through f.check without testing it first.
    return {.name = name, .kind = K::number, .label = label, .row = row, .names = NamesFrom::preset,
            .declared = DeclaredFrom::value1_marked, .editable = true, .text = text, .to = to,
            .check = ValueCheck{.message = message}};
}

// A value that must not be below 0 once it is a number.
FieldForm non_negative_box(const char* name, const char16_t* label, int row, const char16_t* text,
                           const char16_t* message, const char16_t* negative, ExchangeSlot to) {
    // Starts from the plain box, so text that is no number still gets `message`; `negative` is the
    // separate text for a number under the minimum. With min at 0, an entry of -5 is refused with
    // `negative` while 0 passes.
    FieldForm f = value_box(name, label, row, text, message, to);
    f.check->out_of_range = negative;
    f.check->min = 0;
    return f;
}

// The name is fixed to Cb5, so a form can hold one width list without two fields sharing a name.
// The items are bare digits, with no number prefix to strip as in the style and pane lists.
FieldForm width_list(int row, ExchangeSlot to) {
    return {.name = "Cb5", .kind = K::choice, .label = u"線條寬度", .row = row,
            .items = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"}, .to = to};
}

// The answer is the first character of the chosen item, so the digit in front of the dot is the
// stored value and not decoration: picking "3.破折-點線" yields "3". Reordering the items is harmless
// to stored values as long as the digits stay with their texts, but an item numbered 10 would
// answer "1".
FieldForm style_list(const char* name, const char16_t* label, int row, ExchangeSlot to) {
    return {.name = name, .kind = K::choice, .label = label, .row = row,
            .items = {u"0.實線", u"1.破折線", u"2.點線", u"3.破折-點線", u"4.破折-點-點線", u"5.透明線", u"6.內實線"},
            .answer = A::first_char, .to = to};
}

// Answers with the leading digit as style_list does, so "2.技術指標#2" yields "2" and the main chart
// yields "0". The name is a parameter because the forms already use different Cb numbers for other
// boxes.
FieldForm pane_list(const char* name, int row, ExchangeSlot to) {
    return {.name = name, .kind = K::choice, .label = u"顯示視窗", .row = row,
            .items = {u"0.主畫面", u"1.技術指標#1", u"2.技術指標#2", u"3.技術指標#3"}, .answer = A::first_char, .to = to};
}

// `colour` is the colour the button starts with. Forms that need a tint do not use this helper and
// write the field out in full.
FieldForm colour_button(const char* name, const char16_t* label, int row, uint32_t colour, ExchangeSlot to) {
    return {.name = name, .kind = K::colour, .label = label, .row = row, .to = to, .colour = colour};
}

// The starting tick is carried in `select`, as 1 or 0, and the answer is a 1/0 flag. What the tick
// enables is not set here; callers fill `enables` once they know the positions of the dependent
// fields.
FieldForm check_box(const char* name, const char16_t* label, int row, bool ticked, ExchangeSlot to) {
    return {.name = name, .kind = K::check, .label = label, .row = row, .select = ticked ? 1 : 0, .answer = A::flag_1_0,
            .to = to};
}

// The default rule suits descriptive text. File paths pass TextRule::token instead, and the
// callers then also switch the answer to A::path.
FieldForm free_box(const char* name, const char16_t* label, int row, const char16_t* text, ExchangeSlot to,
                   TextRule rule = TextRule::slash_joined) {
    return {.name = name, .kind = K::free_text, .label = label, .row = row, .text = text, .to = to, .rule = rule};
}

// Chk3, Cb8 and T_par_name at `first`, `first` + 1 and + 2 of the row's fields.
void add_show_value(std::vector<FieldForm>& fields, int row) {
    // The position is read before anything is pushed, because `enables` needs absolute indexes in
    // the whole form. In the straight-line form ten fields come first, so Chk3 lands at 10 and
    // enables 11 and 12; in the bar form five come first, giving 5, 6 and 7. The slots param(11)
    // to param(13) are fixed, so a form that calls this must leave them free.
    const int first = int(fields.size());
    FieldForm tick = check_box("Chk3", u"顯示數值", row, false, slot::param(11));
    tick.enables = {first + 1, first + 2};
    fields.push_back(tick);
    // Starts disabled to agree with the unticked Chk3 pushed just before; the name box below does
    // the same. If the tick were made to start on, both flags would have to change with it.
    fields.push_back({.name = "Cb8", .kind = K::choice, .label = u"順位", .row = row, .items = {u"1", u"2", u"3"},
                      .to = slot::param(12), .starts_disabled = true});
    FieldForm name = free_box("T_par_name", u"名稱", row, u"數值", slot::param(13));
    name.starts_disabled = true;
    fields.push_back(name);
}

// The first coordinate is answered twice, into value1 and into param(1). That is why the other
// fields of the forms that use this helper start numbering their slots at param(2).
FieldForm first_x(const char16_t* label, const char16_t* text, const char16_t* message) {
    FieldForm f = value_box("Cb1", label, 0, text, message, slot::value1);
    f.also = slot::param(1);
    return f;
}

// Returns the captions of the hot-key buttons: 62 letters and digits, 12 function keys and 19
// named keys, 93 in all. The order is a contract with key_notations, which pairs with this list by
// index, so a key added here needs its notation at the same place there.
const std::vector<const char16_t*>& key_captions() {
    // This vector owns the characters and is never changed after its initialiser has run. Short
    // strings usually keep their text inside the string object itself, so growing or reordering
    // the vector later would leave the pointers taken below dangling.
    static const std::vector<std::u16string> texts = [] {
        std::vector<std::u16string> v;
        for (char16_t c = u'A'; c <= u'Z'; ++c) v.push_back(std::u16string(1, c));
        for (char16_t c = u'a'; c <= u'z'; ++c) v.push_back(std::u16string(1, c));
        for (char16_t c = u'0'; c <= u'9'; ++c) v.push_back(std::u16string(1, c));
        for (int i = 1; i <= 12; ++i) v.push_back(u"F" + QString::number(i).toStdU16String());
        for (const char16_t* k : {u"↑", u"↓", u"←", u"→", u"TAB", u"ESC", u"HOME", u"END", u"ENTER", u"DEL", u"INS",
                                  u"PAGE UP", u"PAGE DOWN", u"BACKSPACE", u"PRINT SCREEN", u"SCROLL LOCK", u"BREAK",
                                  u"CAPS LOCK", u"NUM LOCK"}) {
            v.push_back(k);
        }
        return v;
    }();
    // Declared after `texts` on purpose: function-local statics are initialised in the order
    // control reaches them, so the strings are complete and at their final addresses when c_str()
    // is taken. Being static, both can be used in the lambda without a capture.
    static const std::vector<const char16_t*> pointers = [] {
        std::vector<const char16_t*> p;
        for (const std::u16string& t : texts) p.push_back(t.c_str());
        return p;
    }();
    return pointers;
}

// Gives the key text that goes with each caption, index for index: 0 is "A" in both lists, 62 is
// "F1" against "{F1}", and 74 is "↑" against "{UP}". It is built with the same owner-plus-pointers
// pair of statics as key_captions, for the same lifetime reason.
const std::vector<const char16_t*>& key_notations() {
    static const std::vector<std::u16string> texts = [] {
        std::vector<std::u16string> v;
        const std::vector<const char16_t*>& captions = key_captions();
        constexpr size_t kPlainKeys = 62;  // letters and digits send themselves
        // Copies the first 62 captions, which relies on key_captions putting letters and digits
        // before all other keys. If a key were inserted among them, kPlainKeys would have to grow
        // too, or every later pair would be shifted by one.
        for (size_t i = 0; i < kPlainKeys; ++i) v.push_back(captions[i]);
        for (int i = 1; i <= 12; ++i) v.push_back(u"{F" + QString::number(i).toStdU16String() + u"}");
        for (const char16_t* k : {u"{UP}", u"{DOWN}", u"{LEFT}", u"{RIGHT}", u"{TAB}", u"{ESC}", u"{HOME}", u"{END}",
                                  u"{ENTER}", u"{DEL}", u"{INS}", u"{PGUP}", u"{PGDN}", u"{BACKSPACE}", u"{PRTSC}",
                                  u"{SCROLLLOCK}", u"{BREAK}", u"{CAPSLOCK}", u"{NUMLOCK}"}) {
            v.push_back(k);
        }
        return v;
    }();
    static const std::vector<const char16_t*> pointers = [] {
        std::vector<const char16_t*> p;
        for (const std::u16string& t : texts) p.push_back(t.c_str());
        return p;
    }();
    return pointers;
}

// Shared by the mark lists of Input27 and Input76 and by mark_symbols. Each entry is a single
// UTF-16 unit, so an answer that takes the first character keeps the whole symbol. The vector is
// filled during static initialisation, so code that runs from another file's static initialiser
// could find it still empty.
const std::vector<const char16_t*> kSymbols = {u"◎", u"↑", u"↓", u"多", u"空", u"▲", u"▼",
                                                u"△", u"▽", u"★", u"☆", u"◆", u"◇", u"※"};

// Appends the forms for lines, rectangles, steps, bars, circles, ellipses and text. The pane digit
// goes to param(10) in all of them except the ellipse, whose extra ratio field pushes it to
// param(11).
void chart_object_rows(std::vector<DialogForm>& t) {
    {
        // Two fields with the same row number share one line of the dialog, as the X and Y of a
        // point do here. Slots run on from 1 to 10 in field order, and the optional value display
        // then takes 11 to 13.
        std::vector<FieldForm> f = {
            first_x(u"點1 X軸", u"0", u"點1 X軸必須是數字!!"),
            value_box("Cb2", u"點1 Y軸", 0, u"6000", u"點1 Y軸必須是數字!!", slot::param(2)),
            check_box("Chk1", u"點1方向延展", 1, false, slot::param(3)),
            value_box("Cb3", u"點2 X軸", 2, u"-1", u"點2 X軸必須是數字!!", slot::param(4)),
            value_box("Cb4", u"點2 Y軸", 2, u"6000", u"點2 Y軸必須是數字!!", slot::param(5)),
            check_box("Chk2", u"點2方向延展", 3, false, slot::param(6)),
            width_list(4, slot::param(7)),
            style_list("Cb6", u"線條樣式", 4, slot::param(8)),
            colour_button("C_color", u"線條顏色", 5, kWhite, slot::param(9)),
            pane_list("Cb7", 5, slot::param(10)),
        };
        add_show_value(f, 6);
        t.push_back({.id = DialogId::Input34, .width = 5400, .height = 3840, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"直線設定", .fields = f});
    }
    // Slot numbers follow the meaning of the parameter and not the place on screen: the colour
    // stands before the fill tick but goes to param(8), while the tick goes to param(5). Moving a
    // field must therefore leave its `to` alone. No field here writes param(9).
    t.push_back({.id = DialogId::Input35, .width = 5400, .height = 3060, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"矩形設定",
                 .fields = {first_x(u"點1 X軸", u"0", u"點1 X軸必須是數字!!"),
                            value_box("Cb2", u"點1 Y軸", 0, u"6000", u"點1 Y軸必須是數字!!", slot::param(2)),
                            value_box("Cb3", u"點2 X軸", 1, u"-1", u"點2 X軸必須是數字!!", slot::param(3)),
                            value_box("Cb4", u"點2 Y軸", 1, u"6000", u"點2 Y軸必須是數字!!", slot::param(4)),
                            colour_button("C_color", u"顏色", 2, kWhite, slot::param(8)),
                            check_box("Chk1", u"填滿顏色", 2, false, slot::param(5)),
                            width_list(3, slot::param(6)),
                            style_list("Cb6", u"線條樣式", 3, slot::param(7)),
                            pane_list("Cb7", 4, slot::param(10))}});
    {
        // The step line needs five parameters of its own, so param(6) to param(9) stay unused and
        // the pane keeps its usual param(10). With six fields here, the show-value tick becomes
        // field 6 and enables 7 and 8.
        std::vector<FieldForm> f = {
            first_x(u"本K線Y軸", u"5500", u"Y軸必須是數字!!"),
            value_box("Cb2", u"上一根K線Y軸", 1, u"5500", u"Y軸必須是數字!!", slot::param(2)),
            width_list(2, slot::param(3)),
            style_list("Cb6", u"線條樣式", 2, slot::param(4)),
            colour_button("C_color", u"顏色", 3, kWhite, slot::param(5)),
            pane_list("Cb7", 3, slot::param(10)),
        };
        add_show_value(f, 4);
        t.push_back({.id = DialogId::Input36, .width = 5400, .height = 3060, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"階梯線設定", .fields = f});
    }
    {
        // For the Opt choice, `items` are the captions and `item_texts` the values returned,
        // matched by position. Solid comes first on screen yet returns "1", and hollow returns
        // "0", so the index of the button must not be taken for the value.
        std::vector<FieldForm> f = {
            first_x(u"Y軸值1", u"5500", u"Y軸值1必須是數字!!"),
            value_box("Cb2", u"Y軸值2", 1, u"5500", u"Y軸值2必須是數字!!", slot::param(2)),
            {.name = "Opt", .kind = K::choice, .row = 2, .items = {u"實心", u"空心"}, .options = true, .option_columns = 2,
             .answer = A::option_text, .to = slot::param(3), .item_texts = {u"1", u"0"}},
            colour_button("C_color", u"顏色", 3, kWhite, slot::param(4)),
            pane_list("Cb7", 3, slot::param(10)),
        };
        add_show_value(f, 4);
        t.push_back({.id = DialogId::Input42, .width = 5400, .height = 3060, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"柱狀線設定", .fields = f});
    }
    // The shapes: the angle boxes are enabled while a shape other than the full one is chosen,
    // and tested and returned whatever the shape.
    auto shape_rows = [](bool circle) {
        // Builds both the circle and the ellipse form; `circle` selects captions, shape choices
        // and the numbering of the tail. The first six fields stand at the same indexes in both,
        // which lets one `enables` list serve the two.
        std::vector<FieldForm> f = {
            first_x(u"圓心X軸", u"0", circle ? u"X軸數必須是數字!!" : u"X軸必須是數字!!"),
            value_box("Cb2", u"圓心Y軸", 0, u"6000", u"Y軸必須是數字!!", slot::param(2)),
            non_negative_box("Cb3", u"半徑", 1, u"50", u"半徑必須是數字!!", u"半徑必須是正整數!!", slot::param(3)),
        };
        // Indexes 4 and 5 are the two angle boxes pushed right after this field: three coordinate
        // and radius boxes take 0 to 2 and the shape choice itself is 3. Anything inserted before
        // the angles must shift these numbers.
        FieldForm shape{.name = "Opt_shp", .kind = K::choice, .row = 2, .options = true, .option_columns = 3,
                        .answer = A::option_text, .to = slot::param(4), .enables = {4, 5}};
        shape.items = circle ? std::vector<const char16_t*>{u"圓", u"圓弧", u"扇形"}
                             : std::vector<const char16_t*>{u"橢圓", u"橢圓弧"};
        shape.item_texts = circle ? std::vector<const char16_t*>{u"0", u"1", u"2"} : std::vector<const char16_t*>{u"0", u"1"};
        f.push_back(shape);
        FieldForm angle1 = value_box("Cb4", u"角度1", 3, u"0", u"角度1必須是數字!!", slot::param(5));
        angle1.suffix = u"(弳度量)";
        angle1.starts_disabled = true;
        // The second angle is a copy of the first, so it inherits the suffix, the starting text 0
        // and the disabled start. Name, label, row, message and slot have to be replaced one by
        // one; one left out would repeat that of the first angle.
        FieldForm angle2 = angle1;
        angle2.name = "Cb7";
        angle2.label = u"角度2";
        angle2.row = 4;
        angle2.check->message = u"角度2必須是數字!!";
        angle2.to = slot::param(6);
        f.push_back(angle1);
        f.push_back(angle2);
        // `p` is the slot of the first closing field, and the four closing fields take p to p + 3.
        // A circle gives 7, 8, 9 and 10 for width, style, colour and pane; an ellipse uses 7 for
        // its ratio and so gives 8, 9, 10 and 11.
        const int p = circle ? 7 : 8;
        if (!circle) {
            FieldForm ratio = non_negative_box("Cb8", u"軸向比", 5, u"1", u"軸向比必須是數字!!", u"軸向比必須是正整數!!",
                                               slot::param(7));
            ratio.suffix = u"( >1 瘦長 , <1 扁平 , =1 正圓)";
            f.push_back(ratio);
        }
        // The ratio box occupies row 5 of the ellipse form, so its closing fields sit on rows 6
        // and 7 where those of the circle sit on 5 and 6. This has to move together with `p` when
        // a field is added for one shape.
        const int row = circle ? 5 : 6;
        f.push_back(width_list(row, slot::param(p)));
        f.push_back(style_list("Cb6", u"線條樣式", row, slot::param(p + 1)));
        f.push_back(colour_button("C_color", u"顏色", row + 1, kWhite, slot::param(p + 2)));
        // Cb7 is already the second angle, and in the ellipse form Cb8 is the ratio, so the pane
        // list takes the next free name in each case.
        f.push_back(pane_list(circle ? "Cb8" : "Cb9", row + 1, slot::param(p + 3)));
        return f;
    };
    t.push_back({.id = DialogId::Input37, .width = 5400, .height = 3840, .heading = Heading::title_yellow,
                 .fields = shape_rows(true)});
    t.push_back({.id = DialogId::Input38, .width = 5400, .height = 4230, .heading = Heading::title_yellow,
                 .fields = shape_rows(false)});
    // The font answer fills two slots, param(3) and param(7). Its button is two rows tall from row
    // 2 and so covers row 3 as well, which is why the colour and pane fields continue on row 4.
    // This form writes neither param(4), param(5) nor param(9).
    t.push_back({.id = DialogId::Input39, .width = 5400, .height = 3450, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"顯示文字",
                 .fields = {first_x(u"定位X軸", u"0", u"定位X軸必須是數字!!"),
                            value_box("Cb2", u"定位Y軸", 0, u"6000", u"定位Y軸必須是數字!!", slot::param(2)),
                            {.name = "Cb3", .kind = K::choice, .label = u"文字", .row = 1, .names = NamesFrom::title,
                             .declared = DeclaredFrom::value1_marked, .editable = true, .text = u"",
                             .answer = A::listed_with_amp, .to = slot::param(6), .rule = TextRule::slash_joined},
                            {.name = "C_font", .kind = K::font, .label = u"字型設定", .row = 2, .to = slot::param(3),
                             .also = slot::param(7), .rows_tall = 2},
                            {.name = "C_color", .kind = K::colour, .label = u"顏色", .row = 4, .to = slot::param(8),
                             .colour = kWhite, .tint = Tint::sample_text_only},
                            pane_list("Cb7", 4, slot::param(10))}});
}

// Appends the signal mark, information row, indicator, price line and colour forms. Here
// param(10), where used, holds the text position of Input43 and not a pane digit as in the chart
// object forms.
void mark_and_row_dialogs(std::vector<DialogForm>& t) {
    // Both key_field and first_focus are 2, the symbol box, although the position choice comes
    // first on screen. The symbol may be typed, but the answer keeps one character, so typing "多單"
    // yields "多"; the leave check covers the case where there is no character to take. A cancel is
    // told apart by the mark "X" paired with value1.
    t.push_back({.id = DialogId::Input27, .width = 3600, .height = 2280, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"自訂訊號選項",
                 .fields = {{.name = "Opt", .kind = K::choice, .label = u"訊號位置", .row = 0, .items = {u"K線上方", u"K線下方"},
                             .options = true, .option_columns = 2, .answer = A::option_text, .item_texts = {u"U", u"D"}},
                            colour_button("C_clr", u"訊號顏色", 1, kMagenta, slot::value2),
                            {.name = "Cb_mark", .kind = K::choice, .label = u"訊號符號", .row = 2, .items = kSymbols,
                             .editable = true, .text = u"◎", .answer = A::first_char, .to = slot::value3,
                             .rule = TextRule::slash_joined, .leave = LeaveCheck::not_empty,
                             .leave_message = u"訊號符號無資料!!"}},
                 .key_field = 2, .first_focus = 2, .cancel_marks = {{slot::value1, u"X"}}, .load_keeps_value1 = true});
    // The row number must lie between 0 and 21, both allowed, which makes 22 rows. The limits are
    // also spelled out in the message text, so changing min or max means changing that text as
    // well. The two colour buttons share row 4 and tint the sample differently, one its text and
    // one its background, starting from black on white. Key field and first focus are 1, the text
    // box.
    t.push_back({.id = DialogId::Input43, .width = 5400, .height = 3840, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"顯示資訊",
                 .fields = {{.name = "Cb1", .kind = K::number, .label = u"資訊列序號", .row = 0, .names = NamesFrom::preset,
                             .declared = DeclaredFrom::value1_marked, .editable = true, .text = u"0", .also = slot::param(1),
                             .check = ValueCheck{.message = u"資訊列序號必須是數字!!",
                                                 .out_of_range = u"資訊列序號必須介於0~21之間!!", .min = 0, .max = 21}},
                            {.name = "Cb3", .kind = K::choice, .label = u"文字", .row = 1, .names = NamesFrom::title,
                             .declared = DeclaredFrom::value1_marked, .editable = true, .text = u"",
                             .answer = A::listed_with_amp, .to = slot::param(6), .rule = TextRule::slash_joined},
                            {.name = "C_font", .kind = K::font, .label = u"字型設定", .row = 2, .to = slot::param(3),
                             .also = slot::param(7), .rows_tall = 2},
                            {.name = "C_color", .kind = K::colour, .label = u"文字顏色", .row = 4, .to = slot::param(8),
                             .colour = 0, .tint = Tint::sample_text},
                            {.name = "C_color2", .kind = K::colour, .label = u"背景顏色", .row = 4, .to = slot::param(9),
                             .colour = kWhite, .tint = Tint::sample_back},
                            {.name = "Opt1", .kind = K::choice, .label = u"文字位置", .row = 5, .items = {u"靠左", u"置中", u"靠右"},
                             .options = true, .option_columns = 3, .answer = A::option_text, .to = slot::param(10),
                             .item_texts = {u"0", u"1", u"2"}},
                            check_box("Chk_last", u"只顯示最後一根K線的數值", 6, true, slot::value2)},
                 .key_field = 1, .first_focus = 1});
    // The list number is also written to param(1), so the name that follows starts at param(2).
    // The form's limit on the name length is stated in the hint; the free text box carries no
    // check for it.
    t.push_back({.id = DialogId::Input44, .width = 3600, .height = 1875, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"自訂技術指標",
                 .fields = {{.name = "Cb1", .kind = K::choice, .label = u"技術指標列號", .row = 0, .items = {u"1", u"2", u"3"},
                             .also = slot::param(1)},
                            free_box("Text1", u"技術指標名稱", 1, u"", slot::param(2))},
                 .hint = u"(中文4個字內)"});
    {
        // Keeps the order of kPaneIndicators and leaves out those for which system_indicator_item
        // returns null. The item pointers are stored in the form and used after this function has
        // returned, so the texts behind them must live at least as long as the table.
        std::vector<const char16_t*> indicators;
        for (const PaneIndicator& indicator : kPaneIndicators) {
            if (const char16_t* item = system_indicator_item(indicator.id)) indicators.push_back(item);
        }
        std::vector<FieldForm> f = {
            {.name = "Cb1", .kind = K::choice, .label = u"技術指標列號", .row = 0, .items = {u"1", u"2", u"3"},
             .also = slot::param(1)},
            {.name = "Cb2", .kind = K::choice, .label = u"技術指標名稱", .row = 1, .items = indicators,
             .select = 1, .to = slot::param(2)},
        };
        // Gives T_par(0) on row 2 to param(3), T_par(1) on row 3 to param(4) and T_par(2) on row 4
        // to param(5). The names come from an array of literals because the field keeps the bare
        // pointer; a name composed in a local string would be gone once the loop body ends.
        for (int i = 0; i < 3; ++i) {
            static const char* const names[] = {"T_par(0)", "T_par(1)", "T_par(2)"};
            f.push_back(free_box(names[i], u"參數", 2 + i, u"9", slot::param(3 + i)));
        }
        t.push_back({.id = DialogId::Input45, .width = 3600, .height = 2940, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"設定系統指標", .fields = f, .system_indicator_rows = true});
    }
    // Key field and first focus are 3, the X coordinate box, since a list and a name box come
    // before it in the fields. The pane list returns a digit to value1 and has no parameter for a
    // second slot, so that slot is added right after the push, while this form is still t.back().
    t.push_back({.id = DialogId::Input63, .width = 5400, .height = 3450, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"顯示橫排資訊",
                 .fields = {pane_list("Cb7", 0, slot::value1),
                            {.name = "Cb8", .kind = K::choice, .label = u"序號", .row = 1, .items = {u"0", u"1", u"2", u"3"},
                             .to = slot::param(2)},
                            free_box("T_par_name", u"名稱", 1, u"數值", slot::param(3)),
                            {.name = "Cb1", .kind = K::number, .label = u"X軸座標", .suffix = u"(與左側之相對位置)", .row = 2,
                             .names = NamesFrom::preset, .declared = DeclaredFrom::value1_marked, .editable = true,
                             .text = u"100", .to = slot::param(4), .check = ValueCheck{.message = u"X軸必須是數字!!", .names_of = 4},
                             .names_limit = 26},
                            {.name = "Cb2", .kind = K::choice, .label = u"顯示資訊", .row = 3, .names = NamesFrom::preset,
                             .declared = DeclaredFrom::value1_marked, .editable = true, .text = u"",
                             .answer = A::uau_unless_listed, .to = slot::param(5), .rule = TextRule::slash_joined},
                            colour_button("C_color", u"文字顏色", 4, kWhite, slot::param(6)),
                            check_box("Chk_last", u"只顯示最後一根K線的數值", 5, true, slot::value2)},
                 .key_field = 3, .first_focus = 3});
    // The pane digit is dialog_value1 and dialog_params(1).
    t.back().fields[0].also = slot::param(1);
    // The fields all go to params, from param(1) to param(5) in an order unlike the screen's, so
    // none of them fills value1. The OK mark puts "ok" there instead, which lets the caller see
    // that the dialog was confirmed.
    t.push_back({.id = DialogId::Input72, .width = 3900, .height = 2940, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"標價線",
                 .fields = {{.name = "Cb1", .kind = K::choice, .label = u"標示價位", .row = 0, .names = NamesFrom::preset,
                             .declared = DeclaredFrom::value1_marked, .editable = true, .text = u"0", .to = slot::param(5),
                             .rule = TextRule::slash_joined},
                            colour_button("C_color", u"標價顏色", 1, kWhite, slot::param(4)),
                            style_list("Cb7", u"標線種類", 2, slot::param(1)),
                            check_box("Chk1", u"畫出延伸線(橫跨K線圖)", 3, true, slot::param(2)),
                            check_box("Chk2", u"顯示價位", 4, true, slot::param(3))},
                 .ok_marks = {{slot::value1, u"ok"}}});
    // The outline tick is field 1 and enables field 2, the outline colour beside it. The key
    // fields are 0, 2 and 3, the three colour buttons, which skips the tick between them.
    t.push_back({.id = DialogId::Input55, .width = 3600, .height = 2280, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"K線顏色設定",
                 .fields = {colour_button("C_color(0)", u"K棒棒身", 0, kRed, slot::value1),
                            {.name = "Chk1", .kind = K::check, .label = u"加外框", .row = 1, .answer = A::flag_1_0,
                             .to = slot::param(1), .enables = {2}},
                            colour_button("C_color(1)", u"外框顏色", 1, kRed, slot::param(2)),
                            colour_button("C_color(2)", u"上下影線", 2, kWhite, slot::param(3))},
                 .key_field = 0, .more_key_fields = {2, 3}});
    // colour_button has no parameter for a disabled start, so the outline colour is switched off
    // after the push. The line must stay directly behind that push: once another form is appended,
    // t.back() is a different dialog.
    t.back().fields[2].starts_disabled = true;
    t.push_back({.id = DialogId::Input56, .width = 3000, .height = 1500, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"背景顏色設定",
                 .fields = {colour_button("C_color", u"背景顏色", 0, kRed, slot::value1)}});
}

// Appends the file, order, message, sound and hot-key forms, and last the four forms whose fields
// are built elsewhere by hand.
void action_rows(std::vector<DialogForm>& t) {
    // Pairs the token rule with the path answer so that the three file forms treat their path
    // alike. The name is always T_path, hence one such box per form.
    auto path_box = [](const char16_t* label, int row, ExchangeSlot to) {
        FieldForm f = free_box("T_path", label, row, u"", to, TextRule::token);
        f.answer = A::path;
        return f;
    };
    t.push_back({.id = DialogId::Input31, .width = 4800, .height = 1875, .heading = Heading::title_yellow,
                 .fields = {path_box(u"檔案路徑", 0, slot::value2),
                            {.name = "Cb1", .kind = K::choice, .label = u"寫入資料", .row = 1, .names = NamesFrom::preset,
                             .declared = DeclaredFrom::value1_marked, .editable = true, .text = u"0",
                             .answer = A::amp_handed_name, .rule = TextRule::slash_joined}}});
    // Shared by the read and the search form, which differ only in wording. Minimum 1 and `whole`
    // belong together under one message: 0 and 2.5 are both refused with `not_whole`, while text
    // that is no number gets `message`.
    auto count_box = [](const char16_t* label, const char16_t* suffix, const char16_t* message,
                        const char16_t* not_whole) {
        return FieldForm{.name = "Cb1", .kind = K::number, .label = label, .suffix = suffix, .row = 1,
                         .names = NamesFrom::preset, .declared = DeclaredFrom::value1_marked, .editable = true,
                         .text = u"1",
                         .check = ValueCheck{.message = message, .out_of_range = not_whole, .min = 1, .whole = true}};
    };
    t.push_back({.id = DialogId::Input32, .width = 4800, .height = 1875, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"讀出檔案",
                 .fields = {path_box(u"檔案路徑", 0, slot::value2),
                            count_box(u"讀出第", u"筆資料  (*必須是正整數)", u"讀出筆數必須是數字!!", u"讀出筆數必須是正整數!!")}});
    // Unlike the other editable name boxes, Cb2 sets no source of declared names and takes its
    // names from the title set, limited to 26.
    t.push_back({.id = DialogId::Input33, .width = 4800, .height = 2280, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"尋找資料",
                 .fields = {path_box(u"檔案路徑", 0, slot::value2),
                            count_box(u"查詢第", u"筆", u"查詢筆數必須是數字!!", u"查詢筆數必須是正整數!!"),
                            {.name = "Cb2", .kind = K::choice, .label = u"資料", .row = 2, .names = NamesFrom::title,
                             .editable = true, .text = u"A", .answer = A::listed_with_amp, .to = slot::value3,
                             .rule = TextRule::slash_joined, .names_limit = 26}}});

    // The quantity is a number field that also offers the word 全數, which a plain number test would
    // refuse; `passes` is what lets it through. It is tied to closing a position here, so it
    // depends on the kind chosen in field 0, where kinds 3 and 4 are the closing ones. Input76
    // uses all_word, which carries no such condition.
    t.push_back({.id = DialogId::Input41, .width = 3600, .height = 2280, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"操作訊號",
                 .fields = {{.name = "Cb1", .kind = K::choice, .label = u"訊號種類", .row = 0,
                             .items = {u"1.多單建倉", u"2.空單建倉", u"3.多單平倉", u"4.空單平倉"}},
                            {.name = "Cb2", .kind = K::number, .label = u"操作口數", .row = 1, .items = {u"全數"},
                             .names = NamesFrom::preset, .declared = DeclaredFrom::value1_marked, .editable = true,
                             .text = u"1", .to = slot::param(1),
                             .check = ValueCheck{.message = u"操作口數必須是數字!!", .passes = Passes::all_when_closing}},
                            value_box("Cb3", u"參考價位", 2, u"4500", u"參考價位必須是數字!!", slot::param(2))}});
    {
        // The first six fields take indexes 0 to 5, and the ticks pushed after them refer to later
        // fields by number. Cb2 and Cb4 both accept certain words beside numbers, the first 全數 and
        // the second the four price words in its items. The colour goes to param(8) because 4 to 7
        // belong to the command file and sound fields below.
        std::vector<FieldForm> f = {
            {.name = "Cb1", .kind = K::number, .label = u"處理代號", .row = 0, .names = NamesFrom::preset,
             .declared = DeclaredFrom::value1_marked, .editable = true, .text = u"1",
             .check = ValueCheck{.message = u"處理代號必須是數字!!", .out_of_range = u"處理代號必須介於0~100之間!!", .min = 0,
                                 .max = 100}},
            {.name = "Cb3", .kind = K::choice, .label = u"倉位變動種類", .row = 1,
             .items = {u"1.多單建倉", u"2.空單建倉", u"3.多單加碼", u"4.空單加碼", u"5.多單平倉", u"6.空單平倉"},
             .to = slot::value2},
            {.name = "Cb2", .kind = K::number, .label = u"口數", .row = 2, .items = {u"全數"}, .names = NamesFrom::preset,
             .declared = DeclaredFrom::value1_marked, .editable = true, .text = u"1", .to = slot::param(1),
             .check = ValueCheck{.message = u"口數必須是數字!!", .passes = Passes::all_word}},
            {.name = "Cb4", .kind = K::number, .label = u"價位", .row = 2, .items = {u"收盤價", u"開盤價", u"最高價", u"最低價"},
             .names = NamesFrom::preset, .declared = DeclaredFrom::value1_marked, .editable = true, .text = u"1",
             .to = slot::param(2), .check = ValueCheck{.message = u"價格必須是數字!!", .passes = Passes::price_word}},
            {.name = "Cb5", .kind = K::choice, .label = u"訊號", .row = 3, .items = kSymbols, .to = slot::param(3)},
            colour_button("C_clr", u"顏色", 3, kMagenta, slot::param(8)),
        };
        FieldForm cmd = check_box("Chk1", u"輸出命令檔(下單大師雅策2格式)", 4, false, slot::param(4));
        // This tick becomes field 6, so 7 is the command path pushed next. The path starts
        // disabled because the tick starts off.
        cmd.enables = {7};
        f.push_back(cmd);
        FieldForm cmd_path = free_box("T_cmd", u"命令檔路徑", 5, u"c:\\cmd.txt", slot::param(5), TextRule::token);
        cmd_path.answer = A::path;
        cmd_path.starts_disabled = true;
        f.push_back(cmd_path);
        FieldForm sound = check_box("Chk2", u"播放聲音", 6, false, slot::param(6));
        // With this tick at 8, the numbers are the wave path (9), the file list (10) and the test
        // button (11). All three are pushed disabled to match the unticked start, and any field
        // added above has to raise these numbers together with the two `fills` below.
        sound.enables = {9, 10, 11};
        f.push_back(sound);
        // No label is given because the box shares row 6 with the sound tick, whose caption
        // already describes it.
        FieldForm wav = free_box("T_wav", nullptr, 6, u"", slot::param(7), TextRule::token);
        wav.answer = A::path;
        wav.starts_disabled = true;
        f.push_back(wav);
        // The file list and the test button return nothing themselves, hence slot::none. Both
        // point at field 9, the wave path, which is the field that carries the answer to param(7).
        f.push_back({.name = "File1", .kind = K::file_list, .row = 7, .to = slot::none, .starts_disabled = true,
                     .fills = 9, .rows_tall = 3});
        f.push_back({.name = "C_wav", .kind = K::play_button, .label = u"測試", .row = 6, .to = slot::none,
                     .starts_disabled = true, .width = 600, .fills = 9});
        t.push_back({.id = DialogId::Input76, .width = 5400, .height = 5010, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"倉位變動", .fields = f});
    }
    {
        std::vector<const char16_t*> blocks;
        // The items keep bare pointers to these strings, so the vector has to be static; a local
        // one would be destroyed at the end of this block while the form lives on. It holds "1" to
        // "50" and must not be changed after it is filled.
        static const std::vector<std::u16string> numbers = [] {
            std::vector<std::u16string> v;
            for (int i = 1; i <= 50; ++i) v.push_back(QString::number(i).toStdU16String());
            return v;
        }();
        for (const std::u16string& n : numbers) blocks.push_back(n.c_str());
        t.push_back({.id = DialogId::Input77, .width = 3600, .height = 1875, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"處理代號",
                     .fields = {{.name = "Cb1", .kind = K::choice, .row = 0, .items = blocks},
                                free_box("T_desc", u"說明文字", 1, u"", slot::value2)}});
    }

    // One choice of key fills two slots: the first answer goes to param(1), and the second, taken
    // from item_texts, to param(2). Choosing "PAGE UP" therefore puts "{PGUP}" in param(2),
    // provided both key lists keep the same order. The 93 buttons in 10 columns need ten rows, and
    // rows_tall reserves 12.
    t.push_back({.id = DialogId::Input49, .width = 11400, .height = 6000, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"輸出熱鍵",
                 .fields = {{.name = "Opt1", .kind = K::choice, .label = u"功能鍵", .row = 0,
                             .items = {u"無", u"CTRL", u"Shift", u"Alt"}, .options = true, .option_columns = 4},
                            {.name = "Opt2", .kind = K::choice, .label = u"按鍵", .row = 1, .items = key_captions(),
                             .options = true, .option_columns = 10, .to = slot::param(1), .item_texts = key_notations(),
                             .to2 = slot::param(2), .answer2 = A::option_text, .rows_tall = 12}}});
    {
        const std::vector<const char16_t*> times = {u"單次", u"不限"};
        // Built outside the form because it needs two separate tests. Leaving the box tests for a
        // number; the later check asks for at least 9 characters, so the starting "0" passes the
        // first and fails the second, as "12345678" would.
        FieldForm mobile = free_box("T_mobil", u"手機號碼", 0, u"0", slot::value1);
        mobile.leave = LeaveCheck::number;
        mobile.leave_message = u"手機號碼必須是數字!!";
        mobile.check = ValueCheck{.kind = Check::min_length, .message = u"手機號碼不正確!!", .length = 9, .focus = 1};
        // check_order runs field 1 before field 0, so with an empty message and a short number the
        // complaint about the message comes first. value2 is emptied on load, so an earlier
        // message text is not left standing there.
        t.push_back({.id = DialogId::Input65, .width = 3900, .height = 2280, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"發送簡訊",
                     .fields = {mobile,
                                {.name = "Cb1", .kind = K::choice, .label = u"簡訊內容", .row = 1,
                                 .items = {u"S1$", u"S2$", u"S3$", u"S4$", u"S5$", u"S6$", u"S7$", u"S8$", u"S9$", u"S10$"},
                                 .editable = true, .text = u"Hello", .to = slot::value2, .rule = TextRule::slash_joined,
                                 .check = ValueCheck{.kind = Check::not_empty, .message = u"簡訊內容不可空白!!"}},
                                {.name = "Cb2", .kind = K::choice, .label = u"單根K線次數", .row = 2, .items = times,
                                 .to = slot::value3}},
                     .load_empties = {slot::value2}, .check_order = {1, 0}});
        // The path in field 0 is the centre of this form: the file list and the test button both
        // refer to it through `fills`, and writes_when_filled names it as the field that has to
        // hold text before answers are written. If it stops being the first field, all three
        // numbers must change.
        t.push_back({.id = DialogId::Input70, .width = 4800, .height = 3060, .heading = Heading::fixed_yellow,
                     .fixed_heading = u"聲音播放設定",
                     .fields = {{.name = "Text1", .kind = K::free_text, .row = 0, .text = u"", .answer = A::path,
                                 .rule = TextRule::token},
                                {.name = "File1", .kind = K::file_list, .row = 1, .to = slot::none, .width = 2700,
                                 .fills = 0, .rows_tall = 4},
                                {.name = "Cb_tms", .kind = K::choice, .label = u"播放次數", .row = 0, .items = times,
                                 .to = slot::value2},
                                {.name = "Command1", .kind = K::play_button, .label = u"測試", .row = 1, .to = slot::none,
                                 .fills = 0}},
                     .load_empties = {slot::value2}, .writes_when_filled = 0});
    }
    // Price and position are number fields that also let the system word through; Cb2 lists it as
    // an item, while in Cb1 it is not among fixed items. Each is followed by a tick on the same
    // row, so the params alternate: price 1, market 2, position 3, day trade 4.
    t.push_back({.id = DialogId::Input66, .width = 4200, .height = 2280, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"下單設定",
                 .fields = {{.name = "Cb0", .kind = K::choice, .label = u"交易商品", .row = 0,
                             .items = {u"TX  台指期", u"TE  電子期", u"TF  金額期", u"MTX 小台指期"}},
                            {.name = "Cb1", .kind = K::number, .label = u"操作價位", .row = 1, .names = NamesFrom::preset,
                             .declared = DeclaredFrom::value1_marked, .editable = true, .text = u"10", .to = slot::param(1),
                             .check = ValueCheck{.message = u"X軸必須是數字!!", .passes = Passes::system_word}},
                            check_box("Chk_market", u"市價", 1, true, slot::param(2)),
                            {.name = "Cb2", .kind = K::number, .label = u"最終部位", .row = 2, .items = {u"系統"},
                             .names = NamesFrom::preset, .declared = DeclaredFrom::value1_marked, .editable = true,
                             .text = u"1", .to = slot::param(3),
                             .check = ValueCheck{.message = u"X軸必須是數字!!", .passes = Passes::system_word}},
                            check_box("Chk_type", u"當沖", 2, false, slot::param(4))}});

    // Built by hand: the position items, the template builder, the trigger rows, the DDE source.
    t.push_back({.id = DialogId::Input54, .width = 5400, .height = 5400, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"目前部位", .fields = {}, .hand_built = true});
    t.push_back({.id = DialogId::Input60, .width = 9000, .height = 6000, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"輸出命令檔", .fields = {}, .hand_built = true});
    t.push_back({.id = DialogId::Input64, .width = 6600, .height = 2940, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"條件觸發", .fields = {}, .hand_built = true});
    // A hand-built form still needs its row here for size, heading and load behaviour, and this
    // one also empties value2 to value4 on load. The field list of such a form is empty, so code
    // that walks the table must look at hand_built before it indexes into fields.
    t.push_back({.id = DialogId::Input69, .width = 4800, .height = 2670, .heading = Heading::fixed_yellow,
                 .fixed_heading = u"引入資訊", .fields = {}, .load_empties = {slot::value2, slot::value3, slot::value4},
                 .hand_built = true});
}

}  // namespace

// Maps the ids to their form names, in ascending order of number, while action_dialog_rows groups
// its forms by purpose; match the two by id and never by position. Both cover the same dialogs,
// hand-built ones included, so a new dialog needs an entry in each. The reference stays valid for
// the rest of the program.
const std::vector<DialogName>& action_dialog_names() {
    static const std::vector<DialogName> names = {
        {DialogId::Input27, "F_input27"}, {DialogId::Input31, "F_input31"}, {DialogId::Input32, "F_input32"},
        {DialogId::Input33, "F_input33"}, {DialogId::Input34, "F_input34"}, {DialogId::Input35, "F_input35"},
        {DialogId::Input36, "F_input36"}, {DialogId::Input37, "F_input37"}, {DialogId::Input38, "F_input38"},
        {DialogId::Input39, "F_input39"}, {DialogId::Input41, "F_input41"}, {DialogId::Input42, "F_input42"},
        {DialogId::Input43, "F_input43"}, {DialogId::Input44, "F_input44"}, {DialogId::Input45, "F_input45"},
        {DialogId::Input49, "F_input49"}, {DialogId::Input54, "F_input54"}, {DialogId::Input55, "F_input55"},
        {DialogId::Input56, "F_input56"}, {DialogId::Input60, "F_input60"}, {DialogId::Input63, "F_input63"},
        {DialogId::Input64, "F_input64"}, {DialogId::Input65, "F_input65"}, {DialogId::Input66, "F_input66"},
        {DialogId::Input69, "F_input69"}, {DialogId::Input70, "F_input70"}, {DialogId::Input72, "F_input72"},
        {DialogId::Input76, "F_input76"}, {DialogId::Input77, "F_input77"},
    };
    return names;
}

// Builds a new vector on every call, so a caller that needs the table often should keep the
// result. The copies are independent, but their text pointers lead to the same literals and
// statics. The order of the three calls fixes the order of the forms and nothing else, since no
// builder looks at forms added by another.
std::vector<DialogForm> action_dialog_rows() {
    std::vector<DialogForm> t;
    chart_object_rows(t);
    mark_and_row_dialogs(t);
    action_rows(t);
    return t;
}

// Gives the symbols as Qt strings in the same order as the dialog lists. fromUtf16 without a
// length reads up to the terminating null, which the literals in kSymbols have, and the list is
// new on each call, so callers may change it freely.
QStringList mark_symbols() {
    QStringList items;
    for (const char16_t* s : kSymbols) items << QString::fromUtf16(s);
    return items;
}

}  // namespace kavo
