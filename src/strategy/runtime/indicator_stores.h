#pragma once
// The result stores that the indicator calculators of one runtime share: the series they fill,
// the direction of the last cross test, and where the extremes of the last range scan lay.
// They are never cleared as a whole: each calculator overwrites only what it computes.

#include "strategy/runtime/period_windows.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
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
    int window = 0;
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

inline constexpr int kBatchLanes = 16;  // lanes of a batch that holds each lane's states
inline constexpr int kBatchSlots = 4;

struct IndicatorStores;

// What one series calculator call writes, worked out together for the views of upcoming bars:
// lane k is the view k rows after lane 0's, with the same count. Entry e of plane k of a lane,
// from `from` to 250 and for the first `planes` planes, is value_of(stores, batch, lane, e, k):
// worked out when read from what the batch holds, which costs less than writing every entry.
struct SeriesBatch {
    int calculator = 0;  // 0: empty
    const PeriodWindows* windows = nullptr;
    int window = 0;
    std::array<int, 4> args{};
    WindowView first_view;
    int lanes = 0;
    int from = 0;
    int planes = 0;
    bool plain_lanes = false;
    float (*value_of)(const IndicatorStores&, const SeriesBatch&, int lane, int e, int k) = nullptr;

    // The states of up to kBatchLanes lanes whose recursions differ entry by entry.
    std::array<std::array<std::array<float, kBatchLanes>, 2>, kSeriesLast + 1> states;

    // Lanes that all become one recursion carried through the rows the run fixed: the slot of
    // those rows, the row of lane 0's entry 0, and the row from which every lane is the carried
    // recursion. Before it, the states of one lane are worked out when first read.
    int rows_slot = -1;
    int row0 = 0;
    int joined = 0;
    mutable int early_lane = -1;
    mutable std::array<std::array<float, 2>, kSeriesLast + 1> early;
};

// What the KD batches of one length read of the rows a run fixed, row by row (row 0 the first
// fixed row): the raw stochastic of the n rows ending there and whether their range is flat,
// and K and D carried through rows carried_from to carried_to, which the batches' lanes join.
struct KdRows {
    int n = 0;  // 0: none
    std::vector<float> rsv;
    std::vector<uint8_t> flat;
    // How many rows before each are broken: a high, low or close, or the raw stochastic of a
    // range that is not flat, that is no finite number.
    std::vector<int32_t> broken_before;
    std::vector<float> k, d;
    int carried_from = -1, carried_to = -1;
};
inline constexpr int kKdRowSlots = 4;

// What the RSI batches read of the same rows: each row's gain and loss on the change plane, the
// rise and fall of its close from the row before, and the rows before each that read no finite
// close or change.
struct RsiRows {
    bool made = false;
    std::vector<double> gain, loss;
    std::vector<float> rise, fall;
    std::vector<int32_t> broken_before;
};

inline constexpr int kTrailSlots = 4;

// What the last per-bar run of a recursive calculator (KD, RSI) read at each position from
// `from` on, and the state its recursion held after each position from `first` on. A later run
// whose recursion reaches one of these states, bit for bit, at the row it was held for, and whose
// inputs from there on read the same, goes on as this one went: the recursion forgets where it
// started. Inputs are compared by value, so that any view, count or change of the bars may follow.
struct RecursionTrail {
    int calculator = 0;  // 0: none
    int window = 0;
    int n = 0;
    const float* newest = nullptr;  // the row position 250 read
    int stride = 0;
    int from = kSeriesLast + 1;
    int first = kSeriesLast + 1;
    // Two of each: a run reads side `side` and writes the other one, which then becomes it.
    int side = 0;
    std::array<std::array<std::array<float, 3>, kSeriesLast>, 2> inputs{};
    std::array<std::array<std::array<float, 3>, kSeriesLast>, 2> states{};
};

struct IndicatorStores {
    using Series = std::array<IndicatorPoint, kSeriesLast + 1>;  // entry i is window position i

    // Entry e (0 to kSeriesLast) as the calculators left it, read where it lies: a reader of a
    // few entries never waits for a served lane to be copied in.
    IndicatorPoint point(int e) const {
        IndicatorPoint p = series_[size_t(e)];
        for (int k = 0; k < kServedPlanes; ++k) {
            const ServedLane& l = served_[size_t(k)];
            if (e >= l.from && e <= kNewestPosition) p.*kPlanes[size_t(k)] = lane_value(l, e, k);
        }
        return p;
    }
    // The whole series, for every writer and a reader of the whole: served lanes are copied in
    // first. The const form copies too; what it answers is the same series either way.
    Series& series() {
        settle();
        return series_;
    }
    const Series& series() const {
        settle();
        return series_;
    }
    // The series now holds lane `lane` of batch `slot` from the batch's `from` on in its planes,
    // as if copied there; the other entries and planes keep what they held.
    void serve_lane(int slot, int lane) {
        const SeriesBatch& b = batches[size_t(slot)];
        for (int k = 0; k < b.planes; ++k) {
            ServedLane& l = served_[size_t(k)];
            // Entries below the new lane's keep the earlier lane's values.
            copy_in(l, k, b.from);
            l = {slot, lane, b.from};
        }
    }
    // Before batch `slot` is worked out again or dropped: the lanes served from it are copied in.
    void settle_slot(int slot) {
        for (int k = 0; k < kServedPlanes; ++k) {
            ServedLane& l = served_[size_t(k)];
            if (l.slot != slot) continue;
            copy_in(l, k, kNewestPosition + 1);
            l = {};
        }
    }
    // Whether a plane of the series is a lane of batch `slot`.
    bool slot_served(int slot) const {
        for (const ServedLane& l : served_)
            if (l.slot == slot) return true;
        return false;
    }

