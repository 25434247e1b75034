#pragma once
// A strategy program as every tool and runtime holds it: lines of tokens and the bar period the
// program was written for. Programs never exist as source text.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavo {

// A three-digit function code followed by its payload (token_payload.h knows the payloads).
using Token = QString;
// Tokens joined by "|"; the empty text is an empty line.
using TokenLine = QString;

inline constexpr int kMaxProgramLines = 2000;
inline constexpr int kMaxLineTokens = 200;
// The If blocks, For loops and open GoSub calls a run holds inside each other, each kind apart.
inline constexpr int kFlowLevels = 20;
inline constexpr QChar kTokenSeparator = u'|';

struct StrategyProgram {
    StrategyProgram() : program_lines(kMaxProgramLines) {}

    // Always kMaxProgramLines entries; entry 0 is line 1. Lines after line_count are empty.
    QList<TokenLine> program_lines;
    int line_count = 0;      // 0: no program
    int program_period = 0;  // period_file_number - 100
    QString program_title;
    QString author_code;

    // Line i counted from 1; the empty text outside 1 to 2000.
    const TokenLine& line(int i) const;
    // Goto targets, messages and the editor's labels number lines by ten.
    static int line_number(int i) { return i * 10; }
};

// The file number a program file stores for the text of the editor's period box: "102" to
// "113", "0" for any text that names no period. 日線 shares "111" with 300分線.
QString period_file_number_for_text(const QString& period_text);
// The period box text a stored number reads back as; nothing for a number that names no period.
std::optional<QString> period_text_for_file_number(const QString& period_file_number);
// The texts the editor's period box lists, 5分線 first.
QStringList period_box_texts();

}  // namespace kavo
