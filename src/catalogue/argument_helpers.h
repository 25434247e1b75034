#pragma once
// The forward conversions of a dialog's answers: a bar position into its offset character, a
// period name into its letter, and the lists of variable names the dialogs offer. The reverse
// ones, which the renderer shows tokens with, are strategy/render/render_rules.h's.

#include "strategy/program/strategy_program.h"
#include "strategy/render/palette_captions.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kavo {

// The offset character of a bar position answer: its last character, "0" for the blank of the
// current bar; empty for an empty answer. Apart from the codec's bar_offset_code, which reads a
// token.
QString offset_code_of_position(const QString& position);
// The letter of a period name (日 "A" ... 300分 "M"); empty for any other text.
QString letter_of_period(const QString& period);

// A typed path as a "/"-joined payload stores it: "\" for every "/", which the drives read
// alike, so that the payload's own separators stay whole.
QString stored_path(const QString& path);

// A numeric variable the dialog answered by its caption, which the user may have renamed, as "V"
// and its letter: the runner reads the letter, and the renderer shows the caption again. Any
// other answer as it stands.
QString variable_by_letter(const PaletteCaptions& captions, const QString& answer);
// The same after the "&" that marks a variable picked from a list; typed data as typed.
QString picked_by_letter(const PaletteCaptions& captions, const QString& answer);

// The text followed by blanks up to `width` characters; a longer text is never cut.
QString pad_right(const QString& text, int width);

// The captions of Va..Vz in list order, joined by "|".
QString numeric_variable_list(const PaletteCaptions& captions);
// S1$..S10$.
QString text_variable_list(const PaletteCaptions& captions);
// Both, 36 names.
QString variable_list(const PaletteCaptions& captions);

inline constexpr int kDeclaredNameWidth = 20;
// The names the lines declare, each once, in order of first appearance, at most 20 characters.
QStringList user_variable_names(const QList<TokenLine>& lines);
// Joined by "/", as the dialogs take them.
QString user_variable_list(const QList<TokenLine>& lines);

}  // namespace kavo
