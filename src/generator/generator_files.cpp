/*
 * Writes the compiled program and the settings file, and reads the settings file back. Two field
 * tables drive the settings lines in both directions, so checking, writing, reading and restoring
 * share one numbering. A save first refuses texts the format cannot hold, then flattens period,
 * settings lines and grids into items; reading takes them back in the same order into a
 * GeneratorFile, without touching the settings in use. Only apply_generator_file changes those, so
 * a caller reads first and applies on success.
 */
#include "generator/generator_files.h"

#include "common/basic_number.h"
#include "generator/settings_fields.h"
#include "strategy/program/container.h"
#include "strategy/program/program_file.h"

#include <cmath>
#include <utility>

namespace kavo {

namespace {

constexpr int kMaxCompiledItems = 5001;
constexpr int kMaxCompiledBodyLines = 2000;
constexpr int kMaxSettingsItems = 15000;
constexpr int kMaxSettingsLines = 5000;
// Follows from the line limit: 3 settings lines, 7 row counts and two lines for each row, tokens
// and text, make 3 + 7 + 2 * 2495 = 5000. A change to kMaxSettingsLines has to change this too.
constexpr int kMaxSettingsRows = 2495;
constexpr int kSettingsLineCount = 3;

using settings_file::Field;
using settings_file::field;
using settings_file::numbered_in_order;

// The period is not in this table: it travels as the first item by itself, so restoring this line
// does not overwrite a period already applied.
constexpr std::array kGeneralFields{
    field<GeneralSettings, &GeneralSettings::product>(1),
    settings_file::route_field<GeneralSettings, &GeneralSettings::system_route>(2),
    field<GeneralSettings, &GeneralSettings::command_file>(3),
    field<GeneralSettings, &GeneralSettings::market_price>(4),
    field<GeneralSettings, &GeneralSettings::sms>(5),
    field<GeneralSettings, &GeneralSettings::mobile>(6),
};

// Entry and add-on are both OpeningSettings, so the frame is what tells apart two fields of the
// same member: lots is field 1 under entry and field 12 under add_on.
constexpr auto kEntryFrame = &SideSettings::entry;
constexpr auto kAddOnFrame = &SideSettings::add_on;
constexpr auto kExitFrame = &SideSettings::exit;

template <auto Frame, auto Member>
constexpr Field<SideSettings> side_field(int number) {
    return field<SideSettings, Frame, Member>(number);
}

// The long and the short line alike; the entry's largest position and the add-on's "from the
// opposite position" are no boxes of the window and are not stored.
constexpr std::array kSideFields{
    side_field<kEntryFrame, &OpeningSettings::lots>(1),
    side_field<kEntryFrame, &OpeningSettings::from_opposite>(2),
    side_field<kEntryFrame, &OpeningSettings::time_window>(3),
    side_field<kEntryFrame, &OpeningSettings::window_from>(4),
    side_field<kEntryFrame, &OpeningSettings::window_to>(5),
    side_field<kEntryFrame, &OpeningSettings::reference_price>(6),
    side_field<kEntryFrame, &OpeningSettings::mark>(7),
    side_field<kEntryFrame, &OpeningSettings::sound>(8),
    side_field<kEntryFrame, &OpeningSettings::sound_file>(9),
    side_field<kEntryFrame, &OpeningSettings::limit>(10),
    side_field<kEntryFrame, &OpeningSettings::limit_variable>(11),
    side_field<kAddOnFrame, &OpeningSettings::lots>(12),
    side_field<kAddOnFrame, &OpeningSettings::max_lots>(13),
    side_field<kAddOnFrame, &OpeningSettings::time_window>(14),
    side_field<kAddOnFrame, &OpeningSettings::window_from>(15),
    side_field<kAddOnFrame, &OpeningSettings::window_to>(16),
    side_field<kAddOnFrame, &OpeningSettings::reference_price>(17),
    side_field<kAddOnFrame, &OpeningSettings::mark>(18),
    side_field<kAddOnFrame, &OpeningSettings::sound>(19),
    side_field<kAddOnFrame, &OpeningSettings::sound_file>(20),
    side_field<kAddOnFrame, &OpeningSettings::limit>(21),
    side_field<kAddOnFrame, &OpeningSettings::limit_variable>(22),
    side_field<kExitFrame, &ExitSettings::stop_loss>(23),
    side_field<kExitFrame, &ExitSettings::stop_loss_scope>(24),
    side_field<kExitFrame, &ExitSettings::stop_loss_points>(25),
    side_field<kExitFrame, &ExitSettings::take_profit>(26),
    side_field<kExitFrame, &ExitSettings::take_profit_scope>(27),
    side_field<kExitFrame, &ExitSettings::take_profit_points>(28),
    side_field<kExitFrame, &ExitSettings::trailing>(29),
    side_field<kExitFrame, &ExitSettings::trailing_points>(30),
    side_field<kExitFrame, &ExitSettings::end_of_day>(31),
    side_field<kExitFrame, &ExitSettings::end_of_day_time>(32),
    side_field<kExitFrame, &ExitSettings::reference_price>(33),
    side_field<kExitFrame, &ExitSettings::mark>(34),
    side_field<kExitFrame, &ExitSettings::sound>(35),
    side_field<kExitFrame, &ExitSettings::sound_file>(36),
};

// Stops the build when a field is added, dropped or misnumbered, since the same tables write new
// files and read those saved before.
static_assert(kGeneralFields.size() == 6 && numbered_in_order(kGeneralFields));
static_assert(kSideFields.size() == 36 && numbered_in_order(kSideFields));

// Runs one character check over the three settings lines and then the grids' rows, and returns the
// first refusal found.
std::optional<QString> settings_refusal(const GeneratorSettings& settings, const GeneratorGridRows& grids) {
    using settings_file::line_refusal;
    if (auto refusal = line_refusal(kGeneralFields, settings.general, stored_text_refusal)) return refusal;
    if (auto refusal = line_refusal(kSideFields, settings.long_side, stored_text_refusal)) return refusal;
    if (auto refusal = line_refusal(kSideFields, settings.short_side, stored_text_refusal)) return refusal;
    for (const QList<ConditionRow>& rows : grids) {
        if (auto refusal = settings_file::rows_refusal(rows, stored_text_refusal)) return refusal;
    }
    return std::nullopt;
}

// Builds everything in locals, so a failure at any point returns an error and no half-read file.
Result<GeneratorFile> read_settings_items(const QStringList& items) {
    // Checked before the lines are rebuilt, so an oversized file costs no parsing.
    if (items.size() > kMaxSettingsItems) return fail(settings_file::damaged(QStringLiteral("超過 %1 個項目").arg(kMaxSettingsItems)));
    const Result<QList<TokenLine>> lines = rebuild_program_lines(items, kMaxSettingsLines);
    if (!lines) return lines.failure();

    GeneratorFile file;
    file.period_file_number = items.value(0);
    // No text line at all is a valid file holding just a period; grids stays unset, which tells
    // apply_generator_file to leave the rest alone.
    if (lines->isEmpty()) return file;

    // value() yields an empty line where the file has fewer, so the index needs no check; it
    // counts from 0, while the last argument counts the line from 1.
    Result<settings_file::MaybeStoredLine<GeneralSettings>> general = settings_file::read_line(kGeneralFields, lines->value(0), 1);
    if (!general) return general.failure();
    Result<settings_file::MaybeStoredLine<SideSettings>> long_side = settings_file::read_line(kSideFields, lines->value(1), 2);
    if (!long_side) return long_side.failure();
    Result<settings_file::MaybeStoredLine<SideSettings>> short_side = settings_file::read_line(kSideFields, lines->value(2), 3);
    if (!short_side) return short_side.failure();

    GeneratorGridRows grids;
    // The grids follow the three settings lines, so reading starts at index 3. The one position is
    // handed to each read_rows call in turn, because where a grid ends depends on its own row
    // count.
    qsizetype next = kSettingsLineCount;
    int total_rows = 0;
    for (int g = 0; g < kGeneratorGridCount; ++g) {
        Result<QList<ConditionRow>> rows = settings_file::read_rows(
            *lines, next, QStringLiteral("第 %1 個策略條件表").arg(g + 1), GridKind::Generator, true);
        if (!rows) return rows.failure();
        total_rows += int(rows->size());
        // The limit holds for the grids together, not singly: 2000 rows in the first and 496 in
        // the second make 2496 and refuse the file at the second.
        if (total_rows > kMaxSettingsRows)
            return fail(settings_file::damaged(QStringLiteral("策略條件超過 %1 列").arg(kMaxSettingsRows)));
        grids[size_t(g)] = std::move(*rows);
    }
    // Reached only when the settings lines and all grids were accepted. Setting grids, even to
    // empty lists, marks the file as holding text lines.
    file.general = std::move(*general);
    file.long_side = std::move(*long_side);
    file.short_side = std::move(*short_side);
    file.grids = std::move(grids);
    return file;
}

}  // namespace

// One forbidden character anywhere is enough; an empty text passes. The settings save and the
// model's typed_text_refusal both come here, so a box and the file agree on what may be stored.
std::optional<QString> stored_text_refusal(const QString& text) {
    for (QChar c : text) {
        if (c == u'|' || c == u'~' || c == u'～' || c == u'"') return QStringLiteral("此欄位不可包含 | ~ ～ 或 \" 字元!!");
    }
    return std::nullopt;
}

// Works through the limits in stages: lines, then items, then the encoded container. A failure in
// any of them returns before write_container_lines, the one call that gets the path.
Status write_compiled_program(const DriveMapper& drives, const QString& path, const QString& title,
                              const QString& period_text, const QList<TokenLine>& lines,
                              const QString& author_identity, const CodePage& code_page, QRandomGenerator& random) {
    if (lines.size() > kMaxCompiledLines) {
        return fail(QStringLiteral("策略程式有 %1 行，超過 %2 行，無法存檔!!").arg(lines.size()).arg(kMaxCompiledLines));
    }
    const Result<QStringList> items = program_file_items(period_file_number_of(period_text), lines, code_page);
    if (!items) return items.failure();
    if (items->size() > kMaxCompiledItems) {
        return fail(QStringLiteral("策略程式有 %1 個項目，超過 %2 個，無法存檔!!").arg(items->size()).arg(kMaxCompiledItems));
    }
    // Counted on the very lines that are written: the row digit drawn decides the filler.
    const Result<QStringList> encoded = encode_container(title, *items, author_identity, random);
    if (!encoded) return encoded.failure();
    // The first encoded line is not counted, so 2001 lines still pass and 2002 are refused.
    if (encoded->size() - 1 > kMaxCompiledBodyLines) {
        return fail(QStringLiteral("策略程式超過檔案容量（%1 行），無法存檔!!").arg(kMaxCompiledBodyLines));
    }
    return write_container_lines(drives, path, *encoded, code_page);
}

// The order is a contract with read_settings_items, which finds its lines by position; both have
// to change together.
QStringList generator_settings_items(const GeneratorSettings& settings, const GeneratorGridRows& grids) {
    QStringList items{period_file_number_of(settings.general.period)};
    using settings_file::append_text_line;
    append_text_line(items, settings_file::line_text(kGeneralFields, settings.general));
    append_text_line(items, settings_file::line_text(kSideFields, settings.long_side));
    append_text_line(items, settings_file::line_text(kSideFields, settings.short_side));
    // Empty grids are appended too: the reader expects a block for each grid, and skipping one
    // would shift the later ones into the wrong grid.
    for (const QList<ConditionRow>& rows : grids) settings_file::append_rows(items, rows);
    return items;
}

Status write_generator_settings(const DriveMapper& drives, const QString& path, const QString& title,
                                const GeneratorSettings& settings, const GeneratorGridRows& grids,
                                const QString& author_identity, const CodePage& code_page, QRandomGenerator& random) {
    // Has to come before the items are built, because a separator inside a text would split it
    // into several items or fields.
    if (std::optional<QString> refusal = settings_refusal(settings, grids)) return fail(*refusal);
    return write_container(drives, path, title, generator_settings_items(settings, grids), author_identity, code_page,
                           random);
}

Result<GeneratorFile> read_generator_settings(const DriveMapper& drives, const QString& path,
                                              const CodePage& code_page) {
    // Container and content failures both leave through here, with the path in front of the
    // message and the kind Unreadable.
    auto refused = [&](const Error& error) { return fail(path + QStringLiteral("：") + error.message, ErrorKind::Unreadable); };
    const Result<ContainerContent> content = read_container(drives, path, code_page);
    if (!content) return refused(content.failure());
    Result<GeneratorFile> file = read_settings_items(content->items);
    if (!file) return refused(file.failure());
    return file;
}

void apply_generator_file(const GeneratorFile& file, GeneratorSettings& settings, ConditionGrids& grids) {
    // whole_number gives a double, so the bound keeps the cast within int, whose largest value is
    // 2147483647. A number outside it leaves the period as it was.
    if (const std::optional<double> number = settings_file::whole_number(file.period_file_number); number && std::abs(*number) < 1e9) {
        if (std::optional<QString> period = period_text_of_file_number(int(*number))) settings.general.period = *period;
    }
    // The period may already have changed at this point; settings lines and grids stay untouched.
    if (!file.grids) return;
    grids.reset();
    // Restores over the current settings rather than over defaults, so the values of a line left
    // empty stay as they were.
    settings_file::restore(kGeneralFields, file.general, settings.general);
    settings_file::restore(kSideFields, file.long_side, settings.long_side);
    settings_file::restore(kSideFields, file.short_side, settings.short_side);
    for (int g = 0; g < kGeneratorGridCount; ++g) grids.fill(g, (*file.grids)[size_t(g)]);
}

}  // namespace kavo
