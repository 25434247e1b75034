#pragma once
// A parameter dialog without its window: load from the block, the user's acts, OK and Cancel.
// The window shows a model's fields and forwards the user's acts; the tests drive it directly.

#include "common/notifier.h"
#include "dialogs/dialog_environment.h"
#include "dialogs/dialog_exchange.h"
#include "dialogs/dialog_table.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace kavo {

class DialogModel {
public:
    virtual ~DialogModel() = default;
    virtual DialogId id() const = 0;
    // Fills the lists from the block, sets the defaults and empties the results.
    virtual void load(DialogExchange& block) = 0;
    // Tests the fields in order; at the first failure shows its message and writes nothing
    // (false: the dialog stays open). Otherwise writes every answer (true: it closes).
    virtual bool ok(DialogExchange& block, Notifier& notifier) = 0;
    // Writes only the marks the dialog leaves on Cancel.
    virtual void cancel(DialogExchange& block) = 0;
};

// A model closed by OK keeps what it shows in the block; a load asked to reopen with them takes
// them back after its own load (true), so the dialog shows what the user had entered.
template <typename... Entries>
void keep_entries(DialogExchange& block, DialogId dialog, const Entries&... entries) {
    block.entries = {dialog, std::tuple<Entries...>(entries...)};
}
template <typename... Entries>
bool reopen_entries(DialogExchange& block, DialogId dialog, Entries&... entries) {
    if (!std::exchange(block.reopen, false) || block.entries.dialog != dialog) return false;
    const auto* kept = std::any_cast<std::tuple<Entries...>>(&block.entries.state);
    if (!kept) return false;
    std::tie(entries...) = *kept;
    return true;
}

// A sample text's font.
struct FontChoice {
    QString family;
    double points = 9;
    bool bold = false;
    bool italic = false;
};
// The face a font field starts from until the window hands over the dialog's own.
FontChoice default_sample_font();

// What one field shows.
struct FieldState {
    QStringList items;
    int first_declared = -1;  // the first item that is a declared name; -1 none
    QString text;             // a list's chosen item, a box's text
    int index = -1;           // the chosen item of a list or of option buttons
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    QString label;
    int first_name = 0;  // items before it are the fixed ones; from it the offered names
    FontChoice font;     // a font field's choice
};

// A dialog described by its row of the table.
class TableDialogModel : public DialogModel {
public:
    explicit TableDialogModel(const DialogForm& form);
    DialogId id() const override { return form_.id; }
    const DialogForm& form() const { return form_; }

    void load(DialogExchange& block) override;
    bool ok(DialogExchange& block, Notifier& notifier) override;
    void cancel(DialogExchange& block) override;

    const std::vector<FieldState>& fields() const { return fields_; }
    const FieldState& field(int i) const { return fields_[size_t(i)]; }
    // The field of a control name, -1 for none.
    int field_index(const char* name) const;
    QString heading() const { return heading_; }

    // The user's acts. A list takes only its items; a disabled field takes nothing.
    bool choose(int field, int index);
    bool choose_text(int field, const QString& item);
    void type(int field, const QString& text);
    void tick(int field, bool checked);
    // The focus leaves the field: its check's message, and false when it failed.
    bool leave(int field, Notifier& notifier);

    // Chart objects and actions.
    explicit TableDialogModel(const DialogForm& form, const DialogEnvironment* environment);
    void set_colour(int field, uint32_t colour);
    void set_font(int field, const FontChoice& font);
    // A click on a file list's entry puts its name into the list's name field.
    void pick_file(int field, int index);
    // A test button plays the sound its name field names.
    void play(int field) const;
    // The offered names of a field: its items after the fixed ones.
    QStringList offered(int field) const;
    // The field that takes the focus after the last refused OK; -1 none.
    int refused_field() const { return refused_field_; }
    // The last load showed the entries the dialog was accepted with.
    bool reopened() const { return reopened_; }

private:
    FieldAnswer answer(int field) const { return answer(field, form_.fields[size_t(field)].answer); }
    FieldAnswer answer(int field, Answer kind) const;
    std::optional<Refusal> check(int field) const;
    void apply_enables(int field);
    void lay_out_indicator_rows();
    int state_of(int field) const;
    bool active(int field) const;
    void refresh_active();

    const DialogEnvironment* environment_ = nullptr;
    int refused_field_ = -1;
    bool reopened_ = false;

    const DialogForm& form_;
    std::vector<FieldState> fields_;
    QStringList declared_;
    QString heading_;
};

// The Max and Min dialog: a column of boxes per thirteen variables, as wide as its names need.
class MaxMinModel : public DialogModel {
public:
    static constexpr int kBoxes = 91;
    static constexpr int kRows = 13;
    static constexpr int kFixedBoxes = 26;  // the numeric variables' boxes, enabled from the start

    DialogId id() const override { return DialogId::Input5; }
    void load(DialogExchange& block) override;
    bool ok(DialogExchange& block, Notifier& notifier) override;
    void cancel(DialogExchange&) override {}

    struct Box {
        QString caption;
        bool enabled = false;
        bool visible = true;
        bool ticked = false;
    };
    const std::vector<Box>& boxes() const { return boxes_; }
    int entry_count() const { return entries_; }
    int width() const { return width_; }  // twips
    QString heading() const { return heading_; }
    void tick(int box, bool ticked);

private:
    std::vector<Box> boxes_;
    int entries_ = 0;
    int width_ = 3900;
    QString heading_;
};

// The indicator dialog: bar position, K-line kind and up to four parameter rows from the preset.
class IndicatorModel : public DialogModel {
public:
    static constexpr int kRows = 4;
    static constexpr int kPresetLength = 50;  // characters 2 to 51
    static constexpr int kSlotLength = 8;

    DialogId id() const override { return DialogId::Input7; }
    void load(DialogExchange& block) override;
    bool ok(DialogExchange& block, Notifier& notifier) override;
    void cancel(DialogExchange& block) override;

    struct Row {
        QString label;
        QString text;
        bool enabled = false;
        bool visible = true;
    };
    QString heading() const { return heading_; }
    const QStringList& positions() const { return positions_; }
    const QStringList& kinds() const { return kinds_; }
    const QStringList& parameter_items() const { return parameter_items_; }
    const std::array<Row, kRows>& rows() const { return rows_; }
    bool ema_shown() const { return ema_shown_; }
    const QString& position() const { return position_; }
    const QString& kind() const { return kind_; }
    bool ema() const { return ema_; }

    bool choose_position(const QString& item);
    bool choose_kind(const QString& item);
    void type(int row, const QString& text);
    void tick_ema(bool ticked) { ema_ = ticked && ema_shown_; }

private:
    QString marked(const QString& text) const;

    QString heading_;
    QStringList declared_;
    QStringList positions_;
    QStringList kinds_;
    QStringList parameter_items_;
    std::array<Row, kRows> rows_{};
    bool ema_shown_ = false;
    QString position_;
    QString kind_;
    bool ema_ = false;
};

std::unique_ptr<DialogModel> make_dialog_model(DialogId id);
std::unique_ptr<DialogModel> make_dialog_model(DialogId id, const DialogEnvironment* environment);

}  // namespace kavo
