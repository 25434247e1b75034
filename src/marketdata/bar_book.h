#pragma once
// The bars of the current product as the main window keeps them: the five-minute bars as stored
// (base_bars), the bars of the chosen period folded from them (display_bars) and the day index.

#include "common/result.h"
#include "marketdata/bar_table.h"
#include "marketdata/period_boundaries.h"
#include "platform/database.h"

#include <QList>

namespace kavo {

// Flags shared with the strategy runner.
struct RunnerFlags {
    bool fresh_run = false;        // a full run is pending: no new bar is flagged meanwhile
    bool new_bar_pending = false;  // a new display bar has begun since the runner last looked
};

// The part of the chart's view that every build resets.
struct BarViewRange {
    int16_t view_last_bar = 0;
    int16_t view_min_bar = 0;
    int16_t shown_bar_count = 0;
};

inline constexpr int kMaxFoldedBars = 250;

// The practice trades on a bar as the chart marks them.
struct PracticeMarks {
    float flattens = 0;
    float bought = 0;  // contracts
    float sold = 0;    // contracts

    // One trade's marks: the lots bought, or the lots sold, or one flatten.
    static PracticeMarks of_trade(float lots);
    // Each count summed on its own, rounded to a single as the column stores it.
    void add(const PracticeMarks& other);
    void store(BarTable::Row& row) const;
};
inline constexpr int kA50SessionSwitchDate = 1050715;

class BarBook {
public:
    BarBook(const SessionTimes& sessions, const PeriodSteps& steps, RunnerFlags& runner);

    BarTable base_bars;
    BarTable display_bars;
    int16_t bar_capacity = kBarCapacity;
    int16_t period_index = 2;
    int product_index = 1;
    float daylight_end = 0;        // ROC date of the end of US daylight-saving time
    bool fold_incremental = false;
    int16_t last_bar_time = 0;
    float last_bar_date = 0;
    BarViewRange view;
    DayIndex day_index;
    QList<PracticeTrade> practice_trades;

    // The boundaries of a session row become the ones in use.
    void build_period_boundaries(int session_index);
    const PeriodBoundaries& boundaries() const { return *boundaries_; }

    // Replaces the bars by the newest bar_capacity rows of table ts5 and folds them for
    // period_index. On failure the tables stay as they were.
    Status load_bars(db::Database& working);
    // Folds every row of base_bars into display_bars for period_index, as a load does.
    Status fold_base_bars();
    // Rebuilds display_bars from base_bars for period_index, at most 250 period bars, and notes a
    // new bar for the runner. Live updates call it on every tick.
    Status build_display_bars();
    void build_day_index();
    // The oldest k five-minute bars left base_bars: the day index and the practice trades follow.
    void base_rows_dropped(int k);

private:
    struct PeriodBar {
        float date, open, high, low, close, change, time, volume;
        PracticeMarks marks;
    };
    class Folder;

    void apply_session_switches(float newest_date);
    void apply_a50_rule(const BarTable::Row& bar);
    void fill_marker_sums();
    static void recompute_changes(BarTable& table, int from, int to);
    static void store(BarTable::Row& row, const PeriodBar& bar, bool with_markers);

    BoundaryCache cache_;
    const PeriodBoundaries* boundaries_ = nullptr;
    RunnerFlags& runner_;
    int folded_period_ = 0;
    // Practice trades of each base row, in list order: offsets into marker_values_.
    std::vector<int> marker_start_;
    std::vector<PracticeMarks> marker_values_;
};

}  // namespace kavo
