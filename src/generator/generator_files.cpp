#include "generator/generator_files.h"

#include "common/basic_number.h"
#include "strategy/program/container.h"
#include "strategy/program/program_file.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace kavo {

namespace {

constexpr int kMaxCompiledItems = 5001;
constexpr int kMaxCompiledBodyLines = 2000;
constexpr int kMaxSettingsItems = 15000;
constexpr int kMaxSettingsLines = 5000;
constexpr int kMaxSettingsRows = 2495;
constexpr int kMaxSettingsFields = 200;
constexpr int kMaxStoredRowTokens = 200;
constexpr int kSettingsLineCount = 3;

// A settings line's fields: a text as it is, a check box "0" or "1", and the order route, which
// stores "0" for the system's own route.
enum class SettingsFieldKind { Text, Check, Route };

template <class Values>
struct SettingsField {
    int number;  // its place in the line, from 1
    SettingsFieldKind kind;
    QString* (*text)(Values&);
    bool* (*flag)(Values&);
};

// The member reached through `Path` (one member pointer, or a frame's and then its member's).
template <class Values, auto... Path>
constexpr SettingsField<Values> settings_field(int number) {
    using Value = std::remove_cvref_t<decltype((std::declval<Values&>() .* ... .* Path))>;
    if constexpr (std::is_same_v<Value, bool>) {
        return {number, SettingsFieldKind::Check, nullptr, [](Values& v) { return &(v .* ... .* Path); }};
    } else {
        static_assert(std::is_same_v<Value, QString>);
        return {number, SettingsFieldKind::Text, [](Values& v) { return &(v .* ... .* Path); }, nullptr};
    }
}

constexpr SettingsField<GeneralSettings> route_field(int number) {
    return {number, SettingsFieldKind::Route, nullptr, [](GeneralSettings& g) { return &g.system_route; }};
}

constexpr std::array kGeneralFields{
    settings_field<GeneralSettings, &GeneralSettings::product>(1),
    route_field(2),
    settings_field<GeneralSettings, &GeneralSettings::command_file>(3),
    settings_field<GeneralSettings, &GeneralSettings::market_price>(4),
    settings_field<GeneralSettings, &GeneralSettings::sms>(5),
    settings_field<GeneralSettings, &GeneralSettings::mobile>(6),
};

constexpr auto kEntryFrame = &SideSettings::entry;
constexpr auto kAddOnFrame = &SideSettings::add_on;
constexpr auto kExitFrame = &SideSettings::exit;

template <auto Frame, auto Member>
constexpr SettingsField<SideSettings> side_field(int number) {
    return settings_field<SideSettings, Frame, Member>(number);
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

// A field's place is its row in the table and nothing else.
template <class Values, size_t N>
constexpr bool numbered_in_order(const std::array<SettingsField<Values>, N>& fields) {
    for (size_t i = 0; i < N; ++i) {
        if (fields[i].number != int(i) + 1) return false;
    }
    return true;
}
static_assert(kGeneralFields.size() == 6 && numbered_in_order(kGeneralFields));
static_assert(kSideFields.size() == 36 && numbered_in_order(kSideFields));

template <class Values>
QString field_value(const SettingsField<Values>& f, Values& values) {
    switch (f.kind) {
    case SettingsFieldKind::Text: return *f.text(values);
    case SettingsFieldKind::Check: return *f.flag(values) ? QStringLiteral("1") : QStringLiteral("0");
    case SettingsFieldKind::Route: return *f.flag(values) ? QStringLiteral("0") : QStringLiteral("1");
    }
    return {};
}

template <class Values, size_t N>
QString settings_line(const std::array<SettingsField<Values>, N>& fields, Values values) {
    QStringList out;
    for (const SettingsField<Values>& f : fields) out << field_value(f, values);
    return out.join(u'|');
}

QString refused_text(const QString& text) {
    return QStringLiteral("「%1」含有 | ~ ～ 或 \" 字元，無法存檔!!").arg(text);
}

template <class Values, size_t N>
std::optional<QString> line_refusal(const std::array<SettingsField<Values>, N>& fields, Values values) {
    for (const SettingsField<Values>& f : fields) {
        if (f.kind == SettingsFieldKind::Text && stored_text_refusal(*f.text(values))) return refused_text(*f.text(values));
    }
    return std::nullopt;
}

std::optional<QString> settings_refusal(const GeneratorSettings& settings, const GeneratorGridRows& grids) {
    if (auto refusal = line_refusal(kGeneralFields, settings.general)) return refusal;
    if (auto refusal = line_refusal(kSideFields, settings.long_side)) return refusal;
    if (auto refusal = line_refusal(kSideFields, settings.short_side)) return refusal;
    for (const QList<ConditionRow>& rows : grids) {
        for (const ConditionRow& row : rows) {
            // The token line's "|" separates its tokens; each token and the text stand alone.
            for (const QString& token : row_tokens(row)) {
                if (stored_text_refusal(token)) return refused_text(token);
            }
            if (stored_text_refusal(row.text)) return refused_text(row.text);
        }
    }
    return std::nullopt;
}

// Reading.

QString settings_damaged(const QString& what) { return QStringLiteral("設定檔格式錯誤：") + what; }

std::optional<double> whole_number_of(const QString& text) {
    const std::optional<double> value = read_number(text);
    if (!value || std::floor(*value) != *value) return std::nullopt;
    return value;
}

std::optional<bool> check_state(const QString& text) {
    const std::optional<double> value = whole_number_of(text);
    if (value == 0.0) return false;
    if (value == 1.0) return true;
    return std::nullopt;
}

template <class Values>
using MaybeStoredLine = std::optional<StoredSettingsLine<Values>>;

template <class Values, size_t N>
Result<MaybeStoredLine<Values>> read_settings_line(const std::array<SettingsField<Values>, N>& fields, const QString& line,
                                              int line_number) {
    if (line.isEmpty()) return MaybeStoredLine<Values>();
    const QStringList parts = line.split(u'|');
    if (parts.size() > kMaxSettingsFields) {
        return fail(settings_damaged(QStringLiteral("第 %1 行超過 %2 個欄位").arg(line_number).arg(kMaxSettingsFields)));
    }
    StoredSettingsLine<Values> stored;
    stored.fields = int(qMin<qsizetype>(parts.size(), qsizetype(N)));
    for (int i = 0; i < stored.fields; ++i) {
        const SettingsField<Values>& f = fields[size_t(i)];
        const QString& part = parts[i];
        switch (f.kind) {
        case SettingsFieldKind::Text: *f.text(stored.values) = part; break;
        case SettingsFieldKind::Route: *f.flag(stored.values) = part == u"0"; break;
        case SettingsFieldKind::Check: {
            const std::optional<bool> state = check_state(part);
            if (!state) {
                return fail(settings_damaged(
                    QStringLiteral("第 %1 行第 %2 欄「%3」不是 0 或 1").arg(line_number).arg(f.number).arg(part)));
            }
            *f.flag(stored.values) = *state;
            break;
        }
        }
    }
    return MaybeStoredLine<Values>(std::move(stored));
}

template <class Values, size_t N>
void restore_fields(const std::array<SettingsField<Values>, N>& fields, const MaybeStoredLine<Values>& stored, Values& into) {
    if (!stored) return;
    Values from = stored->values;
    for (int i = 0; i < stored->fields && i < int(N); ++i) {
        const SettingsField<Values>& f = fields[size_t(i)];
        if (f.text) {
            *f.text(into) = *f.text(from);
        } else {
            *f.flag(into) = *f.flag(from);
        }
    }
}

Result<QList<ConditionRow>> read_grid_rows(const QList<TokenLine>& lines, qsizetype& next, int grid, int& total_rows) {
    const QString grid_name = QStringLiteral("第 %1 個策略條件表").arg(grid + 1);
    if (next >= lines.size()) return fail(settings_damaged(grid_name + QStringLiteral("沒有列數")));
    const QString& count_text = lines[next];
    const std::optional<double> count = whole_number_of(count_text);
    if (!count || *count < 0) {
        return fail(settings_damaged(grid_name + QStringLiteral("的列數「%1」不是數字").arg(count_text)));
    }
    if (*count > grid_capacity(GridKind::Generator)) {
        return fail(settings_damaged(grid_name + QStringLiteral("超過 %1 列").arg(grid_capacity(GridKind::Generator))));
    }
    const int n = int(*count);
    total_rows += n;
    if (total_rows > kMaxSettingsRows) return fail(settings_damaged(QStringLiteral("策略條件超過 %1 列").arg(kMaxSettingsRows)));
    ++next;
    if (next + 2 * qsizetype(n) > lines.size()) return fail(settings_damaged(grid_name + QStringLiteral("的條件列不完整")));

    QList<ConditionRow> rows;
    rows.reserve(n);
    for (int r = 1; r <= n; ++r, next += 2) {
        ConditionRow row{lines[next], lines[next + 1]};
        const QString where = grid_name + QStringLiteral("第 %1 列").arg(r);
        if (stored_text_refusal(row.text)) {
            return fail(settings_damaged(where + QStringLiteral("的文字含有 | ~ ～ 或 \" 字元")));
        }
        if (row.line.count(u'|') + 1 > kMaxStoredRowTokens) {
            return fail(settings_damaged(where + QStringLiteral("超過 %1 個元素").arg(kMaxStoredRowTokens)));
        }
        if (!row_pairs(row)) return fail(settings_damaged(where + QStringLiteral("的元素與文字數目不符")));
        rows.append(std::move(row));
    }
    return rows;
}

Result<GeneratorFile> read_settings_items(const QStringList& items) {
    if (items.size() > kMaxSettingsItems) return fail(settings_damaged(QStringLiteral("超過 %1 個項目").arg(kMaxSettingsItems)));
    const Result<QList<TokenLine>> lines = rebuild_program_lines(items, kMaxSettingsLines);
    if (!lines) return lines.failure();

    GeneratorFile file;
    file.period_code = items.value(0);
    if (lines->isEmpty()) return file;

    Result<MaybeStoredLine<GeneralSettings>> general = read_settings_line(kGeneralFields, lines->value(0), 1);
    if (!general) return general.failure();
    Result<MaybeStoredLine<SideSettings>> long_side = read_settings_line(kSideFields, lines->value(1), 2);
    if (!long_side) return long_side.failure();
    Result<MaybeStoredLine<SideSettings>> short_side = read_settings_line(kSideFields, lines->value(2), 3);
    if (!short_side) return short_side.failure();

    GeneratorGridRows grids;
    qsizetype next = kSettingsLineCount;
    int total_rows = 0;
    for (int g = 0; g < kGeneratorGridCount; ++g) {
        Result<QList<ConditionRow>> rows = read_grid_rows(*lines, next, g, total_rows);
        if (!rows) return rows.failure();
        grids[size_t(g)] = std::move(*rows);
    }
    file.general = std::move(*general);
    file.long_side = std::move(*long_side);
    file.short_side = std::move(*short_side);
    file.grids = std::move(grids);
    return file;
}

}  // namespace

std::optional<QString> stored_text_refusal(const QString& text) {
    for (QChar c : text) {
        if (c == u'|' || c == u'~' || c == u'～' || c == u'"') return QStringLiteral("此欄位不可包含 | ~ ～ 或 \" 字元!!");
    }
    return std::nullopt;
}

Status write_compiled_program(const DriveMapper& drives, const QString& path, const QString& title,
                              const QString& period_text, const QList<TokenLine>& lines,
                              const QString& author_identity, const CodePage& code_page, QRandomGenerator& random) {
    if (lines.size() > kMaxCompiledLines) {
        return fail(QStringLiteral("策略程式有 %1 行，超過 %2 行，無法存檔!!").arg(lines.size()).arg(kMaxCompiledLines));
    }
    const Result<QStringList> items = program_file_items(period_code_of(period_text), lines, code_page);
    if (!items) return items.failure();
    if (items->size() > kMaxCompiledItems) {
        return fail(QStringLiteral("策略程式有 %1 個項目，超過 %2 個，無法存檔!!").arg(items->size()).arg(kMaxCompiledItems));
    }
    // Counted on the very lines that are written: the row digit drawn decides the filler.
    const Result<QStringList> encoded = encode_container(title, *items, author_identity, random);
    if (!encoded) return encoded.failure();
    if (encoded->size() - 1 > kMaxCompiledBodyLines) {
        return fail(QStringLiteral("策略程式超過檔案容量（%1 行），無法存檔!!").arg(kMaxCompiledBodyLines));
    }
    return write_container_lines(drives, path, *encoded, code_page);
}

QStringList generator_settings_items(const GeneratorSettings& settings, const GeneratorGridRows& grids) {
    QStringList items{period_code_of(settings.general.period)};
    auto text_line = [&](const QString& line) { items << QStringLiteral("1") << line; };
    text_line(settings_line(kGeneralFields, settings.general));
    text_line(settings_line(kSideFields, settings.long_side));
    text_line(settings_line(kSideFields, settings.short_side));
    for (const QList<ConditionRow>& rows : grids) {
        text_line(QString::number(rows.size()));
        for (const ConditionRow& row : rows) {
            text_line(row.line);
            text_line(row.text);
        }
    }
    return items;
}

Status write_generator_settings(const DriveMapper& drives, const QString& path, const QString& title,
                                const GeneratorSettings& settings, const GeneratorGridRows& grids,
                                const QString& author_identity, const CodePage& code_page, QRandomGenerator& random) {
    if (std::optional<QString> refusal = settings_refusal(settings, grids)) return fail(*refusal);
    return write_container(drives, path, title, generator_settings_items(settings, grids), author_identity, code_page,
                           random);
}

Result<GeneratorFile> read_generator_settings(const DriveMapper& drives, const QString& path,
                                              const CodePage& code_page) {
    auto refused = [&](const Error& error) { return fail(path + QStringLiteral("：") + error.message, ErrorKind::Unreadable); };
    const Result<ContainerContent> content = read_container(drives, path, code_page);
    if (!content) return refused(content.failure());
    Result<GeneratorFile> file = read_settings_items(content->items);
    if (!file) return refused(file.failure());
    return file;
}

void apply_generator_file(const GeneratorFile& file, GeneratorSettings& settings, ConditionGrids& grids) {
    if (const std::optional<double> code = whole_number_of(file.period_code); code && std::abs(*code) < 1e9) {
        if (std::optional<QString> period = period_text_of_code(int(*code))) settings.general.period = *period;
    }
    if (!file.grids) return;
    grids.reset();
    restore_fields(kGeneralFields, file.general, settings.general);
    restore_fields(kSideFields, file.long_side, settings.long_side);
    restore_fields(kSideFields, file.short_side, settings.short_side);
    for (int g = 0; g < kGeneratorGridCount; ++g) grids.fill(g, (*file.grids)[size_t(g)]);
}

}  // namespace kavo
