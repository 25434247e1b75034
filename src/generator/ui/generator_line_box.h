#pragma once
// The generator's one-line token editor as its window shows it: the box P_prg with the line and
// its blinking caret, the buttons 送出 ← → 刪除 Back 編輯 全部清除, and the box's keys. The generator
// window places it and stores what 送出 hands over.

#include "editor/ui/program_area.h"
#include "generator/generator_line.h"

#include <QWidget>
#include <functional>

class QPushButton;
class QTimer;

namespace kavo {

class GeneratorLineBox : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        PaletteCatalogue* catalogue = nullptr;
        // F_input10: the entry chosen, empty when left without one.
        std::function<QString(QChar letter)> pick_keyword;
        // 送出: the line's tokens and texts; the box empties the line afterwards unless told
        // the line was kept (a failed check).
        std::function<bool(const QStringList& tokens, const QStringList& texts)> send;
        // A refused insert (a 201st token) is told here.
        Notifier* notifier = nullptr;
    };
    // `parent` is the generator window; the box and buttons sit at their places on it.
    GeneratorLineBox(Parts parts, QWidget* parent);

    GeneratorLine& line() { return line_; }
    QWidget* box() { return box_; }
    QPushButton* button(const char* name) const;
    GeneratorLineLayout layout() const;
    // C_op of the generator: the code's token after the caret.
    void press_code(int code, const QString& preset = {});
    void edit();   // 編輯, F4 and Up
    void send();   // 送出 and Enter
    void redraw(); // draw_token_line

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void key(int key, bool keypad);

    Parts parts_;
    GeneratorLine line_;
    FontMeasurer measurer_;
    QWidget* box_;
    QTimer* caret_timer_;
    bool caret_on_ = true;
};

}  // namespace kavo
