#pragma once
// The strategy's open positions: a first-in-first-out list of openings, all on one side, and the
// two copies the bar loop keeps so that every pass over a bar starts from the same book.

#include "common/result.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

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
    // front. A quantity below 1 takes nothing; one above the total empties the book. `taken` hears
    // of every entry touched, with the contracts taken from it (0 for an entry that held none),
    // before the entry changes; its first failure stops the walk and is passed on.
    template <class Taken>
    Status close_first_in(int quantity, Taken&& taken);
    void close_first_in(int quantity) {
        (void)close_first_in(quantity, [](const PositionEntry&, float) { return Status{}; });
    }
    // Every entry in order, with all its contracts, then an empty book.
    template <class Taken>
    Status close_all(Taken&& taken);
    // Copies count and entries 1 to count, nothing beyond. In line: a run copies books on
    // every bar, and they are mostly empty.
    void copy_from(const PositionBook& other) {
        count = other.count;
        if (other.count > 0) std::copy(other.entries.begin() + 1, other.entries.begin() + other.count + 1, entries.begin() + 1);
    }
    // The oldest k bars left the bar table: the opening bars' indexes follow; the bars before
    // the table's first come out as 0 and below, so that bars since an opening stay true.
    void drop_oldest_bars(int k) {
        for (int n = 1; n <= count; ++n) entries[std::size_t(n)].bar -= float(k);
    }

private:
    // The first entry that still holds contracts becomes entry 1, the later ones follow it.
    void drop_empty_front();
};

template <class Taken>
Status PositionBook::close_first_in(int quantity, Taken&& taken) {
    double remaining = quantity;
    for (int n = 1; n <= count && remaining >= 1; ++n) {
        PositionEntry& e = entries[std::size_t(n)];
        const bool part = double(e.quantity) >= remaining;
        const float take = part ? float(remaining) : e.quantity;
        if (Status heard = taken(std::as_const(e), take); !heard) return heard;
        if (part) {
            e.quantity = float(double(e.quantity) - remaining);
            remaining = 0;
        } else {
            remaining -= double(e.quantity);
            e.quantity = 0;
        }
    }
    drop_empty_front();
    return {};
}

template <class Taken>
Status PositionBook::close_all(Taken&& taken) {
    for (int n = 1; n <= count; ++n) {
        PositionEntry& e = entries[std::size_t(n)];
        if (Status heard = taken(std::as_const(e), e.quantity); !heard) return heard;
        e.quantity = 0;
    }
    count = 0;
    return {};
}

struct PositionSnapshot {
    PositionBook start_of_bar;  // the book as the current bar was first begun
    PositionBook end_of_bar;    // the book at the end of the latest pass over a bar
};

}  // namespace kavo
