/*
 * Joins the catalogue to the lines that take its tokens: one host hands the editor only the
 * composed token, the other puts token and text into the generator's line and tells when the line
 * does not take them.
 */
#include "catalogue/catalogue_hosts.h"

namespace kavo {

std::optional<Token> EditorCatalogueHost::ask_token(int code, const QString& preset) {
    const std::optional<Composed> composed = catalogue_.compose(code, *this, preset);
    if (!composed) return std::nullopt;
    return composed->token;
}

QList<TokenLine> EditorCatalogueHost::declaring_lines() const {
    const EditorProgram& p = model_.program();
    // Rows past line_count are not offered; mid gives fewer when the list is shorter.
    return p.program_lines.mid(0, p.line_count);
}

bool EditorCatalogueHost::insert(const Token& token, const QString&) { return model_.insert_token(token); }

bool GeneratorCatalogueHost::insert(const Token& token, const QString& text) {
    if (!line_.insert(token, text)) {
        notifier_.message(QString::fromUtf16(kGeneratorLineFull), QString::fromUtf16(kCatalogueCaption));
        return false;
    }
    return true;
}

std::optional<QChar> GeneratorCatalogueHost::uncarried_character(const Token& token) const {
    if (token.contains(kGeneratorTextSeparator)) return QChar(kGeneratorTextSeparator);
    return std::nullopt;
}

}  // namespace kavo
