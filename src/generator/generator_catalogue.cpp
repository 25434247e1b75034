#include "generator/generator_catalogue.h"

#include "generator/generator_line.h"

namespace kavo {

std::optional<Composed> GeneratorCatalogueHost::ask(int code, const QString& preset) {
    CatalogueContext context;
    if (grids_.all_lines) context.declaring_lines = grids_.all_lines();
    if (grids_.current_lines) context.redeclaring_lines = grids_.current_lines();
    context.sound_file_alone = true;
    // A grid row keeps its texts joined by the separator.
    context.uncarried = QChar(kGeneratorTextSeparator);
    return catalogue_.compose(code, context, preset);
}

}  // namespace kavo
