#pragma once
// Values that statements keep per bar: the 51 slots of the single-bar counters and fill prices,
// and how many command files and SMS a bar has sent. As large as the bar table they follow.

#include "marketdata/bar_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace kavo {

inline constexpr int kBarSlotLast = 50;

class BarSlots {
public:
    BarSlots() : cells_(size_t(kBarSlotLast + 1) * (kBarCapacity + 1), 0.0f) {}

    // slot 0 to 50, bar 0 to 16000; the caller checks the bounds.
    float& at(int slot, int bar) { return cells_[size_t(slot) * (kBarCapacity + 1) + size_t(bar)]; }
    float at(int slot, int bar) const { return cells_[size_t(slot) * (kBarCapacity + 1) + size_t(bar)]; }
    static bool in_range(int slot, int bar) { return slot >= 0 && slot <= kBarSlotLast && bar >= 0 && bar <= kBarCapacity; }
    void clear() { std::fill(cells_.begin(), cells_.end(), 0.0f); }

private:
    std::vector<float> cells_;
};

struct BarOutputCounts {
    std::vector<int16_t> command_files = std::vector<int16_t>(kBarCapacity + 1, 0);
    std::vector<int16_t> sms = std::vector<int16_t>(kBarCapacity + 1, 0);

    void clear() {
        std::fill(command_files.begin(), command_files.end(), int16_t(0));
        std::fill(sms.begin(), sms.end(), int16_t(0));
    }
};

}  // namespace kavo
