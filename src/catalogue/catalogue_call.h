#pragma once
// One call of the catalogue, as its members see it: the line's names and captions, the dialog
// exchange, the input box, and the refusals, each told once with the catalogue's caption.

#include "catalogue/catalogue.h"
#include "common/result.h"

#include <QList>
#include <QString>
#include <optional>

namespace kavo {

struct CatalogueMember;

// Where a typed text goes: a payload of its own, or one piece of a "/"-joined payload, where a
// "/" would split it.
enum class TextPlace { whole, slash_piece };

class CatalogueCall {
public:
    CatalogueCall(Catalogue& catalogue, const CatalogueContext& context, const QString& key_preset);

    // The member's token checked against the line and rendered; nothing when cancelled or refused.
    std::optional<Composed> compose(const CatalogueMember& m);
    // After a refusal of what a dialog or the input box was answered: the next compose shows
    // them again with the user's entries.
    bool reopen_after_refusal();

    std::optional<Token> run(const CatalogueMember& m);

    DialogExchange& exchange() { return x_; }
    const PaletteCaptions& captions() const { return context_.captions; }
    bool sound_file_alone() const { return context_.sound_file_alone; }
    const QList<TokenLine>& lines() const { return context_.declaring_lines; }
    const QList<TokenLine>& redeclaring_lines() const { return context_.redeclaring_lines; }
    // The digit a key typed, for the number dialog.
    const QString& key_preset() const { return key_preset_; }

    // The dialog shown modally on the exchange; its answers are read from exchange() after it.
    // Each member shows one dialog or one input box.
    bool show(DialogId id);
    // The input box's answer; nothing when cancelled or left empty.
    std::optional<QString> prompt(const QString& text);

    // The message with the catalogue's caption; nothing composed.
    std::optional<Token> refuse(const QString& text);
    std::optional<Token> encoded(const Result<Token>& token);
    // False, the refusal told, for a typed text a token could not carry there.
    bool carriable(const QString& text, TextPlace place = TextPlace::whole);

    // The names the line's context declares, "/"-joined, as the dialogs take them.
    QString user_variables() const;

private:
    std::optional<Token> line_jump();
    std::optional<Token> chart_mark();
    std::optional<Token> number();
    std::optional<Token> one_variable(int code);
    std::optional<Token> round();
    std::optional<Token> print();
    std::optional<Token> extremes(int code);
    std::optional<Token> series(const CatalogueMember& m);
    std::optional<Token> institutional();
    std::optional<Token> indicator(const CatalogueMember& m);

    Catalogue& c_;
    const CatalogueContext& context_;
    DialogExchange& x_;
    QString key_preset_;
    bool answered_ = false;  // a dialog closed by OK, or the input box answered
    bool refused_ = false;
    bool reopen_ = false;
    QString typed_;  // the input box's last answer
};

// The checks the members share, messages included.
namespace catalogue_checks {
// A numeric answer as a 16-bit whole number, halves to even; nothing beyond 16 bits.
std::optional<int> whole16(const QString& text);
// «abc不是數字!!»
QString not_a_number(const QString& answer);
}  // namespace catalogue_checks

}  // namespace kavo
