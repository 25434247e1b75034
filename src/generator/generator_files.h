#pragma once
// The generator's two files: the compiled program (.rda), written through the one program-file
// writer with the compile's room checked first, and the settings file (.sda), a container whose
// items are text lines of one token each: the period, three settings lines, then each grid's
// row count and its rows' token lines and texts.

#include "common/code_page.h"
#include "common/result.h"
#include "generator/condition_grid.h"
#include "generator/generator_settings.h"
#include "generator/settings_fields.h"
#include "generator/strategy_compile.h"
#include "platform/virtual_drive.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <array>
#include <optional>

namespace kavo {

inline constexpr const char16_t* kCompiledMessage = u"編譯完畢!!";
// kSavedMessage "存檔完畢!!" is that of every program file's save.

// A text the generator stores in a file may not hold what ends an item or a field there:
// "|", "~", "～" or a double quote. The message to show, nothing when the text may be stored.
std::optional<QString> stored_text_refusal(const QString& text);

// The compiled lines under the period of `period_text`. Refuses before writing, with the message
// as the error, more than 2000 lines, 5001 items or 2000 container lines, and whatever the
// program-file writer refuses (a long title, a token it cannot carry); the old file then stays.
Status write_compiled_program(const DriveMapper& drives, const QString& path, const QString& title,
                              const QString& period_text, const QList<TokenLine>& lines,
                              const QString& author_identity, const CodePage& code_page,
                              QRandomGenerator& random = *QRandomGenerator::global());

using GeneratorGridRows = std::array<QList<ConditionRow>, kGeneratorGridCount>;


// What a settings file holds; a settings line the file leaves empty restores nothing.
struct GeneratorFile {
    QString period_code;                                         // item 1 as stored
    std::optional<StoredSettingsLine<GeneralSettings>> general;  // line 1
    std::optional<StoredSettingsLine<SideSettings>> long_side;   // line 2
    std::optional<StoredSettingsLine<SideSettings>> short_side;  // line 3
    std::optional<GeneratorGridRows> grids;                      // none: the file holds no text line
};

// The items of the settings and the grids, in the file's order.
QStringList generator_settings_items(const GeneratorSettings& settings, const GeneratorGridRows& grids);
Status write_generator_settings(const DriveMapper& drives, const QString& path, const QString& title,
                                const GeneratorSettings& settings, const GeneratorGridRows& grids,
                                const QString& author_identity, const CodePage& code_page,
                                QRandomGenerator& random = *QRandomGenerator::global());
// The whole file read and checked: a file cut off, a count or check box that is no number, more
// than 2495 rows, a row whose tokens and texts do not pair or a stored text the generator would
// not take is refused as a whole.
Result<GeneratorFile> read_generator_settings(const DriveMapper& drives, const QString& path,
                                              const CodePage& code_page);
// The file into the settings and grids as 開啟舊檔 restores them (the grids reset first when the
// file holds text lines); a period code of no period leaves the period as it was.
void apply_generator_file(const GeneratorFile& file, GeneratorSettings& settings, ConditionGrids& grids);

}  // namespace kavo
