#pragma once
// The bars the value functions see for the bar under evaluation: per bar period the last 251
// bars at positions 0 to 250, position 250 being the bar that holds the bar under evaluation.
// A window is a view into bars kept elsewhere (a bar table, or the period bars the runtime
// keeps), rebuilt as the run moves on; no bar is copied for it.

#include "marketdata/bar_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavo {

inline constexpr int kNewestPosition = 250;
inline constexpr int kMinuteSlots = 10;     // D to M: 5, 10, 15, 20, 30, 60, 90, 120, 150, 300 minutes
inline constexpr int kMinutePlanes = 8;     // date, open, high, low, close, change, time, volume
inline constexpr int kLongPlanes = 26;      // date, open, high, low, close, volume, figures 6 to 25
inline constexpr int kLongWindows = 3;

enum class LongWindow { Day = 0, Week = 1, Month = 2 };

class WindowView {
public:
    WindowView() = default;
    // `newest` holds the planes of the bar at position 250; the bar k positions earlier lies k
    // rows of `stride` floats before it. Positions 251 - count to 250 are filled (count <= 250).
    WindowView(const float* newest, int stride, int count) : newest_(newest), stride_(stride), count_(count) {}

    // The newest `count` rows of a bar table ending at `newest_row`.
    static WindowView of_bar_table(const BarTable& table, int newest_row, int count) {
        return WindowView(table.row(newest_row).data(), kBarColumnCount, count);
    }
    // The newest `count` of rows kept oldest first.
    template <std::size_t Planes>
    static WindowView of_rows(const std::vector<std::array<float, Planes>>& rows, int count) {
        if (rows.empty() || count <= 0) return {};
        return WindowView(rows.back().data(), int(Planes), count);
    }

    int count() const { return count_; }
    // Where the view lies, for the calculators that work out the views of upcoming bars.
    const float* newest() const { return newest_; }
    int stride() const { return stride_; }
    // The plane at a position 0 to 250; positions before the first filled one read 0.
    float at(int position, int plane) const {
        const int back = kNewestPosition - position;
        return back < count_ ? newest_[-back * stride_ + plane] : 0.0f;
    }

    // The same bars seen the same way; the window builder uses it to tell whether a view moved.
    friend bool operator==(const WindowView&, const WindowView&) = default;

private:
    const float* newest_ = nullptr;
    int stride_ = 0;
    int count_ = 0;
};

struct PeriodWindows {
    std::array<WindowView, kMinuteSlots> minute;
    // Day, week and month. Nothing in the system fills them yet, so they read 0.
    std::array<WindowView, kLongWindows> long_windows;

    // Period bars the runtime keeps for the views, oldest first; a view into them must be set
    // again after they change.
    std::array<std::vector<std::array<float, kMinutePlanes>>, kMinuteSlots> minute_bars;
    std::array<std::vector<std::array<float, kLongPlanes>>, kLongWindows> long_bars;

    // Bumped by the window builder whenever it changes a view or the bars behind one, so that a
    // result computed from the same windows can be reused. 0: views set by hand, never reused.
    uint32_t generation = 0;

    const WindowView& long_window(LongWindow w) const { return long_windows[int(w)]; }
};

}  // namespace kavo
