#pragma once
// The result stores that the indicator calculators of one runtime share: the series they fill,
// the direction of the last cross test, and where the extremes of the last range scan lay.
// They are never cleared as a whole: each calculator overwrites only what it computes.

#include "strategy/runtime/period_windows.h"

#include <QString>
#include <array>
#include <cstdint>

namespace kavo {

inline constexpr int kSeriesLast = 251;

struct IndicatorPoint {
    float value1 = 0;
    float value2 = 0;
    float value3 = 0;
    float value4 = 0;
};

// Dates are the text of a long window's date number; "0" when none applies.
struct RangeExtremeInfo {
    QString extreme_date;
    QString second_extreme_date;
    float second_extreme_value = 0;
    QString level_max_date;
    QString level_min_date;
    float range_max_volume = 0;
    float range_min_volume = 0;
    float range_max_daytrade = 0;
    float max_bars_ago = 0;
    float min_bars_ago = 0;
    float extreme_bars_ago = 0;
};

// One calculator call and the windows it read. A call with the same key may reuse what that
// call produced: the generation (never 0 here) changes whenever the view or its bars do.
struct CalcMemo {
    int calculator = 0;  // 0: nothing to reuse
    const PeriodWindows* windows = nullptr;
    uint32_t generation = 0;
    int code = 0;
    WindowView view;  // compared byte for byte: pointer, stride and count
    std::array<int, 4> args{};
    bool answer = false;  // what a cross test answered, and its direction
    int16_t direction = 0;
};

struct IndicatorStores {
    std::array<IndicatorPoint, kSeriesLast + 1> indicator_series{};  // entry i is window position i
    int16_t cross_direction = 0;  // +1 up, -1 down, 0 when the last cross test found none
    RangeExtremeInfo range_extremes;

    // The call whose output indicator_series holds. Whatever writes the series other than the
    // calculators must call series_changed(), or a repeated call would keep the foreign values.
    CalcMemo series_memo;
    // The last average cross test (it writes no series).
    CalcMemo cross_memo;
    void series_changed() { series_memo = CalcMemo{}; }
};

}  // namespace kavo
