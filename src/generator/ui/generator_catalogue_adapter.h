#pragma once
// The generator's line asks its palette's codes of the one catalogue: the captions are the
// palette's defaults, the named variables those declared in the condition grids.

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_hosts.h"
#include "dialogs/dialog_environment.h"
#include "dialogs/ui/qt_dialog_host.h"
#include "editor/ui/generator_line_box.h"
#include "widgets/input_box_prompter.h"

#include <functional>

class QWidget;

namespace kavo {

class GeneratorCatalogueAdapter : public GeneratorCatalogue {
public:
    struct Parts {
        QWidget* owner = nullptr;  // the dialogs' parent
        DialogExchange* exchange = nullptr;
        Notifier* notifier = nullptr;
        Prompter* prompter = nullptr;  // the owner's input box when none
        DialogEnvironment environment;
        std::function<QList<TokenLine>()> grid_lines;
        std::function<QList<TokenLine>()> current_grid_lines;
    };
    explicit GeneratorCatalogueAdapter(Parts parts);

    bool has_member(int code) const override { return Catalogue::has_member(code); }
    std::optional<Inserted> ask(int code, const QString& preset) override;

private:
    QtDialogHost dialogs_;
    InputBoxPrompter input_box_;
    Catalogue catalogue_;
    // compose reads only the host's captions and grid lines; the line box inserts the token itself.
    GeneratorLine unused_line_;
    GeneratorCatalogueHost host_;
};

}  // namespace kavo
