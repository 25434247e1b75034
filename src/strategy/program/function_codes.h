/*
 * Defines the strategy language's function codes as one macro list and expands it into enum names
 * and a constexpr table indexed by code. The payload families come from a second list in the same
 * way. Small constexpr queries read the table's columns and give a fixed answer for a number
 * outside it, while the slot helpers and palette tests work on code ranges through the enum names.
 * Static asserts walk the table during compilation and stop a build in which rows, stores,
 * variable slots or palettes disagree. There is no state that changes at run time.
 */
#pragma once
// The function codes 000-326 of the strategy language, one row each, in the manner of an opcode
// table. The line check, the payload codec, the evaluator and the runner read their facts about a
// code from here, and so will the renderer, the catalogue, the generator and the dialogs; no other
// file writes a code number or a code range. Stored programs hold these numbers, so a row's code
// never changes.

#include <array>
#include <iterator>
#include <cstddef>
#include <cstdint>

namespace kavo {

// What a code is to the reader of a program.
enum class CodeKind : uint8_t {
    // Codes 0 to 16, and also Power (120) and Xor (121), which lie above Va; a test for a code
    // below 17 would miss these two.
    Operator,   // arithmetic, comparison, logic and the parentheses
    // Codes 17 to 21: If, ElseIf, Else, End If and Then. Then has runs_as Nothing, since it only
    // closes the condition; the other four each have a RunsAs value of their own.
    Keyword,    // the words of the If line
    // Each row of this kind has the line-check class Statement too. Being a statement does not
    // mean that the runner acts on it: Print, Comment, Order and BlockEnd have runs_as Nothing.
    Statement,  // acts when it starts a line
    // A value may still start a line. BarCounter (238) and SharedInfo (281) have this kind but
    // class Assignable and a runs_as of Action and Output, so the kind is no proof that a code
    // stands only inside expressions.
    Value,      // gives a number or a text inside an expression
    // Covers 100 to 111, 270, 300 to 309, 312 to 325 and 326. Parameter (326) is the one row of
    // this kind with runs_as Nothing, so ask runs_as and not the kind whether a line assigns.
    Variable,   // a store an assignment writes: Va..Vz, S1$..S10$, named variables, parameters
    // Codes 140 to 149. Their operand column is None, so a bare array is no operand in an
    // expression; the kind is what marks them as stores in stores_run_as_assignments.
    Array,      // A1{}..A10{}
    // Codes 99, 112, 113, 283 to 299, 310 and 311. They keep their rows so that a code stays equal
    // to its index in kFunctionCodes; code_kind also gives this value for a number outside the
    // table.
    Unused,     // no token has it
};

// The layout of the characters after the code: codes of one family share one codec
// (strategy/program/payload_codec.h); a code whose layout is its own is a family of one.
#define KAVO_PAYLOAD_FAMILIES(X) \
    X(CodeAlone,            "the code and nothing after it") \
    X(Unused,               "no token has it") \
    X(LineNumber,           "a Goto target as typed") \
    X(ChartMark,            "direction letter, mark character, colour number") \
    X(NumberLiteral,        "the number as typed") \
    X(VariableRef,          "a variable number 100-125 or a declared \"<name>#\"") \
    X(RoundRef,             "a variable number or \"###\", the decimals digit, \"[\" and a declared name") \
    X(PrintItem,            "an item number of three digits and a text") \
    X(BarSeriesNamed,       "bar offset, period letter, the declared offset's name") \
    X(BarOffsetLetter,      "bar offset and period letter only") \
    X(InvestorDays,         "the investor and the days") \
    X(Indicator,            "bar offset, period letter, parameter fields, an EMA flag, \"[\" names") \
    X(VariableGroups,       "two-character variable groups, \"[\" and \"#\"-ended names") \
    X(FreeText,             "one text as typed") \
    X(SoundPath,            "a sound file, \"單\" when it plays once") \
    X(ForLoop,              "the loop variable's number and \"/\"-joined start, end and step") \
    X(SlashArgs,            "arguments joined by \"/\"") \
    X(ClockSelector,        "a part of the clock and its caption") \
    X(ConcentrationLevel,   "bar offset, period letter, a signed level") \
    X(BarDistanceLetters,   "bar offset, period letter, two variable letters") \
    X(RangeRankRecord,      "bar offset, period letter, a padded record of item, count and conditions") \
    X(ArrayLoad,            "bar offset, period letter, a padded series record and the output arrays") \
    X(ArrayCell,            "array number and cell") \
    X(ArraySortRecord,      "cells, array, direction and an index array") \
    X(ArrayRangeOperation,  "array, cells, operator, operand kind and operand") \
    X(ArrayRange,           "array and two cells") \
    X(ArrayShiftRecord,     "array, direction, count and fill value") \
    X(ArrayRangeValue,      "array, two cells and a value") \
    X(ArrayPairFields,      "two arrays and four-character fields") \
    X(ArrayPoints,          "two arrays and three cells") \
    X(SupportLineFlags,     "bar offset, period letter and three flags") \
    X(ConsolidationFields,  "bar offset, period letter and three cell fields") \
    X(RevenueFigure,        "bar offset, period letter and a figure name") \
    X(MoneyFlow,            "bar offset, period letter, variant digit, a field and \"[\" names") \
    X(CommandTemplate,      "an output template, \"z\", a file path, \"單\" when once a bar") \
    X(NamedVariable,        "the name") \
    X(TextLiteral,          "\"^\" and the text") \
    X(DigitAndText,         "one digit and a text") \
    X(HistoryRef,           "a bar position part and a variable part")

// Takes its names from KAVO_PAYLOAD_FAMILIES in list order, counting from 0: CodeAlone is 0,
// Unused is 1. The same order builds kPayloadFamilies, so a family's number is also its index
// there. Since both come from the one list, a new family is added in that list only and the two
// cannot drift apart.
enum class PayloadFamily : uint8_t {
#define KAVO_FAMILY_ENUM(name, layout) name,
    KAVO_PAYLOAD_FAMILIES(KAVO_FAMILY_ENUM)
#undef KAVO_FAMILY_ENUM
};

// A family's name and layout as text. Both pointers lead to string literals, which live as long as
// the program, so copies of the struct need no care over ownership.
struct PayloadFamilyInfo {
    // The enum name spelled out by the preprocessor's # operator, so renaming a family in the list
    // changes this text as well: ForLoop gives "ForLoop".
    const char* name;
    // A plain char literal that may hold Chinese, such as the 單 of SoundPath, so its length in
    // bytes is not its length in characters.
    const char* layout;
};
// Index it with int(family). For example PayloadFamily::LineNumber is 2, and the entry at 2 has
// the name "LineNumber". The array takes its size from the list, so there is no count to keep in
// step.
inline constexpr PayloadFamilyInfo kPayloadFamilies[] = {
#define KAVO_FAMILY_INFO(name, layout) {#name, layout},
    KAVO_PAYLOAD_FAMILIES(KAVO_FAMILY_INFO)
#undef KAVO_FAMILY_INFO
};
// Counted from the array and not written as a number, so it follows the list. Valid family numbers
// run from 0 to one less than this.
inline constexpr int kPayloadFamilyCount = int(std::size(kPayloadFamilies));

// The class the line check gives a code; the syntax table says which classes may follow which.
enum class TokenClass : uint8_t {
    // Codes 0 to 5 and Power (120). The class belongs to the code and does not depend on its
    // place, so a "-" before a value has the same class as one between two values.
    Arithmetic = 0,
    // Only code 6. CodeKind::Operator covers the parentheses as well, but their operand column is
    // None; this class and Close set them apart from the operators that compute.
    Open = 1,
    Close = 2,
    // Codes 8 to 15 and Xor (121). Equal (8) is here although the second token of an assignment is
    // also "=": the table has no separate code for the assigning sign, so its place in the line
    // tells the two uses apart.
    Connective = 3,  // comparison or logical operator
    // Only code 16. It takes one operand, giving 1 when that is <= 0, where the connectives take
    // two, so its neighbours follow rules of their own.
    Not = 4,
    // A condition follows both words, hence one class; the runner tells them apart by RunsAs::If
    // and RunsAs::ElseIf.
    If = 5,          // If, ElseIf
    // Codes 19 and 20. Neither carries a condition, unlike the class If, and both stand as a code
    // alone with no characters after it.
    ElseEndIf = 6,   // Else, End If
    Then = 7,
    // The same rows as CodeKind::Statement. Goto, For and GoSub belong here and not to the If
    // classes, so flow control is spread over several classes; RunsAs has a separate value for
    // each of its words.
    Statement = 8,
    // The rows of CodeKind::Value except Text (223), BarCounter (238) and SharedInfo (281), which
    // are Assignable. Functions whose meaning says array result, such as ArrayFill (197), are in
    // this class like those that give a number.
    Value = 9,
    // The rows of CodeKind::Variable and three of CodeKind::Value: Text (223), BarCounter (238)
    // and SharedInfo (281). The class alone therefore does not prove that a line assigns: Va has
    // RunsAs::Assignment, while Text and Parameter have Nothing.
    Assignable = 10,
    // In the table only the unused codes have it. In the generator's line check the codes that
    // listed_for_generator refuses fall into it as well, whatever class their row gives: Obv (274)
    // has Value in its row.
    Other = 11,      // also the line's start and end
    // Codes 140 to 149. Arrays are stores but not Assignable, so a rule about the left side of "="
    // has to name both classes.
    Array = 12,
};
// One more than the highest class number, 12. The class numbers are written out and so is this
// count, so a class added at 13 needs 14 here; no static_assert in this header ties the two
// together.
inline constexpr int kTokenClassCount = 13;

// What the evaluator makes of a code inside an expression.
enum class OperandKind : uint8_t {
    // Held by the parentheses, the If words, the arrays, the unused codes and each statement but
    // LoadArray (190), which has Number. operand_kind gives it for numbers outside the table too,
    // so an unknown code also ends the list.
    None,             // no operand: the code ends the list it stands in
    // Codes 0 to 5, 8 to 16, 120 and 121. This is narrower than CodeKind::Operator, which includes
    // the two parentheses: for "(" the kind says Operator and the operand says None.
    Operator,
    // Also given to functions whose meaning says array result, such as ArraySort (192), and to the
    // codes that can store, BarCounter and SharedInfo. The column alone does not tell these from a
    // plain number.
    Number,           // a literal or value function read as a number
    // Eight rows: ReadFile (128), Left, Right and Mid (225 to 227), Trim, Space and Cstr (229 to
    // 231) and HistoryVariable (260). Functions that read a text but answer with a number, such as
    // Len, Instr and Cnum, are Number: the column tells the result, not the argument.
    Text,             // a value function that leaves a text
    // Codes 100 to 111 and 312 to 325, the same 26 that numeric_variable_slot maps. Text variables
    // and functions lie between the two blocks, so a single range test cannot replace this column.
    NumericVariable,  // Va..Vz
    // Codes 300 to 309 in one block, which is why text_variable_slot can get by with a
    // subtraction: S3$ is 302 and has slot 2.
    TextVariable,     // S1$..S10$
    // Only code 270. One code serves all named variables, so unlike Va the code does not say which
    // one is meant; the name in the payload does.
    NamedVariable,
    // Only code 223. It differs from Text in that the characters stand in the token itself, so no
    // function has to be computed to get them.
    TextLiteral,
    // Only code 326. It is left out of the stores in stores_run_as_assignments, so its row must
    // not have RunsAs::Assignment; the build stops if it does.
    Parameter,        // a strategy parameter of the main runtime
};

// Where a token keeps its period letter (A day ... M 300 minutes).
enum class LetterAt : uint8_t {
    // No letter to look for. The family cannot decide this: DrawnLine (273) and Obv (274) are both
    // BarSeriesNamed, yet 273 has None and 274 has Fifth.
    None,
    // The place used by far the most among rows with a letter. LoadArray (190) is the one
    // statement that has it, so a search for the periods a program reads must look at statements
    // too and not only at values.
    Fifth,  // character 5
    // Only HistoryQuote (256). Its family, SlashArgs, also serves many codes without a letter, so
    // the place is known from this column alone.
    Sixth,  // character 6
    // Only WavePoint (282). The place depends on the token's length, so it has to be taken from
    // the end and not from a fixed index as with Fifth and Sixth.
    Last,   // the token's last character
    // Only InstitutionalRange (54). It differs from None in that a period is in use, namely the
    // day, so a caller that gathers the periods of a program must count it although there is no
    // character to read.
    Day,    // none written: always the day
};

// Which runtimes and tools besides the live runner and the editor know the code.
enum class Listing : uint8_t {
    // Also the value of the unused rows, so listed_in_backtest and known_to_generator answer true
    // for code 112. The column tells only about exceptions; whether a token can exist is told by
    // the kind.
    All,
    // Imported (272) and DrawnLine (273). Both stay known to the generator:
    // known_to_generator(272) is true while listed_in_backtest(272) is false.
    NoBacktest,   // not an operand of the back-test runtime
    // Codes 274 to 278, from Obv to BlockEnd. The back-test still lists them: the two exclusions
    // are independent, and codes that have both need ChartOnly.
    NoGenerator,  // the generator's line check puts it in class Other
    // Codes 279 to 282 and Parameter (326). A test for either exclusion has to name this value as
    // well, as listed_in_backtest and listed_for_generator do; comparing with NoBacktest alone
    // would let these codes through.
    ChartOnly,    // neither: the chart's runs and the editor only
};

// How the runner carries out a line that the code starts.
enum class RunsAs : uint8_t {
    // Does not mean that the code is unknown. Comment, Print, Order and BlockEnd are statements
    // with this value, and runs_as gives it for a number outside the table too, so the two cases
    // cannot be told apart by it.
    Nothing,     // operators, values, Then, declarations and the statements without an effect here
    // Exactly the stores have it, which stores_run_as_assignments checks while compiling: 12 + 14
    // numeric and 10 text variables, the named variable and 10 arrays, 47 rows.
    Assignment,  // a store that the line's "=" writes: Va..Vz, S1$..S10$, named variables, arrays
    // Each of these values is given to exactly one code: If is 17, Goto 22, GoSub 117 and ExitSub
    // 123. Then has no value here because it ends a condition and does not start a line. Sub and
    // For open something that EndSub and Next close, so a change to one of a pair concerns the
    // other.
    If, ElseIf, Else, EndIf, Goto, Exit, For, Next, ExitFor, Sub, EndSub, GoSub, ExitSub,
    // Only code 275. The limit to the last bar sets it apart from Drawing, which the lines, boxes
    // and texts of 210 to 215 and 219 have.
    PriceMarker,     // on the run's last bar only
    PositionSignal,  // the position statements
    PositionAction,
    // BlockStart (277) only. The closing "}" (278) has Nothing, so whoever skips or runs a handler
    // block must find its end by the code fn::BlockEnd and not by this column.
    ActionBlock,
    // Statements from Show (24) to WriteTextFile (245), and one value: BarCounter (238) has it for
    // the case where it starts a line and stores. LoadArray (190) and SetArrayCell (241) write
    // arrays under this value and not under Assignment, as their payload names the array.
    Action,     // marks, sounds, programs, files, keys, waits, counters, cells and colours
    // Debug (258), CommandFile (259), ShowRow (265), SendSms (267) and SharedInfo (281). The last
    // is a value that stores when it starts a line; read inside an expression, it goes by its
    // operand column instead.
    Output,     // Debug rows, command files, information rows, SMS and shared values
    // Codes 210 to 215 and 219, all of the family SlashArgs. ShowInfo to SystemIndicator (220 to
    // 222) follow directly in number but are ChartSide, so the group is not one range.
    Drawing,    // lines, boxes, steps, circles, ellipses, texts and bar lines
    // Codes 220 to 222. ShowRow (265) shows an information row too, but in a pane, and has Output.
    ChartSide,  // the information labels beside the chart and the panes' indicators
    Deferred,   // a statement the runner does not carry out yet
};

// code, name in the code, name in the catalogue, kind, payload family, line-check class, operand,
// period letter, listing, runs as, meaning.
#define KAVO_FUNCTION_CODES(X) \
    X(0,   Plus,                    u"+",              Operator,  CodeAlone,           Arithmetic, Operator,        None,  All,         Nothing,        "addition (text join when a side is text)") \
    X(1,   Minus,                   u"-",              Operator,  CodeAlone,           Arithmetic, Operator,        None,  All,         Nothing,        "subtraction") \
    X(2,   Times,                   u"*",              Operator,  CodeAlone,           Arithmetic, Operator,        None,  All,         Nothing,        "multiplication") \
    X(3,   Divide,                  u"/",              Operator,  CodeAlone,           Arithmetic, Operator,        None,  All,         Nothing,        "division (by zero gives 54321.99)") \
    X(4,   IntDivide,               u"\\",             Operator,  CodeAlone,           Arithmetic, Operator,        None,  All,         Nothing,        "integer division of rounded operands") \
    X(5,   Mod,                     u"Mod",            Operator,  CodeAlone,           Arithmetic, Operator,        None,  All,         Nothing,        "remainder of rounded operands") \
    X(6,   OpenParen,               u"(",              Operator,  CodeAlone,           Open,       None,            None,  All,         Nothing,        "opening parenthesis") \
    X(7,   CloseParen,              u")",              Operator,  CodeAlone,           Close,      None,            None,  All,         Nothing,        "closing parenthesis") \
    X(8,   Equal,                   u"=",              Operator,  CodeAlone,           Connective, Operator,        None,  All,         Nothing,        "equal to (1 or 0)") \
    X(9,   Greater,                 u">",              Operator,  CodeAlone,           Connective, Operator,        None,  All,         Nothing,        "greater than") \
    X(10,  GreaterEqual,            u">=",             Operator,  CodeAlone,           Connective, Operator,        None,  All,         Nothing,        "greater than or equal to") \
    X(11,  Less,                    u"<",              Operator,  CodeAlone,           Connective, Operator,        None,  All,         Nothing,        "less than") \
    X(12,  LessEqual,               u"<=",             Operator,  CodeAlone,           Connective, Operator,        None,  All,         Nothing,        "less than or equal to") \
    X(13,  NotEqual,                u"<>",             Operator,  CodeAlone,           Connective, Operator,        None,  All,         Nothing,        "not equal to") \
    X(14,  And,                     u"And",            Operator,  CodeAlone,           Connective, Operator,        None,  All,         Nothing,        "logical and (both sides > 0)") \
    X(15,  Or,                      u"Or",             Operator,  CodeAlone,           Connective, Operator,        None,  All,         Nothing,        "logical or (either side > 0)") \
    X(16,  Not,                     u"Not",            Operator,  CodeAlone,           Not,        Operator,        None,  All,         Nothing,        "logical not (1 when operand <= 0)") \
    X(17,  If,                      u"If",             Keyword,   CodeAlone,           If,         None,            None,  All,         If,             "start of a conditional block; condition runs up to Then") \
    X(18,  ElseIf,                  u"ElseIf",         Keyword,   CodeAlone,           If,         None,            None,  All,         ElseIf,         "further condition of an If block (taken only when exactly 1)") \
    X(19,  Else,                    u"Else",           Keyword,   CodeAlone,           ElseEndIf,  None,            None,  All,         Else,           "alternative branch of an If block") \
    X(20,  EndIf,                   u"End If",         Keyword,   CodeAlone,           ElseEndIf,  None,            None,  All,         EndIf,          "end of an If block") \
    X(21,  Then,                    u"Then",           Keyword,   CodeAlone,           Then,       None,            None,  All,         Nothing,        "ends the condition of an If or ElseIf line") \
    X(22,  Goto,                    u"Goto",           Statement, LineNumber,          Statement,  None,            None,  All,         Goto,           "jump to a line number (a multiple of 10)") \
    X(23,  Exit,                    u"Exit",           Statement, CodeAlone,           Statement,  None,            None,  All,         Exit,           "end the program's pass for the current bar") \
    X(24,  Show,                    u"Show",           Statement, ChartMark,           Statement,  None,            None,  All,         Action,         "draw a signal mark above or below the bar") \
    X(25,  Number,                  u"數",             Value,     NumberLiteral,       Value,      Number,          None,  All,         Nothing,        "number literal") \
    X(26,  Yes,                     u"是",             Value,     CodeAlone,           Value,      Number,          None,  All,         Nothing,        "true (1)") \
    X(27,  No,                      u"否",             Value,     CodeAlone,           Value,      Number,          None,  All,         Nothing,        "false (0)") \
    X(28,  Int,                     u"Int",            Value,     VariableRef,         Value,      Number,          None,  All,         Nothing,        "variable rounded down to a whole number") \
    X(29,  Round,                   u"Round",          Value,     RoundRef,            Value,      Number,          None,  All,         Nothing,        "variable rounded to d decimals (halves away from zero)") \
    X(30,  Print,                   u"Print",          Statement, PrintItem,           Statement,  None,            None,  All,         Nothing,        "print a text and a variable (the runner does nothing)") \
    X(31,  OpenPrice,               u"開盤價",         Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "open price of a bar") \
    X(32,  HighPrice,               u"最高價",         Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "high price of a bar") \
    X(33,  LowPrice,                u"最低價",         Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "low price of a bar") \
    X(34,  ClosePrice,              u"收盤價",         Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "close price of a bar") \
    X(35,  Change,                  u"漲跌",           Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "change of the close from the previous bar") \
    X(36,  ChangePercent,           u"漲跌幅",         Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "percent change of the close from the previous bar") \
    X(37,  Volume,                  u"成交量",         Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "volume of a bar") \
    X(38,  Turnover,                u"成交金額",       Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "turnover amount (day/week/month bar)") \
    X(39,  BidVolume,               u"內盤量",         Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "volume traded at the bid (day)") \
    X(40,  AskVolume,               u"外盤量",         Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "volume traded at the ask (day)") \
    X(41,  MarginBalance,           u"融資",           Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "margin buying balance (day)") \
    X(42,  ShortBalance,            u"融券",           Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "short-selling balance (day)") \
    X(43,  DayTradeVolume,          u"當沖量",         Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "day-trade volume (day)") \
    X(44,  PriceEarnings,           u"本益比",         Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "price-earnings ratio (day)") \
    X(45,  TurnoverRate,            u"週轉率",         Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "turnover rate (day)") \
    X(46,  ForeignNet,              u"外資買賣超",     Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "foreign investors' net buying") \
    X(47,  TrustNet,                u"投信買賣超",     Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "investment trusts' net buying") \
    X(48,  DealerNet,               u"自營商買賣超",   Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "dealers' net buying") \
    X(49,  ForeignHoldings,         u"外資持股",       Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "foreign holdings (day)") \
    X(50,  ForeignHoldingRatio,     u"外資持股比",     Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "foreign holding ratio (day)") \
    X(51,  ForeignOffset,           u"外資買賣相抵",   Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "foreign buy-sell offset") \
    X(52,  TrustOffset,             u"投信買賣相抵",   Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "investment-trust buy-sell offset") \
    X(53,  DealerOffset,            u"自營商買賣相抵", Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "dealer buy-sell offset") \
    X(54,  InstitutionalRange,      u"法人區間買賣",   Value,     InvestorDays,        Value,      Number,          Day,   All,         Nothing,        "institutional (foreign or trust) net buying summed over n days") \
    X(55,  LimitUp,                 u"漲停板",         Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "1 when the day closed limit up") \
    X(56,  LimitDown,               u"跌停板",         Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "1 when the day closed limit down") \
    X(57,  LimitUpUnheld,           u"漲停未鎖",       Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "1 when limit up was touched but not held (state 1)") \
    X(58,  LimitStateTwo,           u"漲停未鎖",       Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "1 for price-limit state 2 (shown under 057's name)") \
    X(59,  AverageVolume,           u"均量",           Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "mean volume of the last n bars") \
    X(60,  AveragePrice,            u"均價",           Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "simple or exponential moving average of the close") \
    X(61,  AverageCross,            u"均線  交叉",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "1 when two moving averages (simple or EMA) crossed") \
    X(62,  VolumeLevel,             u"成交量位階",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "volume level: % of the largest volume of n bars") \
    X(63,  DayTradeLevel,           u"當沖量位階",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "level (%) of day-trade volume within its n-day range") \
    X(64,  ShortMove,               u"短線漲跌幅",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "percent move of the close from the nearest swing in n bars") \
    X(65,  PriceLevel,              u"股價 位階",      Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "price level: % of close within the n-bar high-low range") \
    X(66,  MarginLevel,             u"融資位階",       Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "level (%) of the margin balance within its n-day range") \
    X(67,  ShortLevel,              u"融券位階",       Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "level (%) of the short-selling balance within its range") \
    X(68,  ForeignHoldingLevel,     u"外資持股位階",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "level (%) of foreign holdings within its n-day range") \
    X(69,  KdK,                     u"KD_k",           Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "K line of the KD stochastic") \
    X(70,  KdD,                     u"KD_d",           Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "D line of the KD stochastic") \
    X(71,  KdCross,                 u"KD    交叉",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "1 when the K and D lines crossed") \
    X(72,  MacdFast,                u"MACD 快速線",    Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "MACD fast line (DIF)") \
    X(73,  MacdSlow,                u"MACD 慢速線",    Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "MACD slow (signal) line") \
    X(74,  MacdCross,               u"MACD 交叉",      Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "1 when MACD DIF and signal lines crossed") \
    X(75,  MacdFastLevel,           u"快速線位階",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "level (%) of the MACD DIF within its n-bar range") \
    X(76,  Mtm,                     u"MTM_ mtm",       Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "momentum: close minus close d bars earlier") \
    X(77,  MtmAverage,              u"MTM_ avg",       Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "average of the momentum over a bars") \
    X(78,  MtmCross,                u"MTM 交叉",       Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "1 when momentum and its average crossed") \
    X(79,  MtmLevel,                u"mtm　 位階",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "level (%) of the momentum within its n-bar range") \
    X(80,  Rsi,                     u"RSI",            Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "relative strength index") \
    X(81,  WRsi,                    u"wRSI",           Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "weighted relative strength index") \
    X(82,  Bias,                    u"BIAS",           Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "BIAS: percent deviation of the close from its n-bar average") \
    X(83,  Psy,                     u"PSY",            Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "psychological line") \
    X(84,  PlusDi,                  u"DMI_ +DI",       Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "DMI +DI line") \
    X(85,  MinusDi,                 u"DMI_ -DI",       Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "DMI -DI line") \
    X(86,  Adx,                     u"DMI_ ADX",       Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "DMI ADX line") \
    X(87,  PlusDiLevel,             u"+DI　位階",      Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "level (%) of +DI within its k-bar range") \
    X(88,  MinusDiLevel,            u"-DI　 位階",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "level (%) of -DI within its k-bar range") \
    X(89,  Cci,                     u"CCI",            Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "commodity channel index") \
    X(90,  CciLevel,                u"CCI　位階",      Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "level (%) of CCI within its k-bar range") \
    X(91,  AccumulationChange,      u"進出貨增減幅",   Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "change of the accumulation/distribution line (day)") \
    X(92,  AccumulationLevel,       u"進出貨位階",     Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "level of the accumulation/distribution line (day)") \
    X(93,  SarCover,                u"SAR   回補價",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "parabolic SAR buy-back (cover) stop price") \
    X(94,  SarSell,                 u"SAR   賣出價",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "parabolic SAR sell stop price") \
    X(95,  BiasLevel,               u"BIAS  位階",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "level (%) of BIAS within its k-bar range") \
    X(96,  Max,                     u"Max",            Value,     VariableGroups,      Value,      Number,          None,  All,         Nothing,        "largest current value of a list of variables") \
    X(97,  Min,                     u"Min",            Value,     VariableGroups,      Value,      Number,          None,  All,         Nothing,        "smallest current value of a list of variables") \
    X(98,  Abs,                     u"Abs",            Value,     VariableRef,         Value,      Number,          None,  All,         Nothing,        "absolute value of a variable") \
    X(99,  Unused099,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "no token (editor palette button 股票代號 only; Print's stock-code item)") \
    X(100, Va,                      u"Va",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Va") \
    X(101, Vb,                      u"Vb",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vb") \
    X(102, Vc,                      u"Vc",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vc") \
    X(103, Vd,                      u"Vd",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vd") \
    X(104, Ve,                      u"Ve",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Ve") \
    X(105, Vf,                      u"Vf",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vf") \
    X(106, Vg,                      u"Vg",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vg") \
    X(107, Vh,                      u"Vh",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vh") \
    X(108, Vi,                      u"Vi",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vi") \
    X(109, Vj,                      u"Vj",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vj") \
    X(110, Vk,                      u"Vk",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vk") \
    X(111, Vl,                      u"Vl",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vl") \
    X(112, Unused112,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused (no button; inserts nothing; renders empty)") \
    X(113, Unused113,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused (no button; inserts nothing; renders empty)") \
    X(114, Comment,                 u"註解",           Statement, FreeText,            Statement,  None,            None,  All,         Nothing,        "comment (not executed)") \
    X(115, Sub,                     u"Sub",            Statement, FreeText,            Statement,  None,            None,  All,         Sub,            "start of a subroutine (skipped when reached in sequence)") \
    X(116, EndSub,                  u"End Sub",        Statement, CodeAlone,           Statement,  None,            None,  All,         EndSub,         "end of a subroutine: return after the GoSub") \
    X(117, GoSub,                   u"GoSub",          Statement, FreeText,            Statement,  None,            None,  All,         GoSub,          "call a subroutine by name") \
    X(118, For,                     u"For",            Statement, ForLoop,             Statement,  None,            None,  All,         For,            "start of a counted loop over a numeric variable") \
    X(119, Next,                    u"Next",           Statement, CodeAlone,           Statement,  None,            None,  All,         Next,           "end of the innermost For loop") \
    X(120, Power,                   u"^",              Operator,  CodeAlone,           Arithmetic, Operator,        None,  All,         Nothing,        "power (right side rounded down)") \
    X(121, Xor,                     u"Xor",            Operator,  CodeAlone,           Connective, Operator,        None,  All,         Nothing,        "logical exclusive or") \
    X(122, ExitFor,                 u"Exit For",       Statement, CodeAlone,           Statement,  None,            None,  All,         ExitFor,        "leave the innermost For loop") \
    X(123, ExitSub,                 u"Exit Sub",       Statement, CodeAlone,           Statement,  None,            None,  All,         ExitSub,        "leave the current subroutine") \
    X(124, InputBox,                u"輸入方塊",       Value,     FreeText,            Value,      Number,          None,  All,         Nothing,        "number typed by the user in an input box (-99999 if none)") \
    X(125, PlaySound,               u"播放聲音",       Statement, SoundPath,           Statement,  None,            None,  All,         Action,         "play a sound file (once per bar or unlimited)") \
    X(126, Shell,                   u"外部程式",       Statement, FreeText,            Statement,  None,            None,  All,         Action,         "start an outside program") \
    X(127, WriteFile,               u"寫入檔案",       Statement, SlashArgs,           Statement,  None,            None,  All,         Action,         "append a data item to a text file") \
    X(128, ReadFile,                u"讀出檔案",       Value,     SlashArgs,           Value,      Text,            None,  All,         Nothing,        "n-th item read from a text file (number or text)") \
    X(129, DeleteFile,              u"刪除檔案",       Statement, FreeText,            Statement,  None,            None,  All,         Action,         "delete a file") \
    X(130, Sqr,                     u"Sqr",            Value,     VariableRef,         Value,      Number,          None,  All,         Nothing,        "square root of a variable") \
    X(131, Sgn,                     u"Sgn",            Value,     VariableRef,         Value,      Number,          None,  All,         Nothing,        "sign of a variable") \
    X(132, Exp,                     u"Exp",            Value,     VariableRef,         Value,      Number,          None,  All,         Nothing,        "e raised to a variable") \
    X(133, Log,                     u"Log",            Value,     VariableRef,         Value,      Number,          None,  All,         Nothing,        "natural logarithm of a variable") \
    X(134, Sin,                     u"Sin",            Value,     VariableRef,         Value,      Number,          None,  All,         Nothing,        "sine of a variable") \
    X(135, Cos,                     u"Cos",            Value,     VariableRef,         Value,      Number,          None,  All,         Nothing,        "cosine of a variable") \
    X(136, Tan,                     u"Tan",            Value,     VariableRef,         Value,      Number,          None,  All,         Nothing,        "tangent of a variable") \
    X(137, Atn,                     u"Atn",            Value,     VariableRef,         Value,      Number,          None,  All,         Nothing,        "arctangent of a variable") \
    X(138, Clock,                   u"目前時間",       Value,     ClockSelector,       Value,      Number,          None,  All,         Nothing,        "part of the current date or time (year, month, minute...)") \
    X(139, FindData,                u"尋找資料",       Value,     SlashArgs,           Value,      Number,          None,  All,         Nothing,        "position of the n-th matching item in a text file") \
    X(140, A1,                      u"A1{}",           Array,     CodeAlone,           Array,      None,            None,  All,         Assignment,     "strategy array A1{}") \
    X(141, A2,                      u"A2{}",           Array,     CodeAlone,           Array,      None,            None,  All,         Assignment,     "strategy array A2{}") \
    X(142, A3,                      u"A3{}",           Array,     CodeAlone,           Array,      None,            None,  All,         Assignment,     "strategy array A3{}") \
    X(143, A4,                      u"A4{}",           Array,     CodeAlone,           Array,      None,            None,  All,         Assignment,     "strategy array A4{}") \
    X(144, A5,                      u"A5{}",           Array,     CodeAlone,           Array,      None,            None,  All,         Assignment,     "strategy array A5{}") \
    X(145, A6,                      u"A6{}",           Array,     CodeAlone,           Array,      None,            None,  All,         Assignment,     "strategy array A6{}") \
    X(146, A7,                      u"A7{}",           Array,     CodeAlone,           Array,      None,            None,  All,         Assignment,     "strategy array A7{}") \
    X(147, A8,                      u"A8{}",           Array,     CodeAlone,           Array,      None,            None,  All,         Assignment,     "strategy array A8{}") \
    X(148, A9,                      u"A9{}",           Array,     CodeAlone,           Array,      None,            None,  All,         Assignment,     "strategy array A9{}") \
    X(149, A10,                     u"A10{}",          Array,     CodeAlone,           Array,      None,            None,  All,         Assignment,     "strategy array A10{}") \
    X(150, RangeLow,                u"區間  最低價",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "lowest low of the last n bars") \
    X(151, RangeHigh,               u"區間  最高價",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "highest high of the last n bars") \
    X(152, BollingerUpper,          u"保歷加上限",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "Bollinger upper band (mean + 2 std dev of n closes)") \
    X(153, BollingerLower,          u"保歷加下限",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "Bollinger lower band (mean - 2 std dev)") \
    X(154, BollingerWidth,          u"保歷加寬度",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "Bollinger band width (4 std dev)") \
    X(155, BodyPercent,             u"實體K線%",       Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "candle body (close - open) as % of the previous close") \
    X(156, Concentration,           u"成交集中指數",   Value,     ConcentrationLevel,  Value,      Number,          Fifth, All,         Nothing,        "trade concentration at a price level n ticks from the close") \
    X(157, RangeMaxVolume,          u"區間  最大量",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "largest volume of the last n bars") \
    X(158, RangeMaxDayTrade,        u"區間最大當沖",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "largest day-trade volume of the last n days") \
    X(159, IndexChange,             u"加權漲跌點",     Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "change points of the weighted index on a day") \
    X(160, SwingHigh,               u"前波高點",       Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "previous swing high (day/week/month)") \
    X(161, SwingLow,                u"前波低點",       Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "previous swing low (day/week/month)") \
    X(162, ScreeningDay,            u"篩選日",         Value,     CodeAlone,           Value,      Number,          None,  All,         Nothing,        "screening day (nothing sets it: always 0)") \
    X(163, RangeExtremeDate,        u"符合條件K",      Value,     CodeAlone,           Value,      Number,          None,  All,         Nothing,        "date of the extreme bar found by the last range function") \
    X(164, BarDistance,             u"K線距離",        Value,     BarDistanceLetters,  Value,      Number,          Fifth, All,         Nothing,        "number of bars between two dates held in variables") \
    X(165, RangeSecond,             u"區間  第二",     Value,     CodeAlone,           Value,      Number,          None,  All,         Nothing,        "second extreme value found by the last range function") \
    X(166, RangeSecondDate,         u"區間第二日",     Value,     CodeAlone,           Value,      Number,          None,  All,         Nothing,        "date of the second extreme found by the last range function") \
    X(167, LevelMaxDate,            u"位階最大日",     Value,     CodeAlone,           Value,      Number,          None,  All,         Nothing,        "date of the maximum found by the last level function") \
    X(168, LevelMinDate,            u"位階最小日",     Value,     CodeAlone,           Value,      Number,          None,  All,         Nothing,        "date of the minimum found by the last level function") \
    X(169, RangeAmplitude,          u"區間  震幅",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "percent amplitude (high-low range) of the last n bars") \
    X(170, HighVolumeDivergence,    u"高檔量價背離",   Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "volume-price divergence at a high (0, 1 or 2)") \
    X(171, LowVolumeDivergence,     u"低檔量價背離",   Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "volume-price divergence at a low (0, 1 or 2)") \
    X(172, HighIndicatorDivergence, u"高檔指標背離",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "MACD indicator divergence at a high (1 or 0)") \
    X(173, LowIndicatorDivergence,  u"低檔指標背離",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "MACD indicator divergence at a low (1 or 0)") \
    X(174, ManipulationWarning,     u"作價警示",       Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "price-manipulation warning (1 or 0)") \
    X(175, HighAverageDivergence,   u"高檔均價背離",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "average-price divergence at a high (1 or 0)") \
    X(176, LowAverageDivergence,    u"低檔均價背離",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "average-price divergence at a low (1 or 0)") \
    X(177, CrossType,               u"交叉    類型",   Value,     CodeAlone,           Value,      Number,          None,  All,         Nothing,        "direction of the last cross test: +1 up, -1 down, 0 none") \
    X(178, GapType,                 u"跳空類型",       Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "gap type: +1 gap up, -1 gap down, 0 none") \
    X(179, DayTradeRatio,           u"當沖比",         Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "day-trade volume as % of volume (day)") \
    X(180, UpperShadowPercent,      u"上影線%",        Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "upper shadow as % of the previous close") \
    X(181, LowerShadowPercent,      u"下影線%",        Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "lower shadow as % of the previous close") \
    X(182, RangeMaxAccumulation,    u"區間最大進貨",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "largest accumulation value of the last n days") \
    X(183, RangeMaxDistribution,    u"區間最大出貨",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "strongest distribution value of the last n days") \
    X(184, SkyEarth,                u"天地訊",         Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "sky-earth signal (+1, -1 or 0)") \
    X(185, WilliamsR,               u"威廉  指標",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "Williams %R") \
    X(186, AccumulationVolume,      u"進出貨量",       Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "accumulation/distribution volume of a day") \
    X(187, RangeRank,               u"區間條件排序",   Value,     RangeRankRecord,     Value,      Number,          Fifth, All,         Nothing,        "ranked range condition (evaluates as 進出貨量)") \
    X(188, RangeMinVolume,          u"區間  最小量",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "smallest volume of the last n bars") \
    X(189, Rnd,                     u"Rnd",            Value,     CodeAlone,           Value,      Number,          None,  All,         Nothing,        "random number from 0 up to 1") \
    X(190, LoadArray,               u"載入  陣列",     Statement, ArrayLoad,           Statement,  Number,          Fifth, All,         Action,         "load a bar or indicator series into arrays") \
    X(191, ArrayValue,              u"陣列值",         Value,     ArrayCell,           Value,      Number,          None,  All,         Nothing,        "value of one array cell") \
    X(192, ArraySort,               u"陣列  排序",     Value,     ArraySortRecord,     Value,      Number,          None,  All,         Nothing,        "sorted array range (array result)") \
    X(193, ArrayArithmetic,         u"陣列  運算",     Value,     ArrayRangeOperation, Value,      Number,          None,  All,         Nothing,        "cell-wise arithmetic on an array range (array result)") \
    X(194, ArraySum,                u"陣列區間加總",   Value,     ArrayRange,          Value,      Number,          None,  All,         Nothing,        "sum of an array range") \
    X(195, ArrayShift,              u"陣列  平移",     Value,     ArrayShiftRecord,    Value,      Number,          None,  All,         Nothing,        "array shifted right or left with fill (array result)") \
    X(196, ArrayRank,               u"陣列  位階",     Value,     ArrayRange,          Value,      Number,          None,  All,         Nothing,        "rank of each cell within an array range (array result)") \
    X(197, ArrayFill,               u"陣列  填值",     Value,     ArrayRangeValue,     Value,      Number,          None,  All,         Nothing,        "array range filled with a value (array result)") \
    X(198, ArrayCross,              u"陣列  交叉",     Value,     ArrayPairFields,     Value,      Number,          None,  All,         Nothing,        "cross table of two arrays (array result)") \
    X(199, ArrayDivergence,         u"陣列  背離",     Value,     ArrayPairFields,     Value,      Number,          None,  All,         Nothing,        "divergence table of two arrays (array result)") \
    X(200, ArrayTurningPoints,      u"陣列  高低點",   Value,     ArrayPoints,         Value,      Number,          None,  All,         Nothing,        "turning points (highs and lows) of an array (array result)") \
    X(201, SupportPressure,         u"支撐壓力線",     Value,     SupportLineFlags,    Value,      Number,          Fifth, All,         Nothing,        "support and pressure lines (array result)") \
    X(202, ConsolidationBoxes,      u"盤整  區塊",     Value,     ConsolidationFields, Value,      Number,          Fifth, All,         Nothing,        "consolidation boxes (array result)") \
    X(203, ShareCapital,            u"股本",           Value,     CodeAlone,           Value,      Number,          None,  All,         Nothing,        "share capital of the stock") \
    X(204, MonthlyRevenue,          u"月營收",         Value,     RevenueFigure,       Value,      Number,          None,  All,         Nothing,        "monthly revenue figure, n months back") \
    X(205, TradeCount,              u"成交筆數",       Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "number of trades of a day, week or month bar") \
    X(206, MarginUsage,             u"融資使用率%",    Value,     BarOffsetLetter,     Value,      Number,          Fifth, All,         Nothing,        "margin usage % (no value function: 0)") \
    X(207, AverageTrend,            u"均線  趨勢",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "trend of a simple or exponential average (+1, -1 or 0)") \
    X(208, AverageSlope,            u"均線  斜度",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "slope of a simple or exponential average") \
    X(209, Mfi,                     u"MFI",            Value,     MoneyFlow,           Value,      Number,          Fifth, All,         Nothing,        "money flow index (or its 丙丁 variant)") \
    X(210, DrawLine,                u"直線",           Statement, SlashArgs,           Statement,  None,            None,  All,         Drawing,        "draw a straight line") \
    X(211, DrawRectangle,           u"矩形",           Statement, SlashArgs,           Statement,  None,            None,  All,         Drawing,        "draw a rectangle") \
    X(212, DrawStepLine,            u"階梯線",         Statement, SlashArgs,           Statement,  None,            None,  All,         Drawing,        "draw a step line") \
    X(213, DrawCircle,              u"圓",             Statement, SlashArgs,           Statement,  None,            None,  All,         Drawing,        "draw a circle, arc or sector") \
    X(214, DrawEllipse,             u"橢圓",           Statement, SlashArgs,           Statement,  None,            None,  All,         Drawing,        "draw an ellipse or elliptic arc") \
    X(215, DrawText,                u"顯示文字",       Statement, SlashArgs,           Statement,  None,            None,  All,         Drawing,        "draw a text on the chart") \
    X(216, DataCount,               u"資料數",         Value,     FreeText,            Value,      Number,          None,  All,         Nothing,        "number of data items in a text file") \
    X(217, BarDate,                 u"K線  日期",      Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "date of a bar") \
    X(218, BarTime,                 u"K線  時間",      Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "time of a bar") \
    X(219, DrawBarLine,             u"柱狀",           Statement, SlashArgs,           Statement,  None,            None,  All,         Drawing,        "draw a bar-line box between two values") \
    X(220, ShowInfo,                u"顯示資訊",       Statement, SlashArgs,           Statement,  None,            None,  All,         ChartSide,      "show a text in an information row beside the chart") \
    X(221, ProgramIndicator,        u"自訂技術指標",   Statement, DigitAndText,        Statement,  None,            None,  All,         ChartSide,      "switch an indicator pane to the program indicator") \
    X(222, SystemIndicator,         u"設定系統指標",   Statement, SlashArgs,           Statement,  None,            None,  All,         ChartSide,      "switch an indicator pane to a built-in indicator") \
    X(223, Text,                    u"文字",           Value,     TextLiteral,         Assignable, TextLiteral,     None,  All,         Nothing,        "text literal") \
    X(224, Len,                     u"Len",            Value,     FreeText,            Value,      Number,          None,  All,         Nothing,        "length of a text variable") \
    X(225, Left,                    u"Left",           Value,     SlashArgs,           Value,      Text,            None,  All,         Nothing,        "leftmost n characters of a text variable") \
    X(226, Right,                   u"Right",          Value,     SlashArgs,           Value,      Text,            None,  All,         Nothing,        "rightmost n characters of a text variable") \
    X(227, Mid,                     u"Mid",            Value,     SlashArgs,           Value,      Text,            None,  All,         Nothing,        "part of a text variable") \
    X(228, Instr,                   u"Instr",          Value,     SlashArgs,           Value,      Number,          None,  All,         Nothing,        "position of a text within a text variable") \
    X(229, Trim,                    u"Trim",           Value,     FreeText,            Value,      Text,            None,  All,         Nothing,        "text variable without surrounding blanks") \
    X(230, Space,                   u"Space",          Value,     FreeText,            Value,      Text,            None,  All,         Nothing,        "text of n blanks") \
    X(231, Cstr,                    u"Cstr",           Value,     FreeText,            Value,      Text,            None,  All,         Nothing,        "number converted to text") \
    X(232, Cnum,                    u"Cnum",           Value,     FreeText,            Value,      Number,          None,  All,         Nothing,        "text converted to a number") \
    X(233, HotKey,                  u"輸出  熱鍵",     Statement, SlashArgs,           Statement,  None,            None,  All,         Action,         "send a hot key to the focused window") \
    X(234, Delay,                   u"時間  延遲",     Statement, FreeText,            Statement,  None,            None,  All,         Action,         "wait a number of milliseconds") \
    X(235, LowerShadow,             u"下影線",         Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "lower shadow of a bar") \
    X(236, UpperShadow,             u"上影線",         Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "upper shadow of a bar") \
    X(237, Body,                    u"實體K線",        Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "candle body of a bar (close - open)") \
    X(238, BarCounter,              u"單K  計數器",    Value,     SlashArgs,           Assignable, Number,          None,  All,         Action,         "per-bar counter slot (as first token of a line it stores a value)") \
    X(239, LastBar,                 u"最後  K線",      Value,     CodeAlone,           Value,      Number,          None,  All,         Nothing,        "1 when the evaluated bar is the newest bar") \
    X(240, BarIndex,                u"K線  序號",      Value,     SlashArgs,           Value,      Number,          None,  All,         Nothing,        "index of a bar given by date and time") \
    X(241, SetArrayCell,            u"陣列單格填值",   Statement, ArrayRangeValue,     Statement,  None,            None,  All,         Action,         "set one array cell to a value") \
    X(242, Position,                u"目前  部位",     Value,     SlashArgs,           Value,      Number,          None,  All,         Nothing,        "figure of the open position (average cost, lots, ...)") \
    X(243, BarColour,               u"K線  顏色",      Statement, SlashArgs,           Statement,  None,            None,  All,         Action,         "colour the running bar's candle") \
    X(244, BackgroundColour,        u"背景  顏色",     Statement, FreeText,            Statement,  None,            None,  All,         Action,         "set the chart background colour") \
    X(245, WriteTextFile,           u"輸出文字檔",     Statement, SlashArgs,           Statement,  None,            None,  All,         Action,         "write a value into a text file (replacing it)") \
    X(246, AverageCrossState,       u"均線交叉狀態",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "+1/-1/0: which of two moving averages is above") \
    X(247, KdCrossState,            u"KD交叉狀態",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "+1/-1/0: K above, below or equal to D") \
    X(248, MacdCrossState,          u"MACD交叉狀態",   Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "+1/-1/0: MACD DIF above or below its signal line") \
    X(249, MtmCrossState,           u"MTM交叉狀態",    Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "+1/-1/0: momentum above or below its average") \
    X(250, Signal,                  u"操作 訊號",      Statement, SlashArgs,           Statement,  None,            None,  All,         PositionSignal, "position signal: open or close a long or short position") \
    X(251, AverageStep,             u"均線  步差",     Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "change of a simple or exponential average from the bar before") \
    X(252, KdJ,                     u"KD_J",           Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "J line of the KD stochastic (3K - 2D)") \
    X(253, MacdHistogram,           u"MACD 差柱",      Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "MACD histogram (DIF minus signal)") \
    X(254, SystemParameter,         u"系統    參數",   Value,     FreeText,            Value,      Number,          None,  All,         Nothing,        "optimisation system parameter sys1..sys6") \
    X(255, InitialBar,              u"初始  K線",      Value,     CodeAlone,           Value,      Number,          None,  All,         Nothing,        "1 when the evaluated bar is the run's initial bar") \
    X(256, HistoryQuote,            u"歷史K線行情",    Value,     SlashArgs,           Value,      Number,          Sixth, All,         Nothing,        "quote of the minute bar at a given time of an earlier day") \
    X(257, TurningPoint,            u"迴峰羅盤一號",   Value,     BarSeriesNamed,      Value,      Number,          Fifth, All,         Nothing,        "turning-point indicator signal (1, -1 or 0)") \
    X(258, Debug,                   u"Debug",          Statement, SlashArgs,           Statement,  None,            None,  All,         Output,         "show a labelled value in the debug panel and file") \
    X(259, CommandFile,             u"輸出命令檔",     Statement, CommandTemplate,     Statement,  None,            None,  All,         Output,         "write an order command file for an outside program") \
    X(260, HistoryVariable,         u"歷史  變數",     Value,     HistoryRef,          Value,      Text,            None,  All,         Nothing,        "value a variable had n bars ago") \
    X(261, ArrayMean,               u"陣列  均值",     Value,     ArrayRangeValue,     Value,      Number,          None,  All,         Nothing,        "moving mean of an array range (array result)") \
    X(262, Adxr,                    u"DMI_ ADXR",      Value,     Indicator,           Value,      Number,          Fifth, All,         Nothing,        "DMI ADXR line") \
    X(263, ArrayEma,                u"陣列  EMA",      Value,     ArrayRangeValue,     Value,      Number,          None,  All,         Nothing,        "EMA of an array range (array result)") \
    X(264, ArrayStdDev,             u"陣列  標準差",   Value,     ArrayRangeValue,     Value,      Number,          None,  All,         Nothing,        "standard deviation of an array range (array result)") \
    X(265, ShowRow,                 u"顯示橫排資訊",   Statement, SlashArgs,           Statement,  None,            None,  All,         Output,         "show a horizontal information row in a pane") \
    X(266, Trigger,                 u"條件 觸發",      Value,     SlashArgs,           Value,      Number,          None,  All,         Nothing,        "condition trigger: ready-made stop/price test (1 or 0)") \
    X(267, SendSms,                 u"發送簡訊",       Statement, SlashArgs,           Statement,  None,            None,  All,         Output,         "send an SMS message") \
    X(268, Order,                   u"下單",           Statement, SlashArgs,           Statement,  None,            None,  All,         Nothing,        "place an order (no effect in the runner)") \
    X(269, DayQuote,                u"日行情",         Value,     SlashArgs,           Value,      Number,          None,  All,         Nothing,        "open, high, low, close, volume or change of a day") \
    X(270, Named,                   u"自訂  變數",     Variable,  NamedVariable,       Assignable, NamedVariable,   None,  All,         Assignment,     "named (user-declared) variable") \
    X(271, SettlementDay,           u"結算日",         Value,     CodeAlone,           Value,      Number,          None,  All,         Nothing,        "1 on the monthly settlement day") \
    X(272, Imported,                u"引入    資訊",   Value,     SlashArgs,           Value,      Number,          None,  NoBacktest,  Nothing,        "value imported over DDE from another program") \
    X(273, DrawnLine,               u"技術線",         Value,     BarSeriesNamed,      Value,      Number,          None,  NoBacktest,  Nothing,        "price of a user-drawn chart line at a bar") \
    X(274, Obv,                     u"OBV",            Value,     BarSeriesNamed,      Value,      Number,          Fifth, NoGenerator, Nothing,        "OBV (on-balance volume) line") \
    X(275, PriceMarker,             u"標價線",         Statement, SlashArgs,           Statement,  None,            None,  NoGenerator, PriceMarker,    "draw a price-marker line (last bar only)") \
    X(276, PositionChange,          u"倉位    變動",   Statement, SlashArgs,           Statement,  None,            None,  NoGenerator, PositionAction, "position change: open, add to or close long/short") \
    X(277, BlockStart,              u"處理{",          Statement, SlashArgs,           Statement,  None,            None,  NoGenerator, ActionBlock,    "start of the handler block for a position action code") \
    X(278, BlockEnd,                u"}",              Statement, CodeAlone,           Statement,  None,            None,  NoGenerator, Nothing,        "end of a handler block") \
    X(279, CurrentProduct,          u"目前    商品",   Value,     FreeText,            Value,      Number,          None,  ChartOnly,  Nothing,        "1 when the current product is the given one") \
    X(280, RangeExtremeDistance,    u"區間符合點距",   Value,     CodeAlone,           Value,      Number,          None,  ChartOnly,  Nothing,        "bars back to the extreme found by the last range function") \
    X(281, SharedInfo,              u"共用 資訊",      Value,     FreeText,            Assignable, Number,          None,  ChartOnly,  Output,         "shared value by key (as first token of a line it stores one)") \
    X(282, WavePoint,               u"前?波 高低點",   Value,     SlashArgs,           Value,      Number,          Last,  ChartOnly,  Nothing,        "value of the n-th previous wave high or low") \
    X(283, Unused283,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(284, Unused284,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(285, Unused285,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(286, Unused286,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(287, Unused287,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(288, Unused288,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(289, Unused289,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(290, Unused290,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(291, Unused291,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(292, Unused292,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(293, Unused293,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(294, Unused294,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(295, Unused295,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(296, Unused296,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(297, Unused297,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(298, Unused298,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(299, Unused299,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(300, S1,                      u"S1$",            Variable,  CodeAlone,           Assignable, TextVariable,    None,  All,         Assignment,     "text variable S1$") \
    X(301, S2,                      u"S2$",            Variable,  CodeAlone,           Assignable, TextVariable,    None,  All,         Assignment,     "text variable S2$") \
    X(302, S3,                      u"S3$",            Variable,  CodeAlone,           Assignable, TextVariable,    None,  All,         Assignment,     "text variable S3$") \
    X(303, S4,                      u"S4$",            Variable,  CodeAlone,           Assignable, TextVariable,    None,  All,         Assignment,     "text variable S4$") \
    X(304, S5,                      u"S5$",            Variable,  CodeAlone,           Assignable, TextVariable,    None,  All,         Assignment,     "text variable S5$") \
    X(305, S6,                      u"S6$",            Variable,  CodeAlone,           Assignable, TextVariable,    None,  All,         Assignment,     "text variable S6$") \
    X(306, S7,                      u"S7$",            Variable,  CodeAlone,           Assignable, TextVariable,    None,  All,         Assignment,     "text variable S7$") \
    X(307, S8,                      u"S8$",            Variable,  CodeAlone,           Assignable, TextVariable,    None,  All,         Assignment,     "text variable S8$") \
    X(308, S9,                      u"S9$",            Variable,  CodeAlone,           Assignable, TextVariable,    None,  All,         Assignment,     "text variable S9$") \
    X(309, S10,                     u"S10$",           Variable,  CodeAlone,           Assignable, TextVariable,    None,  All,         Assignment,     "text variable S10$") \
    X(310, Unused310,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(311, Unused311,               u"",               Unused,    Unused,              Other,      None,            None,  All,         Nothing,        "unused") \
    X(312, Vm,                      u"Vm",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vm") \
    X(313, Vn,                      u"Vn",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vn") \
    X(314, Vo,                      u"Vo",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vo") \
    X(315, Vp,                      u"Vp",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vp") \
    X(316, Vq,                      u"Vq",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vq") \
    X(317, Vr,                      u"Vr",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vr") \
    X(318, Vs,                      u"Vs",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vs") \
    X(319, Vt,                      u"Vt",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vt") \
    X(320, Vu,                      u"Vu",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vu") \
    X(321, Vv,                      u"Vv",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vv") \
    X(322, Vw,                      u"Vw",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vw") \
    X(323, Vx,                      u"Vx",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vx") \
    X(324, Vy,                      u"Vy",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vy") \
    X(325, Vz,                      u"Vz",             Variable,  CodeAlone,           Assignable, NumericVariable, None,  All,         Assignment,     "numeric variable Vz") \
    X(326, Parameter,               u"策略參數",       Variable,  DigitAndText,        Assignable, Parameter,       None,  ChartOnly,  Nothing,        "strategy parameter n (declared with prompt and default)")

namespace fn {
// Gives each row's number a name, so that code writes fn::Goto and not 22. The enum is unscoped
// but sits in a namespace: the names need the fn:: prefix, yet they turn into int by themselves,
// which lets the range tests below compare them with an int and use them in arithmetic such as
// code - fn::Va.
enum Code : int16_t {
// Takes the first two arguments of a row and swallows the other nine through the dots, so the
// other columns can change without touching the enum.
#define KAVO_CODE_NAME(code, name, ...) name = code,
    // A name used twice in the list stops the build here. A number used twice does not, since
    // enumerators may share a value; rows_in_code_order finds that one.
    KAVO_FUNCTION_CODES(KAVO_CODE_NAME)
#undef KAVO_CODE_NAME
};
}  // namespace fn

// One row of the table as its readers see it. The fields are filled by position in KAVO_CODE_ROW,
// so their order must follow that macro's braces; the enum columns are scoped types, so two of
// them swapped by mistake do not compile. The row's enum name is not kept in it.
struct FunctionCodeInfo {
    // Equal to the row's index, which rows_in_code_order proves. Code that holds only a row can
    // tell from it which code the row belongs to.
    int16_t code;
    // Not a key: codes 57 and 58 have the same caption, so a search by caption cannot tell them
    // apart. For an unused code it points to an empty literal and is not null, which is why
    // has_editor_palette_button looks at the first character. Inner blanks, as in the caption of
    // 61, are part of the text.
    const char16_t* caption;  // empty for an unused code
    // The broad sort, for questions such as whether a token exists at all. Finer questions have
    // columns of their own, and those can differ from what the kind suggests: 238 is a Value that
    // can start a line.
    CodeKind kind;
    // Many codes may share one: 31 to 37 are all BarSeriesNamed. A new code with a known layout
    // needs only the family's name in its row, while a new layout needs an entry in
    // KAVO_PAYLOAD_FAMILIES first.
    PayloadFamily family;
    // Given as a class, so a rule about neighbours is written for 13 classes and not for 327
    // codes.
    TokenClass syntax;
    // Splits what the kind leaves together: codes 100 and 300 are both Variable, but one is a
    // NumericVariable and the other a TextVariable, as their values are of different types.
    OperandKind operand;
    // Must agree with what the payload really holds, because a wrong place would take some other
    // character for the period. No static_assert in this header compares it with the family.
    LetterAt letter;
    // Says where the code is unknown and not where it is known, so a new row with All counts at
    // once as listed for the back-test and the generator; support there has to exist first.
    Listing listing;
    // Concerns only a code that starts a line. Inside an expression the operand column counts: Va
    // is an Assignment at the start of a line and a NumericVariable elsewhere.
    RunsAs runs_as;
    // Text for people. It also tells behaviour that no column shows, such as division by zero
    // giving 54321.99 (code 3) or a Sub being skipped when reached in sequence (115), so read it
    // before changing what a code does.
    const char* meaning;
};

// Codes run from 0 to 326, which makes 327. The number is written out, so it does not follow the
// list: a row too many does not fit the array and does not compile, and a row too few leaves a
// zeroed row at the end, whose code 0 is not its index, so rows_in_code_order fails.
inline constexpr int kFunctionCodeCount = 327;

// The outer braces open the std::array and the inner ones the plain array inside it. Each list row
// becomes one FunctionCodeInfo, with the bare words of the list completed to CodeKind::,
// TokenClass:: and so on, so a word that the enum lacks is a compile error. Being constexpr, the
// table needs no set-up and can be read by a static_assert.
inline constexpr std::array<FunctionCodeInfo, kFunctionCodeCount> kFunctionCodes = {{
#define KAVO_CODE_ROW(code, name, caption, kind, family, syntax, operand, letter, listing, runs_as, meaning) \
    {code, caption, CodeKind::kind, PayloadFamily::family, TokenClass::syntax, OperandKind::operand, \
     LetterAt::letter, Listing::listing, RunsAs::runs_as, meaning},
    KAVO_FUNCTION_CODES(KAVO_CODE_ROW)
#undef KAVO_CODE_ROW
}};

// Proves that a code can be used directly as an index. If the row of 112 were missing, index 112
// would hold code 113 and the check would fail there; a row given twice or two rows in the wrong
// order fail in the same way.
constexpr bool rows_in_code_order() {
    // Runs over the array's size and not over the list, so rows left empty at the end are looked
    // at too.
    for (int i = 0; i < kFunctionCodeCount; ++i) {
        if (kFunctionCodes[std::size_t(i)].code != i) return false;
    }
    return true;
}
// function_code_info and payload_family index the table without a search and rely on this. Without
// it a slip in the list could give one code the facts of its neighbour, and a stored program would
// take on another meaning.
static_assert(rows_in_code_order(), "one row per code, in code order");

// Nothing for a number outside 000-326.
constexpr const FunctionCodeInfo* function_code_info(int code) {
    // Both bounds are tested before the table is touched. 326 gives the last row; -1 and 327 give
    // nullptr, and the caller has to test for that. The pointer leads into the constant table and
    // stays valid for the whole run.
    return code >= 0 && code < kFunctionCodeCount ? &kFunctionCodes[std::size_t(code)] : nullptr;
}

// Unused stands for two cases, a row without a token and a number outside the table, so this
// single test picks out the real tokens: 112 and 500 both give Unused.
constexpr CodeKind code_kind(int code) {
    const FunctionCodeInfo* info = function_code_info(code);
    return info ? info->kind : CodeKind::Unused;
}

// Falls back to None, the value that ends an operand list, so an unknown number is not read as an
// operand. Code 25 gives Number, 270 gives NamedVariable and 400 gives None.
constexpr OperandKind operand_kind(int code) {
    const FunctionCodeInfo* info = function_code_info(code);
    return info ? info->operand : OperandKind::None;
}

// Asks about the listing only. A statement such as Show (24) is listed too, so true does not mean
// that the code can be an operand; operand_kind answers that.
constexpr bool listed_in_backtest(int code) {
    const FunctionCodeInfo* info = function_code_info(code);
    // The null test comes first, so a number outside the table counts as not listed. Of the rows,
    // 272, 273, 279 to 282 and 326 give false. Unused rows give true, because their listing is
    // All; code_kind tells these apart.
    return info && info->listing != Listing::NoBacktest && info->listing != Listing::ChartOnly;
}

// Takes the column's value and not the code, so a caller that already holds a row need not look it
// up again; known_to_generator adds the look-up. NoBacktest passes, since it concerns the other
// tool.
constexpr bool listed_for_generator(Listing listing) {
    // Written as exclusions, so a Listing value added later counts as listed until it is named
    // here.
    return listing != Listing::NoGenerator && listing != Listing::ChartOnly;
}

// For code 274 the listing is NoGenerator and the answer is false; for 272 it is NoBacktest and
// the answer is true. A number outside the table gives false.
constexpr bool known_to_generator(int code) {
    const FunctionCodeInfo* info = function_code_info(code);
    return info && listed_for_generator(info->listing);
}

// By index, not through function_code_info: the sanitized build cannot compare the row's address
// in a constant expression, and the codecs' static_asserts read this.
constexpr PayloadFamily payload_family(int code) {
    // Repeats the bounds test of function_code_info because it does not go through it, so a change
    // to the one test belongs in the other. Code 118 gives ForLoop, and 327 gives Unused without
    // touching the array.
    return code >= 0 && code < kFunctionCodeCount ? kFunctionCodes[std::size_t(code)].family : PayloadFamily::Unused;
}

// Tells where to look and reads nothing itself. A caller has to treat Day apart from None: neither
// has a character to read, but for Day the period is known.
constexpr LetterAt period_letter_at(int code) {
    const FunctionCodeInfo* info = function_code_info(code);
    // 34 gives Fifth, 256 Sixth, 282 Last and 54 Day. A number outside the table gives None, so no
    // character of an unknown token is taken for a period.
    return info ? info->letter : LetterAt::None;
}

// Nothing for a number outside 000-326.
constexpr RunsAs runs_as(int code) {
    const FunctionCodeInfo* info = function_code_info(code);
    // The same answer as for Print or an operator. A caller that must report an unknown code has
    // to ask function_code_info or code_kind first.
    return info ? info->runs_as : RunsAs::Nothing;
}

// The runner tells an assignment's store by the operand the code is, or by its being an array.
constexpr bool stores_run_as_assignments() {
    for (const FunctionCodeInfo& row : kFunctionCodes) {
        // Arrays are tested by kind because their operand is None. OperandKind::Parameter is not
        // in the list, so 326 counts as no store although its kind is Variable.
        const bool store = row.operand == OperandKind::NumericVariable || row.operand == OperandKind::TextVariable ||
                           row.operand == OperandKind::NamedVariable || row.kind == CodeKind::Array;
        // Comparing the two truths catches both errors: a store without RunsAs::Assignment, and a
        // row with RunsAs::Assignment that is no store. For BarCounter (238) both sides are false,
        // since it stores through RunsAs::Action.
        if (store != (row.runs_as == RunsAs::Assignment)) return false;
    }
    return true;
}
// Without this a new variable whose row had Nothing would compile, and a line that sets it would
// not count as an assignment. An Assignment row that is no store would leave the runner without a
// place to write to.
static_assert(stores_run_as_assignments(), "a line that a store starts is its assignment");

// Va..Vl are codes 100-111 and Vm..Vz 312-325; their slots run 0 to 25. -1 for another code.
constexpr int numeric_variable_slot(int code) {
    // The first run of twelve codes: Va (100) gives 0 and Vl (111) gives 11.
    if (code >= fn::Va && code <= fn::Vl) return code - fn::Va;
    // The second run goes on where the first one ended: Vm (312) gives 0 + 12 and Vz (325) gives
    // 13 + 12 = 25. The 12 is worked out from the enum names.
    if (code >= fn::Vm && code <= fn::Vz) return code - fn::Vm + (fn::Vl - fn::Va + 1);
    // Codes between the runs, such as 112 or S1$ (300), end here, and so does Parameter (326),
    // which follows directly after Vz. The result must be tested before it is used as an index.
    return -1;
}

// 12 codes in the first run and 14 in the second. It bounds the slots in numeric_variable_code and
// in the round-trip check; raised to 27, it would make slot 26 map to 326, which has no slot, and
// the build would stop.
inline constexpr int kNumericVariableCount = 26;

// The code of the numeric variable of slot 0 to 25; -1 for another slot.
constexpr int numeric_variable_code(int slot) {
    // 12, the length of Va to Vl, and so the first slot of the second run. numeric_variable_slot
    // adds the same amount, and the two have to stay alike.
    constexpr int kFirstRun = fn::Vl - fn::Va + 1;
    // Must come before the arithmetic: slot 26 would otherwise give 326, the code of Parameter,
    // and a negative slot would give a code below Va.
    if (slot < 0 || slot >= kNumericVariableCount) return -1;
    // Slot 11 gives 111 and slot 12 gives 312 + 0, the jump over the codes between the runs; slot
    // 25 gives 325.
    return slot < kFirstRun ? fn::Va + slot : fn::Vm + (slot - kFirstRun);
}

// Goes from slot to code and back for each of the 26 slots. As every slot has to return to itself,
// no two slots can share a code, and a slot can be turned back into the code it came from.
constexpr bool variable_codes_match_their_slots() {
    for (int slot = 0; slot < kNumericVariableCount; ++slot) {
        if (numeric_variable_slot(numeric_variable_code(slot)) != slot) return false;
    }
    return true;
}
// Guards the two functions against being changed singly. If numeric_variable_slot took the first
// run to be 11 long, Vm would get slot 11 there while slot 12 still gave Vm in the other, and the
// build would stop here.
static_assert(variable_codes_match_their_slots(), "a numeric variable's code and slot name each other");

// S1$..S10$: slots 0 to 9; -1 for another code.
constexpr int text_variable_slot(int code) { return code >= fn::S1 && code <= fn::S10 ? code - fn::S1 : -1; }

// A1{}..A10{}: arrays 1 to 10; 0 for another code.
constexpr int array_number(int code) { return code >= fn::A1 && code <= fn::A10 ? code - fn::A1 + 1 : 0; }

// The strategy editor's palette: every code from Va on that has a name, and below it those the
// palette lists. Print (030) is inserted by its key only; the other codes below Va without a button
// are reached by 編輯 on a token of the code. 099 (股票代號) has a button but composes nothing.
constexpr bool has_editor_palette_button(int code) {
    // Below Va the answer comes from a list of ranges, since neither the kind nor the caption can
    // give it: Print (30) has a caption but no button, and 99 has a button but kind Unused and an
    // empty caption.
    if (code < fn::Va) {
        struct Run { int first; int last; };
        // The runs are 0 to 29, 31 to 37, 59 to 62, 65, 69 to 90 and 93 to 99, with both ends
        // included. What falls between them has no button, for example Turnover (38) to
        // LimitStateTwo (58) or DayTradeLevel (63).
        constexpr Run runs[] = {
            {fn::Plus, fn::Round},        {fn::OpenPrice, fn::Volume}, {fn::AverageVolume, fn::VolumeLevel},
            {fn::PriceLevel, fn::PriceLevel}, {fn::KdK, fn::CciLevel}, {fn::SarCover, fn::Unused099},
        };
        for (const Run& r : runs) {
            if (code >= r.first && code <= r.last) return true;
        }
        // Negative numbers arrive here as well, being less than fn::Va, and so get false without a
        // look at the table.
        return false;
    }
    // From Va on nothing is listed by hand, so a new code with a kind and a caption gets its
    // button by its row alone. A number above 326 gives nullptr and the answer false.
    const FunctionCodeInfo* info = function_code_info(code);
    // The order of the tests counts: the row before its fields, and the pointer before its first
    // character. Codes 112 and 283 stop at the kind; a used row with an empty caption would stop
    // at the last test.
    return info && info->kind != CodeKind::Unused && info->caption && info->caption[0] != 0;
}

// The generator's palette: fewer buttons than the editor's. The codes without one are still
// reached by its keys and by 編輯 on a token of the code.
constexpr bool has_generator_palette_button(int code) {
    // The ranges here cover the codes from Va on too, which has_editor_palette_button decides from
    // the table. A new code can therefore get a button in the editor by its row alone, but has
    // none in the generator until a run includes it.
    struct Run { int first; int last; };
    // The gaps matter as much as the runs. Goto (22) lies between the first two, ChangePercent
    // (36) between Change and Volume, Xor (121) before ExitFor, Shell (126) after PlaySound, and
    // Log to Atn (133 to 137) before Clock; none of them has a button here, and joining two
    // neighbouring runs would add one. The runs also step round the unused codes, such as 112 and
    // 113 between Vl and Comment.
    constexpr Run runs[] = {
        {fn::Plus, fn::Then},           {fn::Exit, fn::Round},
        {fn::OpenPrice, fn::Change},    {fn::Volume, fn::Volume},
        {fn::AverageVolume, fn::VolumeLevel}, {fn::PriceLevel, fn::PriceLevel},
        {fn::KdK, fn::CciLevel},        {fn::SarCover, fn::Abs},
        {fn::Va, fn::Vl},               {fn::Comment, fn::Power},
        {fn::ExitFor, fn::PlaySound},   {fn::WriteFile, fn::Exp},
        {fn::Clock, fn::BodyPercent},   {fn::RangeMaxVolume, fn::RangeMaxVolume},
        {fn::RangeSecond, fn::RangeSecond}, {fn::RangeAmplitude, fn::LowIndicatorDivergence},
        {fn::HighAverageDivergence, fn::GapType}, {fn::UpperShadowPercent, fn::LowerShadowPercent},
        {fn::WilliamsR, fn::WilliamsR}, {fn::RangeMinVolume, fn::ArrayCross},
        {fn::ArrayTurningPoints, fn::ArrayTurningPoints}, {fn::AverageTrend, fn::Cnum},
        {fn::LowerShadow, fn::Named},   {fn::Imported, fn::DrawnLine},
        {fn::S1, fn::S10},              {fn::Vm, fn::Vz},
    };
    for (const Run& r : runs) {
        // Both comparisons are inclusive. For SettlementDay (271) the run before ends at Named
        // (270) and the next starts at Imported (272), so no run matches and the answer is false.
        if (code >= r.first && code <= r.last) return true;
    }
    // Also the answer for 274 to 299 and 326, and for numbers outside the table, which no run
    // reaches.
    return false;
}

// Tries all 327 codes, the unused ones included: a generator run stretched over 112 would fail
// here, because the editor gives that code no button.
constexpr bool generator_palette_is_within_the_editors() {
    for (int code = 0; code < kFunctionCodeCount; ++code) {
        // Only one direction is an error. Goto (22) has a button in the editor and none in the
        // generator, and that passes.
        if (has_generator_palette_button(code) && !has_editor_palette_button(code)) return false;
    }
    return true;
}
// An edit can break this from either side: by widening one of the generator's runs, or by turning
// a code from Va on into an unused one or emptying its caption, which takes away the editor's
// button.
static_assert(generator_palette_is_within_the_editors(), "the generator's palette holds some of the editor's buttons");

// Rules of the line check that name code ranges.
// A line of more than one token that starts with one of these must have "=" second.
constexpr bool takes_assignment_form(int code) { return code >= fn::Va; }
// Comparisons but "=", and And, Or, Not: only a condition may hold them after its first token.
constexpr bool only_in_conditions(int code) { return code >= fn::Greater && code <= fn::Not; }

}  // namespace kavo
