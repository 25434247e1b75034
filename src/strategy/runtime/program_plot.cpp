#include "strategy/runtime/program_plot.h"

#include "strategy/program/function_codes.h"
#include "strategy/runtime/run_error.h"

#include <algorithm>

namespace kavo {

namespace {

constexpr int kLine = fn::DrawLine, kBox = fn::DrawRectangle, kStep = fn::DrawStepLine, kCircle = fn::DrawCircle,
              kEllipse = fn::DrawEllipse, kText = fn::DrawText, kBarLine = fn::DrawBarLine;

std::array<int, kPlotPanes> none_taken() { return {-1, -1, -1}; }

}  // namespace

ProgramPlot::ProgramPlot()
    : bar_start_(size_t(kBarCapacity) + 1, none_taken()), bar_reset_(size_t(kBarCapacity) + 1) {}

QString ProgramPlot::text(int slot) const {
    return slot >= 1 && slot <= text_count_ ? texts_[size_t(slot - 1)] : QString();
}

Status ProgramPlot::append(int pane, const PlotPass& pass, PlotEntry entry, const QString& text, const QString& font) {
    if (pane < 0 || pane >= kPlotPanes) return run_error(RunFault::Subscript, QStringLiteral("a pane entry for pane index %1, outside 0 to 2").arg(pane));
    const int n = pass.bar;
    if (n < 0 || n > kBarCapacity) return run_error(RunFault::Subscript, QStringLiteral("a pane entry at bar %1, outside the bar table").arg(n));
    const size_t p = size_t(pane);
    // A bar whose start was never taken in this start takes it at its first entry, whatever the
    // run: a rerun must not roll the pane back to a count it never had.
    int& start = bar_start_[size_t(n)][p];
    if (start < 0) start = count_[p];
    if (!pass.fresh && !bar_reset_[size_t(n)][p]) {
        count_[p] = start;
        bar_reset_[size_t(n)][p] = true;
    }
    if (count_[p] >= kPlotEntriesLast)
        return run_error(RunFault::Subscript, QStringLiteral("a %1st entry of pane %2").arg(kPlotEntriesLast + 1).arg(pane + 1));
    const int kind = int(entry[0]);
    entry[1] = n;
    if (kind == kText) {
        if (text_count_ + 2 > kPlotTextsLast)
            return run_error(RunFault::Subscript, QStringLiteral("a text of a pane beyond slot %1").arg(kPlotTextsLast));
        for (const QString* t : {&text, &font}) {
            if (int(texts_.size()) <= text_count_) texts_.push_back(*t);
            else texts_[size_t(text_count_)] = *t;
            ++text_count_;
        }
        entry[4] = text_count_ - 1;
        entry[9] = text_count_;
    }
    const int e = ++count_[p];
    auto& list = entries_[p];
    if (int(list.size()) < e) list.push_back(entry);
    else list[size_t(e - 1)] = entry;

    double first = entry[3];
    std::vector<double> values;
    switch (kind) {
        case kLine:
        case kBox: values = {entry[3], entry[5]}; break;
        case kStep:
        case kBarLine:
            first = entry[2];
            values = {entry[3], entry[2]};
            break;
        case kCircle:
        case kEllipse:
        case kText: values = {entry[3]}; break;
        default: values = {}; break;
    }
    auto& range = range_[p];
    if (e == 1) range[0] = range[1] = float(first);
    for (double v : values) {
        range[0] = std::min(range[0], float(v));
        range[1] = std::max(range[1], float(v));
    }
    return {};
}

void ProgramPlot::start_fresh() {
    count_.fill(0);
    text_count_ = 0;
    bar_text_start_ = 0;
    std::fill(bar_start_.begin(), bar_start_.end(), none_taken());
}

void ProgramPlot::begin_bar(int bar, bool repeat) {
    if (repeat) text_count_ = bar_text_start_;
    else bar_text_start_ = text_count_;
    if (bar >= 0 && bar <= kBarCapacity) bar_reset_[size_t(bar)].fill(false);
}

ShownValueTable::ShownValueTable() {
    for (auto& v : values_) v.assign(size_t(kBarCapacity) + 1, 0.0f);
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
    values_[s][size_t(count_[s])] = value;
    if (series <= 2) colours_[s] = colour;
    return {};
}

}  // namespace kavo
