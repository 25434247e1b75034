/*
 * Tables of user actions check what a statement puts into a strategy program: the stored token, a
 * function code followed by its answers, and the text shown for it. Statements with a dialog are
 * driven by acts on its fields, while those with an input box go through a local runner that
 * queues one typed answer and examines the prompts, tokens and messages afterwards. Refused or
 * cancelled input must leave the program as it was. The last test feeds composed tokens to the
 * runner and the backtest, so that the stored form is also checked by what reads it.
 */
#include "catalogue_fixture.h"
#include "run_check.h"

namespace kavo::testing_catalogue {
namespace {

// Expected where "/" separates the fields of a token. A datum of 1/2 in front of a path would add
// one field too many to 127datum/path. Paths are treated differently in the dialogs, where "/"
// becomes "\", and a comment may keep its "/" because its token has a single field.
const QString kSlash = u("文字不可含有「/」符號!!");
// The bar separates the tokens of one program line, as in 100|008|0251, so text holding it would
// break into two tokens when the line is split. Paths and comments are refused for it alike.
const QString kBar = u("文字不可含有「|」符號!!");

// These buttons ask for nothing, so the answers are empty and the token is the bare three-digit
// code. The text need not match the button's name: 120 shows "^", and an array shows its name with
// "{}". Codes 112 and 113 expect neither token nor text.
TEST(Statements, WordsVariablesAndArraysInsertTheirCodeAlone) {
    const std::vector<Case> cases = {
        {"Va", fn::Va, {}, u("100"), u("Va")},
        {"Vl", fn::Vl, {}, u("111"), u("Vl")},
        {"End Sub", fn::EndSub, {}, u("116"), u("End Sub")},
        {"Next", fn::Next, {}, u("119"), u("Next")},
        {"power", fn::Power, {}, u("120"), u("^")},
        {"Xor", fn::Xor, {}, u("121"), u("Xor")},
        {"Exit For", fn::ExitFor, {}, u("122"), u("Exit For")},
        {"Exit Sub", fn::ExitSub, {}, u("123"), u("Exit Sub")},
        {"A1", fn::A1, {}, u("140"), u("A1{}")},
        {"A10", fn::A10, {}, u("149"), u("A10{}")},
        {"112 has no button", fn::Unused112, {}, {}, {}},
        {"113 has no button", fn::Unused113, {}, {}, {}},
    };
    run_cases(cases);
}

TEST(Statements, DialogStatementsAndValuesInBothHosts) {
    // Fills the four boxes of the For dialog and confirms. The token joins 118, the variable's
    // three-digit number and the start without a separator, then the end and the step after "/".
    // Vm is 112 (100 for Va plus 12 letters), so 1 to Va by 1 gives 1181121/Va/1. The fixed width
    // of the number is what lets the start follow it directly.
    const auto loop = [](const QString& variable, const QString& start, const QString& end, const QString& step) {
        return ok(all_of({pick("Cb1", variable), type_in("Cb2", start), type_in("Cb3", end), type_in("Cb4", step)}));
    };
    // Types the path and then applies the further acts, if there are some. An empty `more` is
    // tested first and left out of all_of, which keeps the dialog's other boxes at their presets:
    // the write case then stores 0 as its datum, and the find case stores record 1 and target A.
    const auto file = [](const QString& path, Acts more) {
        return ok(more ? all_of({type_in("T_path", path), more}) : type_in("T_path", path));
    };
    // Token and text may order the same answers differently: a write stores datum then path but
    // shows path then datum. A picked variable gets "&" in a write (127&S1$/...) and in a find
    // target, but not as a record number (128Vb/...), and a declared name keeps its "#" without
    // "&". The time token holds a two-digit option index before the caption, so the ninth option
    // is 13808分.
    const std::vector<Case> cases = {
        // For: the loop variable by its number, the bounds as answered.
        {"for Vm from 1 to Va", fn::For, {loop(u("Vm"), u("1"), u("Va"), u("1"))}, u("1181121/Va/1"),
         u("For  Vm  =  1  To  Va  Step  1")},
        {"for as the dialog opens", fn::For, {ok()}, u("1181001/10/1"), u("For  Va  =  1  To  10  Step  1")},
        {"for Vz down to a declared name", fn::For, {loop(u("Vz"), u("10"), u("abc"), u("-2"))},
         u("11812510/abc#/-2"), u("For  Vz  =  10  To  abc#  Step  -2")},
        {"for with a / in a bound", fn::For, {loop(u("Va"), u("1"), u("1/2"), u("1"))}, {}, {}, kSlash, {}, {}},
        {"for cancelled", fn::For, {cancel(type_in("Cb2", u("5")))}, {}, {}},

        // Write file: a picked variable with its "&", a typed datum as typed.
        {"write S1$", fn::WriteFile, {file(u("c:\\a.txt"), pick("Cb1", u("S1$")))}, u("127&S1$/c:\\a.txt"),
         u("寫入檔案( c:\\a.txt , S1$ )")},
        {"write the preset 0 to a / path", fn::WriteFile, {file(u("c:/data/a.txt"), {})}, u("1270/c:\\data\\a.txt"),
         u("寫入檔案( c:\\data\\a.txt , 0 )")},
        {"write a declared name", fn::WriteFile, {file(u("c:\\a.txt"), pick("Cb1", u("abc#")))},
         u("127abc#/c:\\a.txt"), u("寫入檔案( c:\\a.txt , abc# )")},
        {"write a typed text", fn::WriteFile, {file(u("c:\\a.txt"), type_in("Cb1", u("收盤")))},
         u("127收盤/c:\\a.txt"), u("寫入檔案( c:\\a.txt , 收盤 )")},
        {"write a datum with /", fn::WriteFile, {file(u("c:\\a.txt"), type_in("Cb1", u("1/2")))}, {}, {}, kSlash, {}, {}},
        {"write to a path with |", fn::WriteFile, {file(u("c:\\a|b.txt"), {})}, {}, {}, kBar, {}, {}},
        {"write cancelled", fn::WriteFile, {cancel(type_in("T_path", u("c:\\a.txt")))}, {}, {}},

        // Read file: the record number as its box shows it.
        {"read record 3", fn::ReadFile, {file(u("c:/data/a.txt"), type_in("Cb1", u("3")))}, u("1283/c:\\data\\a.txt"),
         u("檔案讀出( c:\\data\\a.txt , 3 )")},
        {"read record Vb", fn::ReadFile, {file(u("c:\\a.txt"), pick("Cb1", u("Vb")))}, u("128Vb/c:\\a.txt"),
         u("檔案讀出( c:\\a.txt , Vb )")},
        {"read a declared record", fn::ReadFile, {file(u("c:\\a.txt"), pick("Cb1", u("abc#")))}, u("128abc#/c:\\a.txt"),
         u("檔案讀出( c:\\a.txt , abc# )")},
        {"read record x", fn::ReadFile, {file(u("c:\\a.txt"), type_in("Cb1", u("x")))}, {}, {},
         u("讀出筆數必須是數字!!"), {}, {}},
        {"read record -1", fn::ReadFile, {file(u("c:\\a.txt"), type_in("Cb1", u("-1")))}, {}, {},
         u("讀出筆數必須是正整數!!"), {}, {}},
        {"read cancelled", fn::ReadFile, {cancel(type_in("T_path", u("c:\\a.txt")))}, {}, {}},

        // The mathematics: a variable by its number, a declared name with its "#".
        {"Sqr Vc", fn::Sqr, {ok(pick("Cb1", u("Vc")))}, u("130102"), u("Sqr( Vc )")},
        {"Sqr declared", fn::Sqr, {ok(pick("Cb1", u("abc#")))}, u("130abc#"), u("Sqr( abc# )")},
        {"Log Vz", fn::Log, {ok(pick("Cb1", u("Vz")))}, u("133125"), u("Log( Vz )")},
        {"Atn Vm", fn::Atn, {ok(pick("Cb1", u("Vm")))}, u("137112"), u("Atn( Vm )")},
        {"Cos cancelled", fn::Cos, {cancel()}, {}, {}},

        // The current time: the option's index and caption.
        {"time preset", fn::Clock, {ok()}, u("13808分"), u("目前時間( 分 )")},
        {"time first", fn::Clock, {ok(pick("Opt_tme", u("西元年4碼")))}, u("13800西元年4碼"),
         u("目前時間( 西元年4碼 )")},
        {"time last", fn::Clock, {ok(pick("Opt_tme", u("太陽日")))}, u("13811太陽日"), u("目前時間( 太陽日 )")},
        {"time cancelled", fn::Clock, {cancel()}, {}, {}},

        // Find data: stored as record, target, path; shown as path, record, target.
        {"find S1$", fn::FindData,
         {file(u("c:/data/a.txt"), all_of({type_in("Cb1", u("2")), pick("Cb2", u("S1$"))}))},
         u("1392/&S1$/c:\\data\\a.txt"), u("尋找資料( c:\\data\\a.txt , 第2筆 , S1$ )")},
        {"find the preset A", fn::FindData, {file(u("c:\\a.txt"), {})}, u("1391/A/c:\\a.txt"),
         u("尋找資料( c:\\a.txt , 第1筆 , A )")},
        {"find a declared record", fn::FindData, {file(u("c:\\a.txt"), pick("Cb1", u("abc#")))},
         u("139abc#/A/c:\\a.txt"), u("尋找資料( c:\\a.txt , 第abc#筆 , A )")},
        {"find record x", fn::FindData, {file(u("c:\\a.txt"), type_in("Cb1", u("x")))}, {}, {},
         u("查詢筆數必須是數字!!"), {}, {}},
        {"find record 0", fn::FindData, {file(u("c:\\a.txt"), type_in("Cb1", u("0")))}, {}, {},
         u("查詢筆數必須是正整數!!"), {}, {}},
        {"find a target with /", fn::FindData, {file(u("c:\\a.txt"), type_in("Cb2", u("a/b")))}, {}, {}, kSlash, {}, {}},
        {"find cancelled", fn::FindData, {cancel(type_in("T_path", u("c:\\a.txt")))}, {}, {}},
    };
    run_cases(cases, {u("270abc")});
}

// Only the editor opens a dialog for a sound, so the table runs in that host alone; the
// generator's input box has its own test below. Playing once is stored as a trailing 單, and
// playing without limit as no mark at all, which is why 125ding.wav shows 不限.
TEST(Statements, TheEditorsSoundAsksItsDialog) {
    const std::vector<Case> cases = {
        // Once, or without limit; the path's "/" stored as "\".
        {"sound once", fn::PlaySound, {ok(all_of({type_in("Text1", u("ding.wav")), pick("Cb_tms", u("單次"))}))},
         u("125ding.wav單"), u("播放聲音( ding.wav , 單次 )")},
        {"sound without limit", fn::PlaySound,
         {ok(all_of({type_in("Text1", u("ding.wav")), pick("Cb_tms", u("不限"))}))}, u("125ding.wav"),
         u("播放聲音( ding.wav , 不限 )")},
        {"sound path with /", fn::PlaySound,
         {ok(all_of({type_in("Text1", u("c:/snd/ding.wav")), pick("Cb_tms", u("單次"))}))}, u("125c:\\snd\\ding.wav單"),
         u("播放聲音( c:\\snd\\ding.wav , 單次 )")},
        {"sound without a name", fn::PlaySound, {ok()}, {}, {}},
        {"sound with |", fn::PlaySound, {ok(type_in("Text1", u("a|b.wav")))}, {}, {}, kBar, {}, {}},
        {"sound cancelled", fn::PlaySound, {cancel(type_in("Text1", u("ding.wav")))}, {}, {}},
    };
    run_cases(cases, {}, kEditorHost);
}

// An input box's statement: what is typed (nothing: Cancel) and what it gives.
struct TypedCase {
    const char* what;
    int code;
    // An absent value and an empty string are different answers, Cancel and OK on an empty box,
    // though the tables expect both to insert nothing and to show no message.
    std::optional<QString> typed;
    QString token;  // empty: nothing is inserted
    QString text;
    // Also selects how many prompts are expected: empty means one prompt and no notification, any
    // other text means a refusal, which is reported once and followed by a second prompt.
    QString message = {};
};

// Pairs a case with the exact prompt its input box must show. The same prompt is expected again
// when the answer is refused.
struct PromptedCase {
    TypedCase c;
    QString prompt;
};

// Each case in the hosts: the one prompt asked (a refused answer asked again with what was typed,
// then given up), no dialog shown, and the token, text or message.
void run_typed_cases(const std::vector<PromptedCase>& cases, const std::vector<HostKind>& hosts) {
    for (HostKind h : hosts) {
        for (const auto& [c, prompt] : cases) {
            SCOPED_TRACE(std::string(host_name(h)) + ": " + c.what);
            // The fixture is new for each case in each host, because its prompts, messages and
            // shown dialogs are compared as whole lists. One that was shared would carry entries
            // over from the case before.
            CatalogueFixture f;
            f.set_program({u("100|008|0251")});
            // A single answer is queued, even for a case that is refused. The second prompt
            // therefore has no further answer waiting, which ends the attempt instead of repeating
            // the refusal.
            f.prompter_.answers.push_back(c.typed);
            // Taken before the press, so that a refusal can be compared token by token and an
            // insertion by its size. The program starts with one line of three tokens, so a change
            // to the existing tokens would show as well.
            const QStringList before = f.tokens(h);
            const bool inserted = f.press(h, c.code, {});
            if (c.message.isEmpty()) {
                EXPECT_EQ(f.prompter_.prompts, QStringList{prompt});
            } else {
                EXPECT_EQ(f.prompter_.prompts, (QStringList{prompt, prompt}));
                // The first prompt opens empty and the second opens with the refused text, so that
                // the user can correct it rather than type it again.
                EXPECT_EQ(f.prompter_.initials, (QStringList{QString(), c.typed.value_or(QString())}));
            }
            EXPECT_TRUE(f.dialogs_.shown.empty());
            if (c.token.isEmpty()) {
                EXPECT_FALSE(inserted);
                EXPECT_EQ(f.tokens(h), before);
            } else {
                // These two checks stop the run on failure, since the lines after them read the
                // token just before the caret. If nothing had been inserted, that index could
                // point at an old token or outside the list.
                ASSERT_TRUE(inserted);
                ASSERT_EQ(f.tokens(h).size(), before.size() + 1);
                EXPECT_EQ(f.tokens(h)[f.caret(h) - 1], c.token);
                EXPECT_EQ(f.texts(h).value(f.caret(h) - 1), c.text);
                // Codes of the Value kind are also evaluated, as they can stand in an expression.
                // The other statements have no value to compute and are checked by their token and
                // text alone.
                if (code_kind(c.code) == CodeKind::Value) expect_evaluates(c.token);
            }
            if (c.message.isEmpty()) {
                EXPECT_TRUE(f.notifier_.messages.isEmpty()) << f.notifier_.messages.join(u'\n').toStdString();
            } else {
                EXPECT_EQ(f.notifier_.messages, QStringList{c.message});
                EXPECT_EQ(f.notifier_.captions, QStringList{u("錯誤")});
            }
        }
    }
}

// Each of these statements asks for one text, so its token is the code with that text behind it.
// The comment keeps "/" as typed, while the outside program and the deleted file have it turned
// into "\": c:/bin/run.exe is stored as 126c:\bin\run.exe.
TEST(Statements, InputBoxStatementsAskTheirPromptAndRefuseWhatNoTokenCarries) {
    const QString comment = u("請輸入註解文字");
    const QString sub = u("請輸入副程式名稱");
    // Exactly the longest name GoSub accepts. With the code in front the token has 53 characters;
    // one character more makes a name of 51, and the case below expects it to be refused with the
    // limit in its message.
    const QString sub_name_50 = QString(50, u'子');
    const std::vector<PromptedCase> cases = {
        {{"comment", fn::Comment, u("買進條件"), u("114買進條件"), u("// 買進條件")}, comment},
        {{"comment with /", fn::Comment, u("a/b"), u("114a/b"), u("// a/b")}, comment},
        {{"comment with |", fn::Comment, u("a|b"), {}, {}, kBar}, comment},
        {{"comment with a double quote", fn::Comment, u("a\"b"), {}, {}, u("文字不可含有雙引號!!")}, comment},
        {{"comment left empty", fn::Comment, u(""), {}, {}}, comment},
        {{"comment cancelled", fn::Comment, std::nullopt, {}, {}}, comment},
        {{"sub", fn::Sub, u("進場"), u("115進場"), u("Sub 進場")}, sub},
        {{"gosub", fn::GoSub, u("進場"), u("117進場"), u("GoSub 進場")}, sub},
        {{"gosub of 50", fn::GoSub, sub_name_50, u("117") + sub_name_50, u("GoSub ") + sub_name_50}, sub},
        {{"gosub past what it reads", fn::GoSub, sub_name_50 + u'子', {}, {}, u("「GoSub」的參數格式不對：文字超過 50 個字")},
         sub},
        {{"gosub cancelled", fn::GoSub, std::nullopt, {}, {}}, sub},
        {{"input box", fn::InputBox, u("請輸入口數"), u("124請輸入口數"), u("輸入方塊( 請輸入口數 )")},
         u("輸入方塊提示訊息")},
        {{"input box with |", fn::InputBox, u("a|b"), {}, {}, kBar}, u("輸入方塊提示訊息")},
        {{"outside program", fn::Shell, u("c:/bin/run.exe"), u("126c:\\bin\\run.exe"), u("外部程式( c:\\bin\\run.exe )")},
         u("輸入外部程式路徑")},
        {{"outside program empty", fn::Shell, u(""), {}, {}}, u("輸入外部程式路徑")},
        {{"delete a / path", fn::DeleteFile, u("c:/data/a.txt"), u("129c:\\data\\a.txt"), u("刪除檔案( c:\\data\\a.txt )")},
         u("輸入欲刪除之檔案路徑")},
        {{"delete a path with |", fn::DeleteFile, u("c:\\a|b.txt"), {}, {}, kBar}, u("輸入欲刪除之檔案路徑")},
        {{"delete cancelled", fn::DeleteFile, std::nullopt, {}, {}}, u("輸入欲刪除之檔案路徑")},
    };
    run_typed_cases(cases, kBothHosts);
}

// The generator never asks how often to play, so its token carries no once mark and the text shows
// 不限. The path keeps "/" here, unlike in the editor's dialog. A name such as 叮單 must be refused,
// because 125叮單 is also the token for playing 叮 once.
TEST(Statements, TheGeneratorsSoundAsksTheFileAloneAndPlaysItWithoutLimit) {
    const QString prompt = u("輸入聲音檔路徑");
    const std::vector<PromptedCase> cases = {
        {{"a file", fn::PlaySound, u("ding.wav"), u("125ding.wav"), u("播放聲音( ding.wav , 不限 )")}, prompt},
        {{"a / path as typed", fn::PlaySound, u("c:/snd/ding.wav"), u("125c:/snd/ding.wav"),
          u("播放聲音( c:/snd/ding.wav , 不限 )")},
         prompt},
        {{"left empty", fn::PlaySound, u(""), {}, {}}, prompt},
        {{"cancelled", fn::PlaySound, std::nullopt, {}, {}}, prompt},
        {{"with |", fn::PlaySound, u("a|b.wav"), {}, {}, kBar}, prompt},
        // A name ending in the once mark would be read back as played once.
        {{"ending with 單", fn::PlaySound, u("叮單"), {}, {}, u("「播放聲音」的參數格式不對：音效檔以「單」結尾，會被讀成只播一次")},
         prompt},
    };
    run_typed_cases(cases, kGeneratorHost);
}

TEST(Statements, TheGeneratorRefusesTheSeparatorOfItsRowsTexts) {
    // A grid row joins its texts with "　", so a typed one would split the row.
    const QString joiner = u("文字不可含有「　」符號!!");
    // The wide blank is tried in a comment and in a sound path, as both are free text that ends up
    // in a row of the grid.
    const std::vector<PromptedCase> refused = {
        {{"comment", fn::Comment, u("買　進"), {}, {}, joiner}, u("請輸入註解文字")},
        {{"sound", fn::PlaySound, u("a　b.wav"), {}, {}, joiner}, u("輸入聲音檔路徑")},
    };
    run_typed_cases(refused, kGeneratorHost);
    // The same comment is accepted in the editor and stored with its wide blank, which shows that
    // the refusal belongs to the generator's rows and not to the token format.
    run_typed_cases({{{"comment", fn::Comment, u("買　進"), u("114買　進"), u("// 買　進")}, u("請輸入註解文字")}}, kEditorHost);
}

// Names are for display, and tokens hold what the runner reads: loops and mathematics store the
// number (停損 is still 112), files and records the letter (&Vm or Vm). A caption typed into the
// write box is recognised like a picked one, so it is stored as &Vm and not as plain text.
TEST(Statements, ARenamedVariableShowsItsNameAndKeepsItsNumber) {
    // The editor's captions are the user's; the generator's stay fixed.
    const std::vector<Case> cases = {
        {"the Va button", fn::Va, {}, u("100"), u("量能")},
        {"for over Vm", fn::For, {ok(all_of({pick("Cb1", u("停損")), type_in("Cb3", u("5"))}))}, u("1181121/5/1"),
         u("For  停損  =  1  To  5  Step  1")},
        {"Sqr of Va", fn::Sqr, {ok(pick("Cb1", u("量能")))}, u("130100"), u("Sqr( 量能 )")},
        // The file statements keep the letter the runner reads.
        {"write Va", fn::WriteFile, {ok(all_of({type_in("T_path", u("c:\\a.txt")), pick("Cb1", u("量能"))}))},
         u("127&Va/c:\\a.txt"), u("寫入檔案( c:\\a.txt , 量能 )")},
        {"write the typed caption", fn::WriteFile,
         {ok(all_of({type_in("T_path", u("c:\\a.txt")), type_in("Cb1", u("停損"))}))}, u("127&Vm/c:\\a.txt"),
         u("寫入檔案( c:\\a.txt , 停損 )")},
        {"read record Vm", fn::ReadFile, {ok(all_of({type_in("T_path", u("c:\\a.txt")), pick("Cb1", u("停損"))}))},
         u("128Vm/c:\\a.txt"), u("檔案讀出( c:\\a.txt , 停損 )")},
        {"find record Va", fn::FindData, {ok(all_of({type_in("T_path", u("c:\\a.txt")), pick("Cb1", u("量能"))}))},
         u("139Va/A/c:\\a.txt"), u("尋找資料( c:\\a.txt , 第量能筆 , A )")},
    };
    // Each pair gives a variable's code and its new caption. The cases pick these captions in the
    // dialogs, so both renames have to be in place before a dialog opens.
    run_renamed_cases(cases, {{fn::Va, u("量能")}, {fn::Vm, u("停損")}});
}

TEST(Statements, ComposedStatementsRunInTheRunnerAndTheBacktest) {
    // The order of the lines matters. The For line needs its closing 119, and 117進場 calls the Sub
    // that 115進場 opens and 116 ends. Va runs from 1 to 3 inside the loop, which keeps the
    // arguments of Sqr and Log above zero.
    expect_runs({
        u("114買進條件"),
        u("1181001/3/1"),
        u("101|008|130100|000|133100|000|137100"),
        u("119"),
        u("102|008|13808分"),
        u("1270/c:\\data\\a.txt"),
        u("127&Va/c:\\data\\a.txt"),
        u("103|008|128Va/c:\\data\\a.txt"),
        u("104|008|1391/&S1$/c:\\data\\a.txt|000|139Va/A/c:\\data\\a.txt"),
        u("129c:\\data\\a.txt"),
        u("125ding.wav單"),
        u("117進場"),
        u("023"),
        u("115進場"),
        u("105|008|100|120|0252|121|0251"),
        u("106|008|124請輸入口數"),
        u("116"),
    });
}

}  // namespace
}  // namespace kavo::testing_catalogue
