/*
 * Converts the sniper's settings and lists to the items of a settings file and back, and passes
 * compiled lines on to the program file writer. Writing checks the texts, flattens everything with
 * sniper_settings_items() and stores the container. Reading goes the other way through
 * read_items(), which builds a complete SniperFile or fails, and apply_sniper_file() then copies
 * that into the live settings and grids as a separate step. The field tables are shared by both
 * directions, so one change to them alters what is written and how stored files are understood.
 */
#include "sniper/sniper_files.h"

#include "generator/generator_files.h"
#include "generator/generator_settings.h"
#include "sniper/sniper_catalogue.h"
#include "strategy/program/container.h"
#include "strategy/program/program_file.h"

#include <cmath>

namespace kavo {

namespace {

using settings_file::field;
using settings_file::Field;
using S = SniperSettings;

constexpr int kMaxSettingsItems = 15000;
constexpr int kMaxSettingsLines = 5000;
constexpr int kSettingsLineCount = 3;

// The direction stored is the one the compile takes: "1" for a long program.
constexpr std::array kOrderFields{
    field<S, &S::product>(1),       settings_file::route_field<S, &S::system_route>(2),
    field<S, &S::command_file>(3),  field<S, &S::sms>(4),
    field<S, &S::mobile>(5),        field<S, &S::long_side>(6),
    field<S, &S::lots>(7),
};
// The position of long_side in kOrderFields; it has to move with that entry, because
// apply_sniper_file() compares it with the number of fields stored.
constexpr int kDirectionField = 6;
constexpr std::array kEntryFields{field<S, &S::entry_sound>(1), field<S, &S::entry_sound_file>(2)};
constexpr std::array kExitFields{
    field<S, &S::stop_loss>(1),    field<S, &S::stop_loss_scope>(2),    field<S, &S::stop_loss_points>(3),
    field<S, &S::take_profit>(4),  field<S, &S::take_profit_scope>(5),  field<S, &S::take_profit_points>(6),
    field<S, &S::trailing>(7),     field<S, &S::trailing_points>(8),    field<S, &S::tail_exit>(9),
    field<S, &S::tail_exit_time>(10), field<S, &S::exit_sound>(11),     field<S, &S::exit_sound_file>(12),
};
// The numbers are positions within a stored line. These checks stop the build when a table is
// misnumbered or its size changes unnoticed.
static_assert(settings_file::numbered_in_order(kOrderFields) && kOrderFields.size() == 7);
static_assert(settings_file::numbered_in_order(kEntryFields) && kEntryFields.size() == 2);
static_assert(settings_file::numbered_in_order(kExitFields) && kExitFields.size() == 12);

constexpr int kWeekFileNumber = 112;
constexpr int kMonthFileNumber = 113;

// Indexed by grid number, entry list first, in the same order as SniperGridRows.
const char16_t* const kListNames[kSniperGridCount] = {u"建倉條件", u"平倉條件"};

// Gives the first refusal found, going through the three settings lines and then the rows of both
// lists; nothing means every text can be stored.
std::optional<QString> settings_refusal(const SniperSettings& s, const SniperGridRows& grids) {
    using settings_file::line_refusal;
    if (auto refusal = line_refusal(kOrderFields, s, stored_text_refusal)) return refusal;
    if (auto refusal = line_refusal(kEntryFields, s, stored_text_refusal)) return refusal;
    if (auto refusal = line_refusal(kExitFields, s, stored_text_refusal)) return refusal;
    for (const QList<ConditionRow>& rows : grids) {
        if (auto refusal = settings_file::rows_refusal(rows, stored_text_refusal)) return refusal;
    }
    return std::nullopt;
}

// A stored list value the window's list lacks, as the refusal's text.
std::optional<QString> unlisted(const QString& what, const QString& value, const QStringList& list) {
    // The comparison is exact: a stored time of "1345 " with a trailing space does not match
    // "1345" and is refused.
    if (list.contains(value)) return std::nullopt;
    return settings_file::damaged(QStringLiteral("%1「%2」不在清單中").arg(what, value));
}

Result<SniperFile> read_items(const QStringList& items) {
    // Checked before the lines are rebuilt, so an oversized file is turned away before that work
    // starts.
    if (items.size() > kMaxSettingsItems)
        return fail(settings_file::damaged(QStringLiteral("超過 %1 個項目").arg(kMaxSettingsItems)));
    const Result<QList<TokenLine>> lines = rebuild_program_lines(items, kMaxSettingsLines);
    if (!lines) return lines.failure();

    SniperFile file;
    // value(0) gives an empty text when there are no items, so an empty list needs no check of its
    // own.
    file.period_file_number = items.value(0);
    // An empty optional equals no number, so a text that is not a whole number passes here;
    // apply_sniper_file() then leaves the period as it is.
    if (const std::optional<double> number = settings_file::whole_number(file.period_file_number);
        number == double(kWeekFileNumber) || number == double(kMonthFileNumber)) {
        return fail(settings_file::damaged(QStringLiteral("K線週期「%1」不在清單中").arg(file.period_file_number)));
    }
    // With no text lines the grids stay unset, which tells apply_sniper_file() to restore the
    // period alone.
    if (lines->isEmpty()) return file;

    // Two layers come back: a failed Result means a damaged line, while an empty optional inside a
    // good one means a line that restores nothing.
    auto orders = settings_file::read_line(kOrderFields, lines->value(0), 1);
    if (!orders) return orders.failure();
    auto entry = settings_file::read_line(kEntryFields, lines->value(1), 2);
    if (!entry) return entry.failure();
    auto exits = settings_file::read_line(kExitFields, lines->value(2), 3);
    if (!exits) return exits.failure();

    // The line members are references to the optionals read above, so those must not be moved from
    // until the loop below has finished.
    const struct {
        const std::optional<StoredSettingsLine<S>>& line;
        int field;  // from 1
        const char16_t* what;
        QString value;
        QStringList list;
    } listed[] = {
        {*orders, 1, u"交易商品", *orders ? (*orders)->values.product : QString(), generator_product_list()},
        {*exits, 2, u"停損條件", *exits ? (*exits)->values.stop_loss_scope : QString(), sniper_scope_list()},
        {*exits, 5, u"停利條件", *exits ? (*exits)->values.take_profit_scope : QString(), sniper_scope_list()},
        {*exits, 10, u"尾盤出場時間", *exits ? (*exits)->values.tail_exit_time : QString(), generator_time_list()},
    };
    for (const auto& l : listed) {
        // A field the stored line is too short to hold is not checked: an exit line of five fields
        // has its scopes 2 and 5 tested, but not the time at 10.
        if (!l.line || l.line->fields < l.field) continue;
        if (auto refusal = unlisted(QString::fromUtf16(l.what), l.value, l.list)) return fail(*refusal);
    }

    SniperGridRows grids;
    // Declared outside the loop so that the exit list is read from where the entry list ended.
    qsizetype next = kSettingsLineCount;
    for (int g = 0; g < kSniperGridCount; ++g) {
        // The rows' texts are whole conditions, not one text per token.
        Result<QList<ConditionRow>> rows =
            settings_file::read_rows(*lines, next, QString::fromUtf16(kListNames[g]), GridKind::Sniper, false);
        if (!rows) return rows.failure();
        grids[size_t(g)] = std::move(*rows);
    }
    // The file is filled only now, after both lists have been read, so a failure above never hands
    // out a partial result.
    file.orders = std::move(*orders);
    file.entry = std::move(*entry);
    file.exits = std::move(*exits);
    file.grids = std::move(grids);
    return file;
}

}  // namespace

QStringList sniper_settings_items(const SniperSettings& settings, const SniperGridRows& grids) {
    // The period's number must come first, then the three settings lines and the rows of each
    // list, because read_items() finds them by position.
    QStringList items{period_file_number_of(settings.period)};
    using settings_file::append_text_line;
    append_text_line(items, settings_file::line_text(kOrderFields, settings));
    append_text_line(items, settings_file::line_text(kEntryFields, settings));
    append_text_line(items, settings_file::line_text(kExitFields, settings));
    for (const QList<ConditionRow>& rows : grids) settings_file::append_rows(items, rows);
    return items;
}

Status write_sniper_settings(const DriveMapper& drives, const QString& path, const QString& title,
                             const SniperSettings& settings, const SniperGridRows& grids,
                             const QString& author_identity, const CodePage& code_page, QRandomGenerator& random) {
    // A refused text returns before the container is touched, so a file already at the path stays
    // as it was.
    if (std::optional<QString> refusal = settings_refusal(settings, grids)) return fail(*refusal);
    return write_container(drives, path, title, sniper_settings_items(settings, grids), author_identity, code_page, random);
}

Result<SniperFile> read_sniper_settings(const DriveMapper& drives, const QString& path, const CodePage& code_page) {
    // Puts the path before the message and makes every failure Unreadable, whatever its kind was
    // before.
    auto refused = [&](const Error& error) { return fail(path + QStringLiteral("：") + error.message, ErrorKind::Unreadable); };
    const Result<ContainerContent> content = read_container(drives, path, code_page);
    if (!content) return refused(content.failure());
    Result<SniperFile> file = read_items(content->items);
    if (!file) return refused(file.failure());
    return file;
}

void apply_sniper_file(const SniperFile& file, SniperSettings& settings, ConditionGrids& grids) {
    // The bound keeps the conversion to int within range; a double too large for an int has no
    // defined result.
    if (const std::optional<double> number = settings_file::whole_number(file.period_file_number); number && std::abs(*number) < 1e9) {
        // A number whose period the window does not list leaves the current period in place.
        if (std::optional<QString> period = period_text_of_file_number(int(*number)); period && sniper_period_list().contains(*period))
            settings.period = *period;
    }
    if (!file.grids) return;
    // Has to come before the fills below, or it would empty the rows just restored.
    grids.reset();
    settings_file::restore(kOrderFields, file.orders, settings);
    // The file stores only the long box, so the short one is derived as its opposite: a stored
    // long program unticks short. A line of five fields or fewer leaves both boxes alone.
    if (file.orders && file.orders->fields >= kDirectionField) settings.short_side = !settings.long_side;
    settings_file::restore(kEntryFields, file.entry, settings);
    settings_file::restore(kExitFields, file.exits, settings);
    for (int g = 0; g < kSniperGridCount; ++g) grids.fill(g, (*file.grids)[size_t(g)]);
}

// The period comes from the settings, so these must be the ones the lines were compiled from.
Status write_day_trade_program(const DriveMapper& drives, const QString& path, const QString& title,
                               const SniperSettings& settings, const QList<TokenLine>& lines,
                               const QString& author_identity, const CodePage& code_page, QRandomGenerator& random) {
    return write_compiled_program(drives, path, title, settings.period, lines, author_identity, code_page, random);
}

}  // namespace kavo
