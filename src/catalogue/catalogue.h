#pragma once
// The function catalogue: a palette button, a key or 編輯 asks a
// built-in's arguments through its parameter dialog, checks them, and gives the token with its
// text to the line after whose caret it goes. One implementation serves the strategy editor and
// the generator's one-line editor; what differs between them is the context of their line.

#include "catalogue/palette_catalogue.h"
#include "common/notifier.h"
#include "common/prompter.h"
#include "dialogs/dialog_exchange.h"
#include "dialogs/dialog_host.h"
#include "strategy/program/strategy_program.h"
#include "strategy/render/palette_captions.h"

#include <QList>
#include <QString>
#include <optional>

namespace kavo {

inline constexpr const char16_t* kCatalogueCaption = u"錯誤";

// The line that receives a token, as the dialogs see it.
struct CatalogueContext {
    // The captions the variables show by.
    PaletteCaptions captions;
    // The lines whose declarations the dialogs offer as named variables.
    QList<TokenLine> declaring_lines;
    // The lines whose names 自訂變數 offers to declare again.
    QList<TokenLine> redeclaring_lines;
    // 播放聲音 asks for the file alone, always played without limit.
    bool sound_file_alone = false;
    // A character the line cannot keep beside its tokens: a token holding it is refused.
    std::optional<QChar> uncarried;
};

class Catalogue {
public:
    // The input box asks the statements that take one typed text.
    Catalogue(DialogHost& dialogs, DialogExchange& exchange, Notifier& notifier, Prompter& prompter);

    // The codes whose members have landed.
    static bool has_member(int code);

    // Asks the arguments and gives the token with its text; nothing when cancelled or refused (the
    // refusal told). A refusal of what the user answered shows the dialog or the input box again
    // with the entries. `key_preset` is the digit a key types into the number dialog.
    std::optional<Composed> compose(int code, const CatalogueContext& context, const QString& key_preset = {});

    // True while a call runs.
    bool busy() const { return busy_; }

private:
    friend class CatalogueCall;
    DialogHost& dialogs_;
    DialogExchange& exchange_;
    Notifier& notifier_;
    Prompter& prompter_;
    bool busy_ = false;
};

}  // namespace kavo
