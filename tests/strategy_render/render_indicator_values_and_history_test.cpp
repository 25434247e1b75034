// Cross states and indicator values, the position signal, system parameters, history values,
// Debug, the command file and the array mean.

#include "render_fixture.h"

namespace kavo::testing {
namespace {

// Where there are several fields, each is three characters wide: "010020" is 10 and 20, and "Va "
// loses its padding. Leading zeros are not shown.
TEST_F(RenderTest, IndicatorsShowTheirPrefixNameAndFields) {
    expect_texts({
        {"2460D010020", "5分_均線交叉狀態( 10 , 20 )"},
        {"2490DVa 010", "5分_MTM交叉狀態( Va , 10 )"},
        {"2482F006006009", "前2_15分_MACD交叉狀態( 6 , 6 , 9 )"},
        {"2530D006006009", "5分_MACD差柱( 6 , 6 , 9 )"},
        {"2470D9", "5分_KD交叉狀態( 9 )"},
        {"2520A10", "KD_J( 10 )"},
        {"2623EVa", "前3_10分_DMI_ADXR( Va )"},
        {"246aA010020", "前Va_日_均線交叉狀態( 10 , 20 )"},
    });
}

// A variable is stored here as "Va", so 901 must not turn into one as it does in an array cell.
// Blanks may pad a number on either side: " 7 " and " 12" give 7 and 12.
TEST_F(RenderTest, IndicatorFieldsShowVariablesAsLettersAndNumbersAsNumbers) {
    expect_texts({
        // 901 is a number here: these fields hold their variables as letters.
        {"2460D901020", "5分_均線交叉狀態( 901 , 20 )"},
        {"2480D006901Vz ", "5分_MACD交叉狀態( 6 , 901 , Vz )"},
        {"2490D 7  12", "5分_MTM交叉狀態( 7 , 12 )"},
        // A short token gives empty fields.
        {"2460D010", "5分_均線交叉狀態( 10 ,  )"},
    });
}

// Names follow the fields, each after a "[". A "#" offset takes the first name, then each "#"
// field takes the next, and a literal field uses none up: "#  010#  " with p and q gives p#, 10,
// q#. Changing that order would attach names to the wrong fields.
TEST_F(RenderTest, IndicatorsTakeDeclaredNamesInFieldOrder) {
    expect_texts({
        {"246#D#  020[abc[def", "前abc#_5分_均線交叉狀態( def# , 20 )"},
        {"2460D#  Va [abc", "5分_均線交叉狀態( abc# , Va )"},
        {"2460D010#  [abc", "5分_均線交叉狀態( 10 , abc# )"},
        {"2480D#  010#  [p[q", "5分_MACD交叉狀態( p# , 10 , q# )"},
        {"253#A#  #  #  [b[x[y[z", "前b#_日_MACD差柱( x# , y# , z# )"},
        // An unpadded last field ends where the name list begins.
        {"247#D9[abc", "前abc#_5分_KD交叉狀態( 9 )"},
        {"262#DVa[abc", "前abc#_5分_DMI_ADXR( Va )"},
        {"262#D014[abc", "前abc#_5分_DMI_ADXR( 14 )"},
        {"262#D#  [abc[len", "前abc#_5分_DMI_ADXR( len# )"},
        // A declared offset without its name list has no name to show.
        {"246#D010020", "前#_5分_均線交叉狀態( 10 , 20 )"},
    });
}

// The length fills characters 6 to 8 and the flag is character 9. A missing flag, "0" and "2" all
// mean the plain average.
TEST_F(RenderTest, AverageStepIsExponentialOnlyForAOneAtCharacterNine) {
    expect_texts({
        {"2510D0101", "5分_EMA步差( 10 )"},
        {"2510D010", "5分_均線步差( 10 )"},
        {"2510D0100", "5分_均線步差( 10 )"},
        {"2510D0102", "5分_均線步差( 10 )"},
        {"251#DVa 1[abc", "前abc#_5分_EMA步差( Va )"},
    });
}

// The number and dot before the signal's name are dropped. 口 follows the quantity unless it is 全數,
// and even an empty token renders, with its unit left standing.
TEST_F(RenderTest, SignalShowsTheSignalQuantityAndPrice) {
    expect_texts({
        {"2501.多單建倉/1/4500", "操作訊號( 多單建倉 , 1口 , 4500 )"},
        {"2502.空單建倉/Va/Vb", "操作訊號( 空單建倉 , Va口 , Vb )"},
        {"2503.多單平倉/全數/Va", "操作訊號( 多單平倉 , 全數 , Va )"},
        {"2504.空單平倉/n#/p#", "操作訊號( 空單平倉 , n#口 , p# )"},
        {"250", "操作訊號(  , 口 ,  )"},
    });
    // A renamed variable shows its new name.
    captions.set_caption(101, utf8("lots"));
    // Here variables are stored without "&" and still follow their captions; the unit is added
    // after the caption, giving "lots口".
    captions.set_caption(100, utf8("price"));
    expect_texts({{"2502.空單建倉/Vb/Va", "操作訊號( 空單建倉 , lots口 , price )"},
                  {"2503.多單平倉/全數/Va", "操作訊號( 多單平倉 , 全數 , price )"}});
}

// The parameter number is at most two characters, so "129" shows 12. Code 255 has no fields and
// ignores trailing text.
TEST_F(RenderTest, SystemParameterAndInitialBar) {
    expect_texts({
        {"2543", "系統參數( 3 )"},
        {"25412", "系統參數( 12 )"},
        {"254129", "系統參數( 12 )"},
        {"255", "初始K線"},
        {"255xyz", "初始K線"},
    });
}

// The entries are split at "/", and the item loses its number and dot. Bar 0 with period "A" shows
// no prefix at all.
TEST_F(RenderTest, HistoryQuoteShowsBarPeriodTimeAndItem) {
    expect_texts({
        {"2560/D/850/4.收盤價", "5分_850_收盤價"},
        {"2562/F/1030/1.開盤價", "前2_15分_1030_開盤價"},
        {"2560/A/900/5.成交量", "900_成交量"},
        // This code carries no name for a declared offset.
        {"256#/D/850/6.漲跌", "前V#_5分_850_漲跌"},
    });
}

// The declared name is again held to 20 characters, so 25 letters lose their last five.
TEST_F(RenderTest, TurningPointShowsItsBarPrefix) {
    expect_texts({
        {"2570D", "5分_迴峰羅盤一號"},
        {"2571D", "前1_5分_迴峰羅盤一號"},
        {"257#Dabc", "前abc#_5分_迴峰羅盤一號"},
        {"257#Dabcdefghijklmnopqrstuvwxy", "前abcdefghijklmnopqrst#_5分_迴峰羅盤一號"},
    });
}

// The "&" marks a picked variable, and the "#" is added by looking the name up in the declared
// set. "&Vaa" is found there and so is not mistaken for Va, while "abc" without the mark stays
// plain text even though it is declared.
TEST_F(RenderTest, DebugMarksOnlyDeclaredNamesWithAHash) {
    declared = {QStringLiteral("abc"), QStringLiteral("Vaa")};
    expect_texts({
        {"258收盤/&Va", "Debug( 收盤 , Va )"},
        {"258x/&S1$", "Debug( x , S1$ )"},
        {"258x/&S10$", "Debug( x , S10$ )"},
        {"258x/&abc", "Debug( x , abc# )"},
        {"258x/&Vaa", "Debug( x , Vaa# )"},
        {"258x/45", "Debug( x , 45 )"},
        {"258x/abc", "Debug( x , abc )"},
        // Ten characters after the "&".
        {"258x/&12345678901", "Debug( x , 1234567890 )"},
    });
    // A renamed variable shows by its caption, stored by its letter or by the caption it was
    // picked by; typed, its letter stays.
    captions.set_caption(100, QStringLiteral("fast"));
    // "fast" is not in the declared set, so it gets no "#".
    EXPECT_EQ(text("258x/&fast"), utf8("Debug( x , fast )"));
    EXPECT_EQ(text("258x/&Va"), utf8("Debug( x , fast )"));
    EXPECT_EQ(text("258x/Va"), utf8("Debug( x , Va )"));
}

// What precedes the first "z" is the command text and the rest is the path; later ones stay in the
// path, as in "zz.txt". A final 單 is removed from the path and shown as 單次, otherwise 不限 appears.
TEST_F(RenderTest, CommandFileSplitsAtTheFirstLowerCaseZ) {
    expect_texts({
        {"259[hh]:[nn]□[Va][Enter]zc:\\cmd.txt單", "輸出命令檔( c:\\cmd.txt , [hh]:[nn]□[Va][Enter] , 單次 )"},
        {"259[hh]:[nn]□[Va][Enter]zc:\\cmd.txt", "輸出命令檔( c:\\cmd.txt , [hh]:[nn]□[Va][Enter] , 不限 )"},
        {"259[Va]zc:\\單", "輸出命令檔( c:\\ , [Va] , 單次 )"},
        {"259[Va]zc:\\zz.txt", "輸出命令檔( c:\\zz.txt , [Va] , 不限 )"},
        {"259[Z]Zzd.txt", "輸出命令檔( d.txt , [Z]Z , 不限 )"},
    });
    // A capital "Z" does not separate, so neither token has a path and both are refused.
    EXPECT_EQ(failure_kind("259[Va]Zc:\\cmd.txt"), ErrorKind::InvalidArgument);
    EXPECT_EQ(failure_kind("259"), ErrorKind::InvalidArgument);
}

// The first character sets how the offset is read: 前 takes one character after it, "V" takes its
// letter, and "_" takes a name up to "#". "前12Va" therefore splits into 前1 and "2Va". Without a
// "#" the name takes the rest and the variable is empty.
TEST_F(RenderTest, HistoryVariableShowsBarsBackAndVariable) {
    expect_texts({
        {"260前3Va", "前3K線_Va"},
        {"260VbS1$", "前VbK線_S1$"},
        {"260_n#x#", "前_n#K線_x#"},
        {"260前12Va", "前1K線_2Va"},
        {"260前9S10$", "前9K線_S10$"},
        {"260_n", "前_nK線_"},
    });
}

// Two digits of array, three each for the first and last cell, then the parameter: "0100125010" is
// array 1, cells 1 to 250, parameter 10. Variables are numbered from 901 in the cells and from
// 9999901 in the parameter.
TEST_F(RenderTest, ArrayMeanShowsArrayCellsAndParameter) {
    expect_texts({
        {"2610100125010", "陣列均值( 陣列1 , 1 ~ 250 , 參數 10 )"},
        {"26103901926" "9999902", "陣列均值( 陣列3 , Va ~ Vz , 參數 Vb )"},
        {"261100000009999926", "陣列均值( 陣列10 , 0 ~ 0 , 參數 Vz )"},
        {"261010012501.5", "陣列均值( 陣列1 , 1 ~ 250 , 參數 1.5 )"},
    });
    // Each part is spoiled in turn; the last token stops right after the cells, so its parameter
    // is empty and is not read as zero.
    for (const char* token :
         {"261", "261x1001250", "26101abc25010", "26101001xyz10", "26101001250abc", "26101001250"}) {
        EXPECT_EQ(failure_kind(token), ErrorKind::TypeMismatch) << token;
    }
}

}  // namespace
}  // namespace kavo::testing
