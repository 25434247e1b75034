// The dialogs described by rows of the table, driven through their models.
#include "dialog_cases.h"

#include "dialogs/dialog_model.h"

#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

using namespace kavo;

// Named: the unity build puts this beside the other table tests.
namespace table_dialogs {
namespace {

using namespace dialog_cases;

// Joins generated names with `|`. For 'S' the number starts at 1, so a count of 3 gives
// S1$|S2$|S3$; otherwise the letter is counted from a, so 26 is the last count that ends on a
// letter, Vz.
QString joined(QChar first, int count, const char* suffix = "") {
    QStringList names;
    for (int i = 0; i < count; ++i) names << (first == u'S' ? QStringLiteral("S%1$").arg(i + 1) : QStringLiteral("V") + QChar(u'a' + i)) + suffix;
    return names.join(u'|');
}
const QString kNumeric = joined(u'V', 26);
const QString kTexts = joined(u'S', 10);
// Must stay below the two lists it is built from, since these constants are initialized in the
// order they are written. Numeric names take positions 0 to 25 and texts 26 to 35; the expected
// codes depend on that order.
const QString kAll = kNumeric + u'|' + kTexts;

using namespace slot;

// The preset opens in the box only when it is a single character: "7" comes back as value1, while
// "123" and "ab" leave the box empty. An empty OK and a cancel both give an empty value1, so
// param(4) is what tells them apart. Its cancel mark is spelled "cancle", and the comparison needs
// exactly that spelling. OK also empties the preset, while cancel leaves it as it was.
TEST(LiteralDialogs, AnswersAndMarks) {
    // Columns are the row's name, dialog, title, preset, declared names, steps, whether it is
    // cancelled, the expected slots and the expected messages. A refused row lists a message and
    // no slots.
    const Case cases[] = {
        {"keypad digit opens in the box", DialogId::Input1, "請輸入數值", "7", {}, {}, false,
         {{value1, "7"}, {preset, ""}, {param(4), "ok"}}},
        {"three characters are not entered", DialogId::Input1, "請輸入數值", "123", {}, {}, false, {{value1, ""}, {preset, ""}}},
        {"a word is not entered", DialogId::Input1, "", "ab", {}, {}, false, {{value1, ""}}},
        {"empty OK is an empty text", DialogId::Input1, "請輸入文字", "", {}, {}, false, {{value1, ""}, {param(4), "ok"}}},
        {"text as typed, blanks kept", DialogId::Input1, "", "", {}, {{Act::type, "Text1", " 買進 "}}, false, {{value1, " 買進 "}}},
        {"cancel marks cancle and keeps the preset", DialogId::Input1, "", "7", {}, {}, true,
         {{value1, ""}, {preset, "7"}, {param(4), "cancle"}}},
        {"a line separator is refused", DialogId::Input1, "", "", {}, {{Act::type, "Text1", "a|b"}}, false, {},
         {"文字不可含有「|」符號!!"}},
        {"a double quote is refused", DialogId::Input1, "", "", {}, {{Act::type, "Text1", "a\"b"}}, false, {}, {"文字不可含有雙引號!!"}},
    };
    for (const Case& c : cases) run(c);
}

// A name from the preset is answered by position, as 100 plus its index: Va is 100, Vl 111, Vm 112
// and Vz 125. That is why Vc renamed to price still gives 102. Declared names have no such
// position and come back as text with `#`, as M# does.
TEST(VariableDialogs, CodesByPosition) {
    // The base depends on the dialog, not on the kind of name. Input2 loaded with the text list
    // gives S1$ as 100 and S10$ as 109, while Input3 lists numbers and texts together and gives
    // the same texts 300 and 309. Input3 also has one entry ahead of Va, which is why it answers
    // 99 when untouched. An empty preset still splits into one empty entry, so Input2 answers 100
    // there.
    const Case cases[] = {
        {"Int untouched: Va", DialogId::Input2, "", kNumeric, "", {}, false, {{value1, "100"}}},
        {"Vl", DialogId::Input2, "", kNumeric, "", {{Act::choose, "Cb1", "Vl"}}, false, {{value1, "111"}}},
        {"Vm", DialogId::Input2, "", kNumeric, "", {{Act::choose, "Cb1", "Vm"}}, false, {{value1, "112"}}},
        {"Vz", DialogId::Input2, "", kNumeric, "", {{Act::choose, "Cb1", "Vz"}}, false, {{value1, "125"}}},
        {"renamed variable keeps its code", DialogId::Input2, "", QString(kNumeric).replace("Vc", "price"), "",
         {{Act::choose, "Cb1", "price"}}, false, {{value1, "102"}}},
        {"named variable", DialogId::Input2, "", kNumeric, "N/M", {{Act::choose, "Cb1", "M#"}}, false, {{value1, "M#"}}},
        {"Len: S1$", DialogId::Input2, "Len函數設定", kTexts, "", {}, false, {{value1, "100"}}},
        {"Len: S10$", DialogId::Input2, "", kTexts, "", {{Act::choose, "Cb1", "S10$"}}, false, {{value1, "109"}}},
        {"empty preset: one empty entry", DialogId::Input2, "", "", "", {}, false, {{value1, "100"}}},
        {"Print untouched", DialogId::Input3, "", kAll, "", {}, false, {{value1, "99"}, {value2, ""}}},
        {"Print Vz", DialogId::Input3, "", kAll, "", {{Act::choose, "Cb1", "Vz"}}, false, {{value1, "125"}}},
        {"Print S1$", DialogId::Input3, "", kAll, "", {{Act::choose, "Cb1", "S1$"}, {Act::type, "Text1", "收盤"}}, false,
         {{value1, "300"}, {value2, "收盤"}}},
        {"Print S10$", DialogId::Input3, "", kAll, "", {{Act::choose, "Cb1", "S10$"}}, false, {{value1, "309"}}},
        {"Print text with a tilde", DialogId::Input3, "", kAll, "", {{Act::type, "Text1", "a~"}}, false, {},
         {"文字不可含有「~」符號!!"}},
        {"Round untouched", DialogId::Input9, "", kNumeric, "", {}, false, {{value1, "100"}, {value2, "0"}}},
        {"Round named, 3 decimals", DialogId::Input9, "", kNumeric, "cnt", {{Act::choose, "Cb1", "cnt#"}, {Act::choose, "Cb2", "3"}},
         false, {{value1, "cnt#"}, {value2, "3"}}},
        {"Round cancel", DialogId::Input9, "", kNumeric, "", {}, true, {{value1, ""}, {value2, ""}}},
    };
    for (const Case& c : cases) run(c);
}

// In the loop dialog only the counter is coded by position; start, end and step come back as text.
// A typed end that matches a declared name gains `#`, so N becomes N#. The next row types the same
// N with nothing declared and gets it back bare, which shows that names do not carry over from one
// show to the next.
TEST(SetupDialogs, LoopTimeParameterProductDebug) {
    // Input59 takes its list from the title and the declared names from the preset, after the
    // leading 變數1. An item found in the list gets `&` in front, and other text is written as
    // typed. In the renamed row mid(3) cuts "Va|" and "px|" replaces it, so the default Va is no
    // longer listed and comes back without `&`. Limits are tested one past the edge: 21 characters
    // against 20 are refused, but nine against eight in Input79 are cut without a message.
    const Case cases[] = {
        {"For untouched", DialogId::Input29, "", kNumeric, "", {}, false,
         {{value1, "100"}, {value2, "1"}, {value3, "10"}, {value4, "1"}}},
        {"For on Vm", DialogId::Input29, "", kNumeric, "", {{Act::choose, "Cb1", "Vm"}}, false, {{value1, "112"}}},
        {"For end named", DialogId::Input29, "", kNumeric, "N", {{Act::type, "Cb3", "N"}, {Act::type, "Cb2", "Vb"},
         {Act::type, "Cb4", "2.5"}}, false, {{value2, "Vb"}, {value3, "N#"}, {value4, "2.5"}}},
        {"For knows only this show's names", DialogId::Input29, "", kNumeric, "", {{Act::type, "Cb3", "N"}}, false,
         {{value3, "N"}}},
        {"For end with a slash", DialogId::Input29, "", kNumeric, "", {{Act::type, "Cb3", "1/2"}}, false, {},
         {"文字不可含有「/」符號!!"}},
        {"clock untouched", DialogId::Input30, "", "", "", {}, false, {{value1, "08分"}}},
        {"clock 太陽日", DialogId::Input30, "", "", "", {{Act::choose, "Opt_tme", "太陽日"}}, false, {{value1, "11太陽日"}}},
        {"clock cancel", DialogId::Input30, "", "", "", {}, true, {{value1, ""}}},
        {"system parameter", DialogId::Input57, "", "", "", {{Act::choose, "Cb1", "6"}}, false, {{value1, "6"}}},
        {"Debug untouched", DialogId::Input59, kAll, "變數1/cnt", "", {}, false,
         {{param(1), ""}, {param(2), "&Va"}, {value1, "&Va"}}},
        {"Debug after Va was renamed", DialogId::Input59, kAll.mid(3).prepend("px|"), "變數1", "", {}, false,
         {{param(2), "Va"}, {value1, "Va"}}},
        {"Debug named variable", DialogId::Input59, kAll, "變數1/cnt", "", {{Act::type, "Cb1", "cnt"}, {Act::type, "T_title", "次數"}},
         false, {{param(1), "次數"}, {param(2), "&cnt"}}},
        {"Debug free item", DialogId::Input59, kAll, "變數1", "", {{Act::type, "Cb1", "價格"}}, false, {{param(2), "價格"}}},
        {"Debug emptied item reads as cancel", DialogId::Input59, kAll, "變數1", "", {{Act::type, "Cb1", ""}}, false,
         {{value1, ""}}},
        {"Debug prompt with a slash", DialogId::Input59, kAll, "變數1", "", {{Act::type, "T_title", "a/b"}}, false, {},
         {"文字不可含有「/」符號!!"}},
        {"named variable untouched", DialogId::Input68, "", "變數1", "", {}, false, {{value1, "變數1"}}},
        {"named variable picked", DialogId::Input68, "", "變數1/A/B", "", {{Act::choose, "Cb1", "B"}}, false, {{value1, "B"}}},
        {"named variable with #", DialogId::Input68, "", "變數1", "", {{Act::type, "Cb1", "a#"}}, false, {}, {"文字不可含有「#」符號!!"}},
        {"named variable with [", DialogId::Input68, "", "變數1", "", {{Act::type, "Cb1", "a[1"}}, false, {}, {"文字不可含有「[」符號!!"}},
        {"named variable too long", DialogId::Input68, "", "變數1", "", {{Act::type, "Cb1", QString(21, u'n')}}, false, {},
         {"變數名稱最多20個字!!"}},
        {"strategy parameter, empty prompt", DialogId::Input73, "", "", "", {{Act::choose, "Cb1", "8"}}, false,
         {{value1, "8"}, {param(1), ""}}},
        {"strategy parameter prompt", DialogId::Input73, "", "", "", {{Act::type, "T_title", "停損點"}}, false,
         {{value1, "1"}, {param(1), "停損點"}}},
        {"product", DialogId::Input78, "", "", "", {{Act::choose, "Cb1", "MTX 小台指期"}}, false, {{value1, "MTX 小台指期"}}},
        {"product untouched", DialogId::Input78, "", "", "", {}, false, {{value1, "TX 台指期"}}},
        {"shared code", DialogId::Input79, "", "", "", {{Act::type, "T_code", "k1"}}, false, {{value1, "k1"}}},
        {"shared code cut at eight", DialogId::Input79, "", "", "", {{Act::type, "T_code", "123456789"}}, false,
         {{value1, "12345678"}}},
        {"shared code with a quote", DialogId::Input79, "", "", "", {{Act::type, "T_code", "k\""}}, false, {},
         {"文字不可含有雙引號!!"}},
        {"shared code empty reads as cancel", DialogId::Input79, "", "", "", {}, false, {{value1, ""}}},
    };
    for (const Case& c : cases) run(c);
}

// The preset carries the letter that selects the kinds on offer, and the declared names come in
// separately. A declared name is marked with `#` by where it comes from, not by how it looks: Vx1
// becomes Vx1# although it starts like the fixed names, and Vb stays Vb.
TEST(BarSeriesDialog, PositionsKindsAndNames) {
    // 月 is on offer for the letter m but not for a, so the month row needs its own preset. Cancel
    // empties both values even when a choice was made before it.
    const Case cases[] = {
        {"minutes untouched", DialogId::Input4, "開盤價", "a", "", {}, false, {{value1, " "}, {value2, "5分"}}},
        {"前3 日", DialogId::Input4, "", "d", "", {{Act::choose, "Cb1", "前3"}}, false, {{value1, "前3"}, {value2, "日"}}},
        {"month kinds", DialogId::Input4, "", "m", "", {{Act::choose, "Cb2", "月"}}, false, {{value2, "月"}}},
        {"declared slow", DialogId::Input4, "", "a", "fast/slow", {{Act::choose, "Cb1", "slow"}}, false, {{value1, "slow#"}}},
        {"declared V-name", DialogId::Input4, "", "a", "Vx1", {{Act::choose, "Cb1", "Vx1"}}, false, {{value1, "Vx1#"}}},
        {"fixed Vb never marked", DialogId::Input4, "", "a", "fast", {{Act::choose, "Cb1", "Vb"}}, false, {{value1, "Vb"}}},
        {"cancel after changes", DialogId::Input4, "", "a", "", {{Act::choose, "Cb1", "前3"}}, true, {{value1, ""}, {value2, ""}}},
    };
    for (const Case& c : cases) run(c);
}

// Input51 rounds halves to the even neighbour, so 12.5 gives 12 and 13.5 gives 14, and it refuses
// 2147483648, one more than a signed 32-bit integer holds. OK tests the boxes even when they are
// disabled: after untick, typing x and ticking again, the x is still there and the dialog is
// refused.
TEST(QuoteDialogs, HistoryAndReferences) {
    // Under the title K線序號 the box Cb3 is hidden, yet param(2) is still written as 0. param(3)
    // follows the tick box, 1 when ticked and 0 when not. In Input61 the declared names are listed
    // with their marks already on, _top# in the first box and top# in the second, so they are
    // chosen in that form; Input71 lists pt bare and adds `#` in the answer.
    const Case cases[] = {
        {"bar counter untouched", DialogId::Input51, "單K計數器", kNumeric, "", {}, false,
         {{value1, "971118"}, {param(1), "1145"}, {param(2), "0"}, {param(3), "1"}}},
        {"bar index writes the hidden store", DialogId::Input51, "K線序號", kNumeric, "", {}, false, {{param(2), "0"}}},
        {"bar by date, rounded", DialogId::Input51, "", kNumeric, "cnt",
         {{Act::untick, "Chk1"}, {Act::type, "Cb1", "12.5"}, {Act::type, "Cb2", "13.5"}, {Act::choose, "Cb3", "cnt#"}}, false,
         {{value1, "12"}, {param(1), "14"}, {param(2), "cnt#"}, {param(3), "0"}}},
        {"picked Va", DialogId::Input51, "", kNumeric, "", {{Act::untick, "Chk1"}, {Act::choose, "Cb1", "Va"}}, false,
         {{value1, "Va"}}},
        {"abc refused", DialogId::Input51, "", kNumeric, "", {{Act::untick, "Chk1"}, {Act::type, "Cb1", "abc"}}, false, {},
         {"資料輸入錯誤，請檢查確認!!"}},
        {"empty box refused", DialogId::Input51, "", kNumeric, "", {{Act::type, "Cb3", ""}}, false, {}, {"資料輸入錯誤，請檢查確認!!"}},
        {"2^31 refused", DialogId::Input51, "", kNumeric, "", {{Act::type, "Cb3", "2147483648"}}, false, {},
         {"資料輸入錯誤，請檢查確認!!"}},
        {"ticked again keeps the texts, which OK tests", DialogId::Input51, "", kNumeric, "",
         {{Act::untick, "Chk1"}, {Act::type, "Cb2", "x"}, {Act::tick, "Chk1"}}, false, {}, {"資料輸入錯誤，請檢查確認!!"}},
        {"history quote untouched", DialogId::Input58, "", "", "", {}, false,
         {{value1, " "}, {value2, "5分"}, {value3, "850"}, {value4, "4.收盤價"}}},
        {"history quote chosen", DialogId::Input58, "", "", "", {{Act::choose, "Cb1", "前2"}, {Act::choose, "Cb2", "60分"},
         {Act::type, "T_tme", "1300"}, {Act::choose, "Cb3", "5.成交量"}}, false,
         {{value1, "前2"}, {value2, "60分"}, {value3, "1300"}, {value4, "5.成交量"}}},
        {"history quote time not a number at OK", DialogId::Input58, "", "", "", {{Act::type, "T_tme", "8/50"}}, false, {},
         {"K線時間必須是數字!!"}},
        {"history variable untouched", DialogId::Input61, "", "變數1", "", {}, false, {{value1, "前1"}, {value2, "Va"}}},
        {"history variable declared", DialogId::Input61, "", "變數1/cnt/top", "",
         {{Act::choose, "Cb1", "_top#"}, {Act::choose, "Cb2", "cnt#"}}, false, {{value1, "_top#"}, {value2, "cnt#"}}},
        {"history variable text", DialogId::Input61, "", "變數1", "", {{Act::choose, "Cb2", "S10$"}}, false, {{value2, "S10$"}}},
        {"day quote untouched", DialogId::Input67, "", "", "", {}, false, {{value1, " "}, {value2, "4.收盤價"}}},
        {"drawn line untouched", DialogId::Input71, "", "", "", {}, false, {{value1, " "}, {value2, "1"}}},
        {"drawn line Vc, declared", DialogId::Input71, "", "", "pt", {{Act::choose, "Cb1", "pt"}, {Act::choose, "Cb2", "Vc"}},
         false, {{value1, "pt#"}, {value2, "Vc"}}},
    };
    for (const Case& c : cases) run(c);
}

// Cancel differs between these dialogs. SAR empties both values and the first three parameters but
// leaves param(3) alone, while MFI empties value1 and leaves param(0) with its old content. kOld
// in a row therefore means that the slot must not be touched.
TEST(SarMoneyFlowInstitutional, AnswersAndCancel) {
    // Without a kind letter SAR falls back to 5分; with d it answers 日 and the letter stays in the
    // preset. A typed name that was declared is marked, n giving n# in MFI, but Input6 has no
    // declared names in its row and returns cnt as typed.
    const Case cases[] = {
        {"SAR untouched, no kind letter", DialogId::Input8, "SAR回補價", "", "", {}, false,
         {{value1, " "}, {value2, "5分"}, {param(0), "20"}, {param(1), "0.02"}, {param(2), "0.2"}}},
        {"SAR with a day letter", DialogId::Input8, "", "d", "", {}, false, {{value2, "日"}, {preset, "d"}}},
        {"SAR declared factor", DialogId::Input8, "", "", "k/f", {{Act::choose, "Cb_par(1)", "f"}, {Act::choose, "Cb1", "k"}},
         false, {{value1, "k#"}, {param(1), "f#"}}},
        {"SAR cancel", DialogId::Input8, "", "", "", {}, true,
         {{value1, ""}, {value2, ""}, {param(0), ""}, {param(1), ""}, {param(2), ""}, {param(3), kOld}}},
        {"MFI untouched", DialogId::Input28, "", "", "", {}, false,
         {{value1, " "}, {value2, "5分"}, {param(0), "1"}, {param(1), "14"}}},
        {"MFI 丙丁", DialogId::Input28, "", "", "n", {{Act::choose, "Opt", "丙丁資金流向指標"}, {Act::type, "Cb3", "n"}}, false,
         {{param(0), "2"}, {param(1), "n#"}}},
        {"MFI cancel keeps the parameters", DialogId::Input28, "", "", "", {}, true, {{value1, ""}, {param(0), kOld}}},
        {"institutional untouched", DialogId::Input6, "", "", "", {}, false, {{value1, "外資"}, {value2, "10"}}},
        {"institutional typed days never marked", DialogId::Input6, "", "", "", {{Act::choose, "Cb1", "投信"}, {Act::type, "Cb2", "cnt"}},
         false, {{value1, "投信"}, {value2, "cnt"}}},
        {"institutional cancel", DialogId::Input6, "", "", "", {}, true, {{value1, ""}, {value2, ""}}},
    };
    for (const Case& c : cases) run(c);
}

// Texts are coded from 300 here, so S3$ gives 302 and S10$ gives 309. A count must be a number or
// a capital V with something after it: Vq passes as it is, while V alone and vq are refused.
// Numbers are rounded with halves to even, 2.5 to 2 and 3.5 to 4. Negative counts pass, but 40000
// is beyond the signed 16-bit limit of 32767.
TEST(StringDialogs, CodesCountsAndSearch) {
    // The Mid row with a bad second number has a good first one, so it fails if checking stops
    // after Cb3. Input48 marks a search text with `&` only on an exact match: S2$ becomes &S2$ and
    // s2$ stays plain text. With A listed twice, the choice resolves to the first position, 300.
    // Input50 returns names and rounded numbers instead of position codes.
    const Case cases[] = {
        {"Left S3$", DialogId::Input46, "Left函數設定", kTexts, "", {{Act::choose, "Cb1", "S3$"}}, false,
         {{value1, "302"}, {param(1), "1"}}},
        {"Left S10$", DialogId::Input46, "", kTexts, "", {{Act::choose, "Cb1", "S10$"}}, false, {{value1, "309"}}},
        {"count 2.5", DialogId::Input46, "", kTexts, "", {{Act::type, "Cb3", "2.5"}}, false, {{param(1), "2"}}},
        {"count 3.5", DialogId::Input46, "", kTexts, "", {{Act::type, "Cb3", "3.5"}}, false, {{param(1), "4"}}},
        {"count -1", DialogId::Input46, "", kTexts, "", {{Act::type, "Cb3", "-1"}}, false, {{param(1), "-1"}}},
        {"count Vq", DialogId::Input46, "", kTexts, "", {{Act::type, "Cb3", "Vq"}}, false, {{param(1), "Vq"}}},
        {"count V alone", DialogId::Input46, "", kTexts, "", {{Act::type, "Cb3", "V"}}, false, {}, {"欄位資料輸入錯誤，請檢查確認!!"}},
        {"count vq", DialogId::Input46, "", kTexts, "", {{Act::type, "Cb3", "vq"}}, false, {}, {"欄位資料輸入錯誤，請檢查確認!!"}},
        {"count past 16 bits", DialogId::Input46, "", kTexts, "", {{Act::type, "Cb3", "40000"}}, false, {},
         {"欄位資料輸入錯誤，請檢查確認!!"}},
        {"Mid good start, bad count", DialogId::Input47, "", kTexts, "", {{Act::type, "Cb3", "2"}, {Act::type, "Cb4", "abc"}},
         false, {}, {"欄位資料輸入錯誤，請檢查確認!!"}},
        {"Mid", DialogId::Input47, "", kTexts, "", {{Act::type, "Cb3", "2"}, {Act::type, "Cb4", "Vd"}}, false,
         {{value1, "300"}, {param(1), "2"}, {param(2), "Vd"}}},
        {"Instr listed", DialogId::Input48, "", kTexts, "", {{Act::type, "Cb4", "S2$"}}, false, {{param(2), "&S2$"}}},
        {"Instr case counts", DialogId::Input48, "", kTexts, "", {{Act::type, "Cb4", "s2$"}}, false, {{param(2), "s2$"}}},
        {"Instr empty", DialogId::Input48, "", kTexts, "", {}, false, {{param(2), ""}}},
        {"Instr with a slash", DialogId::Input48, "", kTexts, "", {{Act::type, "Cb4", "a/b"}}, false, {}, {"文字不可含有「/」符號!!"}},
        {"Instr duplicate names: the first", DialogId::Input48, "", "A|A|B", "", {{Act::choose, "Cb1", "A"}}, false,
         {{value1, "300"}}},
        {"Cstr Vb", DialogId::Input50, "Cstr函數設定", kNumeric, "cnt", {{Act::choose, "Cb1", "Vb"}}, false, {{value1, "Vb"}}},
        {"Cstr declared", DialogId::Input50, "", kNumeric, "cnt", {{Act::choose, "Cb1", "cnt#"}}, false, {{value1, "cnt#"}}},
        {"Cstr 12", DialogId::Input50, "", kNumeric, "", {{Act::type, "Cb1", "12"}}, false, {{value1, "12"}}},
        {"Cstr 1.5", DialogId::Input50, "", kNumeric, "", {{Act::type, "Cb1", "1.5"}}, false, {{value1, "2"}}},
        {"Cstr x", DialogId::Input50, "", kNumeric, "", {{Act::type, "Cb1", "x"}}, false, {}, {"資料輸入錯誤，請檢查確認!!"}},
        {"Cstr eleven digits", DialogId::Input50, "", kNumeric, "", {{Act::type, "Cb1", "12345678901"}}, false, {},
         {"資料輸入錯誤，請檢查確認!!"}},
    };
    for (const Case& c : cases) run(c);
}

// Works out from each table row what load should do to a filled block, then compares the whole
// block. A new dialog is covered as soon as all_dialogs lists it, and a load that changes a slot
// its row does not mention fails here.
TEST(DialogTable, LoadEmptiesItsResultsAndNothingElse) {
    for (DialogId id : all_dialogs()) {
        const DialogForm& form = dialog_form(id);
        SCOPED_TRACE(qPrintable(dialog_name(id)));
        // A row in the wrong place would make the remaining checks compare against another
        // dialog's rules, so the test stops here.
        ASSERT_EQ(form.id, id) << "every dialog has its row";
        Case c{"load", id, "t", "a", "n"};
        DialogExchange block = block_for(c);
        // Starting from a known non-empty text lets the check below tell a load that keeps value1
        // from one that empties it.
        block.value1 = "n";
        const std::unique_ptr<DialogModel> model = make_dialog_model(id);
        model->load(block);
        // A fresh copy of the same starting block, changed only as the row says; the model never
        // sees it.
        DialogExchange expected = block_for(c);
        if (!form.load_keeps_value1) expected.value1.clear();
        EXPECT_EQ(block.value1, expected.value1);
        for (ExchangeSlot at : form.load_empties) exchange_member(expected, at)->clear();
        // Marks come after the emptying, because a slot may be both emptied and marked, and the
        // mark has to be what remains.
        for (const Mark& m : form.load_marks) *exchange_member(expected, m.to) = QString::fromUtf16(m.text);
        if (id == DialogId::Input7) expected.preset = "";  // the kind letter is consumed
        if (id == DialogId::Input54) expected.params[1] = "1";  // the occurrence of an item without a box
        EXPECT_TRUE(same(block, expected));
    }
}

// Checks the items right after load, before any step is taken. Each row gives the start of the
// list, its last item and its length, which together catch a missing, extra or misplaced group
// without spelling out the whole list.
TEST(DialogTable, ListsOnLoad) {
    // Hides the Case of dialog_cases inside this test, since these rows describe a list and not an
    // answer. `count` may be 0, and `last_item` is then not looked at.
    struct Case {
        DialogId id;
        const char* field;
        QString preset;
        QString value1;
        QString title;
        QStringList first_items;
        QString last_item;
        int count;
    };
    // The counts add up from groups. Input4 has the blank, 前1 to 前9 and 26 variables, 36 in all,
    // and 38 with fast and slow declared. Input61 has no blank, so it starts from 35. Surplus
    // names are dropped: Input3 ignores "extra" and Input46 stops at ten texts. In Input2 "Va|"
    // makes two entries, the second one empty. Kind letters are case-sensitive: m gives three
    // kinds, while M gets the same ten minute kinds as an empty preset.
    const Case cases[] = {
        {DialogId::Input4, "Cb1", "a", "", "", {" ", "前1"}, "Vz", 36},
        {DialogId::Input4, "Cb1", "a", "fast/slow", "", {" "}, "slow", 38},
        {DialogId::Input4, "Cb2", "a", "", "", {"5分", "10分"}, "300分", 10},
        {DialogId::Input4, "Cb2", "", "", "", {"5分"}, "300分", 10},
        {DialogId::Input4, "Cb2", "M", "", "", {"5分"}, "300分", 10},
        {DialogId::Input4, "Cb2", "d", "", "", {"日"}, "日", 1},
        {DialogId::Input4, "Cb2", "m", "", "", {"日", "週"}, "月", 3},
        {DialogId::Input4, "Cb2", "5", "", "", {"5分"}, "5分", 1},
        {DialogId::Input2, "Cb1", "", "", "", {""}, "", 1},
        {DialogId::Input2, "Cb1", "Va|", "", "", {"Va"}, "", 2},
        {DialogId::Input2, "Cb1", "Va", "one", "", {"Va"}, "one#", 2},
        {DialogId::Input61, "Cb1", "變數1", "", "", {"前1"}, "Vz", 35},
        {DialogId::Input61, "Cb1", "變數1/cnt/top", "", "", {"前1"}, "_top#", 37},
        {DialogId::Input61, "Cb2", "變數1", "", "", {"Va"}, "S10$", 36},
        {DialogId::Input61, "Cb2", "變數1/cnt/top", "", "", {"Va"}, "top#", 38},
        {DialogId::Input68, "Cb1", "變數1", "", "", {}, "", 0},
        {DialogId::Input68, "Cb1", "變數1/A/B", "", "", {"A"}, "B", 2},
        {DialogId::Input71, "Cb1", "", "", "", {" "}, "Vz", 36},
        {DialogId::Input71, "Cb2", "", "", "", {"1"}, "Vz", 35},
        {DialogId::Input59, "Cb1", "變數1/cnt", "", kAll, {"Va"}, "cnt", 37},
        {DialogId::Input3, "Cb1", kAll + "|extra", "", "", {"股票代號", "Va"}, "S10$", 37},
        {DialogId::Input46, "Cb1", kTexts + "|S11$", "", "", {"S1$"}, "S10$", 10},
        {DialogId::Input50, "Cb1", kNumeric, "a", "", {"Va"}, "a#", 27},
        {DialogId::Input29, "Cb2", kNumeric, "N", "", {"Va"}, "N", 27},
        {DialogId::Input58, "Cb1", "", "", "", {" ", "前1"}, "前9", 10},
    };
    for (const Case& c : cases) {
        // The preset is cut to 12 characters because some rows pass the full list of names.
        SCOPED_TRACE(qPrintable(dialog_name(c.id) + " " + c.field + " " + c.preset.left(12)));
        DialogExchange block;
        block.preset = c.preset;
        block.value1 = c.value1;
        block.title = c.title;
        // Built directly as a TableDialogModel, since the check reads the state of single fields.
        TableDialogModel model(dialog_form(c.id));
        model.load(block);
        const FieldState& f = model.field(model.field_index(c.field));
        EXPECT_EQ(f.items.size(), c.count);
        EXPECT_EQ(f.items.mid(0, c.first_items.size()), c.first_items);
        // last() must not be called on an empty list, and the Input68 row with nothing declared
        // has one.
        if (c.count > 0) { EXPECT_EQ(f.items.last(), c.last_item); }
    }
}

// One model is loaded several times with different titles, because label, visibility and enabled
// state have to be set anew on each load and not left over from the previous show.
TEST(DialogTable, TitlesLabelsAndShownFields) {
    DialogExchange block;
    block.title = "時間延遲設定";
    TableDialogModel delay(dialog_form(DialogId::Input50));
    delay.load(block);
    EXPECT_EQ(delay.field(0).label, "時間");
    EXPECT_EQ(delay.heading(), "時間延遲設定");
    // The same form has a second label: the first field reads 時間 under the delay title and must
    // change to 變數 here.
    block.title = "Space函數設定";
    delay.load(block);
    EXPECT_EQ(delay.field(0).label, "變數");

    TableDialogModel bar(dialog_form(DialogId::Input51));
    block.title = "K線序號";
    block.preset = kNumeric;
    bar.load(block);
    EXPECT_FALSE(bar.field(bar.field_index("Cb3")).visible);
    // The box starts disabled because Chk1 is ticked when the form opens; unticking it below
    // enables both Cb1 and Cb2.
    EXPECT_FALSE(bar.field(bar.field_index("Cb1")).enabled);
    bar.tick(bar.field_index("Chk1"), false);
    EXPECT_TRUE(bar.field(bar.field_index("Cb1")).enabled);
    EXPECT_TRUE(bar.field(bar.field_index("Cb2")).enabled);
    // Loaded while Chk1 is still unticked, so the check on Cb2 fails if load keeps the state of
    // the earlier show. Cb3, hidden under the previous title, has to come back as well.
    block.title = "單K計數器";
    bar.load(block);
    EXPECT_TRUE(bar.field(bar.field_index("Cb3")).visible);
    EXPECT_FALSE(bar.field(bar.field_index("Cb2")).enabled) << "every show starts from the design state";
}

// Each field checked when the focus leaves it says its own message; the table names every such
// field, so a new one fails here until its message is given.
TEST(DialogTable, LeavingAFieldSaysThatFieldsMessage) {
    // `refused` must make leave return false and give `message`; `passes` must then be accepted in
    // the same field without another message.
    struct Case {
        DialogId id;
        const char* field;
        const char* refused;
        const char* passes;
        const char* message;
    };
    // Leaving a field can be stricter than OK. An empty T_code is refused here, while OK on the
    // same dialog accepts it and answers with an empty value1.
    const Case cases[] = {
        {DialogId::Input27, "Cb_mark", "", "★", "訊號符號無資料!!"},
        {DialogId::Input58, "T_tme", "8:50", "850", "K線時間必須是數字!!"},
        {DialogId::Input65, "T_mobil", "09x", "0912345678", "手機號碼必須是數字!!"},
        {DialogId::Input79, "T_code", "", "A1", "存放代號不可空白!!"},
    };
    // Collected from the forms themselves as dialog name, dot, field name, the same spelling the
    // rows below produce, so that the two lists can be compared as text.
    QStringList checked;
    for (DialogId id : all_dialogs()) {
        for (const FieldForm& f : dialog_form(id).fields) {
            if (f.leave != LeaveCheck::none) checked << dialog_name(id) + u'.' + QLatin1String(f.name);
        }
    }
    QStringList listed;
    for (const Case& c : cases) {
        listed << dialog_name(c.id) + u'.' + QLatin1String(c.field);
        SCOPED_TRACE(listed.last().toStdString());
        DialogExchange block;
        TableDialogModel model(dialog_form(c.id));
        model.load(block);
        RecordingNotifier notes;
        const int field = model.field_index(c.field);
        model.type(field, c.refused);
        EXPECT_FALSE(model.leave(field, notes));
        model.type(field, c.passes);
        EXPECT_TRUE(model.leave(field, notes));
        // Comparing the whole list after both attempts proves two things at once: the refusal gave
        // exactly one message and the accepted text added none.
        EXPECT_EQ(notes.messages, QStringList{c.message});
    }
    // Rows and forms may come in different orders, so both lists are sorted before comparing. A
    // checked field without a row fails, and so does a row whose field is no longer checked.
    listed.sort();
    checked.sort();
    EXPECT_EQ(listed, checked);
}

}  // namespace
}  // namespace table_dialogs
