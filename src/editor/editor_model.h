#pragma once
// The strategy editor's state beside its window: the program being edited with its display rows,
// the current line, the period box, the title button, and the file commands. The window only
// shows this state and forwards its buttons and keys; dialogs and message boxes are reached
// through the interfaces below, so that tests can answer them.

#include "common/code_page.h"
#include "common/notifier.h"
#include "platform/virtual_drive.h"
#include "strategy/program/strategy_program.h"
#include "strategy/render/palette_captions.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace kavo {

inline constexpr int kDisplayRowsPerLine = 10;
inline constexpr const char16_t* kUntitledCaption = u"程  式  編  輯  區 - [未命名]";
inline constexpr const char16_t* kOverwriteQuestion = u"檔案已存在，是否覆蓋?";
inline constexpr const char16_t* kSavedMessage = u"存檔完畢!!";
inline constexpr QChar kRowJoiner = u'　';
inline constexpr const char16_t* kContinuationPrefix = u"　　 ";

// Row 0: the line label, the joiner and the token texts; further rows: the continuation prefix
// and text. Empty rows are unused.
using DisplayRows = std::array<QString, kDisplayRowsPerLine>;

struct EditorProgram {
    EditorProgram();

    QList<TokenLine> program_lines;   // kMaxProgramLines entries; entry 0 is line 1
    QList<DisplayRows> display_rows;  // one per entry of program_lines
    int line_count = 0;
    int current_line = 1;
    int current_row = 0;  // the caret's row within the current line
    int top_line = 1;     // the first line and row on screen
    int top_row = 0;
    QStringList line_tokens;  // the current line's tokens; token_count is their number
    QString period_text;      // the period box Cb_kind
    QString title_caption;    // the title button C_refresh
    bool save_enabled = true; // the save button C_file
};

// What the save dialog (F_save_pattern5) gives back.
struct ProgramSaveChoice {
    QString file_path;  // folder + "\" + name + ".rda"; empty when the user cancelled
    QString file_name;  // name + ".rda"
    QString title;      // the program title typed in the dialog
};

// Program-wide: set by every command that opens a program; while it is set the save dialog does
// not ask about overwriting. Nothing clears it.
struct FileDialogFlags {
    bool open_mode = false;
};

class EditorDialogs {
public:
    virtual ~EditorDialogs() = default;
    // 檔案管理 (F_save_pattern3): the chosen program path, empty on cancel.
    virtual QString choose_program_file() = 0;
    // 檔案管理 (F_save_pattern5).
    virtual ProgramSaveChoice choose_save_file(bool open_mode) = 0;
    // 儲存檔案 (F_save_pattern4): a path ending in ".txt", empty on cancel.
    virtual QString choose_text_file() = 0;
    // A question box with a question icon and the buttons Yes and No; true for Yes.
    virtual bool ask_yes_no(const QString& text, const QString& caption) = 0;
};

class EditorView {
public:
    virtual ~EditorView() = default;
    virtual void focus_program_area() = 0;  // P_prg
    virtual void redraw_program() = 0;
};

// The line number padded with blanks to 4 characters, 5 from line 1000 on.
QString line_label(int line_index);
// Display rows of one line from its tokens.
using LineLayout = std::function<DisplayRows(int line_index, const QStringList& tokens)>;
// Row 0: the label, the joiner and every token's text followed by the joiner; the window wraps
// it into rows where it measures the text. A token the renderer refuses shows as stored, so that
// nothing of a line disappears. A bare Show token is completed in `tokens`.
DisplayRows rendered_line_layout(int line_index, QStringList& tokens, const PaletteCaptions& captions,
                                 const QSet<QString>& declared_names, Notifier& notifier);

// True when the file can be opened for reading.

class EditorModel {
public:
    EditorModel(const DriveMapper& drives, CodePage code_page, QString author_identity, FileDialogFlags& flags,
                EditorDialogs& dialogs, EditorView& view, Notifier& notifier);
    virtual ~EditorModel() = default;

    const EditorProgram& program() const { return program_; }
    EditorProgram& program() { return program_; }
    // Another layout in place of the token renderer's.
    void set_line_layout(LineLayout layout) { layout_ = std::move(layout); }
    // The palette's captions: a variable renamed here shows its new name in every line laid out
    // afterwards.
    PaletteCaptions& palette_captions() { return captions_; }

    // 開啟舊檔 (C_open): a file that cannot be read changes nothing and shows nothing.
    void open_program();
    // 存檔 (C_file): refusals and write failures are told; the title button names the file only
    // once it is written.
    void save_program();
    // 存文字檔 (C_txt): the display rows, re-indented, one per line.
    void export_text();

    // Indents the rows of lines 1 to line_count one "　" per open If, For or Sub block.
    void indent_export_rows();
    // Splits the current line into line_tokens.
    void load_current_line();
    // Renders one line into its display rows.
    void layout_line(int line_index);
    // The declared names the token texts mark with "#", read again from every line.
    void refresh_declared_names();
    // The key handling's check of the line the caret leaves.
    void check_left_line(int line_index);

protected:
    // Called after every successful save; nothing to do yet.
    virtual void after_program_saved(const QString& file_name);

private:
    QString path_caption(const QString& path) const;

    const DriveMapper& drives_;
    CodePage code_page_;
    QString author_identity_;
    FileDialogFlags& flags_;
    EditorDialogs& dialogs_;
    EditorView& view_;
    Notifier& notifier_;
    LineLayout layout_;
    PaletteCaptions captions_;
    QSet<QString> declared_names_;
    EditorProgram program_;
};

}  // namespace kavo
