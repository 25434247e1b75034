#pragma once
// What a strategy draws into the three indicator panes, kept in bars and value units so that the
// pane painter can place it anew at every paint with the chart's zoom and scroll; and the value
// series a strategy asks to have read out beside the chart and the panes.

#include "chart/chart_marks.h"
#include "common/result.h"
#include "marketdata/bar_table.h"
#include "strategy/runtime/zeroed_table.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace kavo {

inline constexpr int kPlotPanes = 3;
inline constexpr int kPlotEntriesLast = 16000;
inline constexpr int kPlotTextsLast = 5000;

// A figure of a pane as the program drew it, figure.bar the bar that appended it. A text's text
// and font name are in the plot's text slots, which a rerun of a bar writes anew: the figure's
// own are empty.
struct PaneFigure {
    FigureMark figure;
    int text_slot = 0, font_slot = 0;
    bool operator==(const PaneFigure&) const = default;
};

// Where the run stands when an entry is appended.
struct PlotPass {
    int bar = 0;
    int last_bar = 0;
    bool fresh = false;
    bool new_bar_pending = false;
};

class ProgramPlot {
public:
    // The per-bar tables are as large as the bar table.
    ProgramPlot();

    int count(int pane) const { return count_[size_t(pane)]; }
    // Entry e, 1 to count(pane).
    const PaneFigure& entry(int pane, int e) const { return entries_[size_t(pane)][size_t(e - 1)]; }
    float lowest(int pane) const { return range_[size_t(pane)][0]; }
    float highest(int pane) const { return range_[size_t(pane)][1]; }
    int text_count() const { return text_count_; }
    // Slot 1 to text_count(); the empty text for any other.
    QString text(int slot) const;

    // Appends a figure at the pass's bar to pane 0 to 2: an earlier execution of the same bar in
    // this start is dropped first, with every entry after it. A text gets its text and font name
    // slots. The pane's value range widens by the figure's values. Fails beyond the tables' sizes.
    Status append(int pane, const PlotPass& pass, const FigureMark& figure, const QString& text = {}, const QString& font = {});

    // A fresh run: no entries, no texts, no bar's start taken.
    void start_fresh();
    // A bar starts executing: its panes may roll back once more; a repeat of the bar last
    // started gets its text count back, any other bar's text count is remembered.
    void begin_bar(int bar, bool repeat);
    // The oldest k bars left the bar table: their entries and texts go, the others follow.
    void drop_oldest_bars(int k);

private:
    void widen_range(size_t pane, const FigureMark& figure, bool first_entry);
    std::array<std::vector<PaneFigure>, kPlotPanes> entries_;
    std::array<int, kPlotPanes> count_{};
    std::array<std::array<float, 2>, kPlotPanes> range_{};
    std::vector<QString> texts_;  // slot k is entry k - 1
    int text_count_ = 0;
    int bar_text_start_ = 0;
    // Per bar and pane: the count before the bar's first entry, -1 while none was taken.
    std::vector<std::array<int, kPlotPanes>> bar_start_;
    std::vector<std::array<bool, kPlotPanes>> bar_reset_;
};

inline constexpr int kShownSeries = 12;

// Up to twelve series of one value per executed bar: series 0 to 2 the main chart's, 3 to 5,
// 6 to 8 and 9 to 11 those of the panes 1 to 3.
class ShownValueTable {
public:
    ShownValueTable();

    int count(int series) const { return count_[size_t(series)]; }
    // Row 1 to count(series).
    float value(int series, int row) const { return values_[cell(size_t(series), size_t(row))]; }
    const QString& name(int series) const { return names_[size_t(series)]; }
    uint32_t colour(int series) const { return colours_[size_t(series)]; }

    // The value of the executed bar: a new row when `new_row`, else the last row again.
    Status record(int series, const QString& name, uint32_t colour, float value, bool new_row);
    void start_fresh() { count_.fill(0); }
    // The oldest k bars left the bar table, whose newest bar was `last_bar`.
    void drop_oldest_bars(int k, int last_bar);

private:
    static size_t cell(size_t series, size_t row) { return series * (size_t(kBarCapacity) + 1) + row; }
    ZeroedTable<float> values_;  // per series, rows 0 to the bar table's size
    std::array<int, kShownSeries> count_{};
    std::array<QString, kShownSeries> names_;
    std::array<uint32_t, 3> colours_{};
};

}  // namespace kavo
