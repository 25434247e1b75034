// The sniper's ready-made conditions: the table behind its tree, and what sending one gives.

#include "sniper/sniper_catalogue.h"

#include "strategy/program/function_codes.h"
#include "strategy/program/line_check.h"
#include "support/utf8.h"
#include "support/written_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace kavo {
namespace {

// Turns the literals of a case into the QStringList that the catalogue functions take or return,
// in the same order. An empty vector gives an empty list, which is what conditions without
// parameters are compared with.
QStringList list(const std::vector<const char*>& texts) {
    QStringList out;
    for (const char* t : texts) out << u(t);
    return out;
}

// Returns a reference to the catalogue's own entry, not a copy, found by its exact label.
const SniperCondition& condition(const char* label) {
    const SniperCondition* c = find_sniper_condition(u(label));
    // A misspelled label ends the test with that label in the message, since GoogleTest reports
    // the exception as a failure. Without this check the next line would dereference a null
    // pointer.
    if (!c) throw std::runtime_error(std::string("no condition ") + label);
    return *c;
}

// The short way from literals to a composed row: look up the label, convert the values, compose. A
// refused value or period comes back inside the Result, so ok() has to hold before text or line is
// read through it; an unknown label throws instead.
Result<ConditionRow> send(const char* label, const char* period, const std::vector<const char*>& values) {
    return compose_sniper_condition(condition(label), u(period), list(values));
}

// One expected condition: what to look up, what the catalogue must say about it, what to type in,
// and the line that must come out. The rows below are initialised by position, so a change in the
// order of these members has to be carried through the whole table.
struct CatalogueCase {
    const char* label;
    // The names stand in the order in which the values are given, so the first name labels the
    // first value. A condition that takes nothing has an empty list here and in values.
    std::vector<const char*> parameters;
    // The text before anything is filled in: "?" holds the place of the minutes and the parameter
    // names hold the places of the values. It therefore stays the same whatever period and values
    // the case uses.
    const char* template_text;
    // The period ends up as one letter inside the tokens that depend on it: "300分線" gives the M in
    // 0610M005020, and "5分線" gives the D in 0650D10.
    const char* period;
    // The values as typed, before any conversion. One value may be used more than once: the "3" of
    // 碰觸(跨越)技術線 ends both of its 27303 tokens.
    std::vector<const char*> values;
    // The tokens joined by "|". Some fields are padded to three digits and others are plain: 5 and
    // 20 give 005020 in 0610M005020, while 9 stays one digit in 0710E9. Near twins differ in a
    // single character: the EMA crossing is the MA one with a 1 after its fields, MFI has 1 where
    // 丙丁MFI has 2, and the bar before the current one has 1 where the current one has 0, as in
    // 0321K against 0320K.
    const char* line;
};

// In tree order: every condition once, each period several times, the forms of its fields.
const CatalogueCase kCatalogue[] = {
    {"MA黃金交叉", {"均線1", "均線2"}, "If　?分_均線交叉( 均線1 , 均線2 )　=　是　And　交叉類型　=　1　Then", "300分線",
     {"5", "20"}, "017|0610M005020|008|026|014|177|008|0251|021"},
    {"EMA黃金交叉", {"均線1", "均線2"}, "If　?分_EMA交叉( 均線1 , 均線2 )　=　是　And　交叉類型　=　1　Then", "20分線",
     {"5", "60"}, "017|0610G0050601|008|026|014|177|008|0251|021"},
    {"KD黃金交叉", {"參數"}, "If　?分_KD交叉( 參數 )　=　是　And　交叉類型　=　1　Then", "10分線", {"9"},
     "017|0710E9|008|026|014|177|008|0251|021"},
    {"MACD黃金交叉", {"MACD", "快速線", "慢速線"},
     "If　?分_MACD交叉( MACD , 快速線 , 慢速線 )　=　是　And　交叉類型　=　1　Then", "15分線", {"9", "12", "26"},
     "017|0740F009012026|008|026|014|177|008|0251|021"},
    {"MTM黃金交叉", {"MTM", "均線"}, "If　?分_MTM交叉( MTM , 均線 )　=　是　And　交叉類型　=　1　Then", "30分線",
     {"10", "5"}, "017|0780H010005|008|026|014|177|008|0251|021"},

    {"MA死亡交叉", {"均線1", "均線2"}, "If　?分_均線交叉( 均線1 , 均線2 )　=　是　And　交叉類型　=　-1　Then", "60分線",
     {"10", "20"}, "017|0610I010020|008|026|014|177|008|025-1|021"},
    {"EMA死亡交叉", {"均線1", "均線2"}, "If　?分_EMA交叉( 均線1 , 均線2 )　=　是　And　交叉類型　=　-1　Then", "10分線",
     {"5", "20"}, "017|0610E0050201|008|026|014|177|008|025-1|021"},
    {"KD死亡交叉", {"參數"}, "If　?分_KD交叉( 參數 )　=　是　And　交叉類型　=　-1　Then", "90分線", {"2.5"},
     "017|0710J2.5|008|026|014|177|008|025-1|021"},
    {"MACD死亡交叉", {"MACD", "快速線", "慢速線"},
     "If　?分_MACD交叉( MACD , 快速線 , 慢速線 )　=　是　And　交叉類型　=　-1　Then", "120分線", {"12", "26", "9"},
     "017|0740K012026009|008|026|014|177|008|025-1|021"},
    {"MTM死亡交叉", {"MTM", "均線"}, "If　?分_MTM交叉( MTM , 均線 )　=　是　And　交叉類型　=　-1　Then", "150分線",
     {"2.5", "10"}, "017|0780L003010|008|026|014|177|008|025-1|021"},

    {"股價位階大於某數", {"K線數", "數值"}, "If　?分_股價位階( K線數 )　>　數值　Then", "5分線", {"10", "80"},
     "017|0650D10|009|02580|021"},
    {"成交量位階大於某數", {"K線數", "數值"}, "If　?分_成交量位階( K線數 )　>　數值　Then", "10分線", {"20", "1.5"},
     "017|0620E20|009|0251.5|021"},
    {"DIF位階大於某數", {"MACD", "快速線", "慢速線", "K線數", "數值"},
     "If　?分_快速線位階( MACD , 快速線 , 慢速線 , K線數 )　>　數值　Then", "5分線", {"12", "26", "9", "100", "0.5"},
     "017|0750D012026009100|009|0250.5|021"},
    {"BIAS位階大於某數", {"參數", "K線數", "數值"}, "If　?分_BIAS位階( 參數 , K線數 )　>　數值　Then", "15分線",
     {"6", "50", "70"}, "017|0950F006050|009|02570|021"},
    {"CCI位階大於某數", {"參數", "K線數", "數值"}, "If　?分_CCI位階( 參數 , K線數 )　>　數值　Then", "5分線",
     {"10", "20", "50"}, "017|0900D010020|009|02550|021"},
    {"+DI位階大於某數", {"參數", "K線數", "數值"}, "If　?分_+DI位階( 參數 , K線數 )　>　數值　Then", "20分線",
     {"14", "30", "-3"}, "017|0870G014030|009|025-3|021"},
    {"-DI位階大於某數", {"參數", "K線數", "數值"}, "If　?分_-DI位階( 參數 , K線數 )　>　數值　Then", "30分線",
     {"14", "30", "60"}, "017|0880H014030|009|02560|021"},
    {"mtm位階大於某數", {"MTM", "均線", "K線數", "數值"}, "If　?分_mtm位階( MTM , 均線 , K線數 )　>　數值　Then",
     "60分線", {"10", "5", "40", "50"}, "017|0790I010005040|009|02550|021"},

    {"股價位階小於某數", {"K線數", "數值"}, "If　?分_股價位階( K線數 )　<　數值　Then", "5分線", {"10", "80"},
     "017|0650D10|011|02580|021"},
    {"成交量位階小於某數", {"K線數", "數值"}, "If　?分_成交量位階( K線數 )　<　數值　Then", "90分線", {"007", "30"},
     "017|0620J7|011|02530|021"},
    {"DIF位階小於某數", {"MACD", "快速線", "慢速線", "K線數", "數值"},
     "If　?分_快速線位階( MACD , 快速線 , 慢速線 , K線數 )　<　數值　Then", "120分線", {"12", "26", "9", "007", "20"},
     "017|0750K012026009007|011|02520|021"},
    {"BIAS位階小於某數", {"參數", "K線數", "數值"}, "If　?分_BIAS位階( 參數 , K線數 )　<　數值　Then", "150分線",
     {"6", "50", "30"}, "017|0950L006050|011|02530|021"},
    {"CCI位階小於某數", {"參數", "K線數", "數值"}, "If　?分_CCI位階( 參數 , K線數 )　<　數值　Then", "300分線",
     {"10", "20", "-50"}, "017|0900M010020|011|025-50|021"},
    {"+DI位階小於某數", {"參數", "K線數", "數值"}, "If　?分_+DI位階( 參數 , K線數 )　<　數值　Then", "5分線",
     {"14", "30", "20"}, "017|0870D014030|011|02520|021"},
    {"-DI位階小於某數", {"參數", "K線數", "數值"}, "If　?分_-DI位階( 參數 , K線數 )　<　數值　Then", "10分線",
     {"14", "30", "20"}, "017|0880E014030|011|02520|021"},
    {"mtm位階小於某數", {"MTM", "均線", "K線數", "數值"}, "If　?分_mtm位階( MTM , 均線 , K線數 )　<　數值　Then",
     "15分線", {"10", "5", "40", "20"}, "017|0790F010005040|011|02520|021"},

    {"最高價大於MA", {"K線數"}, "If　?分_最高價　>　?分_均價( K線數 )　Then", "20分線", {"20"},
     "017|0320G|009|0600G020|021"},
    {"最高價大於EMA", {"K線數"}, "If　?分_最高價　>　?分_EMA( K線數 )　Then", "30分線", {"20"},
     "017|0320H|009|0600H0201|021"},
    {"最高價大於區間最高價", {"K線數"}, "If　?分_最高價　>　前1_?分_區間最高價( K線數 )　Then", "60分線", {"20"},
     "017|0320I|009|1511I20|021"},
    {"最高價大於前一日最高價", {}, "If　?分_最高價　>　前1_日_最高價　Then", "60分線", {},
     "017|0320I|009|2691/2.最高價|021"},
    {"最高價大於前一日收盤價", {}, "If　?分_最高價　>　前1_日_收盤價　Then", "90分線", {},
     "017|0320J|009|2691/4.收盤價|021"},
    {"最高價大於前一根K線最高價", {}, "If　?分_最高價　>　前1_?分_最高價　Then", "120分線", {},
     "017|0320K|009|0321K|021"},
    {"最高價大於保歷加上限", {"K線數"}, "If　?分_最高價　>　?分_保歷加上限( K線數 )　Then", "150分線", {"20"},
     "017|0320L|009|1520L20|021"},
    {"收盤價大於開盤價", {}, "If　?分_收盤價　>　?分_開盤價　Then", "300分線", {}, "017|0340M|009|0310M|021"},
    {"本根K線上漲幾點", {"點數"}, "If　?分_漲跌　>　點數　Then", "5分線", {"10"}, "017|0350D|009|02510|021"},
    {"成交量大於前一根K線成交量", {}, "If　?分_成交量　>　前1_?分_成交量　Then", "10分線", {},
     "017|0370E|009|0371E|021"},
    {"成交量大於均量", {"K線數", "數值"}, "If　?分_成交量　>　?分_均量( K線數 )　*　數值　Then", "15分線",
     {"20", "1.5"}, "017|0370F|009|0590F20|002|0251.5|021"},

    {"最低價小於MA", {"K線數"}, "If　?分_最低價　<　?分_均價( K線數 )　Then", "20分線", {"2.5"},
     "017|0330G|011|0600G003|021"},
    {"最低價小於EMA", {"K線數"}, "If　?分_最低價　<　?分_EMA( K線數 )　Then", "30分線", {"60"},
     "017|0330H|011|0600H0601|021"},
    {"最低價小於區間最高價", {"K線數"}, "If　?分_最低價　<　前1_?分_區間最低價( K線數 )　Then", "60分線", {"20"},
     "017|0330I|011|1501I20|021"},
    {"最低價小於前一日最低價", {}, "If　?分_最低價　<　前1_日_最低價　Then", "90分線", {},
     "017|0330J|011|2691/3.最低價|021"},
    {"最低價小於前一日收盤價", {}, "If　?分_最低價　<　前1_日__收盤價　Then", "120分線", {},
     "017|0330K|011|2691/4.收盤價|021"},
    {"最低價小於前一根K線最低價", {}, "If　?分_最低價　<　前1_?分_最低價　Then", "150分線", {},
     "017|0330L|011|0331L|021"},
    {"最低價小於保歷加下限", {"K線數"}, "If　?分_最低價　<　?分_保歷加下限( K線數 )　Then", "300分線", {"20"},
     "017|0330M|011|1530M20|021"},
    {"收盤價小於開盤價", {}, "If　?分_收盤價　<　?分_開盤價　Then", "5分線", {}, "017|0340D|011|0310D|021"},
    {"本根K線下跌幾點", {"點數"}, "If　?分_漲跌　<　點數　Then", "10分線", {"-3"}, "017|0350E|011|025-3|021"},

    {"K值大於", {"參數", "數值"}, "If　?分_KD_k( 參數 )　>　數值　Then", "5分線", {"9", "80"},
     "017|0690D9|009|02580|021"},
    {"D值大於", {"參數", "數值"}, "If　?分_KD_d( 參數 )　>　數值　Then", "10分線", {"9", "80"},
     "017|0700E9|009|02580|021"},
    {"J值大於", {"參數", "數值"}, "If　?分_KD_J( 參數 )　>　數值　Then", "15分線", {"9", "100"},
     "017|2520F9|009|025100|021"},
    {"DIF大於", {"MACD", "快速線", "慢速線", "數值"}, "If　?分__MACD快速線( MACD , 快速線 , 慢速線 )　>　數值　Then",
     "20分線", {"12", "26", "9", "0.5"}, "017|0720G012026009|009|0250.5|021"},
    {"Macd大於", {"MACD", "快速線", "慢速線", "數值"}, "If　?分__MACD慢速線( MACD , 快速線 , 慢速線 )　>　數值　Then",
     "30分線", {"12", "26", "9", "0"}, "017|0730H012026009|009|0250|021"},
    {"D-M大於", {"MACD", "快速線", "慢速線", "數值"}, "If　?分__MACD差柱( MACD , 快速線 , 慢速線 )　>　數值　Then",
     "60分線", {"12", "26", "9", "0"}, "017|2530I012026009|009|0250|021"},
    {"mtm大於", {"MTM", "均線", "數值"}, "If　?分_MTM__mtm( MTM , 均線 )　>　數值　Then", "90分線", {"10", "5", "0"},
     "017|0760J010005|009|0250|021"},
    {"avg大於", {"MTM", "均線", "數值"}, "If　?分_MTM__avg( MTM , 均線 )　>　數值　Then", "120分線", {"10", "5", "0"},
     "017|0770K010005|009|0250|021"},
    {"RSI大於", {"參數", "數值"}, "If　?分_RSI( 參數 )　>　數值　Then", "150分線", {"6", "70"},
     "017|0800L6|009|02570|021"},
    {"BIAS大於", {"參數", "數值"}, "If　?分_BIAS( 參數 )　>　數值　Then", "300分線", {"6", "1.5"},
     "017|0820M6|009|0251.5|021"},
    {"W%R大於", {"參數", "數值"}, "If　?分_W%R( 參數 )　>　數值　Then", "5分線", {"14", "80"},
     "017|1850D14|009|02580|021"},
    {"+DI大於", {"參數", "數值"}, "If　?分_DMI_+DI( 參數 )　>　數值　Then", "10分線", {"14", "25"},
     "017|0840E14|009|02525|021"},
    {"-DI大於", {"參數", "數值"}, "If　?分_DMI_-DI( 參數 )　>　數值　Then", "15分線", {"14", "25"},
     "017|0850F14|009|02525|021"},
    {"ADX大於", {"參數", "數值"}, "If　?分_DMI_ADX( 參數 )　>　數值　Then", "20分線", {"14", "25"},
     "017|0860G14|009|02525|021"},
    {"ADXR大於", {"參數", "數值"}, "If　?分_DMI_ADXR( 參數 )　>　數值　Then", "30分線", {"14", "25"},
     "017|2620H14|009|02525|021"},
    {"CCI大於", {"參數", "數值"}, "If　?分_CCI( 參數 )　>　數值　Then", "60分線", {"14", "100"},
     "017|0890I14|009|025100|021"},
    {"丙丁MFI大於", {"參數", "數值"}, "If　?分_丙丁MFI( 參數 )　>　數值　Then", "90分線", {"14", "80"},
     "017|2090J2014|009|02580|021"},
    {"MFI大於", {"參數", "數值"}, "If　?分_MFI( 參數 )　>　數值　Then", "120分線", {"14", "80"},
     "017|2090K1014|009|02580|021"},

    {"K值小於", {"參數", "數值"}, "If　?分_KD_k( 參數 )　<　數值　Then", "150分線", {"9", "20"},
     "017|0690L9|011|02520|021"},
    {"D值小於", {"參數", "數值"}, "If　?分_KD_d( 參數 )　<　數值　Then", "300分線", {"9", "20"},
     "017|0700M9|011|02520|021"},
    {"J值小於", {"參數", "數值"}, "If　?分_KD_J( 參數 )　<　數值　Then", "5分線", {"9", "0"}, "017|2520D9|011|0250|021"},
    {"DIF小於", {"MACD", "快速線", "慢速線", "數值"}, "If　?分__MACD快速線( MACD , 快速線 , 慢速線 )　<　數值　Then",
     "10分線", {"12", "26", "9", "-0.5"}, "017|0720E012026009|011|025-0.5|021"},
    {"Macd小於", {"MACD", "快速線", "慢速線", "數值"}, "If　?分__MACD慢速線( MACD , 快速線 , 慢速線 )　<　數值　Then",
     "15分線", {"12", "26", "9", "0"}, "017|0730F012026009|011|0250|021"},
    {"D-M小於", {"MACD", "快速線", "慢速線", "數值"}, "If　?分__MACD差柱( MACD , 快速線 , 慢速線 )　<　數值　Then",
     "20分線", {"12", "26", "9", "0"}, "017|2530G012026009|011|0250|021"},
    {"mtm小於", {"MTM", "均線", "數值"}, "If　?分_MTM__mtm( MTM , 均線 )　<　數值　Then", "30分線", {"10", "5", "0"},
     "017|0760H010005|011|0250|021"},
    {"avg小於", {"MTM", "均線", "數值"}, "If　?分_MTM__avg( MTM , 均線 )　<　數值　Then", "60分線", {"10", "5", "0"},
     "017|0770I010005|011|0250|021"},
    {"RSI小於", {"參數", "數值"}, "If　?分_RSI( 參數 )　<　數值　Then", "90分線", {"6", "30"},
     "017|0800J6|011|02530|021"},
    {"BIAS小於", {"參數", "數值"}, "If　?分_BIAS( 參數 )　<　數值　Then", "120分線", {"6", "-1.5"},
     "017|0820K6|011|025-1.5|021"},
    {"W%R小於", {"參數", "數值"}, "If　?分_W%R( 參數 )　<　數值　Then", "150分線", {"14", "20"},
     "017|1850L14|011|02520|021"},
    {"+DI小於", {"參數", "數值"}, "If　?分_DMI_+DI( 參數 )　<　數值　Then", "300分線", {"14", "20"},
     "017|0840M14|011|02520|021"},
    {"-DI小於", {"參數", "數值"}, "If　?分_DMI_-DI( 參數 )　<　數值　Then", "5分線", {"14", "20"},
     "017|0850D14|011|02520|021"},
    {"ADX小於", {"參數", "數值"}, "If　?分_DMI_ADX( 參數 )　<　數值　Then", "10分線", {"14", "20"},
     "017|0860E14|011|02520|021"},
    {"ADXR小於", {"參數", "數值"}, "If　?分_DMI_ADXR( 參數 )　<　數值　Then", "15分線", {"14", "20"},
     "017|2620F14|011|02520|021"},
    {"CCI小於", {"參數", "數值"}, "If　?分_CCI( 參數 )　<　數值　Then", "20分線", {"14", "-100"},
     "017|0890G14|011|025-100|021"},
    {"丙丁MFI小於", {"參數", "數值"}, "If　?分_丙丁MFI( 參數 )　<　數值　Then", "30分線", {"14", "20"},
     "017|2090H2014|011|02520|021"},
    {"MFI小於", {"參數", "數值"}, "If　?分_MFI( 參數 )　<　數值　Then", "60分線", {"14", "20"},
     "017|2090I1014|011|02520|021"},

    {"高檔均價背離", {"參數"}, "If　?分_高檔均價背離( 參數 )　=　是　Then", "90分線", {"20"},
     "017|1750J020|008|026|021"},
    {"低檔均價背離", {"參數"}, "If　?分_低檔均價背離( 參數 )　=　是　Then", "120分線", {"20"},
     "017|1760K020|008|026|021"},
    {"前一根k線高檔均價背離", {"參數"}, "If　前1_?分_高檔均價背離( 參數 )　=　是　Then", "150分線", {"20"},
     "017|1751L020|008|026|021"},
    {"前一根k線低檔均價背離", {"參數"}, "If　前1_?分_低檔均價背離( 參數 )　=　是　Then", "300分線", {"20"},
     "017|1761M020|008|026|021"},
    {"高檔量價背離", {}, "If　?分_高檔量價背離　=　是　Then", "5分線", {}, "017|1700D|008|026|021"},
    {"低檔量價背離", {}, "If　?分_低檔量價背離　=　是　Then", "10分線", {}, "017|1710E|008|026|021"},
    {"前一根k線高檔量價背離", {}, "If　前1_?分_高檔量價背離　=　是　Then", "5分線", {}, "017|1701D|008|026|021"},
    {"前一根k線低檔量價背離", {}, "If　前1_?分_低檔量價背離　=　是　Then", "5分線", {}, "017|1711D|008|026|021"},

    {"均線步差大於", {"參數", "數值"}, "If　?分_均線步差( 參數 )　>　數值　Then", "15分線", {"20", "0.5"},
     "017|2510F020|009|0250.5|021"},
    {"均線步差小於", {"參數", "數值"}, "If　?分_均線步差( 參數 )　<　數值　Then", "20分線", {"20", "-0.5"},
     "017|2510G020|011|025-0.5|021"},
    {"EMA步差大於", {"參數", "數值"}, "If　?分_EMA差( 參數 )　>　數值　Then", "30分線", {"20", "0.5"},
     "017|2510H0201|009|0250.5|021"},
    {"EMA步差小於", {"參數", "數值"}, "If　?分_EMA步差( 參數 )　<　數值　Then", "60分線", {"20", "-0.5"},
     "017|2510I0201|011|025-0.5|021"},
    {"迴峰羅盤一號出現多訊", {}, "If　?分_迴峰羅盤一號　=　1　Then", "90分線", {}, "017|2570J|008|0251|021"},
    {"迴峰羅盤一號出現空訊", {}, "If　?分_迴峰羅盤一號　=　-1　Then", "120分線", {}, "017|2570K|008|025-1|021"},
    {"碰觸(跨越)技術線", {"數值"}, "If　?分_最高價　>=　技術線( 數值 ) And ?分_最低價　<=　技術線( 數值 )　Then",
     "5分線", {"3"}, "017|0320D|010|27303|014|0330D|012|27303|021"},
};

// Walks the catalogue and the table side by side, so a condition that is added, removed or moved
// in the one needs the same change at the same position in the other.
TEST(SniperCatalogue, EveryConditionInTreeOrderWithItsParametersTemplateAndTokens) {
    const std::vector<const SniperCondition*>& all = sniper_conditions();
    // This has to stop the test when it fails, because the loop indexes the table by positions of
    // the catalogue and would run past its end if the catalogue were longer.
    ASSERT_EQ(all.size(), std::size(kCatalogue));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const CatalogueCase& c = kCatalogue[i];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(sniper_condition_label(*all[i]), u(c.label)) << "position " << i;
        const SniperCondition* found = find_sniper_condition(u(c.label));
        // Compares addresses, not contents: the lookup must give the very entry at this position.
        // Two entries sharing a label would fail here, since one label can find only one of them.
        EXPECT_EQ(found, all[i]);
        // The expectation above does not stop the test, so a missing label has to be skipped
        // before it is dereferenced; the remaining conditions are still checked.
        if (!found) continue;
        EXPECT_EQ(sniper_condition_parameters(*found), list(c.parameters));
        EXPECT_EQ(sniper_condition_template(*found), u(c.template_text));
        const Result<ConditionRow> row = compose_sniper_condition(*found, u(c.period), list(c.values));
        // The row exists only when composing succeeded, so this must come before its line is read.
        // A refusal ends the whole test, with the condition named by the trace.
        ASSERT_TRUE(row.ok()) << row.error().toStdString();
        EXPECT_EQ(row->line, u(c.line));
    }
}

