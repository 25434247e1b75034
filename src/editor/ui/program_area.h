#pragma once
// P_prg: the program area of the strategy editor. It prints the rows the model laid out, blinks
// the caret block in XOR, and hands its keys to the model through the key table.

#include "editor/editor_model.h"
#include "editor/line_layout.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class QTimer;

namespace kavo {

// A colour as the colour file keeps it.
QColor colour_of_long(quint32 colour);
quint32 long_of_colour(const QColor& colour);

// Widths of the program area's font, in twips.
class FontMeasurer : public TextMeasurer {
public:
    explicit FontMeasurer(QFont font) : font_(std::move(font)) {}
    int width(const QString& text) const override;
    const QFont& font() const { return font_; }

private:
    QFont font_;
};

class ProgramArea : public QWidget {
    Q_OBJECT
public:
    ProgramArea(EditorModel& model, const FontMeasurer& measurer, QWidget* parent);

    void set_colours(const EditorColours& colours);
    bool caret_shown() const { return caret_on_; }

signals:
    void edited();  // after every key the model took

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    EditorModel& model_;
    const FontMeasurer& measurer_;
    EditorColours colours_;
    QTimer* caret_timer_;
    bool caret_on_ = false;
};

}  // namespace kavo
