/*
 * Holds a fixed catalogue of trading conditions, grouped for a selection tree, and turns one
 * chosen condition, a minute period and typed parameter values into a finished If ... Then row.
 * Each condition is kept twice, side by side: as written pieces for display and as token rows for
 * encoding. The table is built on first use and then only read, and callers get pointers into it.
 * On composing, the period letter and the numbers are resolved first; then each token row is
 * encoded, rendered to text and collected, and the first failure ends the whole request.
 */
#include "sniper/sniper_catalogue.h"

#include "common/basic_number.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/periods.h"
#include "strategy/render/token_renderer.h"

#include <cmath>
#include <initializer_list>

namespace kavo {

// A unity batch shares one anonymous namespace among the area's sources.
namespace catalogue_rows {
namespace {

// Bar offsets as the payload carries them: one character, 0 for the bar in progress and 1 for the
// one before it, which the written pieces show as 前1_.
constexpr QChar kCurrentBar = u'0';
constexpr QChar kPreviousBar = u'1';

// How a parameter's value is written into a token: as the number reads, or rounded to a whole
// number of three digits for the fields that keep three characters.
enum class Form : uint8_t { Plain, ThreeDigits };

// Points to one of the condition's parameters by its position, counted from 1 as in the v1 to v5
// placeholders. Filling subtracts 1 before indexing and doesn't check the range, so a row must not
// name a parameter its condition doesn't declare.
struct Place {
    int parameter;  // 1 to 5
    Form form;
};
Place plain(int parameter) { return {parameter, Form::Plain}; }
Place three(int parameter) { return {parameter, Form::ThreeDigits}; }

// Picks the case in Filling::token that encodes the row, and with it which other TokenRow fields
// are read. A new layout needs a case there, or composing a condition that uses it fails.
enum class Layout : uint8_t {
    Code,       // the code alone
    Number,     // a number literal: its fixed text, or one parameter
    Indicator,  // the head and the parameter fields, the EMA flag
    MoneyFlow,  // the head, the variant and the bar count
    Series,     // the head alone
    DrawnLine,  // the line's digit where the period letter would stand
    DayQuote,   // the previous day's quote field
};

// One token of the condition between If and Then; the period letter comes with the send.
struct TokenRow {
    // Decides which of the fields below count: a Code row reads only its code, and a Number row
    // ignores the offset.
    Layout layout = Layout::Code;
    int code = 0;
    // Read by the layouts that refer to a bar or a day; stays at the current bar unless a row asks
    // for the previous one.
    QChar offset = kCurrentBar;
    // For an indicator, the order here is the order of the fields in the payload. For a number, an
    // empty list means the fixed text is used instead.
    std::vector<Place> places;
    // Read by the Indicator layout alone. It is what separates an EMA from the plain average,
    // since both use the same function code.
    bool exponential = false;
    QString text;  // a fixed number, the money-flow variant, the day quote's field
};

// Common start of the helpers below. Places, EMA flag and text keep their defaults, so each helper
// sets only what its layout needs.
TokenRow row(Layout layout, int code, QChar offset = kCurrentBar) {
    TokenRow t;
    t.layout = layout;
    t.code = code;
    t.offset = offset;
    return t;
}
TokenRow op(int code) { return row(Layout::Code, code); }
// A constant in the condition, such as the 1 or -1 a cross type is compared with. Places stay
// empty, which is how Filling tells it from a number the user supplies.
TokenRow number(const char16_t* text) {
    TokenRow t = row(Layout::Number, fn::Number);
    t.text = QString::fromUtf16(text);
    return t;
}
// A number typed by the user; the text stays empty because the place takes precedence.
TokenRow number(Place p) {
    TokenRow t = row(Layout::Number, fn::Number);
    t.places = {p};
    return t;
}
// Fields are listed in payload order, each with its own form: {three(1), three(2)} with the values
// 5 and 20 gives the fields 005 and 020.
TokenRow indicator(int code, std::vector<Place> fields, QChar offset = kCurrentBar) {
    TokenRow t = row(Layout::Indicator, code, offset);
    t.places = std::move(fields);
    return t;
}
// Same code and fields as the plain average's token with the flag set, so AverageCross,
// AveragePrice and AverageStep each serve two kinds of average.
TokenRow ema(int code, std::vector<Place> fields) {
    TokenRow t = indicator(code, std::move(fields));
    t.exponential = true;
    return t;
}
// Both money-flow conditions share one function code, and the variant tells them apart. Filling
// takes the variant's first character, so it must not be empty.
TokenRow money_flow(const char16_t* variant, Place bars) {
    TokenRow t = row(Layout::MoneyFlow, fn::Mfi);
    t.places = {bars};
    t.text = QString::fromUtf16(variant);
    return t;
}
// For values that take no parameter, such as a price or the volume; the head of offset and period
// letter says everything.
TokenRow series(int code, QChar offset = kCurrentBar) { return row(Layout::Series, code, offset); }
TokenRow previous(int code) { return series(code, kPreviousBar); }
// The place's form has no effect here: Filling reads the value through line_digit, which accepts
// only a single digit from 1 to 9.
TokenRow drawn_line(Place line) {
    TokenRow t = row(Layout::DrawnLine, fn::DrawnLine);
    t.places = {line};
    return t;
}
// The day quote's field is its dialog's numbered option: "4.收盤價".
TokenRow previous_day(int field, const char16_t* caption) {
    TokenRow t = row(Layout::DayQuote, fn::DayQuote, kPreviousBar);
    t.text = payload::encode_numbered_option(field, caption);
    return t;
}

// The written pieces' placeholders: the period's minutes and parameter N's value.
constexpr const char16_t* kM = u";m";
// template_of reads the character at index 2 as the parameter's number, so a placeholder must keep
// the shape of semicolon, letter, one digit. For the same reason no literal piece may begin with a
// semicolon.
constexpr const char16_t* kV1 = u";v1";
constexpr const char16_t* kV2 = u";v2";
constexpr const char16_t* kV3 = u";v3";
constexpr const char16_t* kV4 = u";v4";
constexpr const char16_t* kV5 = u";v5";

}  // namespace
}  // namespace catalogue_rows

// Stands between two openings of catalogue_rows because it needs TokenRow complete and Table needs
// it complete in turn. Outside code reads it through the accessor functions near the end.
struct SniperCondition {
    QString label;
    // The names shown for the values, in the order the values are given; a Place or placeholder
    // numbered N means entry N - 1 here.
    QStringList parameters;
    QStringList pieces;  // the condition as written, with its placeholders
    // The condition as the user sees it before filling in values, with parameter names where the
    // numbers will go.
    QString template_text;
    // Leaves out the opening If and closing Then, which compose_sniper_condition adds, although
    // the pieces do contain both words. Pieces and tokens are written by hand and nothing compares
    // them, so a change to one has to be made in the other too.
    std::vector<catalogue_rows::TokenRow> tokens;
};

namespace catalogue_rows {
namespace {

QStringList texts(std::initializer_list<const char16_t*> list) {
    QStringList out;
    for (const char16_t* t : list) out << QString::fromUtf16(t);
    return out;
}

// "?" for the minutes and each parameter's name for its value.
QString template_of(const QStringList& pieces, const QStringList& parameters) {
    QString out;
    for (const QString& piece : pieces) {
        // The minutes are tested first because their placeholder also starts with a semicolon and
        // has no digit. For ;v2 the digit 2 gives index 1, the second name; an index beyond the
        // list adds an empty string.
        if (piece == QStringView(kM)) out += u'?';
        else if (piece.startsWith(u';')) out += parameters.value(piece.mid(2, 1).toInt() - 1);
        else out += piece;
    }
    return out;
}

// Filled in three steps: group() opens a group, add() appends conditions to it, and link() runs
// once at the end to set the pointers. The groups and the flat list point into the conditions
// vector, so nothing may be added after linking and the table must not be copied.
struct Table {
    std::vector<SniperCondition> conditions;
    std::vector<std::size_t> group_of;  // one per condition
    std::vector<SniperGroup> groups;
    // The same conditions as in the groups, in the order they were added, for searching without
    // walking the tree.
    std::vector<const SniperCondition*> all;

