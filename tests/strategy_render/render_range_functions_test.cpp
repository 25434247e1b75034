// Range lows and highs, bands, candle percentages, the concentration index, divergences, the
// fixed results of the last range function, the bar distance and the range sort.

#include "render_fixture.h"

namespace kavo::testing {
namespace {

// Same positions as the indicators: code, offset, period letter, three-character fields. The last
// field may be shorter, so "1500D22" and "1503I022" both show 22. The divergence codes 172 and 173
// take three fields, the others with a field take one.
TEST_F(RenderTest, RangeMembersShowTheBarPrefixAndTheirFields) {
    expect_texts({
        {"1500D22", "5分_區間最低價( 22 )"},
        {"1500A22", "區間最低價( 22 )"},
        {"1503I022", "前3_60分_區間最低價( 22 )"},
        {"150aI22", "前Va_60分_區間最低價( 22 )"},
        {"1511B010", "前1_週_區間最高價( 10 )"},
        {"1520D020", "5分_保歷加上限( 20 )"},
        {"1530A20", "保歷加下限( 20 )"},
        {"1540C20", "月_保歷加寬度( 20 )"},
        {"1570D5", "5分_區間最大量( 5 )"},
        {"1690A10", "區間震幅( 10 )"},
        {"1720D012026009", "5分_高檔指標背離( 12 , 26 , 9 )"},
        {"1730A012026009", "低檔指標背離( 12 , 26 , 9 )"},
        {"1750A020", "高檔均價背離( 20 )"},
        {"1760A020", "低檔均價背離( 20 )"},
        {"1850D014", "5分_W%R( 14 )"},
        {"1880A10", "區間最小量( 10 )"},
        {"1580A005", "區間最大當沖( 5 )"},
        {"1820A5", "區間最大進貨( 5 )"},
        {"1832D5", "前2_5分_區間最大出貨( 5 )"},
        // No field here is a variable code, and a field past the end shows nothing.
        {"1500D901", "5分_區間最低價( 901 )"},
        {"1500D", "5分_區間最低價(  )"},
    });
}

// The offset takes the first name when it is "#", and the fields share the rest in order. In
// "173#D#  026#  [a[b[c" a goes to the offset, b to the first field and c to the third, because
// 026 needs none.
TEST_F(RenderTest, BracketedMembersTakeDeclaredNamesInFieldOrder) {
    expect_texts({
        {"151#A#  [low[len", "前low#_日_區間最高價( len# )"},
        {"1510A#  [len", "區間最高價( len# )"},
        // A declared offset before a number or a variable: the field's three characters, then the name.
        {"151#D022[pos", "前pos#_5分_區間最高價( 22 )"},
        {"185#DVa [pos", "前pos#_5分_W%R( Va )"},
        {"173#D#  026#  [a[b[c", "前a#_5分_低檔指標背離( b# , 26 , c# )"},
        {"1720A#  #  009[fast[slow", "高檔指標背離( fast# , slow# , 9 )"},
        // Without "[" the names list is empty: the entry shows nothing.
        {"1510A#  ", "區間最高價( # )"},
    });
}

TEST_F(RenderTest, VariableReferencesInFieldsShowTheirLettersNotTheCaptions) {
    captions.set_caption(100, QStringLiteral("fast"));
    expect_texts({
        {"1500DVa ", "5分_區間最低價( Va )"},
        {"1720AVa Vb 009", "高檔指標背離( Va , Vb , 9 )"},
        {"1640Dab", "5分_K線距離(Va , Vb)"},
    });
}

// These codes never consult a name list, so a "#" offset shows as V# and a "#" field as #, even
// with "[abc" behind it.
TEST_F(RenderTest, MembersWithoutANameSourceShowTheOffsetAndHashAsStored) {
    expect_texts({
        {"158#D#  ", "前V#_5分_區間最大當沖( # )"},
        {"182#A#  [abc", "前V#_日_區間最大進貨( # )"},
        {"183#A7", "前V#_日_區間最大出貨( 7 )"},
        {"1590A", "加權漲跌點"},
        {"160#D", "前V#_5分_前波高點"},
        {"1611B", "前1_週_前波低點"},
        {"1740A", "作價警示"},
        {"1790D", "5分_當沖比"},
        {"184cA", "前Vc_日_天地訊"},
        {"1860A", "進出貨量"},
    });
}

// With no fields to hold, everything after the period letter is the offset's name, without a "[".
// It is cut at twenty characters, so the long one ends at t. The name is read only for a "#"
// offset.
TEST_F(RenderTest, TrailingMembersNameTheirOffsetFromCharacterSix) {
    expect_texts({
        {"1550A", "實體K線%"},
        {"155#Dabc", "前abc#_5分_實體K線%"},
        {"1700D", "5分_高檔量價背離"},
        {"171#Alow", "前low#_日_低檔量價背離"},
        {"1783A", "前3_日_跳空類型"},
        {"180#Aabcdefghijklmnopqrstuvw", "前abcdefghijklmnopqrst#_日_上影線%"},
        {"181zM", "前Vz_300分_下影線%"},
    });
}

TEST_F(RenderTest, ResultsOfTheLastRangeFunctionShowTheirLiteralWhateverFollows) {
    expect_texts({
        {"162", "篩選日"},
        {"163xyz", "符合條件K"},
        {"1651D22", "區間第二"},
        {"166", "區間第二日"},
        {"167#A[abc", "位階最大日"},
        {"168", "位階最小日"},
        {"177#D", "交叉類型"},
    });
}

// The sign of the number gives the side: -3 shows as 上3檔, 5 as 下5檔 and 0 as 平盤. The level is a
// whole number, so -0.5 ends up as 平盤. The offset and period are skipped, as "1563D-3" shows.
TEST_F(RenderTest, ConcentrationNamesThePriceLevelWithoutABarPrefix) {
    expect_texts({
        {"1560A-3", "上3檔_成交集中指數"},
        {"1560A-10", "上10檔_成交集中指數"},
        {"1560A5", "下5檔_成交集中指數"},
        {"1560A10", "下10檔_成交集中指數"},
        {"1560A0", "平盤_成交集中指數"},
        {"1560A 2 ", "下2檔_成交集中指數"},
        {"1563D-3", "上3檔_成交集中指數"},
        {"1560A-0.5", "平盤_成交集中指數"},
    });
    EXPECT_EQ(failure_kind("1560Aab"), ErrorKind::TypeMismatch);
    // An absent level is not taken as 0; it fails like letters do.
    EXPECT_EQ(failure_kind("1560A"), ErrorKind::TypeMismatch);
}

// Each variable is a single letter to which the "V" is added, so a token without letters still
// shows two bare V.
TEST_F(RenderTest, BarDistanceShowsTheTwoVariablesByLetter) {
    expect_texts({
        {"1640Dab", "5分_K線距離(Va , Vb)"},
        {"1640Ayz", "K線距離(Vy , Vz)"},
        {"1640A", "K線距離(V , V)"},
    });
}

// The literals are split at the field borders: name and bar count of six characters each,
// operator, six-character value, joiner, operator, six-character value, order and places.
// Operators 1 to 6 are >=, >, =, <=, < and <>, while 0 and 7 show none. Joiner 0 is And, and the
// others here give Or. Order 0 is 遞增, anything else or nothing 遞減. A blank second value drops the
// second condition together with its joiner.
TEST_F(RenderTest, RangeSortShowsItsConditionsOrderAndPlaces) {
    expect_texts({
        {"1870A" "收盤價   " "20    " "1" "100   " "0" "5" "200   " "0" "5     ",
         "區間條件排序( 收盤價 , 20 , >= 100 And < 200 , 遞增 , 5 )"},
        {"1870A" "收盤價   " "20    " "1" "100   " "0" "1" "      " "0" "5",
         "區間條件排序( 收盤價 , 20 , >= 100 , 遞增 , 5 )"},
        {"1870D" "成交量   " "  10  " "6" "5     " "1" "7" "  3   " "1" "   10 ",
         "5分_區間條件排序( 成交量 , 10 , <> 5 Or 3 , 遞減 , 10 )"},
        {"1872A" "收盤價   " "5     " "3" "1     " "0" "4" "9     " "X" "3",
         "前2_日_區間條件排序( 收盤價 , 5 , = 1 And <= 9 , 遞減 , 3 )"},
        {"1870A" "收盤價   " "5     " "2" "1     " "9" "2" "9     " "0" "3",
         "區間條件排序( 收盤價 , 5 , > 1 Or > 9 , 遞增 , 3 )"},
        // A token cut short after the first condition.
        {"1870A" "收盤價   " "20    " "0" "100", "區間條件排序( 收盤價 , 20 , 100 , 遞減 ,  )"},
    });
}

}  // namespace
}  // namespace kavo::testing
