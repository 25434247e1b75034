/*
 * Keeps the edited program's stored token lines, the split tokens of the current line and the
 * laid-out display rows in step. Laying out a line splits the stored text, renders each token to
 * its caption, wraps the captions to the window's width and stores the resulting rows. The
 * declared names are shared by all the renderings, so they are gathered from the whole program
 * before its lines are laid out. Rendering can also change a token, in which case the stored line
 * is rewritten.
 */
#include "editor/editor_model.h"

#include "strategy/program/line_check.h"
#include "strategy/render/token_renderer.h"

#include <QFile>

namespace kavo {

namespace {

// The editor holds whatever a file carried; the 200-token limit is enforced where lines run or
// are saved, so that nothing of a line is dropped on the way.
QStringList tokens_of(const TokenLine& line) {
    // Splitting an empty string gives one empty token, so an empty line is answered with no tokens
    // instead.
    return line.isEmpty() ? QStringList() : line.split(kTokenSeparator);
}

}  // namespace

// Both lists get their full size here, because the code indexes them by line number minus one
// without growing them.
EditorProgram::EditorProgram()
    : program_lines(kMaxProgramLines),
      display_rows(kMaxProgramLines),
      period_text(period_box_texts().first()),
      title_caption(QString::fromUtf16(kUntitledCaption)) {}

// The width follows the line's index, not the digits of its number. The text export cuts the label
// off at the same index, 1000, so the two must change together.
QString line_label(int line_index) {
    return QString::number(StrategyProgram::line_number(line_index)).rightJustified(line_index >= 1000 ? 5 : 4, u' ');
}



EditorModel::EditorModel(const DriveMapper& drives, CodePage code_page, QString author_identity,
                         FileDialogFlags& flags, EditorDialogs& dialogs, EditorView& view, Notifier& notifier)
    : drives_(drives),
      code_page_(std::move(code_page)),
      author_identity_(std::move(author_identity)),
      flags_(flags),
      dialogs_(dialogs),
      view_(view),
      notifier_(notifier) {}

// An index outside the program gives no tokens. The result is a copy: edits to it don't reach the
// stored line by themselves.
void EditorModel::load_current_line() {
    const int i = program_.current_line;
    program_.line_tokens = i >= 1 && i <= program_.program_lines.size() ? tokens_of(program_.program_lines[i - 1])
                                                                          : QStringList();
}

void EditorModel::layout_line(int line_index) {
    if (line_index < 1 || line_index > program_.program_lines.size()) return;
    TokenLine& line = program_.program_lines[line_index - 1];
    QStringList tokens = tokens_of(line);
    // A layout set from outside replaces rendering and wrapping altogether: no names are gathered
    // and the stored line stays as it is.
    if (layout_) {
        program_.display_rows[line_index - 1] = layout_(line_index, tokens);
        return;
    }
    // A line may declare a name that earlier lines did not.
    declared_names_.unite(declared_variable_names({line}));
    const QStringList texts = line_texts(line_index);
    const LaidOutLine laid = lay_out_texts(texts, measurer());
    DisplayRows& rows = program_.display_rows[line_index - 1];
    // All ten rows are copied, so rows left from a longer earlier layout become empty.
    for (int r = 0; r < kDisplayRowsPerLine; ++r) rows[size_t(r)] = laid.rows[size_t(r)];
}

QStringList EditorModel::line_texts(int line_index) {
    QStringList texts{line_label(line_index)};
    if (line_index < 1 || line_index > program_.program_lines.size()) return texts;
    TokenLine& line = program_.program_lines[line_index - 1];
    QStringList tokens = tokens_of(line);
    const RenderContext context{captions_, &declared_names_, &notifier_};
    for (Token& token : tokens) {
        const Result<QString> text = render_token(token, context);
        // A token that cannot be rendered is shown as it is stored, so the texts keep one entry
        // per token after the label.
        texts.append(text ? *text : token);
    }
    // The renderer completes a bare Show token; the line keeps the completed form.
    const TokenLine completed = tokens.join(kTokenSeparator);
    if (completed != line) {
        line = completed;
        // The current line exists twice; without this its split copy would lack the completed
        // token.
        if (line_index == program_.current_line) program_.line_tokens = tokens;
    }
    return texts;
}

const TextMeasurer& EditorModel::measurer() const {
    // At 90 twips a unit, the four-character label and its wide joiner take 6 units, or 540 twips.
    static const CharacterCellMeasurer cells(90);
    return measurer_ ? *measurer_ : cells;
}

void EditorModel::refresh_declared_names() {
    declared_names_ = declared_variable_names(program_.program_lines.mid(0, program_.line_count));
}

void EditorModel::check_left_line(int line_index) {
    // What is checked is the split copy, so this has to run before another line is loaded into it.
    check_line(program_.line_tokens, LineChecker::Editor, line_index, notifier_);
}

void EditorModel::after_program_saved(const QString&) {}

QString EditorModel::path_caption(const QString& path) const {
    return QStringLiteral("程  式  編  輯  區 - [") + path + u']';
}

}  // namespace kavo
