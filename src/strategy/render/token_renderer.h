#pragma once
// A stored token turned back into the text the editor, the generator, the sniper and the reports
// show for it: the same literals, separators and prefixes the catalogue wrote when the token was
// composed, so that a program opened from a file reads as it did when it was written.

#include "common/notifier.h"
#include "common/result.h"
#include "strategy/program/strategy_program.h"
#include "strategy/render/palette_captions.h"

#include <QSet>
#include <QString>

namespace kavo {

struct RenderContext {
    const PaletteCaptions& captions;
    // The program's declared (named) variables, without their "#". A picked item that names one
    // of them shows with "#" after it.
    const QSet<QString>* declared_names = nullptr;
    // The few codes that complain while they are shown (a fn::Mfi with too many bars) tell it here;
    // without one they stay silent.
    Notifier* notifier = nullptr;
};

// The text of one token. A bare fn::Show is completed to "024U◎0" in the caller's variable. A code
// that no renderer knows gives the empty text. Fails when the first three characters are not a
// number or a field the code reads as a number is none (TypeMismatch), and when a list holds
// more pieces than it may or a variable names no palette button (Subscript); the token is then
// left as it was.
Result<QString> render_token(Token& token, const RenderContext& context);

// The names of the program's declared variables: every name a fn::Named token holds.
QSet<QString> declared_variable_names(const QList<TokenLine>& lines);

}  // namespace kavo
