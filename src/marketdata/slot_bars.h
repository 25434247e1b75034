#pragma once
// Today's five-minute bars as the quote intake builds them, one row per five-minute slot of the
// day: row s is slot s (1 to 288) of slot_of_minute, row 0 the row before slot 1.

#include "marketdata/bar_table.h"

#include <array>
#include <cstdint>

namespace kavo {

enum SlotColumn : int {
    kSlotTime = 0,       // hhmm at the bar's end
    kSlotOpen = 1,
    kSlotHigh = 2,
    kSlotLow = 3,
    kSlotClose = 4,
    kSlotChange = 5,
    kSlotVolume = 6,     // contracts traded in the bar
    kSlotDayVolume = 7,  // cumulative volume of the day at the last quote
};

inline constexpr int kSlotColumnCount = 8;
inline constexpr int kSlotRowCount = 301;  // rows 0 to 300
inline constexpr int kLastSlot = 288;

// The slot 1 to 288 of a clock time hhmm, 0 for minutes 60 to 99; as start-up builds it.
using SlotOfMinuteTable = std::array<int16_t, 2401>;

class SlotBarTable {
public:
    using Row = std::array<float, kSlotColumnCount>;

    float& operator()(int row, int column) { return rows_[row][column]; }
    float operator()(int row, int column) const { return rows_[row][column]; }
    const Row& row(int row) const { return rows_[row]; }

    int16_t current_slot = 1;

private:
    std::array<Row, kSlotRowCount> rows_{};
};

// Seeds the slot rows from the five-minute bars of `today` (ROC yyymmdd): each such bar fills the
// row its quotes would have gone to (the slot of its end time minus one). The other rows of slots
// 0 to 288 hold 0 but for their close, which carries the close before them (the day before's last
// close ahead of today's first bar), since the intake reads it as the reference of a new slot's
// change. current_slot becomes the row of today's newest bar, or 1 without one.
void seed_slot_bars(SlotBarTable& slot_bars, const BarTable& bars, const SlotOfMinuteTable& slot_of_minute, int today);

}  // namespace kavo
