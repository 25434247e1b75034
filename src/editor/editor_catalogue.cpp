/*
 * Composes a token for the program being edited, offering the catalogue only the lines within its
 * current line count.
 */
#include "editor/editor_catalogue.h"

namespace kavo {

std::optional<Composed> EditorCatalogueHost::ask(int code, const QString& preset) {
    const EditorProgram& p = model_.program();
    const QList<TokenLine> lines = p.program_lines.mid(0, p.line_count);
    return catalogue_.compose(code, CatalogueContext{model_.palette_captions(), lines, lines}, preset);
}

}  // namespace kavo
