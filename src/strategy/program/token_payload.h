#pragma once
// How a token's payload is laid out. The catalogue, the renderer, the evaluator, the runner, the
// generator and the sniper all read and build tokens through here, so that no two of them can
// disagree about a layout. Characters of a token count from 1; characters 1 to 3 are the code.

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
Token make_token(int code, const QString& payload = {});
QStringView token_payload(QStringView token);

// Characters 4 to 4 + width - 1 style access: Mid(token, first, width), empty past the end.
QStringView token_field(QStringView token, int first, int width);

// The first character a token cannot carry: the line and file separators, and what a quoted
// file line cannot hold (a double quote, a line break).
std::optional<QChar> forbidden_token_character(QStringView text);

enum class PayloadShape {
    CodeAlone,      // operators, keywords, Va..Vz, S1$..S10$
    NumberLiteral,  // 025: the number as typed
    TextLiteral,    // 223: "^" and the text
    NamedVariable,  // 270: the name
    ValueFunction,  // bar offset (character 4), period letter (character 5), fixed-width fields
    Statement,      // arguments joined by "/"
    ChartMark,      // 024: direction letter, mark character, colour number
    Other,          // layouts the catalogue fixes with its codes
};
PayloadShape payload_shape(int code);

inline constexpr int kNumberLiteralCode = 25;
inline constexpr int kChartMarkCode = 24;
inline constexpr int kTextLiteralCode = 223;
inline constexpr int kNamedVariableCode = 270;

Token number_literal_token(const QString& typed);
Token text_literal_token(const QString& text);
// The text of a 223 token, "^" removed; nothing for another token.
std::optional<QString> text_literal_text(QStringView token);
Token named_variable_token(const QString& name);

struct ChartMark {
    QChar direction = u'U';  // "U" above the bar, "D" below it
    QChar mark = u'◎';
    QString colour = QStringLiteral("0");
};
Token chart_mark_token(const ChartMark& mark);
// Nothing for another code or a payload shorter than direction and mark.
std::optional<ChartMark> decode_chart_mark(QStringView token);
// A bare "024" stands for the default mark: "024U◎0". Every other token is returned unchanged.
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

}  // namespace kavo
