#pragma once
// The action dialogs whose layout is their own: the position items with their occurrence boxes
// inside the captions, the command-file template builder, the four trigger rows, and the DDE
// source with its remembered sources.

#include "dialogs/dialog_model.h"
#include "dialogs/import_sources.h"

#include <array>

namespace kavo {

std::unique_ptr<DialogModel> make_action_model(DialogId id, const DialogEnvironment* environment);

// The offered names of a value box: the names handed over, then the declared ones with "#".
QStringList offered_names(const DialogExchange& block);

// F_input54: twelve items of the position, seven with an occurrence box.
class PositionItemModel : public DialogModel {
public:
    static constexpr int kItems = 12;
    static constexpr int kBoxes = 7;
    static constexpr int kBlankRun = 31;  // the caption's blanks the box is drawn over

    DialogId id() const override { return DialogId::Input54; }
    void load(DialogExchange& block) override;
    bool ok(DialogExchange& block, Notifier& notifier) override;
    void cancel(DialogExchange&) override {}

    // The captions of items 0 to 11, whose marks are payload::position_item_mark's "0".."9", "A", "B".
    static QString caption(int item);
    // The box of an item, -1 for none.
    static int box_of(int item);

    const QStringList& names() const { return names_; }
    int chosen() const { return chosen_; }
    const QString& box_text(int box) const { return boxes_[size_t(box)]; }
    void choose(int item);
    void type(int box, const QString& text);

private:
    QStringList names_;
    int chosen_ = 0;
    std::array<QString, kBoxes> boxes_{};
};

// F_input60: a template of fields and literal characters, a path and a count.
class CommandTemplateModel : public DialogModel {
public:
    static constexpr int kMaxPieces = 200;

    struct Button {
        QString caption;
        QString piece;  // what a press appends; empty for "←"
    };
    // C_op(0) to C_op(80) by index; indices without a button have an empty caption.
    static const std::vector<Button>& buttons();
    static constexpr int kBackspace = 42;

    DialogId id() const override { return DialogId::Input60; }
    void load(DialogExchange& block) override;
    bool ok(DialogExchange& block, Notifier& notifier) override;
    void cancel(DialogExchange&) override {}

    // False, with its message, when the press would make the 201st piece.
    bool press(int button, Notifier& notifier);
    QString template_text() const { return pieces_.join(QString()); }
    const QString& path() const { return path_; }
    void type_path(const QString& path) { path_ = path; }
    const QString& count() const { return count_; }
    bool choose_count(const QString& item);
    static QStringList count_items();
    bool path_refused() const { return path_refused_; }

private:
    QStringList pieces_;
    QString path_;
    QString count_;
    bool path_refused_ = false;
};

// F_input64: one of four trigger rows with its boxes.
class TriggerModel : public DialogModel {
public:
    static constexpr int kRows = 4;
    // Cb1 to Cb10 by number - 1.
    static constexpr int kBoxes = 10;

    DialogId id() const override { return DialogId::Input64; }
    void load(DialogExchange& block) override;
    bool ok(DialogExchange& block, Notifier& notifier) override;
    void cancel(DialogExchange&) override {}

    // The boxes of a row, by index, in the order the row reads.
    static std::vector<int> row_boxes(int row);
    // A pick-only box's items; empty for a value box.
    static QStringList box_items(int box);
    static QString box_default(int box);

    const QStringList& names() const { return names_; }
    int row() const { return row_; }
    bool box_enabled(int box) const;
    const QString& box_text(int box) const { return boxes_[size_t(box)]; }
    void choose_row(int row);
    bool set_box(int box, const QString& text);

private:
    QStringList names_;
    int row_ = 0;
    std::array<QString, kBoxes> boxes_{};
};

// F_input69: the bar, the DDE link and its name, remembered in import.inf.
class ImportSourceModel : public DialogModel {
public:
    explicit ImportSourceModel(const DialogEnvironment* environment) : environment_(environment) {}
    DialogId id() const override { return DialogId::Input69; }
    void load(DialogExchange& block) override;
    bool ok(DialogExchange& block, Notifier& notifier) override;
    void cancel(DialogExchange&) override {}

    const QStringList& bars() const { return bars_; }
    const QList<ImportSource>& sources() const { return sources_; }
    QStringList source_names() const;
    // The load's failure to read the file; OK reports it rather than overwrite what it holds.
    const QString& store_failure() const { return store_failure_; }

    bool choose_bar(int index);
    const QString& bar() const { return bars_[bar_]; }
    int chosen_bar() const { return bar_; }
    // Picking a listed name fills topic and item from the first source of that name.
    void pick_name(int index);
    void type_name(const QString& name) { name_ = name; }
    void type_topic(const QString& topic) { topic_ = topic; }
    void type_item(const QString& item) { item_ = item; }
    const QString& name() const { return name_; }
    const QString& topic() const { return topic_; }
    const QString& item() const { return item_; }

    enum class Box { none, topic, item, name };
    // Where the focus goes after the last refused OK.
    Box refused_box() const { return refused_; }

private:
    const DialogEnvironment* environment_;
    QStringList bars_;
    int first_declared_ = 0;
    int bar_ = 0;
    QList<ImportSource> sources_;
    QString store_failure_;
    QString name_, topic_, item_;
    Box refused_ = Box::none;
};

}  // namespace kavo
