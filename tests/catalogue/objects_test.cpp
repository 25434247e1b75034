/*
 * Answers the dialogs of the drawing, indicator, bar date and time, and text function codes, and
 * checks the token each one writes beside the text it shows. The helpers at the top build actions
 * that are run later on the open dialog's model; table rows wrap them in ok or cancel and state
 * the expected token, text or refusal. Shared runners work through the tables, some with a small
 * program that declares the names the answers pick. DataCount is driven by its own loop because it
 * asks in an input box. The last test hands finished tokens straight to the run check, so the
 * written format is tested from the executing side too.
 */
#include "catalogue_fixture.h"
#include "run_check.h"
#include "strategy/program/function_codes.h"

namespace kavo::testing_catalogue {
// Unity builds put the test files in one unit: these names stay this file's.
namespace objects_cases {

// Returns an action instead of acting at once, because there is no dialog until a press opens one.
// The closure copies the pointer and not the characters, so `field` must outlive the press; string
// literals do.
Acts tick(const char* field, bool on = true) {
    return [=](DialogModel& m) {
        // The cast is to a reference, so a dialog of another model type throws std::bad_cast here
        // and is not silently passed over.
        auto& t = dynamic_cast<TableDialogModel&>(m);
        t.tick(t.field_index(field), on);
    };
}
// Works on the field C_color alone. The value reaches the token and the text as a plain decimal
// number: colour(255) gives 255 in both.
Acts colour(uint32_t value) {
    return [=](DialogModel& m) {
        auto& t = dynamic_cast<TableDialogModel&>(m);
        t.set_colour(t.field_index("C_color"), value);
    };
}
// The closure holds its own copy of the choice, so a temporary can be passed in. The token keeps
// the size as three digits in whole points: 9.75 becomes 010 and 12 becomes 012. Bold and italic
// follow it as separate 0 or 1 fields.
Acts font(const FontChoice& choice) {
    return [=](DialogModel& m) {
        auto& t = dynamic_cast<TableDialogModel&>(m);
        t.set_font(t.field_index("C_font"), choice);
    };
}
// Ticks 顯示數值 and fills its order and label.
Acts shown_value(const QString& order, const QString& label) {
    // These three fields make up the end of the token. With order 2 and label ABC a line ends in
    // /1/2/ABC; left alone it ends in /0/1/數值, so order and label are written even when the box is
    // not ticked, though the text then leaves them out.
    return all_of({tick("Chk3"), pick("Cb8", order), type_in("T_par_name", label)});
}

// Token 270 followed by a name declares it. The dialogs list such a name with a # behind it, which
// is why the answers pick abc# and pos#.
const QList<TokenLine> kDeclaring{u("270abc|270pos")};
const QString kNone;  // a dialog's own refusal has no caption

// A drawing token is the three-digit code run straight into its first field, with slashes between
// the fields. In 210Va/abc#/0/-1/6000/0/3/2/255/1/1/2/ABC the first point is Va, abc# and not
// extended, the second is -1, 6000 and not extended, then come width 3, style 2, colour 255, pane
// 1, and the shown value's flag, order and label. A slash inside a label would shift the fields
// after it, so it is refused.
TEST(ChartObjects, EveryCaseInBothHosts) {
    // Circles and ellipses write the shape after the radius, 0 for the full figure, 1 for an arc
    // and 2 for a sector, followed by two angles. The angles stay in the token for a full circle
    // but its text leaves them out. An ellipse adds its axis ratio after the angles. DrawText
    // marks a picked variable with &, as in &S1$, while typed text such as 買進 goes in bare.
    // ShowInfo accepts rows up to 21 and refuses 22; its last two fields are the alignment, 0
    // left, 1 centred, 2 right, and the flag for the last bar.
    const std::vector<Case> cases = {
        {"code 210 defaults", fn::DrawLine, {ok()}, u("2100/6000/0/-1/6000/0/1/0/16777215/0/0/1/數值"),
         u("直線[ ( 0 , 6000 ) - (-1 , 6000 ) , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 16777215 ]")},
        {"code 210 both extended", fn::DrawLine, {ok(all_of({tick("Chk1"), tick("Chk2")}))},
         u("2100/6000/1/-1/6000/1/1/0/16777215/0/0/1/數值"),
         u("直線[ ( 0 , 6000 )延展 - (-1 , 6000 )延展 , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 16777215 ]")},
        {"code 210 variables, pane, style and shown value", fn::DrawLine,
         {ok(all_of({pick("Cb1", u("Va")), pick("Cb2", u("abc#")), pick("Cb5", u("3")), pick("Cb6", u("2.點線")),
                     colour(255), pick("Cb7", u("1.技術指標#1")), shown_value(u("2"), u("ABC"))}))},
         u("210Va/abc#/0/-1/6000/0/3/2/255/1/1/2/ABC"),
         u("直線[ ( Va , abc# ) - (-1 , 6000 ) , 技術1 , #2 , ABC , 寬度: 3 , 樣式: 2 , 顏色: 255 ]")},
        {"code 210 X1 x", fn::DrawLine, {ok(type_in("Cb1", u("x")))}, {}, {}, u("點1 X軸必須是數字!!"), {}, kNone},
        {"code 210 Y2 x", fn::DrawLine, {ok(type_in("Cb4", u("x")))}, {}, {}, u("點2 Y軸必須是數字!!"), {}, kNone},
        {"code 210 label with /", fn::DrawLine, {ok(shown_value(u("1"), u("a/b")))}, {}, {}, u("文字不可含有「/」符號!!"), {},
         kNone},
        {"code 210 cancel", fn::DrawLine, {cancel(tick("Chk1"))}, {}, {}},

        {"code 211 filled, pane 2 last", fn::DrawRectangle, {ok(all_of({tick("Chk1"), pick("Cb7", u("2.技術指標#2"))}))},
         u("2110/6000/-1/6000/1/1/0/16777215/2"),
         u("矩形[ ( 0 , 6000 ) - (-1 , 6000 ) , 填滿 , 技術2 , 寬度: 1 , 樣式: 0 , 顏色: 16777215 ]")},
        {"code 211 Y1 x", fn::DrawRectangle, {ok(type_in("Cb2", u("x")))}, {}, {}, u("點1 Y軸必須是數字!!"), {}, kNone},
        {"code 211 cancel", fn::DrawRectangle, {cancel()}, {}, {}},

        {"code 212 shown value", fn::DrawStepLine, {ok(shown_value(u("2"), u("ABC")))}, u("2125500/5500/1/0/16777215/0/1/2/ABC"),
         u("階梯線[ 5500 , 5500 , 主畫面 , #2 , ABC , 寬度: 1 , 樣式: 0 , 顏色: 16777215 ]")},
        {"code 212 declared Y", fn::DrawStepLine, {ok(pick("Cb2", u("pos#")))}, u("2125500/pos#/1/0/16777215/0/0/1/數值"),
         u("階梯線[ 5500 , pos# , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 16777215 ]")},
        {"code 212 Y x", fn::DrawStepLine, {ok(type_in("Cb1", u("x")))}, {}, {}, u("Y軸必須是數字!!"), {}, kNone},

        {"code 213 circle keeps its disabled angles", fn::DrawCircle, {ok()}, u("2130/6000/50/0/0/0/1/0/16777215/0"),
         u("圓[ ( 0 , 6000 ) , 半徑: 50 , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 16777215 ]")},
        {"code 213 sector", fn::DrawCircle,
         {ok(all_of({pick("Opt_shp", u("扇形")), type_in("Cb4", u("0.5")), type_in("Cb7", u("1.5")),
                     pick("Cb8", u("3.技術指標#3"))}))},
         u("2130/6000/50/2/0.5/1.5/1/0/16777215/3"),
         u("扇形[ ( 0 , 6000 ) , 半徑: 50 , 角度: 0.5 ~ 1.5 , 技術3 , 寬度: 1 , 樣式: 0 , 顏色: 16777215 ]")},
        {"code 213 arc", fn::DrawCircle, {ok(pick("Opt_shp", u("圓弧")))}, u("2130/6000/50/1/0/0/1/0/16777215/0"),
         u("圓弧[ ( 0 , 6000 ) , 半徑: 50 , 角度: 0 ~ 0 , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 16777215 ]")},
        {"code 213 X x", fn::DrawCircle, {ok(type_in("Cb1", u("x")))}, {}, {}, u("X軸數必須是數字!!"), {}, kNone},
        {"code 213 radius r", fn::DrawCircle, {ok(type_in("Cb3", u("r")))}, {}, {}, u("半徑必須是數字!!"), {}, kNone},
        {"code 213 radius -1", fn::DrawCircle, {ok(type_in("Cb3", u("-1")))}, {}, {}, u("半徑必須是正整數!!"), {}, kNone},
        {"code 213 angle 2 x", fn::DrawCircle, {ok(all_of({pick("Opt_shp", u("圓弧")), type_in("Cb7", u("x"))}))}, {}, {},
         u("角度2必須是數字!!"), {}, kNone},

        {"code 214 ellipse", fn::DrawEllipse, {ok()}, u("2140/6000/50/0/0/0/1/1/0/16777215/0"),
         u("橢圓[ ( 0 , 6000 ) , 半徑: 50 , 軸向比: 1 , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 16777215 ]")},
        {"code 214 elliptic arc, ratio 2", fn::DrawEllipse,
         {ok(all_of({pick("Opt_shp", u("橢圓弧")), type_in("Cb4", u("1")), type_in("Cb8", u("2"))}))},
         u("2140/6000/50/1/1/0/2/1/0/16777215/0"),
         u("橢圓弧[ ( 0 , 6000 ) , 半徑: 50 , 角度: 1 ~ 0 , 軸向比: 2 , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 16777215 ]")},
        {"code 214 X x", fn::DrawEllipse, {ok(type_in("Cb1", u("x")))}, {}, {}, u("X軸必須是數字!!"), {}, kNone},
        {"code 214 ratio x", fn::DrawEllipse, {ok(type_in("Cb8", u("x")))}, {}, {}, u("軸向比必須是數字!!"), {}, kNone},
        {"code 214 ratio -2", fn::DrawEllipse, {ok(type_in("Cb8", u("-2")))}, {}, {}, u("軸向比必須是正整數!!"), {}, kNone},

        {"code 215 S1$ picked, 9.75 bold", fn::DrawText,
         {ok(all_of({pick("Cb3", u("S1$")), font({u("新細明體"), 9.75, true, false})}))},
         u("2150/6000/010/1/0/&S1$/新細明體/16777215/0"),
         u("顯示文字[ S1$ , 主畫面 , ( 0 , 6000 ) , 字型: 新細明體 , 大小: 010 , 粗體 , 顏色: 16777215 ]")},
        {"code 215 typed text, italic", fn::DrawText,
         {ok(all_of({type_in("Cb3", u("買進")), font({u("標楷體"), 12, false, true}), pick("Cb7", u("1.技術指標#1"))}))},
         u("2150/6000/012/0/1/買進/標楷體/16777215/1"),
         u("顯示文字[ 買進 , 技術1 , ( 0 , 6000 ) , 字型: 標楷體 , 大小: 012 , 斜體 , 顏色: 16777215 ]")},
        {"code 215 declared text", fn::DrawText, {ok(pick("Cb3", u("abc#")))}, u("2150/6000/009/0/0/&abc#/新細明體/16777215/0"),
         u("顯示文字[ abc# , 主畫面 , ( 0 , 6000 ) , 字型: 新細明體 , 大小: 009 , 顏色: 16777215 ]")},
        {"code 215 text with /", fn::DrawText, {ok(type_in("Cb3", u("a/b")))}, {}, {}, u("文字不可含有「/」符號!!"), {}, kNone},
        {"code 215 text with |", fn::DrawText, {ok(type_in("Cb3", u("a|b")))}, {}, {}, u("文字不可含有「|」符號!!"), {}, kNone},
        {"code 215 Y x", fn::DrawText, {ok(type_in("Cb2", u("x")))}, {}, {}, u("定位Y軸必須是數字!!"), {}, kNone},
        {"code 215 cancel", fn::DrawText, {cancel(type_in("Cb3", u("x")))}, {}, {}},

        {"code 219 solid", fn::DrawBarLine, {ok()}, u("2195500/5500/1/16777215/0/0/1/數值"),
         u("柱狀線[ 5500 , 5500 , 實心 , 主畫面 , 顏色: 16777215 ]")},
        {"code 219 hollow, shown value", fn::DrawBarLine, {ok(all_of({pick("Opt", u("空心")), shown_value(u("2"), u("ABC"))}))},
         u("2195500/5500/0/16777215/0/1/2/ABC"),
         u("柱狀線[ 5500 , 5500 , 空心 , 主畫面 , #2 , ABC , 顏色: 16777215 ]")},
        {"code 219 Y2 x", fn::DrawBarLine, {ok(type_in("Cb2", u("x")))}, {}, {}, u("Y軸值2必須是數字!!"), {}, kNone},

        {"code 220 defaults", fn::ShowInfo, {ok()}, u("2200/inp2/009/0/0//新細明體/0/16777215/0/1"),
         u("顯示資訊[  , 序號: 0 , 大小: 009 , 文字色: 0 , 背景色: 16777215 , 靠左 , 字型: 新細明體 , 最後 ]")},
        {"code 220 row 21, right, every bar", fn::ShowInfo,
         {ok(all_of({type_in("Cb1", u("21")), pick("Opt1", u("靠右")), tick("Chk_last", false), pick("Cb3", u("Vc"))}))},
         u("22021/inp2/009/0/0/&Vc/新細明體/0/16777215/2/0"),
         u("顯示資訊[ Vc , 序號: 21 , 大小: 009 , 文字色: 0 , 背景色: 16777215 , 靠右 , 字型: 新細明體 ]")},
        {"code 220 declared row, centred", fn::ShowInfo, {ok(all_of({pick("Cb1", u("pos#")), pick("Opt1", u("置中"))}))},
         u("220pos#/inp2/009/0/0//新細明體/0/16777215/1/1"),
         u("顯示資訊[  , 序號: pos# , 大小: 009 , 文字色: 0 , 背景色: 16777215 , 置中 , 字型: 新細明體 , 最後 ]")},
        {"code 220 row 22", fn::ShowInfo, {ok(type_in("Cb1", u("22")))}, {}, {}, u("資訊列序號必須介於0~21之間!!"), {}, kNone},
        {"code 220 row x", fn::ShowInfo, {ok(type_in("Cb1", u("x")))}, {}, {}, u("資訊列序號必須是數字!!"), {}, kNone},
        {"code 220 cancel", fn::ShowInfo, {cancel()}, {}, {}},
    };
    // The program has to declare abc and pos, since several rows pick them as coordinates, text or
    // row number.
    run_cases(cases, kDeclaring);
}

// Code 221 writes the pane as one digit directly before the name, so 2212均線 is pane 2 with the
// name 均線 and needs no divider. A slash divides the fields of code 222, which is why a parameter
// such as 1/2 is refused there.
TEST(ProgramIndicators, EveryCaseInBothHosts) {
    // Code 222 writes three parameters in each accepted case, but the text lists only those the
    // indicator uses: one for KD, none for OBV, three for MACD. Picking an indicator also loads
    // values: DMI turns the first 9 into 15, and MACD puts 20 in the third. The MACD row therefore
    // picks first and types 12 and 26 afterwards, leaving the 20 in place.
    const std::vector<Case> cases = {
        {"code 221 pane 2", fn::ProgramIndicator, {ok(all_of({pick("Cb1", u("2")), type_in("Text1", u("均線"))}))}, u("2212均線"),
         u("自訂技術指標[ #2 , 均線 ]")},
        {"code 221 ten characters", fn::ProgramIndicator, {ok(type_in("Text1", u("一二三四五六七八九十")))},
         u("2211一二三四五六七八九十"), u("自訂技術指標[ #1 , 一二三四五六七八九十 ]")},
        // The runner reads ten characters of the name.
        {"code 221 eleven characters", fn::ProgramIndicator, {ok(type_in("Text1", u("一二三四五六七八九十壹")))}, {}, {},
         u("「自訂技術指標」的參數格式不對：文字超過 10 個字")},
        {"code 221 name with |", fn::ProgramIndicator, {ok(type_in("Text1", u("a|b")))}, {}, {}, u("文字不可含有「|」符號!!"), {},
         kNone},
        {"code 221 cancel", fn::ProgramIndicator, {cancel(type_in("Text1", u("均線")))}, {}, {}},
        {"code 222 KD", fn::SystemIndicator, {ok()}, u("2221/1.KD/9/9/9"), u("設定系統指標[ #1 , KD , 參數1: 9 ]")},
        {"code 222 OBV in pane 2", fn::SystemIndicator, {ok(all_of({pick("Cb1", u("2")), pick("Cb2", u("8.OBV"))}))},
         u("2222/8.OBV/9/9/9"), u("設定系統指標[ #2 , OBV ]")},
        {"code 222 DMI", fn::SystemIndicator, {ok(pick("Cb2", u("10.DMI")))}, u("2221/10.DMI/15/9/9"),
         u("設定系統指標[ #1 , DMI , 參數1: 15 ]")},
        {"code 222 MACD", fn::SystemIndicator,
         {ok(all_of({pick("Cb2", u("2.MACD")), type_in("T_par(0)", u("12")), type_in("T_par(1)", u("26"))}))},
         u("2221/2.MACD/12/26/20"), u("設定系統指標[ #1 , MACD , 參數1: 12 , 參數2: 26 , 參數3: 20 ]")},
        {"code 222 parameter with /", fn::SystemIndicator, {ok(type_in("T_par(0)", u("1/2")))}, {}, {},
         u("文字不可含有「/」符號!!"), {}, kNone},
        {"code 222 cancel", fn::SystemIndicator, {cancel()}, {}, {}},
    };
    run_cases(cases);
}

TEST(BarDateAndTime, EveryCaseInBothHosts) {
    // After the code comes one character for the bar and one letter for the period. 2170D is the
    // current bar at 5分, 2181E is one bar back at 10分, and Vb is written as a small b in 218bD. A
    // declared name does not fit in one character, so # holds its place and the name follows the
    // period letter, giving 217#Dabc.
    const std::vector<Case> cases = {
        {"code 217 current 5分", fn::BarDate, {ok()}, u("2170D"), u("5分_K線日期")},
        {"code 218 前1 10分", fn::BarTime, {ok(all_of({pick("Cb1", u("前1")), pick("Cb2", u("10分"))}))}, u("2181E"),
         u("前1_10分_K線時間")},
        {"code 218 Vb", fn::BarTime, {ok(pick("Cb1", u("Vb")))}, u("218bD"), u("前Vb_5分_K線時間")},
        // The name follows the letter with no "[".
        {"code 217 declared", fn::BarDate, {ok(pick("Cb1", u("abc")))}, u("217#Dabc"), u("前abc#_5分_K線日期")},
        {"code 217 cancel", fn::BarDate, {cancel()}, {}, {}},
    };
    // Only the row with abc needs the declarations; the others run on the same program.
    run_cases(cases, kDeclaring);
}

// Runs its own loop because the path comes from the prompter and no dialog is opened. Forward
// slashes are turned round on the way in: c:/data/list.txt is stored and shown as
// c:\data\list.txt. A | is refused because it divides the tokens of a line.
TEST(DataCount, AsksThePathInTheInputBox) {
    struct PathCase {
        const char* what;
        // No value stands for Cancel and an empty string for OK on an empty box. Both insert
        // nothing and raise no message.
        std::optional<QString> answer;
        QString token;
        QString text;
        QString message;
    };
    const std::vector<PathCase> cases = {
        {"typed with /", u("c:/data/list.txt"), u("216c:\\data\\list.txt"), u("資料數( c:\\data\\list.txt )"), {}},
        {"typed with \\", u("d:\\a.txt"), u("216d:\\a.txt"), u("資料數( d:\\a.txt )"), {}},
        {"empty", u(""), {}, {}, {}},
        {"cancel", std::nullopt, {}, {}, {}},
        {"with |", u("a|b.txt"), {}, {}, u("文字不可含有「|」符號!!")},
    };
    for (HostKind h : kBothHosts) {
        for (const PathCase& c : cases) {
            SCOPED_TRACE(std::string(host_name(h)) + ": " + c.what);
            CatalogueFixture f;
            // With an empty program the inserted token is the first of its line, so the checks
            // below can read index 0.
            f.set_program({});
            f.prompter_.answers.push_back(c.answer);
            const bool inserted = f.press(h, fn::DataCount, {});
            // A refused path is asked again as typed; the user gives up.
            const QString prompt = u("輸入欲查詢之檔案路徑");
            // The inner parentheses are needed: the preprocessor does not treat braces as
            // grouping, so the comma between the two prompts would split the macro's arguments.
            ASSERT_EQ(f.prompter_.prompts, (c.message.isEmpty() ? QStringList{prompt} : QStringList{prompt, prompt}));
            // Confirms that the question went through the input box alone.
            EXPECT_TRUE(f.dialogs_.shown.empty());
            EXPECT_EQ(inserted, !c.token.isEmpty());
            if (inserted) {
                EXPECT_EQ(f.tokens(h).value(0), c.token);
                EXPECT_EQ(f.texts(h).value(0), c.text);
                // A matching string is not enough; the stored path form must also be accepted when
                // the token is evaluated.
                expect_evaluates(c.token);
            } else {
                EXPECT_TRUE(f.tokens(h).isEmpty());
            }
            // Without messages value(0) gives an empty string, so the rows with no expected
            // message also check that nothing was reported.
            EXPECT_EQ(f.notifier_.messages.value(0), c.message);
        }
    }
}

// Declares pos and n but not abc, so the rows that type abc into Instr and Space enter an
// undeclared word: Instr takes it as search text and Space refuses it.
const QList<TokenLine> kNamed{u("270pos|270n")};

// The functions number the text variables in two ways. Len and Trim count from 100, so S10$ is 109
// in 224109. Left, Right, Mid and Instr count from 300, so S2$ is 301 in 225301/5. Changing one
// form to match the other would break the expected tokens.
TEST(TextFunctions, EveryCaseInBothHosts) {
    // A literal is written behind 223^ with its blanks kept, and OK on an empty box is a valid
    // empty literal. Instr marks a listed variable with &, as in &S3$, so that it differs from the
    // same characters typed as search text. Typed numbers are stored as numbers and not as typed:
    // 05 becomes 5, and Cstr rounds 2.5 to 2 but 3.5 to 4.
    const std::vector<Case> cases = {
        {"code 223 keeps blanks", fn::Text, {ok(type_in("Text1", u("a b ")))}, u("223^a b "), u("'a b '")},
        {"code 223 OK on an empty box", fn::Text, {ok()}, u("223^"), u("''")},
        {"code 223 cancel", fn::Text, {cancel(type_in("Text1", u("abc")))}, {}, {}},
        {"code 223 |", fn::Text, {ok(type_in("Text1", u("a|b")))}, {}, {}, u("文字不可含有「|」符號!!"), {}, kNone},
        {"code 224 S10$", fn::Len, {ok(pick("Cb1", u("S10$")))}, u("224109"), u("Len( S10$ )")},
        {"code 224 cancel", fn::Len, {cancel()}, {}, {}},
        {"code 229 S1$", fn::Trim, {ok(pick("Cb1", u("S1$")))}, u("229100"), u("Trim( S1$ )")},
        {"code 225 S2$ 5", fn::Left, {ok(all_of({pick("Cb1", u("S2$")), type_in("Cb3", u("5"))}))}, u("225301/5"),
         u("Left( S2$ , 5 )")},
        {"code 225 S2$ Vc", fn::Left, {ok(all_of({pick("Cb1", u("S2$")), type_in("Cb3", u("Vc"))}))}, u("225301/Vc"),
         u("Left( S2$ , Vc )")},
        {"code 226 05 written back as 5", fn::Right, {ok(type_in("Cb3", u("05")))}, u("226300/5"), u("Right( S1$ , 5 )")},
        {"code 226 x", fn::Right, {ok(type_in("Cb3", u("x")))}, {}, {}, u("欄位資料輸入錯誤，請檢查確認!!"), {}, kNone},
        {"code 226 cancel", fn::Right, {cancel()}, {}, {}},
        {"code 227 S1$ 3 2", fn::Mid, {ok(all_of({type_in("Cb3", u("3")), type_in("Cb4", u("2"))}))}, u("227300/3/2"),
         u("Mid( S1$ , 3 , 2 )")},
        {"code 228 listed S3$", fn::Instr, {ok(pick("Cb4", u("S3$")))}, u("228300/1/&S3$"), u("Instr( S1$ , 1 , S3$ )")},
        {"code 228 typed abc", fn::Instr, {ok(type_in("Cb4", u("abc")))}, u("228300/1/abc"), u("Instr( S1$ , 1 , abc )")},
        {"code 228 search with /", fn::Instr, {ok(type_in("Cb4", u("a/b")))}, {}, {}, u("文字不可含有「/」符號!!"), {}, kNone},
        {"code 230 as it opens", fn::Space, {ok()}, u("2301"), u("Space( 1 )")},
        {"code 230 abc", fn::Space, {ok(type_in("Cb1", u("abc")))}, {}, {}, u("資料輸入錯誤，請檢查確認!!"), {}, kNone},
        {"code 230 cancel", fn::Space, {cancel()}, {}, {}},
        {"code 231 2.5 halves to even", fn::Cstr, {ok(type_in("Cb1", u("2.5")))}, u("2312"), u("Cstr( 2 )")},
        {"code 231 3.5 halves to even", fn::Cstr, {ok(type_in("Cb1", u("3.5")))}, u("2314"), u("Cstr( 4 )")},
        {"code 231 Vb", fn::Cstr, {ok(pick("Cb1", u("Vb")))}, u("231Vb"), u("Cstr( Vb )")},
        {"code 232 declared", fn::Cnum, {ok(pick("Cb1", u("pos#")))}, u("232pos#"), u("Cnum( pos# )")},
        {"code 232 typed 12", fn::Cnum, {ok(type_in("Cb1", u("12")))}, u("23212"), u("Cnum( 12 )")},
    };
    run_cases(cases, kNamed);
}

// Uses one fixture throughout, so whatever an earlier entry leaves in the exchange is still there
// when the next dialog opens.
TEST(TextFunctions, TheLiteralStartsEmptyAndThePickerListsTheTextVariablesAlone) {
    CatalogueFixture f;
    f.set_program(kNamed);
    // What a number entry left behind is not typed into the text box.
    f.exchange_.preset = u("7");
    ASSERT_TRUE(f.press(HostKind::editor, fn::Text, {ok()}));
    // Nothing follows the marker, which shows that the preset 7 did not get into the box.
    EXPECT_EQ(f.tokens(HostKind::editor).value(0), u("223^"));
    // Cnum lists the text variables (an empty one reads as no number, so the table leaves it out).
    ASSERT_TRUE(f.press(HostKind::editor, fn::Cnum, {ok(pick("Cb1", u("S4$")))}));
    // The second insertion in the same fixture, so it is read at index 1, behind the literal.
    EXPECT_EQ(f.tokens(HostKind::editor).value(1), u("232S4$"));
    EXPECT_EQ(f.texts(HostKind::editor).value(1), u("Cnum( S4$ )"));

    for (int code : {fn::Len, fn::Trim}) {
        // Leaves two declared names behind, which must not turn up in the lists of Len and Trim.
        f.exchange_.value1 = u("pos/n");
        // The check is passed as the dialog's action because the model can only be read while the
        // dialog is open. Cancel then ends the press without inserting anything.
        f.press(HostKind::editor, code, {cancel([](DialogModel& m) {
                    auto& t = dynamic_cast<TableDialogModel&>(m);
                    // Compares the complete list, so an extra name, a missing variable or a
                    // changed order all fail.
                    EXPECT_EQ(t.field(0).items, u("S1$|S2$|S3$|S4$|S5$|S6$|S7$|S8$|S9$|S10$").split(u'|'));
                })});
    }
}

// A renamed variable is answered by its name; the token holds "V" and its letter, which the
// runner reads, and the text shows the name.
TEST(ChartObjectsAndTextFunctions, ARenamedVariableIsStoredByItsLetter) {
    // These members store the variable as Va itself, where Int and Abs store a number such as 100.
    // DrawLine gives 210Va/6000 and so on, and DrawText puts its & in front to give &Va. The
    // caption 量能 must appear in the text and never in the token, or the token would change its
    // meaning with the next renaming.
    const std::vector<Case> cases = {
        {"code 210 X1", fn::DrawLine, {ok(pick("Cb1", u("量能")))}, u("210Va/6000/0/-1/6000/0/1/0/16777215/0/0/1/數值"),
         u("直線[ ( 量能 , 6000 ) - (-1 , 6000 ) , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 16777215 ]")},
        {"code 215 text", fn::DrawText, {ok(pick("Cb3", u("量能")))}, u("2150/6000/009/0/0/&Va/新細明體/16777215/0"),
         u("顯示文字[ 量能 , 主畫面 , ( 0 , 6000 ) , 字型: 新細明體 , 大小: 009 , 顏色: 16777215 ]")},
        {"code 220 row", fn::ShowInfo, {ok(pick("Cb1", u("量能")))}, u("220Va/inp2/009/0/0//新細明體/0/16777215/0/1"),
         u("顯示資訊[  , 序號: 量能 , 大小: 009 , 文字色: 0 , 背景色: 16777215 , 靠左 , 字型: 新細明體 , 最後 ]")},
        {"230", fn::Space, {ok(pick("Cb1", u("量能")))}, u("230Va"), u("Space( 量能 )")},
        {"231", fn::Cstr, {ok(pick("Cb1", u("量能")))}, u("231Va"), u("Cstr( 量能 )")},
    };
    run_renamed_cases(cases, {{fn::Va, u("量能")}});
}

TEST(ChartObjectsAndTextFunctions, TheStatementsRun) {
    // The declaration of abc comes first because later entries use abc#. Several tokens repeat
    // what the tables above expect from the dialogs, such as 2221/2.MACD/12/26/20, so a change of
    // format has to be made in both places.
    expect_runs({
        u("270abc|008|0252"),
        u("2100/6000/0/-1/6000/0/1/0/16777215/0/1/2/ABC"),
        u("210Va/abc#/1/-1/6000/1/3/2/255/1/0/1/數值"),
        u("2110/6000/-1/6000/1/1/0/16777215/2"),
        u("2125500/5500/1/0/16777215/0/1/2/ABC"),
        u("2130/6000/50/2/0.5/1.5/1/0/16777215/3"),
        u("2140/6000/50/1/1/0/2/1/0/16777215/0"),
        u("2150/6000/010/1/0/&S1$/新細明體/16777215/0"),
        u("2150/6000/009/0/0/&Va/新細明體/16777215/1"),
        u("2150/6000/009/0/0/&abc#/新細明體/16777215/0"),
        u("2195500/5500/0/16777215/0/1/2/ABC"),
        u("2200/inp2/009/0/0//新細明體/0/16777215/0/1"),
        u("22021/inp2/009/0/0/&Vc/新細明體/0/16777215/2/0"),
        u("2212均線"),
        u("2222/8.OBV/9/9/9"),
        u("2221/2.MACD/12/26/20"),
    });
}

}  // namespace objects_cases
}  // namespace kavo::testing_catalogue
