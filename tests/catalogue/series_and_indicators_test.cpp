/*
 * Tests the tokens and texts that the bar series, extremes, stop-and-reverse and indicator
 * functions compose from scripted dialog answers, and the messages for answers they refuse. The
 * helpers turn positions, periods and parameters into dialog answers, and the tables go through
 * run_cases with a line that declares five names. A token starts with its three-digit code; the
 * layout after it differs between functions, and the tables pin it down. One test works on the
 * fixture itself to see which series offer the declared names.
 */
#include "catalogue_fixture.h"
#include "strategy/program/function_codes.h"

namespace kavo::testing_catalogue {
namespace {

// An empty period leaves the dialog's preset, which shows as D in 0340D and as A in 092aA.
Acts series(const QString& position, const QString& period = {}) {
    return all_of({pick("Cb1", position), period.isEmpty() ? Acts([](DialogModel&) {}) : pick("Cb2", period)});
}
// An empty params list keeps the presets, 10 for code 059 and 9 for code 069, while an empty
// string in it clears the field. Only the cases that tick the EMA box pass ema.
IndicatorAnswers at(QString position, QString period, std::vector<std::optional<QString>> params, bool ema = false) {
    return {std::move(position), std::move(period), std::move(params), ema};
}
// Reads params by index, so it must hold three entries, in the order of the fields. They are
// strings, which lets a case type a variable, a name or nothing.
Acts sar(const QString& position, std::vector<QString> params) {
    return all_of({pick("Cb1", position), type_in("Cb_par(0)", params[0]), type_in("Cb_par(1)", params[1]),
                   type_in("Cb_par(2)", params[2])});
}

// Cases may type or pick abc, pos, len, n and k as names. x and xyz are not among them, so typing
// those expects a refusal.
const QList<TokenLine> kDeclaring{u("270abc|270pos|270len|270n|270k")};

// The character after the code is the position: 0 for the current bar, the digit of 前1 or 前3, a
// lower-case letter for a variable (Vk gives k), or # for a declared name, which then ends the
// token: 031#Dabc. The period's letter follows, such as A for 日 and M for 300分. For the current
// day the text names neither, so 0390A reads just 內盤量.
TEST(BarSeries, EveryCaseInBothHosts) {
    // Code 054 has a layout of its own: the chosen party as text, then the days unpadded, as in
    // 054外資10. More than 180 days is refused, but -5 passes. V| is refused for holding the token
    // separator and gets that message, not the one for a failed number.
    const std::vector<Case> cases = {
        {"close, current 5分", fn::ClosePrice, {ok(series(u(" ")))}, u("0340D"), u("5分_收盤價")},
        {"bid volume, day only", fn::BidVolume, {ok()}, u("0390A"), u("內盤量")},
        {"volume 前3 60分", fn::Volume, {ok(series(u("前3"), u("60分")))}, u("0373I"), u("前3_60分_成交量")},
        {"high Vk 300分", fn::HighPrice, {ok(series(u("Vk"), u("300分")))}, u("032kM"), u("前Vk_300分_最高價")},
        {"open declared", fn::OpenPrice, {ok(series(u("abc")))}, u("031#Dabc"), u("前abc#_5分_開盤價")},
        {"turnover month", fn::Turnover, {ok(series(u("前1"), u("月")))}, u("0381C"), u("前1_月_成交金額")},
        {"058 reads as 057", fn::LimitStateTwo, {ok()}, u("0580A"), u("漲停未鎖")},
        {"accumulation level", fn::AccumulationLevel, {ok(series(u("Va")))}, u("092aA"), u("前Va_日_進出貨位階")},
        {"cancel", fn::ClosePrice, {cancel()}, {}, {}},
        {"054 default", fn::InstitutionalRange, {ok()}, u("054外資10"), u("法人區間買賣( 外資 , 10 )")},
        {"054 180 trusts", fn::InstitutionalRange, {ok(all_of({pick("Cb1", u("投信")), type_in("Cb2", u("180"))}))},
         u("054投信180"), u("法人區間買賣( 投信 , 180 )")},
        {"054 -5", fn::InstitutionalRange, {ok(type_in("Cb2", u("-5")))}, u("054外資-5"), u("法人區間買賣( 外資 , -5 )")},
        {"054 Vb", fn::InstitutionalRange, {ok(type_in("Cb2", u("Vb")))}, u("054外資Vb"), u("法人區間買賣( 外資 , Vb )")},
        {"054 181", fn::InstitutionalRange, {ok(type_in("Cb2", u("181")))}, {}, {}, u("天數不可大於180天!!")},
        {"054 40000", fn::InstitutionalRange, {ok(type_in("Cb2", u("40000")))}, {}, {}, u("天數不可大於180天!!")},
        {"054 x", fn::InstitutionalRange, {ok(type_in("Cb2", u("x")))}, {}, {}, u("x不是數字!!")},
        {"054 V|", fn::InstitutionalRange, {ok(type_in("Cb2", u("V|")))}, {}, {}, u("文字不可含有「|」符號!!")},
        {"054 cancel", fn::InstitutionalRange, {cancel()}, {}, {}},
    };
    run_cases(cases, kDeclaring);
}

TEST(BarSeries, OnlyTheNamedSeriesOfferNames) {
    CatalogueFixture f;
    f.set_program(kDeclaring);
    f.press(HostKind::editor, fn::Turnover, {cancel()});
    // value1 is where the picked position would arrive; it has to be empty after Cancel, whether
    // or not something was picked.
    EXPECT_EQ(f.exchange_.value1, QString());
    f.press(HostKind::editor, fn::OpenPrice, {cancel(series(u("pos")))});
    // The dialog offered the names (pick would have failed); Cancel left the position empty.
    EXPECT_EQ(f.exchange_.value1, QString());
    // Two cancelled dialogs leave the line as it was loaded.
    EXPECT_EQ(f.tokens(HostKind::editor), kDeclaring[0].split(u'|'));
}

// Each ticked item takes two characters: a variable its number counted from 00, so Va and Vc give
// 0002, and a declared name ##. The names follow a single [ and are each closed by #, which keeps
// them apart: 097####[abc#pos#. With nothing ticked no token is made. Abs carries the variable's
// own token instead; Va is 100, so Vz is 125 and the result 098125.
TEST(ExtremesAndAbs, EveryCaseInBothHosts) {
    const std::vector<Case> cases = {
        {"max Va Vc abc", fn::Max, {ok(tick_boxes({u("Va"), u("Vc"), u("abc#")}))}, u("0960002##[abc#"),
         u("Max( Va , Vc , abc# )")},
        {"min names only", fn::Min, {ok(tick_boxes({u("abc#"), u("pos#")}))}, u("097####[abc#pos#"),
         u("Min( abc# , pos# )")},
        {"max nothing ticked", fn::Max, {ok()}, {}, {}},
        {"max cancel", fn::Max, {cancel(tick_boxes({u("Va")}))}, {}, {}},
        {"abs Vz", fn::Abs, {ok(pick("Cb1", u("Vz")))}, u("098125"), u("Abs( Vz )")},
    };
    run_cases(cases, kDeclaring);
}

// The parameters fill fields of 3, 4 and 4 characters: 20, 0.02 and 0.2 become 020, 0.02 and 0.20,
// run together as 0200.020.20. The text keeps the short form, so 1.00 in the token reads 1.
TEST(StopAndReverse, EveryCaseInBothHosts) {
    // With three numbers the upper limits are 50, 0.5 and 1, and the limits themselves are
    // allowed. A variable lifts them: beside Va a last value of 5 is written as 5.00. A declared
    // name fills its field with # and blanks, three of them in the last field. An emptied field
    // composes nothing and tells nothing.
    const std::vector<Case> cases = {
        {"defaults", fn::SarCover, {ok()}, u("0930D0200.020.20"), u("5分_SAR回補價( 20 , 0.02 , 0.2 )")},
        {"upper limits", fn::SarSell, {ok(sar(u(" "), {u("50"), u("0.5"), u("1")}))}, u("0940D0500.501.00"),
         u("5分_SAR賣出價( 50 , 0.5 , 1 )")},
        {"51", fn::SarCover, {ok(sar(u(" "), {u("51"), u("0.02"), u("0.2")}))}, {}, {}, u("參數錯誤!!")},
        {"0.51", fn::SarCover, {ok(sar(u(" "), {u("20"), u("0.51"), u("0.2")}))}, {}, {}, u("參數錯誤!!")},
        {"1.01", fn::SarCover, {ok(sar(u(" "), {u("20"), u("0.02"), u("1.01")}))}, {}, {}, u("參數錯誤!!")},
        {"-1 does not fit", fn::SarCover, {ok(sar(u(" "), {u("-1"), u("0.02"), u("0.2")}))}, {}, {}, u("參數錯誤!!")},
        {"mixed", fn::SarCover, {ok(sar(u(" "), {u("Va"), u("0.02"), u("abc")}))}, u("0930DVa 0.02#   [abc"),
         u("5分_SAR回補價( Va , 0.02 , abc# )")},
        {"mixed Va with 5", fn::SarCover, {ok(sar(u(" "), {u("Va"), u("0.02"), u("5")}))}, u("0930DVa 0.025.00"),
         u("5分_SAR回補價( Va , 0.02 , 5 )")},
        {"declared position", fn::SarCover, {ok(sar(u("pos"), {u("20"), u("0.02"), u("0.2")}))},
         u("093#D0200.020.20[pos"), u("前pos#_5分_SAR回補價( 20 , 0.02 , 0.2 )")},
        {"mixed x", fn::SarCover, {ok(sar(u(" "), {u("Va"), u("x"), u("0.2")}))}, {}, {}, u("K線數必須是數字!!")},
        {"empty 最大值", fn::SarCover, {ok(sar(u(" "), {u("20"), u("0.02"), u("")}))}, {}, {}},
        {"cancel", fn::SarCover, {cancel()}, {}, {}},
    };
    run_cases(cases, kDeclaring);
}

// Code 059 writes a number as typed, 0590D10, but pads it to three characters once the position is
// a declared name: 059#D100[pos, or 062#D080[pos for code 062. Code 060 pads in either case, so
// the EMA flag 1 has a fixed place: 10 with EMA ends in 0101, a plain 5 in 005. Rounding is half
// to even, so 8.5 gives 8, while 9.6 gives 10. Variables are matched by case: va is refused.
TEST(Indicators, EveryCaseInBothHosts) {
    // With several parameters the limits depend on the mix: code 061 refuses 300 beside 20, yet
    // takes 500 beside Va. It refuses -1, where code 059 takes -5. The last field of codes 075 and
    // 087 is freer: 500 passes there, while 1000, too long for three characters, gets the message
    // about 180. Names are listed in the order of their fields, after the position's, so n and k
    // end as [n[k; the order is what ties each name to its #.
    const std::vector<Case> cases = {
        // One parameter.
        {"059 default", fn::AverageVolume, {ok(indicator(at(u(" "), {}, {})))}, u("0590D10"), u("5分_均量( 10 )")},
        {"059 0", fn::AverageVolume, {ok(indicator(at(u(" "), {}, {u("0")})))}, u("0590D0"), u("5分_均量( 0 )")},
        {"059 181", fn::AverageVolume, {ok(indicator(at(u(" "), {}, {u("181")})))}, {}, {}, u("K線數不可大於180!!")},
        {"059 -5", fn::AverageVolume, {ok(indicator(at(u(" "), {}, {u("-5")})))}, u("0590D-5"), u("5分_均量( -5 )")},
        {"059 xyz", fn::AverageVolume, {ok(indicator(at(u(" "), {}, {u("xyz")})))}, {}, {}, u("xyz不是數字!!")},
        {"059 declared abc", fn::AverageVolume, {ok(indicator(at(u(" "), {}, {u("abc")})))}, u("0590D#  [abc"),
         u("5分_均量( abc# )")},
        {"059 va", fn::AverageVolume, {ok(indicator(at(u(" "), {}, {u("va")})))}, {}, {}, u("va不是數字!!")},
        {"059 40000", fn::AverageVolume, {ok(indicator(at(u(" "), {}, {u("40000")})))}, {}, {}, u("K線數不可大於180!!")},
        {"059 emptied", fn::AverageVolume, {ok(indicator(at(u(" "), {}, {u("")})))}, {}, {}},
        {"059 declared position 100", fn::AverageVolume, {ok(indicator(at(u("pos"), {}, {u("100")})))},
         u("059#D100[pos"), u("前pos#_5分_均量( 100 )")},
        {"060 EMA", fn::AveragePrice, {ok(indicator(at(u(" "), {}, {u("10")}, true)))}, u("0600D0101"), u("5分_EMA( 10 )")},
        {"060 plain", fn::AveragePrice, {ok(indicator(at(u(" "), {}, {u("5")})))}, u("0600D005"), u("5分_均價( 5 )")},
        {"060 EMA Vb 前1 15分", fn::AveragePrice, {ok(indicator(at(u("前1"), u("15分"), {u("Vb")}, true)))},
         u("0601FVb 1"), u("前1_15分_EMA( Vb )")},
        {"069 KD default", fn::KdK, {ok(indicator(at(u(" "), {}, {})))}, u("0690D9"), u("5分_KD_k( 9 )")},
        {"063 day", fn::DayTradeLevel, {ok(indicator(at(u("前1"), {}, {})))}, u("0631A80"), u("前1_日_當沖量位階( 80 )")},
        {"064 60", fn::ShortMove, {ok(indicator(at(u(" "), {}, {u("60")})))}, u("0640A60"), u("短線漲跌幅( 60 )")},
        {"064 61", fn::ShortMove, {ok(indicator(at(u(" "), {}, {u("61")})))}, {}, {}, u("K線數不可大於60!!")},
        {"064 x#", fn::ShortMove, {ok(indicator(at(u(" "), {}, {u("x#")})))}, {}, {}, u("x#不是數字!!")},
        {"080 9.6", fn::Rsi, {ok(indicator(at(u(" "), {}, {u("9.6")})))}, u("0800D10"), u("5分_RSI( 10 )")},
        {"080 8.5", fn::Rsi, {ok(indicator(at(u(" "), {}, {u("8.5")})))}, u("0800D8"), u("5分_RSI( 8 )")},
        {"081 前2 60分", fn::WRsi, {ok(indicator(at(u("前2"), u("60分"), {u("14")})))}, u("0812I14"),
         u("前2_60分_wRSI( 14 )")},
        {"084 Vc", fn::PlusDi, {ok(indicator(at(u(" "), {}, {u("Vc")})))}, u("0840DVc"), u("5分_DMI_+DI( Vc )")},
        {"089 declared", fn::Cci, {ok(indicator(at(u(" "), {}, {u("n")})))}, u("0890D#  [n"), u("5分_CCI( n# )")},
        // A declared bar position before a short field: the field takes its three characters.
        {"062 declared position 80", fn::VolumeLevel, {ok(indicator(at(u("pos"), {}, {})))}, u("062#D080[pos"),
         u("前pos#_5分_成交量位階( 80 )")},
        {"069 declared position Va", fn::KdK, {ok(indicator(at(u("pos"), {}, {u("Va")})))}, u("069#DVa [pos"),
         u("前pos#_5分_KD_k( Va )")},
        {"089 declared position 9", fn::Cci, {ok(indicator(at(u("pos"), {}, {})))}, u("089#D009[pos"),
         u("前pos#_5分_CCI( 9 )")},
        {"080 pos and len", fn::Rsi, {ok(indicator(at(u("pos"), {}, {u("len")})))}, u("080#D#  [pos[len"),
         u("前pos#_5分_RSI( len# )")},
        // Several parameters.
        {"061 default", fn::AverageCross, {ok(indicator(at(u(" "), {}, {})))}, u("0610D010020"),
         u("5分_均線交叉( 10 , 20 )")},
        {"061 EMA", fn::AverageCross, {ok(indicator(at(u(" "), {}, {}, true)))}, u("0610D0100201"),
         u("5分_EMA交叉( 10 , 20 )")},
        {"061 300 20", fn::AverageCross, {ok(indicator(at(u(" "), {}, {u("300"), u("20")})))}, {}, {},
         u("K線數不可大於240!!")},
        {"061 -1 20", fn::AverageCross, {ok(indicator(at(u(" "), {}, {u("-1"), u("20")})))}, {}, {}, u("參數不可為負數!!")},
        {"061 Va 500", fn::AverageCross, {ok(indicator(at(u(" "), {}, {u("Va"), u("500")})))}, u("0610DVa 500"),
         u("5分_均線交叉( Va , 500 )")},
        {"061 Va abc", fn::AverageCross, {ok(indicator(at(u(" "), {}, {u("Va"), u("xyz")})))}, {}, {},
         u("K線數必須是數字!!")},
        {"061 one emptied", fn::AverageCross, {ok(indicator(at(u(" "), {}, {u("Va"), u("")})))}, {}, {}},
        {"061 declared", fn::AverageCross, {ok(indicator(at(u("pos"), {}, {u("n"), u("20")})))},
         u("061#D#  020[pos[n"), u("前pos#_5分_均線交叉( n# , 20 )")},
        {"072 default", fn::MacdFast, {ok(indicator(at(u(" "), {}, {})))}, u("0720D006006009"),
         u("5分_MACD快速線( 6 , 6 , 9 )")},
        {"074 181", fn::MacdCross, {ok(indicator(at(u(" "), {}, {u("6"), u("181"), u("9")})))}, {}, {},
         u("參數不可大於180!!")},
        {"075 前2 15分", fn::MacdFastLevel,
         {ok(indicator(at(u("前2"), u("15分"), {u("6"), u("6"), u("9"), u("120")})))}, u("0752F006006009120"),
         u("前2_15分_快速線位階( 6 , 6 , 9 , 120 )")},
        {"075 K線數 500", fn::MacdFastLevel, {ok(indicator(at(u(" "), {}, {u("6"), u("6"), u("9"), u("500")})))},
         u("0750D006006009500"), u("5分_快速線位階( 6 , 6 , 9 , 500 )")},
        {"075 K線數 1000", fn::MacdFastLevel, {ok(indicator(at(u(" "), {}, {u("6"), u("6"), u("9"), u("1000")})))},
         {}, {}, u("參數不可大於180!!")},
        {"078 Vb 30分", fn::MtmCross, {ok(indicator(at(u("Vb"), u("30分"), {u("Va"), u("20")})))}, u("078bHVa 020"),
         u("前Vb_30分_MTM交叉( Va , 20 )")},
        {"073 declared", fn::MacdSlow, {ok(indicator(at(u("k"), {}, {u("6"), u("n"), u("9")})))},
         u("073#D006#  009[k[n"), u("前k#_5分_MACD慢速線( 6 , n# , 9 )")},
        {"077 abc", fn::MtmAverage, {ok(indicator(at(u(" "), {}, {u("xyz"), u("10")})))}, {}, {},
         u("K線數必須是數字!!")},
        {"087 15 500", fn::PlusDiLevel, {ok(indicator(at(u(" "), {}, {u("15"), u("500")})))}, u("0870D015500"),
         u("5分_+DI位階( 15 , 500 )")},
        {"087 181", fn::PlusDiLevel, {ok(indicator(at(u(" "), {}, {u("181"), u("80")})))}, {}, {},
         u("參數不可大於180!!")},
        {"090 200 Va", fn::CciLevel, {ok(indicator(at(u(" "), {}, {u("200"), u("Va")})))}, u("0900D200Va "),
         u("5分_CCI位階( 200 , Va )")},
        {"095 abc", fn::BiasLevel, {ok(indicator(at(u(" "), {}, {u("xyz"), u("80")})))}, {}, {},
         u("K線數必須是數字!!")},
        {"095 n k", fn::BiasLevel, {ok(indicator(at(u(" "), {}, {u("n"), u("k")})))}, u("0950D#  #  [n[k"),
         u("5分_BIAS位階( n# , k# )")},
        {"cancel", fn::KdK, {cancel()}, {}, {}},
    };
    run_cases(cases, kDeclaring);
}

}  // namespace
}  // namespace kavo::testing_catalogue
