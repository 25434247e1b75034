// The editor's keys, line commands, caret moves and period shift.
#include "editor/editor_model.h"

#include "common/basic_number.h"
#include "common/basic_text.h"
#include "common/text_file.h"
#include "editor/keyword_table.h"
#include "strategy/program/period_shift.h"
#include "strategy/program/token_payload.h"
#include "strategy/render/token_renderer.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace kavo {

namespace {

const QString kQuestionCaption = QStringLiteral("注意");

QString colour_file(const QString& base_folder) {
    return base_folder + u'\\' + QString::fromUtf16(kColourFileName);
}

// A row's head: the label (4 or 5 characters) or the continuation prefix.
qsizetype head_width(int line_index, int row) {
    if (row == 0) return line_index >= 1000 ? 5 : 4;
    return 3;
}

}  // namespace

// The file holds two decimal numbers, text colour first and background second. The two stand or
// fall together: a missing file, a short file, or one value that is unreadable or outside 0 to
// 16777215 gives both defaults, not a mix of read and default colours.
EditorColours read_editor_colours(const DriveMapper& drives, const QString& base_folder) {
    const EditorColours defaults;
    const Result<QString> host = drives.host_path(colour_file(base_folder));
    if (!host || !file_exists(*host)) return defaults;
    const Result<QStringList> lines = read_lines(*host, CodePage::big5());
    if (!lines || lines->size() < 2) return defaults;
    bool ok_text = false;
    bool ok_back = false;
    const qint64 text = lines->at(0).trimmed().toLongLong(&ok_text);
    const qint64 back = lines->at(1).trimmed().toLongLong(&ok_back);
    constexpr qint64 kWhite = 0xFFFFFF;
    if (!ok_text || !ok_back || text < 0 || back < 0 || text > kWhite || back > kWhite) return defaults;
    return {quint32(text), quint32(back)};
}

Status write_editor_colours(const DriveMapper& drives, const QString& base_folder, const EditorColours& colours) {
    const Result<QString> host = drives.host_path(colour_file(base_folder));
    if (!host) return host.failure();
    return write_lines(*host, {QString::number(colours.text), QString::number(colours.background)}, CodePage::big5());
}

// A line inside the program counts at least one row even when its row 0 is still empty, and
// counting stops at the first empty row after it. An index outside the program gives 0.
int EditorModel::rows_of(int line_index) const {
    if (line_index < 1 || line_index > program_.line_count) return 0;
    const DisplayRows& rows = program_.display_rows[line_index - 1];
    int n = 1;
    while (n < kDisplayRowsPerLine && !rows[size_t(n)].isEmpty()) ++n;
    return n;
}

int EditorModel::rows_before(int line_index) const {
    int n = 0;
    for (int i = 1; i < line_index && i <= program_.line_count; ++i) n += rows_of(i);
    return n;
}

// Depth comes from the first word of each line's displayed row 0, cut to three characters, so the
// rows must be laid out before this is called. A closing word lowers the depth before its own line
// is recorded and an opening word raises it afterwards. "Els" does both: If, body, Else, body, End
// gives 0, 1, 0, 1, 0. Depth is not held at 0, so an End without an opener goes to -1; the callers
// indent only above 0.
QList<int> EditorModel::line_depths() const {
    QList<int> depths;
    int depth = 0;
    for (int i = 1; i <= program_.line_count; ++i) {
        const QString& row0 = program_.display_rows[i - 1][0];
        QString text = row0.mid(head_width(i, 0));
        while (!text.isEmpty() && (text[0] == u' ' || text[0] == kRowJoiner)) text.remove(0, 1);
        QString word = text.left(3);
        while (!word.isEmpty() && (word.back() == u' ' || word.back() == kRowJoiner)) word.chop(1);
        const bool closes = word == QLatin1String("Els") || word == QLatin1String("End") || word == QLatin1String("Nex");
        const bool opens = word == QLatin1String("If") || word == QLatin1String("Els") || word == QLatin1String("For") ||
                           word == QLatin1String("Sub");
        if (closes) --depth;
        depths.append(depth);
        if (opens) ++depth;
    }
    return depths;
}

