/*
 * Converts between what the dialogs answer or offer and the short forms that payloads store.
 * Captions go through PaletteCaptions, so a variable the user has renamed is still found, and the
 * list builders walk slots and codes in a fixed order. An answer that fits no conversion mostly
 * comes back unchanged or empty, with no error raised.
 */
#include "catalogue/argument_helpers.h"

#include "common/basic_number.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_items.h"
#include "strategy/program/periods.h"
#include "strategy/program/token_payload.h"

namespace kavo {

// The empty test comes first because back() needs at least one character. A position that ends in
// "#", as a declared name does, gives "#".
QString offset_code_of_position(const QString& position) {
    if (position.isEmpty()) return {};
    const QChar last = position.back();
    return last == u' ' ? QStringLiteral("0") : QString(last);
}

QString letter_of_period(const QString& period) {
    const Period* p = period_with_text(&Period::caption, period);
    return p ? QString(QChar(p->letter)) : QString();
}

QString stored_path(const QString& path) {
    QString stored = path;
    return stored.replace(u'/', u'\\');
}

QString variable_by_letter(const PaletteCaptions& captions, const QString& answer) {
    // A number stays a number even if some variable's caption reads the same.
    if (reads_as_number(answer)) return answer;
    for (int slot = 0; slot < kNumericVariableCount; ++slot) {
        // Slot 0 gives "Va" and slot 1 "Vb"; with equal captions the lowest slot wins.
        if (captions.caption(numeric_variable_code(slot)) == answer) return QStringLiteral("V") + QChar(char16_t(u'a' + slot));
    }
    return answer;
}

QString picked_by_letter(const PaletteCaptions& captions, const QString& answer) {
    const payload::PickedItem item = payload::decode_picked_item(answer);
    if (!item.picked) return answer;
    return payload::encode_picked_item(variable_by_letter(captions, item.name.toString()));
}

QString pad_right(const QString& text, int width) { return text.leftJustified(width, u' ', false); }

namespace {

// A code without a caption gives an empty piece, so the later names keep their places in the
// joined list.
QString caption_or_code(const PaletteCaptions& captions, int code) {
    return captions.caption(code).value_or(QString());
}

}  // namespace

QString numeric_variable_list(const PaletteCaptions& captions) {
    QStringList names;
    for (int slot = 0; slot < kNumericVariableCount; ++slot)
        names << caption_or_code(captions, numeric_variable_code(slot));
    return names.join(u'|');
}

QString text_variable_list(const PaletteCaptions& captions) {
    QStringList names;
    for (int code = fn::S1; code <= fn::S10; ++code) names << caption_or_code(captions, code);
    return names.join(u'|');
}

QString variable_list(const PaletteCaptions& captions) {
    return numeric_variable_list(captions) + u'|' + text_variable_list(captions);
}

QStringList user_variable_names(const QList<TokenLine>& lines) {
    QStringList names;
    for (const TokenLine& line : lines) {
        if (line.isEmpty()) continue;
        for (const QString& token : line.split(kTokenSeparator)) {
            if (function_code(token) != fn::Named) continue;
            // Cut before the duplicate test, so two names that agree in their first 20 characters
            // count as one.
            const QString name = named_variable_field(token).left(kDeclaredNameWidth).toString();
            if (!names.contains(name)) names << name;
        }
    }
    return names;
}

QString user_variable_list(const QList<TokenLine>& lines) { return user_variable_names(lines).join(u'/'); }

}  // namespace kavo
