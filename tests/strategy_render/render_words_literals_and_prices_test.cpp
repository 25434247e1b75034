// Operators, keywords, Goto, Show, literals, Int, Round, Print and the price series.

#include "render_fixture.h"

namespace kavo::testing {
namespace {

// The first three characters pick the word and the rest is ignored, so "017xyz" still shows "If".
TEST_F(RenderTest, OperatorsAndKeywordsShowTheirWordWhateverFollows) {
    expect_texts({
        {"000", "+"},      {"001", "-"},     {"002", "*"},      {"003", "/"},   {"004", "\\"},  {"005", "Mod"},
        {"006", "("},      {"007", ")"},     {"008", "="},      {"009", ">"},   {"010", ">="},  {"011", "<"},
        {"012", "<="},     {"013", "<>"},    {"014", "And"},    {"015", "Or"},  {"016", "Not"}, {"017", "If"},
        {"018", "ElseIf"}, {"019", "Else"},  {"020", "End If"}, {"021", "Then"}, {"023", "Exit"}, {"026", "是"},
        {"027", "否"},     {"017xyz", "If"},
    });
}

// Blanks are dropped wherever they stand and the rest is read as a number, so "022 0100" gives
// 100. With nothing left, or with letters, there is no number to show and rendering fails.
TEST_F(RenderTest, GotoShowsTheLineNumberWithoutBlanksOrLeadingZeros) {
    expect_texts({{"022100", "Goto( 100 )"}, {"022 0100", "Goto( 100 )"}, {"022  30  ", "Goto( 30 )"}});
    EXPECT_EQ(failure_kind("022"), ErrorKind::TypeMismatch);
    EXPECT_EQ(failure_kind("022abc"), ErrorKind::TypeMismatch);
}

// After 024 come the place, the mark and the colour. X shows as above, just like U, and a missing
// mark falls back to ◎.
TEST_F(RenderTest, ShowNamesThePlaceAndTheMarkButNotTheColour) {
    expect_texts({
        {"024U◎0", "Show [ K線上方 , ◎ ]"},
        {"024D▲255", "Show [ K線下方 , ▲ ]"},
        {"024X★0", "Show [ K線上方 , ★ ]"},
        {"024D", "Show [ K線下方 , ◎ ]"},
    });
}

TEST_F(RenderTest, NumberLiteralsShowAsStoredUpToTwentyCharacters) {
    expect_texts({
        {"02512.50", "12.50"},
        {"025-3", "-3"},
        {"0251234567890123456789012", "12345678901234567890"},
        {"025", ""},
    });
}

// Numbers count from 100 for Va, so 111 is Vl and 113 is Vn. In 029 the decimals follow the
// number: "1123" is 112, Vm, and then 3. "###" in the number's place takes the name after "["
// instead.
TEST_F(RenderTest, IntAndRoundShowTheVariablesCaptionOrTheDeclaredName) {
    expect_texts({
        {"028100", "Int( Va )"},
        {"028111", "Int( Vl )"},
        {"028113", "Int( Vn )"},
        {"028abc#", "Int( abc# )"},
        {"0291002", "Round( Va , 2 )"},
        {"0291123", "Round( Vm , 3 )"},
        {"029###2[abc#", "Round( abc# , 2 )"},
    });
    // The caption replaces the name inside Int, while the bar prefix of 037 keeps Vb.
    captions.set_caption(101, QStringLiteral("slow"));
    expect_texts({{"028101", "Int( slow )"}, {"037bD", "前Vb_5分_成交量"}});
    // A number that names no palette button.
    EXPECT_EQ(failure_kind("028126"), ErrorKind::Subscript);
}

// Item 099 is 股票代號, 100 to 125 are Va to Vz, and string variables start at 314, so 323 is S10$.
TEST_F(RenderTest, PrintShowsItsTextAndTheChosenItem) {
    expect_texts({
        {"030099收盤價是", "Print( 收盤價是 , 股票代號 )"},
        {"030100abc", "Print( abc , Va )"},
        {"030112abc", "Print( abc , Vm )"},
        {"030125abc", "Print( abc , Vz )"},
        {"030314abc", "Print( abc , S1$ )"},
        {"030323abc", "Print( abc , S10$ )"},
    });
    EXPECT_EQ(text("030100" "12345678901234567890123456789012345678901234567890XYZ"),
              "Print( 12345678901234567890123456789012345678901234567890 , Va )");
    EXPECT_EQ(failure_kind("030abc"), ErrorKind::TypeMismatch);
    EXPECT_EQ(failure_kind("030200x"), ErrorKind::Subscript);
}

// After the series code come the bar offset and the period letter; an offset of # takes the name
// behind the period. Period A shows nothing at offset 0, but 日 once there is a prefix.
TEST_F(RenderTest, PriceSeriesShowTheBarPrefixAndTheirName) {
    expect_texts({
        {"0340D", "5分_收盤價"},
        {"0311I", "前1_60分_開盤價"},
        {"037bA", "前Vb_日_成交量"},
        {"0340A", "收盤價"},
        {"034#Dabc", "前abc#_5分_收盤價"},
        {"041#D", "前V#_5分_融資"},
        {"031", "前V__開盤價"},
        {"0320B", "週_最高價"},
        {"0330C", "月_最低價"},
        {"0350M", "300分_漲跌"},
        {"0360A", "漲跌幅"},
        {"0380D", "5分_成交金額"},
        {"0532D", "前2_5分_自營商買賣相抵"},
        {"0550A", "漲停板"},
        {"0560A", "跌停板"},
        {"0570A", "漲停未鎖"},
        {"0580A", "漲停未鎖"},
    });
}

TEST_F(RenderTest, InstitutionalRangeShowsTheInvestorAndTheDays) {
    expect_texts({
        {"054外資10", "法人區間買賣( 外資 , 10 )"},
        {"054投信Vc", "法人區間買賣( 投信 , Vc )"},
    });
}

}  // namespace
}  // namespace kavo::testing
