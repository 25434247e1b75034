#pragma once
// The strategy editor's state beside its window: the program being edited with its display rows,
// the current line, the period box, the title button, and the file commands. The window only
// shows this state and forwards its buttons and keys; dialogs and message boxes are reached
// through the interfaces below, so that tests can answer them.

#include "catalogue/palette_catalogue.h"
#include "common/code_page.h"
#include "editor/editor_keys.h"
#include "editor/line_layout.h"
#include "common/notifier.h"
#include "platform/virtual_drive.h"
#include "program_files/file_dialog_flags.h"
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
    int token_cursor = 0;     // the caret stands after this token; 0: after the label
    int caret_x = kLabelLeft; // where the caret stood before a move up or down, for the seek
    QList<TokenLine> copy_buffer;  // 複製's lines; they survive 開新檔案 and opening a file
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


// What F_input40 gives back: both boxes as typed (it checks that they are numbers) and 剪下.
struct CopyRange {
    QString first;
    QString last;
    bool cut = false;
};

// The editor's colours as the colour file keeps them: red + green * 256 + blue * 65536.
struct EditorColours {
    quint32 text = 8421376;  // RGB(0, 128, 128)
    quint32 background = 0;
};
inline constexpr const char16_t* kColourFileName = u"multi6.inf";
// The defaults for a missing file and for one that does not hold two colour numbers.
EditorColours read_editor_colours(const DriveMapper& drives, const QString& base_folder);
Status write_editor_colours(const DriveMapper& drives, const QString& base_folder, const EditorColours& colours);

inline constexpr const char16_t* kRowLimitMessage = u"單行程式不可超過10列!!";
inline constexpr const char16_t* kTokenLimitMessage = u"單行程式不可超過200個指令!!";
inline constexpr const char16_t* kLineLimitMessage = u"程式不可超過2000行!!";
inline constexpr const char16_t* kCopyLimitMessage = u"複製不可超過500行!!";
inline constexpr const char16_t* kDeleteLineQuestion = u"刪除此行程式?";
inline constexpr const char16_t* kNewProgramQuestion = u"是否放棄目前程式?";
inline constexpr int kMaxCopyLines = 500;

// One screen row as the window shows it: the stored row with the line's indentation after its head.
struct ScreenRow {
    QString text;
    int line = 0;
    int row = 0;
};

class EditorDialogs {
public:
    virtual ~EditorDialogs() = default;
    // F_input40 with the current line's number in both boxes; nothing when cancelled.
    virtual std::optional<CopyRange> ask_copy_range(const QString& preset) = 0;
    // 跳至行號: the answer as typed; nothing when cancelled.
    virtual std::optional<QString> ask_line_number() = 0;
    // F_input10: the entry chosen, empty when left without a choice.
    virtual QString pick_keyword(QChar letter) = 0;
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

// The line number right-aligned in 4 characters, 5 from line 1000 on.
QString line_label(int line_index);
// Display rows of one line from its tokens.
using LineLayout = std::function<DisplayRows(int line_index, const QStringList& tokens)>;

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

    // The measurer of the window's font; a cell measurer until one is given.
    void set_text_measurer(const TextMeasurer* measurer) { measurer_ = measurer; }
    void set_catalogue(PaletteCatalogue* catalogue) { catalogue_ = catalogue; }
    bool has_member(int code) const { return catalogue_ && catalogue_->has_member(code); }

    // A key of the program area.
    void key(const EditorKey& key);
    // C_op(code): the catalogue asks the arguments and the token goes in after the caret.
    void press_code(int code, const QString& preset = {});
    // Puts a token after the caret, unless the line would need an eleventh row or a 201st token.
    bool insert_token(const Token& token);

    void move_left();
    void move_right();
    void move_home();
    void move_end();
    void move_up();
    void move_down();
    void new_line_after();   // Enter
    void delete_token();     // 刪除, Delete
    void delete_token_before();  // Backspace
    void delete_line();      // 刪除列, Page Down
    void insert_line();      // 插入列, Page Up
    void new_program();      // 開新檔案
    void copy_lines();       // 複製 (F8)
    void paste_lines();      // 貼上 (F9)
    void go_to_line();       // 跳至..., Q
    void edit_token();       // 編輯 (F4)
    void refresh();          // C_refresh (F12)
    void shift_periods(bool up);  // K↑, K↓

    // The rows from the scroll position on, at most a window's worth, indented.
    QList<ScreenRow> screen_rows() const;
    // The caret's screen row (0 is the window's first) and x in twips.
    std::pair<int, int> caret_position() const;
    // Per line 1..line_count, the indentation depth the window shows it with.
    QList<int> line_depths() const;
    // The texts of line i as laid out: the label, then the token texts.
    QStringList line_texts(int line_index);
    LaidOutLine current_layout();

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
    int rows_of(int line_index) const;
    int rows_before(int line_index) const;
    void keep_caret_visible();
    void take_line_edit(const QStringList& tokens);
    void relayout_from(int line_index);
    void move_lines(int first, int count, int by);
    const TextMeasurer& measurer() const;

    LineLayout layout_;
    const TextMeasurer* measurer_ = nullptr;
    PaletteCatalogue* catalogue_ = nullptr;
    PaletteCaptions captions_;
    QSet<QString> declared_names_;
    EditorProgram program_;
};

}  // namespace kavo
