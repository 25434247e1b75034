#pragma once
// Strategy program files: the items a program becomes in a container (its period's file number,
// then per line the token count and the tokens), and the two readers that fill a runtime's
// program, the main window's and the back-test window's.

#include "common/code_page.h"
#include "common/result.h"
#include "platform/virtual_drive.h"
#include "strategy/program/strategy_program.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace kavo {

// What the main window's reader shows.
class ProgramWindow {
public:
    virtual ~ProgramWindow() = default;
    // The main window's caption becomes the program's title.
    virtual void show_program_title(const QString& title) = 0;
    // The message and report buttons (接收即時訊息, 接收報表資料).
    virtual void enable_message_buttons(bool enabled) = 0;
};

// A path holding no "." gets ".rda"; any other path is used as it is.
QString with_program_extension(const QString& path);

// The items of lines 1 to lines.size(). Refuses, naming the line, a token that a file cannot
// carry: one holding a double quote, "~" or "～", a character the code page lacks, or a line of
// more than 200 tokens.
Result<QStringList> program_file_items(const QString& period_file_number, const QList<TokenLine>& lines,
                                       const CodePage& code_page);

// Lines 1 to L from the items: from item 2 on, a count n and the next n items joined by "|",
// a bare fn::Show completed to its default mark, items past the end read as empty tokens. A count
// that is the last item starts no line. Fails on a count that is not a 16-bit number or on more
// than max_lines lines (a settings file's text lines are more than a program's).
Result<QList<TokenLine>> rebuild_program_lines(const QStringList& items, int max_lines = kMaxProgramLines);

// program_file_items, then write_container.
Status write_program_file(const DriveMapper& drives, const QString& path, const QString& title,
                          const QString& period_file_number, const QList<TokenLine>& lines, const QString& author_identity,
                          const CodePage& code_page, QRandomGenerator& random = *QRandomGenerator::global());

// The main window's reader: fills lines, period, title and author code (line_count 0 when the
// file holds no line), shows the title and enables the message buttons when there is an author
// code. The file is read and checked as a whole first: a failed read (a file cut off among
// them, decode_container) changes neither the program nor the window; the Status says why.
Status read_program_file(const DriveMapper& drives, const QString& file_path, const CodePage& code_page,
                         StrategyProgram& program, ProgramWindow& window);

// The back-test window's reader: no title, trailer or buttons; the header needs no "～". The
// program and backtest_period change only when the read succeeds, and line_count only when the
// file holds at least one line.
Status read_backtest_program_file(const DriveMapper& drives, const QString& file_path, const CodePage& code_page,
                                  StrategyProgram& program, int& backtest_period);

}  // namespace kavo
