/*
 * Carries changes of the chart's information rows and pane indicators from the model to the
 * widgets. The setters change ChartSide first and then bring the labels or the pane up to date. An
 * indicator choice ends in show_pane_choice whether or not the model reported success, and the
 * model's status goes back to the caller. The settings table comes from a callback, opened anew
 * for a change, which may be unset.
 */
#include "app/ui/chart_side_view.h"

#include "chart/pane_indicators.h"
#include "chart/ui/chart_area.h"

#include <QDebug>
#include <QLabel>

namespace kavo {

ChartSideView::ChartSideView(ChartArea& chart, ChartSide& model) : chart_(chart), model_(model) {
    // Ties the chart's row count to the model's, so that one index fits the chart's labels,
    // labels_ and the model's rows.
    static_assert(ChartArea::kInfoRowCount == kInfoRowCount);
    for (int r = 0; r < kInfoRowCount; ++r) {
        labels_[size_t(r)] = chart_.info_label(r);
        show_row(r);
    }
}

void ChartSideView::show_row(int row) {
    const InfoRow& r = model_.rows[size_t(row)];
    QLabel* label = labels_[size_t(row)];
    QFont font = label->font();
    // An empty name keeps the family the label has now, which may come from an earlier call.
    if (!r.font_name.isEmpty()) font.setFamily(r.font_name);
    // A size below one point cannot be shown; the smallest one is.
    font.setPointSize(std::max(1, r.font_size));
    font.setBold(r.bold);
    font.setItalic(r.italic);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, basic_colour(long(r.text_colour)));
    palette.setColor(QPalette::Window, basic_colour(long(r.back_colour)));
    label->setPalette(palette);
    using Align = InfoRow::Align;
    const Qt::Alignment across = r.align == Align::Right ? Qt::AlignRight : r.align == Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft;
    label->setAlignment(across | Qt::AlignVCenter);
    label->setText(r.text);
}

void ChartSideView::set_info_row(int row, const InfoRowLook& look) {
    if (row < 0 || row >= kInfoRowCount) return;
    model_.apply(row, look);
    show_row(row);
}

void ChartSideView::clear_rows() {
    model_.clear_rows();
    for (int r = 0; r < kInfoRowCount; ++r) show_row(r);
}

namespace {

// An unset callback becomes a failed result, so the callers handle one kind of absence: they pass
// the model a null table and still let it choose.
Result<SettingsTable> open_table(const std::function<Result<SettingsTable>()>& settings_table) {
    return settings_table ? settings_table() : Result<SettingsTable>(fail(QStringLiteral("no settings table")));
}

}  // namespace

void ChartSideView::show_pane_choice(int pane) {
    if (pane < 0 || pane >= kPaneCount) return;
    // The chart paints the program's figures in a pane that shows the program indicator.
    chart_.pane_indicator[size_t(pane)] = model_.pane_indicator[size_t(pane)];
    chart_.set_pane_label(pane, model_.pane_names[size_t(pane)]);
    chart_.repaint_pane(pane);
    if (params_loaded) params_loaded();
}

Status ChartSideView::choose_indicator(int pane, int code) {
    Result<SettingsTable> table = open_table(settings_table);
    const Status chosen = model_.choose_indicator(pane, code, table ? &*table : nullptr);
    show_pane_choice(pane);
    return chosen;
}

Status ChartSideView::choose_program_indicator(int pane) {
    Result<SettingsTable> table = open_table(settings_table);
    const Status chosen = model_.choose_program_indicator(pane, table ? &*table : nullptr);
    show_pane_choice(pane);
    return chosen;
}

void ChartSideView::restore_own_indicators() {
    for (int pane = 0; pane < kPaneCount; ++pane) {
        const int own = model_.own_indicator(pane);
        // Panes with a negative own code are left alone, as are those not showing the program's
        // indicator now. A pane that fails is logged and the loop goes on to the next.
        if (own < 0 || model_.pane_indicator[size_t(pane)] != kProgramIndicator) continue;
        if (Status chosen = choose_indicator(pane, own); !chosen) qWarning().noquote() << "pane indicator:" << chosen.error();
    }
}

void ChartSideView::set_pane_name(int pane, const QString& name) {
    if (pane < 0 || pane >= kPaneCount) return;
    model_.pane_names[size_t(pane)] = name;
    chart_.set_pane_label(pane, name);
}

Status ChartSideView::set_params(int pane, float p1, float p2, float p3) {
    // The table is opened just when the pane is in range and its indicator has a stem. Otherwise
    // the model gets a null table, and its status is what the caller sees.
    const PaneIndicator* info = pane >= 0 && pane < kPaneCount ? pane_indicator_info(model_.pane_indicator[size_t(pane)]) : nullptr;
    Result<SettingsTable> table = info && info->stem && settings_table ? settings_table()
                                                                       : Result<SettingsTable>(fail(QStringLiteral("no settings table")));
    const Status set = model_.set_params(pane, p1, p2, p3, table ? &*table : nullptr);
    chart_.repaint_pane(pane);
    return set;
}

}  // namespace kavo
