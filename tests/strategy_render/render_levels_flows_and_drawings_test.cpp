// Array high and low points, support lines, consolidation blocks, fundamentals, average trend and
// slope, the money-flow index and the chart drawings.

#include "render_fixture.h"

#include <string>

namespace kavo::testing {
namespace {

// After the code come two digits for the array, two for the position array, then three fields of
// three characters for the two ends of the range and the level. "2000310901250902" splits into 03,
// 10, 901, 250 and 902. Position array 00 means none and drops that part of the text. In the three
// wide fields 901 to 926 stand for Va to Vz.
TEST_F(RenderTest, ArrayHighAndLowPointsShowArrayRangeLevelsAndTheOptionalPositionArray) {
    expect_texts({
        {"2000100005240004", "陣列高低點( 陣列1 , 5 ~ 240 , 級數=4 )"},
        {"2000102005240004", "陣列高低點( 陣列1 , 5 ~ 240 , 級數=4 , 相對位置 -> 陣列2 )"},
        {"2001000001926004", "陣列高低點( 陣列10 , 1 ~ Vz , 級數=4 )"},
        {"2000310901250902", "陣列高低點( 陣列3 , Va ~ 250 , 級數=Vb , 相對位置 -> 陣列10 )"},
    });
    // A token cut short, or letters where a number belongs.
    for (const char* bad : {"200", "20001000052", "200ab00005240004", "20001xy005240004", "2000100005240ab4"}) {
        // Nothing is shown in part: a missing or unreadable number fails the whole token, unlike
        // the indicators, which leave such an entry empty.
        EXPECT_EQ(failure_kind(bad), ErrorKind::TypeMismatch) << bad;
    }
}

// The three digits after the period switch the short, middle and long line on, in that order, so
// 101 gives 短長. Missing digits count as off. Period A reads as daily, while both B and C read as
// weekly.
TEST_F(RenderTest, SupportLinesShowTheirPeriodAndTheChosenLines) {
    expect_texts({
        {"2010A101", "支撐壓力線( 日線 , 短長 )"},
        {"2010B010", "支撐壓力線( 週線 , 中 )"},
        {"2010A111", "支撐壓力線( 日線 , 短中長 )"},
        {"2010B000", "支撐壓力線( 週線 ,  )"},
        {"2010C", "支撐壓力線( 週線 ,  )"},
    });
}

// The three fields are upper distance, lower width and upper height, and 901 to 903 show as Va to
// Vc.
TEST_F(RenderTest, ConsolidationBlocksShowTheirPeriodOnlyAwayFromTheDay) {
    expect_texts({
        {"2020D040008010", "5分_盤整區塊( 距離 <= 40 , 寬度 >= 8 , 高度 <= 10 )"},
        {"2020A040008010", "盤整區塊( 距離 <= 40 , 寬度 >= 8 , 高度 <= 10 )"},
        {"2020B901902903", "週_盤整區塊( 距離 <= Va , 寬度 >= Vb , 高度 <= Vc )"},
    });
    // With only two of the three fields present, the empty third is no number, so the token fails.
    EXPECT_EQ(failure_kind("2020D040008"), ErrorKind::TypeMismatch);
    EXPECT_EQ(failure_kind("2020D04x008010"), ErrorKind::TypeMismatch);
}

// Code 203 shows its literal and ignores what follows. Code 204 shows the text after the period
// letter, cut to eleven characters, so the twelfth, 貳, is dropped. A "#" offset shows as V#
// because these codes look up no declared name, even where text follows, as in "205#Dabc".
TEST_F(RenderTest, FundamentalsShowTheBarPrefixWithoutADeclaredName) {
    expect_texts({
        {"203", "股本"},
        {"203xyz", "股本"},
        {"2040C月營收", "月_月營收"},
        {"2042C年累計", "前2_月_年累計"},
        {"204#C月營收", "前V#_月_月營收"},
        {"2040C一二三四五六七八九十壹貳", "月_一二三四五六七八九十壹"},
        {"2050A", "成交筆數"},
        {"205#Dabc", "前V#_5分_成交筆數"},
        {"2061A", "前1_日_融資使用率%"},
        {"206cB", "前Vc_週_融資使用率%"},
    });
}

// The character after the three-character count chooses the average: "1" gives EMA, anything else
// the plain one. Names go to the offset before the count, so "207#D#  [abc[def" gives abc to the
// offset and def to the count, while offset 0 in "2080A#  1[len" leaves len for the count.
TEST_F(RenderTest, AverageTrendAndSlopeShowTheBarCountAsNumberVariableOrDeclaredName) {
    expect_texts({
        {"2070D010", "5分_均線趨勢( 10 )"},
        {"2081E0201", "前1_10分_EMA斜度( 20 )"},
        {"2070DVc 1", "5分_EMA趨勢( Vc )"},
        {"207#D#  [abc[def", "前abc#_5分_均線趨勢( def# )"},
        {"2080A#  1[len", "EMA斜度( len# )"},
        {"2080D010", "5分_均線斜度( 10 )"},
        {"2070D0100", "5分_均線趨勢( 10 )"},
        // The "[" after the count is not the exponential mark.
        {"2070D010[abc", "5分_均線趨勢( 10 )"},
        {"207aD005", "前Va_5分_均線趨勢( 5 )"},
        // A declared offset without its names shows none.
        {"207#D010", "前#_5分_均線趨勢( 10 )"},
    });
}

// One variant digit stands between the period letter and the bar count. "1" gives MFI, while "2"
// and "0" both give 丙丁MFI. A count of 240 is still accepted.
TEST_F(RenderTest, MoneyFlowIndexShowsItsVariantAndBarCount) {
    expect_texts({
        {"2090D1014", "5分_MFI( 14 )"},
        {"2090D2014", "5分_丙丁MFI( 14 )"},
        {"2090D1240", "5分_MFI( 240 )"},
        {"2092E1Vb ", "前2_10分_MFI( Vb )"},
        {"209#D1#  [abc[def", "前abc#_5分_MFI( def# )"},
        {"2090D0#  [n", "5分_丙丁MFI( n# )"},
    });
    // Tokens that render must not raise a message, the one for exactly 240 bars included.
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// A refused bar count is not a failure of the call: the text comes back empty and the reason goes
// to the notifier. The limit is inclusive, so 241 is the first count refused, and a count that is
// no number is quoted in the message.
TEST_F(RenderTest, MoneyFlowIndexComplainsAboutTooManyBarsOrNoNumberAndShowsNothing) {
    struct Case {
        const char* token;
        const char* message;
    };
    const Case cases[] = {
        {"2090D1241", "K線數不可大於240!!"},
        {"2090D1300", "K線數不可大於240!!"},
        {"2090D1abc", "abc不是數字!!"},
        {"2090D1x", "x不是數字!!"},
    };
    for (const Case& c : cases) {
        // Messages pile up across renders, so the list is emptied for each token to make the count
        // of one below meaningful.
        notifier.clear();
        EXPECT_EQ(text(c.token), QString()) << c.token;
        // This has to be an ASSERT: the next lines read element 0, which does not exist when no
        // message was raised.
        ASSERT_EQ(notifier.messages.size(), 1) << c.token;
        EXPECT_EQ(notifier.messages[0], utf8(c.message));
        EXPECT_EQ(notifier.captions[0], utf8("錯誤"));
    }
    // A token that ends after the variant has nothing to complain about.
    notifier.clear();
    EXPECT_EQ(text("2090D1"), QString());
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// The first argument follows the code without a "/". The order is x, y and extension for each
// point, then width, style, colour, pane, the show-value flag, the value's number and its caption.
// The last three appear only when the flag is set, and the flag is compared as a number, so "1.0"
// counts as set. Pane 0 is 主畫面, 1 and 2 are 技術1 and 技術2, and other values such as 7 show as 技術3.
TEST_F(RenderTest, LinesShowBothPointsTheirExtensionsThePaneAndTheShownValue) {
    expect_texts({
        {"2100/50/1/5/60/0/1/0/255/0/0/1/數值", "直線[ ( 0 , 50 )延展 - (5 , 60 ) , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"2101/2/0/3/4/1/2/1/65535/1/1/2/均價",
         "直線[ ( 1 , 2 ) - (3 , 4 )延展 , 技術1 , #2 , 均價 , 寬度: 2 , 樣式: 1 , 顏色: 65535 ]"},
        {"210Va/abc#/1/Vb/0/1/1/0/0/7/1.0/3/高",
         "直線[ ( Va , abc# )延展 - (Vb , 0 )延展 , 技術3 , #3 , 高 , 寬度: 1 , 樣式: 0 , 顏色: 0 ]"},
    });
}

// The runner reads a variable as "V" and its letter; its text follows the palette's captions.
TEST_F(RenderTest, DrawingsShowTheirVariablesByTheCurrentCaption) {
    // Numbers 100 and 325 are the captions of Va and Vz. Only an argument that is exactly "V" and
    // one letter is replaced, so "Vab" and "V" stay. The caption of a shown value stays too, and
    // so does free text without "&": "&Vz" becomes top while "Vz" remains.
    captions.set_caption(100, utf8("量能"));
    captions.set_caption(325, utf8("top"));
    expect_texts({
        {"210Va/Vz/0/Vab/V/0/1/0/255/0/1/1/Va",
         "直線[ ( 量能 , top ) - (Vab , V ) , 主畫面 , #1 , Va , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"211Va/1/2/Vz/0/1/0/255/0", "矩形[ ( 量能 , 1 ) - (2 , top ) , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"212Vz/Va/1/0/255/0/0/1/Va", "階梯線[ top , 量能 , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"213Va/0/Vz/1/Va/Vz/1/0/255/0", "圓弧[ ( 量能 , 0 ) , 半徑: top , 角度: 量能 ~ top , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"214Va/0/5/0/0/0/Vz/1/0/255/0", "橢圓[ ( 量能 , 0 ) , 半徑: 5 , 軸向比: top , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"215Va/0/009/0/0/&Vz/f/255/0", "顯示文字[ top , 主畫面 , ( 量能 , 0 ) , 字型: f , 大小: 009 , 顏色: 255 ]"},
        {"215Va/0/009/0/0/Vz/f/255/0", "顯示文字[ Vz , 主畫面 , ( 量能 , 0 ) , 字型: f , 大小: 009 , 顏色: 255 ]"},
    });
}

// A rectangle lists two points, fill, width, style, colour and pane; a step line lists two values,
// width, style, colour, pane and then the show-value group. A missing pane is not 0, so it shows
// as 技術3.
TEST_F(RenderTest, RectanglesAndStepLinesShowTheirPointsFillAndShownValue) {
    expect_texts({
        {"2110/0/10/20/1/1/0/255/0", "矩形[ ( 0 , 0 ) - (10 , 20 ) , 填滿 , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"2110/0/10/20/0/3/2/16711680/2", "矩形[ ( 0 , 0 ) - (10 , 20 ) , 技術2 , 寬度: 3 , 樣式: 2 , 顏色: 16711680 ]"},
        // Missing arguments are empty.
        {"2111/2", "矩形[ ( 1 , 2 ) - ( ,  ) , 技術3 , 寬度:  , 樣式:  , 顏色:  ]"},
        {"212Va/Vb/1/0/255/3/1/2/高點", "階梯線[ Va , Vb , 技術3 , #2 , 高點 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"212100/99/2/1/0/0/0/1/x", "階梯線[ 100 , 99 , 主畫面 , 寬度: 2 , 樣式: 1 , 顏色: 0 ]"},
    });
}

// The fourth argument picks the shape: for 213, 0 is a circle, 1 an arc and 2 a sector, and for
// 214, 0 is an ellipse and 1 its arc. The angles are stored in every token here but shown only for
// 1 and 2 of a circle and 1 of an ellipse. An ellipse carries one more argument, the axis ratio,
// between the angles and the width.
TEST_F(RenderTest, CirclesAndEllipsesNameTheirShapeAndShowAnglesOnlyForArcsAndSectors) {
    expect_texts({
        {"2131/2/3/0/10/20/1/0/255/0", "圓[ ( 1 , 2 ) , 半徑: 3 , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"2131/2/3/1/10/20/1/0/255/1", "圓弧[ ( 1 , 2 ) , 半徑: 3 , 角度: 10 ~ 20 , 技術1 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"2131/2/3/2/10/20/1/0/255/2", "扇形[ ( 1 , 2 ) , 半徑: 3 , 角度: 10 ~ 20 , 技術2 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"2131/2/3/9/10/20/1/0/255/3", "扇形[ ( 1 , 2 ) , 半徑: 3 , 技術3 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"2141/2/3/0/10/20/2/1/0/255/0", "橢圓[ ( 1 , 2 ) , 半徑: 3 , 軸向比: 2 , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"2141/2/3/1/10/20/2/1/0/255/1",
         "橢圓弧[ ( 1 , 2 ) , 半徑: 3 , 角度: 10 ~ 20 , 軸向比: 2 , 技術1 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"2141/2/3/2/10/20/2/1/0/255/1", "[ ( 1 , 2 ) , 半徑: 3 , 軸向比: 2 , 技術1 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
    });
}

// The arguments are x, y, size, bold, italic, text, font, colour and pane. A leading "&" marks a
// picked variable and is dropped from the text. With "a/b" as text, b lands in the font, 標楷體 in
// the colour and 255 in the pane, which then shows as 技術3.
TEST_F(RenderTest, DrawnTextsShowThePickedVariableOrTheTextAndTheirFont) {
    expect_texts({
        {"2150/60/012/1/0/&S1$/新細明體/0/0", "顯示文字[ S1$ , 主畫面 , ( 0 , 60 ) , 字型: 新細明體 , 大小: 012 , 粗體 , 顏色: 0 ]"},
        {"2151/2/009/0/1/&Va/標楷體/255/1", "顯示文字[ Va , 技術1 , ( 1 , 2 ) , 字型: 標楷體 , 大小: 009 , 斜體 , 顏色: 255 ]"},
        {"2151/2/009/1/1/買進/標楷體/255/2", "顯示文字[ 買進 , 技術2 , ( 1 , 2 ) , 字型: 標楷體 , 大小: 009 , 粗斜體 , 顏色: 255 ]"},
        {"2151/2/009/0/0/&/標楷體/255/3", "顯示文字[  , 技術3 , ( 1 , 2 ) , 字型: 標楷體 , 大小: 009 , 顏色: 255 ]"},
        // A "/" in the free text moves the later arguments up.
        {"2151/2/009/0/0/a/b/標楷體/255/0", "顯示文字[ a , 技術3 , ( 1 , 2 ) , 字型: b , 大小: 009 , 顏色: 標楷體 ]"},
    });
}

TEST_F(RenderTest, DrawnTextsReadTwoHundredCharactersAndCutAPickedNameAtAHundred) {
    // With 150 characters of text the arguments run to 168 characters, beyond the hundred that
    // other drawings read but within the two hundred read here.
    const std::string free = repeated("x", 150);
    EXPECT_EQ(text(("2151/2/009/0/0/" + free + "/f/0/0").c_str()),
              utf8(("顯示文字[ " + free + " , 主畫面 , ( 1 , 2 ) , 字型: f , 大小: 009 , 顏色: 0 ]").c_str()));
    EXPECT_EQ(text(("2151/2/009/0/0/&" + free + "/f/0/0").c_str()),
              utf8(("顯示文字[ " + repeated("x", 100) + " , 主畫面 , ( 1 , 2 ) , 字型: f , 大小: 009 , 顏色: 0 ]").c_str()));
    // The other drawings read only a hundred: the colour is cut and the pane is missing.
    const std::string pad = repeated("y", 84);
    // The arguments before the padding take 14 characters, so with 84 more the hundred ends after
    // "25". The last 5 and the pane are never read.
    EXPECT_EQ(text(("2111/2/3/4/0/1/0/" + pad + "255/0").c_str()),
              utf8(("矩形[ ( 1 , 2 ) - (3 , 4 ) , 技術3 , 寬度: 1 , 樣式: 0 , 顏色: " + pad + "25 ]").c_str()));
}

// A show-value flag that is present must be a number, whereas an absent one just means off.
TEST_F(RenderTest, DrawingsFailOnAShownValueThatIsNoNumberOrTooManyArguments) {
    for (const char* bad : {"2100/50/1/5/60/0/1/0/255/0/是/1/數值", "212Va/Vb/1/0/255/3/x/2/高點"}) {
        EXPECT_EQ(failure_kind(bad), ErrorKind::TypeMismatch) << bad;
    }
    // A drawing without its show-the-value flag shows no value, as the runner draws it.
    expect_texts({
        {"2100/100/0/1/100/0/1/0/255/0", "直線[ ( 0 , 100 ) - (1 , 100 ) , 主畫面 , 寬度: 1 , 樣式: 0 , 顏色: 255 ]"},
        {"212", "階梯線[  ,  , 技術3 , 寬度:  , 樣式:  , 顏色:  ]"},
    });
    for (const char* code : {"210", "211", "212", "213", "214", "215"}) {
        // Twenty "1/" and a final "1" make 21 arguments, one more than allowed.
        const std::string token = code + repeated("1/", 20) + "1";
        EXPECT_EQ(failure_kind(token.c_str()), ErrorKind::Subscript) << code;
    }
    // Twenty arguments are allowed.
    EXPECT_EQ(text(("211" + repeated("1/", 19) + "1").c_str()),
              utf8("矩形[ ( 1 , 1 ) - (1 , 1 ) , 填滿 , 技術1 , 寬度: 1 , 樣式: 1 , 顏色: 1 ]"));
}

// Sweeps each prefix of full tokens, from the bare three-digit code up to the whole token. It pins
// no texts, only that a cut never ends in another kind of failure, such as a Subscript from
// reading past the arguments.
TEST_F(RenderTest, EveryCutOfAFullTokenRendersOrFailsAsAConversion) {
    const char* full[] = {
        "2000102005240004", "2010A101", "2020D040008010", "2042C年累計", "2061A", "207#D#  1[abc[def",
        "209#D1#  [abc[def", "2101/2/0/3/4/1/2/1/65535/1/1/2/均價", "2150/60/012/1/0/&S1$/新細明體/0/0",
    };
    for (const char* token : full) {
        // Cutting the QString rather than the UTF-8 bytes keeps the Chinese characters whole.
        const QString whole = utf8(token);
        for (qsizetype length = 3; length <= whole.size(); ++length) {
            Result<QString> result = render(whole.left(length));
            if (!result) {
                EXPECT_EQ(result.kind(), ErrorKind::TypeMismatch) << whole.left(length).toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace kavo::testing
