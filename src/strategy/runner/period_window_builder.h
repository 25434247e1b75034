#pragma once
// Fills the minute windows of a runtime for the bar being executed, from the five-minute base
// bars. Each used period's bars are folded once into a series, so that a window is a view into
// it: the period bars before the one that holds the current base bar, then that one as far as
// the current base bar goes.

#include "marketdata/bar_table.h"
#include "marketdata/period_boundaries.h"
#include "strategy/runtime/period_windows.h"

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace kavo {

using PeriodMask = std::array<bool, kMinuteSlots>;  // slot 0 (5 minutes) to 9 (300 minutes)

// The starts of each period's bars in the back-test's session: for period index 3 to 11 the
// times (hhmm) of the first five-minute bar of each period bar. Element 0 is the first start; a
// 0 ends a list, and at most kBacktestStartRows are read.
using BacktestPeriodStarts = std::array<std::vector<int16_t>, kLastPeriod + 1>;
inline constexpr int kBacktestStartRows = 30;

// The views it writes point into `base_bars` and into series the builder keeps: they stay valid
// until the next build() and while the builder lives, so the builder must outlive every
// PeriodWindows it fills. One builder serves one PeriodWindows: the series hold the partial bar
// of its last build. The references given to a constructor must outlive the builder.
class PeriodWindowBuilder {
public:
    // The main window: first-bar and label lists from the product's boundaries.
    PeriodWindowBuilder(const BarTable& base_bars, const DayIndex& day_index, const PeriodBoundaries& boundaries);
    // The back-test window: its own first-bar lists, labels are the newest bar's time, no floors.
    PeriodWindowBuilder(const BarTable& base_bars, const BacktestPeriodStarts& starts);

    PeriodWindowBuilder(const PeriodWindowBuilder&) = delete;
    PeriodWindowBuilder& operator=(const PeriodWindowBuilder&) = delete;

    // Base rows from `first_row` on may differ from what was folded (1 after a load, the last
    // row after a live tick). A change of base_bars.count alone is noticed without it. The day
    // index is read again after it, or when its size or newest entry changed; rows it does not
    // cover yet are looked up as if it had been brought up to date.
    void base_bars_changed(int first_row);
    // The main window's product changed session lists (a session switch): everything refolds.
    void set_boundaries(const PeriodBoundaries& boundaries);

    // The windows of the periods in `mask` at the bar of `bar_date` and `bar_time`; the others
    // get count 0. `run_bar_number` is 1 on a run's first bar; `program_period` the program's
    // period index 2 to 11. Bumps windows.generation when a view or the bars behind one changed.
    void build(PeriodWindows& windows, const PeriodMask& mask, float bar_date, float bar_time, int run_bar_number,
               int program_period);

    // Base rows of one date in a row, for the back-test's scan by date.
    struct DateRun {
        float date;
        int32_t first;
        int32_t last;
    };
    // What a back-test builder works out of its base rows alone, for the next builder over the
    // same rows: a sweep's worker runs every combination over bars that never change.
    struct RowIndex {
        const BarTable* rows = nullptr;  // the table it was made of; none when it holds nothing
        int count = 0;
        std::vector<int32_t> rising_from;
        std::vector<DateRun> date_runs;
    };
    // The index as far as this builder made it; empty unless it covers every base row.
    RowIndex take_row_index();
    // An index another builder gave over this builder's base table, whose rows have not changed
    // since; one of other rows or of another count is dropped.
    void use_row_index(RowIndex&& index);

private:
    enum class Kind { Main, Backtest };

    // A base row as folded into the period bar that holds it: that bar's high, low and volume
    // from its first row up to this one, and this row's label.
    struct FoldedRow {
        int32_t bar = 0;
        float high = 0;
        float low = 0;
        float label = 0;
        int64_t volume = 0;
    };

    struct Series {
        std::vector<std::array<float, kMinutePlanes>> bars;  // oldest first; complete but the cut one
        std::vector<int32_t> starts;                         // base row each bar begins at
        std::vector<FoldedRow> rows;                         // by base row 1..folded
        int folded = 0;
        int dirty_from = INT_MAX;    // lowest base row changed since the fold
        int cut_bar = -1;            // the bar holding a partial bar, or -1
        int cut_row = 0;
        int touched_from = INT_MAX;  // lowest bar rewritten since the last build
    };

    PeriodWindowBuilder(Kind kind, const BarTable& base_bars);

    void note_change(int first_row);
    Series& folded_series(int slot);
    void refold(int slot, int from);
    void place_cut(Series& series, int bar, int row);
    std::array<float, kMinutePlanes> cut(const Series& series, int bar, int row) const;
    int bar_end(const Series& series, int bar) const;
    bool is_first_bar(int period, float time) const;
    float label_of(int period, float time) const;

    // Called before every scan: the rows are mostly up to date already.
    void update_rising() {
        if (rising_valid_ < base_.count) extend_rising();
    }
    void extend_rising();
    int find_current(float bar_date, float bar_time);
    bool entries_seen() const;
    void update_entries_by_date();
    bool main_rows(float bar_date, int& top, int& bottom) const;
    int find_backtest(float bar_date, float bar_time);
    int scan_down(int top, int bottom, float bar_time) const;
    int scan_down_near(int top, int bottom, float bar_time, int near) const;
    void build_full(PeriodWindows& windows, const PeriodMask& mask, float bar_date, float bar_time, int run_bar_number,
                    int program_period);
    bool next_base_row(PeriodWindows& windows, const PeriodMask& mask, float bar_date, float bar_time, int run_bar_number,
                       int program_period);

    const Kind kind_;
    const BarTable& base_;
    const DayIndex* day_index_ = nullptr;
    const PeriodBoundaries* boundaries_ = nullptr;
    std::array<std::vector<bool>, kLastPeriod + 1> backtest_first_;  // by time 0 to 9999

    std::array<Series, kMinuteSlots> series_;  // slot 0 stays empty: its view is the base bars
    int known_count_ = 0;
    int base_touched_from_ = INT_MAX;  // lowest base row changed since the last build
    std::vector<DateRun> date_runs_;   // by date, newest run of a date first
    bool date_runs_stale_ = true;
    // Main window: day index entries by date, newest entry of a date first, and the index they
    // were made from, compared in full only after a change of the base bars.
    std::vector<std::pair<float, int32_t>> entries_by_date_;
    std::vector<DayIndexEntry> entries_seen_;
    bool entries_check_ = true;
    std::vector<int32_t> rising_from_; // by row: the lowest row from which the times up to it never fall
    int rising_valid_ = 0;             // rows of it that are up to date
    int anchor_ = 0;                   // the current base bar of the last build that found one
    // The main window's last date asked, the rows a scan for it searches and the row it found:
    // a run asks its bars in order, so the next bar mostly has the same rows and the next row.
    // Valid until the base bars or the day index change.
    struct LastRows {
        bool valid = false;
        float date = 0;
        bool found = false;
        int top = 0, bottom = 0;
        int row = 0;
    } last_rows_;
    uint32_t last_generation_ = 0;
    const PeriodWindows* last_windows_ = nullptr;
    // The slots of the last mask asked, in order, and whether one is shorter than the program's.
    struct UsedSlots {
        bool valid = false;
        PeriodMask mask{};
        int program_period = 0;
        std::array<int, kMinuteSlots> list{};
        int count = 0;
        bool shorter = false;
        bool base_only = false;  // the main window's five-minute slot alone, never full but on a first bar
    } used_slots_;
};

}  // namespace kavo
