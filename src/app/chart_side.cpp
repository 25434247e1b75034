/*
 * Changes the model behind the information rows and the pane captions. A pane choice writes
 * through references into the window's own pane tables, takes the caption from the indicator's
 * description and loads the parameters from the settings table. A program's switch runs through
 * the same choice, then puts back the code it remembers for the user. Parameter changes go to
 * memory first and to the settings row second, so a failure in the second step leaves the new
 * values in memory.
 */
#include "app/chart_side.h"

#include "chart/pane_indicators.h"
#include "common/basic_number.h"
#include "settings/param_panel.h"

namespace kavo {

void ChartSide::apply(int row, const InfoRowLook& look) {
    if (row < 0 || row >= kInfoRowCount) return;
    InfoRow& r = rows[size_t(row)];
    if (look.font_size) r.font_size = *look.font_size;
    if (look.bold) r.bold = *look.bold;
    if (look.italic) r.italic = *look.italic;
    if (look.font_name) r.font_name = *look.font_name;
    if (look.text_colour) r.text_colour = *look.text_colour;
    if (look.back_colour) r.back_colour = *look.back_colour;
    if (look.align) r.align = *look.align;
    if (look.text) r.text = *look.text;
}

void ChartSide::clear_rows() {
    for (InfoRow& r : rows) {
        r.text.clear();
        r.back_colour = kInfoWhite;
    }
}

Status ChartSide::choose_indicator(int pane, int code, SettingsTable* table) {
    const PaneIndicator* info = pane_indicator_info(code);
    if (pane < 0 || pane >= kPaneCount || !info) return fail(QStringLiteral("no indicator %1 for pane %2").arg(code).arg(pane));
    pane_indicator[size_t(pane)] = int16_t(code);
    // Any choice made here forgets the remembered indicator; choose_program_indicator sets it
    // again after the call.
    own_indicator_[size_t(pane)] = -1;
    pane_names[size_t(pane)] = QString::fromUtf16(info->label);
    // Without a panel attached, the loaded boxes go into a throwaway, as load_pane_params needs
    // somewhere to put them.
    ParamBoxes scratch;
    return load_pane_params(pane, code, table, pane_params, param_boxes ? *param_boxes : scratch);
}

Status ChartSide::choose_program_indicator(int pane, SettingsTable* table) {
    if (pane < 0 || pane >= kPaneCount) return fail(QStringLiteral("no pane %1").arg(pane));
    const int16_t before = pane_indicator[size_t(pane)];
    // A second program must not overwrite the user's indicator with code 13. A pane showing 5
    // remembers 5 at the first switch and still 5 at the next; a pane at 13 with nothing
    // remembered stays at -1.
    const int16_t own = own_indicator_[size_t(pane)] >= 0 || before == kProgramIndicator ? own_indicator_[size_t(pane)] : before;
    Status chosen = choose_indicator(pane, kProgramIndicator, table);
    own_indicator_[size_t(pane)] = own;
    return chosen;
}

Status ChartSide::set_params(int pane, float p1, float p2, float p3, SettingsTable* table) {
    if (pane < 0 || pane >= kPaneCount) return fail(QStringLiteral("no pane %1").arg(pane));
    const float given[] = {p1, p2, p3};
    // All three values are converted before the first is stored, so one beyond 16 bits leaves the
    // pane as it was.
    std::array<int16_t, 3> whole{};
    for (int k = 0; k < 3; ++k) {
        const auto v = to_int16(double(given[k]));
        if (!v) return fail(QStringLiteral("parameter %1 beyond 16 bits").arg(double(given[k])));
        whole[size_t(k)] = *v;
    }
    for (int k = 0; k < 3; ++k) pane_params[size_t(pane + 3 * k)] = whole[size_t(k)];
    const int code = pane_indicator[size_t(pane)];
    const PaneIndicator* info = pane_indicator_info(code);
    if (!info || !info->stem) return {};
    if (!table) return fail(QStringLiteral("no settings for the parameters of pane %1").arg(pane));
    const QString key = param_row_key(*info, pane);
    Result<std::optional<SettingRow>> existing = table->read(key);
    if (!existing) return existing.failure();
    if (!existing->has_value()) return {};
    QString text;
    if (has_param_fields(code)) {
        // A field holds three digits; a wider value would shift the fields after it.
        for (int16_t v : whole) {
            if (v < 0 || v > 999) return fail(QStringLiteral("參數 %1 超出 0 到 999，未存入 %2").arg(v).arg(key));
        }
        // Zero padding keeps the fields in place: 12, 26 and 9 become "012026009".
        for (int16_t v : whole) text += QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0'));
    } else {
        text = QString::number(whole[0]);
    }
    return table->save(key, {text, {}, {}, {}});
}

}  // namespace kavo
