#pragma once
// The table start-up builds: the slot hh * 12 + mm / 5 + 1 of a clock time hhmm, 0 for minutes
// 60 to 99, and the last slot for 2400.

#include "marketdata/slot_bars.h"

namespace kavo::testing {

inline const SlotOfMinuteTable& slot_of_minute_table() {
    static const SlotOfMinuteTable table = [] {
        SlotOfMinuteTable t{};
        for (int hhmm = 0; hhmm < 2400; ++hhmm) {
            if (hhmm % 100 < 60) t[size_t(hhmm)] = int16_t(hhmm / 100 * 12 + hhmm % 100 / 5 + 1);
        }
        t[2400] = kLastSlot;
        return t;
    }();
    return table;
}

}  // namespace kavo::testing
