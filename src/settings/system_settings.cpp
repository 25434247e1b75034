/*
 * Moves the default-program fields and the custom DDE texts between the panel's structs and their
 * table rows. Loading and saving the programs share defprg_key and field_of, so both agree on
 * which row belongs to which field. Rows are handled one by one, with no undo of earlier ones on a
 * failure.
 */
#include "settings/system_settings.h"

namespace kavo {

namespace {

QString defprg_key(int n) { return QStringLiteral("defprg%1").arg(n); }

// Rows defprg2 to defprg7 alternate product and file of copies 1 to 3.
QString& field_of(DefaultProgramFields& fields, int n) {
    // Valid for n from 2 to 7 only, as row 1 is the switch. Row 2 gives products[0], row 3
    // files[0] and row 7 files[2].
    const size_t copy = size_t((n - 2) / 2);
    return n % 2 == 0 ? fields.products[copy] : fields.files[copy];
}

}  // namespace

Status load_default_programs(SettingsTable& table, DefaultProgramFields& fields, bool& default_program_on) {
    Result<std::optional<SettingRow>> first = table.read(defprg_key(1));
    if (!first) return first.failure();
    fields.on = first->has_value() && (*first)->url == QLatin1String("Y");
    // Set before the other rows are read, so a later failure leaves the switch already updated.
    default_program_on = fields.on;
    for (int n = 2; n <= 7; ++n) {
        Result<std::optional<SettingRow>> row = table.read(defprg_key(n));
        if (!row) return row.failure();
        if (row->has_value()) field_of(fields, n) = (*row)->url;
    }
    return {};
}

Status save_default_programs(SettingsTable& table, const DefaultProgramFields& fields, bool& default_program_on) {
    // field_of needs fields it could change, hence the copy; the caller's stay untouched.
    DefaultProgramFields shown = fields;
    for (int n = 1; n <= 7; ++n) {
        const QString key = defprg_key(n);
        Result<std::optional<SettingRow>> row = table.read(key);
        if (!row) return row.failure();
        QString value;
        if (n == 1) {
            const bool on = row->has_value() && fields.on;
            value = on ? QStringLiteral("Y") : QStringLiteral("N");
            if (Status saved = table.save(key, {value, {}, {}, {}}); !saved) return saved;
            default_program_on = on;
            continue;
        }
        // For a missing row, even numbers (products) get "TX" and odd ones (files) an empty text.
        value = row->has_value() ? field_of(shown, n) : n % 2 == 0 ? QStringLiteral("TX") : QString();
        if (Status saved = table.save(key, {value, {}, {}, {}}); !saved) return saved;
    }
    return {};
}

Status save_custom_dde(SettingsTable& table, const CustomDdeFields& fields) {
    for (int i = 0; i < 4; ++i) {
        if (Status saved = table.save(QStringLiteral("dde%1").arg(i + 1), {fields[size_t(i)], {}, {}, {}}); !saved) {
            return saved;
        }
    }
    return {};
}

void fill_custom_dde(const Settings& settings, CustomDdeFields& fields) {
    if (settings.dde_topic) fields[0] = *settings.dde_topic;
    for (size_t i = 0; i < 3; ++i) {
        // Shifted by one because the topic takes box 0.
        if (settings.dde_items[i]) fields[i + 1] = *settings.dde_items[i];
    }
}

}  // namespace kavo
