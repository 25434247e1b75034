#pragma once
// A button of the built-ins' palettes. The buttons are small and their captions were written to
// break into two lines at their blanks; here a caption stands on one line across the whole face,
// its blanks shown as one, in a face narrow enough for the longest caption of its palette.

#include <QFont>
#include <QPushButton>
#include <QString>
#include <vector>

namespace kavo {

class PaletteButton : public QPushButton {
public:
    PaletteButton(const QString& caption, QWidget* parent);

    // The caption as drawn: blanks (also "　") at its ends dropped, a run of them inside shown as one.
    QString shown_caption() const;
    // The part of the face the caption is drawn in, clear of the button's frame.
    QRect caption_room() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What palette_face fits: a caption and the width of the room it is drawn in, in pixels.
struct CaptionRoom {
    QString caption;
    int width = 0;
};

// The Ming face at `points` (smaller only when narrowing alone does not do) narrowed as little as
// needed for every caption to fit its room on one line.
QFont palette_face(const std::vector<CaptionRoom>& captions, int points = 8);

}  // namespace kavo