// Checks the tree from three sides: each group by size and by its two ends, the groups put
// together against the flat list, and the numbering a reader of the tree would count.
TEST(SniperCatalogue, TreeHoldsTenGroupsOfTheConditions) {
    // Only the first and last label of a group are given here. What lies between them is covered
    // by comparing the joined groups with the flat list, whose order the test above fixes.
    const struct {
        const char* label;
        std::size_t size;
        const char* first;
        const char* last;
    } groups[] = {
        {"黃金交叉", 5, "MA黃金交叉", "MTM黃金交叉"},
        {"死亡交叉", 5, "MA死亡交叉", "MTM死亡交叉"},
        {"位階(大於)", 8, "股價位階大於某數", "mtm位階大於某數"},
        {"位階(小於)", 8, "股價位階小於某數", "mtm位階小於某數"},
        {"行情相關(大於)", 11, "最高價大於MA", "成交量大於均量"},
        {"行情相關(小於)", 9, "最低價小於MA", "本根K線下跌幾點"},
        {"技術指標(大於)", 18, "K值大於", "MFI大於"},
        {"技術指標(小於)", 18, "K值小於", "MFI小於"},
        {"背離", 8, "高檔均價背離", "前一根k線低檔量價背離"},
        {"其他", 7, "均線步差大於", "碰觸(跨越)技術線"},
    };
    const std::vector<SniperGroup>& tree = sniper_groups();
    ASSERT_EQ(tree.size(), std::size(groups));
    std::vector<const SniperCondition*> in_groups;
    for (std::size_t g = 0; g < tree.size(); ++g) {
        SCOPED_TRACE(groups[g].label);
        EXPECT_EQ(tree[g].label, u(groups[g].label));
        // Must stop the test on a mismatch: front() and back() on an empty group would be
        // undefined behaviour.
        ASSERT_EQ(tree[g].conditions.size(), groups[g].size);
        EXPECT_EQ(sniper_condition_label(*tree[g].conditions.front()), u(groups[g].first));
        EXPECT_EQ(sniper_condition_label(*tree[g].conditions.back()), u(groups[g].last));
        // Collects the groups' pointers in tree order for the comparison after the loop.
        in_groups.insert(in_groups.end(), tree[g].conditions.begin(), tree[g].conditions.end());
        // A click on a group chooses nothing.
        EXPECT_EQ(find_sniper_condition(tree[g].label), nullptr);
    }
    // Equal only if the groups hold the same entries as the flat list, in the same order, with
    // nothing left out or repeated.
    EXPECT_EQ(in_groups, sniper_conditions());
    // The sizes above add up to this: 5 + 5 + 8 + 8 + 11 + 9 + 18 + 18 + 8 + 7 = 97.
    ASSERT_EQ(sniper_conditions().size(), 97u);

    // The nodes as the tree numbers them: each group, then its conditions.
    QStringList nodes;
    for (const SniperGroup& g : tree) {
        nodes << g.label;
        for (const SniperCondition* c : g.conditions) nodes << sniper_condition_label(*c);
    }
    // 97 conditions and 10 group headings. It stops the test on a mismatch because the fixed
    // positions below index the list.
    ASSERT_EQ(nodes.size(), 107);
    // The tree counts from 1 and the list from 0, hence the subtraction. The first five groups
    // hold 37 conditions and have 5 headings, so the sixth heading is node 43.
    EXPECT_EQ(nodes[43 - 1], u("行情相關(小於)"));
    EXPECT_EQ(nodes[44 - 1], u("最低價小於MA"));
    // Eight groups come before this one, with 82 conditions and 8 headings, which makes it node
    // 91.
    EXPECT_EQ(nodes[91 - 1], u("背離"));
    EXPECT_EQ(nodes[107 - 1], u("碰觸(跨越)技術線"));
    // A set drops duplicates, so a full count means that no label occurs twice, not even once as a
    // group and once as a condition.
    EXPECT_EQ(std::set<QString>(nodes.begin(), nodes.end()).size(), 107u);

    // Near misses that must find nothing. The lookup neither folds case nor trims: "ma" is not
    // "MA", "MTM" is not "mtm", the capital K in 前一根K線低檔量價背離 is not the small k of the real label,
    // and a trailing blank counts.
    for (const char* other : {"x", "", "ma黃金交叉", "前一根K線低檔量價背離", "MTM位階大於某數", "MA黃金交叉 "})
        EXPECT_EQ(find_sniper_condition(u(other)), nullptr) << other;
}

