/*
 * Turns the settings rows, strings of fixed-width decimal fields, into numbers and back. The
 * parsers read every number through digits() and give nullopt at the first bad one, so no
 * half-filled result gets out. The formatters pad with zeros to the widths the parsers cut at.
 */
#include "settings/display_settings.h"

namespace kavo {

namespace {

// Digits only, no sign or blank: these rows are fixed-width fields.
std::optional<int> digits(const QString& text) {
    // mid() past the row's end gives an empty text, so a missing field ends here.
    if (text.isEmpty()) return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Tested after each digit, which keeps value from overflowing and lets callers cast to
        // int16_t: 32767 passes, 32768 does not.
        if (value > 32767) return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::array<int16_t, kPaneCount>> parse_pane_row(const QString& row) {
    std::array<int16_t, kPaneCount> codes{};
    for (int p = 0; p < kPaneCount; ++p) {
        const auto value = digits(row.mid(2 * p, 2));
        // A row cut short inside a field, such as "051", would otherwise read its second code as
        // 1.
        if (!value || row.mid(2 * p, 2).size() < 2) return std::nullopt;
        codes[p] = int16_t(*value);
    }
    return codes;
}

QString format_pane_row(const std::array<int16_t, kPaneCount>& codes) {
    QString row;
    // The width is a minimum: 5 becomes "05", but a code above 99 would push the later fields out
    // of place.
    for (int16_t code : codes) row += QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
    return row;
}

std::optional<std::array<int16_t, 3>> parse_param_row(const QString& row, int parameter_count) {
    std::array<int16_t, 3> values{};
    // A single parameter takes the whole row, at any length. Several take three digits each:
    // "005010" gives 5 and 10, and the unused values stay 0. parameter_count must not exceed 3,
    // the array's size.
    if (parameter_count == 1) {
        const auto value = digits(row);
        if (!value) return std::nullopt;
        values[0] = int16_t(*value);
        return values;
    }
    for (int k = 0; k < parameter_count; ++k) {
        const QString field = row.mid(3 * k, 3);
        const auto value = digits(field);
        if (!value || field.size() < 3) return std::nullopt;
        values[k] = int16_t(*value);
    }
    return values;
}

std::optional<MaSettings> parse_ma_row(const QString& row) {
    // Six averages of five characters and the hide switch make 31, so row[30] exists below;
    // anything longer is ignored.
    if (row.size() < 31) return std::nullopt;
    MaSettings settings;
    for (int a = 0; a < 6; ++a) {
        // A group "11020" reads as shown 1, ema 1, period 20.
        const auto shown = digits(row.mid(5 * a, 1));
        const auto ema = digits(row.mid(5 * a + 1, 1));
        const auto period = digits(row.mid(5 * a + 2, 3));
        if (!shown || !ema || !period) return std::nullopt;
        settings.averages[a] = {int16_t(*shown), int16_t(*ema), int16_t(*period)};
    }
    settings.hidden = row[30] == QLatin1Char('1');
    return settings;
}

QString format_ma_row(const MaSettings& settings) {
    QString row;
    for (const MovingAverage& ma : settings.averages) {
        row += QString::number(ma.shown) + QString::number(ma.ema) +
               QStringLiteral("%1").arg(ma.period, 3, 10, QLatin1Char('0'));
    }
    row += settings.hidden ? QLatin1Char('1') : QLatin1Char('0');
    return row;
}

}  // namespace kavo
