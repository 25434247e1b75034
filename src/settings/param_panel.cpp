/*
 * Moves one pane's indicator parameters between the settings row, the shared boxes and
 * pane_params. toggle picks the pane and calls load_pane_params, which fills boxes and memory;
 * store checks the boxes, writes memory, then the row, and closes. Both sides index pane_params as
 * pane + 3 * k, so pane 1's third parameter is entry 7.
 */
#include "settings/param_panel.h"

#include <optional>

namespace kavo {

namespace {

// Digits only: a sign, a blank or a fraction cannot be kept in the rows.
std::optional<int16_t> box_value(const QString& text, int max) {
    // Five digits give at most 99999, so the sum below cannot overflow an int; the check against
    // max then makes the int16_t cast lossless.
    if (text.isEmpty() || text.size() > 5) return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value > max) return std::nullopt;
    return int16_t(value);
}

}  // namespace

bool has_param_fields(int code) {
    const PaneIndicator* info = pane_indicator_info(code);
    return info && info->three_digit_fields();
}

int max_param_value(int code) { return has_param_fields(code) ? 999 : 32767; }

Status load_pane_params(int pane, int code, SettingsTable* table, std::array<int16_t, 3 * kPaneCount>& pane_params,
                        ParamBoxes& boxes) {
    const PaneIndicator* info = pane_indicator_info(code);
    if (!info) return {};
    if (pane < 0 || pane >= kPaneCount) return fail(QStringLiteral("no pane %1").arg(pane));
    // Title, captions and shown flags change before the row is read, so they describe the new
    // indicator even when the load then fails.
    boxes.title = QString::fromUtf16(info->caption) + QString::fromUtf16(kParamPanelCaption);
    for (int k = 0; k < 3; ++k) {
        const char16_t* caption = info->parameter_captions[size_t(k)];
        boxes.shown[size_t(k)] = caption != nullptr;
        if (caption) boxes.captions[size_t(k)] = QString::fromUtf16(caption);
    }
    // An indicator without a stem has no row: the box texts and pane_params keep their earlier
    // contents.
    if (!info->stem) return {};
    if (!table) return fail(QStringLiteral("no settings for the parameters of pane %1").arg(pane));
    const QString key = param_row_key(*info, pane);
    Result<SettingRow> row = table->read_or_add(key, {QLatin1String(info->default_row), {}, {}, {}});
    if (!row) return row.failure();
    Status read;
    auto values = parse_param_row(row->url, info->parameter_count);
    QString single_text = row->url;
    if (!values) {
        read = fail(QStringLiteral("參數設定 %1 的內容不正確：\"%2\"，改用預設值").arg(key, row->url));
        values = parse_param_row(QLatin1String(info->default_row), info->parameter_count);
        single_text = QLatin1String(info->default_row);
    }
    for (int k = 0; k < info->parameter_count; ++k) {
        const int16_t v = (*values)[size_t(k)];
        pane_params[size_t(pane + 3 * k)] = v;
        // Three-digit fields are shown as plain numbers, so 012 appears as 12; other indicators
        // show the row's text unchanged.
        boxes.texts[size_t(k)] = info->three_digit_fields() ? QString::number(v) : single_text;
    }
    return read;
}

std::optional<int> param_panel_top(int pane, int pane_count, int chart_height, int pane_height) {
    if (pane < 0 || pane >= pane_count) return std::nullopt;
    // The last shown pane always lies three pane heights down: chart 6000, pane height 1500 and
    // pane 2 of 3 give 6000 + 4500 - 900 = 9600.
    return chart_height + pane_height * (pane + 4 - pane_count) - 900;
}

Status ParamPanel::toggle(int index, SettingsTable* table) {
    // An open panel closes whatever index is passed; opening it for another pane takes a second
    // call.
    if (open) {
        close();
        return {};
    }
    if (index < 0 || index >= kPaneCount) return fail(QStringLiteral("no pane %1").arg(index));
    pane = index;
    const Status loaded = load_pane_params(index, pane_indicator[size_t(index)], table, pane_params, boxes);
    // The panel opens even when the load failed, and the failure goes back to the caller.
    open = true;
    return loaded;
}

Status ParamPanel::store(SettingsTable* table) {
    if (pane < 0 || pane >= kPaneCount) return fail(QStringLiteral("no pane to store"));
    const int code = pane_indicator[size_t(pane)];
    const int max = max_param_value(code);
    std::array<int16_t, 3> values{};
    for (int k = 0; k < 3; ++k) {
        const std::optional<int16_t> v = box_value(boxes.texts[size_t(k)], max);
        if (v) {
            values[size_t(k)] = *v;
        } else if (boxes.shown[size_t(k)]) {
            return fail(QStringLiteral("%1：參數須為 0 到 %2 的整數").arg(boxes.captions[size_t(k)]).arg(max));
        } else {
            // The kept entry is clamped to this indicator's range, so 1200 becomes 999 where
            // fields have three digits.
            values[size_t(k)] = int16_t(std::clamp(int(pane_params[size_t(pane + 3 * k)]), 0, max));
        }
    }
    // Memory changes only after all three boxes have passed, so a refused entry leaves no partial
    // update.
    for (int k = 0; k < 3; ++k) pane_params[size_t(pane + 3 * k)] = values[size_t(k)];
    const PaneIndicator* info = pane_indicator_info(code);
    Status stored;
    if (info && info->stem) {
        if (!table) {
            stored = fail(QStringLiteral("no settings for the parameters of pane %1").arg(pane));
        } else {
            const QString key = param_row_key(*info, pane);
            Result<std::optional<SettingRow>> existing = table->read(key);
            if (!existing) {
                stored = existing.failure();
            } else if (existing->has_value()) {
                // Only an existing row is rewritten; a missing one is not added here and is not
                // reported as a failure.
                QString text;
                if (has_param_fields(code)) {
                    // Zero padding keeps the fields at fixed positions: 12, 26 and 9 become
                    // "012026009".
                    for (int16_t v : values) text += QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0'));
                } else {
                    text = boxes.texts[0];
                }
                stored = table->save(key, {text, {}, {}, {}});
            }
        }
    }
    // This resets pane to -1 even after a failed save, so a caller that needs the pane number must
    // read it before calling store.
    close();
    return stored;
}

void ParamPanel::close() {
    pane = -1;
    open = false;
}

}  // namespace kavo
