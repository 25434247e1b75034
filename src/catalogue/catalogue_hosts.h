#pragma once
// The two hosts of the catalogue: the strategy editor's current line and the generator's one-line
// editor.

#include "catalogue/catalogue.h"
#include "editor/editor_model.h"
#include "editor/generator_line.h"

#include <functional>

namespace kavo {

// The editor asks its palette's codes here; the model inserts the token after its caret itself,
// with its row and token limits, and gives the focus back.
class EditorCatalogueHost : public EditorCatalogue, public CatalogueHost {
public:
    EditorCatalogueHost(Catalogue& catalogue, EditorModel& model) : catalogue_(catalogue), model_(model) {}

    bool has_member(int code) const override { return Catalogue::has_member(code); }
    std::optional<Token> ask_token(int code, const QString& preset) override;

    const PaletteCaptions& captions() const override { return model_.palette_captions(); }
    QList<TokenLine> declaring_lines() const override;
    bool insert(const Token& token, const QString& text) override;
    void focus_line() override {}
    bool sound_file_alone() const override { return false; }
    std::optional<QChar> uncarried_character(const Token&) const override { return std::nullopt; }

private:
    Catalogue& catalogue_;
    EditorModel& model_;
};

// The generator's line: its captions are fixed, its named variables those of the condition grids;
// 自訂變數 offers the names of the current grid.
class GeneratorCatalogueHost : public CatalogueHost {
public:
    struct Hooks {
        std::function<QList<TokenLine>()> grid_lines;
        std::function<QList<TokenLine>()> current_grid_lines;
        std::function<void()> redraw;  // draw_token_line, which also gives the line the focus
    };
    GeneratorCatalogueHost(GeneratorLine& line, Notifier& notifier, Hooks hooks)
        : line_(line), notifier_(notifier), hooks_(std::move(hooks)) {}

    const PaletteCaptions& captions() const override { return captions_; }
    QList<TokenLine> declaring_lines() const override { return hooks_.grid_lines ? hooks_.grid_lines() : QList<TokenLine>{}; }
    QList<TokenLine> redeclaring_lines() const override {
        return hooks_.current_grid_lines ? hooks_.current_grid_lines() : QList<TokenLine>{};
    }
    bool insert(const Token& token, const QString& text) override;
    void focus_line() override {
        if (hooks_.redraw) hooks_.redraw();
    }
    bool sound_file_alone() const override { return true; }
    // A grid row keeps its texts joined by the separator, so no token may hold it.
    std::optional<QChar> uncarried_character(const Token& token) const override;

private:
    GeneratorLine& line_;
    Notifier& notifier_;
    Hooks hooks_;
    PaletteCaptions captions_;
};

}  // namespace kavo
