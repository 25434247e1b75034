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

// The first character a token cannot carry: the line and file separators, and what a quoted
// file line cannot hold (a double quote, a line break).
std::optional<QChar> forbidden_token_character(QStringView text);

Token number_literal_token(const QString& typed);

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

// Value functions.
QChar bar_offset_code(QStringView token);  // character 4; "#" a declared offset
// "A" 1 (day) ... "M" 13 (300 minutes); nothing outside A to M.
std::optional<int> period_number(QChar letter);
// 日, 週, 月, 5分 ... 300分.
std::optional<QString> period_letter_caption(QChar letter);

// fn::Named: the name, as a view of the token whatever its code.
QStringView named_variable_field(QStringView token);

// Payloads name Va..Vz by the numbers 100 to 125 (the slot plus this), not by their codes.
inline constexpr int kVariableNumberBase = 100;

// The list in groups of two characters; an odd last character is a group of its own.
QStringList variable_list_groups(QStringView list);

// Cut at every "[": k brackets give k + 1 pieces, empty ones included.
QStringList bracket_pieces(QStringView text);
// Pieces that each end with their "#"; text after the last "#" is dropped.
QStringList hash_pieces(QStringView text);

}  // namespace kavo
