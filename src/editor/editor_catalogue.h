#pragma once
// The editor's palette asks the one catalogue for the program being edited: the variables show by
// the user's captions, and the named variables offered are those its lines declare. The model
// inserts the token after its caret itself, with its row and token limits.

#include "catalogue/catalogue.h"
#include "editor/editor_model.h"

namespace kavo {

class EditorCatalogueHost : public PaletteCatalogue {
public:
    EditorCatalogueHost(Catalogue& catalogue, EditorModel& model) : catalogue_(catalogue), model_(model) {}

    bool has_member(int code) const override { return Catalogue::has_member(code); }
    std::optional<Composed> ask(int code, const QString& preset) override;

private:
    Catalogue& catalogue_;
    EditorModel& model_;
};

}  // namespace kavo
