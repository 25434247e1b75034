#pragma once
// Bars in memory: single-precision rows 1 to count, oldest first; row 0 never holds a bar.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavo {

enum BarColumn : int {
    kBarDate = 0,     // ROC yyymmdd
    kBarOpen = 1,
    kBarHigh = 2,
    kBarLow = 3,
    kBarClose = 4,
    kBarChange = 5,   // close minus the close of the bar before
    kBarTime = 6,     // hhmm at the bar's end
    kBarVolume = 7,
    // Practice trades on the bar (display bars only), each count in a column of its own: a sum
    // of all three in one number would read ten purchases as a sale.
    kBarFlattenMarks = 10,  // flattens
    kBarBuyMarks = 11,      // contracts bought
    kBarSellMarks = 12,     // contracts sold
};

inline constexpr int kBarColumnCount = 13;
inline constexpr int kBarCapacity = 16000;
inline constexpr int kBacktestBarCapacity = 24000;  // the back-tester's tables

// A bar's date or time as a key to find the bar by; -0 is folded into 0, which compares equal to
// it as a number.
inline uint32_t bar_field_key(float v) { return std::bit_cast<uint32_t>(v == 0 ? 0.0f : v); }
inline uint64_t bar_key(float date, float time) { return (uint64_t(bar_field_key(date)) << 32) | bar_field_key(time); }

class BarTable {
public:
    using Row = std::array<float, kBarColumnCount>;

    BarTable() : BarTable(kBarCapacity) {}
    // Rows 0 to `capacity`; the back-test's tables hold more bars than the chart's.
    explicit BarTable(int capacity) : rows_(std::size_t(capacity) + 1, Row{}) {}

    int capacity() const { return int(rows_.size()) - 1; }

    float& operator()(int row, int column) { return rows_[row][column]; }
    float operator()(int row, int column) const { return rows_[row][column]; }
    Row& row(int row) { return rows_[row]; }
    const Row& row(int row) const { return rows_[row]; }

    int16_t count = 0;

private:
    std::vector<Row> rows_;
};

// What is kept per bar follows the bars when the oldest `k` of them leave the table: entry k + 1
// becomes entry 1, and the k entries freed at the end take `empty`. Entry 0 holds no bar.
template <class It, class T>
void drop_oldest_bars(It bar0, It end, int k, const T& empty) {
    if (k <= 0 || end - bar0 <= 1) return;
    const It first = bar0 + 1;
    if (k >= end - first) {
        std::fill(first, end, empty);
        return;
    }
    std::move(first + k, end, first);
    std::fill(end - k, end, empty);
}
template <class T>
void drop_oldest_bars(std::vector<T>& per_bar, int k) {
    drop_oldest_bars(per_bar.begin(), per_bar.end(), k, T{});
}

// (date, row of that date's last five-minute bar) in date order, with a leading (0, 0).
struct DayIndexEntry {
    float date = 0;
    float last_row = 0;
};
using DayIndex = std::vector<DayIndexEntry>;

struct PracticeTrade {
    int16_t row = 0;      // row of base_bars the trade was made on
    float date = 0;
    float time = 0;
    float lots = 0;       // positive bought, negative sold, 0 everything closed
    float price = 0;
};

inline constexpr int kPracticeTradeCapacity = 2000;

}  // namespace kavo
