/*
 * Keeps the state behind the indicator chooser and the moving-average panel, without widgets. Both
 * work on values owned elsewhere, a pane number and the averages' settings, through references
 * that must stay valid. The moving-average panel is edited in its fields: setup_click loads them,
 * and ok_click checks them, writes the row and only then changes the averages.
 */
#include "settings/display_panels.h"

namespace kavo {

std::optional<int> IndicatorChooser::ana_click(int index, int pane_count, int chart_height, int pane_height) {
    if (open_) {
        close();
        return std::nullopt;
    }
    std::optional<int> top;
    // With 3 panes, index 1, a chart height of 5000 and a pane height of 1200 this gives 5000 +
    // 1200 * 2 - 1900 = 5500.
    if (index < pane_count) top = chart_height + pane_height * (index + 4 - pane_count) - 1900;
    pane_ = int16_t(index);
    open_ = true;
    return top;
}

void IndicatorChooser::close() {
    pane_ = -1;
    open_ = false;
}

int IndicatorChooser::begin_choice() {
    open_ = false;
    return pane_;
}

Status MaPanelModel::setup_click(SettingsTable& table) {
    if (open_) {
        open_ = false;
        return {};
    }
    const QString key = QStringLiteral("ma3n");
    Result<std::optional<SettingRow>> row = table.read(key);
    if (!row) return row.failure();
    if (!row->has_value()) {
        if (Status added = table.save(key, {QLatin1String(kDefaultMaRow), {}, {}, {}}); !added) return added;
        // A new row leaves the hide switch as the user has it.
        const bool hidden = settings_.hidden;
        // Dereferenced without a test, so kDefaultMaRow must stay a row that parse_ma_row accepts.
        settings_ = *parse_ma_row(QLatin1String(kDefaultMaRow));
        settings_.hidden = hidden;
    } else {
        const std::optional<MaSettings> stored = parse_ma_row((*row)->url);
        if (!stored) return fail(QStringLiteral("設定值錯誤：ma3n = \"%1\"").arg((*row)->url));
        settings_ = *stored;
        fields.hide = stored->hidden;
    }
    for (int a = 0; a < kMaCount; ++a) {
        const MovingAverage& ma = settings_.averages[size_t(a)];
        // The parser lets any digit through here; only 1 counts as ticked.
        fields.shown[size_t(a)] = ma.shown == 1;
        fields.period[size_t(a)] = QString::number(ma.period);
        fields.ema[size_t(a)] = ma.ema == 1;
    }
    open_ = true;
    return {};
}

QString MaPanelModel::bad_period_message(int average) {
    return QStringLiteral("均線%1的週期須為0到999的整數").arg(average + 1);
}

Status MaPanelModel::ok_click(SettingsTable& table) {
    // All periods are checked before anything is stored, so a bad last box cannot leave the
    // earlier averages changed. Blanks around a number are trimmed; "1000" is refused for its
    // length.
    std::array<int16_t, kMaCount> periods{};
    for (int a = 0; a < kMaCount; ++a) {
        const QString text = fields.period[size_t(a)].trimmed();
        // Digits only: a sign, a fraction or a blank would not fit the row's three digits.
        bool digits = !text.isEmpty() && text.size() <= 3;
        for (QChar c : text) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits) return fail(bad_period_message(a));
        periods[size_t(a)] = int16_t(text.toInt());
    }
    MaSettings stored = settings_;
    for (int a = 0; a < kMaCount; ++a) {
        stored.averages[size_t(a)] = {int16_t(fields.shown[size_t(a)] ? 1 : 0), int16_t(fields.ema[size_t(a)] ? 1 : 0),
                                      periods[size_t(a)]};
    }
    stored.hidden = fields.hide;
    // Memory follows only a stored row, so that a cancel after a failed write changes nothing.
    if (Status saved = table.save(QStringLiteral("ma3n"), {format_ma_row(stored), {}, {}, {}}); !saved) return saved;
    // Only the averages are copied; the hide switch in memory is hide_click's to change.
    settings_.averages = stored.averages;
    open_ = false;
    return {};
}

void MaPanelModel::hide_click(bool ticked) {
    fields.hide = ticked;
    settings_.hidden = ticked;
}

}  // namespace kavo