    int16_t cross_direction = 0;  // +1 up, -1 down, 0 when the last cross test found none
    RangeExtremeInfo range_extremes;

    // The call whose output the series holds. Whatever writes the series other than the
    // calculators must call series_changed(), or a repeated call would keep the foreign values.
    CalcMemo series_memo;
    // The last average cross test (it writes no series).
    CalcMemo cross_memo;
    void series_changed() { series_memo = CalcMemo{}; }

    // The rows a run fixed and the batches worked out from them; empty outside such a run. A
    // batch is refilled or dropped, and the rows it reads changed, only after settle_slot or
    // through fix_rows, as the series may still be one of its lanes.
    FixedRows fixed_rows;
    std::vector<SeriesBatch> batches;
    int next_batch = 0;
    // What the batches read of the fixed rows, made when a batch first asks.
    std::array<KdRows, kKdRowSlots> kd_rows{};
    RsiRows rsi_rows;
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
        // Every entry is written when the sums are made: growing them fills nothing first.
        template <class T>
        struct Unfilled : std::allocator<T> {
            template <class U>
            struct rebind {
                using other = Unfilled<U>;
            };
            template <class U>
            void construct(U* p) noexcept {
                ::new (static_cast<void*>(p)) U;
            }
        };
        std::vector<int64_t, Unfilled<int64_t>> units;
        std::vector<int64_t, Unfilled<int64_t>> magnitudes;
    };
    CloseSums close_sums;
    // Per-bar runs of KD and RSI, one slot per calculator, window and length; any slot may be
    // dropped. trail_hits counts the runs that went on from a trail (tests read it).
    std::vector<RecursionTrail> trails = std::vector<RecursionTrail>(size_t(kTrailSlots));
    int next_trail = 0;
    uint64_t trail_hits = 0;
    // Off: every call works out its own bar (the tests compare whole runs both ways).
    bool batching = true;
    // Before a run that will read these rows unchanged: no batch of an earlier run survives.
    // `same_as_kept`: the rows are those of the run that kept its closes' sums, unchanged since,
    // and the sums go on.
    void fix_rows(const FixedRows& rows, bool same_as_kept = false) {
        settle();
        fixed_rows = batching ? rows : FixedRows{};
        batches.assign(size_t(kBatchSlots), SeriesBatch{});
        next_batch = 0;
        fixed_means.fill(FixedMean{});
        drop_close_sums();
        if (same_as_kept && fixed_rows.first && fixed_rows.first == kept_rows_.first && fixed_rows.last == kept_rows_.last &&
            fixed_rows.stride == kept_rows_.stride)
            std::swap(close_sums, kept_sums_);
        kept_rows_ = {};
        drop_row_reads();
    }
    // `keep_sums`: the closes' sums stay aside for the next run over the same rows.
    void release_rows(bool keep_sums = false) {
        settle();
        if (keep_sums) {
            kept_rows_ = fixed_rows;
            std::swap(close_sums, kept_sums_);
        }
        fixed_rows = {};
        for (SeriesBatch& b : batches) b.calculator = 0;
        fixed_means.fill(FixedMean{});
        drop_close_sums();
        drop_row_reads();
    }
    void drop_row_reads() {
        for (KdRows& r : kd_rows) r = KdRows{};
        rsi_rows = RsiRows{};
    }
    void drop_close_sums() {
        close_sums.scale = -1;
        close_sums.units.clear();
        close_sums.magnitudes.clear();
    }

private:
    // A plane of the series that is a batch's lane from entry `from` to 250.
    struct ServedLane {
        int slot = -1;
        int lane = 0;
        int from = kSeriesLast + 1;  // none
    };
    static constexpr int kServedPlanes = 3;
    static constexpr std::array<float IndicatorPoint::*, kServedPlanes> kPlanes{
        &IndicatorPoint::value1, &IndicatorPoint::value2, &IndicatorPoint::value3};
    float lane_value(const ServedLane& l, int e, int k) const {
        const SeriesBatch& b = batches[size_t(l.slot)];
        return b.value_of(*this, b, l.lane, e, k);
    }
    // Copies plane k of lane l into the array below entry `to`.
    void copy_in(const ServedLane& l, int k, int to) const {
        float IndicatorPoint::*plane = kPlanes[size_t(k)];
        for (int e = l.from; e < to; ++e) series_[size_t(e)].*plane = lane_value(l, e, k);
    }
    void settle() const {
        for (int k = 0; k < kServedPlanes; ++k) {
            copy_in(served_[size_t(k)], k, kNewestPosition + 1);
            served_[size_t(k)] = {};
        }
    }
    mutable Series series_{};
    mutable std::array<ServedLane, kServedPlanes> served_{};
    // The sums a released run kept, and the rows they were made from.
    CloseSums kept_sums_;
    FixedRows kept_rows_;
};

}  // namespace kavo
