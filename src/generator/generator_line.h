#pragma once
// The generator's one-line token editor: one line of tokens, each with its display text kept
// beside it, and a caret before a token. The generator window hosts it and stores the finished
// line into its condition grids.

#include "editor/line_layout.h"
#include "strategy/program/strategy_program.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kavo {

class Notifier;
class PaletteCatalogue;

// What joins a line's texts, drawn and stored alike.
inline constexpr char16_t kGeneratorTextSeparator = u'\u3000';
inline constexpr const char16_t* kGeneratorLineFull = u"單行條件不可超過200個指令!!";

class GeneratorLine {
public:
    const QStringList& tokens() const { return tokens_; }
    const QStringList& texts() const { return texts_; }
    int count() const { return int(tokens_.size()); }
    // 1 to count() + 1: the caret stands before this token.
    int cursor() const { return cursor_; }

    // After the caret, which then stands after the new token; false (and nothing changed) when
    // the line already holds 200 tokens.
    bool insert(const Token& token, const QString& text);
    void delete_after();   // 刪除, Delete
    void delete_before();  // Back, Backspace
    void left();
    void right();
    void home();
    void end();
    void clear();  // 全部清除, and after 送出
    // A grid row loaded back: its tokens and texts, the caret at the start.
    void load(const QStringList& tokens, const QStringList& texts);
    // The code of the token after the caret, for 編輯; nothing when there is none.
    std::optional<int> code_after_caret() const;
    // 編輯 ends: when the insert before the old token happened (count grew), the old one goes.
    void finish_edit(int count_before);

private:
    QStringList tokens_;
    QStringList texts_;
    int cursor_ = 1;
};

// The line as drawn in its box: characters one by one, a new row 200 twips lower when the pen has
// passed the box's width less 250; the caret's top-left corner.
struct GeneratorLineLayout {
    QStringList rows;
    int caret_x = 20;
    int caret_y = 30;
};
GeneratorLineLayout lay_out_generator_line(const GeneratorLine& line, const TextMeasurer& measurer,
                                           int box_width = 4995);

// C_op of the generator: the catalogue asks the code's arguments, and its token goes in after the
// caret with its text; a line of 200 tokens refuses it, told with the catalogue's caption. True
// when a token went in.
bool press_generator_code(GeneratorLine& line, PaletteCatalogue* catalogue, Notifier* notifier, int code,
                          const QString& preset = {});
// 編輯: the token after the caret asked again; the new token takes the old one's place, and a
// cancel or a refusal leaves the line as it was.
void edit_generator_token(GeneratorLine& line, PaletteCatalogue* catalogue, Notifier* notifier);

}  // namespace kavo