QList<ScreenRow> EditorModel::screen_rows() const {
    QList<ScreenRow> out;
    const QList<int> depths = line_depths();
    for (int i = std::max(1, program_.top_line); i <= program_.line_count && out.size() < kVisibleRows; ++i) {
        const DisplayRows& rows = program_.display_rows[i - 1];
        // Just the top line can start part way down; the lines after it show from row 0.
        const int first = i == program_.top_line ? program_.top_row : 0;
        for (int r = first; r < rows_of(i) && out.size() < kVisibleRows; ++r) {
            const QString& text = rows[size_t(r)];
            const int depth = depths.value(i - 1);
            const qsizetype head = std::min(head_width(i, r), text.size());
            const QString indent = depth > 0 ? QString(depth, kRowJoiner) : QString();
            // The indent goes in after the head, so labels stay aligned at the left whatever the
            // depth.
            out.append({text.left(head) + indent + text.mid(head), i, r});
        }
    }
    return out;
}

LaidOutLine EditorModel::current_layout() {
    return lay_out_texts(line_texts(program_.current_line), measurer());
}

std::pair<int, int> EditorModel::caret_position() const {
    EditorModel& self = const_cast<EditorModel&>(*this);
    const LaidOutLine laid = self.current_layout();
    const int k = std::clamp(program_.token_cursor, 0, int(laid.stops.size()) - 1);
    const TextStop stop = laid.stops.value(k);
    const int depth = line_depths().value(program_.current_line - 1);
    const int indent = depth > 0 ? measurer().width(QString(depth, kRowJoiner)) : 0;
    const int screen = rows_before(program_.current_line) + stop.row - (rows_before(program_.top_line) + program_.top_row);
    return {screen, stop.x + indent};
}

// Scrolls by the least that brings the caret into view, working in rows counted from the start of
// the program. It also refreshes current_row, so the caret moves and edits here end with this
// call.
void EditorModel::keep_caret_visible() {
    const LaidOutLine laid = current_layout();
    const int k = std::clamp(program_.token_cursor, 0, int(laid.stops.size()) - 1);
    program_.current_row = laid.stops.value(k).row;
    const int caret = rows_before(program_.current_line) + program_.current_row;
    int top = rows_before(program_.top_line) + program_.top_row;
    // After lines are removed the old top can lie past the end, and its row count would then cover
    // the whole program.
    if (program_.top_line > program_.line_count) top = 0;
    if (caret < top) top = caret;
    if (caret >= top + kVisibleRows) top = caret - kVisibleRows + 1;
    // Back from a row count to its line and row.
    int line = 1;
    while (line < program_.line_count && top >= rows_of(line)) top -= rows_of(line++);
    program_.top_line = line;
    program_.top_row = std::min(top, rows_of(line) - 1);
}

// Stores the edited tokens both as the current line's token list and as its joined text. The
// declared names are rebuilt from the new text before the line is laid out, as the edit may have
// added or removed a declaration.
void EditorModel::take_line_edit(const QStringList& tokens) {
    program_.line_tokens = tokens;
    program_.program_lines[program_.current_line - 1] = tokens.join(kTokenSeparator);
    refresh_declared_names();
    layout_line(program_.current_line);
}

// Lays out the given line and all after it, since a line that moves also changes its number. Rows
// left beyond the end are cleared up to the first line that is already empty, so leftovers must
// follow the last line without a gap.
void EditorModel::relayout_from(int line_index) {
    for (int i = std::max(1, line_index); i <= program_.line_count; ++i) layout_line(i);
    for (int i = program_.line_count + 1; i <= kMaxProgramLines; ++i) {
        if (program_.display_rows[i - 1][0].isEmpty()) break;
        program_.display_rows[i - 1] = DisplayRows{};
    }
}

void EditorModel::key(const EditorKey& k) {
    using A = EditorKeyAction;
    switch (k.action) {
    case A::Left: return move_left();
    case A::Right: return move_right();
    case A::Home: return move_home();
    case A::End: return move_end();
    case A::Up: return move_up();
    case A::Down: return move_down();
    case A::Enter: return new_line_after();
    case A::Delete: return delete_token();
    case A::Backspace: return delete_token_before();
    case A::DeleteLine: return delete_line();
    case A::InsertLine: return insert_line();
    case A::GoTo: return go_to_line();
    case A::Insert: return press_code(k.code, k.preset);
    case A::Picker: {
        const QString choice = dialogs_.pick_keyword(k.letter);
        if (const std::optional<int> code = keyword_code(k.letter, choice)) press_code(*code);
        return;
    }
    case A::Edit: return edit_token();
    case A::Copy: return copy_lines();
    case A::Paste: return paste_lines();
    case A::Refresh: return refresh();
    }
}

// Codes the catalogue does not know, and dialogs the user cancels, insert nothing. The focus goes
// back to the program area in every case.
void EditorModel::press_code(int code, const QString& preset) {
    if (catalogue_ && catalogue_->has_member(code)) {
        if (const std::optional<Composed> composed = catalogue_->ask(code, preset)) insert_token(composed->token);
    }
    view_.focus_program_area();
}

