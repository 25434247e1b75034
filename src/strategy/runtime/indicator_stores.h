#pragma once
// The result stores that the indicator calculators of one runtime share: the series they fill,
// the direction of the last cross test, and where the extremes of the last range scan lay.
// They are never cleared as a whole: each calculator overwrites only what it computes.

#include "strategy/runtime/period_windows.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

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

// Rows of `stride` floats from `first` to `last` that stay as they are until the run ends (a
// fresh run or a back-test over stored bars), so that the views of upcoming bars into them are
// known ahead.
struct FixedRows {
    const float* first = nullptr;
    const float* last = nullptr;
    int stride = 0;
};

inline constexpr int kBatchLanes = 8;
inline constexpr int kBatchSlots = 4;

// What one series calculator call writes, worked out together for the views of up to
// kBatchLanes upcoming bars: lane k is the view k rows after lane 0's, with the same count.
// Entries `from` to 250 of the first `planes` values, held lane by lane side by side.
struct SeriesBatch {
    int calculator = 0;  // 0: empty
    const PeriodWindows* windows = nullptr;
    int code = 0;
    std::array<int, 4> args{};
    WindowView first_view;
    int lanes = 0;
    int from = 0;
    int planes = 0;
    bool plain_lanes = false;
    std::array<std::array<std::array<float, kBatchLanes>, 3>, kSeriesLast + 1> values;

    // What the calculator worked out per row for these lanes (rows_known rows from rows_first),
    // kept for the next batch of the same call, whose rows mostly overlap.
    static constexpr int kRows = kSeriesLast + kBatchLanes;
    const float* rows_first = nullptr;
    int rows_known = 0;
    std::array<std::array<float, kRows>, 7> row_floats{};
    int trail_from = 0, trail_to = 0;  // rows holding the state of a recursion after them
    std::array<int32_t, kRows> row_mask{};
    std::array<std::array<double, kRows>, 2> row_doubles{};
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

    // The rows a run fixed and the batches worked out from them; empty outside such a run.
    FixedRows fixed_rows;
    std::vector<SeriesBatch> batches;
    int next_batch = 0;
    // Batches use the machine's wider vector unit where it has one; tests run the plain form too.
    bool plain_batch_lanes = false;
    // Simple means of fixed rows, known by the address of the newest row summed and the length:
    // the same rows summed in the same order give the same mean wherever it is asked.
    struct FixedMean {
        const float* newest = nullptr;
        int n = 0;
        float mean = 0;
    };
    static constexpr size_t kFixedMeans = 32;
    std::array<FixedMean, kFixedMeans> fixed_means{};
    // The closes of the fixed rows summed from the first row: entry i holds rows 0 to i - 1, in
    // units of 2^-scale, and their magnitudes (a close that is no whole number of units counts
    // as too large for any exact sum). Made at the first mean that asks; scale -1 until then.
    struct CloseSums {
        int scale = -1;
        double unit = 1;  // 2^-scale
        // A row's byte offset from the first row is 2^row_shift times an odd number; times the
        // inverse of that odd number modulo 2^64 it gives the row, beyond the rows if it is none.
        int row_shift = 0;
        uint64_t row_inverse = 1;
        std::vector<int64_t> units;
        std::vector<int64_t> magnitudes;
    };
    CloseSums close_sums;
    // Off: every call works out its own bar (the tests compare whole runs both ways).
    bool batching = true;
    // Before a run that will read these rows unchanged: no batch of an earlier run survives.
    void fix_rows(const FixedRows& rows) {
        fixed_rows = batching ? rows : FixedRows{};
        batches.assign(size_t(kBatchSlots), SeriesBatch{});
        next_batch = 0;
        fixed_means.fill(FixedMean{});
        drop_close_sums();
    }
    void release_rows() {
        fixed_rows = {};
        for (SeriesBatch& b : batches) b.calculator = 0;
        fixed_means.fill(FixedMean{});
        drop_close_sums();
    }
    void drop_close_sums() {
        close_sums.scale = -1;
        close_sums.units.clear();
        close_sums.magnitudes.clear();
    }
};

}  // namespace kavo
