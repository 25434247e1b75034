// Indicators, the flow series, Max, Min and Abs.

#include "render_fixture.h"

namespace kavo::testing {
namespace {

// Tokens here are read by position: three digits of code, one character of offset, one period
// letter, then fields of three characters. "0593D010" is code 059, offset 3 shown as 前3_, period D
// shown as 5分_, and field 010 shown as 10. Offset 0 adds nothing, and period A then adds nothing
// either. A field of 901 stays 901 here; a variable has to be written out as "Va ", and its
// padding is dropped.
TEST_F(RenderTest, IndicatorFieldsShowAsWholeNumbersAfterTheBarPrefix) {
    expect_texts({
        {"0590D010", "5分_均量( 10 )"},
        {"0593D010", "前3_5分_均量( 10 )"},
        {"0590A010", "均量( 10 )"},
        {"0590D10", "5分_均量( 10 )"},
        {"0590D901", "5分_均量( 901 )"},
        {"0590D009", "5分_均量( 9 )"},
        {"059aI010", "前Va_60分_均量( 10 )"},
        {"0750D006006009080", "5分_快速線位階( 6 , 6 , 9 , 80 )"},
        {"0610DVa 020", "5分_均線交叉( Va , 20 )"},
        // Fields past the end of the token show as nothing.
        {"0590D", "5分_均量(  )"},
        {"0750D006", "5分_快速線位階( 6 ,  ,  ,  )"},
    });
}

// Each token carries four filled fields, so an indicator that took one field too many would show
// it. "0720D010020030040" shows 10, 20 and 30 and leaves 040 out.
TEST_F(RenderTest, EveryIndicatorShowsItsLiteralAndAsManyFieldsAsItTakes) {
    expect_texts({
        {"0620D010020030040", "5分_成交量位階( 10 )"},
        {"0630D010020030040", "5分_當沖量位階( 10 )"},
        {"0640D010020030040", "5分_短線漲跌幅( 10 )"},
        {"0650D010020030040", "5分_股價位階( 10 )"},
        {"0660D010020030040", "5分_融資位階( 10 )"},
        {"0670D010020030040", "5分_融券位階( 10 )"},
        {"0680D010020030040", "5分_外資持股位階( 10 )"},
        {"0690D010020030040", "5分_KD_k( 10 )"},
        {"0700D010020030040", "5分_KD_d( 10 )"},
        {"0710D010020030040", "5分_KD交叉( 10 )"},
        {"0720D010020030040", "5分_MACD快速線( 10 , 20 , 30 )"},
        {"0730D010020030040", "5分_MACD慢速線( 10 , 20 , 30 )"},
        {"0740D012026009040", "5分_MACD交叉( 12 , 26 , 9 )"},
        {"0760D010020030040", "5分_MTM_mtm( 10 , 20 )"},
        {"0770D010020030040", "5分_MTM_avg( 10 , 20 )"},
        {"0780D010020030040", "5分_MTM交叉( 10 , 20 )"},
        {"0790D010020030040", "5分_mtm位階( 10 , 20 , 30 )"},
        {"0800D010020030040", "5分_RSI( 10 )"},
        {"0810D010020030040", "5分_wRSI( 10 )"},
        {"0820D010020030040", "5分_BIAS( 10 )"},
        {"0830D010020030040", "5分_PSY( 10 )"},
        {"0840D010020030040", "5分_DMI_+DI( 10 )"},
        {"0850D010020030040", "5分_DMI_-DI( 10 )"},
        {"0860D010020030040", "5分_DMI_ADX( 10 )"},
        {"0870D010020030040", "5分_+DI位階( 10 , 20 )"},
        {"0880D010020030040", "5分_-DI位階( 10 , 20 )"},
        {"0890D010020030040", "5分_CCI( 10 )"},
        {"0900D010020030040", "5分_CCI位階( 10 , 20 )"},
        {"0950D010020030040", "5分_BIAS位階( 10 , 20 )"},
    });
}

// The flag sits right after the last field the code takes, so its place moves with the number of
// fields: fourth after the period letter for 060, seventh for 061. Just "1" gives EMA; a missing
// flag or a "2" falls back to the plain average.
TEST_F(RenderTest, TheAverageFlagChoosesTheExponentialLiteral) {
    expect_texts({
        {"0600D0101", "5分_EMA( 10 )"},
        {"0600D010", "5分_均價( 10 )"},
        {"0600D0102", "5分_均價( 10 )"},
        {"0610D0100201", "5分_EMA交叉( 10 , 20 )"},
        {"0610D010020", "5分_均線交叉( 10 , 20 )"},
        // The flag counts whatever the fields hold.
        {"0600DVa 1", "5分_EMA( Va )"},
    });
}

// Names are handed out from left to right, the offset first, and only a "#" takes one. In
// "0870D014#  [b" the first field is a number, so b goes to the second field.
TEST_F(RenderTest, DeclaredOffsetAndFieldsTakeTheNamesInTheirOrder) {
    expect_texts({
        {"060#D#  1[low[len", "前low#_5分_EMA( len# )"},
        {"0870D#  #  [a[b", "5分_+DI位階( a# , b# )"},
        {"0870D014#  [b", "5分_+DI位階( 14 , b# )"},
        {"080#A014[low", "前low#_日_RSI( 14 )"},
        {"0800D#[mylen", "5分_RSI( mylen# )"},
        // A "#" field with no name to take shows the empty entry.
        {"0590D#  ", "5分_均量( # )"},
    });
}

// After a three-character count come two fields of four characters, wide enough for 0.02.
// "0930D0100.020.20" splits into 010, 0.02 and 0.20, and the last one loses its trailing zero. A
// "#" must therefore be padded to four characters here, not three.
TEST_F(RenderTest, SarShowsItsStepAndLimitAsDecimals) {
    expect_texts({
        {"0930D0100.020.20", "5分_SAR回補價( 10 , 0.02 , 0.2 )"},
        {"0940D010#   0.20[acc", "5分_SAR賣出價( 10 , acc# , 0.2 )"},
        {"0941D020#   #   [s[m", "前1_5分_SAR賣出價( 20 , s# , m# )"},
        {"0930D0100.02", "5分_SAR回補價( 10 , 0.02 ,  )"},
    });
}

// For these codes a "#" offset shows as V# and a "#" field as a bare #, even when the token does
// carry names after "[".
TEST_F(RenderTest, PlainMembersAndFlowSeriesIgnoreNames) {
    expect_texts({
        {"0640D#", "5分_短線漲跌幅( # )"},
        {"0642D010", "前2_5分_短線漲跌幅( 10 )"},
        {"066#D010[x", "前V#_5分_融資位階( 10 )"},
        {"0680D#  [x", "5分_外資持股位階( # )"},
        {"091#D", "前V#_5分_進出貨增減幅"},
        {"0910D", "5分_進出貨增減幅"},
        {"0920A", "進出貨位階"},
        {"0923B010", "前3_週_進出貨位階"},
    });
}

TEST_F(RenderTest, IndicatorVariablesShowAsStoredWhateverTheirCaption) {
    captions.set_caption(100, QStringLiteral("fast"));
    expect_texts({{"0590DVa", "5分_均量( Va )"}, {"0610DVa Vb ", "5分_均線交叉( Va , Vb )"}});
}

// Slots are two digits wide and count from 00 for Va, so 25 is Vz. A "##" slot takes the next name
// after the "[", and there each name ends with its own "#".
TEST_F(RenderTest, MaxAndMinShowTheCaptionsOfTheirSlotsAndTheNames) {
    expect_texts({
        {"096000125", "Max( Va , Vb , Vz )"},
        {"0961112", "Max( Vl , Vm )"},
        {"09700##[top#", "Min( Va , top# )"},
        {"097##01##[lo#hi#", "Min( lo# , Vb , hi# )"},
        {"09626[x#", "Max( x# )"},
        {"097", "Min(  )"},
        // An odd last character is a slot of its own.
        {"096011", "Max( Vb , Vb )"},
    });
    // Slot 00 is renamed through number 100 but slot 25 through 325, not 125.
    captions.set_caption(100, utf8("close"));
    captions.set_caption(325, utf8("top"));
    expect_texts({{"096000125", "Max( close , Vb , top )"}});
    // No variable lies before Va.
    EXPECT_EQ(failure_kind("096-1"), ErrorKind::Subscript);
}

// Abs takes a three-digit variable number from 100 for Va to 125 for Vz. An argument with "#" is a
// name and keeps its leading space.
TEST_F(RenderTest, AbsShowsTheVariablesCaptionOrTheNameAsStored) {
    expect_texts({
        {"098100", "Abs( Va )"},
        {"098112", "Abs( Vm )"},
        {"098125", "Abs( Vz )"},
        {"098top#", "Abs( top# )"},
        {"098 top #", "Abs(  top # )"},
    });
    // The token says 112 for Vm, while the palette holds its caption under 312.
    captions.set_caption(312, utf8("slow"));
    expect_texts({{"098112", "Abs( slow )"}});
    EXPECT_EQ(failure_kind("098126"), ErrorKind::Subscript);
    // A lone "1" is read as the number 1, which lies below 100; it is not padded out to a
    // variable.
    EXPECT_EQ(failure_kind("0981"), ErrorKind::Subscript);
}

// A field that is no number shows as stored instead of failing, as with "abcd". One that converts
// is written back as a number: "-01" becomes -1 and the decimal field "1e30" becomes 1E+30.
TEST_F(RenderTest, CodesOutsideTheFamiliesAndOddTokensShowWithoutFailing) {
    expect_texts({
        {"099", ""},
        {"0990D", ""},
        {"0590D9e9", "5分_均量( 9e9 )"},
        {"0590D-01", "5分_均量( -1 )"},
        {"0930D010abcd1e30", "5分_SAR回補價( 10 , abcd , 1E+30 )"},
    });
}

}  // namespace
}  // namespace kavo::testing
