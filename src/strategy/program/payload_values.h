#pragma once
// Payload families of the value functions; see payload_codec.h for the rules every codec keeps.

#include "strategy/program/payload_codec.h"

#include <array>
#include <optional>

namespace kavo::payload {

// Indicator: the head, the parameter fields, the EMA flag "1" right after them (fn::AveragePrice,
// fn::AverageCross, fn::AverageTrend, fn::AverageSlope, fn::AverageStep), then "[" and a name for
// each "#" place, the offset's first. How many fields and how wide, the flag, how a field is
// written and when the names are is the code's row of one table. A field holds its text without the
// blanks that pad it ("010", "0.02", "Va", "#"); a blank where the form writes none stays ("Va " of
// a short field). Its place ends early at the first "[", where the names begin.
struct Indicator {
    BarHead head;
    QStringList fields;
    bool exponential = false;
    std::optional<QStringList> names;  // as written, without "#"; nothing without a "["
};
Result<Indicator> decode_indicator(QStringView token);
Result<Token> encode(int code, const Indicator& p);

// The places an indicator code's fields and flag take in a token of the catalogue, for readers
// that take them as they stand; nothing for a code of another family.
struct IndicatorPlaces {
    std::array<Field, 4> fields{};
    int field_count = 0;
    std::optional<Field> flag;
};
std::optional<IndicatorPlaces> indicator_places(int code);

// InvestorDays (fn::InstitutionalRange): "外資" or "投信", then the days as typed,
// a number or "V" and a letter.
struct InvestorDays {
    QString investor;
    QString days;
};
inline constexpr Field kInvestorField{4, 2};
inline constexpr Field kInvestorDaysField{6, 10};
Result<InvestorDays> decode_investor_days(QStringView token);
Result<Token> encode(int code, const InvestorDays& p);

// VariableRef: a variable number "100" to "125" or a declared "<name>#". The payload is a number
// when its first 20 characters read as one; the number is then its first three.
struct VariableRef {
    QString number;
    QString declared;  // when there is no number
};
inline constexpr Field kVariableNumberField{4, 3};
inline constexpr Field kVariableDeclaredField{4, 20};
Result<VariableRef> decode_variable_ref(QStringView token);
Result<Token> encode(int code, const VariableRef& p);

// RoundRef (fn::Round): a variable number and the decimals digit, or "###", the digit, "[" and the
// declared "<name>#".
struct RoundRef {
    QString number;
    QString decimals;
    std::optional<QString> declared;  // when characters 4 to 6 are no number
};
inline constexpr Field kRoundNumberField{4, 3};
inline constexpr Field kRoundDecimalsField{7, 1};
inline constexpr Field kRoundDeclaredField{9, 20};
Result<RoundRef> decode_round_ref(QStringView token);
Result<Token> encode(int code, const RoundRef& p);

// VariableGroups (fn::Max, fn::Min): a group of two characters a variable, "00" to "25" for Va to
// Vz and "##" for a declared one; "[" and one "<name>#" for each "##". Without "[" the list is the
// first 50 characters of the payload, blanks at its ends dropped.
struct VariableGroups {
    QStringList groups;
    std::optional<QStringList> names;  // each with its "#"
};
inline constexpr int kVariableGroupWidth = 2;
inline constexpr int kVariableListWidth = 50;
Result<VariableGroups> decode_variable_groups(QStringView token);
Result<Token> encode(int code, const VariableGroups& p);

// ConcentrationLevel (fn::Concentration): the head and the signed level as typed ("-3", "0").
struct ConcentrationLevel {
    BarHead head;
    QString level;
};
inline constexpr Field kConcentrationLevelField{6, 3};
Result<ConcentrationLevel> decode_concentration_level(QStringView token);
Result<Token> encode(int code, const ConcentrationLevel& p);

// BarDistanceLetters (fn::BarDistance): the head and the letters of two numeric variables.
struct BarDistanceLetters {
    BarHead head;
    QChar first;
    QChar second;
};
inline constexpr Field kBarDistanceFirstField{6, 1};
inline constexpr Field kBarDistanceSecondField{7, 1};
Result<BarDistanceLetters> decode_bar_distance_letters(QStringView token);
Result<Token> encode(int code, const BarDistanceLetters& p);

// RangeRankRecord (fn::RangeRank): the head, then a record of fields padded with blanks to their
// places (a field holds its text without them), then how many to keep as typed. Without a second
// condition its connective, comparison and value are blank.
struct RangeRankRecord {
    BarHead head;
    QString item;
    QString bars;
    QString first_comparison;  // "1" to "6"
    QString first_value;
    QString connective;  // "0" And, "1" Or
    QString second_comparison;
    QString second_value;
    QString order;
    QString keep;
};
inline constexpr Field kRangeRankItemField{6, 6};
inline constexpr Field kRangeRankBarsField{12, 6};
inline constexpr Field kRangeRankFirstComparisonField{18, 1};
inline constexpr Field kRangeRankFirstValueField{19, 6};
inline constexpr Field kRangeRankConnectiveField{25, 1};
inline constexpr Field kRangeRankSecondComparisonField{26, 1};
inline constexpr Field kRangeRankSecondValueField{27, 6};
inline constexpr Field kRangeRankOrderField{33, 1};
inline constexpr Field kRangeRankKeepField{34, 10};
Result<RangeRankRecord> decode_range_rank_record(QStringView token);
Result<Token> encode(int code, const RangeRankRecord& p);

// SupportLineFlags (fn::SupportPressure): the head and the short, medium and long line flags,
// "1" or "0".
struct SupportLineFlags {
    BarHead head;
    std::array<QChar, 3> flags{};
};
inline constexpr Field kSupportFlagsField{6, 3};
Result<SupportLineFlags> decode_support_line_flags(QStringView token);
Result<Token> encode(int code, const SupportLineFlags& p);

// ConsolidationFields (fn::ConsolidationBoxes): the head, then the distance, width and height in
// three digits each: a cell 0 to 250 or 901 to 926 for Va to Vz.
struct ConsolidationFields {
    BarHead head;
    std::array<QString, 3> cells;
};
inline constexpr int kConsolidationCellWidth = 3;
inline constexpr Field kConsolidationDistanceField{6, kConsolidationCellWidth};
Result<ConsolidationFields> decode_consolidation_fields(QStringView token);
Result<Token> encode(int code, const ConsolidationFields& p);

// RevenueFigure (fn::MonthlyRevenue): the head (letter "C") and the figure's name.
struct RevenueFigure {
    BarHead head;
    QString figure;
};
inline constexpr Field kRevenueFigureField{6, 11};
Result<RevenueFigure> decode_revenue_figure(QStringView token);
Result<Token> encode(int code, const RevenueFigure& p);

// MoneyFlow (fn::Mfi): the head, the variant digit, the bar count written as an indicator's padded
// field ("014", "Va", "#"), then "[" names as an indicator's, in every form.
struct MoneyFlow {
    BarHead head;
    QChar variant;
    QString bars;
    std::optional<QStringList> names;
};
inline constexpr Field kMoneyFlowVariantField{6, 1};
inline constexpr Field kMoneyFlowBarsField{7, 3};
Result<MoneyFlow> decode_money_flow(QStringView token);
Result<Token> encode(int code, const MoneyFlow& p);

// HistoryRef (fn::HistoryVariable): the bar position ("前1", "Va", or "_<name>#"), then the variable
// ("Va", "S1$" or "<name>#") with nothing between. The place holds a declared position and a
// declared variable of the longest names, 20 characters.
struct HistoryRef {
    QString position;
    QString variable;
};
inline constexpr Field kHistoryRefField{4, (1 + 20 + 1) + (20 + 1)};
inline constexpr int kHistoryPlainPositionWidth = 2;
Result<HistoryRef> decode_history_ref(QStringView token);
Result<Token> encode(int code, const HistoryRef& p);

// The token recoded when its family is one of this file's; nothing for another family.
std::optional<Result<Token>> recode_values(int code, QStringView token);

}  // namespace kavo::payload