    // The conditions added after it, up to the next group, are the group's.
    void group(const char16_t* label) { groups.push_back({QString::fromUtf16(label), {}}); }

    // A few conditions show the user a template that is not their written pieces'.
    void add(const char16_t* label, std::initializer_list<const char16_t*> parameters,
             std::initializer_list<const char16_t*> pieces, std::vector<TokenRow> tokens,
             const char16_t* own_template = nullptr) {
        // The template starts out empty because it is derived on the next line from the pieces and
        // parameters already stored in c.
        SniperCondition c{QString::fromUtf16(label), texts(parameters), texts(pieces), QString(), std::move(tokens)};
        c.template_text = own_template ? QString::fromUtf16(own_template) : template_of(c.pieces, c.parameters);
        conditions.push_back(std::move(c));
        // Refers to the group opened last. With no group open, size() - 1 would wrap round to a
        // huge index and link() would write out of bounds, so group() has to come first.
        group_of.push_back(groups.size() - 1);
    }

    // Once every condition has its place in memory.
    void link() {
        // Taking addresses during add() would not work: the vector moves its elements whenever it
        // grows, which would leave earlier pointers dangling.
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            groups[group_of[i]].conditions.push_back(&conditions[i]);
            all.push_back(&conditions[i]);
        }
    }
};

// The window's tree, group by group.
Table catalogue_table() {
    Table t;
    using namespace fn;

    // A cross takes two tests: that a cross happened, and that its type is 1. Parameters go in as
    // fields of the cross token, while the type is a separate token compared with a fixed number.
    t.group(u"黃金交叉");
    t.add(u"MA黃金交叉", {u"均線1", u"均線2"},
          {u"If　", kM, u"分_均線交叉( ", kV1, u" , ", kV2, u" )　=　是　And　交叉類型　=　1　Then"},
          {indicator(AverageCross, {three(1), three(2)}), op(Equal), op(Yes), op(And), op(CrossType), op(Equal), number(u"1")});
    // Differs from the MA row only by the EMA flag in the first token; the code is the same
    // AverageCross.
    t.add(u"EMA黃金交叉", {u"均線1", u"均線2"},
          {u"If　", kM, u"分_EMA交叉( ", kV1, u" , ", kV2, u" )　=　是　And　交叉類型　=　1　Then"},
          {ema(AverageCross, {three(1), three(2)}), op(Equal), op(Yes), op(And), op(CrossType), op(Equal), number(u"1")});
    t.add(u"KD黃金交叉", {u"參數"},
          {u"If　", kM, u"分_KD交叉( ", kV1, u" )　=　是　And　交叉類型　=　1　Then"},
          {indicator(KdCross, {plain(1)}), op(Equal), op(Yes), op(And), op(CrossType), op(Equal), number(u"1")});
    t.add(u"MACD黃金交叉", {u"MACD", u"快速線", u"慢速線"},
          {u"If　", kM, u"分_MACD交叉( ", kV1, u" , ", kV2, u" , ", kV3, u" )　=　是　And　交叉類型　=　1　Then"},
          {indicator(MacdCross, {three(1), three(2), three(3)}), op(Equal), op(Yes), op(And), op(CrossType), op(Equal),
           number(u"1")});
    t.add(u"MTM黃金交叉", {u"MTM", u"均線"},
          {u"If　", kM, u"分_MTM交叉( ", kV1, u" , ", kV2, u" )　=　是　And　交叉類型　=　1　Then"},
          {indicator(MtmCross, {three(1), three(2)}), op(Equal), op(Yes), op(And), op(CrossType), op(Equal), number(u"1")});

    // The same tokens as the golden crosses, with the final number -1 in place of 1.
    t.group(u"死亡交叉");
    t.add(u"MA死亡交叉", {u"均線1", u"均線2"},
          {u"If　", kM, u"分_均線交叉( ", kV1, u" , ", kV2, u" )　=　是　And　交叉類型　=　-1　Then"},
          {indicator(AverageCross, {three(1), three(2)}), op(Equal), op(Yes), op(And), op(CrossType), op(Equal), number(u"-1")});
    t.add(u"EMA死亡交叉", {u"均線1", u"均線2"},
          {u"If　", kM, u"分_EMA交叉( ", kV1, u" , ", kV2, u" )　=　是　And　交叉類型　=　-1　Then"},
          {ema(AverageCross, {three(1), three(2)}), op(Equal), op(Yes), op(And), op(CrossType), op(Equal), number(u"-1")});
    t.add(u"KD死亡交叉", {u"參數"},
          {u"If　", kM, u"分_KD交叉( ", kV1, u" )　=　是　And　交叉類型　=　-1　Then"},
          {indicator(KdCross, {plain(1)}), op(Equal), op(Yes), op(And), op(CrossType), op(Equal), number(u"-1")});
    t.add(u"MACD死亡交叉", {u"MACD", u"快速線", u"慢速線"},
          {u"If　", kM, u"分_MACD交叉( ", kV1, u" , ", kV2, u" , ", kV3, u" )　=　是　And　交叉類型　=　-1　Then"},
          {indicator(MacdCross, {three(1), three(2), three(3)}), op(Equal), op(Yes), op(And), op(CrossType), op(Equal),
           number(u"-1")});
    t.add(u"MTM死亡交叉", {u"MTM", u"均線"},
          {u"If　", kM, u"分_MTM交叉( ", kV1, u" , ", kV2, u" )　=　是　And　交叉類型　=　-1　Then"},
          {indicator(MtmCross, {three(1), three(2)}), op(Equal), op(Yes), op(And), op(CrossType), op(Equal), number(u"-1")});

    // Each condition compares a level with the last parameter. The earlier parameters are fields
    // inside the indicator, while the last is a number token of its own and so keeps its decimals
    // and sign instead of being padded to three digits.
    t.group(u"位階(大於)");
    t.add(u"股價位階大於某數", {u"K線數", u"數值"}, {u"If　", kM, u"分_股價位階( ", kV1, u" )　>　", kV2, u"　Then"},
          {indicator(PriceLevel, {plain(1)}), op(Greater), number(plain(2))});
    t.add(u"成交量位階大於某數", {u"K線數", u"數值"}, {u"If　", kM, u"分_成交量位階( ", kV1, u" )　>　", kV2, u"　Then"},
          {indicator(VolumeLevel, {plain(1)}), op(Greater), number(plain(2))});
    // Uses all five places. With 9, 12, 26, 20 and 80 the indicator's fields are 009, 012, 026 and
    // 020, and 80 becomes the number after the comparison.
    t.add(u"DIF位階大於某數", {u"MACD", u"快速線", u"慢速線", u"K線數", u"數值"},
          {u"If　", kM, u"分_快速線位階( ", kV1, u" , ", kV2, u" , ", kV3, u" , ", kV4, u" )　>　", kV5, u"　Then"},
          {indicator(MacdFastLevel, {three(1), three(2), three(3), three(4)}), op(Greater), number(plain(5))});
    t.add(u"BIAS位階大於某數", {u"參數", u"K線數", u"數值"},
          {u"If　", kM, u"分_BIAS位階( ", kV1, u" , ", kV2, u" )　>　", kV3, u"　Then"},
          {indicator(BiasLevel, {three(1), three(2)}), op(Greater), number(plain(3))});
    t.add(u"CCI位階大於某數", {u"參數", u"K線數", u"數值"},
          {u"If　", kM, u"分_CCI位階( ", kV1, u" , ", kV2, u" )　>　", kV3, u"　Then"},
          {indicator(CciLevel, {three(1), three(2)}), op(Greater), number(plain(3))});
    t.add(u"+DI位階大於某數", {u"參數", u"K線數", u"數值"},
          {u"If　", kM, u"分_+DI位階( ", kV1, u" , ", kV2, u" )　>　", kV3, u"　Then"},
          {indicator(PlusDiLevel, {three(1), three(2)}), op(Greater), number(plain(3))});
    t.add(u"-DI位階大於某數", {u"參數", u"K線數", u"數值"},
          {u"If　", kM, u"分_-DI位階( ", kV1, u" , ", kV2, u" )　>　", kV3, u"　Then"},
          {indicator(MinusDiLevel, {three(1), three(2)}), op(Greater), number(plain(3))});
    t.add(u"mtm位階大於某數", {u"MTM", u"均線", u"K線數", u"數值"},
          {u"If　", kM, u"分_mtm位階( ", kV1, u" , ", kV2, u" , ", kV3, u" )　>　", kV4, u"　Then"},
          {indicator(MtmLevel, {three(1), three(2), three(3)}), op(Greater), number(plain(4))});

    // Mirrors the group above with Less for Greater; the places and forms are the same, so a
    // change to a token's fields there usually belongs here too.
    t.group(u"位階(小於)");
    t.add(u"股價位階小於某數", {u"K線數", u"數值"}, {u"If　", kM, u"分_股價位階( ", kV1, u" )　<　", kV2, u"　Then"},
          {indicator(PriceLevel, {plain(1)}), op(Less), number(plain(2))});
    t.add(u"成交量位階小於某數", {u"K線數", u"數值"}, {u"If　", kM, u"分_成交量位階( ", kV1, u" )　<　", kV2, u"　Then"},
          {indicator(VolumeLevel, {plain(1)}), op(Less), number(plain(2))});
    t.add(u"DIF位階小於某數", {u"MACD", u"快速線", u"慢速線", u"K線數", u"數值"},
          {u"If　", kM, u"分_快速線位階( ", kV1, u" , ", kV2, u" , ", kV3, u" , ", kV4, u" )　<　", kV5, u"　Then"},
          {indicator(MacdFastLevel, {three(1), three(2), three(3), three(4)}), op(Less), number(plain(5))});
    t.add(u"BIAS位階小於某數", {u"參數", u"K線數", u"數值"},
          {u"If　", kM, u"分_BIAS位階( ", kV1, u" , ", kV2, u" )　<　", kV3, u"　Then"},
          {indicator(BiasLevel, {three(1), three(2)}), op(Less), number(plain(3))});
    t.add(u"CCI位階小於某數", {u"參數", u"K線數", u"數值"},
          {u"If　", kM, u"分_CCI位階( ", kV1, u" , ", kV2, u" )　<　", kV3, u"　Then"},
          {indicator(CciLevel, {three(1), three(2)}), op(Less), number(plain(3))});
    t.add(u"+DI位階小於某數", {u"參數", u"K線數", u"數值"},
          {u"If　", kM, u"分_+DI位階( ", kV1, u" , ", kV2, u" )　<　", kV3, u"　Then"},
          {indicator(PlusDiLevel, {three(1), three(2)}), op(Less), number(plain(3))});
    t.add(u"-DI位階小於某數", {u"參數", u"K線數", u"數值"},
          {u"If　", kM, u"分_-DI位階( ", kV1, u" , ", kV2, u" )　<　", kV3, u"　Then"},
          {indicator(MinusDiLevel, {three(1), three(2)}), op(Less), number(plain(3))});
    t.add(u"mtm位階小於某數", {u"MTM", u"均線", u"K線數", u"數值"},
          {u"If　", kM, u"分_mtm位階( ", kV1, u" , ", kV2, u" , ", kV3, u" )　<　", kV4, u"　Then"},
          {indicator(MtmLevel, {three(1), three(2), three(3)}), op(Less), number(plain(4))});

    // Both sides of these comparisons usually refer to bars, so the minutes appear twice in the
    // pieces. One period letter serves the whole condition, and the two sides can't use different
    // periods.
    t.group(u"行情相關(大於)");
    t.add(u"最高價大於MA", {u"K線數"}, {u"If　", kM, u"分_最高價　>　", kM, u"分_均價( ", kV1, u" )　Then"},
          {series(HighPrice), op(Greater), indicator(AveragePrice, {three(1)})});
    t.add(u"最高價大於EMA", {u"K線數"}, {u"If　", kM, u"分_最高價　>　", kM, u"分_EMA( ", kV1, u" )　Then"},
          {series(HighPrice), op(Greater), ema(AveragePrice, {three(1)})});
    // The range is read as of the previous bar. A range that included the current bar could not be
    // exceeded by that bar's own high.
    t.add(u"最高價大於區間最高價", {u"K線數"}, {u"If　", kM, u"分_最高價　>　前1_", kM, u"分_區間最高價( ", kV1, u" )　Then"},
          {series(HighPrice), op(Greater), indicator(RangeHigh, {plain(1)}, kPreviousBar)});
    // The day quote has no minutes in its piece because its payload carries a day count and a
    // field, not the period letter.
    t.add(u"最高價大於前一日最高價", {}, {u"If　", kM, u"分_最高價　>　前1_日_最高價　Then"},
          {series(HighPrice), op(Greater), previous_day(2, u"最高價")});
    t.add(u"最高價大於前一日收盤價", {}, {u"If　", kM, u"分_最高價　>　前1_日_收盤價　Then"},
          {series(HighPrice), op(Greater), previous_day(4, u"收盤價")});
    t.add(u"最高價大於前一根K線最高價", {}, {u"If　", kM, u"分_最高價　>　前1_", kM, u"分_最高價　Then"},
          {series(HighPrice), op(Greater), previous(HighPrice)});
    t.add(u"最高價大於保歷加上限", {u"K線數"}, {u"If　", kM, u"分_最高價　>　", kM, u"分_保歷加上限( ", kV1, u" )　Then"},
          {series(HighPrice), op(Greater), indicator(BollingerUpper, {plain(1)})});
    t.add(u"收盤價大於開盤價", {}, {u"If　", kM, u"分_收盤價　>　", kM, u"分_開盤價　Then"},
          {series(ClosePrice), op(Greater), series(OpenPrice)});
    // The typed value is compared directly with the bar's change, so 5 gives 漲跌 > 5.
    t.add(u"本根K線上漲幾點", {u"點數"}, {u"If　", kM, u"分_漲跌　>　", kV1, u"　Then"},
          {series(Change), op(Greater), number(plain(1))});
    t.add(u"成交量大於前一根K線成交量", {}, {u"If　", kM, u"分_成交量　>　前1_", kM, u"分_成交量　Then"},
          {series(Volume), op(Greater), previous(Volume)});
    // The second parameter is a multiplier: with 20 and 2 the test is volume > average volume of
    // 20 bars * 2. It is encoded as a Times token followed by a number.
    t.add(u"成交量大於均量", {u"K線數", u"數值"},
          {u"If　", kM, u"分_成交量　>　", kM, u"分_均量( ", kV1, u" )　*　", kV2, u"　Then"},
          {series(Volume), op(Greater), indicator(AverageVolume, {plain(1)}), op(Times), number(plain(2))});

    t.group(u"行情相關(小於)");
    t.add(u"最低價小於MA", {u"K線數"}, {u"If　", kM, u"分_最低價　<　", kM, u"分_均價( ", kV1, u" )　Then"},
          {series(LowPrice), op(Less), indicator(AveragePrice, {three(1)})});
    t.add(u"最低價小於EMA", {u"K線數"}, {u"If　", kM, u"分_最低價　<　", kM, u"分_EMA( ", kV1, u" )　Then"},
          {series(LowPrice), op(Less), ema(AveragePrice, {three(1)})});
    // The label says 區間最高價; the condition reads the range's low.
    t.add(u"最低價小於區間最高價", {u"K線數"}, {u"If　", kM, u"分_最低價　<　前1_", kM, u"分_區間最低價( ", kV1, u" )　Then"},
          {series(LowPrice), op(Less), indicator(RangeLow, {plain(1)}, kPreviousBar)});
    t.add(u"最低價小於前一日最低價", {}, {u"If　", kM, u"分_最低價　<　前1_日_最低價　Then"},
          {series(LowPrice), op(Less), previous_day(3, u"最低價")});
    // Passes its own template, so template_of is skipped for it; the written pieces and the tokens
    // are unaffected.
    t.add(u"最低價小於前一日收盤價", {}, {u"If　", kM, u"分_最低價　<　前1_日_收盤價　Then"},
          {series(LowPrice), op(Less), previous_day(4, u"收盤價")}, u"If　?分_最低價　<　前1_日__收盤價　Then");
    t.add(u"最低價小於前一根K線最低價", {}, {u"If　", kM, u"分_最低價　<　前1_", kM, u"分_最低價　Then"},
          {series(LowPrice), op(Less), previous(LowPrice)});
    t.add(u"最低價小於保歷加下限", {u"K線數"}, {u"If　", kM, u"分_最低價　<　", kM, u"分_保歷加下限( ", kV1, u" )　Then"},
          {series(LowPrice), op(Less), indicator(BollingerLower, {plain(1)})});
    t.add(u"收盤價小於開盤價", {}, {u"If　", kM, u"分_收盤價　<　", kM, u"分_開盤價　Then"},
          {series(ClosePrice), op(Less), series(OpenPrice)});
    // The sign is left as typed: a drop of more than 5 points is entered as -5, giving 漲跌 < -5.
    t.add(u"本根K線下跌幾點", {u"點數"}, {u"If　", kM, u"分_漲跌　<　", kV1, u"　Then"},
          {series(Change), op(Less), number(plain(1))});

    // Forms differ within this group: the MACD, MTM and MFI fields are padded to three digits,
    // while the single-parameter indicators from KD to CCI write the number as it reads.
    t.group(u"技術指標(大於)");
    t.add(u"K值大於", {u"參數", u"數值"}, {u"If　", kM, u"分_KD_k( ", kV1, u" )　>　", kV2, u"　Then"},
          {indicator(KdK, {plain(1)}), op(Greater), number(plain(2))});
    t.add(u"D值大於", {u"參數", u"數值"}, {u"If　", kM, u"分_KD_d( ", kV1, u" )　>　", kV2, u"　Then"},
          {indicator(KdD, {plain(1)}), op(Greater), number(plain(2))});
    t.add(u"J值大於", {u"參數", u"數值"}, {u"If　", kM, u"分_KD_J( ", kV1, u" )　>　", kV2, u"　Then"},
          {indicator(KdJ, {plain(1)}), op(Greater), number(plain(2))});
    // The template shown has two underscores after 分 where the pieces have one, so it can't be
    // derived from them and is given in full. The MACD rows below do the same.
    t.add(u"DIF大於", {u"MACD", u"快速線", u"慢速線", u"數值"},
          {u"If　", kM, u"分_MACD快速線( ", kV1, u" , ", kV2, u" , ", kV3, u" )　>　", kV4, u"　Then"},
          {indicator(MacdFast, {three(1), three(2), three(3)}), op(Greater), number(plain(4))},
          u"If　?分__MACD快速線( MACD , 快速線 , 慢速線 )　>　數值　Then");
    t.add(u"Macd大於", {u"MACD", u"快速線", u"慢速線", u"數值"},
          {u"If　", kM, u"分_MACD慢速線( ", kV1, u" , ", kV2, u" , ", kV3, u" )　>　", kV4, u"　Then"},
          {indicator(MacdSlow, {three(1), three(2), three(3)}), op(Greater), number(plain(4))},
          u"If　?分__MACD慢速線( MACD , 快速線 , 慢速線 )　>　數值　Then");
    t.add(u"D-M大於", {u"MACD", u"快速線", u"慢速線", u"數值"},
          {u"If　", kM, u"分_MACD差柱( ", kV1, u" , ", kV2, u" , ", kV3, u" )　>　", kV4, u"　Then"},
          {indicator(MacdHistogram, {three(1), three(2), three(3)}), op(Greater), number(plain(4))},
          u"If　?分__MACD差柱( MACD , 快速線 , 慢速線 )　>　數值　Then");
    t.add(u"mtm大於", {u"MTM", u"均線", u"數值"}, {u"If　", kM, u"分_MTM__mtm( ", kV1, u" , ", kV2, u" )　>　", kV3, u"　Then"},
          {indicator(Mtm, {three(1), three(2)}), op(Greater), number(plain(3))});
    t.add(u"avg大於", {u"MTM", u"均線", u"數值"}, {u"If　", kM, u"分_MTM__avg( ", kV1, u" , ", kV2, u" )　>　", kV3, u"　Then"},
          {indicator(MtmAverage, {three(1), three(2)}), op(Greater), number(plain(3))});
    t.add(u"RSI大於", {u"參數", u"數值"}, {u"If　", kM, u"分_RSI( ", kV1, u" )　>　", kV2, u"　Then"},
          {indicator(Rsi, {plain(1)}), op(Greater), number(plain(2))});
    t.add(u"BIAS大於", {u"參數", u"數值"}, {u"If　", kM, u"分_BIAS( ", kV1, u" )　>　", kV2, u"　Then"},
          {indicator(Bias, {plain(1)}), op(Greater), number(plain(2))});
    t.add(u"W%R大於", {u"參數", u"數值"}, {u"If　", kM, u"分_W%R( ", kV1, u" )　>　", kV2, u"　Then"},
          {indicator(WilliamsR, {plain(1)}), op(Greater), number(plain(2))});
    t.add(u"+DI大於", {u"參數", u"數值"}, {u"If　", kM, u"分_DMI_+DI( ", kV1, u" )　>　", kV2, u"　Then"},
          {indicator(PlusDi, {plain(1)}), op(Greater), number(plain(2))});
    t.add(u"-DI大於", {u"參數", u"數值"}, {u"If　", kM, u"分_DMI_-DI( ", kV1, u" )　>　", kV2, u"　Then"},
          {indicator(MinusDi, {plain(1)}), op(Greater), number(plain(2))});
    t.add(u"ADX大於", {u"參數", u"數值"}, {u"If　", kM, u"分_DMI_ADX( ", kV1, u" )　>　", kV2, u"　Then"},
          {indicator(Adx, {plain(1)}), op(Greater), number(plain(2))});
    t.add(u"ADXR大於", {u"參數", u"數值"}, {u"If　", kM, u"分_DMI_ADXR( ", kV1, u" )　>　", kV2, u"　Then"},
          {indicator(Adxr, {plain(1)}), op(Greater), number(plain(2))});
    t.add(u"CCI大於", {u"參數", u"數值"}, {u"If　", kM, u"分_CCI( ", kV1, u" )　>　", kV2, u"　Then"},
          {indicator(Cci, {plain(1)}), op(Greater), number(plain(2))});
    // 丙丁MFI and MFI below differ only in the variant character, 2 against 1.
    t.add(u"丙丁MFI大於", {u"參數", u"數值"}, {u"If　", kM, u"分_丙丁MFI( ", kV1, u" )　>　", kV2, u"　Then"},
          {money_flow(u"2", three(1)), op(Greater), number(plain(2))});
    t.add(u"MFI大於", {u"參數", u"數值"}, {u"If　", kM, u"分_MFI( ", kV1, u" )　>　", kV2, u"　Then"},
          {money_flow(u"1", three(1)), op(Greater), number(plain(2))});

    // The same indicators in the same order as the group above, compared with Less.
    t.group(u"技術指標(小於)");
    t.add(u"K值小於", {u"參數", u"數值"}, {u"If　", kM, u"分_KD_k( ", kV1, u" )　<　", kV2, u"　Then"},
          {indicator(KdK, {plain(1)}), op(Less), number(plain(2))});
    t.add(u"D值小於", {u"參數", u"數值"}, {u"If　", kM, u"分_KD_d( ", kV1, u" )　<　", kV2, u"　Then"},
          {indicator(KdD, {plain(1)}), op(Less), number(plain(2))});
    t.add(u"J值小於", {u"參數", u"數值"}, {u"If　", kM, u"分_KD_J( ", kV1, u" )　<　", kV2, u"　Then"},
          {indicator(KdJ, {plain(1)}), op(Less), number(plain(2))});
    t.add(u"DIF小於", {u"MACD", u"快速線", u"慢速線", u"數值"},
          {u"If　", kM, u"分_MACD快速線( ", kV1, u" , ", kV2, u" , ", kV3, u" )　<　", kV4, u"　Then"},
          {indicator(MacdFast, {three(1), three(2), three(3)}), op(Less), number(plain(4))},
          u"If　?分__MACD快速線( MACD , 快速線 , 慢速線 )　<　數值　Then");
    t.add(u"Macd小於", {u"MACD", u"快速線", u"慢速線", u"數值"},
          {u"If　", kM, u"分_MACD慢速線( ", kV1, u" , ", kV2, u" , ", kV3, u" )　<　", kV4, u"　Then"},
          {indicator(MacdSlow, {three(1), three(2), three(3)}), op(Less), number(plain(4))},
          u"If　?分__MACD慢速線( MACD , 快速線 , 慢速線 )　<　數值　Then");
    t.add(u"D-M小於", {u"MACD", u"快速線", u"慢速線", u"數值"},
          {u"If　", kM, u"分_MACD差柱( ", kV1, u" , ", kV2, u" , ", kV3, u" )　<　", kV4, u"　Then"},
          {indicator(MacdHistogram, {three(1), three(2), three(3)}), op(Less), number(plain(4))},
          u"If　?分__MACD差柱( MACD , 快速線 , 慢速線 )　<　數值　Then");
    t.add(u"mtm小於", {u"MTM", u"均線", u"數值"}, {u"If　", kM, u"分_MTM__mtm( ", kV1, u" , ", kV2, u" )　<　", kV3, u"　Then"},
          {indicator(Mtm, {three(1), three(2)}), op(Less), number(plain(3))});
    t.add(u"avg小於", {u"MTM", u"均線", u"數值"}, {u"If　", kM, u"分_MTM__avg( ", kV1, u" , ", kV2, u" )　<　", kV3, u"　Then"},
          {indicator(MtmAverage, {three(1), three(2)}), op(Less), number(plain(3))});
    t.add(u"RSI小於", {u"參數", u"數值"}, {u"If　", kM, u"分_RSI( ", kV1, u" )　<　", kV2, u"　Then"},
          {indicator(Rsi, {plain(1)}), op(Less), number(plain(2))});
    t.add(u"BIAS小於", {u"參數", u"數值"}, {u"If　", kM, u"分_BIAS( ", kV1, u" )　<　", kV2, u"　Then"},
          {indicator(Bias, {plain(1)}), op(Less), number(plain(2))});
    t.add(u"W%R小於", {u"參數", u"數值"}, {u"If　", kM, u"分_W%R( ", kV1, u" )　<　", kV2, u"　Then"},
          {indicator(WilliamsR, {plain(1)}), op(Less), number(plain(2))});
    t.add(u"+DI小於", {u"參數", u"數值"}, {u"If　", kM, u"分_DMI_+DI( ", kV1, u" )　<　", kV2, u"　Then"},
          {indicator(PlusDi, {plain(1)}), op(Less), number(plain(2))});
    t.add(u"-DI小於", {u"參數", u"數值"}, {u"If　", kM, u"分_DMI_-DI( ", kV1, u" )　<　", kV2, u"　Then"},
          {indicator(MinusDi, {plain(1)}), op(Less), number(plain(2))});
    t.add(u"ADX小於", {u"參數", u"數值"}, {u"If　", kM, u"分_DMI_ADX( ", kV1, u" )　<　", kV2, u"　Then"},
          {indicator(Adx, {plain(1)}), op(Less), number(plain(2))});
    t.add(u"ADXR小於", {u"參數", u"數值"}, {u"If　", kM, u"分_DMI_ADXR( ", kV1, u" )　<　", kV2, u"　Then"},
          {indicator(Adxr, {plain(1)}), op(Less), number(plain(2))});
    t.add(u"CCI小於", {u"參數", u"數值"}, {u"If　", kM, u"分_CCI( ", kV1, u" )　<　", kV2, u"　Then"},
          {indicator(Cci, {plain(1)}), op(Less), number(plain(2))});
    t.add(u"丙丁MFI小於", {u"參數", u"數值"}, {u"If　", kM, u"分_丙丁MFI( ", kV1, u" )　<　", kV2, u"　Then"},
          {money_flow(u"2", three(1)), op(Less), number(plain(2))});
    t.add(u"MFI小於", {u"參數", u"數值"}, {u"If　", kM, u"分_MFI( ", kV1, u" )　<　", kV2, u"　Then"},
          {money_flow(u"1", three(1)), op(Less), number(plain(2))});

    // The average-price divergences take a bar count and are indicator tokens; the volume
    // divergences take none and are series tokens. The previous-bar versions change only the
    // offset, through an argument for the former and previous() for the latter.
    t.group(u"背離");
    t.add(u"高檔均價背離", {u"參數"}, {u"If　", kM, u"分_高檔均價背離( ", kV1, u" )　=　是　Then"},
          {indicator(HighAverageDivergence, {three(1)}), op(Equal), op(Yes)});
    t.add(u"低檔均價背離", {u"參數"}, {u"If　", kM, u"分_低檔均價背離( ", kV1, u" )　=　是　Then"},
          {indicator(LowAverageDivergence, {three(1)}), op(Equal), op(Yes)});
    t.add(u"前一根k線高檔均價背離", {u"參數"}, {u"If　前1_", kM, u"分_高檔均價背離( ", kV1, u" )　=　是　Then"},
          {indicator(HighAverageDivergence, {three(1)}, kPreviousBar), op(Equal), op(Yes)});
    t.add(u"前一根k線低檔均價背離", {u"參數"}, {u"If　前1_", kM, u"分_低檔均價背離( ", kV1, u" )　=　是　Then"},
          {indicator(LowAverageDivergence, {three(1)}, kPreviousBar), op(Equal), op(Yes)});
    t.add(u"高檔量價背離", {}, {u"If　", kM, u"分_高檔量價背離　=　是　Then"},
          {series(HighVolumeDivergence), op(Equal), op(Yes)});
    t.add(u"低檔量價背離", {}, {u"If　", kM, u"分_低檔量價背離　=　是　Then"},
          {series(LowVolumeDivergence), op(Equal), op(Yes)});
    t.add(u"前一根k線高檔量價背離", {}, {u"If　前1_", kM, u"分_高檔量價背離　=　是　Then"},
          {previous(HighVolumeDivergence), op(Equal), op(Yes)});
    t.add(u"前一根k線低檔量價背離", {}, {u"If　前1_", kM, u"分_低檔量價背離　=　是　Then"},
          {previous(LowVolumeDivergence), op(Equal), op(Yes)});

    t.group(u"其他");
    t.add(u"均線步差大於", {u"參數", u"數值"}, {u"If　", kM, u"分_均線步差( ", kV1, u" )　>　", kV2, u"　Then"},
          {indicator(AverageStep, {three(1)}), op(Greater), number(plain(2))});
    t.add(u"均線步差小於", {u"參數", u"數值"}, {u"If　", kM, u"分_均線步差( ", kV1, u" )　<　", kV2, u"　Then"},
          {indicator(AverageStep, {three(1)}), op(Less), number(plain(2))});
    // The template says EMA差 while the pieces say EMA步差; the tokens come from neither text.
    t.add(u"EMA步差大於", {u"參數", u"數值"}, {u"If　", kM, u"分_EMA步差( ", kV1, u" )　>　", kV2, u"　Then"},
          {ema(AverageStep, {three(1)}), op(Greater), number(plain(2))}, u"If　?分_EMA差( 參數 )　>　數值　Then");
    t.add(u"EMA步差小於", {u"參數", u"數值"}, {u"If　", kM, u"分_EMA步差( ", kV1, u" )　<　", kV2, u"　Then"},
          {ema(AverageStep, {three(1)}), op(Less), number(plain(2))});
    // This signal takes no parameter. Its reading is compared with 1 for the long message and with
    // -1 for the short one.
    t.add(u"迴峰羅盤一號出現多訊", {}, {u"If　", kM, u"分_迴峰羅盤一號　=　1　Then"},
          {series(TurningPoint), op(Equal), number(u"1")});
    t.add(u"迴峰羅盤一號出現空訊", {}, {u"If　", kM, u"分_迴峰羅盤一號　=　-1　Then"},
          {series(TurningPoint), op(Equal), number(u"-1")});
    // The bar touches the line when its high is at or above it and its low at or below it. One
    // parameter fills two tokens, so the value 3 puts the digit 3 in both line tokens and in both
    // ;v1 places.
    t.add(u"碰觸(跨越)技術線", {u"數值"},
          {u"If　", kM, u"分_最高價　>=　技術線( ", kV1, u" )　And　", kM, u"分_最低價　<=　技術線( ", kV1, u" )　Then"},
          {series(HighPrice), op(GreaterEqual), drawn_line(plain(1)), op(And), series(LowPrice), op(LessEqual),
           drawn_line(plain(1))},
          u"If　?分_最高價　>=　技術線( 數值 ) And ?分_最低價　<=　技術線( 數值 )　Then");

    // Has to follow the last add(); a condition added later would be missing from its group and
    // could invalidate the pointers already taken.
    t.link();
    // The pointers survive the return because the table is either built in place or moved, and a
    // moved vector hands over its storage with the elements where they are.
    return t;
}

// Built on the first call, with the language guaranteeing a single initialisation even across
// threads, and kept until the program ends. Pointers and references handed out from it therefore
// stay valid.
const Table& table() {
    static const Table t = catalogue_table();
    return t;
}

// What one token holds, with the values read.
class Filling {
public:
    // Expects one value per parameter, in the same order, since value() indexes without a check.
    // The condition is held by reference and must outlive this object.
    Filling(const SniperCondition& c, QChar letter, std::vector<float> values)
        : condition_(c), letter_(letter), values_(std::move(values)) {}

