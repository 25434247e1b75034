// Array statistics, the "/"-joined statements, bar-bound values, named, text and numeric
// variables, the strategy parameters and the codes above 199 that show nothing.

#include "render_fixture.h"

namespace kavo::testing {
namespace {

// The payload is cut by width: two digits of array, three of start, three of end, and the
// parameter as the rest. "2630300125010" reads as 03, 001, 250, 10. A variable is 901 to 926 in a
// range field but 9999901 to 9999926 in the parameter, so the same Vz is written 926 in one place
// and 9999926 in the other.
TEST_F(RenderTest, ArrayStatisticsShowArrayCellsAndParameter) {
    expect_texts({
        {"2630300125010", "陣列EMA( 陣列3 , 1 ~ 250 , 參數 10 )"},
        {"26303901250" "9999926", "陣列EMA( 陣列3 , Va ~ 250 , 參數 Vz )"},
        {"263030012500.5", "陣列EMA( 陣列3 , 1 ~ 250 , 參數 0.5 )"},
        {"2640300125010", "陣列標準差( 陣列3 , 1 ~ 250 , 參數 10 )"},
        {"26410000926" "9999901", "陣列標準差( 陣列10 , 0 ~ Vz , 參數 Va )"},
    });
    // After the token with no payload, each one spoils a single field in turn: array, start, end,
    // parameter.
    for (const char* token : {"263", "263ab00125010", "26303x0125010", "2630300125y10", "26303001250z"}) {
        EXPECT_EQ(failure_kind(token), ErrorKind::TypeMismatch) << token;
    }
}

TEST_F(RenderTest, ShowRowNamesItsWindowAndItsArguments) {
    // The digit after 265 picks the window, and 9 falls back to the same caption as 3. The parts
    // behind it are row, name, X position, value, colour and the last-item flag, where an empty
    // flag counts as 0. The prefix U@U marks free text and is not shown.
    expect_texts({
        {"2650/0/數值/100/Va/255/1", "顯示橫排資訊[ 主畫面 , #0 , 名稱: 數值 , X軸: 100 , Va , 顏色: 255 , 最後 ]"},
        {"2651/1/n/x#/y#/0/0", "顯示橫排資訊[ 技術1 , #1 , 名稱: n , X軸: x# , y# , 顏色: 0 ]"},
        {"2652/2/n/1/U@U自由文字/0/", "顯示橫排資訊[ 技術2 , #2 , 名稱: n , X軸: 1 , 自由文字 , 顏色: 0 ]"},
        {"2653/3/n/1/Va/0/0", "顯示橫排資訊[ 技術3 , #3 , 名稱: n , X軸: 1 , Va , 顏色: 0 ]"},
        {"2659/0/n/1/Va/0/0", "顯示橫排資訊[ 技術3 , #0 , 名稱: n , X軸: 1 , Va , 顏色: 0 ]"},
        // Free text shows at most twenty characters.
        {"2650/0/n/1/U@U1234567890123456789012345/0/0",
         "顯示橫排資訊[ 主畫面 , #0 , 名稱: n , X軸: 1 , 12345678901234567890 , 顏色: 0 ]"},
    });
}

TEST_F(RenderTest, TriggerShowsTheSentenceOfItsMode) {
    // The digit after 266 picks the sentence, and the parts fill its gaps. Modes 1 and 3 share
    // their wording except that 3 compares with a moving average. The unknown mode 7 yields the
    // opening bracket alone, not a failure.
    expect_texts({
        {"2660/單一筆單/虧損/30", "條件觸發[ 單一筆單虧損30點 ]"},
        {"2660/平均成本/獲利/15", "條件觸發[ 平均成本獲利15點 ]"},
        {"2661/大於/7000/0", "條件觸發[ 成交價位一度大於7000點 ]"},
        {"2662/5/高點下跌/20", "條件觸發[ 自5根K線高點下跌20點 ]"},
        {"2663/大於/10/0", "條件觸發[ 成交價位一度大於均線10 ]"},
        {"2667/大於/10/0", "條件觸發[ "},
    });
}

TEST_F(RenderTest, SmsAndOrderShowTheirArguments) {
    // In an order the third part decides about the price: 1 replaces it with 市價, so the Va of the
    // second order is not shown. The fourth part is the final position. A fifth part of 1 adds 當沖,
    // while 0 and 2 add nothing.
    expect_texts({
        {"2670912345678/S1$/單次", "發送簡訊[ 0912345678 , S1$ , 單次 ]"},
        {"2670912345678/Hello/不限", "發送簡訊[ 0912345678 , Hello , 不限 ]"},
        {"268TX  台指期/9000/0/1/1", "下單[ TX  台指期 , 操作價位:9000 , 最終部位:1 , 當沖 ]"},
        {"268MTX 小台指期/Va/1/系統/0", "下單[ MTX 小台指期 , 操作價位:市價 , 最終部位:系統 ]"},
        {"268TE  電子期/p#/0/q#/2", "下單[ TE  電子期 , 操作價位:p# , 最終部位:q# ]"},
    });
    // More than twenty arguments.
    EXPECT_EQ(failure_kind("267////////////////////"), ErrorKind::Subscript);
}

TEST_F(RenderTest, DayQuoteShowsTheDayAndTheKind) {
    // Day 0 gives the plain prefix 日_, other days give 前N_日__ with two underscores. The number and
    // dot before the kind are dropped.
    expect_texts({
        {"2690/4.收盤價", "日_收盤價"},
        {"2691/1.開盤價", "前1_日__開盤價"},
        {"2699/6.漲跌", "前9_日__漲跌"},
    });
}

TEST_F(RenderTest, NamedVariableShowsItsNameWithAHash) {
    // The name is cut to twenty characters before the hash is added, so the longest text has
    // twenty-one.
    expect_texts({
        {"270abc", "abc#"},
        {"27012345678901234567890123", "12345678901234567890#"},
    });
}

TEST_F(RenderTest, ImportedShowsPositionTopicItemAndName) {
    // The position stands between the code and the first slash: 0 shows no prefix, a digit or a
    // name ending in # shows as it is, and a small letter becomes its variable. Each = in the
    // topic turns into a bar.
    expect_texts({
        {"2720/srv=topic/item/info", "引入資訊( srv|topic , item , info )"},
        {"2723/A=B=C/I/N", "引入資訊( 前3_A|B|C , I , N )"},
        {"272#fast/T/I/N", "引入資訊( 前fast#_T , I , N )"},
        {"272a/T/I/N", "引入資訊( 前Va_T , I , N )"},
    });
}

TEST_F(RenderTest, DrawnLineAndObvShowTheirBarPlace) {
    expect_texts({
        {"2730a", "技術線( Va )"},
        {"27301", "技術線( 1 )"},
        {"27312", "前1_技術線( 2 )"},
        {"273b3", "前Vb_技術線( 3 )"},
        {"273#1fast", "前fast#_技術線( 1 )"},
        {"2740D", "5分_OBV"},
        {"2741D", "前1_5分_OBV"},
        {"274#Dabc", "前abc#_5分_OBV"},
        {"2740A", "OBV"},
    });
}

TEST_F(RenderTest, PriceMarkerShowsItsStyleOnlyForADrawnLine) {
    // The digit after 275 is the line style, then come the draw flag, the price flag, the colour
    // and the price. Style 7 has no caption and its field disappears. In the last case style 3 is
    // dropped too, because the draw flag is 0.
    expect_texts({
        {"2750/1/1/255/9000", "標價線( 價位:9000 , 畫線 , 標價 , 實線 , 顏色:255 )"},
        {"2751/1/0/255/Va", "標價線( 價位:Va , 畫線 , 不標價 , 破折線 , 顏色:255 )"},
        {"2752/1/1/0/1", "標價線( 價位:1 , 畫線 , 標價 , 點線 , 顏色:0 )"},
        {"2753/1/1/0/1", "標價線( 價位:1 , 畫線 , 標價 , 破折-點線 , 顏色:0 )"},
        {"2754/1/1/0/1", "標價線( 價位:1 , 畫線 , 標價 , 破折-點-點線 , 顏色:0 )"},
        {"2755/1/1/0/1", "標價線( 價位:1 , 畫線 , 標價 , 透明線 , 顏色:0 )"},
        {"2756/1/1/0/1", "標價線( 價位:1 , 畫線 , 標價 , 內實線 , 顏色:0 )"},
        {"2757/1/1/0/1", "標價線( 價位:1 , 畫線 , 標價 , 顏色:0 )"},
        {"2753/0/0/255/9000", "標價線( 價位:9000 , 不畫線 , 不標價 , 顏色:255 )"},
    });
}

TEST_F(RenderTest, PositionChangeShowsKindCommandFileAndSound) {
    // The number before the dot selects the wording, and the name behind it is not used: 7 loses
    // the whole opening, so its text starts with the bare code 5. File and sound each have a flag
    // before their name, and a flag of 0 hides a name that is present. Missing mark and colour
    // parts leave empty fields.
    expect_texts({
        {"27612/1.多單建倉/全數/9000/▲/255/1/c:\\a.txt/1/ding.wav",
         "多單建倉( 代號12 , 全數口 , 價位:9000 , ▲ , 顏色:255 , c:\\a.txt , ding.wav )"},
        {"2763/6.空單平倉/2/Va/▼/0/0/c:\\a.txt/0/ding.wav",
         "空單平倉( 代號3 , 2口 , 價位:Va , ▼ , 顏色:0 , 不輸出命令檔 )"},
        {"2761/2.空單建倉/1/1/m/0/0//0/", "空單建倉( 代號1 , 1口 , 價位:1 , m , 顏色:0 , 不輸出命令檔 )"},
        {"2761/3.多單加碼/1/1/m/0/0//0/", "多單加碼( 代號1 , 1口 , 價位:1 , m , 顏色:0 , 不輸出命令檔 )"},
        {"2761/4.空單加碼/1/1/m/0/0//0/", "空單加碼( 代號1 , 1口 , 價位:1 , m , 顏色:0 , 不輸出命令檔 )"},
        {"2761/5.多單平倉/1/1/m/0/0//0/", "多單平倉( 代號1 , 1口 , 價位:1 , m , 顏色:0 , 不輸出命令檔 )"},
        {"2765/7.其他/2/100/m/0/0//1/s.wav", "5 , 2口 , 價位:100 , m , 顏色:0 , 不輸出命令檔 , s.wav )"},
        // Without its command-file and sound parts a change writes and plays nothing.
        {"2765/1.多單建倉/1/1/m/0/0//", "多單建倉( 代號5 , 1口 , 價位:1 , m , 顏色:0 , 不輸出命令檔 )"},
        {"2761/1.多單建倉/1/收盤價", "多單建倉( 代號1 , 1口 , 價位:收盤價 ,  , 顏色: , 不輸出命令檔 )"},
    });
    // A flag that is absent or empty counts as off, but one that holds a non-number fails, as does
    // a kind without a leading number.
    for (const char* token : {"276", "2765/x.多單建倉/1/1/m/0/0//0/", "2765/1.多單建倉/1/1/m/0/a//0/",
                              "2765/1.多單建倉/1/1/m/0/0//x"}) {
        EXPECT_EQ(failure_kind(token), ErrorKind::TypeMismatch) << token;
    }
}

TEST_F(RenderTest, BlocksProductsAndTextsWithoutArguments) {
    // Codes 278 and 280 ignore their payload. Code 281 shows its payload whole, without splitting
    // it at the slash.
    expect_texts({
        {"2775/多單處理", "處理5 { 多單處理"},
        {"278", "}"},
        {"278xyz", "}"},
        {"279TX  台指期", "目前商品 = TX  台指期"},
        {"271", "結算日"},
        {"280", "區間符合點距"},
        {"280abc", "區間符合點距"},
        {"281key/1", "共用資訊( key/1 )"},
    });
}

TEST_F(RenderTest, WavePointShowsPeriodWaveAndItem) {
    // The period letter comes last in the token but first in the text. An unknown letter loses its
    // caption and keeps the underscore.
    expect_texts({
        {"282H/2/Va/1.高點/D", "5分_前2波H( Va , 高點 )"},
        {"282L/3/10/2.低點/A", "日_前3波L( 10 , 低點 )"},
        {"282H/2/Va/1.高點/x", "_前2波H( Va , 高點 )"},
    });
}

// The runner and the evaluator read a value's variable as "V" and its letter; its text follows the
// palette's captions.
TEST_F(RenderTest, ActionValuesShowTheirVariablesByTheCurrentCaption) {
    // Button 100 stands for Va and button 325 for Vz, so the two captions below come from
    // different code ranges.
    captions.set_caption(100, utf8("量能"));
    captions.set_caption(325, utf8("top"));
    // Values, prices, quantities and positions are translated. A name field and free text keep a
    // literal Va, and neither "Vab" nor a lone "V" counts as a variable.
    expect_texts({
        {"2651/2/數值/Va/Vz/255/1", "顯示橫排資訊[ 技術1 , #2 , 名稱: 數值 , X軸: 量能 , top , 顏色: 255 , 最後 ]"},
        {"2651/2/Va/1/U@UVa/255/0", "顯示橫排資訊[ 技術1 , #2 , 名稱: Va , X軸: 1 , Va , 顏色: 255 ]"},
        {"2662/Va/高點下跌/Vz", "條件觸發[ 自量能根K線高點下跌top點 ]"},
        {"268TX  台指期/Va/0/Vz/0", "下單[ TX  台指期 , 操作價位:量能 , 最終部位:top ]"},
        {"2752/1/1/255/Va", "標價線( 價位:量能 , 畫線 , 標價 , 點線 , 顏色:255 )"},
        {"276Va/1.多單建倉/Vz/Va/◎/255/0//0/", "多單建倉( 代號量能 , top口 , 價位:量能 , ◎ , 顏色:255 , 不輸出命令檔 )"},
        {"282高點/Va/Vz/1.最高價/D", "5分_前量能波高點( top , 最高價 )"},
        {"282高點/Vab/V/1.最高價/D", "5分_前Vab波高點( V , 最高價 )"},
    });
}

TEST_F(RenderTest, VariablesShowTheirCurrentCaption) {
    expect_texts({{"300", "S1$"}, {"305", "S6$"}, {"309", "S10$"}, {"312", "Vm"}, {"318", "Vs"}, {"325", "Vz"}});
    // A new caption must touch its own button alone: 313 still shows its letter afterwards.
    captions.set_caption(312, QStringLiteral("fast"));
    expect_texts({{"312", "fast"}, {"313", "Vn"}});
}

TEST_F(RenderTest, StrategyParameterShowsNumberAndPrompt) {
    // One digit is the number, and the prompt is cut to ten characters. A bare 326 leaves both
    // fields empty and does not fail.
    expect_texts({
        {"3262123456789012345", "策略參數( 2 , 1234567890 )"},
        {"3261均線長度", "策略參數( 1 , 均線長度 )"},
        {"326", "策略參數(  ,  )"},
    });
}

TEST_F(RenderTest, CodesWithoutATextShowNothing) {
    // 310 and 311 lie in the gap between S10$ and Vm. The expected result is an empty text, not an
    // error.
    expect_texts({{"283", ""}, {"299x", ""}, {"310", ""}, {"311", ""}, {"327", ""}, {"999", ""}});
}

}  // namespace
}  // namespace kavo::testing
