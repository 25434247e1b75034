#pragma once
// The strategy's open positions: a first-in-first-out list of openings, all on one side, and the
// two copies the bar loop keeps so that every pass over a bar starts from the same book.

#include <array>
#include <cstddef>
#include <cstdint>

namespace kavo {

inline constexpr int kPositionEntriesLast = 100;

// Single-precision fields, in the order the position built-ins number them.
struct PositionEntry {
    float date = 0;       // ROC yyymmdd of the opening bar
    float time = 0;       // hhmm of that bar
    float bar = 0;        // its index in the bar table
    float direction = 0;  // +1 long, -1 short
    float price = 0;
    float quantity = 0;   // contracts still open
};

struct PositionBook {
    int16_t count = 0;
    std::array<PositionEntry, kPositionEntriesLast + 1> entries{};  // 1 to count; 0 unused

    bool empty() const { return count < 1; }
    bool full() const { return count >= kPositionEntriesLast; }
    // The side of the last entry: +1, -1, or 0 for an empty book.
    int side() const { return empty() ? 0 : (entries[std::size_t(count)].direction > 0 ? 1 : -1); }
    // Sum of the quantities of entries 1 to count, in order.
    double total_quantity() const;
    const PositionEntry& entry(int n) const { return entries[std::size_t(n)]; }
    PositionEntry& entry(int n) { return entries[std::size_t(n)]; }
    void clear() { count = 0; }
    // Appends an entry; the caller checks full() first.
    void append(const PositionEntry& e) { entries[std::size_t(++count)] = e; }
    // Takes `quantity` contracts from the first entries on, then drops the used-up entries in
    // front. A quantity below 1 changes nothing; one above the total empties the book.
    void close_first_in(int quantity);
    // Copies count and entries 1 to count, nothing beyond.
    void copy_from(const PositionBook& other);
};

struct PositionSnapshot {
    PositionBook start_of_bar;  // the book as the current bar was first begun
    PositionBook end_of_bar;    // the book at the end of the latest pass over a bar
};

}  // namespace kavo