    // Encodes one row. Failures from reading a field are passed on unchanged, so the user sees the
    // message that names the offending parameter.
    Result<Token> token(const TokenRow& t) const {
        const payload::BarHead head{t.offset, letter_};
        switch (t.layout) {
        case Layout::Code: return payload::encode_code_alone(t.code);
        case Layout::Number: {
            // No place means a fixed number, whose text goes in as it stands.
            if (t.places.empty()) return payload::encode(t.code, payload::NumberLiteral{t.text});
            const Result<QString> value = field(t.places[0]);
            if (!value) return value.failure();
            return payload::encode(t.code, payload::NumberLiteral{*value});
        }
        case Layout::Indicator: {
            QStringList fields;
            // Fields are collected in row order, and the first value that doesn't fit ends the
            // token, so no partly filled indicator is produced.
            for (const Place& p : t.places) {
                const Result<QString> value = field(p);
                if (!value) return value.failure();
                fields << *value;
            }
            return payload::encode(t.code, payload::Indicator{head, fields, t.exponential, std::nullopt});
        }
        case Layout::MoneyFlow: {
            const Result<QString> bars = field(t.places[0]);
            if (!bars) return bars.failure();
            return payload::encode(t.code, payload::MoneyFlow{head, t.text[0], *bars, std::nullopt});
        }
        case Layout::Series: return payload::encode(t.code, payload::BarSeriesNamed{head, QString()});
        case Layout::DrawnLine: {
            const Result<QChar> line = line_digit(t.places[0]);
            // The digit takes the period letter's position in the head, so this token holds no
            // period even though the condition has one.
            if (!line) return line.failure();
            return payload::encode(t.code, payload::BarSeriesNamed{{t.offset, *line}, QString()});
        }
        case Layout::DayQuote: return payload::encode(payload::DayQuote<>{.days_back = QString(t.offset), .item = t.text});
        }
        // Reached only by a layout with no case above.
        return fail(QStringLiteral("沒有這種寫法的代碼"), ErrorKind::InvalidArgument);
    }

private:
    // Turns the 1-based place into an index, for naming the parameter in a message.
    const QString& name(const Place& p) const { return condition_.parameters[p.parameter - 1]; }
    float value(const Place& p) const { return values_[std::size_t(p.parameter - 1)]; }

