/*
 * Sums the open quantities of a position book and closes the gap that first-in-first-out closing
 * leaves at its front.
 */
#include "strategy/runtime/position_book.h"

#include <algorithm>

namespace kavo {

double PositionBook::total_quantity() const {
    double total = 0;
    for (int n = 1; n <= count; ++n) total += double(entries[size_t(n)].quantity);
    return total;
}

void PositionBook::drop_empty_front() {
    int first = 1;
    while (first <= count && !(entries[size_t(first)].quantity > 0)) ++first;
    if (first > count) {
        count = 0;
        return;
    }
    if (first == 1) return;
    // With first 3 and count 5, entries 3 to 5 become 1 to 3.
    std::copy(entries.begin() + first, entries.begin() + count + 1, entries.begin() + 1);
    count = int16_t(count - first + 1);
}

}  // namespace kavo
