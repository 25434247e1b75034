/*
 * Moves a runtime's per-bar stores and its single bar numbers down together by k, so that both
 * still mean the same bars.
 */
#include "strategy/runtime/strategy_runtime.h"

#include <algorithm>

namespace kavo {

void StrategyRuntime::drop_oldest_bars(int k) {
    if (k <= 0) return;
    bar_slots.drop_oldest_bars(k);
    bar_output_counts.drop_oldest_bars(k);
    action_log.drop_oldest_bars(k);
    debug_rows.drop_oldest_bars(k);
    program_plot.drop_oldest_bars(k);
    // Takes view_last_bar in the old numbering, so it must run before follow lowers it.
    shown_values.drop_oldest_bars(k, view_last_bar);
    positions.drop_oldest_bars(k);
    position_snapshot.start_of_bar.drop_oldest_bars(k);
    position_snapshot.end_of_bar.drop_oldest_bars(k);
    // A bar that left the table can be no bar again: 0 and -1 mean none.
    once_sound_bar = once_sound_bar > k ? once_sound_bar - k : 0;
    // With k = 3, bar 10 becomes 7 and bar 3 becomes -1.
    last_snapshot_bar = last_snapshot_bar > k ? last_snapshot_bar - k : -1;
    auto follow = [k](int& bar) { bar = std::max(0, bar - k); };
    follow(run_start_bar);
    follow(pass_first_bar);
    follow(view_last_bar);
    follow(evaluated_bar);
}

}  // namespace kavo