    // Writes one value as payload text. Plain hands the single-precision value to single_text;
    // ThreeDigits rounds, checks the range and pads, so 5 becomes 005.
    Result<QString> field(const Place& p) const {
        const float v = value(p);
        if (p.form == Form::Plain) return single_text(v);
        // Any other width moves every field after this one.
        const double whole = std::round(double(v));
        // Tested after rounding, with halves going away from zero: 999.4 becomes 999 and passes,
        // 999.5 becomes 1000 and fails. The negated form also turns away NaN, for which each
        // comparison is false.
        if (!(whole >= 0 && whole <= 999))
            return fail(QStringLiteral("參數「%1」必須是0到999的數字!!").arg(name(p)), ErrorKind::InvalidArgument);
        // Adding 0.0 turns a negative zero into a plain one: -0.4 rounds to -0.0, which passes the
        // check above and could otherwise bring a minus sign into a three-character field.
        return format_number(whole + 0.0, QStringLiteral("000"));
    }

    // The token has one character for the line.
    Result<QChar> line_digit(const Place& p) const {
        const float v = value(p);
        // Unlike the three-digit form nothing is rounded: 2.5 is refused rather than moved to a
        // neighbouring line. NaN fails here as well.
        if (!(v >= 1 && v <= 9 && v == std::floor(v)))
            return fail(QStringLiteral("參數「%1」必須是1到9的整數!!").arg(name(p)), ErrorKind::InvalidArgument);
        return QChar(u'0' + int(v));
    }