// Puts a token at the caret, or refuses it with a message and leaves the line as it was. The new
// line is built and laid out in copies first; the program is changed only once both the token
// limit and the row limit have been met.
bool EditorModel::insert_token(const Token& token) {
    load_current_line();
    QStringList tokens = program_.line_tokens;
    if (tokens.size() >= kMaxLineTokens) {
        notifier_.message(QString::fromUtf16(kTokenLimitMessage));
        return false;
    }
    const int at = std::clamp(program_.token_cursor, 0, int(tokens.size()));
    tokens.insert(at, token);
    QStringList texts = line_texts(program_.current_line);
    // The new token may itself declare a name, so the names of the line as it would become are
    // added for this rendering alone.
    QSet<QString> names = declared_names_;
    names.unite(declared_variable_names({tokens.join(kTokenSeparator)}));
    Token rendered = token;
    const Result<QString> text = render_token(rendered, RenderContext{captions_, &names, &notifier_});
    // line_texts has one text ahead of the tokens, hence at + 1. A token that cannot be rendered
    // is measured by its raw text.
    texts.insert(at + 1, text ? *text : token);
    if (lay_out_texts(texts, measurer()).overflows) {
        notifier_.message(QString::fromUtf16(kRowLimitMessage));
        return false;
    }
    tokens[at] = rendered;
    take_line_edit(tokens);
    // The caret moves past the new token, so tokens entered one after another keep their order.
    program_.token_cursor = at + 1;
    keep_caret_visible();
    return true;
}

void EditorModel::move_left() {
    program_.token_cursor = std::max(0, program_.token_cursor - 1);
    keep_caret_visible();
}

void EditorModel::move_right() {
    program_.token_cursor = std::min(int(program_.line_tokens.size()), program_.token_cursor + 1);
    keep_caret_visible();
}

void EditorModel::move_home() {
    program_.token_cursor = 0;
    keep_caret_visible();
}

void EditorModel::move_end() {
    program_.token_cursor = int(program_.line_tokens.size());
    keep_caret_visible();
}

namespace {

// The last text whose end is at most 100 twips right of x, among the rows `fits` accepts; 0 when
// none is.
template <typename Fits>
int seek(const LaidOutLine& laid, int x, Fits fits) {
    int found = 0;
    for (int j = 0; j < laid.stops.size(); ++j) {
        // With x at 1000 a stop at 1080 is still taken, as 980 is not above 1000, while one at
        // 1120 is not. Later matches replace earlier ones.
        if (laid.stops[j].x - 100 <= x && fits(laid.stops[j].row)) found = j;
    }
    return found;
}

}  // namespace

// Moves within the line while there is a row above, else to the line before. Any row of that line
// is accepted and the last match wins, so the caret tends to its lowest row. On the first row of
// the program it goes to the start of the line.
void EditorModel::move_up() {
    const LaidOutLine laid = current_layout();
    const TextStop stop = laid.stops.value(std::clamp(program_.token_cursor, 0, int(laid.stops.size()) - 1));
    if (stop.row > 0) {
        program_.token_cursor = seek(laid, stop.x, [&](int row) { return row < stop.row; });
    } else {
        // Called while current_line still names the line being left; load_current_line then has to
        // run before the layout of the new line is searched.
        check_left_line(program_.current_line);
        if (program_.current_line > 1) {
            --program_.current_line;
            load_current_line();
            program_.token_cursor = seek(current_layout(), stop.x, [](int) { return true; });
        } else {
            program_.token_cursor = 0;
        }
    }
    keep_caret_visible();
}

void EditorModel::move_down() {
    const LaidOutLine laid = current_layout();
    const TextStop stop = laid.stops.value(std::clamp(program_.token_cursor, 0, int(laid.stops.size()) - 1));
    if (stop.row + 1 < rows_of(program_.current_line)) {
        // Limited to the row directly below, since seek keeps the last match and would otherwise
        // run on to the bottom row.
        program_.token_cursor = seek(laid, stop.x, [&](int row) { return row == stop.row + 1; });
    } else {
        check_left_line(program_.current_line);
        if (program_.current_line < program_.line_count) {
            ++program_.current_line;
            load_current_line();
            program_.token_cursor = seek(current_layout(), stop.x, [](int row) { return row == 0; });
        }
    }
    keep_caret_visible();
}

