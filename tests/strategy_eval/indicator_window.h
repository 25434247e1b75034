#pragma once
// Hand-made bars for the indicator calculators: a 5-minute window (number 4) whose bars are given
// oldest first and end at position 250.

#include "strategy/eval/indicators.h"
#include "strategy/runtime/period_windows.h"
#include "window_numbers.h"

#include <array>
#include <cstring>
#include <vector>

namespace kavo::testing {

struct Bar {
    float close = 0;
    float high = 0;
    float low = 0;
    float volume = 0;
    float change = 0;
    float open = 0;
    float date = 0;  // ROC yyymmdd
    float time = 0;  // hhmm
};

inline Bar hlc(float high, float low, float close) { return Bar{close, high, low, 0, 0}; }

// One bar of a day, week or month window: its 26 planes, 0 date, 1 open, 2 high, 3 low, 4 close,
// 5 volume and the day figures after them.
using LongBar = std::array<float, kLongPlanes>;

class TestWindows {
public:
    // Bars with high = low = close.
    explicit TestWindows(const std::vector<float>& closes = {}) {
        for (float c : closes) add({c, c, c, 0, 0});
        attach();
    }
    explicit TestWindows(const std::vector<Bar>& bars) {
        for (const Bar& b : bars) add(b);
        attach();
    }
    // A view of only the newest `count` bars: the older ones are there but must read 0.
    TestWindows(const std::vector<Bar>& bars, int count) {
        for (const Bar& b : bars) add(b);
        attach(count);
    }
    void add(const Bar& b) {
        std::array<float, kMinutePlanes> row{};
        row[2] = b.high;
        row[3] = b.low;
        row[4] = b.close;
        row[5] = b.change;
        row[7] = b.volume;
        row[1] = b.open;
        row[0] = b.date;
        row[6] = b.time;
        windows.minute_bars[0].push_back(row);
    }
    void attach() { attach(int(windows.minute_bars[0].size())); }
    void attach(int count) { windows.minute[0] = WindowView::of_rows(windows.minute_bars[0], count); }

    // A long window (0 day, 1 week, 2 month) of the given bars, oldest first, all of them held.
    void set_long(LongWindow which, const std::vector<LongBar>& bars) { set_long(which, bars, int(bars.size())); }
    void set_long(LongWindow which, const std::vector<LongBar>& bars, int count) {
        auto& rows = windows.long_bars[size_t(which)];
        rows = bars;
        windows.long_windows[size_t(which)] = WindowView::of_rows(rows, count);
    }

    PeriodWindows windows;
    IndicatorStores stores;

    // Every series field set to a mark, to see what a calculator leaves alone.
    void mark_series(float mark) {
        for (IndicatorPoint& p : stores.series()) p = {mark, mark, mark, mark};
        stores.series_changed();
    }
    const IndicatorPoint& at(int entry) const { return stores.series()[size_t(entry)]; }
};

// What mark_series writes in the indicator tests.
inline constexpr float kMark = 7;

// Bit for bit, so that a calculator that writes the same values again shows no change.
inline bool same_series(const IndicatorStores& a, const IndicatorStores& b) {
    return std::memcmp(a.series().data(), b.series().data(), sizeof(IndicatorStores::Series)) == 0;
}

// Long-window bars with high = low = close, oldest first, dated 1130001 on: bar k of the
// vector (from 1) is dated 1130000 + k, so a full window's position p is dated 1130000 + p.
inline std::vector<LongBar> dated_long_bars(const std::vector<float>& closes) {
    std::vector<LongBar> bars;
    for (float c : closes) {
        LongBar b{};
        b[0] = float(1130000 + int(bars.size()) + 1);
        b[2] = b[3] = b[4] = c;
        bars.push_back(b);
    }
    return bars;
}

// `count` bars, all closes `base` except the given newest ones (oldest of them first).
inline std::vector<float> flat_then(int count, float base, const std::vector<float>& newest) {
    std::vector<float> closes(size_t(count - int(newest.size())), base);
    closes.insert(closes.end(), newest.begin(), newest.end());
    return closes;
}

}  // namespace kavo::testing