    const SniperCondition& condition_;
    QChar letter_;
    std::vector<float> values_;
};

}  // namespace
}  // namespace catalogue_rows

// Both lists belong to the static table; callers may keep the pointers but must not delete them.
const std::vector<SniperGroup>& sniper_groups() { return catalogue_rows::table().groups; }

const std::vector<const SniperCondition*>& sniper_conditions() { return catalogue_rows::table().all; }

// Compares the exact label across all groups and returns the first match, so labels have to be
// unique in the whole catalogue, not just within a group. An unknown label gives null.
const SniperCondition* find_sniper_condition(const QString& label) {
    for (const SniperCondition* c : sniper_conditions()) {
        if (c->label == label) return c;
    }
    return nullptr;
}

// These accessors return references into the condition, so the text lives as long as the condition
// does, which for catalogue entries is until the program ends.
const QString& sniper_condition_label(const SniperCondition& c) { return c.label; }
const QString& sniper_condition_template(const SniperCondition& c) { return c.template_text; }
const QStringList& sniper_condition_parameters(const SniperCondition& c) { return c.parameters; }
const QStringList& sniper_condition_pieces(const SniperCondition& c) { return c.pieces; }

// Draws on the same periods and the same text field as sniper_period_letter below, so a text
// picked from this list can be looked up there.
QStringList sniper_period_list() { return period_texts(kMinutePeriods, &Period::box_text); }

