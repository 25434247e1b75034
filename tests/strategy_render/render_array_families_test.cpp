// Rnd and the built-ins over the strategy arrays: load, cell, sort, arithmetic, sum, shift, rank,
// fill, cross and divergence.

#include "render_fixture.h"

#include <string>

namespace kavo::testing {
namespace {

TEST_F(RenderTest, RndIgnoresWhateverFollows) { expect_texts({{"189", "Rnd"}, {"189abc[x", "Rnd"}}); }

TEST_F(RenderTest, ArrayCellShowsTheArrayAndTheCellOrItsVariable) {
    // Two digits name the array and the rest is the cell, so "19110250" is cell 250 of array 10.
    // Cells 901 to 926 stand for Va to Vz.
    expect_texts({
        {"191035", "陣列3值( 5 )"},
        {"19103901", "陣列3值( Va )"},
        {"19110250", "陣列10值( 250 )"},
        {"19101926", "陣列1值( Vz )"},
        {"19101900", "陣列1值( 900 )"},  // 900 is a number: the variables start at 901
    });
    // Variables in array fields are named by their letters, whatever the palette calls them.
    captions.set_caption(100, QStringLiteral("fast"));
    expect_texts({{"19103901", "陣列3值( Va )"}, {"19301001250/N9999901", "陣列運算( 陣列1 , 1 ~ 250 , / , Va )"}});
    // In turn: no payload, no cell, an array that is no number, a cell that is no number.
    for (const char* token : {"191", "19103", "191xx5", "19103ab"}) {
        EXPECT_EQ(failure_kind(token), ErrorKind::TypeMismatch) << token;
    }
}

TEST_F(RenderTest, ArraySortShowsItsRangeOrderAndRelativePositions) {
    // Here the range comes before the array, unlike the other range statements: "19200125001D2"
    // reads as 001, 250, array 01, descending, positions into array 2. D alone means descending; a
    // missing or unknown letter sorts ascending.
    expect_texts({
        {"19200125001D2", "陣列排序( 陣列1 , 1 ~ 250 , 遞減 , 相對位置 -> 陣列2 )"},
        {"19200125001A", "陣列排序( 陣列1 , 1 ~ 250 , 遞增 )"},
        {"19290125003A", "陣列排序( 陣列3 , Va ~ 250 , 遞增 )"},
        {"19200125001A10", "陣列排序( 陣列1 , 1 ~ 250 , 遞增 , 相對位置 -> 陣列10 )"},
        {"19200125001D", "陣列排序( 陣列1 , 1 ~ 250 , 遞減 )"},
        {"19200125001X", "陣列排序( 陣列1 , 1 ~ 250 , 遞增 )"},
        {"19200125001", "陣列排序( 陣列1 , 1 ~ 250 , 遞增 )"},
        {"19200125001A  ", "陣列排序( 陣列1 , 1 ~ 250 , 遞增 )"},  // blanks: no output array
    });
    // The output array may be missing or blank, but if it is there it has to be a number. The
    // source array cannot be left out, as the next token shows.
    EXPECT_EQ(failure_kind("19200125001D2x"), ErrorKind::TypeMismatch);
    EXPECT_EQ(failure_kind("192001250"), ErrorKind::TypeMismatch);
}

TEST_F(RenderTest, ArrayArithmeticShowsANumberInShortFormOrAnArray) {
    // Behind the range stand the operator, a letter for the operand's type, and the operand. N
    // means a number, and the other letters used here, A and X, mean an array. Numbers are
    // rewritten with at most six decimals, so 2.50 becomes 2.5 and 1.2345678 becomes 1.234568.
    // 9999902 is Vb.
    expect_texts({
        {"19301001250*N1.5", "陣列運算( 陣列1 , 1 ~ 250 , * , 1.5 )"},
        {"19301001250+A2", "陣列運算( 陣列1 , 1 ~ 250 , + , 陣列2 )"},
        {"19301901250/N9999902", "陣列運算( 陣列1 , Va ~ 250 , / , Vb )"},
        {"19301001250-N0.5", "陣列運算( 陣列1 , 1 ~ 250 , - , 0.5 )"},
        {"19301001250+N2.50", "陣列運算( 陣列1 , 1 ~ 250 , + , 2.5 )"},
        {"19301001250+N1.2345678", "陣列運算( 陣列1 , 1 ~ 250 , + , 1.234568 )"},
        {"19310001010*X03", "陣列運算( 陣列10 , 1 ~ 10 , * , 陣列3 )"},
    });
    // An operand is required after either letter and must be numeric after N. The last token ends
    // within the range, before any operator.
    for (const char* token : {"19301001250*N", "19301001250+A", "19301001250+Nabc", "193010012"}) {
        EXPECT_EQ(failure_kind(token), ErrorKind::TypeMismatch) << token;
    }
}

TEST_F(RenderTest, ArraySumAndRankShowTheirRange) {
    expect_texts({
        {"19401001010", "陣列區間加總( 陣列1 , 1 ~ 10 )"},
        {"19605901926", "陣列位階( 陣列5 , Va ~ Vz )"},
    });
    // This token stops after the start of the range; the next one has letters in place of the
    // array number.
    EXPECT_EQ(failure_kind("19401001"), ErrorKind::TypeMismatch);
    EXPECT_EQ(failure_kind("196aa001010"), ErrorKind::TypeMismatch);
}

TEST_F(RenderTest, ArrayShiftShowsItsFillValueAsStored) {
    // The fields are array, direction, a three-digit distance, then the fill value:
    // "19502L9029999901" is array 2, left, 902 for Vb and 9999901 for Va. Unlike the number in
    // array arithmetic, 1.50 keeps its final zero. A direction other than R reads as left.
    expect_texts({
        {"19501R0010", "陣列平移( 陣列1 , 向右位移 1 , 空位補 0 )"},
        {"19502L9029999901", "陣列平移( 陣列2 , 向左位移 Vb , 空位補 Va )"},
        {"19501R0011.50", "陣列平移( 陣列1 , 向右位移 1 , 空位補 1.50 )"},
        {"19501X005-3", "陣列平移( 陣列1 , 向左位移 5 , 空位補 -3 )"},
    });
    // Showing the fill as stored does not excuse it from the number check, and it may not be
    // missing.
    EXPECT_EQ(failure_kind("19501R001abc"), ErrorKind::TypeMismatch);
    EXPECT_EQ(failure_kind("19501R001"), ErrorKind::TypeMismatch);
}

TEST_F(RenderTest, ArrayFillShowsItsValueInShortForm) {
    // The fixed width of the range is what separates it from the value: "1970100125012" ends its
    // range at 250 and fills in 12. Here 1.50 is shortened to 1.5, which an array shift would not
    // do.
    expect_texts({
        {"197010012501.5", "陣列填值( 陣列1 , 1 ~ 250 , 填入 1.5 )"},
        {"197010012501.50", "陣列填值( 陣列1 , 1 ~ 250 , 填入 1.5 )"},
        {"1970100125012", "陣列填值( 陣列1 , 1 ~ 250 , 填入 12 )"},
        {"197010012509999926", "陣列填值( 陣列1 , 1 ~ 250 , 填入 Vz )"},
    });
    EXPECT_EQ(failure_kind("19701001250"), ErrorKind::TypeMismatch);
}

TEST_F(RenderTest, ArrayCrossAndDivergenceShowTheirFourCharacterFields) {
    // After two arrays of two digits, each field is four characters wide and may have blanks on
    // either side of its number, so " 901" is Va. Divergence stores start, end, high, low, none
    // and step; the step comes last in the token but directly after the range in the text.
    expect_texts({
        {"1980102   1  -1   2  -2", "陣列交叉( 陣列1 , 陣列2 , 黃金=1 , 死亡=-1 , A>B=2 , A<B=-2 )"},
        {"1980310 901  -1   0 926", "陣列交叉( 陣列3 , 陣列10 , 黃金=Va , 死亡=-1 , A>B=0 , A<B=Vz )"},
        {"1990102   1 250   1  -1   0   5", "陣列背離( 陣列1 , 陣列2 , 計算區間=1 ~ 250 , 級距=5 , 高檔=1 , 低檔=-1 , 未背離=0 )"},
        {"1990102 1   901 1   -1  0     5 ", "陣列背離( 陣列1 , 陣列2 , 計算區間=1 ~ Va , 級距=5 , 高檔=1 , 低檔=-1 , 未背離=0 )"},
    });
    // Each of these two tokens lacks its final field; a short token fails and is not filled up
    // with blanks.
    EXPECT_EQ(failure_kind("1980102   1  -1   2"), ErrorKind::TypeMismatch);
    EXPECT_EQ(failure_kind("1990102   1 250   1  -1   0"), ErrorKind::TypeMismatch);
}

// "1900", the period letter, the kind field padded to its 20 characters, then the outputs.
std::string load_token(const char* period, const char* kind, const char* outputs) {
    // The padding is applied to the QString, before the conversion to UTF-8, so a Chinese
    // character counts as one of the twenty. leftJustified does not cut a longer kind, which would
    // push the outputs to the right.
    return (QStringLiteral("1900") + utf8(period) + utf8(kind).leftJustified(20) + utf8(outputs)).toUtf8().toStdString();
}

TEST_F(RenderTest, LoadArrayShowsThePeriodTheSeriesAndWhereEachOutputGoes) {
    struct Case {
        std::string token;
        const char* text;
    };
    // The kind field starts with two digits for the series, then its three-digit lengths, then the
    // name. "22009KD" is series 22, length 9, name KD. A first length of 000 drops the brackets,
    // yet MACD still lists its other two. Series 35 shows no period. Names are cut to ten
    // characters. Outputs are two digits each, and 00 or a missing later output shows as 不輸出.
    const std::vector<Case> cases = {
        {load_token("D", "03收盤價", "01"), "載入陣列[ 5分_收盤價 , 收盤價 -> 陣列1 ]"},
        {load_token("D", "22009KD", "010203"), "載入陣列[ 5分_KD( 9 ) , K值 -> 陣列1 , D值 -> 陣列2 , J值 -> 陣列3 ]"},
        {load_token("I", "23012026009MACD", "0400"), "載入陣列[ 60分_MACD( 12 , 26 , 9 ) , DIF -> 陣列4 , Macd -> 不輸出 ]"},
        {load_token("D", "35Va", "05"), "載入陣列[ Va , Va -> 陣列5 ]"},
        {load_token("A", "35fast#", "10"), "載入陣列[ fast# , fast# -> 陣列10 ]"},
        {load_token("D", "20000均量", "01"), "載入陣列[ 5分_均量 , 均量 -> 陣列1 ]"},
        {load_token("D", "23000026009MACD", "0102"), "載入陣列[ 5分_MACD , 26 , 9 , DIF -> 陣列1 , Macd -> 陣列2 ]"},
        {load_token("D", "24010005MTM", "0102"), "載入陣列[ 5分_MTM( 10 , 5 ) , MTM -> 陣列1 , avg -> 陣列2 ]"},
        {load_token("D", "29014DMI", "010203"), "載入陣列[ 5分_DMI( 14 ) , +DI -> 陣列1 , -DI -> 陣列2 , ADX -> 陣列3 ]"},
        {load_token("D", "33020保歷加通道", "0910"), "載入陣列[ 5分_保歷加通道( 20 ) , 上限 -> 陣列9 , 下限 -> 陣列10 ]"},
        {load_token("D", "25006RSI", "01"), "載入陣列[ 5分_RSI( 6 ) , RSI -> 陣列1 ]"},
        {load_token("D", "34大單買賣超", "02"), "載入陣列[ 5分_大單買賣超 , 大單買賣超 -> 陣列2 ]"},
        {load_token("A", "03收盤價", "00"), "載入陣列[ 日_收盤價 , 收盤價 -> 不輸出 ]"},
        {load_token("Z", "03收盤價", "01"), "載入陣列[ _收盤價 , 收盤價 -> 陣列1 ]"},
        {load_token("D", "22009KD", "01"), "載入陣列[ 5分_KD( 9 ) , K值 -> 陣列1 , D值 -> 不輸出 , J值 -> 不輸出 ]"},
        {load_token("D", "03abcdefghijkl", "01"), "載入陣列[ 5分_abcdefghij , abcdefghij -> 陣列1 ]"},
        // A kind past the dialog's takes no parameter, as the evaluator reads it.
        {load_token("D", "36012量", "01"), "載入陣列[ 5分_012量 , 012量 -> 陣列1 ]"},
        {load_token("D", "  03收盤價", "01"), "載入陣列[ 5分_收盤價 , 收盤價 -> 陣列1 ]"},
        // The offset slot is never shown.
        {"1905D03收盤價               01", "載入陣列[ 5分_收盤價 , 收盤價 -> 陣列1 ]"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.token.c_str()), utf8(c.text)) << "token " << c.token;

    // In the last token the series digits and nineteen letters make twenty-one characters. The
    // field takes twenty, and the leftover "s" is read as the first output.
    const std::vector<std::string> failing = {
        "1900D03收盤價",                          // ends before the outputs
        load_token("D", "xx收盤價", "01"),         // the kind
        load_token("D", "22abcKD", "01"),          // a length
        load_token("D", "22009KD", "01x1"),        // a further output present but no number
        load_token("D", "03收盤價", "  "),          // the first output
        "1900D35abcdefghijklmnopqrs",             // a long name runs into the outputs
    };
    for (const std::string& token : failing) {
        EXPECT_EQ(failure_kind(token.c_str()), ErrorKind::TypeMismatch) << token;
    }
}

TEST_F(RenderTest, LoadArrayShowsAVariablesHistoryByItsCaption) {
    // Button 102 belongs to Vc. Vz has no new caption and so shows its letter.
    captions.set_caption(102, QStringLiteral("量能"));
    // The caption appears twice in the text, as the series and as the name of its output, and both
    // must follow the palette.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {load_token("D", "35Vc", "01"), "載入陣列[ 量能 , 量能 -> 陣列1 ]"},
        {load_token("D", "35Vz", "02"), "載入陣列[ Vz , Vz -> 陣列2 ]"},
        // Only a variable's letter is its button; other names and other series show as stored.
        {load_token("D", "35Vcd", "01"), "載入陣列[ Vcd , Vcd -> 陣列1 ]"},
        {load_token("D", "35Vc#", "01"), "載入陣列[ Vc# , Vc# -> 陣列1 ]"},
        {load_token("D", "03Vc", "01"), "載入陣列[ 5分_Vc , Vc -> 陣列1 ]"},
    };
    for (const auto& [token, shown] : cases) EXPECT_EQ(text(token.c_str()), utf8(shown)) << "token " << token;
}

}  // namespace
}  // namespace kavo::testing
