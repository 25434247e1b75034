/*
 * Rebuilds today's slot rows from stored bars, in one backward pass that places the bars and finds
 * the previous close, then a forward pass that carries closes into the empty rows.
 */
#include "marketdata/slot_bars.h"

#include "common/basic_number.h"

namespace kavo {

void seed_slot_bars(SlotBarTable& slot_bars, const BarTable& bars, const SlotOfMinuteTable& slot_of_minute, int today) {
    for (int s = 0; s <= kLastSlot; ++s) {
        for (int c = 0; c < kSlotColumnCount; ++c) slot_bars(s, c) = 0;
    }
    std::array<bool, kLastSlot + 1> filled{};
    int newest_row = -1;
    float close_before_today = 0;
    bool found_before = false;
    // Running from the newest row back, the first bar of an earlier date met is the latest one
    // before today, and the first bar placed gives the newest slot.
    for (int i = bars.count; i >= 1; --i) {
        const float date = bars(i, kBarDate);
        // Seven-digit dates stay below 16777216, so a float holds them exactly and the comparison
        // is reliable.
        if (date != float(today)) {
            if (!found_before && date < float(today)) {
                close_before_today = bars(i, kBarClose);
                found_before = true;
            }
            continue;
        }
        const std::optional<int16_t> time = to_int16(bars(i, kBarTime));
        // A time without a slot has no row to go to.
        if (!time || *time < 0 || *time > 2400 || slot_of_minute[*time] < 1) continue;
        const int s = slot_of_minute[*time] - 1;
        slot_bars(s, kSlotTime) = bars(i, kBarTime);
        slot_bars(s, kSlotOpen) = bars(i, kBarOpen);
        slot_bars(s, kSlotHigh) = bars(i, kBarHigh);
        slot_bars(s, kSlotLow) = bars(i, kBarLow);
        slot_bars(s, kSlotClose) = bars(i, kBarClose);
        slot_bars(s, kSlotChange) = bars(i, kBarChange);
        slot_bars(s, kSlotVolume) = bars(i, kBarVolume);
        filled[s] = true;
        if (newest_row < 0) newest_row = s;
    }
    float close = close_before_today;
    for (int s = 0; s <= kLastSlot; ++s) {
        if (filled[s]) close = slot_bars(s, kSlotClose);
        else slot_bars(s, kSlotClose) = close;
    }
    // Row 0 lies before the first slot, so a newest bar there also gives 1.
    slot_bars.current_slot = int16_t(newest_row >= 1 ? newest_row : 1);
}

}  // namespace kavo