// A text that matches no minute period gives a null QChar, which compose_sniper_condition checks
// for.
QChar sniper_period_letter(const QString& period_text) {
    const Period* period = period_with_text(&Period::box_text, period_text, kMinutePeriods);
    return period ? QChar(period->letter) : QChar();
}

// Builds the row from the condition's tokens; the written pieces aren't used here. The period is
// checked before the parameters, so when both are wrong the period's message is the one returned.
Result<ConditionRow> compose_sniper_condition(const SniperCondition& c, const QString& period_text,
                                              const QStringList& parameter_texts) {
    const QChar letter = sniper_period_letter(period_text);
    if (letter.isNull())
        return fail(QStringLiteral("週期「%1」不是5分線到300分線之一!!").arg(period_text), ErrorKind::InvalidArgument);
    std::vector<float> values;
    // Runs over the condition's parameters, not the given texts: surplus texts are ignored, and a
    // missing one is read as an empty string.
    for (qsizetype i = 0; i < c.parameters.size(); ++i) {
        const std::optional<double> read = read_number(parameter_texts.value(i));
        // Values are narrowed to single precision before any token is built. A text that isn't a
        // number and a number that checked_single refuses end in the same message.
        const std::optional<float> single = read ? checked_single(*read) : std::nullopt;
        if (!single) return fail(QString::fromUtf16(kSniperParameterNotANumber), ErrorKind::InvalidArgument);
        values.push_back(*single);
    }
    using namespace catalogue_rows;
    const Filling filling(c, letter, std::move(values));
    const PaletteCaptions captions;
    const RenderContext context{captions};
    QStringList tokens;
    QStringList texts;
    // If and Then are added around the stored tokens. MA黃金交叉 has seven tokens of its own, so its
    // row ends up with nine.
    std::vector<TokenRow> rows{op(fn::If)};
    rows.insert(rows.end(), c.tokens.begin(), c.tokens.end());
    rows.push_back(op(fn::Then));
    for (const TokenRow& row : rows) {
        const Result<Token> token = filling.token(row);
        if (!token) return token.failure();
        // Rendering gets a copy, so the token stored in the row is the one that was encoded,
        // whatever render_token does with its argument.
        Token shown = *token;
        const Result<QString> text = render_token(shown, context);
        if (!text) return text.failure();
        // Both lists grow together, one entry per token, so the same index in each refers to the
        // same token.
        tokens << *token;
        texts << *text;
    }
    return condition_row(tokens, texts);
}

}  // namespace kavo
