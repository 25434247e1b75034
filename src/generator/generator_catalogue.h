#pragma once
// The generator's line asks the one catalogue: the variables show by the palette's own captions,
// the named variables offered are those the condition grids declare, and 自訂變數 offers the
// names of the current grid. The line inserts the token itself.

#include "catalogue/catalogue.h"

#include <functional>

namespace kavo {

class GeneratorCatalogueHost : public PaletteCatalogue {
public:
    struct Grids {
        std::function<QList<TokenLine>()> all_lines;
        std::function<QList<TokenLine>()> current_lines;
    };
    GeneratorCatalogueHost(Catalogue& catalogue, Grids grids) : catalogue_(catalogue), grids_(std::move(grids)) {}

    bool has_member(int code) const override { return Catalogue::has_member(code); }
    std::optional<Composed> ask(int code, const QString& preset) override;

private:
    Catalogue& catalogue_;
    Grids grids_;
};

}  // namespace kavo
