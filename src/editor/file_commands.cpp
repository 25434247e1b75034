// The editor's file commands: open a program file, save one, export the display text.
#include "editor/editor_model.h"

#include "common/text_file.h"
#include "program_files/file_dialogs.h"
#include "strategy/program/container.h"
#include "strategy/program/program_file.h"

namespace kavo {

namespace {

const QString kErrorCaption = QStringLiteral("錯誤");
const QString kNoticeCaption = QStringLiteral("注意");

bool leading_blank(QChar c) { return c == u' ' || c == kRowJoiner; }

// Strips both the plain space and the wide joiner, so indentation added by an earlier export goes
// as well.
QString without_leading_blanks(const QString& text) {
    qsizetype first = 0;
    while (first < text.size() && leading_blank(text[first])) ++first;
    return text.mid(first);
}

// The rows join their texts by "　", so "If" stands as "If　" in the first three characters.
QString without_blanks_at_ends(const QString& text) {
    qsizetype last = text.size();
    while (last > 0 && leading_blank(text[last - 1])) --last;
    return without_leading_blanks(text.left(last));
}


// Words are compared by their first three letters: "End" covers EndIf and EndSub, "Els" both Else
// and ElseIf. "Els" also opens a block, so such a line stands one step out while the lines after
// it stay indented.
bool closes_block(const QString& word) {
    return word == QLatin1String("Els") || word == QLatin1String("End") || word == QLatin1String("Nex");
}

bool opens_block(const QString& word) {
    return word == QLatin1String("If") || word == QLatin1String("Els") || word == QLatin1String("For") ||
           word == QLatin1String("Sub");
}

}  // namespace

void EditorModel::open_program() {
    // Set before the dialog is shown, so it holds even after a cancel; saving later hands this
    // flag to its own dialog.
    flags_.open_mode = true;
    QString path = dialogs_.choose_program_file();
    if (path.isEmpty()) {
        view_.focus_program_area();
        return;
    }
    path = with_program_extension(path);

    // Everything is read and rebuilt before anything changes: a file that fails half-way must
    // not leave its first lines under the previous program's count and display.
    const Result<ContainerContent> content = read_container(drives_, path, code_page_);
    if (!content) {
        view_.focus_program_area();
        return;
    }
    const Result<QList<TokenLine>> lines = rebuild_program_lines(content->items);
    if (!lines) {
        view_.focus_program_area();
        return;
    }

    program_.title_caption = path_caption(path);
    // The first item of the file is read as the period code. A code without a matching text leaves
    // the period box as it was.
    if (const std::optional<QString> period = period_text_for_code(content->items.value(0))) {
        program_.period_text = *period;
    }
    const int count = int(lines->size());
    // Entries past the new count are emptied, lines and rows both, so nothing of a longer previous
    // program remains. The rows of the new lines are filled by the layout loop below.
    for (int i = 0; i < kMaxProgramLines; ++i) {
        program_.program_lines[i] = i < count ? lines->at(i) : TokenLine();
        if (i >= count) program_.display_rows[i] = DisplayRows{};
    }
    program_.line_count = count;
    program_.current_line = 1;
    program_.current_row = 0;
    // The caret starts at the start of line 10, wherever it stood in the program before.
    program_.token_cursor = 0;
    program_.caret_x = kLabelLeft;
    program_.top_line = 1;
    program_.top_row = 0;
    load_current_line();
    // Must come before the layout loop: laying out a line adds only that line's own names, so a
    // name declared further down would be unknown to the lines above it.
    refresh_declared_names();
    for (int i = 1; i <= count; ++i) layout_line(i);
    view_.redraw_program();
    view_.focus_program_area();
}

// An empty path stands for a cancel, and a declined overwrite is turned into one. The program's
// lines are not changed by saving, whether it succeeds or fails.
void EditorModel::save_program() {
    const ProgramSaveChoice choice = dialogs_.choose_save_file(flags_.open_mode);
    view_.focus_program_area();
    QString path = choice.file_path;
    if (!path.isEmpty() && file_exists(drives_, path) &&
        !dialogs_.ask_yes_no(QString::fromUtf16(kOverwriteQuestion), kNoticeCaption)) {
        path.clear();
    }
    const QString period_code = period_code_for_text(program_.period_text);
    if (path.isEmpty()) return;

    // The button stays off during the write and the messages that follow, so each way out below
    // this point has to switch it on again.
    program_.save_enabled = false;
    // The list has an entry for every possible line; only the first line_count belong to the
    // program.
    const QList<TokenLine> lines = program_.program_lines.mid(0, program_.line_count);
    const Status written =
        write_program_file(drives_, path, choice.title, period_code, lines, author_identity_, code_page_);
    if (!written) {
        notifier_.message(written.error(), kErrorCaption);
        program_.save_enabled = true;
        return;
    }
    program_.title_caption = path_caption(path);
    notifier_.message(QString::fromUtf16(kSavedMessage));
    after_program_saved(choice.file_name);
    program_.save_enabled = true;
}

// Writes the display rows rather than the tokens, so the file holds the captions and line breaks
// of the last layout.
void EditorModel::export_text() {
    const QString path = dialogs_.choose_text_file();
    view_.focus_program_area();
    if (path.isEmpty()) return;

    // This changes the stored display rows themselves, and they stay indented after the export.
    indent_export_rows();
    QStringList rows;
    for (int i = 0; i < program_.line_count; ++i) {
        for (const QString& row : program_.display_rows[i]) {
            // Unused rows are empty and would otherwise become blank lines in the file.
            if (!row.isEmpty()) rows.append(row);
        }
    }
    // Written through a temporary file and renamed over the old one, so there is nothing to
    // delete first, and a failed export keeps the earlier file.
    const Result<QString> host = drives_.host_path(path);
    Status written = host ? write_lines(*host, rows, code_page_) : Status(host.failure());
    if (!written) {
        QString message = written.error();
        // The error may name the file by its host path; the user is shown the path chosen in the
        // dialog instead. Without a host path there is nothing to replace.
        if (host) message.replace(*host, path);
        notifier_.message(message, kErrorCaption);
        return;
    }
    notifier_.message(QString::fromUtf16(kSavedMessage));
}

// Old indentation is stripped before the new is added, so a second run gives the same rows. For
// If, a plain line, Else, a plain line and EndIf the depths are 0, 1, 0, 1 and 0.
void EditorModel::indent_export_rows() {
    int depth = 0;
    for (int i = 1; i <= program_.line_count; ++i) {
        DisplayRows& rows = program_.display_rows[i - 1];
        // A line without display rows is passed over and does not change the depth.
        if (rows[0].isEmpty()) continue;
        const qsizetype label_width = i >= 1000 ? 5 : 4;
        const QString label = rows[0].left(label_width);
        const QString text = without_leading_blanks(rows[0].mid(label_width));
        const QString word = without_blanks_at_ends(text.left(3));
        // Closing comes before the indent is built and opening after the rows are written, so a
        // block's first and last lines stand level with each other.
        if (closes_block(word)) --depth;
        // Closing words without an opener can take the depth below zero; such lines get no indent.
        const QString indent = depth > 0 ? QString(depth, kRowJoiner) : QString();
        rows[0] = label + indent + kRowJoiner + text;
        for (int r = 1; r < kDisplayRowsPerLine; ++r) {
            if (rows[r].isEmpty()) continue;
            // The continuation prefix is three characters long, so it is kept and the indent goes
            // in behind it.
            rows[r] = rows[r].left(3) + indent + without_leading_blanks(rows[r].mid(3));
        }
        if (opens_block(word)) ++depth;
    }
}

}  // namespace kavo
