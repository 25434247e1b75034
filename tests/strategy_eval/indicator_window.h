#pragma once
// Hand-made bars for the indicator calculators: a 5-minute window (code 4) whose bars are given
// oldest first and end at position 250.

#include "strategy/eval/indicators.h"
#include "strategy/runtime/period_windows.h"

#include <array>
#include <vector>

namespace kavo::testing {

inline constexpr int kFiveMinutes = 4;

struct Bar {
    float close = 0;
    float high = 0;
    float low = 0;
    float volume = 0;
    float change = 0;
};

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
        windows.minute_bars[0].push_back(row);
    }
    void attach() { attach(int(windows.minute_bars[0].size())); }
    void attach(int count) { windows.minute[0] = WindowView::of_rows(windows.minute_bars[0], count); }

    PeriodWindows windows;
    IndicatorStores stores;

    // Every series field set to a mark, to see what a calculator leaves alone.
    void mark_series(float mark) {
        for (IndicatorPoint& p : stores.indicator_series) p = {mark, mark, mark, mark};
        stores.series_changed();
    }
    const IndicatorPoint& at(int entry) const { return stores.indicator_series[size_t(entry)]; }
};

// `count` bars, all closes `base` except the given newest ones (oldest of them first).
inline std::vector<float> flat_then(int count, float base, const std::vector<float>& newest) {
    std::vector<float> closes(size_t(count - int(newest.size())), base);
    closes.insert(closes.end(), newest.begin(), newest.end());
    return closes;
}

}  // namespace kavo::testing
