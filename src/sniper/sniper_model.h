#pragma once
// F_multi5's state beside its window: the settings, the entry and exit lists, the condition chosen
// in the tree with the six parameter boxes, and the commands 確認送出, the list buttons, 開新檔案,
// 待命執行, 存檔 and 開啟舊檔. Questions, messages and file dialogs go through the interfaces
// given, so that tests answer them.

#include "common/asker.h"
#include "common/code_page.h"
#include "common/notifier.h"
#include "generator/condition_grid.h"
#include "generator/generator_model.h"
#include "platform/virtual_drive.h"
#include "sniper/sniper_catalogue.h"
#include "sniper/sniper_files.h"
#include "sniper/sniper_settings.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavo {

inline constexpr int kSniperParameterBoxes = 6;

// The sniper writes qtrd.rda into the install folder beside its settings files.
using SniperSetup = GeneratorSetup;

class SniperModel {
public:
    // `dialogs` gives F_save_pattern9 and 10.
    SniperModel(SniperSetup setup, GeneratorDialogs& dialogs, Notifier& notifier, Asker& asker);

    // The window's load: the sound list read, the defaults, empty lists, no condition chosen and
    // the catalogue not yet there.
    void load();
    // The window's first timer tick: from now on a tree click chooses.
    void fill_catalogue() { catalogue_ready_ = true; }
    bool catalogue_ready() const { return catalogue_ready_; }

    SniperSettings& settings() { return settings_; }
    const SniperSettings& settings() const { return settings_; }
    ConditionGrids& grids() { return grids_; }
    const ConditionGrids& grids() const { return grids_; }
    const QStringList& sound_files() const { return sound_files_; }

    // A node click: true when the label is a condition's (and the catalogue is there); a group's
    // label or any other text changes nothing.
    bool choose(const QString& node_label);
    const SniperCondition* chosen() const { return chosen_; }
    // T_par(0) to T_par(5); a choice never changes them.
    QStringList& parameters() { return parameters_; }

    // 確認送出: the chosen condition with the period and the parameters into the current list;
    // true when a row went in (its rows in last_change()). Nothing before a choice; a refusal is
    // told.
    bool send();
    const GridChange& last_change() const { return last_change_; }
    // 刪 and 清, with their questions.
    GridChange delete_row(int grid);
    GridChange clear_grid(int grid);

    // 開新檔案, after its question: true when the defaults are back.
    bool new_file();
    // 待命執行: qtrd.rda in the install folder, replaced without a question; the outcome told.
    void compile();
    // 存檔 and 開啟舊檔; open gives true when it replaced the settings.
    void save();
    bool open();
    // The title of the last settings file saved, which the next compile writes.
    const QString& program_title() const { return program_title_; }

    // A text typed into a box the files store (T_cmd, T_mobil, a sound name): the refusal to show
    // when it cannot be stored, nothing when it can.
    static std::optional<QString> typed_text_refusal(const QString& text);

private:
    SniperGridRows grid_rows() const;
    QRandomGenerator& random() const;

    SniperSetup setup_;
    GeneratorDialogs& dialogs_;
    Notifier& notifier_;
    Asker& asker_;
    SniperSettings settings_;
    ConditionGrids grids_{kSniperGridCount, GridKind::Sniper};
    QStringList sound_files_;
    bool catalogue_ready_ = false;
    const SniperCondition* chosen_ = nullptr;
    QStringList parameters_;
    GridChange last_change_;
    QString program_title_;
};

}  // namespace kavo
