#pragma once
// Values that statements keep per bar: the slots of the single-bar counters and fill prices (51
// in the main window, 10 in the back-test), and how many command files and SMS a bar has sent.
// As large as the bar table they follow.

#include "marketdata/bar_table.h"
#include "strategy/runtime/zeroed_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace kavo {

inline constexpr int kBarSlotLast = 50;
inline constexpr int kBacktestBarSlotLast = 9;

class BarSlots {
public:
    BarSlots() : BarSlots(kBarSlotLast, kBarCapacity) {}
    BarSlots(int last_slot, int last_bar)
        : last_slot_(last_slot),
          last_bar_(last_bar),
          cells_(size_t(last_slot + 1) * size_t(last_bar + 1)),
          reached_(size_t(last_slot + 1), -1) {}

    // slot 0 to last_slot(), bar 0 to last_bar(); the caller checks the bounds.
    float& at(int slot, int bar) {
        int& reached = reached_[size_t(slot)];
        if (bar > reached) reached = bar;
        return cells_[size_t(slot) * size_t(last_bar_ + 1) + size_t(bar)];
    }
    float at(int slot, int bar) const { return cells_[size_t(slot) * size_t(last_bar_ + 1) + size_t(bar)]; }
    bool in_range(int slot, int bar) const { return slot >= 0 && slot <= last_slot_ && bar >= 0 && bar <= last_bar_; }
    int last_slot() const { return last_slot_; }
    int last_bar() const { return last_bar_; }
    // Only the cells up to the last bar written: a run that uses no slot touches none of the
    // table's megabyte, which a sweep's workers would otherwise each wipe per combination.
    void clear() {
        const auto row = std::ptrdiff_t(last_bar_ + 1);
        for (int s = 0; s <= last_slot_; ++s) {
            int& reached = reached_[size_t(s)];
            std::fill(cells_.begin() + s * row, cells_.begin() + s * row + (reached + 1), 0.0f);
            reached = -1;
        }
    }
    void drop_oldest_bars(int k) {
        const auto row = std::ptrdiff_t(last_bar_ + 1);
        for (int s = 0; s <= last_slot_; ++s) kavo::drop_oldest_bars(cells_.begin() + s * row, cells_.begin() + (s + 1) * row, k, 0.0f);
    }

private:
    int last_slot_;
    int last_bar_;
    ZeroedTable<float> cells_;
    // Per slot, the highest bar at() may have written since the last clear (-1: none); moving
    // the oldest bars out only lowers what is written.
    std::vector<int> reached_;
};

struct BarOutputCounts {
    std::vector<int16_t> command_files = std::vector<int16_t>(kBarCapacity + 1, 0);
    std::vector<int16_t> sms = std::vector<int16_t>(kBarCapacity + 1, 0);

    void clear() {
        std::fill(command_files.begin(), command_files.end(), int16_t(0));
        std::fill(sms.begin(), sms.end(), int16_t(0));
    }
    void drop_oldest_bars(int k) {
        kavo::drop_oldest_bars(command_files, k);
        kavo::drop_oldest_bars(sms, k);
    }
};

}  // namespace kavo
