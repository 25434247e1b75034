/*
 * Table-driven checks of the array functions 187 to 209: each row answers a dialog and states the
 * token it must store, the text that token must show and, for refused input, the message. Rows go
 * to run_cases, while tests that need a caret, a renamed variable or several presses in a row
 * drive a CatalogueFixture directly. The 190 tests build their expected tokens with loader_token
 * and carry them further, decoding them and loading them into the main and backtest runtimes. The
 * last tests evaluate tokens that differ in padding and run a list of load statements.
 */
#include "catalogue_fixture.h"
#include "run_check.h"

#include "dialogs/load_array_model.h"
#include "strategy/eval/array_load.h"
#include "strategy/render/token_renderer.h"

namespace kavo::testing_catalogue {
namespace {

// One program line, split into tokens at each bar, whose 270 tokens declare the names that some
// rows answer with. A name must be listed here before a row can use it: `n` is taken as a bar
// count below, while the undeclared `x` is refused as not being a number.
const QList<TokenLine> kNames{u("270abc|270pos|270len|270n|270k")};

// Builds an answer step that sets a check box by its field name. Nothing happens here: the
// returned closure runs later, when the dialog is answered. It keeps a copy of the pointer, not of
// the text, so pass a string literal or something else that lives at least as long.
Acts tick_box(const char* field, bool on) {
    return [=](DialogModel& m) {
        // A cast to a reference throws std::bad_cast when the dialog is not a table dialog, so a
        // step used on the wrong function fails loudly instead of being ignored.
        auto& t = dynamic_cast<TableDialogModel&>(m);
        t.tick(t.field_index(field), on);
    };
}
// The 187 rows use eight blanks for an absent second condition: one for the join digit, one for
// the comparison digit and six for the value. When the condition is there, the same eight places
// hold `16` and `12.5  `, meaning Or, <> and 12.5.
QString blanks(int n) { return QString(n, u' '); }

// Array numbers take two digits and range ends three. A variable in a range is stored as 900 plus
// its letter's place, so Va is 901 and Vz is 926. Where a plain number could itself be that large,
// as in the operand of 193 or the fill of 195 and 197, the base is 9999900, so Vb becomes 9999902.
// For example, `19290225010A10` reads 192, 902, 250, 10, A, 10: from Vb to 250 of array 10,
// ascending, positions into array 10.
TEST(ArrayBuiltIns, EveryCaseInBothHosts) {
    // A row holds a name, the function code, the dialog answers, the token, the text and, if one
    // is due, the message. Empty token and text mean that nothing may be inserted. The 187 rows
    // with `x` and `many` differ from the refusals further down: the unreadable value is dropped
    // and the default, 0 or 5, is stored in its place.
    const std::vector<Case> cases = {
        // 187: the defaults, a second condition, the order and the count.
        {"187 defaults", fn::RangeRank, {ok()}, u("1870A進出貨量  40    10     ") + blanks(8) + u("15"),
         u("區間條件排序( 進出貨量 , 40 , >= 0 , 遞減 , 5 )")},
        {"187 two conditions", fn::RangeRank,
         {ok(all_of({pick("Cb1", u("前2")), pick("Cb2", u("收盤價")), type_in("Cb_par(0)", u("20")),
                     pick("Cb_par(3)", u(">")), type_in("Cb_par(1)", u("Va")), pick("Opt_join", u("Or")),
                     pick("Cb_par(4)", u("<>")), type_in("Cb_par(2)", u("12.5")), pick("Opt_order", u("遞增")),
                     type_in("T_num", u("3"))}))},
         u("1872A收盤價   20    2Va    16")+ u("12.5  03"), u("前2_日_區間條件排序( 收盤價 , 20 , > Va Or <> 12.5 , 遞增 , 3 )")},
        {"187 a value that is no number", fn::RangeRank, {ok(type_in("Cb_par(1)", u("x")))},
         u("1870A進出貨量  40    10     ") + blanks(8) + u("15"), u("區間條件排序( 進出貨量 , 40 , >= 0 , 遞減 , 5 )")},
        {"187 a count that is no number", fn::RangeRank, {ok(type_in("T_num", u("many")))},
         u("1870A進出貨量  40    10     ") + blanks(8) + u("15"), u("區間條件排序( 進出貨量 , 40 , >= 0 , 遞減 , 5 )")},
        {"187 cancel", fn::RangeRank, {cancel()}, {}, {}},
        {"189", fn::Rnd, {}, u("189"), u("Rnd")},

        // 191: the cell as answered.
        {"191 cell 12", fn::ArrayValue, {ok(all_of({pick("Cb1", u("陣列3")), type_in("Cb2", u("12"))}))}, u("1910312"),
         u("陣列3值( 12 )")},
        {"191 cell Va", fn::ArrayValue, {ok(all_of({pick("Cb1", u("陣列3")), type_in("Cb2", u("Va"))}))}, u("19103901"),
         u("陣列3值( Va )")},
        {"cell of 陣列10", fn::ArrayValue, {ok(pick("Cb1", u("陣列10")))}, u("19110250"), u("陣列10值( 250 )")},
        {"191 cancel", fn::ArrayValue, {cancel()}, {}, {}},

        // 192: descending, ascending, positions into another array.
        {"192 defaults", fn::ArraySort, {ok()}, u("19200125001D2"), u("陣列排序( 陣列1 , 1 ~ 250 , 遞減 , 相對位置 -> 陣列2 )")},
        {"192 no positions", fn::ArraySort, {ok(tick_box("Chk1", false))}, u("19200125001D"), u("陣列排序( 陣列1 , 1 ~ 250 , 遞減 )")},
        {"192 positions into 陣列3", fn::ArraySort, {ok(pick("Cb1", u("陣列3")))}, u("19200125001D3"),
         u("陣列排序( 陣列1 , 1 ~ 250 , 遞減 , 相對位置 -> 陣列3 )")},
        {"192 ascending 陣列10 into 陣列10", fn::ArraySort,
         {ok(all_of({pick("Cb0", u("陣列10")), type_in("Cb2", u("Vb")), pick("Opt", u("遞增")), tick_box("Chk1", true),
                     pick("Cb1", u("陣列10"))}))},
         u("19290225010A10"), u("陣列排序( 陣列10 , Vb ~ 250 , 遞增 , 相對位置 -> 陣列10 )")},
        {"192 cancel", fn::ArraySort, {cancel()}, {}, {}},

        // 193: a value operand, a variable operand, another array.
        {"193 plus 1", fn::ArrayArithmetic, {ok()}, u("19301001250+N1"), u("陣列運算( 陣列1 , 1 ~ 250 , + , 1 )")},
        {"193 plus Vb", fn::ArrayArithmetic, {ok(type_in("Cb5", u("Vb")))}, u("19301001250+N9999902"),
         u("陣列運算( 陣列1 , 1 ~ 250 , + , Vb )")},
        {"193 divided by 陣列2", fn::ArrayArithmetic, {ok(all_of({pick("Cb2", u("/")), pick("Opt", u("陣列"))}))},
         u("19301001250/A2"), u("陣列運算( 陣列1 , 1 ~ 250 , / , 陣列2 )")},
        {"193 times 0.5 over 5 ~ 9", fn::ArrayArithmetic,
         {ok(all_of({type_in("Cb3", u("5")), type_in("Cb4", u("9")), pick("Cb2", u("*")), type_in("Cb5", u("0.5"))}))},
         u("19301005009*N0.5"), u("陣列運算( 陣列1 , 5 ~ 9 , * , 0.5 )")},
        {"193 cancel", fn::ArrayArithmetic, {cancel()}, {}, {}},

        // 194 and 196: a range.
        {"194 from Vz", fn::ArraySum, {ok(type_in("Cb1", u("Vz")))}, u("19401926250"), u("陣列區間加總( 陣列1 , Vz ~ 250 )")},
        {"sum of 陣列4 3 ~ 7", fn::ArraySum, {ok(all_of({pick("Cb0", u("陣列4")), type_in("Cb1", u("3")), type_in("Cb2", u("7"))}))},
         u("19404003007"), u("陣列區間加總( 陣列4 , 3 ~ 7 )")},
        // The evaluation's arrays are zeros, whose rank divides by zero: the range runs backwards.
        {"rank 9 ~ 3", fn::ArrayRank, {ok(all_of({type_in("Cb1", u("9")), type_in("Cb2", u("3"))}))}, u("19601009003"),
         u("陣列位階( 陣列1 , 9 ~ 3 )")},
        {"196 cancel", fn::ArrayRank, {cancel()}, {}, {}},

        // 195: right and left, a fill value and a fill variable.
        {"195 right by 1", fn::ArrayShift, {ok(pick("Cb0", u("陣列2")))}, u("19502R0010"),
         u("陣列平移( 陣列2 , 向右位移 1 , 空位補 0 )")},
        {"195 left by Vc with Vd", fn::ArrayShift,
         {ok(all_of({pick("Opt", u("向左")), type_in("Cb1", u("Vc")), type_in("Cb2", u("Vd"))}))}, u("19501L9039999904"),
         u("陣列平移( 陣列1 , 向左位移 Vc , 空位補 Vd )")},
        {"195 fill -1.5", fn::ArrayShift, {ok(type_in("Cb2", u("-1.5")))}, u("19501R001-1.5"),
         u("陣列平移( 陣列1 , 向右位移 1 , 空位補 -1.5 )")},

        // 197: a value.
        {"197 defaults", fn::ArrayFill, {ok()}, u("197010012500"), u("陣列填值( 陣列1 , 1 ~ 250 , 填入 0 )")},
        {"197 Ve into 陣列5 10 ~ Va", fn::ArrayFill,
         {ok(all_of({pick("Cb0", u("陣列5")), type_in("Cb1", u("10")), type_in("Cb2", u("Va")), type_in("Cb3", u("Ve"))}))},
         u("197050109019999905"), u("陣列填值( 陣列5 , 10 ~ Va , 填入 Ve )")},

        // 198 and 199: four-character fields padded on the right.
        {"cross 1 -1 0 0", fn::ArrayCross, {ok(all_of({type_in("Cb4", u("0")), type_in("Cb5", u("0"))}))},
         u("19801021   -1  0   0   "), u("陣列交叉( 陣列1 , 陣列2 , 黃金=1 , 死亡=-1 , A>B=0 , A<B=0 )")},
        {"198 Va and 900", fn::ArrayCross,
         {ok(all_of({pick("Cb0", u("陣列3")), pick("Cb1", u("陣列10")), type_in("Cb2", u("Va")), type_in("Cb3", u("-999"))}))},
         u("1980310901 -9992   -2  "), u("陣列交叉( 陣列3 , 陣列10 , 黃金=Va , 死亡=-999 , A>B=2 , A<B=-2 )")},
        {"199 defaults", fn::ArrayDivergence, {ok()}, u("19901023   22  -1  1   0   5   "),
         u("陣列背離( 陣列1 , 陣列2 , 計算區間=3 ~ 22 , 級距=5 , 高檔=-1 , 低檔=1 , 未背離=0 )")},
        {"199 step from its field", fn::ArrayDivergence,
         {ok(all_of({type_in("Cb2", u("1")), type_in("Cb3", u("250")), type_in("Cb6", u("Vz")), type_in("Cb7", u("12"))}))},
         u("19901021   250 -1  1   926 12  "),
         u("陣列背離( 陣列1 , 陣列2 , 計算區間=1 ~ 250 , 級距=12 , 高檔=-1 , 低檔=1 , 未背離=Vz )")},
        {"199 cancel", fn::ArrayDivergence, {cancel()}, {}, {}},
    };
    run_cases(cases);
}

// The values sit just outside what the tables accept. Cell 251 follows the 250 that the 191 row
// for array 10 stores, and -1 is no level for 200.
TEST(ArrayBuiltIns, TheDialogsRefuseTheirOwnFieldsAndStayOpen) {
    // Each dialog refuses and is then cancelled: nothing goes in, and the one message is the
    // dialog's.
    const struct {
        int code;
        Acts bad;
        // Null when the wording is not checked; the row then still demands exactly one message.
        const char16_t* message;
    } cases[] = {
        {fn::ArrayValue, type_in("Cb2", u("251")), u"欄位資料必須小於250，請檢查確認!!"},
        {fn::ArraySort, type_in("Cb3", u("x")), u"欄位資料輸入錯誤，請檢查確認!!"},
        {fn::ArrayCross, type_in("Cb2", u("1000")), u"欄位資料必須小於900，請檢查確認!!"},
        {fn::ArrayTurningPoints, type_in("Cb4", u("-1")), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A fresh fixture for each row keeps the message count and the token list free of what
        // earlier rows left behind.
        CatalogueFixture f;
        EXPECT_FALSE(f.press(HostKind::editor, c.code, {ok(c.bad)}));
        EXPECT_TRUE(f.tokens(HostKind::editor).isEmpty());
        ASSERT_EQ(f.notifier_.messages.size(), 1);
        if (c.message) { EXPECT_EQ(f.notifier_.messages[0], QString::fromUtf16(c.message)); }
    }
}

// In 200 the second pair of digits is the array for the positions, and `00` means none. From 201
// on, the character after the code is the bar position: a digit for a fixed one, a lower-case
// letter for a variable (Vq gives `q`) and `#` for a declared name. The letter after it is the
// period: A day, B week, C month, D 5 minutes, I 60 minutes.
TEST(ArrayExtremesAndSeries, EveryCaseInBothHosts) {
    // Bar counts in 207 to 209 fill three characters: `014` for a number, `Vb ` for a letter
    // variable, `#  ` for a declared name. The declared names themselves follow at the end, each
    // after a `[`, with the position's name first, so `209#D1#  [pos[n` takes its position from
    // pos and its count from n. In 207 and 208 the EMA digit stands between the count and those
    // names. An emptied count inserts nothing, and its rows expect no message.
    const std::vector<Case> cases = {
        // 200: with and without the positions.
        {"200 defaults", fn::ArrayTurningPoints, {ok()}, u("2000102001250004"),
         u("陣列高低點( 陣列1 , 1 ~ 250 , 級數=4 , 相對位置 -> 陣列2 )")},
        {"200 no positions", fn::ArrayTurningPoints, {ok(tick_box("Chk1", false))}, u("2000100001250004"),
         u("陣列高低點( 陣列1 , 1 ~ 250 , 級數=4 )")},
        {"200 positions into 陣列10", fn::ArrayTurningPoints, {ok(pick("Cb1", u("陣列10")))}, u("2000110001250004"),
         u("陣列高低點( 陣列1 , 1 ~ 250 , 級數=4 , 相對位置 -> 陣列10 )")},
        {"200 level Vz ending at Vb", fn::ArrayTurningPoints,
         {ok(all_of({tick_box("Chk1", false), type_in("Cb3", u("Vb")), type_in("Cb4", u("Vz"))}))},
         u("2000100001902926"), u("陣列高低點( 陣列1 , 1 ~ Vb , 級數=Vz )")},
        {"200 cancel", fn::ArrayTurningPoints, {cancel()}, {}, {}},

        // 201: the day or the week and the three lines.
        {"201 all lines", fn::SupportPressure, {ok()}, u("2010A111"), u("支撐壓力線( 日線 , 短中長 )")},
        {"201 the long line", fn::SupportPressure, {ok(all_of({tick_box("Chk1", false), tick_box("Chk2", false)}))}, u("2010A001"),
         u("支撐壓力線( 日線 , 長 )")},
        {"201 week, none", fn::SupportPressure,
         {ok(all_of({pick("Opt", u("週線")), tick_box("Chk1", false), tick_box("Chk2", false), tick_box("Chk3", false)}))}, u("2010B000"),
         u("支撐壓力線( 週線 ,  )")},
        {"201 cancel", fn::SupportPressure, {cancel()}, {}, {}},

        // 202: the period's prefix, none for the day.
        {"202 defaults", fn::ConsolidationBoxes, {ok()}, u("2020D040008010"),
         u("5分_盤整區塊( 距離 <= 40 , 寬度 >= 8 , 高度 <= 10 )")},
        {"202 day, Va", fn::ConsolidationBoxes, {ok(all_of({pick("Cb1", u("日")), type_in("Cb3", u("Va"))}))},
         u("2020A040901010"), u("盤整區塊( 距離 <= 40 , 寬度 >= Va , 高度 <= 10 )")},
        {"202 cancel", fn::ConsolidationBoxes, {cancel()}, {}, {}},

        {"203", fn::ShareCapital, {}, u("203"), u("股本")},

        // 204: the month and the figure's name.
        {"204 defaults", fn::MonthlyRevenue, {ok()}, u("2041C月營收"), u("前1_月_月營收")},
        {"204 Vq", fn::MonthlyRevenue, {ok(all_of({pick("Cb1", u("Vq")), pick("Cb2", u("月營收_上月比較%"))}))},
         u("204qC月營收_上月比較%"), u("前Vq_月_月營收_上月比較%")},
        {"204 cancel", fn::MonthlyRevenue, {cancel()}, {}, {}},

        // 205 and 206: the bar-series dialog.
        {"205 day", fn::TradeCount, {ok()}, u("2050A"), u("成交筆數")},
        {"205 前1 month", fn::TradeCount, {ok(all_of({pick("Cb1", u("前1")), pick("Cb2", u("月"))}))}, u("2051C"),
         u("前1_月_成交筆數")},
        {"206 Vb", fn::MarginUsage, {ok(pick("Cb1", u("Vb")))}, u("206bA"), u("前Vb_日_融資使用率%")},
        {"206 cancel", fn::MarginUsage, {cancel()}, {}, {}},

        // 207 and 208: the indicator dialog with its EMA box.
        {"207 defaults", fn::AverageTrend, {ok(indicator({}))}, u("2070D010"), u("5分_均線趨勢( 10 )")},
        {"207 EMA", fn::AverageTrend, {ok(indicator({u(" "), {}, {u("10")}, true}))}, u("2070D0101"), u("5分_EMA趨勢( 10 )")},
        {"207 240", fn::AverageTrend, {ok(indicator({u(" "), {}, {u("240")}}))}, u("2070D240"), u("5分_均線趨勢( 240 )")},
        {"207 241", fn::AverageTrend, {ok(indicator({u(" "), {}, {u("241")}}))}, {}, {}, u("K線數不可大於240!!")},
        {"207 declared position, Vc", fn::AverageTrend, {ok(indicator({u("pos"), {}, {u("Vc")}}))}, u("207#DVc [pos"),
         u("前pos#_5分_均線趨勢( Vc )")},
        {"207 emptied", fn::AverageTrend, {ok(indicator({u(" "), {}, {u("")}}))}, {}, {}},
        {"208 EMA 60分 n", fn::AverageSlope, {ok(indicator({u("前1"), u("60分"), {u("n")}, true}))}, u("2081I#  1[n"),
         u("前1_60分_EMA斜度( n# )")},
        {"208 x", fn::AverageSlope, {ok(indicator({u(" "), {}, {u("x")}}))}, {}, {}, u("x不是數字!!")},

        // 209: the variant and the bar count's three forms.
        {"209 defaults", fn::Mfi, {ok()}, u("2090D1014"), u("5分_MFI( 14 )")},
        {"209 丙丁", fn::Mfi, {ok(pick("Opt", u("丙丁資金流向指標")))}, u("2090D2014"), u("5分_丙丁MFI( 14 )")},
        {"209 Vb", fn::Mfi, {ok(type_in("Cb3", u("Vb")))}, u("2090D1Vb "), u("5分_MFI( Vb )")},
        {"209 240", fn::Mfi, {ok(type_in("Cb3", u("240")))}, u("2090D1240"), u("5分_MFI( 240 )")},
        {"209 both declared", fn::Mfi, {ok(all_of({pick("Cb1", u("pos")), type_in("Cb3", u("n"))}))}, u("209#D1#  [pos[n"),
         u("前pos#_5分_MFI( n# )")},
        {"209 declared position", fn::Mfi, {ok(pick("Cb1", u("len")))}, u("209#D1014[len"), u("前len#_5分_MFI( 14 )")},
        {"209 241", fn::Mfi, {ok(type_in("Cb3", u("241")))}, {}, {}, u("K線數不可大於240!!")},
        {"209 empty", fn::Mfi, {ok(type_in("Cb3", u("")))}, {}, {}},
        {"209 cancel", fn::Mfi, {cancel()}, {}, {}},
    };
    // The names are passed because several rows answer with pos, len or n, which have to be
    // declared in the program being edited.
    run_cases(cases, kNames);
}

TEST(ArrayExtremesAndSeries, EditReComposesTheTokenAfterTheCaret) {
    // 203 has no dialog; 198 opens its own, with its presets, not the old token's fields.
    CatalogueFixture f;
    // The stored 198 uses arrays 3 and 4 and zeros for its last two fields, all different from the
    // dialog's presets, so a token rebuilt from the presets can be told from one left alone.
    f.set_program({u("203|19803041   -1  0   0   |189")});
    // No answer is queued for this call. It must get past 203 without showing a dialog and leave
    // the caret before the 198, which the second call then edits.
    f.editor_.edit_token();
    EXPECT_EQ(f.tokens(HostKind::editor), (QStringList{u("203"), u("19803041   -1  0   0   "), u("189")}));
    EXPECT_EQ(f.dialogs_.shown.size(), 0u);
    // Accepting the dialog untouched yields its presets: arrays 1 and 2 with 1, -1, 2 and -2. The
    // neighbouring tokens must stay as they were.
    f.dialogs_.answer(ok());
    f.editor_.edit_token();
    EXPECT_EQ(f.tokens(HostKind::editor), (QStringList{u("203"), u("19801021   -1  2   -2  "), u("189")}));
    EXPECT_EQ(f.texts(HostKind::editor),
              (QStringList{u("股本"), u("陣列交叉( 陣列1 , 陣列2 , 黃金=1 , 死亡=-1 , A>B=2 , A<B=-2 )"), u("Rnd")}));
}

TEST(ArrayExtremesAndSeries, TheIssuesBadInput) {
    // Ticking the EMA box does not lift the limit of 240 bars, and `12a` shows that leading digits
    // are not enough: the whole text has to be a number.
    const std::vector<Case> cases = {
        {"207 241", fn::AverageTrend, {ok(indicator({u(" "), {}, {u("241")}}))}, {}, {}, u("K線數不可大於240!!")},
        {"208 241 EMA", fn::AverageSlope, {ok(indicator({u(" "), {}, {u("241")}, true}))}, {}, {}, u("K線數不可大於240!!")},
        {"209 abc", fn::Mfi, {ok(type_in("Cb3", u("abc")))}, {}, {}, u("abc不是數字!!")},
        {"209 12a", fn::Mfi, {ok(type_in("Cb3", u("12a")))}, {}, {}, u("12a不是數字!!")},
    };
    run_cases(cases);
}

// Three presses on one fixture, since the state at risk lives between calls. The first stores two
// declared names; the two after it use the defaults, so neither may end in a `[` part.
TEST(ArrayExtremesAndSeries, ANameFromAnEarlierCallIsNotCarried) {
    CatalogueFixture f;
    f.set_program(kNames);
    ASSERT_TRUE(f.press(HostKind::editor, fn::Mfi, {ok(all_of({pick("Cb1", u("pos")), type_in("Cb3", u("n"))}))}));
    ASSERT_TRUE(f.press(HostKind::editor, fn::Mfi, {ok()}));
    ASSERT_TRUE(f.press(HostKind::editor, fn::AverageTrend, {ok(indicator({}))}));
    // New tokens go in ahead of the declarations and in the order pressed, so the first three are
    // the ones under test and the 270 tokens after them are cut off.
    EXPECT_EQ(f.tokens(HostKind::editor).mid(0, 3), (QStringList{u("209#D1#  [pos[n"), u("2090D1014"), u("2070D010")}));
}

// ---- 190 ------------------------------------------------------------------------------------

using LoadActs = std::function<void(LoadArrayModel&)>;
// Adapts a step written for the loader's own dialog to the general step type. The closure holds
// its own copy of `acts`, so a temporary lambda may be passed in; what that lambda captures by
// reference must still be alive when the dialog is answered.
Acts on_loader(LoadActs acts) {
    return [=](DialogModel& m) { acts(dynamic_cast<LoadArrayModel&>(m)); };
}
// Finds a series by its caption, so that the tests do not depend on its place in the dialog's
// table.
int load_series(const char16_t* caption) {
    for (int i = 0; i < LoadArrayModel::kSeries; ++i) {
        if (QStringView(LoadArrayModel::series()[size_t(i)].caption) == QStringView(caption)) return i;
    }
    // ASSERT macros cannot be used in a function that returns a value, so an unknown caption is
    // recorded as a failure and the test goes on with series 0. Later errors in the same test may
    // stem from this one.
    ADD_FAILURE() << QString::fromUtf16(caption).toStdString();
    return 0;
}
// Composes the expected 190 token. `head` is the position and the period letter, `record` is two
// digits, the parameters at three digits each and the caption or variable name, and `outputs` is
// two digits for each result, with `00` for one that is not kept.
QString loader_token(const QString& head, const QString& record, const QString& outputs) {
    // Padding keeps the outputs at a fixed place behind the 20-character record. leftJustified
    // does not cut a longer record, which would push the outputs to the right.
    return u("190") + head + record.leftJustified(20, u' ') + outputs;
}

TEST(LoadArray, EveryCaseInBothHosts) {
    const std::vector<Case> cases = {
        {"opening price", fn::LoadArray, {ok()}, loader_token(u("0D"), u("00開盤價"), u("01")),
         u("載入陣列[ 5分_開盤價 , 開盤價 -> 陣列1 ]")},
        {"close of 60分 into 陣列10", fn::LoadArray,
         {ok(on_loader([](LoadArrayModel& m) {
             m.choose_series(load_series(u"收盤價"));
             m.choose_kind(u("60分鐘線"));
             // The first argument counts the series' results from 0, the second is the array
             // number counted from 1.
             m.choose_output(0, 10);
         }))},
         loader_token(u("0I"), u("03收盤價"), u("10")), u("載入陣列[ 60分_收盤價 , 收盤價 -> 陣列10 ]")},
        {"KD without J", fn::LoadArray,
         {ok(on_loader([](LoadArrayModel& m) {
             m.choose_series(load_series(u"KD"));
             // Result 2 is J, and array 0 means that it goes nowhere, hence the final `00` in
             // `010200`.
             m.choose_output(2, 0);
         }))},
         loader_token(u("0D"), u("22009KD"), u("010200")), u("載入陣列[ 5分_KD( 9 ) , K值 -> 陣列1 , D值 -> 陣列2 , J值 -> 不輸出 ]")},
        {"MACD", fn::LoadArray, {ok(on_loader([](LoadArrayModel& m) { m.choose_series(load_series(u"MACD")); }))},
         loader_token(u("0D"), u("23010010020MACD"), u("0102")), u("載入陣列[ 5分_MACD( 10 , 10 , 20 ) , DIF -> 陣列1 , Macd -> 陣列2 ]")},
        {"a typed day kind", fn::LoadArray,
         {ok(on_loader([](LoadArrayModel& m) {
             // The period is typed rather than picked from the list here; the token must still get
             // the letter A.
             m.type_kind(u("日線"));
             m.choose_series(load_series(u"收盤價"));
         }))},
         loader_token(u("0A"), u("03收盤價"), u("01")), u("載入陣列[ 日_收盤價 , 收盤價 -> 陣列1 ]")},
        {"a variable", fn::LoadArray,
         {ok(on_loader([](LoadArrayModel& m) {
             // The variable series keeps the variable's name where other series have parameters
             // and a caption. The head still carries the default period `0D`, though the text
             // shows no period for a variable.
             m.choose_series(LoadArrayModel::kVariableSeries);
             m.choose_variable(u("Vc"));
         }))},
         loader_token(u("0D"), u("35Vc"), u("01")), u("載入陣列[ Vc , Vc -> 陣列1 ]")},
        {"a declared variable", fn::LoadArray,
         {ok(on_loader([](LoadArrayModel& m) {
             m.choose_series(LoadArrayModel::kVariableSeries);
             m.choose_variable(u("len#"));
         }))},
         loader_token(u("0D"), u("35len#"), u("01")), u("載入陣列[ len# , len# -> 陣列1 ]")},
        {"均價 over 250", fn::LoadArray,
         {ok(on_loader([](LoadArrayModel& m) {
             m.choose_series(load_series(u"均價"));
             m.type_parameter(load_series(u"均價"), 0, u("250"));
         }))},
         loader_token(u("0D"), u("21250均價"), u("01")), u("載入陣列[ 5分_均價( 250 ) , 均價 -> 陣列1 ]")},
        {"均價 over 251", fn::LoadArray,
         {ok(on_loader([](LoadArrayModel& m) {
             m.choose_series(load_series(u"均價"));
             m.type_parameter(load_series(u"均價"), 0, u("251"));
         }))},
         {}, {}, u("均價的K線數必須是1到250!!")},
        {"均量 over 0", fn::LoadArray,
         {ok(on_loader([](LoadArrayModel& m) {
             m.choose_series(load_series(u"均量"));
             m.type_parameter(load_series(u"均量"), 0, u("0"));
         }))},
         {}, {}, u("均量的K線數必須是1到250!!")},
        {"cancel", fn::LoadArray, {cancel()}, {}, {}},
    };
    run_cases(cases, kNames);
}

// The variable is picked by its new caption, yet the token keeps `Vc`, so stored programs do not
// depend on captions. The text is made from the caption.
TEST(LoadArray, ARenamedVariableIsStoredByItsLetterAndShownByItsName) {
    CatalogueFixture f;
    ASSERT_TRUE(f.editor_.palette_captions().set_caption(fn::Vc, u("量能")));
    ASSERT_TRUE(f.press(HostKind::editor, fn::LoadArray, {ok(on_loader([](LoadArrayModel& m) {
                            m.choose_series(LoadArrayModel::kVariableSeries);
                            m.choose_variable(u("量能"));
                        }))}));
    EXPECT_EQ(f.tokens(HostKind::editor), QStringList{loader_token(u("0D"), u("35Vc"), u("01"))});
    EXPECT_EQ(f.texts(HostKind::editor), QStringList{u("載入陣列[ 量能 , 量能 -> 陣列1 ]")});
}

TEST(LoadArray, ADeclaredNameTooLongForTheRecordIsRefused) {
    CatalogueFixture f;
    // Eighteen letters, chosen by the record's width: the two digits `35`, the name and the
    // closing `#` come to 21 characters, one more than the 20 the record holds.
    const QString name = u("abcdefghijklmnopqr");
    f.set_program({u("270") + name});
    EXPECT_FALSE(f.press(HostKind::editor, fn::LoadArray, {ok(on_loader([&](LoadArrayModel& m) {
                             m.choose_series(LoadArrayModel::kVariableSeries);
                             // A failed ASSERT inside a lambda leaves just the lambda, so the
                             // press goes on and the checks after it still run.
                             ASSERT_TRUE(m.choose_variable(name + u'#'));
                         }))}));
    EXPECT_EQ(f.notifier_.messages, QStringList{u("變數名稱太長，無法載入陣列!!")});
}

// Every series the dialog offers, on every kind it can answer, with its default parameters and
// the numbers around the loader's limits, and the variable series with a letter and a declared
// name: the catalogue inserts every token the runner's loader reads without a fault, and refuses
// the means over a length the loader cannot run.
TEST(LoadArray, EveryAnswerOfTheDialogLoadsThroughTheRunnersLoader) {
    // One pair of runtimes for every load: a load fills its arrays whatever they held.
    kavo::testing::Runtimes rts;
    int loaded = 0;
    for (const QString& kind : LoadArrayModel::kind_texts()) {
        for (int s = 0; s < LoadArrayModel::kSeries; ++s) {
            const LoadArrayModel::Series& series = LoadArrayModel::series()[size_t(s)];
            // The two means are the series whose bar count the dialog limits to 1 to 250; the
            // others must accept even 0 and 999.
            const bool mean = s == load_series(u"均量") || s == load_series(u"均價");
            // A null string means that the parameters are left at their defaults.
            std::vector<QString> answers{QString()};
            if (!series.parameters.empty()) answers = {QString(), u("0"), u("1"), u("3"), u("250"), u("251"), u("999")};
            // For the variable series the answer is a variable to choose, not a number to type:
            // one letter variable and one name declared in kNames.
            if (s == LoadArrayModel::kVariableSeries) answers = {u("Vc"), u("pos#")};
            for (const QString& answer : answers) {
                SCOPED_TRACE((kind + u' ' + QString::fromUtf16(series.caption) + u' ' + answer).toStdString());
                CatalogueFixture f;
                f.set_program(kNames);
                // Written by the lambda through its reference capture while press runs the dialog,
                // then read below. A disabled series leaves the dialog on some other choice, so
                // whatever was inserted says nothing about this one.
                bool offered = true;
                const bool inserted = f.press(HostKind::editor, fn::LoadArray, {ok(on_loader([&](LoadArrayModel& m) {
                                                  if (m.kind_list().contains(kind)) m.choose_kind(kind);
                                                  else m.type_kind(kind);
                                                  offered = m.choose_series(s);
                                                  if (s == LoadArrayModel::kVariableSeries) ASSERT_TRUE(m.choose_variable(answer));
                                                  else if (!answer.isEmpty())
                                                      for (int k = 0; k < int(series.parameters.size()); ++k) m.type_parameter(s, k, answer);
                                              }))});
                // A series the dialog keeps disabled cannot be answered.
                if (!offered) continue;
                // Computed from the answer alone, so the dialog's verdict is checked in both
                // directions: 0, 251 and 999 must be refused for the means, while 1, 3 and 250
                // must go in.
                const bool beyond = mean && !answer.isEmpty() && (answer.toInt() < 1 || answer.toInt() > 250);
                EXPECT_EQ(inserted, !beyond);
                if (!inserted) continue;
                // value(0) gives an empty token if the list is empty, which then shows up as a
                // decoding failure instead of an index out of range.
                const Token token = f.tokens(HostKind::editor).value(0);
                const Result<payload::ArrayLoad> p = payload::decode_array_load(token);
                // Has to stop the test, because the payload is dereferenced in the loop below.
                ASSERT_TRUE(p.ok()) << token.toStdString();
                for (RuntimeKind rk : {RuntimeKind::Main, RuntimeKind::Backtest}) {
                    StrategyRuntime& rt = rts.of(rk);
                    (void)rt.variables.assign_named(u("pos"), 2);
                    const Status ran = load_array(rt, int(p->head.letter.unicode()) - '@', *p);
                    EXPECT_TRUE(ran.ok()) << token.toStdString() << ": " << (ran.ok() ? std::string() : ran.error().toStdString());
                }
                ++loaded;
            }
        }
    }
    // Refused and disabled answers are skipped, so without this the test would also pass if
    // nothing had been loaded at all.
    EXPECT_GT(loaded, 0);
}

// ---- The pad rule of 198 and 199 --------------------------------------------------------------

// A field padded on the left reads as the same field padded on the right: the same text and the
// same array result.
TEST(ArrayPairFields, BothPaddingsReadAlike) {
    // Both spellings start with the same seven characters, the code and two array numbers,
    // followed by four-character fields. The first field of the first pair is `1   ` on one side
    // and `   1` on the other; a field that is full, such as `-999`, is the same in both.
    const struct {
        const char* right;
        const char* left;
    } cases[] = {
        {"19801021   -1  2   -2  ", "1980102   1  -1   2  -2"},
        {"1980102901 -9990   900 ", "1980102 901-999   0 900"},
        {"19901023   22  -1  1   0   5   ", "1990102   3  22  -1   1   0   5"},
        {"19901021   250 -1  1   926 12  ", "1990102   1 250  -1   1 926  12"},
    };
    const PaletteCaptions captions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        Token right = u(c.right), left = u(c.left);
        const Result<QString> right_text = render_token(right, RenderContext{captions, nullptr, nullptr});
        const Result<QString> left_text = render_token(left, RenderContext{captions, nullptr, nullptr});
        ASSERT_TRUE(right_text.ok());
        ASSERT_TRUE(left_text.ok()) << left_text.error().toStdString();
        EXPECT_EQ(*left_text, *right_text);

        // Each spelling gets its own runtimes, so the second evaluation cannot pass by finding the
        // result of the first.
        kavo::testing::Runtimes right_runtimes, left_runtimes;
        StrategyRuntime& a = right_runtimes.main;
        StrategyRuntime& b = left_runtimes.main;
        for (StrategyRuntime* rt : {&a, &b}) {
            for (int cell = 1; cell <= 250; ++cell) {
                // Two repeating patterns of different lengths, so the arrays cross again and
                // again: cell 6 holds 19 against 11, and cell 7 holds 3 against 16. Cells count
                // from 1, as in the dialogs.
                rt->variables.strategy_arrays[1][size_t(cell)] = float((cell * 7) % 23);
                rt->variables.strategy_arrays[2][size_t(cell)] = float((cell * 5) % 19);
            }
        }
        const Result<float> ra = evaluate_operand(a, right);
        const Result<float> rb = evaluate_operand(b, left);
        // The spellings must agree on success or failure as well; the values are compared when
        // there are any.
        ASSERT_EQ(ra.ok(), rb.ok());
        if (ra.ok()) { EXPECT_EQ(*ra, *rb); }
        // Keeps the comparison below from passing on two results that were never filled in.
        EXPECT_TRUE(a.array_result != ArrayResult{});
        EXPECT_TRUE(a.array_result == b.array_result);
    }
}

// ---- Running ---------------------------------------------------------------------------------

TEST(LoadArray, StatementsRunInTheRunnerAndTheBacktest) {
    // The statements form one program and partly share their targets: the first three write array
    // 1, and KD and MACD both write array 2, so loading over filled arrays is covered too. The
    // others go to arrays 3, 4 and 5.
    expect_runs({
        loader_token(u("0D"), u("00開盤價"), u("01")),
        loader_token(u("0A"), u("22009KD"), u("010200")),
        loader_token(u("0D"), u("23010010020MACD"), u("0102")),
        loader_token(u("0D"), u("21250均價"), u("03")),
        loader_token(u("0D"), u("35Vc"), u("04")),
        loader_token(u("0B"), u("13三大法人買賣超"), u("05")),
    });
}

}  // namespace
}  // namespace kavo::testing_catalogue