// The letters run without a gap from D for 5分線 to M for 300分線. Anything else gives a null QChar,
// including periods close in spelling such as "5分" and "600分線".
TEST(SniperCatalogue, PeriodsAndTheirLetters) {
    const struct {
        const char* period;
        QChar letter;
    } cases[] = {
        {"5分線", u'D'},  {"10分線", u'E'},  {"15分線", u'F'},  {"20分線", u'G'},  {"30分線", u'H'},
        {"60分線", u'I'}, {"90分線", u'J'},  {"120分線", u'K'}, {"150分線", u'L'}, {"300分線", u'M'},
        {"週線", QChar()}, {"月線", QChar()}, {"5分", QChar()},   {"", QChar()},      {"600分線", QChar()},
    };
    // The expected list is gathered from the cases that have a letter, so the order of those cases
    // is also the order the period list must have.
    QStringList listed;
    for (const auto& c : cases) {
        EXPECT_EQ(sniper_period_letter(u(c.period)), c.letter) << c.period;
        if (!c.letter.isNull()) listed << u(c.period);
    }
    EXPECT_EQ(sniper_period_list(), listed);
}

// The rows the window shows: each token as the editor shows it.
TEST(SniperCatalogue, RowTextsAndTheirHeights) {
    // The expected text shows values as they are read back from the tokens, not as typed, so "2.5"
    // in a three-digit field appears as 3. The height is worked out from that text.
    const struct {
        const char* label;
        const char* period;
        std::vector<const char*> values;
        const char* text;
        int height;
    } cases[] = {
        {"MA黃金交叉", "300分線", {"5", "20"}, "If　300分_均線交叉( 5 , 20 )　=　是　And　交叉類型　=　1　Then", 400},
        {"MA黃金交叉", "5分線", {"10", "20"}, "If　5分_均線交叉( 10 , 20 )　=　是　And　交叉類型　=　1　Then", 400},
        {"MACD黃金交叉", "5分線", {"10", "10", "10"},
         "If　5分_MACD交叉( 10 , 10 , 10 )　=　是　And　交叉類型　=　1　Then", 600},
        {"股價位階小於某數", "5分線", {"10", "80"}, "If　5分_股價位階( 10 )　<　80　Then", 400},
        {"DIF位階大於某數", "5分線", {"12", "26", "9", "100", "0.5"},
         "If　5分_快速線位階( 12 , 26 , 9 , 100 )　>　0.5　Then", 400},
        {"成交量大於均量", "15分線", {"20", "1.5"}, "If　15分_成交量　>　15分_均量( 20 )　*　1.5　Then", 400},
        {"本根K線上漲幾點", "5分線", {"10"}, "If　5分_漲跌　>　10　Then", 200},
        // The day quote reads "前1_日__" wherever the editor shows it.
        {"最高價大於前一日最高價", "60分線", {}, "If　60分_最高價　>　前1_日__最高價　Then", 400},
        {"碰觸(跨越)技術線", "5分線", {"3"},
         "If　5分_最高價　>=　技術線( 3 )　And　5分_最低價　<=　技術線( 3 )　Then", 600},
        // The field holds the value rounded, and the row shows what the program reads.
        {"MA黃金交叉", "5分線", {"2.5", "20"}, "If　5分_均線交叉( 3 , 20 )　=　是　And　交叉類型　=　1　Then", 400},
        {"丙丁MFI大於", "10分線", {"14", "80"}, "If　10分_丙丁MFI( 14 )　>　80　Then", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Result<ConditionRow> row = send(c.label, c.period, c.values);
        ASSERT_TRUE(row.ok()) << row.error().toStdString();
        EXPECT_EQ(row->text, u(c.text));
        // The height follows the rendered text, so a longer value can change it. In these cases 18
        // characters give 200, the 44 of the first case give 400, and 50 give 600.
        EXPECT_EQ(condition_row_height(row->text, GridKind::Sniper), c.height);
    }
    // Pins the lengths behind two of the heights: 18 characters for the row of 200 and 50 for the
    // MACD row of 600. Both rows were composed in the loop above, whose assertion would have ended
    // the test on a refusal, so the result is read here without asking ok().
    EXPECT_EQ(send("本根K線上漲幾點", "5分線", {"10"})->text.size(), 18);
    EXPECT_EQ(send("MACD黃金交叉", "5分線", {"10", "10", "10"})->text.size(), 50);
}

// The condition as written, its minutes and values filled in, beside the row's rendered text.
TEST(SniperCatalogue, WrittenTextsBesideTheRenderedOnes) {
    // Whole numbers without leading zeros, so that padding and rounding leave them looking as
    // typed and the two texts can be compared directly. There are five because 快速線位階 with its
    // limit takes five, and the first lies within 1 to 9 because 碰觸(跨越)技術線 uses it as its line
    // number.
    const QStringList values{u("5"), u("20"), u("9"), u("30"), u("50")};
    // The conditions whose two texts are expected to differ, and they differ only in underscores:
    // the day quotes gain one when rendered, the mtm and avg ones lose one. Conditions not named
    // here must render exactly as written.
    const struct {
        const char* label;
        const char* written;
        const char* rendered;
    } differences[] = {
        {"最高價大於前一日最高價", "If　15分_最高價　>　前1_日_最高價　Then", "If　15分_最高價　>　前1_日__最高價　Then"},
        {"最高價大於前一日收盤價", "If　15分_最高價　>　前1_日_收盤價　Then", "If　15分_最高價　>　前1_日__收盤價　Then"},
        {"最低價小於前一日最低價", "If　15分_最低價　<　前1_日_最低價　Then", "If　15分_最低價　<　前1_日__最低價　Then"},
        {"最低價小於前一日收盤價", "If　15分_最低價　<　前1_日_收盤價　Then", "If　15分_最低價　<　前1_日__收盤價　Then"},
        {"mtm大於", "If　15分_MTM__mtm( 5 , 20 )　>　9　Then", "If　15分_MTM_mtm( 5 , 20 )　>　9　Then"},
        {"avg大於", "If　15分_MTM__avg( 5 , 20 )　>　9　Then", "If　15分_MTM_avg( 5 , 20 )　>　9　Then"},
        {"mtm小於", "If　15分_MTM__mtm( 5 , 20 )　<　9　Then", "If　15分_MTM_mtm( 5 , 20 )　<　9　Then"},
        {"avg小於", "If　15分_MTM__avg( 5 , 20 )　<　9　Then", "If　15分_MTM_avg( 5 , 20 )　<　9　Then"},
    };
    std::size_t differing = 0;
    for (const SniperCondition* c : sniper_conditions()) {
        const QString label = sniper_condition_label(*c);
        SCOPED_TRACE(label.toStdString());
        QString written;
        // The pieces need not match the template letter for letter: 最低價小於前一日收盤價 has two
        // underscores after 日 in its template but one in the text built here.
        for (const QString& piece : sniper_condition_pieces(*c)) {
            // Has to be tested before the general ";" case. ";m" has nothing after its second
            // character, so it would be read as number 0 and index the values at -1.
            if (piece == u";m") written += u("15");
            else if (piece.startsWith(u';')) written += values[piece.mid(2).toInt() - 1];
            else written += piece;
        }
        // Passes just as many values as the condition has parameters.
        const Result<ConditionRow> row =
            compose_sniper_condition(*c, u("15分線"), values.mid(0, sniper_condition_parameters(*c).size()));
        ASSERT_TRUE(row.ok()) << row.error().toStdString();
        const auto* expected = std::find_if(std::begin(differences), std::end(differences),
                                            [&](const auto& d) { return u(d.label) == label; });
        // Not listed as differing, so the written and the rendered text must be the same.
        if (expected == std::end(differences)) {
            EXPECT_EQ(row->text, written);
            continue;
        }
        // Counted so that the check after the loop can tell whether each listed difference was
        // met; an entry whose label no longer matches a condition would otherwise go unnoticed.
        ++differing;
        EXPECT_EQ(written, u(expected->written));
        EXPECT_EQ(row->text, u(expected->rendered));
    }
    EXPECT_EQ(differing, std::size(differences));
}

TEST(SniperCatalogue, NumberForms) {
    // Same typed text, different field: "007" becomes 007 in a three-digit field but 7 in a plain
    // one, and "2.5" becomes 003 in the first kind but stays 2.5 in the second.
    const struct {
        const char* label;
        std::vector<const char*> values;
        const char* line;
    } cases[] = {
        // Three digits: rounded, halves away from zero.
        {"MA黃金交叉", {"2.5", "20"}, "017|0610D003020|008|026|014|177|008|0251|021"},
        {"MA黃金交叉", {"007", "0.5"}, "017|0610D007001|008|026|014|177|008|0251|021"},
        {"MA黃金交叉", {"999.4", "-0.4"}, "017|0610D999000|008|026|014|177|008|0251|021"},
        // Plain: the single-precision value in its shortest form.
        {"股價位階小於某數", {"007", "2.5"}, "017|0650D7|011|0252.5|021"},
        {"本根K線上漲幾點", {"-3"}, "017|0350D|009|025-3|021"},
        {"本根K線上漲幾點", {"0.1"}, "017|0350D|009|0250.1|021"},
        {"本根K線上漲幾點", {"1.23456789"}, "017|0350D|009|0251.234568|021"},
        {"本根K線上漲幾點", {" 10 "}, "017|0350D|009|02510|021"},
        // The window passes every box; those past the condition's parameters are not read.
        {"KD黃金交叉", {"9", "x", "", "x", "x", "x"}, "017|0710D9|008|026|014|177|008|0251|021"},
    };
    // The period is the same throughout, so the letter in these lines is always D and the
    // differences come from the values alone.
    for (const auto& c : cases) {
        const Result<ConditionRow> row = send(c.label, "5分線", c.values);
        // The expected line names the case in the message, because several cases share a label.
        ASSERT_TRUE(row.ok()) << c.line << ": " << row.error().toStdString();
        EXPECT_EQ(row->line, u(c.line));
    }
}

// Each refusal is compared by its full message, so a case fails as well when the input is refused
// for another reason than the intended one.
TEST(SniperCatalogue, RefusesWhatWouldNotReadOrFit) {
    // Shared by text that is no number, an empty box, a value too large for single precision such
    // as 1e40, and a list with fewer values than the condition has parameters.
    const char* not_a_number = "參數必須為數字!!";
    // The range of a three-digit field applies to the rounded number: 999.5 becomes 1000 and is
    // refused, while 999.4 becomes 999 and passes in the test above. The line number is not
    // rounded, so 2.5 is refused there.
    const struct {
        const char* label;
        const char* period;
        std::vector<const char*> values;
        const char* message;
    } cases[] = {
        {"MACD黃金交叉", "5分線", {"12", "abc", "9"}, not_a_number},
        {"本根K線上漲幾點", "5分線", {""}, not_a_number},
        {"本根K線上漲幾點", "5分線", {}, not_a_number},
        {"本根K線上漲幾點", "5分線", {"1e40"}, not_a_number},
        {"DIF位階大於某數", "5分線", {"12", "26", "9", "100"}, not_a_number},
        // A three-digit field of any other width moves the fields after it.
        {"MA黃金交叉", "5分線", {"1000", "20"}, "參數「均線1」必須是0到999的數字!!"},
        {"MA黃金交叉", "5分線", {"5", "-5"}, "參數「均線2」必須是0到999的數字!!"},
        {"MA黃金交叉", "5分線", {"999.5", "20"}, "參數「均線1」必須是0到999的數字!!"},
        {"丙丁MFI大於", "5分線", {"1000", "20"}, "參數「參數」必須是0到999的數字!!"},
        {"DIF位階小於某數", "5分線", {"12", "26", "9", "-1", "20"}, "參數「K線數」必須是0到999的數字!!"},
        // The line's number is one character of the token.
        {"碰觸(跨越)技術線", "5分線", {"0"}, "參數「數值」必須是1到9的整數!!"},
        {"碰觸(跨越)技術線", "5分線", {"10"}, "參數「數值」必須是1到9的整數!!"},
        {"碰觸(跨越)技術線", "5分線", {"2.5"}, "參數「數值」必須是1到9的整數!!"},
        {"碰觸(跨越)技術線", "5分線", {"-3"}, "參數「數值」必須是1到9的整數!!"},
        // A plain field wider than its place: the codec's own refusal.
        {"股價位階小於某數", "5分線", {"1000", "80"}, "「股價 位階」的參數格式不對：參數欄位超過 3 個字"},
        {"最高價大於前一日最高價", "週線", {}, "週期「週線」不是5分線到300分線之一!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Result<ConditionRow> row = send(c.label, c.period, c.values);
        // The message reads the row only when the assertion fails, which is when a row exists; an
        // input wrongly accepted then shows the line it produced.
        ASSERT_FALSE(row.ok()) << row->line.toStdString();
        EXPECT_EQ(row.error(), u(c.message));
    }
    // Ties the literal used above to the constant in the catalogue, so a change of wording in
    // either one alone is noticed.
    EXPECT_EQ(u(not_a_number), QString::fromUtf16(kSniperParameterNotANumber));
}

// What the sniper sends is compiled and run as it stands: every row must pass the check the
// runners and the editor give a line, and split back into its tokens with their own texts.
TEST(SniperCatalogue, EveryRowIsALineThatPassesTheLineCheck) {
    // One list serves all conditions, since values past a condition's parameters are not read. The
    // first must be a whole number from 1 to 9 for 碰觸(跨越)技術線; the fifth, 1.5, reaches only 快速線位階,
    // as its limit.
    const QStringList values{u("5"), u("20"), u("9"), u("30"), u("1.5")};
    for (const SniperCondition* c : sniper_conditions()) {
        // Every period is tried because its letter is part of the tokens: 97 conditions in 10
        // periods make 970 rows, each passed to three checkers.
        for (const QString& period : sniper_period_list()) {
            SCOPED_TRACE((sniper_condition_label(*c) + u' ' + period).toStdString());
            const Result<ConditionRow> row = compose_sniper_condition(*c, period, values);
            ASSERT_TRUE(row.ok()) << row.error().toStdString();
            EXPECT_TRUE(row_pairs(*row));
            const QStringList tokens = row_tokens(*row);
            for (LineChecker checker : {LineChecker::Runner, LineChecker::Editor, LineChecker::Generator}) {
                const std::optional<LineFault> fault = line_fault(tokens, checker, 1);
                // The fault's text is read only when the expectation fails, and then the optional
                // holds a fault, so the dereference is valid.
                EXPECT_FALSE(fault.has_value()) << int(checker) << ": " << fault->text.toStdString();
            }
        }
    }
}

// The day quotes of the rows are their code's whole list and read back as written.
TEST(SniperCatalogue, EveryListOfARowIsItsCodesWholeList) {
    // These fit the fields of all conditions, as in the line check above; the period can stay
    // fixed here.
    const QStringList values{u("5"), u("20"), u("9"), u("30"), u("1.5")};
    // Gathers the codes over all rows. Most rows add nothing, so the comparison is made once,
    // after the loop.
    std::set<int> codes;
    for (const SniperCondition* c : sniper_conditions()) {
        SCOPED_TRACE(sniper_condition_label(*c).toStdString());
        const Result<ConditionRow> row = compose_sniper_condition(*c, u("5分線"), values);
        ASSERT_TRUE(row.ok()) << row.error().toStdString();
        // The helper takes whole lines, so the row's tokens are joined again with the separator.
        // It makes its own checks and returns the codes whose lists it found in the line.
        const std::set<int> written = testing::expect_whole_lists({row_tokens(*row).join(kTokenSeparator)});
        codes.insert(written.begin(), written.end());
    }
    // Equality works both ways: at least one row must carry a day quote, and no row may carry a
    // list of another code. A new condition with a different kind of list has to be added here.
    EXPECT_EQ(codes, std::set<int>{fn::DayQuote});
}

}  // namespace
}  // namespace kavo
