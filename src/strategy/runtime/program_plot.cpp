/*
 * Keeps the figures a strategy draws into three panes and the value rows it has read out, in lists
 * where a count marks the active part and storage past it is reused. For each execution of a bar,
 * begin_bar comes first and clears the bar's roll-back flags; append then rolls a pane back at
 * most once and adds the figure. Text slots are shared by the three panes, so their count rolls
 * back in begin_bar, not per pane. When old bars go, entries, slots, starts and rows are
 * renumbered to match.
 */
#include "strategy/runtime/program_plot.h"

#include "strategy/runtime/run_error.h"

#include <algorithm>

namespace kavo {

namespace {

// -1 cannot be mistaken for a bar that started with 0 entries.
std::array<int, kPlotPanes> none_taken() { return {-1, -1, -1}; }

}  // namespace

void ProgramPlot::widen_range(size_t pane, const FigureMark& figure, bool first_entry) {
    using Kind = FigureMark::Kind;
    std::vector<double> values;
    switch (figure.kind) {
        case Kind::Line:
        case Kind::Box: values = {figure.y1, figure.y2}; break;
        case Kind::StepLine:
        case Kind::BarLine: values = {figure.y2, figure.y1}; break;
        case Kind::Circle:
        case Kind::Ellipse:
        case Kind::Text: values = {figure.y1}; break;
    }
    auto& range = range_[pane];
    // The first entry restarts the range at its own value; otherwise the initial 0 or the bounds
    // of an earlier run would stay inside it.
    if (first_entry) range[0] = range[1] = float(figure.y1);
    for (double v : values) {
        range[0] = std::min(range[0], float(v));
        range[1] = std::max(range[1], float(v));
    }
}

// One element more than the capacity, because bar indexes run from 0 to kBarCapacity inclusive.
ProgramPlot::ProgramPlot()
    : bar_start_(size_t(kBarCapacity) + 1, none_taken()), bar_reset_(size_t(kBarCapacity) + 1) {}

QString ProgramPlot::text(int slot) const {
    return slot >= 1 && slot <= text_count_ ? texts_[size_t(slot - 1)] : QString();
}

Status ProgramPlot::append(int pane, const PlotPass& pass, const FigureMark& figure, const QString& text, const QString& font) {
    if (pane < 0 || pane >= kPlotPanes) return run_error(RunFault::Subscript, QStringLiteral("a pane entry for pane index %1, outside 0 to 2").arg(pane));
    const int n = pass.bar;
    if (n < 0 || n > kBarCapacity) return run_error(RunFault::Subscript, QStringLiteral("a pane entry at bar %1, outside the bar table").arg(n));
    const size_t p = size_t(pane);
    // A bar whose start was never taken in this start takes it at its first entry, whatever the
    // run: a rerun must not roll the pane back to a count it never had.
    int& start = bar_start_[size_t(n)][p];
    if (start < 0) start = count_[p];
    // If the pane held 7 entries before the bar and 9 after it, the first entry of a rerun sets
    // the count back to 7 and becomes entry 8. The flag lets the second entry follow as 9 instead
    // of rolling back again.
    if (!pass.fresh && !bar_reset_[size_t(n)][p]) {
        count_[p] = start;
        bar_reset_[size_t(n)][p] = true;
    }
    if (count_[p] >= kPlotEntriesLast)
        return run_error(RunFault::Subscript, QStringLiteral("a %1st entry of pane %2").arg(kPlotEntriesLast + 1).arg(pane + 1));
    PaneFigure entry{figure};
    entry.figure.bar = n;
    if (figure.kind == FigureMark::Kind::Text) {
        // A text needs two slots, its own and the font's, so both are checked before either is
        // written.
        if (text_count_ + 2 > kPlotTextsLast)
            return run_error(RunFault::Subscript, QStringLiteral("a text of a pane beyond slot %1").arg(kPlotTextsLast));
        for (const QString* t : {&text, &font}) {
            if (int(texts_.size()) <= text_count_) texts_.push_back(*t);
            else texts_[size_t(text_count_)] = *t;
            ++text_count_;
        }
        entry.text_slot = text_count_ - 1;
        entry.font_slot = text_count_;
    }
    const int e = ++count_[p];
    auto& list = entries_[p];
    // After a roll-back or a fresh start the list can be longer than the count; old elements are
    // then overwritten.
    if (int(list.size()) < e) list.push_back(entry);
    else list[size_t(e - 1)] = entry;

    widen_range(p, entry.figure, e == 1);
    return {};
}

// The lists and bar_reset_ are left as they are: counts of 0 hide old entries, and begin_bar
// clears the flags of each bar.
void ProgramPlot::start_fresh() {
    count_.fill(0);
    text_count_ = 0;
    bar_text_start_ = 0;
    std::fill(bar_start_.begin(), bar_start_.end(), none_taken());
}

void ProgramPlot::drop_oldest_bars(int k) {
    if (k <= 0) return;
    // Entries lie in bar order: a rerun rolls a bar back with everything after it.
    int texts_gone = 0;
    for (size_t p = 0; p < size_t(kPlotPanes); ++p) {
        auto& list = entries_[p];
        const auto active = list.begin() + count_[p];
        const auto kept = std::find_if(list.begin(), active, [k](const PaneFigure& e) { return e.figure.bar > k; });
        for (auto it = list.begin(); it != kept; ++it) {
            // A font takes the second slot of its pair, so the highest font slot dropped in any
            // pane equals the number of slots to remove.
            if (it->figure.kind == FigureMark::Kind::Text) texts_gone = std::max(texts_gone, it->font_slot);
        }
        const int gone = int(kept - list.begin());
        std::move(kept, active, list.begin());
        count_[p] -= gone;
        for (auto& start : bar_start_) {
            // With 4 entries gone, a start of 9 becomes 5 and one of 2 becomes 0; -1 stays, as no
            // start was taken.
            if (start[p] >= 0) start[p] = std::max(0, start[p] - gone);
        }
    }
    // Texts, too, lie in the order of their entries: the dropped ones hold the first slots.
    if (texts_gone > 0) {
        texts_.erase(texts_.begin(), texts_.begin() + std::min<std::ptrdiff_t>(texts_gone, std::ptrdiff_t(texts_.size())));
        text_count_ = std::max(0, text_count_ - texts_gone);
        bar_text_start_ = std::max(0, bar_text_start_ - texts_gone);
    }
    for (size_t p = 0; p < size_t(kPlotPanes); ++p) {
        for (int e = 0; e < count_[p]; ++e) {
            PaneFigure& entry = entries_[p][size_t(e)];
            entry.figure.bar -= k;
            if (entry.figure.kind == FigureMark::Kind::Text) {
                entry.text_slot -= texts_gone;
                entry.font_slot -= texts_gone;
            }
            // Entry 0 restarts the range, so the values of dropped figures no longer count in a
            // pane that keeps entries.
            widen_range(p, entry.figure, e == 0);
        }
    }
    kavo::drop_oldest_bars(bar_start_.begin(), bar_start_.end(), k, none_taken());
    kavo::drop_oldest_bars(bar_reset_.begin(), bar_reset_.end(), k, std::array<bool, kPlotPanes>{});
}

void ProgramPlot::begin_bar(int bar, bool repeat) {
    if (repeat) text_count_ = bar_text_start_;
    else bar_text_start_ = text_count_;
    if (bar >= 0 && bar <= kBarCapacity) bar_reset_[size_t(bar)].fill(false);
}

ShownValueTable::ShownValueTable() : values_(cell(size_t(kShownSeries), 0)) {}

void ShownValueTable::drop_oldest_bars(int k, int last_bar) {
    for (size_t s = 0; s < size_t(kShownSeries); ++s) {
        // Row count + bar - last_bar shows the bar: the rows of bars 1 to k go.
        const int gone = std::clamp(count_[s] - last_bar + k, 0, count_[s]);
        if (gone == 0) continue;
        float* rows = values_.begin() + cell(s, 0);
        std::move(rows + 1 + gone, rows + 1 + count_[s], rows + 1);
        count_[s] -= gone;
    }
}

Status ShownValueTable::record(int series, const QString& name, uint32_t colour, float value, bool new_row) {
    if (series < 0 || series >= kShownSeries)
        return run_error(RunFault::Subscript, QStringLiteral("shown value series %1, outside 0 to 11").arg(series));
    const size_t s = size_t(series);
    names_[s] = name;
    if (new_row) {
        if (count_[s] >= kBarCapacity)
            return run_error(RunFault::Subscript, QStringLiteral("a shown value row beyond %1 of series %2").arg(kBarCapacity).arg(series));
        ++count_[s];
    }
    // Without a new row the last one is overwritten; while the count is 0 this lands in row 0,
    // which lies outside the counted rows.
    values_[cell(s, size_t(count_[s]))] = value;
    if (series <= 2) colours_[s] = colour;
    return {};
}

}  // namespace kavo
