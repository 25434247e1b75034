/*
 * Gets a palette code's token by letting the shared catalogue compose it against a host that
 * supplies the condition grids' lines, and passes back just the token and its text; when nothing
 * is composed, the caller gets no value.
 */
#include "generator/ui/generator_catalogue_adapter.h"

namespace kavo {

GeneratorCatalogueAdapter::GeneratorCatalogueAdapter(Parts parts)
    : dialogs_(*parts.notifier, parts.owner),
      input_box_(parts.owner),
      catalogue_(dialogs_, *parts.exchange, *parts.notifier, parts.prompter ? *parts.prompter : input_box_),
      host_(unused_line_, *parts.notifier, {std::move(parts.grid_lines), std::move(parts.current_grid_lines), nullptr}) {
    dialogs_.set_environment(std::move(parts.environment));
}

std::optional<GeneratorCatalogue::Inserted> GeneratorCatalogueAdapter::ask(int code, const QString& preset) {
    const std::optional<Composed> composed = catalogue_.compose(code, host_, preset);
    if (!composed) return std::nullopt;
    return Inserted{composed->token, composed->text};
}

}  // namespace kavo
