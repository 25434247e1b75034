#pragma once
// F_multi3's state beside its window: the settings, the seven condition grids, the caption, and
// the commands 開新檔案, 送出 and the grid buttons, 編譯策略, 存檔 and 開啟舊檔. The window shows
// the model and forwards its controls' events; questions, messages and file dialogs go through
// the interfaces given, so that tests answer them.

#include "common/asker.h"
#include "common/code_page.h"
#include "common/notifier.h"
#include "generator/condition_grid.h"
#include "generator/generator_files.h"
#include "generator/generator_settings.h"
#include "platform/virtual_drive.h"
#include "program_files/file_dialogs.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavo {

class GeneratorDialogs {
public:
    virtual ~GeneratorDialogs() = default;
    // F_save_pattern5 (program), 6 (settings, save) or 7 (settings, open); an empty path when
    // cancelled.
    virtual FileChoice choose_file(FileDialogMember member) = 0;
};

struct GeneratorSetup {
    const DriveMapper* drives = nullptr;
    CodePage code_page = CodePage::big5();
    QString base_folder;      // "c:\mirvap": the sounds, the file dialogs' folder
    QString author_identity;  // written into every file
    QRandomGenerator* random = nullptr;  // the files' filler; the global one when none
};

class GeneratorModel {
public:
    GeneratorModel(GeneratorSetup setup, GeneratorDialogs& dialogs, Notifier& notifier, Asker& asker);

    // The window's load: the sound list read, the defaults, empty grids.
    void load();

    GeneratorSettings& settings() { return settings_; }
    const GeneratorSettings& settings() const { return settings_; }
    ConditionGrids& grids() { return grids_; }
    const ConditionGrids& grids() const { return grids_; }
    const QString& caption() const { return caption_; }
    const QStringList& sound_files() const { return sound_files_; }
    // The first sound listed at load, or the empty text.
    QString default_sound() const { return sound_files_.isEmpty() ? QString() : sound_files_.first(); }
    // The named variables the palette's dialogs offer: every grid's lines.
    QList<TokenLine> grid_lines() const;

    // 開新檔案: after its question; true when everything went back to its defaults.
    bool new_file();

    // 送出: the line editor's tokens and texts into the current grid after the line check;
    // true when the line was stored and the editor is to be emptied. A refusal is told.
    bool send(const QStringList& tokens, const QStringList& texts);
    // The rows the last stored send changed.
    const GridChange& last_change() const { return last_change_; }
    // 刪 and 清, with their questions.
    GridChange delete_row(int grid);
    GridChange clear_grid(int grid);

    // 編譯策略, 存檔, 開啟舊檔. Each tells its outcome itself; open gives true when it replaced the
    // settings (the window then shows everything afresh).
    void compile();
    void save();
    bool open();

    // A text typed into a box the files store (T_cmd, T_mobil, a sound name, a quantity): the
    // refusal to show when it cannot be stored, nothing when it can.
    static std::optional<QString> typed_text_refusal(const QString& text) { return stored_text_refusal(text); }

private:
    GeneratorGridRows grid_rows() const;
    GeneratorGridLines compile_grids() const;
    bool overwrite_refused(const QString& path);
    QRandomGenerator& random() const;

    GeneratorSetup setup_;
    GeneratorDialogs& dialogs_;
    Notifier& notifier_;
    Asker& asker_;
    GeneratorSettings settings_;
    ConditionGrids grids_{kGeneratorGridCount, GridKind::Generator};
    QString caption_;
    QStringList sound_files_;
    GridChange last_change_;
};

}  // namespace kavo
