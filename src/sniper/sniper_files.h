#pragma once
// The sniper's two files: the day-trade program qtrd.rda of the install folder, and its settings
// file (.qda), a container of text lines: the period, three settings lines, then the entry and
// the exit list, each as its row count and its rows' token lines and texts.

#include "common/code_page.h"
#include "common/result.h"
#include "generator/condition_grid.h"
#include "generator/settings_fields.h"
#include "platform/virtual_drive.h"
#include "sniper/sniper_settings.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <array>
#include <optional>

namespace kavo {

inline constexpr int kSniperGridCount = 2;  // the entry and the exit list
using SniperGridRows = std::array<QList<ConditionRow>, kSniperGridCount>;

// What a settings file holds; a settings line the file leaves empty restores nothing.
struct SniperFile {
    QString period_file_number;  // item 1 as stored
    std::optional<StoredSettingsLine<SniperSettings>> orders;  // line 1
    std::optional<StoredSettingsLine<SniperSettings>> entry;   // line 2
    std::optional<StoredSettingsLine<SniperSettings>> exits;   // line 3
    std::optional<SniperGridRows> grids;                        // none: the file holds no text line
};

QStringList sniper_settings_items(const SniperSettings& settings, const SniperGridRows& grids);
// Refused before writing: a text the file cannot carry ("|", "~", "～", a double quote).
Status write_sniper_settings(const DriveMapper& drives, const QString& path, const QString& title,
                             const SniperSettings& settings, const SniperGridRows& grids,
                             const QString& author_identity, const CodePage& code_page,
                             QRandomGenerator& random = *QRandomGenerator::global());
// The whole file read and checked: a file cut off, a count or check box that is no number, a list
// value the window's list lacks (product, scope, tail-exit time, the week and month periods),
// more than 100 rows in a list or a row of more than 200 tokens is refused as a whole.
Result<SniperFile> read_sniper_settings(const DriveMapper& drives, const QString& path, const CodePage& code_page);
// The file into the settings and lists as 開啟舊檔 restores them: the period first; then, when
// the file holds text lines, the lists emptied, the entry list current, the settings and rows.
void apply_sniper_file(const SniperFile& file, SniperSettings& settings, ConditionGrids& grids);

// qtrd.rda under the settings' period, replaced whole or left as it was.
Status write_day_trade_program(const DriveMapper& drives, const QString& path, const QString& title,
                               const SniperSettings& settings, const QList<TokenLine>& lines,
                               const QString& author_identity, const CodePage& code_page,
                               QRandomGenerator& random = *QRandomGenerator::global());

}  // namespace kavo
