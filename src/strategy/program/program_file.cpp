/*
 * Turns a program's lines into the flat item list of a program file and back. The list is the
 * period's file number, then for each line its token count followed by its tokens. Writing checks
 * every line before the container is written; the two readers decode and check the whole file
 * first and only then change the program, through install_lines.
 */
#include "strategy/program/program_file.h"

#include "common/basic_number.h"
#include "strategy/program/author_code.h"
#include "strategy/program/container.h"
#include "strategy/program/line_check.h"
#include "strategy/program/periods.h"
#include "strategy/program/token_payload.h"

namespace kavo {

namespace {

// A number item as the original's integer conversion takes it: rounded half to even, 16 bits.
std::optional<int> item_number(const QString& item) {
    const std::optional<double> value = read_number(item);
    if (!value) return std::nullopt;
    // Text that is no number and a number outside 16 bits both end as nothing, so callers report
    // the two alike.
    const std::optional<int16_t> whole = to_int16(*value);
    if (!whole) return std::nullopt;
    return *whole;
}

Result<int> period_item(const QStringList& items) {
    // value(0) gives a null string for an empty list, where indexing would be out of bounds.
    const QString first = items.value(0);
    const std::optional<int> code = item_number(first);
    if (!code) return fail(QStringLiteral("程式檔格式錯誤：週期代碼「%1」不是數字").arg(first));
    return *code;
}

void install_lines(StrategyProgram& program, const QList<TokenLine>& lines) {
    for (qsizetype i = 0; i < program.program_lines.size(); ++i) {
        // Slots past the new lines are emptied, so no line of the program loaded before stays
        // behind a shorter one.
        program.program_lines[i] = i < lines.size() ? lines[i] : TokenLine();
    }
    if (!lines.isEmpty()) program.line_count = int(lines.size());
}

// The path goes in front of the message and the kind is passed on, so a caller can still tell
// failures apart by it.
Error in_file(const QString& path, const Error& error) { return fail(path + QStringLiteral("：") + error.message, error.kind); }

}  // namespace

QString with_program_extension(const QString& path) {
    return path.contains(u'.') ? path : path + QStringLiteral(".rda");
}

// With file number "102", a line of two tokens a and b and a line of one token c become 102, 2, a,
// b, 1, c. rebuild_program_lines reads this layout back, so the two must change together.
Result<QStringList> program_file_items(const QString& period_file_number, const QList<TokenLine>& lines,
                                       const CodePage& code_page) {
    QStringList items{period_file_number};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int line_index = int(i + 1);
        const int number = StrategyProgram::line_number(line_index);
        Result<QStringList> tokens = split_tokens(lines[i], line_index);
        if (!tokens) return fail(QStringLiteral("行號%1 的程式元素超過 %2 個，無法存檔!!").arg(number).arg(kMaxLineTokens));
        for (const Token& token : *tokens) {
            if (const std::optional<QChar> bad = forbidden_token_character(token)) {
                // A line break would not show inside the message, so it is named by a word
                // instead.
                const QString shown = *bad == u'\r' || *bad == u'\n' ? QStringLiteral("換行") : QString(*bad);
                return fail(QStringLiteral("行號%1 含有「%2」字元，無法存檔!!").arg(number).arg(shown));
            }
        }
        // The encoded bytes are not kept: this trial run is there to report text the code page
        // cannot take with its line number, before write_container is called.
        if (Result<QByteArray> encoded = code_page.encode(lines[i]); !encoded) {
            return fail(QStringLiteral("行號%1 的%2，無法存檔!!").arg(number).arg(encoded.error()), encoded.kind());
        }
        items.append(QString::number(tokens->size()));
        items.append(*tokens);
    }
    return items;
}

