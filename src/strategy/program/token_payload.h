#pragma once
// How a token's payload is laid out. The catalogue, the renderer, the evaluator, the runner, the
// generator and the sniper all read and build tokens through here, so that no two of them can
// disagree about a layout. Characters of a token count from 1; characters 1 to 3 are the code.

#include "strategy/program/function_codes.h"
#include "strategy/program/strategy_program.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

namespace kavo {

inline constexpr int kCodeLength = 3;

// Separators of the line and of the program file; no token holds them.
inline constexpr QChar kItemEnd = u'~';
inline constexpr QChar kEndMark = u'～';

// The code in characters 1 to 3 when they are three digits.
std::optional<int> function_code(QStringView token);
QString code_text(int code);  // 8 -> "008"
// The runner's reading of a line's code: the number the leading digits of the first three
// characters form; -1 for an empty token and 0 for one that starts with no digit.
int statement_code(QStringView token);
Token make_token(int code, const QString& payload = {});
QStringView token_payload(QStringView token);

// Characters 4 to 4 + width - 1 style access: Mid(token, first, width), empty past the end.
QStringView token_field(QStringView token, int first, int width);

// The first character a token cannot carry: the line and file separators, and what a quoted
// file line cannot hold (a double quote, a line break).
std::optional<QChar> forbidden_token_character(QStringView text);

Token number_literal_token(const QString& typed);
Token text_literal_token(const QString& text);
// The text of a fn::Text token, "^" removed; nothing for another token.
std::optional<QString> text_literal_text(QStringView token);
Token named_variable_token(const QString& name);

// The fields of a fn::Show token; its layout is the codec's (payload::decode_chart_mark).
struct ChartMark {
    QChar direction = u'U';  // "U" above the bar, "D" below it
    QChar mark = u'◎';
    QString colour = QStringLiteral("0");
};
Token chart_mark_token(const ChartMark& mark);
// Nothing for another code or a payload shorter than direction and mark.
std::optional<ChartMark> decode_chart_mark(QStringView token);
// A bare fn::Show stands for the default mark: "024U◎0". Every other token is returned unchanged.
Token complete_chart_mark(const Token& token);

Token statement_token(int code, const QStringList& arguments);
// The payload cut at every "/", empty pieces kept.
QStringList statement_arguments(QStringView token);

// Value functions.
QChar bar_offset_code(QStringView token);  // character 4; "#" a declared offset
QChar period_letter(QStringView token);    // character 5
// "A" 1 (day) ... "M" 13 (300 minutes); nothing outside A to M.
std::optional<int> period_number(QChar letter);
// 日, 週, 月, 5分 ... 300分.
std::optional<QString> period_letter_caption(QChar letter);

// Operand payloads, as the evaluator reads them.

// The fields of the codec (payload_statements.h), as views of the token whatever its code.
// fn::Number: the number text.
QStringView number_literal_field(QStringView token);
// fn::Text: the operand text, the literal's own "^" first.
QStringView text_literal_field(QStringView token);
// fn::Named: the name.
QStringView named_variable_field(QStringView token);
// fn::Parameter: the parameter number, its digit; nothing when it is not a digit 0-9.
std::optional<int> strategy_parameter_number(QStringView token);
// fn::SystemParameter: the number of the optimisation parameter as it stands.
QStringView system_parameter_field(QStringView token);

// Payloads name Va..Vz by the numbers 100 to 125 (the slot plus this), not by their codes.
inline constexpr int kVariableNumberBase = 100;

// A variable named by characters 4 to 23: a numeric slot when they read as a number, otherwise a
// declared "<name>#" text.
struct VariableFieldRef {
    bool numeric = false;
    // Characters 4 to 6 read as a number (the slot is this minus 100); nothing when they do not.
    std::optional<double> slot_code;
    QString declared;  // when not numeric
};
VariableFieldRef variable_field(QStringView token);

// fn::Round: its code, the slot code (characters 4 to 6) or "###", the count of decimals
// (character 7), "[" and the declared "<name>#" (characters 9 to 28).
struct RoundPayload {
    std::optional<double> slot_code;  // when characters 4 to 6 read as a number
    QString declared;                 // otherwise
    std::optional<int> decimals;      // nothing when character 7 is not a digit
};
RoundPayload round_payload(QStringView token);

// fn::OpenPrice to fn::Volume, fn::BarDate, fn::BarTime and fn::LowerShadow to fn::Body with a
// declared offset: the name of the named variable from character 6 (at most 20 characters).
QStringView bar_series_name(QStringView token);
// The one window the evaluator cuts every "/" list it reads from.
QStringView argument_list_field(QStringView token);

// fn::InstitutionalRange: the investor (characters 4 and 5) and the days text (characters 6 to 10).
struct InstitutionalRangePayload {
    bool foreign = false;  // "外資"; anything else is the investment trusts
    QString days;
};
InstitutionalRangePayload institutional_range_payload(QStringView token);

// fn::Max, fn::Min: the variable list and, after the first "[", the "#"-list of names.
struct VariableListPayload {
    QString list;                          // characters 4 on
    std::optional<QString> declared_names; // at most 100 characters, when the token holds "["
};
VariableListPayload variable_list_payload(QStringView token);
// The list in groups of two characters; an odd last character is a group of its own.
QStringList variable_list_groups(QStringView list);

// The indicator codes: their fields and EMA flag in the places of the code's layout
// (payload::indicator_places), as they stand; fn::Mfi: its bar count after the variant digit;
// nothing for another code.
struct IndicatorPayload {
    std::array<QString, 4> fields;
    int field_count = 0;
    bool exponential = false;
};
IndicatorPayload indicator_payload(int code, QStringView token);

// The text after the first "[" of a token, at most 100 characters; nothing without "[".
std::optional<QString> declared_names_text(QStringView token);
// Cut at every "[": k brackets give k + 1 pieces, empty ones included.
QStringList bracket_pieces(QStringView text);
// Pieces that each end with their "#"; text after the last "#" is dropped.
QStringList hash_pieces(QStringView text);
// Cut at every "/": k slashes give k + 1 pieces, empty ones included.
QStringList slash_pieces(QStringView text);

}  // namespace kavo