// Moves the stored text alone; display rows stay behind, so callers lay the lines out again
// afterwards. A count of 0, as when the last line is current, moves nothing.
void EditorModel::move_lines(int first, int count, int by) {
    // Lines first..first+count-1 move `by` places; the caller empties what they leave.
    if (by > 0) {
        for (int i = first + count - 1; i >= first; --i) program_.program_lines[i - 1 + by] = program_.program_lines[i - 1];
    } else {
        for (int i = first; i < first + count; ++i) program_.program_lines[i - 1 + by] = program_.program_lines[i - 1];
    }
}

void EditorModel::new_line_after() {
    if (program_.line_count >= kMaxProgramLines) {
        notifier_.message(QString::fromUtf16(kLineLimitMessage));
        return;
    }
    check_left_line(program_.current_line);
    const int at = program_.current_line + 1;
    move_lines(at, program_.line_count - at + 1, 1);
    program_.program_lines[at - 1].clear();
    ++program_.line_count;
    program_.current_line = at;
    program_.token_cursor = 0;
    load_current_line();
    relayout_from(at);
    keep_caret_visible();
}

void EditorModel::delete_token() {
    load_current_line();
    QStringList tokens = program_.line_tokens;
    // The caret stands before the token it indexes, so at the end of the line there is nothing to
    // delete.
    if (program_.token_cursor < 0 || program_.token_cursor >= tokens.size()) return;
    tokens.removeAt(program_.token_cursor);
    take_line_edit(tokens);
    keep_caret_visible();
}

void EditorModel::delete_token_before() {
    load_current_line();
    QStringList tokens = program_.line_tokens;
    if (program_.token_cursor <= 0 || program_.token_cursor > tokens.size()) return;
    tokens.removeAt(--program_.token_cursor);
    take_line_edit(tokens);
    keep_caret_visible();
}

void EditorModel::delete_line() {
    if (!dialogs_.ask_yes_no(QString::fromUtf16(kDeleteLineQuestion), kQuestionCaption)) return;
    program_.token_cursor = 0;
    const int at = program_.current_line;
    if (program_.line_count <= 1) {
        // The only line is emptied, not removed: the program keeps a line to type into.
        program_.program_lines[0].clear();
        program_.line_count = 1;
    } else {
        move_lines(at + 1, program_.line_count - at, -1);
        program_.program_lines[program_.line_count - 1].clear();
        program_.display_rows[program_.line_count - 1] = DisplayRows{};
        --program_.line_count;
        program_.current_line = std::min(at, program_.line_count);
    }
    load_current_line();
    relayout_from(std::min(at, program_.line_count));
    keep_caret_visible();
}

// Opens an empty line at the current position and pushes the current line down, where
// new_line_after opens one below. The caret stays on the same line number, now the empty line.
void EditorModel::insert_line() {
    if (program_.line_count >= kMaxProgramLines) {
        notifier_.message(QString::fromUtf16(kLineLimitMessage));
        return;
    }
    const int at = program_.current_line;
    move_lines(at, program_.line_count - at + 1, 1);
    program_.program_lines[at - 1].clear();
    ++program_.line_count;
    program_.token_cursor = 0;
    load_current_line();
    relayout_from(at);
    keep_caret_visible();
}

void EditorModel::new_program() {
    if (!dialogs_.ask_yes_no(QString::fromUtf16(kNewProgramQuestion), kQuestionCaption)) {
        view_.focus_program_area();
        return;
    }
    program_.title_caption = QString::fromUtf16(kUntitledCaption);
    captions_.reset();
    // Clears every slot up to the limit, not just the lines in use. The copy buffer is left alone,
    // so copied lines can be pasted into the new program.
    for (int i = 0; i < kMaxProgramLines; ++i) {
        program_.program_lines[i].clear();
        program_.display_rows[i] = DisplayRows{};
    }
    program_.line_count = 1;
    program_.current_line = 1;
    program_.current_row = 0;
    program_.top_line = 1;
    program_.top_row = 0;
    program_.token_cursor = 0;
    refresh_declared_names();
    load_current_line();
    layout_line(1);
    view_.redraw_program();
    view_.focus_program_area();
}

