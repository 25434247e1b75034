#pragma once
// Cutting a line into its tokens, and the syntax check that every runtime and authoring tool
// applies before a line runs or is accepted. The copies of the check differ only in what
// LineChecker selects.

#include "common/notifier.h"
#include "common/result.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/strategy_program.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace kavo {

enum class LineChecker {
    Runner,          // the main window's chart and live runs
    BacktestRunner,  // behaves as Runner
    Editor,
    Generator,       // its one-line editor; codes it does not know are in class Other
};

TokenClass token_class(int code, LineChecker checker);
// syntax_table: true when a token of class `prev` may not be followed directly by one of `next`.
bool pair_forbidden(TokenClass prev, TokenClass next);

inline constexpr const char16_t* kBracketFault = u" 左括弧數不等於右括弧數!!";
inline constexpr const char16_t* kProgramFault = u" 程式錯誤!!";
inline constexpr const char16_t* kGeneratorFault = u" 語法錯誤!!";
inline constexpr const char16_t* kRunnerFaultCaption = u"語法錯誤";
inline constexpr const char16_t* kEditorFaultCaption = u"錯誤";

// Cut at every "|": an empty line has no tokens, k separators give k + 1 tokens, empty ones
// included. More than 200 tokens cannot be held and fail; `line_index` names the line then.
Result<QStringList> split_tokens(const TokenLine& line, int line_index);

struct TokenBuffer {
    QStringList tokens;  // positions 1 to n are entries 0 to n - 1
    int count() const { return int(tokens.size()); }
};

// The runtimes' split_line: fills the buffer from line `run_line` of the program; does nothing
// when run_line is below 1. Fails, leaving the buffer as it was, for a line of more than 200
// tokens or a run_line past the last line position.
Status split_line(const StrategyProgram& program, int run_line, TokenBuffer& buffer);

struct LineFault {
    QString text;
    QString caption;
};

// The message of the first rule the tokens break; nothing when the line passes. `line_index`
// (1-based) is shown as its line number by every copy but the generator's.
std::optional<LineFault> line_fault(const QStringList& tokens, LineChecker checker, int line_index);
// Shows that message, if any, with an OK button; true when the line passes. The runners and the
// editor go on whatever it gives; the generator refuses the line on false.
bool check_line(const QStringList& tokens, LineChecker checker, int line_index, Notifier& notifier);

}  // namespace kavo
