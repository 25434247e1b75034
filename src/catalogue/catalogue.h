#pragma once
// The function catalogue: a palette button, a key or 編輯 asks a
// built-in's arguments through its parameter dialog, checks them, and the token goes into the
// host's line after its caret. One implementation serves the strategy editor and the generator's
// one-line editor; what differs between them is the host.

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

// The line that receives a token, and where the dialogs' names come from.
class CatalogueHost {
public:
    virtual ~CatalogueHost() = default;
    // The captions the variables show by.
    virtual const PaletteCaptions& captions() const = 0;
    // The lines whose declarations the dialogs offer as named variables.
    virtual QList<TokenLine> declaring_lines() const = 0;
    // The lines whose names 自訂變數 offers to declare again.
    virtual QList<TokenLine> redeclaring_lines() const { return declaring_lines(); }
    // After the caret, redrawn; false when the line refuses it (the host tells why).
    virtual bool insert(const Token& token, const QString& text) = 0;
    // The focus back on the line, after every call.
    virtual void focus_line() = 0;
    // 播放聲音 asks for the file alone, always played without limit.
    virtual bool sound_file_alone() const = 0;
    // A character of a composed token that the host cannot keep beside its tokens.
    virtual std::optional<QChar> uncarried_character(const Token& token) const = 0;
};

struct Composed {
    Token token;
    QString text;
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
    std::optional<Composed> compose(int code, const CatalogueHost& host, const QString& key_preset = {});
    // compose, then the host's insertion and the focus back on its line; true when a token went in.
    bool insert_builtin(int code, CatalogueHost& host, const QString& key_preset = {});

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
