#pragma once
// What a palette asks of the function catalogue: a code's token with its text, composed for the
// line the palette writes into. The editor's and the generator's palettes ask alike; each line
// inserts the token itself.

#include "strategy/program/strategy_program.h"

#include <QString>
#include <optional>

namespace kavo {

struct Composed {
    Token token;
    QString text;
};

class PaletteCatalogue {
public:
    virtual ~PaletteCatalogue() = default;
    // A code whose member has not landed has no button to press.
    virtual bool has_member(int code) const = 0;
    // Nothing when the user cancels or an answer is refused (the refusal told). `preset` is the
    // digit a key types into the number dialog.
    virtual std::optional<Composed> ask(int code, const QString& preset) = 0;
};

}  // namespace kavo