Result<QList<TokenLine>> rebuild_program_lines(const QStringList& items, int max_lines) {
    QList<TokenLine> lines;
    const qsizetype n_items = items.size();
    // Being a count of items taken, used is also the zero-based index of the next one.
    qsizetype used = 1;  // items 1 to used are taken; item 1 is the period's file number
    // A single item left at the end starts no line, so each pass has at least one item after its
    // count.
    while (used < n_items - 1) {
        // Tested before a further line is read, so a file of exactly max_lines lines passes.
        if (lines.size() == max_lines) {
            return fail(QStringLiteral("程式檔格式錯誤：超過 %1 行").arg(max_lines));
        }
        const QString& count_item = items[used];
        const std::optional<int> count = item_number(count_item);
        if (!count) {
            return fail(QStringLiteral("程式檔格式錯誤：行號%1 的元素個數「%2」不是數字")
                            .arg(StrategyProgram::line_number(int(lines.size()) + 1))
                            .arg(count_item));
        }
        ++used;
        TokenLine line;
        for (int j = 0; j < *count; ++j) {
            if (j > 0) line += kTokenSeparator;
            // A count that runs past the end still adds its separators, with the missing tokens
            // empty: 102, 3, a gives one line of a and two separators. used then stands beyond
            // n_items and the loop ends.
            if (used + j < n_items) line += complete_chart_mark(items[used + j]);
        }
        // A negative count gives an empty line and moves past nothing but itself; without the
        // qMax, used would step back and items would be read again.
        used += qMax(*count, 0);
        lines.append(line);
    }
    return lines;
}

Status write_program_file(const DriveMapper& drives, const QString& path, const QString& title,
                          const QString& period_file_number, const QList<TokenLine>& lines, const QString& author_identity,
                          const CodePage& code_page, QRandomGenerator& random) {
    // A refused line returns here, before write_container has been given the path.
    Result<QStringList> items = program_file_items(period_file_number, lines, code_page);
    if (!items) return items.failure();
    return write_container(drives, path, title, *items, author_identity, code_page, random);
}

Status read_program_file(const DriveMapper& drives, const QString& file_path, const CodePage& code_page,
                         StrategyProgram& program, ProgramWindow& window) {
    // Everything is read and checked before anything changes: a file that fails, a cut one
    // among them, leaves the program that was loaded and the window that shows it.
    const Result<QStringList> lines = read_container_lines(drives, file_path, code_page);
    if (!lines) return in_file(file_path, lines.failure());
    const QString header = lines->value(0);
    // The digit itself is not used; a header without a valid one ends the read.
    if (Result<int> row = container_row_digit(header); !row) return in_file(file_path, row.failure());
    const std::optional<QString> title = container_title(header);
    if (!title) return in_file(file_path, fail(QStringLiteral("程式檔格式錯誤：表頭沒有「～」")));
    const Result<ContainerContent> content = decode_container(*lines);
    if (!content) return in_file(file_path, content.failure());
    const Result<QString> author = decode_author_code(content->trailer);
    if (!author) return in_file(file_path, author.failure());
    const Result<int> period = period_item(content->items);
    if (!period) return in_file(file_path, period.failure());
    const Result<QList<TokenLine>> rebuilt = rebuild_program_lines(content->items);
    if (!rebuilt) return in_file(file_path, rebuilt.failure());

    // Nothing between the two enable_message_buttons calls returns early, so the buttons cannot
    // stay disabled; a new step that can fail belongs above this line.
    window.enable_message_buttons(false);
    // install_lines leaves line_count alone when the file holds no lines, so the earlier program's
    // count has to be cleared first.
    program.line_count = 0;
    program.program_title = *title;
    window.show_program_title(*title);
    program.author_code = *author;
    // File number 102 becomes period index 2. The day and 300分 share 111, so both come back as 11.
    program.program_period = *period - kPeriodFileNumberBase;
    install_lines(program, *rebuilt);
    window.enable_message_buttons(true);
    return {};
}

// Unlike read_program_file, this takes only the period and the lines: program's title and author
// code stay as they were, and no window is told.
Status read_backtest_program_file(const DriveMapper& drives, const QString& file_path, const CodePage& code_page,
                                  StrategyProgram& program, int& backtest_period) {
    // Built aside and installed whole: a read that fails half-way must not leave the earlier
    // program's count over a mixture of old and new lines.
    const Result<ContainerContent> content = read_container(drives, file_path, code_page);
    if (!content) return in_file(file_path, content.failure());
    const Result<int> period = period_item(content->items);
    if (!period) return in_file(file_path, period.failure());
    const Result<QList<TokenLine>> rebuilt = rebuild_program_lines(content->items);
    if (!rebuilt) return in_file(file_path, rebuilt.failure());

    program.program_period = *period - kPeriodFileNumberBase;
    // The caller gets the same index the program now holds; on a failure above, backtest_period
    // keeps its earlier value.
    backtest_period = program.program_period;
    install_lines(program, *rebuilt);
    return {};
}

}  // namespace kavo