void EditorModel::copy_lines() {
    const std::optional<CopyRange> range = dialogs_.ask_copy_range(QString::number(program_.current_line * 10));
    view_.focus_program_area();
    if (!range) return;
    const std::optional<double> first_read = read_number(range->first);
    const std::optional<double> last_read = read_number(range->last);
    if (!first_read || !last_read || !std::isfinite(*first_read) || !std::isfinite(*last_read)) return;
    const double first_number = *first_read;
    const double last_number = *last_read;
    // Numbers of any size name a line or none; they are never narrowed to a line index first.
    const double first = std::floor(std::nearbyint(first_number) / 10);
    const double last = std::min(std::floor(std::nearbyint(last_number) / 10), double(program_.line_count));
    if (first < 1 || first > program_.line_count || last < first) return;
    const int a = int(first);
    const int b = int(last);
    const int count = b - a + 1;
    if (count > kMaxCopyLines) {
        notifier_.message(QString::fromUtf16(kCopyLimitMessage));
        return;
    }
    // The buffer is filled before the cut closes the gap, because move_lines overwrites the lines
    // being cut.
    program_.copy_buffer = program_.program_lines.mid(a - 1, count);
    if (range->cut) {
        move_lines(b + 1, program_.line_count - b, -count);
        for (int i = program_.line_count - count + 1; i <= program_.line_count; ++i) {
            program_.program_lines[i - 1].clear();
            program_.display_rows[i - 1] = DisplayRows{};
        }
        program_.line_count -= count;
        if (program_.line_count == 0) program_.line_count = 1;  // an empty line stays to type into
    }
    refresh();
}

// Inserts the buffer ahead of the current line, all of it or, if the line limit would be passed,
// none. The buffer is kept for further pastes; an empty one leads just to a refresh.
void EditorModel::paste_lines() {
    const int n = int(program_.copy_buffer.size());
    if (n > 0) {
        if (program_.line_count + n > kMaxProgramLines) {
            notifier_.message(QString::fromUtf16(kLineLimitMessage));
            view_.focus_program_area();
            return;
        }
        const int at = program_.current_line;
        move_lines(at, program_.line_count - at + 1, n);
        for (int k = 0; k < n; ++k) program_.program_lines[at - 1 + k] = program_.copy_buffer[k];
        program_.line_count += n;
    }
    refresh();
}

void EditorModel::go_to_line() {
    const std::optional<QString> answer = dialogs_.ask_line_number();
    view_.focus_program_area();
    if (!answer || answer->isEmpty()) return;
    const std::optional<double> read = read_number(*answer);
    if (!read || !std::isfinite(*read)) {
        notifier_.message(QStringLiteral("必須是數字!"));
        return;
    }
    const double number = *read;
    const double target = std::trunc(number / 10);
    if (number > 32767 || number < -32768 || target < 1 || target > program_.line_count) {
        notifier_.message(*answer + QStringLiteral("行號超出範圍!"));
        return;
    }
    check_left_line(program_.current_line);
    program_.current_line = int(target);
    program_.token_cursor = 0;
    // The target becomes the top line, even if it was already on screen.
    program_.top_line = program_.current_line;
    program_.top_row = 0;
    load_current_line();
    keep_caret_visible();
    view_.redraw_program();
}

// Replaces the token at the caret by asking for a new one of the same function. The new token goes
// in before the old and the caret moves past it, which leaves the old one at the caret for
// delete_token. If the line did not grow, because the dialog was cancelled or the token refused,
// the old token stays.
void EditorModel::edit_token() {
    load_current_line();
    const int k = program_.token_cursor;
    if (k < 0 || k >= program_.line_tokens.size()) {
        view_.focus_program_area();
        return;
    }
    const std::optional<int> code = function_code(program_.line_tokens[k]);
    const qsizetype before = program_.line_tokens.size();
    if (code) press_code(*code);
    if (program_.line_tokens.size() > before) delete_token();
    view_.focus_program_area();
}

void EditorModel::refresh() {
    refresh_declared_names();
    relayout_from(1);
    if (program_.top_line > program_.line_count) {
        program_.top_line = program_.line_count;
        program_.top_row = 0;
    }
    program_.top_row = std::min(program_.top_row, rows_of(program_.top_line) - 1);
    // The first line whose row 0 is on screen becomes the current line.
    program_.current_line = program_.top_row == 0 || program_.top_line == program_.line_count ? program_.top_line
                                                                                              : program_.top_line + 1;
    program_.token_cursor = 0;
    load_current_line();
    keep_caret_visible();
    view_.redraw_program();
    view_.focus_program_area();
}

// The shift runs on a StrategyProgram holding a copy of the lines in use, and just the line texts
// are taken back. The refresh is needed because names and display rows still belong to the old
// texts.
void EditorModel::shift_periods(bool up) {
    StrategyProgram shifted;
    shifted.line_count = program_.line_count;
    for (int i = 0; i < program_.line_count; ++i) shifted.program_lines[i] = program_.program_lines[i];
    if (up) {
        shift_period_letters_up(shifted);
    } else {
        shift_period_letters_down(shifted);
    }
    for (int i = 0; i < program_.line_count; ++i) program_.program_lines[i] = shifted.program_lines[i];
    refresh();
}

}  // namespace kavo
