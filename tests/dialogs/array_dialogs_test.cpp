// The price-level, strategy-array and range-sort dialogs, rows of the table driven through their
// models: defaults, answers, each message in field order, and a refusal that writes nothing.
#include "dialog_cases.h"

#include "dialogs/dialog_model.h"
#include "dialogs/dialog_table_arrays.h"

#include "support/recording_notifier.h"
#include "support/utf8.h"

#include "strategy/eval/array_patterns.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runtime/strategy_runtime.h"

#include <gtest/gtest.h>

using namespace kavo;

// Named: the unity build puts this beside the other table tests.
namespace array_dialogs {
namespace {

using namespace dialog_cases;

// Expected when a number goes past 250; 250 itself is accepted, and so is 250.5, which becomes
// 250.
const QString k250 = u("欄位資料必須小於250，請檢查確認!!");
// The same for a bound of 900. Va to Vz are answered as 901 to 926, so the bound keeps a typed
// number from being taken for a variable: 901 is refused while Va gives 901.
const QString k900 = u("欄位資料必須小於900，請檢查確認!!");
// Expected for text that is neither a number nor a variable from Va to Vz, for an empty box, and
// for numbers that the answer cannot hold.
const QString kInput = u("欄位資料輸入錯誤，請檢查確認!!");

// Typed text may be anything, which is how the rows reach the messages; choose names an entry of a
// list or an option group instead. Both take the field by its control name.
Act type(const char* field, const char* text) { return {Act::type, field, u(text)}; }
Act choose(const char* field, const char* text) { return {Act::choose, field, u(text)}; }

// The block holds an earlier answer in every member.
const Setting kStale{.stale_answers = true};

using namespace slot;

// The block starts with kOld in its answers, so a row that expects kOld proves that the dialog
// left that member alone, and one that expects an empty text proves that it was cleared.
TEST(PriceLevelDialogs, LevelsDistanceLinesAndRevenue) {
    // Levels count from 平盤 as 0, negative upwards and positive downwards: 上10檔 is -10 and 下10檔 is
    // 10. For the lines, params 0 to 2 hold the three ticks as 1 or 0, and having none ticked is a
    // valid answer. Cancelling that dialog leaves those flags at 0 where other members become
    // empty.
    const Case cases[] = {
        {.name = "level at once: 平盤", .id = DialogId::Input11, .expect = {{value1, "0"}}},
        {.name = "上10檔", .id = DialogId::Input11, .acts = {choose("Cb1", "上10檔")}, .expect = {{value1, "-10"}}},
        {.name = "上1檔", .id = DialogId::Input11, .acts = {choose("Cb1", "上1檔")}, .expect = {{value1, "-1"}}},
        {.name = "下1檔", .id = DialogId::Input11, .acts = {choose("Cb1", "下1檔")}, .expect = {{value1, "1"}}},
        {.name = "下10檔", .id = DialogId::Input11, .acts = {choose("Cb1", "下10檔")}, .expect = {{value1, "10"}}},
        {.name = "distance at once", .id = DialogId::Input12, .expect = {{value1, "Va"}, {value2, "Vb"}, {value3, u("日")}}},
        {.name = "distance Vz Vc 月", .id = DialogId::Input12, .acts = {choose("Cb1", "Vz"), choose("Cb2", "Vc"), choose("Cb3", "月")},
         .expect = {{value1, "Vz"}, {value2, "Vc"}, {value3, u("月")}}},
        {.name = "distance cancel", .id = DialogId::Input12, .cancel = true, .expect = {{value1, ""}, {value2, ""}, {value3, ""}, {value4, kOld}}},
        {.name = "lines at once", .id = DialogId::Input24, .expect = {{value1, "1"}, {param(0), "1"}, {param(1), "1"}, {param(2), "1"}}},
        {.name = "week, middle only", .id = DialogId::Input24, .acts = {choose("Opt", "週線"), {Act::untick, "Chk1"}, {Act::untick, "Chk3"}},
         .expect = {{value1, "2"}, {param(0), "0"}, {param(1), "1"}, {param(2), "0"}}},
        {.name = "no line ticked is accepted", .id = DialogId::Input24, .acts = {{Act::untick, "Chk1"}, {Act::untick, "Chk2"}, {Act::untick, "Chk3"}},
         .expect = {{value1, "1"}, {param(0), "0"}, {param(1), "0"}, {param(2), "0"}}},
        {.name = "lines cancel leaves the flags at 0", .id = DialogId::Input24, .cancel = true,
         .expect = {{value1, ""}, {param(0), "0"}, {param(1), "0"}, {param(2), "0"}, {param(3), kOld}}},
        {.name = "revenue at once", .id = DialogId::Input26, .expect = {{value1, u("前1")}, {value2, u("月營收")}}},
        {.name = "revenue Vk", .id = DialogId::Input26, .acts = {choose("Cb1", "Vk"), choose("Cb2", "月營收_年累計比較%")},
         .expect = {{value1, "Vk"}, {value2, u("月營收_年累計比較%")}}},
        {.name = "revenue cancel", .id = DialogId::Input26, .cancel = true, .expect = {{value1, ""}, {value2, ""}, {value3, kOld}}},
    };
    // Every row runs from the same stale block, so no row depends on the answers of the one
    // before.
    for (const Case& c : cases) run(c, kStale);
}

// Distance, width and height are tested in that order and the first fault gives the message. With
// 12, x and 999 the width's input message appears, not the bound message that 999 would have
// earned; with 999 and x the distance's bound message wins.
TEST(ConsolidationDialog, BoundsAndTheirMessages) {
    // Cb2, Cb3 and Cb4 answer value1, value2 and value4, and the kind in Cb1 goes to value3. A
    // variable becomes 900 plus its place in the alphabet, so Vc is 903, and the bound of 250 is
    // not applied to it. A negative number gets the input message here, whereas the array dialogs
    // below partly drop the sign instead.
    const Case cases[] = {
        {.name = "at once", .id = DialogId::Input25, .expect = {{value1, "40"}, {value2, "8"}, {value3, u("5分")}, {value4, "10"}}},
        {.name = "120分 in place of the unknown kind", .id = DialogId::Input25, .acts = {choose("Cb1", "120分")}, .expect = {{value3, u("120分")}}},
        {.name = "250 passes", .id = DialogId::Input25, .acts = {type("Cb2", "250")}, .expect = {{value1, "250"}}},
        {.name = "250.5 passes as 250", .id = DialogId::Input25, .acts = {type("Cb2", "250.5")}, .expect = {{value1, "250"}}},
        {.name = "251", .id = DialogId::Input25, .acts = {type("Cb2", "251")}, .messages = {k250}},
        {.name = "251.5", .id = DialogId::Input25, .acts = {type("Cb2", "251.5")}, .messages = {k250}},
        {.name = "40000", .id = DialogId::Input25, .acts = {type("Cb2", "40000")}, .messages = {k250}},
        {.name = "width Vc", .id = DialogId::Input25, .acts = {type("Cb3", "Vc")}, .expect = {{value2, "903"}}},
        {.name = "height abc", .id = DialogId::Input25, .acts = {type("Cb4", "abc")}, .messages = {kInput}},
        {.name = "height a lone V", .id = DialogId::Input25, .acts = {type("Cb4", "V")}, .messages = {kInput}},
        {.name = "a negative bound does not fit", .id = DialogId::Input25, .acts = {type("Cb3", "-3")}, .messages = {kInput}},
        {.name = "far below zero", .id = DialogId::Input25, .acts = {type("Cb4", "-1e300")}, .messages = {kInput}},
        {.name = "bad width after a good distance", .id = DialogId::Input25, .acts = {type("Cb2", "12"), type("Cb3", "x"), type("Cb4", "999")},
         .messages = {kInput}},
        {.name = "distance first", .id = DialogId::Input25, .acts = {type("Cb2", "999"), type("Cb3", "x")}, .messages = {k250}},
    };
    for (const Case& c : cases) run(c, kStale);
}

// Input14 packs its whole answer into value1: two digits for the array, then the position without
// padding. 陣列3 with 15 gives 03 and 15, so 0315; 陣列10 with Vz gives 10 and 926, so 10926. Because
// the array part has a fixed width, the position may vary in length and still be split off.
TEST(ArrayCellDialogs, ReadAndFillOneCell) {
    // Positions are rounded with halves going to the even number, so 2.5 gives 2 and 3.5 gives 4,
    // and the sign is dropped, so -7 gives 7. In the value of Input52 a variable is 9999901 and
    // up, not 901 and up, because an ordinary value may well be 901. Numbers from 9999900 upwards
    // are therefore refused. Single precision has steps of 1 at that size, so 9999899.9 rounds to
    // 9999900 and is refused too, while 9999899 passes.
    const Case cases[] = {
        {.name = "value at once", .id = DialogId::Input14, .expect = {{value1, "01250"}, {value2, kOld}}},
        {.name = "陣列10 Vz", .id = DialogId::Input14, .acts = {choose("Cb1", "陣列10"), type("Cb2", "Vz")}, .expect = {{value1, "10926"}}},
        {.name = "陣列3 15", .id = DialogId::Input14, .acts = {choose("Cb1", "陣列3"), type("Cb2", "15")}, .expect = {{value1, "0315"}}},
        {.name = "陣列2 0", .id = DialogId::Input14, .acts = {choose("Cb1", "陣列2"), type("Cb2", "0")}, .expect = {{value1, "020"}}},
        {.name = "2.5", .id = DialogId::Input14, .acts = {choose("Cb1", "陣列2"), type("Cb2", "2.5")}, .expect = {{value1, "022"}}},
        {.name = "3.5", .id = DialogId::Input14, .acts = {choose("Cb1", "陣列2"), type("Cb2", "3.5")}, .expect = {{value1, "024"}}},
        {.name = "-7", .id = DialogId::Input14, .acts = {choose("Cb1", "陣列5"), type("Cb2", "-7")}, .expect = {{value1, "057"}}},
        {.name = "251", .id = DialogId::Input14, .acts = {type("Cb2", "251")}, .messages = {k250}},
        {.name = "Vz typed small", .id = DialogId::Input14, .acts = {type("Cb2", "vz")}, .messages = {kInput}},
        {.name = "fill at once", .id = DialogId::Input52, .expect = {{value1, "1"}, {value2, "1"}, {value3, "0"}, {value4, "0"}}},
        {.name = "陣列4 Vb -1.25", .id = DialogId::Input52, .acts = {choose("Cb0", "陣列4"), type("Cb1", "Vb"), type("Cb3", "-1.25")},
         .expect = {{value1, "4"}, {value2, "902"}, {value3, "0"}, {value4, "-1.25"}}},
        {.name = "value Va", .id = DialogId::Input52, .acts = {type("Cb3", "Va")}, .expect = {{value4, "9999901"}}},
        {.name = "value 0.50", .id = DialogId::Input52, .acts = {type("Cb3", "0.50")}, .expect = {{value4, "0.5"}}},
        {.name = "empty value", .id = DialogId::Input52, .acts = {type("Cb3", "")}, .messages = {kInput}},
        {.name = "position before value", .id = DialogId::Input52, .acts = {type("Cb1", "300"), type("Cb3", "")}, .messages = {k250}},
        // Changed: a number a caller would read as a variable, and one past single precision.
        {.name = "9999900 would read as Va's neighbour", .id = DialogId::Input52, .acts = {type("Cb3", "9999900")}, .messages = {kInput}},
        {.name = "9999899.9 rounds to it in single precision", .id = DialogId::Input52, .acts = {type("Cb3", "9999899.9")}, .messages = {kInput}},
        {.name = "9999899 passes", .id = DialogId::Input52, .acts = {type("Cb3", "9999899")}, .expect = {{value4, "9999899"}}},
        {.name = "past single precision", .id = DialogId::Input52, .acts = {type("Cb3", "1e39")}, .messages = {kInput}},
        {.name = "far negative past single precision", .id = DialogId::Input52, .acts = {type("Cb3", "-1e39")}, .messages = {kInput}},
        {.name = "a large negative is a number", .id = DialogId::Input52, .acts = {type("Cb3", "-99999999")}, .expect = {{value4, "-1E+08"}}},
        {.name = "fill cancel keeps value4", .id = DialogId::Input52, .cancel = true, .expect = {{value1, ""}, {value2, ""}, {value3, ""}, {value4, kOld}}},
    };
    // The large negative row shows the effect of single precision on text: -99999999 is stored as
    // -100000000 and printed as -1E+08. A magnitude of 1e39 is beyond what the type can hold and
    // is refused with either sign.
    for (const Case& c : cases) run(c, kStale);
}

// The four dialogs share one layout: the array in value1, the range in value2 and value3, and, for
// Input20 and Input62, a number in value4. The other two leave value4 as it was.
TEST(ArrayRangeDialogs, RangesAndValues) {
    // Bounds lose their sign and fraction, so -30 gives 30 and 250.5 gives 250, but a reversed
    // range such as 200 to 10 is passed on in that order. The number in value4 keeps both: -5 and
    // 2.5 come back unchanged. It is tested after the range, so x in Cb3 together with 251 in Cb2
    // reports the bound.
    const Case cases[] = {
        {.name = "sum at once", .id = DialogId::Input17, .expect = {{value1, "1"}, {value2, "1"}, {value3, "250"}, {value4, kOld}}},
        {.name = "rank at once", .id = DialogId::Input19, .expect = {{value1, "1"}, {value2, "1"}, {value3, "250"}, {value4, kOld}}},
        {.name = "fill at once", .id = DialogId::Input20, .expect = {{value1, "1"}, {value2, "1"}, {value3, "250"}, {value4, "0"}}},
        {.name = "mean at once", .id = DialogId::Input62, .title = u("陣列均值"), .expect = {{value4, "10"}}},
        {.name = "reversed passes", .id = DialogId::Input17, .acts = {type("Cb1", "200"), type("Cb2", "10")}, .expect = {{value2, "200"}, {value3, "10"}}},
        {.name = "Va ~ Vz", .id = DialogId::Input19, .acts = {choose("Cb0", "陣列10"), type("Cb1", "Va"), type("Cb2", "Vz")},
         .expect = {{value1, "10"}, {value2, "901"}, {value3, "926"}}},
        {.name = "-30 gives 30", .id = DialogId::Input17, .acts = {type("Cb1", "-30")}, .expect = {{value2, "30"}}},
        {.name = "250.5 gives 250", .id = DialogId::Input17, .acts = {type("Cb2", "250.5")}, .expect = {{value3, "250"}}},
        {.name = "251", .id = DialogId::Input19, .acts = {type("Cb2", "251")}, .messages = {k250}},
        {.name = "both bounds faulty: the from field's", .id = DialogId::Input17, .acts = {type("Cb1", "x"), type("Cb2", "251")}, .messages = {kInput}},
        {.name = "value above the range is tested after it", .id = DialogId::Input20, .acts = {type("Cb3", "x"), type("Cb2", "251")}, .messages = {k250}},
        {.name = "the value alone", .id = DialogId::Input20, .acts = {type("Cb3", "x")}, .messages = {kInput}},
        {.name = "fill Va", .id = DialogId::Input20, .acts = {type("Cb3", "Va")}, .expect = {{value4, "9999901"}}},
        {.name = "parameter 0", .id = DialogId::Input62, .acts = {type("Cb3", "0")}, .expect = {{value4, "0"}}},
        {.name = "parameter -5", .id = DialogId::Input62, .acts = {type("Cb3", "-5")}, .expect = {{value4, "-5"}}},
        {.name = "parameter 2.5", .id = DialogId::Input62, .acts = {type("Cb3", "2.5")}, .expect = {{value4, "2.5"}}},
        {.name = "parameter 9999900 refused", .id = DialogId::Input62, .acts = {type("Cb3", "9999900")}, .messages = {kInput}},
        {.name = "fill 1e39 refused", .id = DialogId::Input20, .acts = {type("Cb3", "1e39")}, .messages = {kInput}},
        {.name = "cancel keeps value4", .id = DialogId::Input20, .cancel = true, .expect = {{value1, ""}, {value2, ""}, {value3, ""}, {value4, kOld}}},
    };
    for (const Case& c : cases) run(c, kStale);

    // Input62 serves more than one command, and the block's title tells them apart. The table
    // above ran it as 陣列均值; here it is loaded with 陣列標準差 and the heading has to follow.
    DialogExchange block = block_for({.name = "", .id = DialogId::Input62, .title = u("陣列標準差")}, kStale);
    TableDialogModel model(dialog_form(DialogId::Input62));
    model.load(block);
    EXPECT_EQ(model.heading(), u("陣列標準差"));
    // Under this other heading the third box is still labelled 均值參數.
    EXPECT_EQ(model.field(model.field_index("Cb3")).label, u("均值參數"));
}

// The two dialogs treat a minus sign differently. Sorting drops it before testing the bound, so -3
// gives 3 and -251 is refused as above 250; the high and low points refuse -3 with the input
// message.
TEST(ArraySortDialogs, SortAndHighLowPoints) {
    // For sorting, value3 is D or A for the order, followed by the number of the array that takes
    // the positions: D2, A10, or a bare A when the box is unticked. That array may be the sorted
    // one, as D1 with value4 at 1 shows. For the points, value2 names the positions array and is
    // empty when unticked, while params 0 to 2 hold the range and the level.
    const Case cases[] = {
        {.name = "sort at once", .id = DialogId::Input15, .expect = {{value1, "1"}, {value2, "250"}, {value3, "D2"}, {value4, "1"}}},
        {.name = "ascending, no positions", .id = DialogId::Input15, .acts = {choose("Opt", "遞增"), {Act::untick, "Chk1"}}, .expect = {{value3, "A"}}},
        {.name = "positions to 陣列10", .id = DialogId::Input15, .acts = {choose("Cb1", "陣列10")}, .expect = {{value3, "D10"}}},
        {.name = "ascending to 陣列10", .id = DialogId::Input15, .acts = {choose("Opt", "遞增"), choose("Cb1", "陣列10")}, .expect = {{value3, "A10"}}},
        {.name = "minus 3 gives 3", .id = DialogId::Input15, .acts = {type("Cb2", "-3")}, .expect = {{value1, "3"}}},
        {.name = "minus 251", .id = DialogId::Input15, .acts = {type("Cb2", "-251")}, .messages = {k250}},
        {.name = "2.5 and 3.5", .id = DialogId::Input15, .acts = {type("Cb2", "2.5"), type("Cb3", "3.5")}, .expect = {{value1, "2"}, {value2, "4"}}},
        {.name = "same array twice passes", .id = DialogId::Input15, .acts = {choose("Cb1", "陣列1")}, .expect = {{value3, "D1"}, {value4, "1"}}},
        {.name = "empty last cell", .id = DialogId::Input15, .acts = {type("Cb3", "")}, .messages = {kInput}},
        {.name = "points at once", .id = DialogId::Input23,
         .expect = {{value1, "1"}, {value2, "2"}, {param(0), "1"}, {param(1), "250"}, {param(2), "4"}}},
        {.name = "points, no positions", .id = DialogId::Input23, .acts = {{Act::untick, "Chk1"}}, .expect = {{value2, ""}}},
        {.name = "level Vz", .id = DialogId::Input23, .acts = {type("Cb4", "Vz")}, .expect = {{param(2), "926"}}},
        {.name = "0 accepted", .id = DialogId::Input23, .acts = {type("Cb2", "0")}, .expect = {{param(0), "0"}}},
        {.name = "level 251", .id = DialogId::Input23, .acts = {type("Cb4", "251")}, .messages = {k250}},
        {.name = "level vz", .id = DialogId::Input23, .acts = {type("Cb4", "vz")}, .messages = {kInput}},
        {.name = "a negative range does not fit", .id = DialogId::Input23, .acts = {type("Cb2", "-3")}, .messages = {kInput}},
        {.name = "a negative level does not fit", .id = DialogId::Input23, .acts = {type("Cb4", "-1")}, .messages = {kInput}},
        {.name = "points cancel", .id = DialogId::Input23, .cancel = true, .expect = {{value1, ""}, {value2, ""}, {param(0), ""}, {param(2), ""}, {param(3), kOld}}},
    };
    for (const Case& c : cases) run(c, kStale);
}

// In Input16, value3 tells how to read params[3]: N means a number or variable, A means the number
// of an array. The text 2 is thus an amount under N and 陣列2 under A, so the two members must be
// written together.
TEST(ArrayArithmeticDialogs, OperandsAndShift) {
    // The number box is tested even while the option buttons disable it: junk typed there is
    // refused although an array was chosen afterwards. The range comes before the operand, so 251
    // in Cb4 is reported ahead of an empty Cb5. For the shift, value2 is R or L and the distance
    // loses its sign, so -5 gives 5 and the direction still comes from the option alone. The fill
    // 12345678 lies above 9999899 and is refused.
    const Case cases[] = {
        {.name = "operation at once", .id = DialogId::Input16,
         .expect = {{value1, "1"}, {value2, "+"}, {value3, "N"}, {param(1), "1"}, {param(2), "250"}, {param(3), "1"}, {value4, ""},
          {param(0), kOld}}},
        {.name = "array operand", .id = DialogId::Input16, .acts = {choose("Opt", "陣列")}, .expect = {{value3, "A"}, {param(3), "2"}}},
        {.name = "array operand 陣列10", .id = DialogId::Input16, .acts = {choose("Opt", "陣列"), choose("Cb1", "陣列10"), choose("Cb2", "/")},
         .expect = {{value2, "/"}, {param(3), "10"}}},
        {.name = "operand Va", .id = DialogId::Input16, .acts = {type("Cb5", "Va")}, .expect = {{param(3), "9999901"}}},
        {.name = "operand -1.5", .id = DialogId::Input16, .acts = {type("Cb5", "-1.5")}, .expect = {{param(3), "-1.5"}}},
        {.name = "junk in the disabled operand", .id = DialogId::Input16, .acts = {type("Cb5", "junk"), choose("Opt", "陣列")}, .messages = {kInput}},
        {.name = "empty operand", .id = DialogId::Input16, .acts = {type("Cb5", "")}, .messages = {kInput}},
        {.name = "operand 9999900 refused", .id = DialogId::Input16, .acts = {type("Cb5", "9999900")}, .messages = {kInput}},
        {.name = "last cell before the operand", .id = DialogId::Input16, .acts = {type("Cb5", ""), type("Cb4", "251")}, .messages = {k250}},
        {.name = "shift at once", .id = DialogId::Input18, .expect = {{value1, "1"}, {value2, "R"}, {value3, "1"}, {value4, "0"}}},
        {.name = "left", .id = DialogId::Input18, .acts = {choose("Opt", "向左")}, .expect = {{value2, "L"}}},
        {.name = "distance Vb, fill Va", .id = DialogId::Input18, .acts = {type("Cb1", "Vb"), type("Cb2", "Va")}, .expect = {{value3, "902"}, {value4, "9999901"}}},
        {.name = "distance 250", .id = DialogId::Input18, .acts = {type("Cb1", "250")}, .expect = {{value3, "250"}}},
        {.name = "distance 251", .id = DialogId::Input18, .acts = {type("Cb1", "251")}, .messages = {k250}},
        {.name = "distance minus 5", .id = DialogId::Input18, .acts = {type("Cb1", "-5")}, .expect = {{value3, "5"}}},
        {.name = "distance 0", .id = DialogId::Input18, .acts = {type("Cb1", "0")}, .expect = {{value3, "0"}}},
        {.name = "empty distance", .id = DialogId::Input18, .acts = {type("Cb1", "")}, .messages = {kInput}},
        {.name = "empty fill", .id = DialogId::Input18, .acts = {type("Cb2", "")}, .messages = {kInput}},
        {.name = "fill 12345678 refused", .id = DialogId::Input18, .acts = {type("Cb2", "12345678")}, .messages = {kInput}},
    };
    for (const Case& c : cases) run(c, kStale);

    // The operand follows the option buttons.
    DialogExchange block = block_for({.name = "", .id = DialogId::Input22}, kStale);
    TableDialogModel model(dialog_form(DialogId::Input16));
    model.load(block);
    // Cb5 takes the number operand and Cb1 the array operand; exactly one of the two is enabled at
    // a time.
    const int operand = model.field_index("Cb5"), other = model.field_index("Cb1");
    EXPECT_TRUE(model.field(operand).enabled);
    EXPECT_FALSE(model.field(other).enabled);
    // Choosing the option has to switch both boxes at once, with no further load. This concerns
    // the enabled state alone: the table above shows that the disabled number is still tested at
    // OK.
    model.choose_text(model.field_index("Opt"), u("陣列"));
    EXPECT_FALSE(model.field(operand).enabled);
    EXPECT_TRUE(model.field(other).enabled);
}

// The codes in both dialogs keep their sign, since -1 and 1 are different answers, but they are
// still rounded: 2.5 gives 2 and 3.5 gives 4.
TEST(ArrayCrossDialogs, CrossAndDivergenceCodes) {
    // In the divergence dialog the range in Cb2 and Cb3 is bounded by 250 and the codes and the
    // reach by 900. Variables escape the bound, so Vc gives 903 in the range. A code also has to
    // fit four characters: -999 does, -1000 does not and gets the input message. The reach is
    // tested last, so 901 in Cb6 is reported before x in Cb7.
    const Case cases[] = {
        {.name = "cross at once", .id = DialogId::Input21,
         .expect = {{value1, "1"}, {value2, "2"}, {param(0), "1"}, {param(1), "-1"}, {param(2), "2"}, {param(3), "-2"}, {value3, kOld}}},
        {.name = "陣列10", .id = DialogId::Input21, .acts = {choose("Cb0", "陣列10"), choose("Cb1", "陣列10")}, .expect = {{value1, "10"}, {value2, "10"}}},
        {.name = "900 passes", .id = DialogId::Input21, .acts = {type("Cb2", "900")}, .expect = {{param(0), "900"}}},
        {.name = "901", .id = DialogId::Input21, .acts = {type("Cb3", "901")}, .messages = {k900}},
        {.name = "40000", .id = DialogId::Input21, .acts = {type("Cb4", "40000")}, .messages = {k900}},
        {.name = "Va and Vz", .id = DialogId::Input21, .acts = {type("Cb2", "Va"), type("Cb5", "Vz")}, .expect = {{param(0), "901"}, {param(3), "926"}}},
        {.name = "minus 5, 2.5, 3.5", .id = DialogId::Input21, .acts = {type("Cb2", "-5"), type("Cb3", "2.5"), type("Cb4", "3.5")},
         .expect = {{param(0), "-5"}, {param(1), "2"}, {param(2), "4"}}},
        {.name = "empty Cb2 before 5000 in Cb3", .id = DialogId::Input21, .acts = {type("Cb2", ""), type("Cb3", "5000")}, .messages = {kInput}},
        {.name = "x", .id = DialogId::Input21, .acts = {type("Cb5", "x")}, .messages = {kInput}},
        {.name = "divergence at once", .id = DialogId::Input22,
         .expect = {{value1, "1"}, {value2, "2"}, {param(0), "3"}, {param(1), "22"}, {param(2), "-1"}, {param(3), "1"}, {value3, "0"},
          {param(4), QString::fromUtf16(kDivergenceReach)}}},
        {.name = "range 250", .id = DialogId::Input22, .acts = {type("Cb2", "250")}, .expect = {{param(0), "250"}}},
        {.name = "range 251", .id = DialogId::Input22, .acts = {type("Cb3", "251")}, .messages = {k250}},
        {.name = "range Vc without a bound test", .id = DialogId::Input22, .acts = {type("Cb2", "Vc")}, .expect = {{param(0), "903"}}},
        {.name = "range keeps its sign", .id = DialogId::Input22, .acts = {type("Cb2", "-3")}, .expect = {{param(0), "-3"}}},
        {.name = "reversed range", .id = DialogId::Input22, .acts = {type("Cb2", "30"), type("Cb3", "3")}, .expect = {{param(0), "30"}, {param(1), "3"}}},
        {.name = "code -999 fits", .id = DialogId::Input22, .acts = {type("Cb6", "-999")}, .expect = {{value3, "-999"}}},
        {.name = "code -1000 does not", .id = DialogId::Input22, .acts = {type("Cb4", "-1000")}, .messages = {kInput}},
        {.name = "900 in a code", .id = DialogId::Input22, .acts = {type("Cb5", "900")}, .expect = {{param(3), "900"}}},
        {.name = "901 in a code", .id = DialogId::Input22, .acts = {type("Cb5", "901")}, .messages = {k900}},
        {.name = "lone V", .id = DialogId::Input22, .acts = {type("Cb6", "V")}, .messages = {kInput}},
        {.name = "reach Vd", .id = DialogId::Input22, .acts = {type("Cb7", "Vd")}, .expect = {{param(4), "904"}}},
        {.name = "reach 901", .id = DialogId::Input22, .acts = {type("Cb7", "901")}, .messages = {k900}},
        {.name = "reach tested last", .id = DialogId::Input22, .acts = {type("Cb7", "x"), type("Cb6", "901")}, .messages = {k900}},
        {.name = "divergence cancel", .id = DialogId::Input22, .cancel = true, .expect = {{value1, ""}, {param(0), ""}, {param(3), ""}, {value3, kOld}}},
    };
    for (const Case& c : cases) run(c, kStale);
}

// The divergence dialog's answers at once, composed as the catalogue does, through the main
// runtime's divergence: a peak eight cells back is within the offered reach.
TEST(ArrayCrossDialogs, OfferedReachFindsADivergence) {
    // Nothing is typed or chosen in this test, so it fails if the offered defaults stop working
    // together, even when each would still be a valid entry by itself.
    DialogExchange block = block_for({.name = "", .id = DialogId::Input22}, kStale);
    TableDialogModel model(dialog_form(DialogId::Input22));
    model.load(block);
    RecordingNotifier notes;
    ASSERT_TRUE(model.ok(block, notes));
    // The token starts with 199 and two array numbers padded to two digits, here 01 and 02. Six
    // fields of four characters follow, padded with blanks on the left: 3 becomes three blanks and
    // a 3. The decoder depends on these widths, and rightJustified does not shorten a longer text,
    // so a field of five characters would push the later ones out of place.
    QString token = QStringLiteral("199") + block.value1.rightJustified(2, u'0') + block.value2.rightJustified(2, u'0');
    for (const QString& field : {block.params[0], block.params[1], block.params[2], block.params[3], block.value3, block.params[4]}) {
        // The order is the range, three codes and then the reach, which means that value3 comes
        // between params[3] and params[4].
        token += field.rightJustified(4, u' ');
    }
    const Result<payload::ArrayPairFields> p = payload::decode_array_pair_fields(token);
    // A token that does not decode stops the test here and is printed, since *p below needs a
    // valid result.
    ASSERT_TRUE(p.ok()) << token.toStdString();
    StrategyRuntime rt(RuntimeKind::Main);
    // The arrays are indexed by the dialog's own numbers, so 1 and 2 are the 陣列1 and 陣列2 offered
    // at load.
    StrategyArray& x = rt.variables.strategy_arrays[1];
    StrategyArray& y = rt.variables.strategy_arrays[2];
    x.fill(0);
    y.fill(0);
    // At cell 20 X has risen to 2, above the 0 it had at cell 12, while Y has fallen from its peak
    // of 10 at cell 12 to 0. The distance of 8 lies within the offered range of 3 to 22.
    x[19] = 1;
    x[20] = 2;
    y[12] = 10;
    ASSERT_TRUE(array_divergence(rt, *p).ok());
    // The -1 is the answer in params[2], so this also proves that the code reached the right field
    // of the token.
    EXPECT_EQ(rt.array_result[20], -1.0f) << "the high divergence's code";
    // Cell 22 is ten cells past the peak, still within the range, but X is 0 there and does not
    // exceed its 0 at cell 12.
    EXPECT_EQ(rt.array_result[22], 0.0f) << "none where X does not pass its old value";
}

TEST(RangeSortDialog, ConditionsOrderAndCount) {
    // params[3] packs three things: 0 or 1 for Or, 1 for descending or 0 for ascending, and then
    // the count. The default 015 is therefore descending with a count of 5, and 0112 has a count
    // of 12. A count that is empty or not a number falls back to 5 without a message. A blank
    // second value leaves the operator and a space, and choosing Or does not change that.
    const Case cases[] = {
        {.name = "at once", .id = DialogId::Input13,
         .expect = {{value1, " "}, {value2, u("進出貨量")}, {param(0), "40"}, {param(1), "10"}, {param(2), "1 "}, {param(3), "015"},
          {value3, kOld}, {param(4), kOld}}},
        {.name = "Or with a blank second value", .id = DialogId::Input13, .acts = {choose("Opt_join", "Or")}, .expect = {{param(3), "115"}, {param(2), "1 "}}},
        {.name = "ascending", .id = DialogId::Input13, .acts = {choose("Opt_order", "遞增")}, .expect = {{param(3), "005"}}},
        {.name = "count abc", .id = DialogId::Input13, .acts = {type("T_num", "abc")}, .expect = {{param(3), "015"}}},
        {.name = "count empty", .id = DialogId::Input13, .acts = {type("T_num", "")}, .expect = {{param(3), "015"}}},
        {.name = "count 12", .id = DialogId::Input13, .acts = {type("T_num", "12")}, .expect = {{param(3), "0112"}}},
        {.name = "values as typed", .id = DialogId::Input13,
         .acts = {type("Cb_par(1)", "Vc"), choose("Cb_par(3)", "<>"), choose("Cb_par(4)", "<"), type("Cb_par(2)", "-1.5")},
         .expect = {{param(1), "6Vc"}, {param(2), "5-1.5"}}},
        {.name = "day, item and bars", .id = DialogId::Input13, .acts = {choose("Cb1", "前3"), choose("Cb2", "外資買賣超"), type("Cb_par(0)", "Vb")},
         .expect = {{value1, u("前3")}, {value2, u("外資買賣超")}, {param(0), "Vb"}}},
        {.name = "cancel empties all six", .id = DialogId::Input13, .cancel = true,
         .expect = {{value1, ""}, {value2, ""}, {param(0), ""}, {param(1), ""}, {param(2), ""}, {param(3), ""}, {value3, kOld},
          {param(4), kOld}}},
    };
    for (const Case& c : cases) run(c, kStale);
}

// Checks the lists as they stand right after load, before any choice, and then the table rows
// themselves.
TEST(ArrayDialogRows, ListsOnLoad) {
    struct ListCase {
        DialogId id;
        const char* field;
        // The size together with the first and last entries catches a list that is cut short or
        // starts in the wrong place, without spelling out its content.
        int count;
        const char* first;
        const char* last;
    };
    // The sizes follow from the content: ten levels up, 平盤 and ten down make 21, and the 26
    // variables with a closing blank make 27. The trailing blank is what lets a second condition
    // be left out.
    const ListCase cases[] = {
        {DialogId::Input11, "Cb1", 21, "上10檔", "下10檔"},
        {DialogId::Input12, "Cb1", 26, "Va", "Vz"},
        {DialogId::Input25, "Cb1", 11, "5分", "月"},
        {DialogId::Input25, "Cb2", 26, "Va", "Vz"},
        {DialogId::Input26, "Cb1", 35, "前1", "Vz"},
        {DialogId::Input14, "Cb1", 10, "陣列1", "陣列10"},
        {DialogId::Input13, "Cb1", 36, " ", "Vz"},
        {DialogId::Input13, "Cb2", 17, "開盤價", "進出貨量"},
        {DialogId::Input13, "Cb_par(2)", 27, "Va", " "},
        {DialogId::Input13, "Cb_par(4)", 6, ">=", "<>"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.field);
        DialogExchange block = block_for({.name = "", .id = DialogId::Input22}, kStale);
        TableDialogModel model(dialog_form(c.id));
        model.load(block);
        const FieldState& f = model.field(model.field_index(c.field));
        // A wrong size ends the test at once, which also keeps front() and back() from being
        // called on an empty list.
        ASSERT_EQ(f.items.size(), c.count);
        EXPECT_EQ(f.items.front(), u(c.first));
        EXPECT_EQ(f.items.back(), u(c.last));
    }
    // Every new row names its key control within its fields.
    for (const DialogName& n : array_dialog_names()) {
        const DialogForm& form = dialog_form(n.id);
        SCOPED_TRACE(n.name);
        // The table's id has to lead back to the same name, which would fail if two entries shared
        // an id under different names.
        EXPECT_EQ(dialog_name(n.id), QLatin1String(n.name));
        // Hand-built forms are passed over, and a negative key_field means that the form has no
        // key control. For the rest, the index must lie within the form's fields.
        if (!form.hand_built && form.key_field >= 0) {
            EXPECT_LT(form.key_field, int(form.fields.size()));
        }
    }
}

}  // namespace
}  // namespace array_dialogs
