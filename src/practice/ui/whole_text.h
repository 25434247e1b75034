#pragma once
// Texts that must show whole in the room their form gives them: scores, names and titles whose
// length only the data decides. A text too long for the label's face is drawn in the same face
// narrowed as little as it needs (smaller only when narrowing alone does not do); the face is set
// on the label itself, so that no style sheet puts the application's face in its place.

#include <QFont>
#include <QRect>
#include <QString>
#include <cstdint>

class QLabel;

namespace kavo {

// The part of the label its text is drawn in: the contents less the margin and the indent.
QRect label_text_room(const QLabel& label);

// Whether `text` drawn in `face` fits the label's room: on one line, or on the lines it wraps to.
bool fits_label(const QLabel& label, const QFont& face, const QString& text);

// Sets the label's text in the first face it shows whole in: `face` (the label's design face)
// as it is, then narrowed, then smaller. A text that fits no face shows in the narrowest and
// whole in its tooltip.
void show_whole(QLabel& label, const QString& text, const QFont& face);

// The label's text colour, through its palette: a style sheet would also choose its face.
void set_text_colour(QLabel& label, uint32_t rgb);

}  // namespace kavo
