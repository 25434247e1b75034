/*
 * Pins how dialog answers turn into token text and how that text reads once rendered. The first
 * two tests call the argument helpers directly and feed some results back through the render
 * functions, so that both directions must agree. The last is a table of palette presses: scripted
 * answers go in, and the token, its rendered text or the refusal message is compared. A token here
 * starts with a three-digit code, with its arguments straight after it.
 */
#include "catalogue/argument_helpers.h"
#include "catalogue_fixture.h"
#include "strategy/program/function_codes.h"
#include "strategy/render/render_rules.h"

namespace kavo::testing_catalogue {
namespace {

TEST(ArgumentHelpers, PositionsAndPeriodsComeBackThroughTheRenderersRules) {
    // Forward then the renderer's reverse: every position and period the dialogs answer.
    QStringList positions{u(" ")};
    // With the blank, the nine 前 positions and the 26 V letters this makes 36 positions, each of
    // which must fit in one character.
    for (int i = 1; i <= 9; ++i) positions << u("前") + QString::number(i);
    for (char16_t c = u'a'; c <= u'z'; ++c) positions << u("V") + QChar(c);
    for (const QString& p : positions) {
        const QString code = offset_code_of_position(p);
        ASSERT_EQ(code.size(), 1) << p.toStdString();
        // The V positions do not come back as typed: the renderer puts 前 before them, so Va
        // returns as 前Va, while 前3 and the blank return unchanged.
        EXPECT_EQ(render::bar_offset_text(code), p.startsWith(u'V') ? u("前") + p : p) << p.toStdString();
    }
    // 量# leaves just its # mark, so the name itself is not carried by this code.
    EXPECT_EQ(offset_code_of_position(u("量#")), u("#"));
    EXPECT_EQ(offset_code_of_position(QString()), QString());
    const QStringList periods{u("日"), u("週"), u("月"), u("5分"), u("10分"), u("15分"), u("20分"),
                              u("30分"), u("60分"), u("90分"), u("120分"), u("150分"), u("300分")};
    for (int i = 0; i < periods.size(); ++i) {
        const QString letter = letter_of_period(periods[i]);
        // Letters follow the order of the list: 日 at index 0 is A, 5分 at 3 is D, 300分 at 12 is M.
        // Moving an entry changes the letter expected for it.
        EXPECT_EQ(letter, QString(QChar(u'A' + i)));
        EXPECT_EQ(render::period_name(letter), periods[i]);
    }
    EXPECT_EQ(letter_of_period(u("5分線")), QString());
    // A blank position gives no prefix even though a period is passed.
    EXPECT_EQ(render::period_prefix(u(" "), u("日")), QString());
    EXPECT_EQ(render::period_prefix(u("前1"), u("日")), u("前1_日_"));
}

TEST(ArgumentHelpers, ListsPadAndDeclaredNames) {
    PaletteCaptions captions;
    captions.set_caption(fn::Va, u("量能"));
    const QStringList numeric = numeric_variable_list(captions).split(u'|');
    ASSERT_EQ(numeric.size(), 26);
    EXPECT_EQ(numeric[0], u("量能"));
    // A caption replaces one name in its own place: index 12, the thirteenth letter, still reads
    // Vm.
    EXPECT_EQ(numeric[12], u("Vm"));
    const QStringList all = variable_list(captions).split(u'|');
    ASSERT_EQ(all.size(), 36);
    // The ten string variables follow the 26 numeric ones, hence S1$ at 26 and S10$ at 35.
    EXPECT_EQ(all[26], u("S1$"));
    EXPECT_EQ(all[35], u("S10$"));

    EXPECT_EQ(pad_right(u("ab"), 4), u("ab  "));
    EXPECT_EQ(pad_right(u("abcdef"), 4), u("abcdef"));

    const QString long_name = u("abcdefghijklmnopqrstuvwxy");
    // Names come from lines that start with 270; the fourth line has 270 further in and adds
    // nothing, nor does the empty one. The text from the first | on is dropped, and the 25-letter
    // name is cut to 20.
    const QList<TokenLine> lines{u("270量能|008|0250"), u(""), u("270均價差"), u("017|270量能"), u("270") + long_name};
    EXPECT_EQ(user_variable_list(lines), u("量能/均價差/") + long_name.left(20));
    EXPECT_EQ(user_variable_list({u("0340D")}), QString());
}

TEST(WordsAndLiterals, EveryCaseInBothHosts) {
    using S = ScriptedDialogHost;
    // Goto rounds before it judges, and ties go to the even number: 9.5 becomes 10 and passes, 0.5
    // becomes 0 and is out of range. The multiple-of-ten rule answers first, so 4.9, rounded to 5,
    // gets that message and not the range one. The token keeps the text as typed (02210.4) and
    // only the rendering shows the rounded line. Cancelled dialogs and an empty Goto insert
    // nothing and expect no message.
    const std::vector<Case> cases = {
        {"plus", fn::Plus, {}, u("000"), u("+")},
        {"end if", fn::EndIf, {}, u("020"), u("End If")},
        {"exit", fn::Exit, {}, u("023"), u("Exit")},
        {"no", fn::No, {}, u("027"), u("否")},
        {"goto 100", fn::Goto, {ok(type_in("Text1", u("100")))}, u("022100"), u("Goto( 100 )")},
        {"goto 10.4 rounds to 10", fn::Goto, {ok(type_in("Text1", u("10.4")))}, u("02210.4"), u("Goto( 10 )")},
        {"goto 15", fn::Goto, {ok(type_in("Text1", u("15")))}, {}, {}, u("行號必須是10的倍數!!")},
        {"goto 40000", fn::Goto, {ok(type_in("Text1", u("40000")))}, {}, {}, u("行號必須是10的倍數!!")},
        // A target that rounds to no line of any program.
        {"goto 0.5", fn::Goto, {ok(type_in("Text1", u("0.5")))}, {}, {}, u("行號必須在10到20000之間!!")},
        {"goto -0", fn::Goto, {ok(type_in("Text1", u("-0")))}, {}, {}, u("行號必須在10到20000之間!!")},
        {"goto 1e-400", fn::Goto, {ok(type_in("Text1", u("1e-400")))}, {}, {}, u("行號必須在10到20000之間!!")},
        {"goto 0", fn::Goto, {ok(type_in("Text1", u("0")))}, {}, {}, u("行號必須在10到20000之間!!")},
        {"goto -10", fn::Goto, {ok(type_in("Text1", u("-10")))}, {}, {}, u("行號必須在10到20000之間!!")},
        {"goto 20010", fn::Goto, {ok(type_in("Text1", u("20010")))}, {}, {}, u("行號必須在10到20000之間!!")},
        {"goto 4.9 rounds to 5", fn::Goto, {ok(type_in("Text1", u("4.9")))}, {}, {}, u("行號必須是10的倍數!!")},
        {"goto 9.5 rounds to 10", fn::Goto, {ok(type_in("Text1", u("9.5")))}, u("0229.5"), u("Goto( 10 )")},
        {"goto 10", fn::Goto, {ok(type_in("Text1", u("10")))}, u("02210"), u("Goto( 10 )")},
        {"goto 20000", fn::Goto, {ok(type_in("Text1", u("20000")))}, u("02220000"), u("Goto( 20000 )")},
        {"goto abc", fn::Goto, {ok(type_in("Text1", u("abc")))}, {}, {}, u("abc不是數字!!")},
        {"goto empty", fn::Goto, {ok()}, {}, {}},
        {"goto cancel", fn::Goto, {cancel(type_in("Text1", u("100")))}, {}, {}},
        {"number -3", fn::Number, {ok(type_in("Text1", u("-3")))}, u("025-3"), u("-3")},
        {"number -1.5", fn::Number, {ok(type_in("Text1", u("-1.5")))}, u("025-1.5"), u("-1.5")},
        {"keypad 5", fn::Number, {ok()}, u("0255"), u("5"), {}, u("5")},
        {"number x", fn::Number, {ok(type_in("Text1", u("x")))}, {}, {}, u("x不是數字!!")},
        {"number longer than its token holds", fn::Number, {ok(type_in("Text1", u("123456789012345678901")))}, {}, {},
         u("「數」的參數格式不對：數字超過 20 個字")},
        {"number cancel", fn::Number, {cancel()}, {}, {}},
        {"show default", fn::Show, {ok()}, u("024U◎16711935"), u("Show [ K線上方 , ◎ ]")},
        {"show below star", fn::Show, {ok(all_of({pick("Opt", u("K線下方")), pick("Cb_mark", u("★"))}))},
         u("024D★16711935"), u("Show [ K線下方 , ★ ]")},
        {"show mark |", fn::Show, {ok(type_in("Cb_mark", u("|")))}, {}, {}, u("文字不可含有「|」符號!!"), {}, {}},
        {"show cancel", fn::Show, {cancel()}, {}, {}},
        {"int Vm", fn::Int, {ok(pick("Cb1", u("Vm")))}, u("028112"), u("Int( Vm )")},
        {"int declared", fn::Int, {ok(pick("Cb1", u("abc#")))}, u("028abc#"), u("Int( abc# )")},
        {"int cancel", fn::Int, {cancel()}, {}, {}},
        {"round Vf 2", fn::Round, {ok(all_of({pick("Cb1", u("Vf")), pick("Cb2", u("2"))}))}, u("0291052"),
         u("Round( Vf , 2 )")},
        {"round declared", fn::Round, {ok(all_of({pick("Cb1", u("abc#")), pick("Cb2", u("2"))}))},
         u("029###2[abc#"), u("Round( abc# , 2 )")},
        {"print Vc", fn::Print, {ok(all_of({type_in("Text1", u("Hello")), pick("Cb1", u("Vc"))}))}, u("030102Hello"),
         u("Print( Hello , Vc )")},
        {"print S1$", fn::Print, {ok(all_of({type_in("Text1", u("hi")), pick("Cb1", u("S1$"))}))}, u("030314hi"),
         u("Print( hi , S1$ )")},
        {"print stock code", fn::Print, {ok(type_in("Text1", u("hi")))}, u("030099hi"), u("Print( hi , 股票代號 )")},
        {"print cancel", fn::Print, {cancel(type_in("Text1", u("hi")))}, {}, {}},
        {"stock code button", fn::Unused099, {}, {}, {}},
    };
    (void)sizeof(S);
    // This line declares abc, which the Int and Round rows pick as abc#. Built-in variables go
    // into the token as three digits (Vf is 105), whereas Round writes ### for a declared one and
    // appends its name after a [.
    run_cases(cases, {u("270abc")});
}

}  // namespace
}  // namespace kavo::testing_catalogue
