// Bar values, chart displays, the text literal, the string functions, the actions, the array cell
// and the open position.

#include "render_fixture.h"

#include <string>

namespace kavo::testing {
namespace {

// The character after the code picks the bar and the next one the period, so "2181E" reads as bar
// 1 of 10分. A "0" adds no 前 part, and with period "A" the whole prefix goes, as "2360A" shows. A
// letter stands for a variable ("a" gives Va), and "#" takes the name from the end of the token.
// That name is cut to 20 characters: the 23 letters in the last row lose "uvw".
TEST_F(RenderTest, BarValuesShowTheBarPrefixWithATrailingDeclaredName) {
    expect_texts({
        {"2170D", "5分_K線日期"},
        {"2181E", "前1_10分_K線時間"},
        {"235aD", "前Va_5分_下影線"},
        {"237#Dabc", "前abc#_5分_實體K線"},
        {"2360A", "上影線"},
        {"2172B", "前2_週_K線日期"},
        {"236#Aabcdefghijklmnopqrstuvw", "前abcdefghijklmnopqrst#_日_上影線"},
    });
}

// Each code has its own field width, and what lies past it is dropped without a failure: 230 keeps
// ten of the fifteen digits. Missing content is no failure either, since "223^" and "223" both
// show an empty literal.
TEST_F(RenderTest, FixedFieldsShowBetweenTheirLiteralsCutToTheirLength) {
    expect_texts({
        {"223^abc", "'abc'"},
        {"223^", "''"},
        {"223", "''"},
        {"216c:\\data\\list.txt", "資料數( c:\\data\\list.txt )"},
        {"230abc#", "Space( abc# )"},
        {"23012", "Space( 12 )"},
        {"230123456789012", "Space( 1234567890 )"},
        {"231Va", "Cstr( Va )"},
        {"232S1$", "Cnum( S1$ )"},
        {"232abc#", "Cnum( abc# )"},
        {"2341000", "時間延遲( 1000 )"},
        {"244255", "背景顏色( 255 )"},
    });
    // Caption 101 belongs to Vb. Space, Cstr and both displays follow the new caption, while Cnum
    // keeps the stored "Vb". The whole field has to match, so "Vbc" is left alone.
    captions.set_caption(101, utf8("慢線"));
    expect_texts({
        {"230Vb", "Space( 慢線 )"},
        {"231Vb", "Cstr( 慢線 )"},
        {"231Vbc", "Cstr( Vbc )"},
        {"232Vb", "Cnum( Vb )"},
        {"219Vb/Va/1/255/0/0", "柱狀線[ 慢線 , Va , 實心 , 主畫面 , 顏色: 255 ]"},
        {"220Vb/inp2/009/0/0/&Vb/f/1/2/0/0", "顯示資訊[ 慢線 , 序號: 慢線 , 大小: 009 , 文字色: 1 , 背景色: 2 , 靠左 , 字型: f ]"},
    });
    // Ninety characters against a limit of 80, so the last ten must vanish while the closing
    // bracket stays.
    const std::string path_90 = repeated("p", 90);
    EXPECT_EQ(text(("216" + path_90).c_str()), utf8(("資料數( " + repeated("p", 80) + " )").c_str()));
}

// The two single-argument functions store the text variable counted from 100 and the others from
// 300, so 224100 and 225300 both mean S1$. In Instr the text after "&" is held to ten characters,
// which turns "S10$abcdefghij" into "S10$abcdef".
TEST_F(RenderTest, TextFunctionsShowTheTextVariableByItsCurrentCaption) {
    expect_texts({
        {"224100", "Len( S1$ )"},
        {"229109", "Trim( S10$ )"},
        {"225300/5", "Left( S1$ , 5 )"},
        {"226309/Va", "Right( S10$ , Va )"},
        {"227301/2/Vc", "Mid( S2$ , 2 , Vc )"},
        {"228300/1/&S2$", "Instr( S1$ , 1 , S2$ )"},
        {"228300/1/abc", "Instr( S1$ , 1 , abc )"},
        {"228300/Va/&S10$abcdefghij", "Instr( S1$ , Va , S10$abcdef )"},
    });
    // Captions are kept under the 300 numbers alone. That 224100 now shows "code" proves that Len
    // adds 200 before it looks the caption up; 229105 likewise reaches 305.
    captions.set_caption(300, QStringLiteral("code"));
    captions.set_caption(305, QStringLiteral("名稱"));
    expect_texts({
        {"224100", "Len( code )"},
        {"229105", "Trim( 名稱 )"},
        {"225300/5", "Left( code , 5 )"},
        {"227305/1/2", "Mid( 名稱 , 1 , 2 )"},
    });
}

// Two kinds of failure are kept apart: text that is no number is a TypeMismatch, while a proper
// number that misses the text variables is a Subscript error.
TEST_F(RenderTest, TextFunctionsFailOnAVariableThatIsNoNumberOrNamesNoButton) {
    for (const char* bad : {"224", "224abc", "229S1$", "225", "225abc/1", "228/1/x"}) {
        EXPECT_EQ(failure_kind(bad), ErrorKind::TypeMismatch) << bad;
    }
    // S1$ to S10$ occupy 300 to 309. After the shift by 200, 224110 becomes 310 and 229099 becomes
    // 299, one step past either end.
    for (const char* bad : {"224110", "229099", "225310/1", "226299/1", "227326/1/1"}) {
        EXPECT_EQ(failure_kind(bad), ErrorKind::Subscript) << bad;
    }
    // failure_kind returns General when rendering succeeds, so these two lines demand a failure
    // without fixing its kind. The exponents give numbers far too large for a variable's index.
    EXPECT_NE(failure_kind("2249e9"), ErrorKind::General);
    EXPECT_NE(failure_kind("2251e300/1"), ErrorKind::General);
    // Twenty extra entries make 21 in all, more than the split accepts, and this must come back as
    // an error.
    EXPECT_EQ(failure_kind(("225300" + repeated("/1", 20)).c_str()), ErrorKind::Subscript);
}

// The entries are two values, fill, colour, pane, show flag, row and name, although the colour is
// displayed last. Row and name appear when the flag is 1; with 0, or with no flag at all, they are
// left out even if stored. Fill is compared as a number, so "1.0" is solid like "1", and 2 is
// hollow like 0.
TEST_F(RenderTest, BarLinesShowFillPaneShownValueAndColour) {
    expect_texts({
        {"219Va/Vb/1/255/0/1/2/量", "柱狀線[ Va , Vb , 實心 , 主畫面 , #2 , 量 , 顏色: 255 ]"},
        {"21910/abc#/0/0/3/0/1/x", "柱狀線[ 10 , abc# , 空心 , 技術3 , 顏色: 0 ]"},
        {"2191/2/1.0/7/2/1/3/y", "柱狀線[ 1 , 2 , 實心 , 技術2 , #3 , y , 顏色: 7 ]"},
        {"2191/2/2/7/1/0", "柱狀線[ 1 , 2 , 空心 , 技術1 , 顏色: 7 ]"},
        {"21998/Va/1/255/3", "柱狀線[ 98 , Va , 實心 , 技術3 , 顏色: 255 ]"},  // no show-the-value flag
    });
    // The fill and the show flag must both be numeric; each row spoils one of them.
    for (const char* bad : {"2191/2/x/7/1/0", "2191/2/1/7/1/是"}) {
        EXPECT_EQ(failure_kind(bad), ErrorKind::TypeMismatch) << bad;
    }
}

// The second entry, "inp2", is never displayed. The size is shown as stored, leading zeros
// included, whereas the bold and italic flags combine into one word: 1/0 is 粗體, 0/1 is 斜體 and 1/1
// is 粗斜體. Alignment runs 0 left, 1 centre, 2 right. In the shifted row the background colour 2 is
// therefore taken as the alignment and gives 靠右.
TEST_F(RenderTest, ShowInfoShowsTheTextRowFontColoursAlignmentAndLastBarMark) {
    expect_texts({
        {"2205/inp2/009/1/0/&Va/新細明體/255/0/1/1",
         "顯示資訊[ Va , 序號: 5 , 大小: 009 , 粗體 , 文字色: 255 , 背景色: 0 , 置中 , 字型: 新細明體 , 最後 ]"},
        {"220Vb/inp2/012/0/0/收盤/標楷體/0/16777215/2/0",
         "顯示資訊[ 收盤 , 序號: Vb , 大小: 012 , 文字色: 0 , 背景色: 16777215 , 靠右 , 字型: 標楷體 ]"},
        {"2200/inp2/009/0/1/a/f/1/2/0/0", "顯示資訊[ a , 序號: 0 , 大小: 009 , 斜體 , 文字色: 1 , 背景色: 2 , 靠左 , 字型: f ]"},
        // A "/" in the typed text moves the later entries up by one.
        {"2200/inp2/009/1/1/a/b/f/1/2/0/1",
         "顯示資訊[ a , 序號: 0 , 大小: 009 , 粗斜體 , 文字色: f , 背景色: 1 , 靠右 , 字型: b ]"},
    });
    // The limit of 100 applies to the name after its "&" has been removed; counting the mark would
    // leave 99.
    const std::string name = repeated("n", 120);
    EXPECT_EQ(text(("2200/inp2/009/0/0/&" + name + "/f/1/2/0/0").c_str()),
              utf8(("顯示資訊[ " + repeated("n", 100) + " , 序號: 0 , 大小: 009 , 文字色: 1 , 背景色: 2 , 靠左 , 字型: f ]").c_str()));
}

// For 222 the number before the dot, not the name, decides how many parameters appear and whether
// they are called 參數 or 指標. KD stores 9/3/3 yet shows 9, and number 8 shows none. For 221 the name
// is cut to ten characters, so the eleventh, 壹, is lost.
TEST_F(RenderTest, IndicatorPanesShowTheRowTheIndicatorAndItsParameters) {
    expect_texts({
        {"2212均線", "自訂技術指標[ #2 , 均線 ]"},
        {"2211一二三四五六七八九十壹", "自訂技術指標[ #1 , 一二三四五六七八九十 ]"},
        {"221", "自訂技術指標[ # ,  ]"},
        {"2221/0.成交量", "設定系統指標[ #1 , 成交量 , 參數1:  ]"},
        {"2221/1.KD/9/3/3", "設定系統指標[ #1 , KD , 參數1: 9 ]"},
        {"2222/2.MACD/12/26/9", "設定系統指標[ #2 , MACD , 參數1: 12 , 參數2: 26 , 參數3: 9 ]"},
        {"2223/3.RSI/6/12", "設定系統指標[ #3 , RSI , 指標1: 6 , 指標2: 12 ]"},
        {"2221/4.wRSI/Va/Vb", "設定系統指標[ #1 , wRSI , 指標1: Va , 指標2: Vb ]"},
        {"2222/7.MTM/10/5", "設定系統指標[ #2 , MTM , 參數1: 10 , 參數2: 5 ]"},
        {"2221/8.OBV/1/2/3", "設定系統指標[ #1 , OBV ]"},
        {"2222/10.DMI/14", "設定系統指標[ #2 , DMI , 參數1: 14 ]"},
        {"2223/12.CCI/20", "設定系統指標[ #3 , CCI , 參數1: 20 ]"},
        // A number the statement cannot choose shows one parameter.
        {"2221/13.程式/5/6", "設定系統指標[ #1 , 程式 , 參數1: 5 ]"},
        {"2222/-2.MACD/5/6/7", "設定系統指標[ #2 , MACD , 參數1: 5 ]"},
    });
    // Without a readable number before the dot there is no way to choose the parameter layout, so
    // the token is refused.
    for (const char* bad : {"2221/KD", "222", "2221/.x"}) EXPECT_EQ(failure_kind(bad), ErrorKind::TypeMismatch) << bad;
}

// A last flag of 1 in 238 and 240 replaces the first two entries with 目前K線. In 243 the second
// entry decides whether the frame colour is shown. The third entry of 233 is not displayed, and
// 239 ignores whatever follows its code.
TEST_F(RenderTest, ActionsShowTheirKeyBarAndColours) {
    expect_texts({
        {"233無/F5/{F5}", "輸出熱鍵( F5 )"},
        {"233CTRL/A/^a", "輸出熱鍵( CTRL + A )"},
        {"233Alt/Tab/%{TAB}", "輸出熱鍵( Alt + Tab )"},
        {"238971118/1145/3/0", "單K計數器( 971118 , 1145 , 3 )"},
        {"238971118/1145/Va/1", "單K計數器( 目前K線 , Va )"},
        {"239", "最後K線"},
        {"239xyz/1", "最後K線"},
        {"240971118/1145/1", "K線序號( 目前K線 )"},
        {"240Va/abc#/0", "K線序號( Va , abc# )"},
        {"243255/1/0/65280", "K線顏色( 棒身 255 , 加框 0 , 影線 65280 )"},
        {"243255/0/0/65280", "K線顏色( 棒身 255 , 影線 65280 )"},
        {"245&Va/c:\\out.txt", "輸出文字檔( c:\\out.txt , Va )"},
        {"245abc#/d:\\a.txt", "輸出文字檔( d:\\a.txt , abc# )"},
        {"245&S1$abcdefghij/x", "輸出文字檔( x , S1$abcdefg )"},
        // A "/" typed in the data moves the path up.
        {"245a/b/c:\\x", "輸出文字檔( b , a )"},
    });
    // 245 reads a hundred characters.
    const std::string data = repeated("d", 98);
    // The limit covers data, separator and path together: 98 + 1 leaves room for one character, so
    // the path shrinks to "c".
    EXPECT_EQ(text(("245" + data + "/c:\\x").c_str()), utf8(("輸出文字檔( c , " + data + " )").c_str()));
}

// The tokens hold "V" and the letter; the text follows the caption the user gave the variable.
TEST_F(RenderTest, VariableArgumentsOfActionsShowTheirCurrentCaptions) {
    // Va has its caption at 100 but Vz at 325, so both number ranges are exercised. Codes 234, 238
    // and 240 recognise a bare variable; 245 needs the "&", and without it "Va" is plain text.
    // Case matters too, as "&VA" stays unchanged.
    captions.set_caption(100, utf8("price"));
    captions.set_caption(325, utf8("lots"));
    const std::string blanks(31, ' ');
    expect_texts({
        {"234Va", "時間延遲( price )"},
        {"234Vaa", "時間延遲( Vaa )"},
        {"238Va/Vz/Vb/0", "單K計數器( price , lots , Vb )"},
        {"238971118/1145/Va/1", "單K計數器( 目前K線 , price )"},
        {"240Vz/Va/0", "K線序號( lots , price )"},
        {"245&Va/c:\\out.txt", "輸出文字檔( c:\\out.txt , price )"},
        {"245Va/c:\\out.txt", "輸出文字檔( c:\\out.txt , Va )"},
        {"245&VA/x", "輸出文字檔( x , VA )"},
    });
    // The occurrence number of a position follows captions as well.
    EXPECT_EQ(text(("242B第" + blanks + "次交易最大獲利/Vz").c_str()), utf8("目前部位( 第 lots 次交易最大獲利 )"));
}

// After the code come two digits for the array, three for the cell, three that are not displayed,
// and then the value to the end. Variables are numbers here: 901 to 926 for the cell and 9999901
// to 9999926 for the value, so "926" and "9999926" both mean Vz.
TEST_F(RenderTest, ArrayCellsShowTheCellAndValueAsNumbersOrVariables) {
    expect_texts({
        {"2410100500010", "陣列單格填值( 陣列1 , #5 , 填入 10 )"},
        {"2410190100010", "陣列單格填值( 陣列1 , #Va , 填入 10 )"},
        {"241010050009999902", "陣列單格填值( 陣列1 , #5 , 填入 Vb )"},
        {"241109260009999926", "陣列單格填值( 陣列10 , #Vz , 填入 Vz )"},
        {"241020100001.5", "陣列單格填值( 陣列2 , #10 , 填入 1.5 )"},
        {"24103250000-0.25", "陣列單格填值( 陣列3 , #250 , 填入 -0.25 )"},
    });
    // The rows break, in turn, the whole token, the array number, the cell, the value by leaving
    // it out, and the value by making it text.
    for (const char* bad : {"241", "241ab005000010", "24101x05000010", "2410100500", "24101005000abc"}) {
        EXPECT_EQ(failure_kind(bad), ErrorKind::TypeMismatch) << bad;
    }
}

TEST_F(RenderTest, PositionsShowTheOptionAndForCountedOptionsTheOccurrence) {
    const std::string blanks(31, ' ');
    // The tokens are joined at run time, so each row has to own its string; the fixture's
    // TokenText holds bare pointers, which would dangle here.
    struct Case {
        std::string token;
        const char* text;
    };
    // The character after the code is the option. Options 4, 5, 9 and B put the second entry
    // between 第 and 次, while 0, 1, 3 and A drop it. With 31 blanks 次 is character 33 and the
    // caption has at least 37 characters.
    const Case cases[] = {
        {"2420平均成本價位/1", "目前部位( 平均成本價位 )"},
        {"2421批次/1", "目前部位( 批次 )"},
        {"2423口數/Va", "目前部位( 口數 )"},
        {"242A總暫結績效/1", "目前部位( 總暫結績效 )"},
        {"2424第" + blanks + "次成本價位/3", "目前部位( 第 3 次成本價位 )"},
        {"2429第" + blanks + "次建倉暫結績效/abc#", "目前部位( 第 abc# 次建倉暫結績效 )"},
        {"242B第" + blanks + "次交易最大獲利/Va", "目前部位( 第 Va 次交易最大獲利 )"},
        // A caption shorter than 36 characters is read from character 22.
        {"2425第" + std::string(20, ' ') + "次建倉日期/2", "目前部位( 第 2 次建倉日期 )"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.token.c_str()), utf8(c.text)) << c.token;
    // "C" and "/" are no options, and an empty token has none to read.
    for (const char* bad : {"242", "242C總/1", "242/1"}) EXPECT_EQ(failure_kind(bad), ErrorKind::TypeMismatch) << bad;
    // The option held in a declared variable.
    expect_texts({{"242n1#/2", "目前部位( n1# , 2 )"}});
}

// Tokens of different layouts are cut at each length, which reaches the missing, half-read and
// empty fields that the tables above do not list.
TEST_F(RenderTest, EveryCutOfAFullTokenRendersOrFailsWithoutCrashing) {
    const char* full[] = {
        "237#Dabc", "225300/5", "227301/2/Vc", "228300/1/&S2$", "219Va/Vb/1/255/0/1/2/量",
        "2205/inp2/009/1/0/&Va/新細明體/255/0/1/1", "2222/10.DMI/14", "241109260009999926", "2421批次/1",
        "243255/1/0/65280", "245&Va/c:\\out.txt",
    };
    // The cut is made on the decoded QString, so a Chinese character is never split into stray
    // bytes. It starts at 3 to keep the code whole. "2253", for example, asks for variable 3 and
    // may fail with Subscript; kinds other than the two accepted ones fail the test.
    for (const char* token : full) {
        const QString whole = utf8(token);
        for (qsizetype length = 3; length <= whole.size(); ++length) {
            Result<QString> result = render(whole.left(length));
            if (result) continue;
            // A cut button index may name no button.
            EXPECT_TRUE(result.kind() == ErrorKind::TypeMismatch || result.kind() == ErrorKind::Subscript)
                << whole.left(length).toStdString();
        }
    }
}

}  // namespace
}  // namespace kavo::testing
