#include "strategy/eval/indicators.h"

#include "strategy/eval/batch_lanes.h"
#include "strategy/eval/calc_frame.h"
#include "strategy/eval/exact_means.h"

#include "common/basic_number.h"
#include "strategy/runtime/run_error.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace kavo {

namespace {

using namespace calc;

// ---- window extremes ----------------------------------------------------------------------

// Sliding extremes of n positions, identical in value to the scan from 0 (highs) and 999999
// (lows) with strict comparisons: only the values reach the result, never their positions.
// Kept for windows with a NaN, where the block extremes of KD would answer differently.
class SlidingExtreme {
public:
    explicit SlidingExtreme(bool max) : max_(max) {}
    void push(int position, float v) {
        while (size_ > 0 && (max_ ? values_[back()] <= v : values_[back()] >= v)) --size_;
        const int slot = (head_ + size_) & kMask;
        positions_[size_t(slot)] = int16_t(position);
        values_[size_t(slot)] = v;
        ++size_;
    }
    void drop_before(int position) {
        while (size_ > 0 && positions_[size_t(head_)] < position) {
            head_ = (head_ + 1) & kMask;
            --size_;
        }
    }
    float value() const { return values_[size_t(head_)]; }
    void clear() { head_ = size_ = 0; }

private:
    static constexpr int kSlots = 256;  // at least 251 live positions; a power of two to wrap cheaply
    static constexpr int kMask = kSlots - 1;
    size_t back() const { return size_t((head_ + size_ - 1) & kMask); }
    bool max_;
    int head_ = 0;
    int size_ = 0;
    // Each slot is written before it is read.
    std::array<int16_t, kSlots> positions_;
    std::array<float, kSlots> values_;
};

// SlidingExtreme over the same positions, for windows with a NaN.
class ScanExtremes {
public:
    ScanExtremes(const WindowView& v, int from, int first, int n) : v_(v), n_(n) { restart(from, first); }
    // As if made anew for positions from `from`, the next one asked `first`.
    void restart(int from, int first) {
        highs_.clear();
        lows_.clear();
        for (int p = from; p < first; ++p) {
            highs_.push(p, v_.at(p, kHigh));
            lows_.push(p, v_.at(p, kLow));
        }
    }
    [[gnu::always_inline]] void at(int i, float& high, float& low) {
        highs_.push(i, v_.at(i, kHigh));
        lows_.push(i, v_.at(i, kLow));
        highs_.drop_before(i - n_ + 1);
        lows_.drop_before(i - n_ + 1);
        high = highs_.value();
        low = lows_.value();
    }

private:
    const WindowView& v_;
    int n_;
    SlidingExtreme highs_{true}, lows_{false};
};

// ---- crosses and levels over the series ---------------------------------------------------

// The cross of two lines of the series at entry b; `no_value` excludes the line's sentinel.
template <class First, class Second, class Valid>
Result<bool> series_cross(IndicatorStores& s, int b, First first, Second second, Valid valid) {
    if (!entry_ok(b) || b < 1) return entry_error(b);
    const IndicatorPoint now = s.point(b);
    const IndicatorPoint prev = s.point(b - 1);
    s.cross_direction = 0;
    if (first(prev) >= second(prev) && first(now) < second(now) && valid(now)) {
        s.cross_direction = -1;
        return true;
    }
    if (first(prev) <= second(prev) && first(now) > second(now) && valid(now)) {
        s.cross_direction = 1;
        return true;
    }
    return false;
}

template <class First, class Second, class Valid>
Result<int16_t> series_state(const IndicatorStores& s, int b, First first, Second second, Valid valid) {
    if (!entry_ok(b)) return entry_error(b);
    const IndicatorPoint now = s.point(b);
    if (!valid(now)) return int16_t(0);
    if (first(now) > second(now)) return int16_t(1);
    if (first(now) < second(now)) return int16_t(-1);
    return int16_t(0);
}

// Level of entry j's first value within both values of entries j - N + 1 to j.
Result<float> series_level(const WindowView& v, IndicatorStores& s, int window, int m, int N, float sentinel) {
    RangeExtremeInfo& info = s.range_extremes;
    info.level_max_date = QStringLiteral("0");
    info.level_min_date = QStringLiteral("0");
    const int j = kNewestPosition - m;
    if (!entry_ok(j)) return entry_error(j);
    const float now = s.point(j).value1;
    if (now == sentinel) return -1.0f;
    KAVO_SUM16(first, long(j) - N + 1);
    if (first < 0) return entry_error(first);
    const bool dated = window <= 3;
    float high = -9999, low = 9999;
    int high_at = -1, low_at = -1;
    for (int e = first; e <= j; ++e) {
        const IndicatorPoint p = s.point(e);
        for (float x : {p.value1, p.value2}) {
            if (x > high) high = x, high_at = e;
            if (x < low) low = x, low_at = e;
        }
    }
    if (dated && high_at >= 0) info.level_max_date = single_text(v.at(std::min(high_at, kNewestPosition), kDate));
    if (dated && low_at >= 0) info.level_min_date = single_text(v.at(std::min(low_at, kNewestPosition), kDate));
    if (high == low) return -1.0f;
    return to_single((double(now) - low) / (double(high) - low) * 100.0);
}

// ---- series of upcoming bars ---------------------------------------------------------------

std::uintptr_t address(const float* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Serves a series call from a batch worked out at an earlier bar, or works one out from this
// call's view on: `fill(batch, lanes)` fills up to `lanes` lanes (at most `max_lanes`) and
// answers how many, 0 when the call must take the per-bar path. A lane is served only to a view
// equal to the one it was worked out for, inside rows the run keeps unchanged. True when the
// series holds the output.
template <class Fill>
bool batched_series(IndicatorStores& s, const CalcMemo& key, const WindowView& v, int max_lanes, Fill fill) {
    const FixedRows& rows = s.fixed_rows;
    if (key.calculator == 0 || rows.stride == 0 || v.stride() != rows.stride || s.batches.empty()) return false;
    const std::uintptr_t row_bytes = std::uintptr_t(rows.stride) * sizeof(float);
    const std::uintptr_t at = address(v.newest());
    int slot = -1;
    for (int i = 0; i < int(s.batches.size()); ++i) {
        SeriesBatch& b = s.batches[size_t(i)];
        if (b.calculator != key.calculator || b.windows != key.windows || b.window != key.window || !same_args(b.args, key.args))
            continue;
        slot = i;
        const std::uintptr_t start = address(b.first_view.newest());
        if (at < start || (at - start) % row_bytes != 0 || (at - start) / row_bytes >= std::uintptr_t(b.lanes)) continue;
        const int lane = int((at - start) / row_bytes);
        if (!(WindowView(b.first_view.newest() + std::ptrdiff_t(lane) * rows.stride, rows.stride, b.first_view.count()) == v))
            continue;
        s.serve_lane(i, lane);
        return true;
    }
    const std::uintptr_t first = address(rows.first), last = address(rows.last);
    if (at < first || at > last || (at - first) % row_bytes != 0) return false;
    const int lanes = int(std::min<std::uintptr_t>(std::uintptr_t(max_lanes), (last - at) / row_bytes + 1));
    // The same call's spent batch makes room, else the oldest one; a slot that a plane of the
    // series is a lane of would have to be copied in first.
    const int slot_count = int(s.batches.size());
    if (slot < 0 || s.slot_served(slot)) {
        slot = s.next_batch;
        for (int k = 0; k < slot_count; ++k) {
            const int c = (s.next_batch + k) % slot_count;
            if (!s.slot_served(c)) {
                slot = c;
                break;
            }
        }
        s.next_batch = (slot + 1) % slot_count;
    }
    s.settle_slot(slot);
    SeriesBatch& b = s.batches[size_t(slot)];
    b.calculator = 0;
    b.plain_lanes = s.plain_batch_lanes;
    const int filled = fill(b, lanes);
    if (filled == 0) return false;
    b.calculator = key.calculator;
    b.windows = key.windows;
    b.window = key.window;
    b.args = key.args;
    b.first_view = v;
    b.lanes = filled;
    s.serve_lane(slot, 0);
    return true;
}

// The fixed row a view's newest row lies at, row 0 the first; the view lies in the fixed rows.
int fixed_row(const FixedRows& rows, const float* newest) {
    return int((address(newest) - address(rows.first)) / (std::uintptr_t(rows.stride) * sizeof(float)));
}
int fixed_row_count(const FixedRows& rows) { return fixed_row(rows, rows.last) + 1; }
// Reads plane `plane` of fixed row q.
float fixed_at(const FixedRows& rows, int q, int plane) { return rows.first[std::ptrdiff_t(q) * rows.stride + plane]; }

// The most lanes of a batch in `lanes`, fewer where a row from `oldest` on that one of them
// reads is broken (`broken_before` counts the broken rows before each); 0 when even lane 0's is.
int unbroken_lanes(const std::vector<int32_t>& broken_before, int oldest, int newest, int lanes) {
    const int32_t before = broken_before[size_t(oldest)];
    if (broken_before[size_t(newest + 1)] != before) return 0;
    while (lanes > 1 && broken_before[size_t(newest + lanes)] != before) --lanes;
    return lanes;
}

bool line_valued(const IndicatorPoint& p) { return p.value1 != 100; }

// ---- trails of per-bar recursions ---------------------------------------------------------

using Trail = RecursionTrail;
using TrailState = std::array<float, 3>;
constexpr int kNoShift = std::numeric_limits<int>::min();

// The slot of the call's calculator, window and length, else the oldest one, emptied.
Trail& trail_slot(IndicatorStores& s, int calculator, int window, int n) {
    for (Trail& t : s.trails)
        if (t.calculator == calculator && t.window == window && t.n == n) return t;
    Trail& t = s.trails[size_t(s.next_trail)];
    s.next_trail = (s.next_trail + 1) % int(s.trails.size());
    t.calculator = 0;
    return t;
}

// How many rows later than the trail's the view's position 250 lies (negative: earlier), or
// kNoShift when the view is no whole number of rows away in the same stride.
int trail_shift(const Trail& t, const WindowView& v) {
    if (t.calculator == 0 || t.stride != v.stride() || v.stride() <= 0) return kNoShift;
    const std::intptr_t bytes = std::intptr_t(address(v.newest())) - std::intptr_t(address(t.newest));
    const std::intptr_t row = std::intptr_t(v.stride()) * std::intptr_t(sizeof(float));
    if (bytes % row != 0 || bytes / row > kNewestPosition || bytes / row < -kNewestPosition) return kNoShift;
    return int(bytes / row);
}

bool same_bits(const TrailState& a, const TrailState& b) { return std::memcmp(a.data(), b.data(), sizeof a) == 0; }
bool valued(const TrailState& a) { return a[0] == a[0] && a[1] == a[1] && a[2] == a[2]; }

// How far a run has compared its inputs with the trail's: positions `from` to `to` read the
// same, position `bad` (when it is not below the positions asked) does not.
struct TrailCheck {
    int from = 0, to = -1, bad = -1;
};

// Where the trail can take over a run whose state after position i is `state`: the last
// position e > i up to which the trail holds the states (position e + shift) and the inputs
// at positions `reach` to e read, plane by plane, as the trail's did; i when there is none.
template <class Inputs>
int trail_reach(const Trail& t, int shift, int i, int reach, const TrailState& state, Inputs inputs, TrailCheck& c) {
    const int at = i + shift;
    const auto& states = t.states[size_t(t.side)];
    if (at < t.first || at >= kNewestPosition || !valued(state) || !same_bits(state, states[size_t(at)])) return i;
    const int last = kNewestPosition - std::max(shift, 0);
    if (c.bad >= reach && c.bad <= last) return std::max(i, c.bad - 1);
    const auto& read = t.inputs[size_t(t.side)];
    if (c.to < reach) c.from = reach, c.to = reach - 1;
    int q = c.to + 1;
    // The positions the trail read rise with q: only the first can lie before them.
    if (q <= last && q + shift < t.from) {
        c.bad = q;
        return std::max(i, q - 1);
    }
    for (; q <= last && same_bits(inputs(q), read[size_t(q + shift)]); ++q) {}
    c.to = q - 1;
    if (q > last) return last;
    c.bad = q;
    return std::max(i, q - 1);
}

// The states the run writes, on the side of the trail it does not read.
std::array<TrailState, kPositions>& trail_states(Trail& t) { return t.states[size_t(1 - t.side)]; }

// States j from i + 1 to e are the trail's at j + shift.
void take_trail(Trail& t, int shift, int i, int e) {
    std::memcpy(&trail_states(t)[size_t(i + 1)], &t.states[size_t(t.side)][size_t(i + 1 + shift)],
                sizeof(TrailState) * size_t(e - i));
}

// Makes what the run read (the inputs that `c` found the same are moved, not read again) and
// the states it wrote the trail for the next run of the call.
template <class Inputs>
void keep_trail(Trail& t, int calculator, int window, int n, const WindowView& v, int from, int first, int shift,
                const TrailCheck& c, Inputs inputs) {
    auto& write = t.inputs[size_t(1 - t.side)];
    const auto& read = t.inputs[size_t(t.side)];
    const bool moved = t.calculator != 0 && shift != kNoShift && c.from <= c.to;
    const int lo = moved ? std::max(c.from, from) : kPositions, hi = moved ? c.to : kPositions - 1;
    for (int q = from; q < lo; ++q) write[size_t(q)] = inputs(q);
    if (lo <= hi) std::memcpy(&write[size_t(lo)], &read[size_t(lo + shift)], sizeof(TrailState) * size_t(hi - lo + 1));
    for (int q = std::max(from, hi + 1); q <= kNewestPosition; ++q) write[size_t(q)] = inputs(q);
    t.calculator = calculator;
    t.window = window;
    t.n = n;
    t.newest = v.newest();
    t.stride = v.stride();
    t.from = from;
    t.first = first;
    t.side = 1 - t.side;
}

}  // namespace

Result<const WindowView*> indicator_window(const PeriodWindows& windows, int window) {
    const WindowView* v = window_of(windows, window);
    if (!v) return window_error(window);
    return v;
}

// ---- moving averages -------------------------------------------------------------------------

namespace {

float simple_mean(const WindowView& v, int lo, int hi, int n) {
    float sum = 0;
    for (int p = lo; p <= hi; ++p) sum += v.at(p, kClose);
    return single(double(sum) / n);
}

// A single sum of closes rounds at no step when every close is a whole number of units 2^-scale
// and their magnitudes add up to less than 2^24 units: each partial sum is then a whole number of
// units below 2^24, which a single holds. Such a sum is the same in any order, so over the fixed
// rows it is the difference of two prefix sums.
constexpr double kExactUnits = double(kExactCloseUnits);
constexpr int kFinestCloseScale = 16;

}  // namespace

// One scale serves every row: the finest one a close needs, up to kFinestCloseScale. A row that
// is no whole number of its units, or alone reaches 2^24 of them, holds back every sum over it.
void make_close_sums(IndicatorStores& s) {
    const FixedRows& rows = s.fixed_rows;
    IndicatorStores::CloseSums& sums = s.close_sums;
    const std::ptrdiff_t count = (rows.last - rows.first) / rows.stride + 1;
    const std::ptrdiff_t stride = rows.stride;
    const float* const closes = rows.first + kClose;
    // A close below 2^24 that is a whole number of the finest units sets the lowest bit of its
    // count of them; the lowest bit any sets is the finest unit needed (a close too large, too
    // fine, NaN or infinite sets none).
    constexpr double kFinestUnitsPerOne = double(1 << kFinestCloseScale);
    int64_t lowest_bits = 0;
    for (std::ptrdiff_t r = 0; r < count; ++r) {
        const double y = double(closes[r * stride]) * kFinestUnitsPerOne;
        const bool small = std::fabs(y) < kExactUnits * kFinestUnitsPerOne;
        const int64_t units = small ? int64_t(y) : 0;
        lowest_bits |= small && double(units) == y ? units : 0;
    }
    const int scale = lowest_bits == 0 ? 0 : std::max(0, kFinestCloseScale - std::countr_zero(uint64_t(lowest_bits)));
    sums.scale = scale;
    sums.unit = std::ldexp(1.0, -scale);
    const uint64_t row_bytes = uint64_t(rows.stride) * sizeof(float);
    sums.row_shift = std::countr_zero(row_bytes);
    const uint64_t odd = row_bytes >> sums.row_shift;
    uint64_t inverse = odd;  // right in the lowest 3 bits; each step doubles them
    for (int step = 0; step < 5; ++step) inverse *= 2 - odd * inverse;
    sums.row_inverse = inverse;
    sums.units.resize(size_t(count) + 1);
    sums.magnitudes.resize(size_t(count) + 1);
    int64_t* const units_sum = sums.units.data();
    int64_t* const magnitudes_sum = sums.magnitudes.data();
    const double units_per_one = std::ldexp(1.0, scale);
    int64_t unit_total = 0, magnitude_total = 0;
    units_sum[0] = magnitudes_sum[0] = 0;
    for (std::ptrdiff_t r = 0; r < count; ++r) {
        const double y = double(closes[r * stride]) * units_per_one;
        // Below 2^24 in magnitude the conversion is exact for whole numbers only.
        const bool small = std::fabs(y) < kExactUnits;
        const int64_t units = small ? int64_t(y) : 0;
        const bool whole = small && double(units) == y;
        unit_total += whole ? units : 0;
        magnitude_total += whole ? std::abs(units) : int64_t(kExactUnits);
        units_sum[r + 1] = unit_total;
        magnitudes_sum[r + 1] = magnitude_total;
    }
}

namespace {

// The row of the fixed rows that position lo of the view reads when positions lo to hi all are
// held and fixed rows; -1 otherwise.
[[gnu::always_inline]] inline std::ptrdiff_t fixed_row(const WindowView& v, IndicatorStores& s, int lo, int hi) {
    const FixedRows& rows = s.fixed_rows;
    if (!rows.first || v.stride() != rows.stride || kNewestPosition - lo >= v.count()) return -1;
    const std::uintptr_t row_bytes = std::uintptr_t(rows.stride) * sizeof(float);
    const std::uintptr_t newest = address(v.newest()) - std::uintptr_t(kNewestPosition - hi) * row_bytes;
    const std::uintptr_t oldest = newest - std::uintptr_t(hi - lo) * row_bytes;
    if (oldest < address(rows.first) || newest > address(rows.last)) return -1;
    if (s.close_sums.scale < 0) make_close_sums(s);
    const IndicatorStores::CloseSums& sums = s.close_sums;
    const uint64_t offset = oldest - address(rows.first);
    const uint64_t first = (offset >> sums.row_shift) * sums.row_inverse;
    if ((offset & ((uint64_t(1) << sums.row_shift) - 1)) != 0 || first >= sums.units.size()) return -1;
    return std::ptrdiff_t(first);
}

// The single sum of the closes of `count` fixed rows from `first`, where it is exact.
[[gnu::always_inline]] inline bool exact_close_sum(const IndicatorStores& s, std::ptrdiff_t first, int count, double& sum) {
    const IndicatorStores::CloseSums& sums = s.close_sums;
    const size_t from = size_t(first), end = from + size_t(count);
    if (sums.magnitudes[end] - sums.magnitudes[from] >= int64_t(kExactUnits)) return false;
    sum = double(sums.units[end] - sums.units[from]) * sums.unit;
    return true;
}

// The same mean over fixed rows whose sum is exact, in constant time; false for any other rows.
[[gnu::always_inline]] inline bool exact_mean(const WindowView& v, IndicatorStores& s, int lo, int hi, int n, float& mean) {
    const std::ptrdiff_t first = fixed_row(v, s, lo, hi);
    double sum = 0;
    if (first < 0 || !exact_close_sum(s, first, hi - lo + 1, sum)) return false;
    mean = single(sum / n);
    return true;
}

// The same mean over fixed rows whose sum is not exact, taken from an earlier call when every row
// summed (positions lo to hi, all of them held) is the same: the cross asks at offset 1 what the
// bar before asked at offset 0, and a line often asks an average that a cross asks too. The memo
// holds means of fixed rows only, summed with their stride, and is emptied whenever the rows
// change.
[[gnu::noinline]] float remembered_mean(const WindowView& v, IndicatorStores& s, int lo, int hi, int n) {
    static_assert(std::has_single_bit(IndicatorStores::kFixedMeans));
    constexpr int kSlotBits = std::countr_zero(IndicatorStores::kFixedMeans);
    const float* newest = v.newest() - std::ptrdiff_t(kNewestPosition - hi) * v.stride();
    const size_t hashed = size_t((uint64_t(address(newest)) * 0x9e3779b97f4a7c15u) >> (64 - kSlotBits));
    IndicatorStores::FixedMean& slot = s.fixed_means[(hashed + size_t(n) * 7) % IndicatorStores::kFixedMeans];
    if (slot.newest == newest && slot.n == n && v.stride() == s.fixed_rows.stride) return slot.mean;
    if (fixed_row(v, s, lo, hi) < 0) return simple_mean(v, lo, hi, n);
    const float mean = simple_mean(v, lo, hi, n);
    slot = {newest, n, mean};
    return mean;
}

[[gnu::always_inline]] inline float simple_mean(const WindowView& v, IndicatorStores& s, int lo, int hi, int n) {
    float mean = 0;
    return exact_mean(v, s, lo, hi, n, mean) ? mean : remembered_mean(v, s, lo, hi, n);
}

// The guard of one simple or exponential average: too few bars (no value), a failure, or the
// positions to run. `reach` is how far before the averaged bars the calculation starts.
struct AveragePlan {
    bool valued = false;
    int lo = 0, hi = 0;
    enum Fault { kNone, kOverflow, kPosition } fault = kNone;
    int position = 0;  // the one outside the window, for kPosition
};
[[gnu::always_inline]] inline AveragePlan average_plan(const WindowView& v, int m, int n, int reach) {
    const long need_wide = long(n) + m;
    if (!fits16(need_wide)) return {false, 0, 0, AveragePlan::kOverflow, 0};
    const int need = int(need_wide);
    if (n < 1 || v.count() < need) return {};
    const int lo = 251 - reach - need, hi = 250 - m;
    if (!positions_ok(lo, hi)) return {false, 0, 0, AveragePlan::kPosition, lo < 0 ? lo : hi};
    return {true, lo, hi, AveragePlan::kNone, 0};
}
Error plan_error(const AveragePlan& plan) {
    return plan.fault == AveragePlan::kOverflow ? overflow_error() : position_error(plan.position);
}

constexpr int kEmaSteps = 20;

[[gnu::always_inline]] inline double typical(const WindowView& v, int p) {
    return (double(v.at(p, kLow)) + v.at(p, kHigh) + 2.0 * v.at(p, kClose)) / 4.0;
}

// The EMA whose seed starts at position lo: the mean typical price of n bars, then 20 steps.
float ema_from(const WindowView& v, int lo, int n) {
    const int seed_end = lo + n - 1;
    float sum = 0;
    for (int p = lo; p <= seed_end; ++p) sum = raw(double(sum) + typical(v, p));
    float e = raw(double(sum) / n);
    const double alpha = single(2.0 / (double(n) + 1.0));
    for (int p = seed_end + 1; p <= seed_end + kEmaSteps; ++p) e = raw(alpha * v.at(p, kClose) + (1.0 - alpha) * e);
    return canon(e);
}

// The EMAs of the bar and of the bar before (seed one position earlier), side by side so that
// the two recursions overlap; the earlier one reuses each typical price the later one read.
void ema_pair_from(const WindowView& v, int lo, int n, float& now, float& before) {
    const int seed_end = lo + n - 1;
    float sum_now = 0, sum_before = 0;
    double previous = typical(v, lo - 1);
    for (int p = lo; p <= seed_end; ++p) {
        const double t = typical(v, p);
        sum_now = raw(double(sum_now) + t);
        sum_before = raw(double(sum_before) + previous);
        previous = t;
    }
    float e_now = raw(double(sum_now) / n), e_before = raw(double(sum_before) / n);
    const double alpha = single(2.0 / (double(n) + 1.0));
    double close_before = v.at(seed_end, kClose);
    for (int p = seed_end + 1; p <= seed_end + kEmaSteps; ++p) {
        const double close = v.at(p, kClose);
        e_now = raw(alpha * close + (1.0 - alpha) * e_now);
        e_before = raw(alpha * close_before + (1.0 - alpha) * e_before);
        close_before = close;
    }
    now = canon(e_now);
    before = canon(e_before);
}

// The four EMAs of a cross test side by side: lengths a and b, each now (seed ending at
// `seed_end`) and one bar before, so that the four recursions overlap.
void ema_four_from(const WindowView& v, int seed_end, int a, int b, float out[4]) {
    // The longer seed alone until the shorter one starts, then all four.
    const int longest = std::max(a, b), shortest = std::min(a, b);
    float sum_long = 0, sum_long1 = 0, sum_short = 0, sum_short1 = 0;
    double previous = typical(v, seed_end - longest);
    int p = seed_end - longest + 1;
    for (; p <= seed_end - shortest; ++p) {
        const double t = typical(v, p);
        sum_long = raw(double(sum_long) + t);
        sum_long1 = raw(double(sum_long1) + previous);
        previous = t;
    }
    for (; p <= seed_end; ++p) {
        const double t = typical(v, p);
        sum_long = raw(double(sum_long) + t);
        sum_long1 = raw(double(sum_long1) + previous);
        sum_short = raw(double(sum_short) + t);
        sum_short1 = raw(double(sum_short1) + previous);
        previous = t;
    }
    const bool a_longer = a >= b;
    const float sum_a = a_longer ? sum_long : sum_short, sum_a1 = a_longer ? sum_long1 : sum_short1;
    const float sum_b = a_longer ? sum_short : sum_long, sum_b1 = a_longer ? sum_short1 : sum_long1;
    float e_a = raw(double(sum_a) / a), e_b = raw(double(sum_b) / b);
    float e_a1 = raw(double(sum_a1) / a), e_b1 = raw(double(sum_b1) / b);
    const double alpha_a = single(2.0 / (double(a) + 1.0)), alpha_b = single(2.0 / (double(b) + 1.0));
    double close_before = v.at(seed_end, kClose);
    for (int q = seed_end + 1; q <= seed_end + kEmaSteps; ++q) {
        const double close = v.at(q, kClose);
        e_a = raw(alpha_a * close + (1.0 - alpha_a) * e_a);
        e_b = raw(alpha_b * close + (1.0 - alpha_b) * e_b);
        e_a1 = raw(alpha_a * close_before + (1.0 - alpha_a) * e_a1);
        e_b1 = raw(alpha_b * close_before + (1.0 - alpha_b) * e_b1);
        close_before = close;
    }
    out[0] = canon(e_a);
    out[1] = canon(e_b);
    out[2] = canon(e_a1);
    out[3] = canon(e_b1);
}

[[gnu::always_inline]] inline AveragePlan ema_plan(const WindowView& v, int m, int n) {
    return average_plan(v, m, n, kEmaSteps);
}

}  // namespace

Result<int32_t> calc_avg_volume(const PeriodWindows& w, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    KAVO_SUM16(need, n + m);
    if (n < 1 || v.count() < need) return 0;
    const int lo = 251 - need, hi = 250 - m;
    if (!positions_ok(lo, hi)) return position_error(lo < 0 ? lo : hi);
    const int plane = window <= 3 ? kLongVolume : kMinuteVolume;
    // Whole, non-negative volumes whose total fits 32 bits add exactly: every partial sum is a
    // whole number no larger than the total, so rounding after each bar changes nothing.
    int64_t total = 0;
    bool whole = true;
    for (int p = lo; p <= hi; ++p) {
        const float x = v.at(p, plane);
        const bool in_range = x >= 0.0f && x < 2147483648.0f;
        const int32_t q = int32_t(in_range ? x : 0.0f);
        whole = whole && in_range && float(q) == x;
        total += q;
    }
    int32_t sum = 0;
    if (whole && total <= INT32_MAX) {
        sum = int32_t(total);
    } else {
        for (int p = lo; p <= hi; ++p) {
            const auto next = to_int32(double(sum) + v.at(p, plane));
            if (!next) return overflow_error();
            sum = *next;
        }
    }
    const auto mean = to_int32(double(sum) / n);
    if (!mean) return overflow_error();
    return *mean;
}

Result<float> calc_ma(const PeriodWindows& w, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    const AveragePlan plan = average_plan(v, m, n, 0);
    if (plan.fault) return plan_error(plan);
    return plan.valued ? simple_mean(v, plan.lo, plan.hi, n) : 0.0f;
}

bool exact_ma(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, float& mean) {
    const WindowView* v = window_of(w, window);
    return v && m >= 0 && n >= 1 && exact_close_mean(exact_closes(*v, s), m, n, mean);
}

Result<float> calc_ma(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n) {
    if (float mean = 0; exact_ma(w, s, window, m, n, mean)) return mean;
    KAVO_WINDOW(v, w, window);
    const AveragePlan plan = average_plan(v, m, n, 0);
    if (plan.fault) return plan_error(plan);
    return plan.valued ? simple_mean(v, s, plan.lo, plan.hi, n) : 0.0f;
}

Result<float> calc_ema(const PeriodWindows& w, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    const AveragePlan plan = ema_plan(v, m, n);
    if (plan.fault) return plan_error(plan);
    return plan.valued ? ema_from(v, plan.lo, n) : 0.0f;
}

namespace {

// The n-bar sums now and one bar earlier; nothing when the guard fails.
struct SumPair {
    bool valued = false;
    float now = 0;
    float before = 0;
};
Result<SumPair> ma_sums(const PeriodWindows& w, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    KAVO_SUM16(need, n + m);
    if (n < 1 || v.count() < need) return SumPair{};
    const int lo = 250 - need, hi = 250 - m;
    if (!positions_ok(lo, hi)) return position_error(lo < 0 ? lo : hi);
    SumPair out{true, 0, 0};
    for (int p = lo; p <= hi - 1; ++p) {
        out.now += v.at(p + 1, kClose);
        out.before += v.at(p, kClose);
    }
    return out;
}

struct AveragePair {
    bool valued = false;
    float cur = 0;
    float prev = 0;
};
Result<AveragePair> ma_pair(const PeriodWindows& w, int window, int m, int n) {
    auto sums = ma_sums(w, window, m, n);
    if (!sums.ok()) return sums.failure();
    if (!sums->valued) return AveragePair{};
    return AveragePair{true, single(double(sums->now) / n), single(double(sums->before) / n)};
}

// The EMAs at offsets m and m + 1 with their guards, failures in the order of the calls.
Result<AveragePair> ema_now_and_before(const WindowView& v, int m, int n) {
    KAVO_SUM16(before, m + 1);
    const AveragePlan now = ema_plan(v, m, n);
    if (now.fault) return plan_error(now);
    const AveragePlan earlier = ema_plan(v, before, n);
    if (earlier.fault) return plan_error(earlier);
    AveragePair out{true, 0, 0};
    if (now.valued && earlier.valued) {
        ema_pair_from(v, now.lo, n, out.cur, out.prev);
    } else {
        if (now.valued) out.cur = ema_from(v, now.lo, n);
        if (earlier.valued) out.prev = ema_from(v, earlier.lo, n);
    }
    return out;
}

Result<AveragePair> ema_pair(const PeriodWindows& w, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    KAVO_SUM16(need, n + m);
    if (n < 1 || v.count() < need) return AveragePair{};
    return ema_now_and_before(v, m, n);
}

int16_t trend_of(float cur, float prev) { return cur > prev ? 1 : cur < prev ? -1 : 0; }
float slope_of(float cur, float prev) {
    return prev == 0 ? 0.0f : single((double(cur) - prev) / prev * 10000.0);
}

// A cross of b and a (args {m, b, a, ...}) after the same bar's cross of a and b: the same four
// averages, so the same answer in the other direction. A rule mostly asks both: one to enter,
// one to leave.
bool swapped_call(const CalcMemo& memo, const CalcMemo& key) {
    return same_call(memo, key, {key.args[0], key.args[2], key.args[1], key.args[3]});
}

template <class Run>
Result<bool> memoised_cross(IndicatorStores& s, const CalcMemo& key, Run run) {
    if (same_call(s.cross_memo, key)) {
        s.cross_direction = s.cross_memo.direction;
        return s.cross_memo.answer;
    }
    if (swapped_call(s.cross_memo, key)) {
        s.cross_direction = int16_t(-s.cross_memo.direction);
        return s.cross_memo.answer;
    }
    const Result<bool> done = run();
    if (done.ok() && key.calculator != 0) {
        s.cross_memo = key;
        s.cross_memo.answer = *done;
        s.cross_memo.direction = s.cross_direction;
    }
    return done;
}

}  // namespace

Result<int16_t> ma_trend(const PeriodWindows& w, int window, int m, int n) {
    auto sums = ma_sums(w, window, m, n);
    if (!sums.ok()) return sums.failure();
    return sums->valued ? trend_of(sums->now, sums->before) : int16_t(0);
}
Result<float> ma_slope(const PeriodWindows& w, int window, int m, int n) {
    auto p = ma_pair(w, window, m, n);
    if (!p.ok()) return p.failure();
    return p->valued ? slope_of(p->cur, p->prev) : 0.0f;
}
Result<float> ma_step_diff(const PeriodWindows& w, int window, int m, int n) {
    auto p = ma_pair(w, window, m, n);
    if (!p.ok()) return p.failure();
    return p->valued ? single(double(p->cur) - p->prev) : 0.0f;
}
Result<int16_t> ema_trend(const PeriodWindows& w, int window, int m, int n) {
    auto p = ema_pair(w, window, m, n);
    if (!p.ok()) return p.failure();
    return p->valued ? trend_of(p->cur, p->prev) : int16_t(0);
}
Result<float> ema_slope(const PeriodWindows& w, int window, int m, int n) {
    auto p = ema_pair(w, window, m, n);
    if (!p.ok()) return p.failure();
    return p->valued ? slope_of(p->cur, p->prev) : 0.0f;
}
Result<float> ema_step_diff(const PeriodWindows& w, int window, int m, int n) {
    auto p = ema_pair(w, window, m, n);
    if (!p.ok()) return p.failure();
    return p->valued ? single(double(p->cur) - p->prev) : 0.0f;
}

// The four exact means in constant time need neither their memo nor the cross's: the same call
// gives the same answer.
bool exact_ma_cross(const PeriodWindows& w, IndicatorStores& s, int window, int m, int a, int b, bool& crossed) {
    const WindowView* v = window_of(w, window);
    return v && m >= 0 && m < kNewestPosition && std::min(a, b) >= 1 && exact_cross(s, exact_closes(*v, s), m, a, b, crossed);
}

Result<bool> ma_cross(const PeriodWindows& w, IndicatorStores& s, int window, int m, int a, int b) {
    if (bool crossed = false; exact_ma_cross(w, s, window, m, a, b, crossed)) return crossed;
    return memoised_cross(s, memo_key(kMaCross, w, window, {m, a, b, 0}), [&]() -> Result<bool> {
        KAVO_SUM16(before, m + 1);
        KAVO_WINDOW(v, w, window);
        const int ms[] = {m, m, before, before}, ns[] = {a, b, a, b};
        float values[4];
        for (int i = 0; i < 4; ++i) {
            const AveragePlan plan = average_plan(v, ms[i], ns[i], 0);
            if (plan.fault) return plan_error(plan);
            values[i] = plan.valued ? simple_mean(v, s, plan.lo, plan.hi, ns[i]) : 0.0f;
        }
        return averages_cross(s, values[2], values[3], values[0], values[1]);
    });
}

Result<bool> ema_cross(const PeriodWindows& w, IndicatorStores& s, int window, int m, int a, int b) {
    return memoised_cross(s, memo_key(kEmaCross, w, window, {m, a, b, 0}), [&]() -> Result<bool> {
        KAVO_SUM16(before, m + 1);
        KAVO_WINDOW(v, w, window);
        // The four guards in the order of the calls: a now, b now, a before, b before.
        const int ms[] = {m, m, before, before}, ns[] = {a, b, a, b};
        AveragePlan plans[4];
        for (int i = 0; i < 4; ++i) {
            plans[i] = ema_plan(v, ms[i], ns[i]);
            if (plans[i].fault) return plan_error(plans[i]);
        }
        float values[4] = {0, 0, 0, 0};
        if (plans[0].valued && plans[1].valued && plans[2].valued && plans[3].valued) {
            ema_four_from(v, plans[0].lo + a - 1, a, b, values);
            return averages_cross(s, values[2], values[3], values[0], values[1]);
        }
        for (int i = 0; i < 2; ++i) {
            if (plans[i].valued && plans[i + 2].valued) {
                ema_pair_from(v, plans[i].lo, ns[i], values[i], values[i + 2]);
                continue;
            }
            if (plans[i].valued) values[i] = ema_from(v, plans[i].lo, ns[i]);
            if (plans[i + 2].valued) values[i + 2] = ema_from(v, plans[i + 2].lo, ns[i]);
        }
        return averages_cross(s, values[2], values[3], values[0], values[1]);
    });
}

Result<int16_t> ma_cross_state(const PeriodWindows& w, int window, int m, int a, int b) {
    KAVO_WINDOW(v, w, window);
    const AveragePlan x = average_plan(v, m, a, 0);
    if (x.fault) return plan_error(x);
    const AveragePlan y = average_plan(v, m, b, 0);
    if (y.fault) return plan_error(y);
    const float xa = x.valued ? simple_mean(v, x.lo, x.hi, a) : 0.0f;
    const float yb = y.valued ? simple_mean(v, y.lo, y.hi, b) : 0.0f;
    return trend_of(xa, yb);
}


// ---- KD ----------------------------------------------------------------------------------------

namespace {

using Series = std::array<IndicatorPoint, kSeriesLast + 1>;

// A rounded single as it is: GCC 12 at -O2 may pair two steps of a recursion in one vector
// and go on with the wider value a single was rounded from.
[[gnu::always_inline]] inline float held(float x) {
    asm("" : "+x"(x));
    return x;
}

// K, D and J carried from one position to the next.
struct KdState {
    float k = 50, d = 50, j = 50;
    [[gnu::always_inline]] void step(const WindowView& v, IndicatorPoint& cur, int i, float window_high,
                                     float window_low) {
        const float high = std::max(0.0f, window_high);
        const float low = std::min(999999.0f, window_low);
        // A flat window carries K, D and J; the values computed for it are dropped.
        const bool flat = high == low;
        const float rsv = held(raw((double(v.at(i, kClose)) - low) / (double(high) - low) * 100.0));
        const float k1 = held(raw((double(k) + k + rsv) / 3.0));
        const float d1 = held(raw((double(d) + d + k1) / 3.0));
        const float j1 = raw(double(k1) * 3.0 - (double(d1) + d1));
        k = flat ? k : k1;
        d = flat ? d : d1;
        j = flat ? j : j1;
        cur.value1 = canon(k);
        cur.value2 = canon(d);
        cur.value3 = canon(j);
    }
};

// KD over the extremes of the n positions ending at each position i, from `first` = from + n - 1
// on, taken in blocks of n positions from `from`: the window ending at i is the tail of one block
// and the head of the next. A block's tails are worked out while i crosses it, one per position
// from its end back, so that this work hides in the recursion. Without NaN the extremes are those
// of SlidingExtreme; answers whether a NaN was seen.
bool kd_by_blocks(const WindowView& v, Series& series, int from, int first, int n) {
    std::array<float, kPositions> high_tail, low_tail;
    bool nan = false;
    auto tail = [&](int p, float& high, float& low, bool starts) {
        const float h = v.at(p, kHigh), l = v.at(p, kLow);
        nan |= int(std::isnan(h)) | int(std::isnan(l));
        high = starts ? h : later_max(h, high);
        low = starts ? l : later_min(l, low);
        high_tail[size_t(p)] = high;
        low_tail[size_t(p)] = low;
    };
    KdState kd;
    // Block 0 ends at the first position: its window is the whole block.
    float tail_high = 0, tail_low = 0;
    for (int p = first; p >= from; --p) tail(p, tail_high, tail_low, p == first);
    kd.step(v, series[size_t(first)], first, tail_high, tail_low);
    for (int start = first + 1; start <= kNewestPosition; start += n) {
        const int end = std::min(start + n - 1, kNewestPosition);
        tail(end, tail_high, tail_low, true);
        float head_high = v.at(start, kHigh), head_low = v.at(start, kLow);
        kd.step(v, series[size_t(start)], start, later_max(high_tail[size_t(start - n + 1)], head_high),
                later_min(low_tail[size_t(start - n + 1)], head_low));
        for (int t = 1; t <= end - start; ++t) {
            // At the block's end its own first tail is the whole window.
            tail(end - t, tail_high, tail_low, false);
            const int i = start + t;
            head_high = later_max(head_high, v.at(i, kHigh));
            head_low = later_min(head_low, v.at(i, kLow));
            kd.step(v, series[size_t(i)], i, later_max(high_tail[size_t(i - n + 1)], head_high),
                    later_min(low_tail[size_t(i - n + 1)], head_low));
        }
    }
    return nan;
}

Status kd_run(const WindowView& v, IndicatorStores& s, int window, int m, int n) {
    KAVO_SUM16(need, 2L * n + m);
    auto& series = s.series();
    if (n < 1 || v.count() < need) {
        for (int e = 240; e <= 250; ++e) series[size_t(e)].value1 = series[size_t(e)].value2 = -1;
        return {};
    }
    KAVO_SUM16(warm, 3L * n + m + 5);
    const int first = std::min(int(v.count()), warm);
    if (first - n + 1 < 0 || first - 1 < 0) return position_error(std::min(first - n + 1, first - 1));
    // J of the seed entry as the later bars define it, so that a flat start copies no old value.
    series[size_t(first - 1)].value1 = series[size_t(first - 1)].value2 = series[size_t(first - 1)].value3 = 50;
    const int from = first - n + 1;
    Trail& trail = trail_slot(s, kKd, window, n);
    const int shift = trail_shift(trail, v);
    const auto inputs = [&](int q) {
        if (kNewestPosition - q >= v.count()) return TrailState{0, 0, 0};
        const float* row = v.newest() - std::ptrdiff_t(kNewestPosition - q) * v.stride();
        return TrailState{row[kHigh], row[kLow], row[kClose]};
    };
    auto& states = trail_states(trail);
    TrailCheck check;
    if (shift != kNoShift) {
        // The extremes of the scan, whose values are those of the blocks where no NaN is.
        ScanExtremes scan(v, from, first, n);
        KdState kd;
        for (int i = first; i <= kNewestPosition; ++i) {
            float high = 0, low = 0;
            scan.at(i, high, low);
            kd.step(v, series[size_t(i)], i, high, low);
            states[size_t(i)] = {kd.k, kd.d, kd.j};
            // The window of each later position starts at or after i - n + 2.
            const int e = trail_reach(trail, shift, i, i - n + 2, states[size_t(i)], inputs, check);
            if (e == i) continue;
            ++s.trail_hits;
            take_trail(trail, shift, i, e);
            for (int j = i + 1; j <= e; ++j) {
                const TrailState& t = states[size_t(j)];
                series[size_t(j)].value1 = canon(t[0]);
                series[size_t(j)].value2 = canon(t[1]);
                series[size_t(j)].value3 = canon(t[2]);
            }
            kd.k = states[size_t(e)][0];
            kd.d = states[size_t(e)][1];
            kd.j = states[size_t(e)][2];
            i = e;
            if (e < kNewestPosition) scan.restart(e - n + 2, e + 1);
        }
    } else {
        if (kd_by_blocks(v, series, from, first, n)) {
            // Over again, writing the same entries, with the extremes that the NaN bars give.
            ScanExtremes scan(v, from, first, n);
            KdState kd;
            for (int i = first; i <= kNewestPosition; ++i) {
                float high = 0, low = 0;
                scan.at(i, high, low);
                kd.step(v, series[size_t(i)], i, high, low);
            }
        }
        // The series holds the states as the recursion would go on from them: a NaN stays one.
        for (int i = first; i <= kNewestPosition; ++i) {
            const IndicatorPoint& p = series[size_t(i)];
            states[size_t(i)] = {p.value1, p.value2, p.value3};
        }
    }
    keep_trail(trail, kKd, window, n, v, from, first, shift, check, inputs);
    return {};
}

// ---- KD batches: lanes that join one recursion carried through the fixed rows ---------------
//
// A lane's recursion starts from K = D = 50 and forgets where it started: the step is monotone
// in K and D (each a rounded division of a sum with positive weights, and rounding to nearest
// keeps order), so the lanes' states at a row lie between the recursions started from the
// lowest and the highest of them, and once those two are the same, bit for bit, every lane is,
// from there on. J is 3K - 2D of the same state wherever it is set or carried. The lanes then go
// on as one recursion carried through the rows, which the batches of every offset of the same
// length join; before they join, a lane's states are worked out when first read.

constexpr int kKdLanes = 64;

float kd_j(float k, float d) { return raw(double(k) * 3.0 - (double(d) + d)); }

[[gnu::always_inline]] inline void kd_row_step(const KdRows& r, int row, float& k, float& d) {
    const float rsv = r.rsv[size_t(row)];
    const float k1 = held(raw((double(k) + k + rsv) / 3.0));
    const float d1 = held(raw((double(d) + d + k1) / 3.0));
    if (r.flat[size_t(row)]) return;
    k = k1;
    d = d1;
}
bool same_state(float k1, float d1, float k2, float d2) {
    return std::bit_cast<uint32_t>(k1) == std::bit_cast<uint32_t>(k2) &&
           std::bit_cast<uint32_t>(d1) == std::bit_cast<uint32_t>(d2);
}

// The fixed rows as KD of length n reads them: the extremes of the n rows ending at each row
// taken from blocks of n rows (the window ending at q is the tail of one block and the head of
// the next; only their values reach the result, and no broken row is ever read), and the raw
// stochastic as KdState::step works it out.
void make_kd_rows(const FixedRows& fixed, KdRows& r, int n) {
    const int rows = fixed_row_count(fixed);
    r = KdRows{};
    r.n = n;
    r.rsv.assign(size_t(rows), 0);
    r.flat.assign(size_t(rows), 1);
    r.broken_before.assign(size_t(rows) + 1, 0);
    r.k.assign(size_t(rows), 0);
    r.d.assign(size_t(rows), 0);
    const size_t size = size_t(rows);
    std::vector<float> high_head(size), low_head(size), high_tail(size), low_tail(size);
    for (int q = 0; q < rows; ++q) {
        const float h = fixed_at(fixed, q, kHigh), l = fixed_at(fixed, q, kLow);
        const bool starts = q % n == 0;
        high_head[size_t(q)] = starts ? h : std::max(high_head[size_t(q - 1)], h);
        low_head[size_t(q)] = starts ? l : std::min(low_head[size_t(q - 1)], l);
    }
    for (int q = rows - 1; q >= 0; --q) {
        const float h = fixed_at(fixed, q, kHigh), l = fixed_at(fixed, q, kLow);
        const bool ends = q == rows - 1 || q % n == n - 1;
        high_tail[size_t(q)] = ends ? h : std::max(high_tail[size_t(q + 1)], h);
        low_tail[size_t(q)] = ends ? l : std::min(low_tail[size_t(q + 1)], l);
    }
    for (int q = 0; q < rows; ++q) {
        bool broken = !std::isfinite(fixed_at(fixed, q, kHigh)) || !std::isfinite(fixed_at(fixed, q, kLow)) ||
                      !std::isfinite(fixed_at(fixed, q, kClose));
        if (q >= n - 1) {
            const int start = q - n + 1;
            const bool whole_block = start % n == 0;
            const float top =
                whole_block ? high_head[size_t(q)] : std::max(high_tail[size_t(start)], high_head[size_t(q)]);
            const float bottom =
                whole_block ? low_head[size_t(q)] : std::min(low_tail[size_t(start)], low_head[size_t(q)]);
            const float high = std::max(0.0f, top), low = std::min(999999.0f, bottom);
            const bool flat = high == low;
            const float rsv = raw((double(fixed_at(fixed, q, kClose)) - low) / (double(high) - low) * 100.0);
            r.flat[size_t(q)] = flat;
            r.rsv[size_t(q)] = rsv;
            // A flat row's raw stochastic is never used.
            broken = broken || (!flat && !std::isfinite(rsv));
        }
        r.broken_before[size_t(q) + 1] = r.broken_before[size_t(q)] + broken;
    }
}

// Before the carried recursion of rows slot `slot` changes: no batch still reads it.
void drop_kd_batches(IndicatorStores& s, int slot) {
    for (int i = 0; i < int(s.batches.size()); ++i) {
        SeriesBatch& b = s.batches[size_t(i)];
        if (b.calculator != kKd || b.rows_slot != slot) continue;
        s.settle_slot(i);
        b.calculator = 0;
    }
}

// The rows slot of length n, made in a free one if there is none; -1 when every slot holds
// another length (those keep theirs for the run: taking one over would make its rows again).
int kd_rows_slot(IndicatorStores& s, int n) {
    for (int i = 0; i < int(s.kd_rows.size()); ++i)
        if (s.kd_rows[size_t(i)].n == n) return i;
    for (int i = 0; i < int(s.kd_rows.size()); ++i) {
        if (s.kd_rows[size_t(i)].n != 0) continue;
        make_kd_rows(s.fixed_rows, s.kd_rows[size_t(i)], n);
        return i;
    }
    return -1;
}

// The carried recursion through row `to`.
void carry_to(KdRows& r, int to) {
    for (int q = r.carried_to + 1; q <= to; ++q) {
        float k = r.k[size_t(q - 1)], d = r.d[size_t(q - 1)];
        kd_row_step(r, q, k, d);
        r.k[size_t(q)] = k;
        r.d[size_t(q)] = d;
    }
    r.carried_to = std::max(r.carried_to, to);
}

// The row from which every one of `lanes` recursions, started after rows seed0 to seed0 +
// lanes - 1, is the carried recursion, at the latest `deadline`: the row where their bounds meet,
// or a later one where they meet the carried recursion; there the carried recursion starts
// anew when it does not meet them by the deadline. -1 when the bounds do not meet by then.
int join_carried(IndicatorStores& s, int slot, int seed0, int lanes, int deadline) {
    KdRows& r = s.kd_rows[size_t(slot)];
    const int last_seed = seed0 + lanes - 1;
    float lo_k = 50, lo_d = 50, hi_k = 50, hi_d = 50;
    int t = seed0;
    while (t < last_seed || !same_state(lo_k, lo_d, hi_k, hi_d)) {
        if (t >= deadline) return -1;
        ++t;
        kd_row_step(r, t, lo_k, lo_d);
        kd_row_step(r, t, hi_k, hi_d);
        if (t <= last_seed) {
            lo_k = std::min(lo_k, 50.0f);
            lo_d = std::min(lo_d, 50.0f);
            hi_k = std::max(hi_k, 50.0f);
            hi_d = std::max(hi_d, 50.0f);
        }
    }
    if (r.carried_from >= 0 && r.carried_from <= deadline) {
        float k = lo_k, d = lo_d;
        for (int u = t;; ++u) {
            if (u > t) kd_row_step(r, u, k, d);
            if (u >= r.carried_from) {
                carry_to(r, u);
                if (same_state(k, d, r.k[size_t(u)], r.d[size_t(u)])) return u;
            }
            if (u >= deadline) break;
        }
    }
    drop_kd_batches(s, slot);
    r.carried_from = r.carried_to = t;
    r.k[size_t(t)] = lo_k;
    r.d[size_t(t)] = lo_d;
    return t;
}

// A lane's states before it joins, from its start.
void kd_early(const KdRows& r, const SeriesBatch& b, int lane) {
    float k = 50, d = 50;
    b.early[size_t(b.from)] = {k, d};
    const int row = b.row0 + lane;
    for (int e = b.from + 1; row + e < b.joined; ++e) {
        kd_row_step(r, row + e, k, d);
        b.early[size_t(e)] = {k, d};
    }
    b.early_lane = lane;
}

float kd_value(const IndicatorStores& s, const SeriesBatch& b, int lane, int e, int plane) {
    const KdRows& r = s.kd_rows[size_t(b.rows_slot)];
    const int row = b.row0 + lane + e;
    float k, d;
    if (row >= b.joined) {
        k = r.k[size_t(row)];
        d = r.d[size_t(row)];
    } else {
        if (b.early_lane != lane) kd_early(r, b, lane);
        k = b.early[size_t(e)][0];
        d = b.early[size_t(e)][1];
    }
    return canon(plane == 0 ? k : plane == 1 ? d : kd_j(k, d));
}

// kd_run's output for up to `lanes` views, each one row after the last, all with v's count, all
// of whose rows read finite numbers. Each lane's entries 249 and 250 are the carried recursion.
int kd_batch(const WindowView& v, IndicatorStores& s, SeriesBatch& b, int lanes, int m, int n) {
    const long need = 2L * n + m, warm = 3L * n + m + 5;
    if (!fits16(need) || !fits16(warm) || n < 1 || v.count() < need) return 0;
    const int first = std::min(v.count(), int(warm));
    const int from = first - n + 1;
    // Positions before the filled ones read 0, not a row.
    if (from < kPositions - v.count()) return 0;
    const int newest = fixed_row(s.fixed_rows, v.newest());
    const int row0 = newest - kNewestPosition;  // lane 0's entry 0
    if (row0 + from < 0) return 0;
    const int slot = kd_rows_slot(s, n);
    if (slot < 0) return 0;
    // The lanes' starts spread the bounds: room for them to meet before entry 249.
    lanes = unbroken_lanes(s.kd_rows[size_t(slot)].broken_before, row0 + from, newest,
                           std::clamp((kNewestPosition - first) / 2, 1, lanes));
    if (lanes == 0) return 0;
    const int seed0 = row0 + first - 1;
    const int joined = join_carried(s, slot, seed0, lanes, newest - 1);
    if (joined < 0) return 0;
    carry_to(s.kd_rows[size_t(slot)], newest + lanes - 1);
    b.from = first - 1;
    b.planes = 3;
    b.value_of = kd_value;
    b.rows_slot = slot;
    b.row0 = row0;
    b.joined = joined;
    b.early_lane = -1;
    return lanes;
}

}  // namespace

Status calc_kd(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    const CalcMemo key = memo_key(kKd, w, window, {m, n, 0, 0});
    return memoised_series(s, key, [&]() -> Status {
        const auto fill = [&](SeriesBatch& b, int lanes) { return kd_batch(v, s, b, lanes, m, n); };
        if (batched_series(s, key, v, kKdLanes, fill)) return {};
        return kd_run(v, s, window, m, n);
    });
}

Result<bool> kd_cross(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int b) {
    const Status run = calc_kd(w, s, window, m, n);
    if (!run.ok()) return run.failure();
    return series_cross(s, b, first_value, second_value, [](const IndicatorPoint& p) { return p.value1 > 0; });
}
Result<int16_t> kd_cross_state(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int b) {
    const Status run = calc_kd(w, s, window, m, n);
    if (!run.ok()) return run.failure();
    return series_state(s, b, first_value, second_value, [](const IndicatorPoint&) { return true; });
}

// ---- MACD --------------------------------------------------------------------------------------

namespace {

Status macd_run(const WindowView& v, IndicatorStores& s, int m, int sig, int fast, int slow) {
    KAVO_SUM16(wanted, 6L * sig + m + slow + 6);
    KAVO_SUM16(reach, 250L - 3L * sig);
    auto& series = s.series();
    const int taken = std::min(wanted, int(v.count()));
    int c = 250 - taken;
    if (c == 0) c = 1;
    if (c > reach) {
        const float low = -100;
        fill_tail(s, 100, &low);
        return {};
    }
    // The smoothing divides by each length and by the length + 1.
    if (sig < 1 || fast < 1 || slow < 1)
        return run_error(RunFault::DivisionByZero, QStringLiteral("MACD lengths %1, %2, %3").arg(sig).arg(fast).arg(slow));
    const int seed_end = c + slow - 1;
    if (c + slow - fast < 0 || seed_end > kNewestPosition) return position_error(seed_end > 250 ? seed_end : c + slow - fast);
    float fast_sum = 0, slow_sum = 0;
    double exact = 0;
    if (const std::ptrdiff_t row = fixed_row(v, s, c + slow - fast, seed_end); row >= 0 && exact_close_sum(s, row, fast, exact)) {
        fast_sum = float(exact);
    } else {
        for (int p = c + slow - fast; p <= seed_end; ++p) fast_sum += v.at(p, kClose);
    }
    if (const std::ptrdiff_t row = fixed_row(v, s, c, seed_end); row >= 0 && exact_close_sum(s, row, slow, exact)) {
        slow_sum = float(exact);
    } else {
        for (int p = c; p <= seed_end; ++p) slow_sum += v.at(p, kClose);
    }
    float fast_ema = raw(double(fast_sum) / fast);
    float slow_ema = raw(double(slow_sum) / slow);
    // DIF before the first smoothed bar is the seeds' difference, so that the signal's start
    // never reads what an earlier calculator left in the series.
    const float seed_dif = single(double(fast_ema) - slow_ema);
    for (int e = c - 1; e <= seed_end; ++e) series[size_t(e)].value1 = seed_dif;

    // The signal starts from the mean DIF of entries c to c + sig - 1 and runs in step with the
    // EMAs, so that its recursion overlaps theirs.
    const double sig_rest = double(sig) - 1, sig_div = double(sig) + 1;
    const double fast_rest = double(fast) - 1, fast_div = double(fast) + 1;
    const double slow_rest = double(slow) - 1, slow_div = double(slow) + 1;
    const int signal_seed = c + sig - 1;
    float dif_sum = 0;
    for (int e = c; e <= std::min(signal_seed, seed_end); ++e) dif_sum += seed_dif;
    float signal = 0;
    if (signal_seed <= seed_end) {
        signal = raw(double(dif_sum) / sig);
        series[size_t(signal_seed)].value2 = canon(signal);
        for (int i = signal_seed + 1; i <= seed_end; ++i) {
            signal = raw((sig_rest * signal + 2.0 * seed_dif) / sig_div);
            series[size_t(i)].value2 = canon(signal);
        }
    }
    auto dif_at = [&](int i) {
        const double close = v.at(i, kClose);
        fast_ema = raw((2.0 * close + fast_rest * fast_ema) / fast_div);
        slow_ema = raw((2.0 * close + slow_rest * slow_ema) / slow_div);
        const float dif = raw(double(fast_ema) - slow_ema);
        series[size_t(i)].value1 = canon(dif);
        return dif;
    };
    int i = seed_end + 1;
    for (; i < signal_seed; ++i) dif_sum += dif_at(i);
    if (i == signal_seed) {
        dif_sum += dif_at(i);
        signal = raw(double(dif_sum) / sig);
        series[size_t(i)].value2 = canon(signal);
        ++i;
    }
    for (; i <= kNewestPosition; ++i) {
        const float dif = dif_at(i);
        signal = raw((sig_rest * signal + 2.0 * dif) / sig_div);
        series[size_t(i)].value2 = canon(signal);
    }
    return {};
}

}  // namespace

Status calc_macd(const PeriodWindows& w, IndicatorStores& s, int window, int m, int sig, int fast, int slow) {
    KAVO_WINDOW(v, w, window);
    return memoised_series(s, memo_key(kMacd, w, window, {m, sig, fast, slow}),
                           [&] { return macd_run(v, s, m, sig, fast, slow); });
}

Result<bool> macd_cross(const PeriodWindows& w, IndicatorStores& s, int window, int m, int sig, int fast, int slow, int b) {
    const Status run = calc_macd(w, s, window, m, sig, fast, slow);
    if (!run.ok()) return run.failure();
    return series_cross(s, b, first_value, second_value, line_valued);
}
Result<int16_t> macd_cross_state(const PeriodWindows& w, IndicatorStores& s, int window, int m, int sig, int fast, int slow,
                                 int b) {
    const Status run = calc_macd(w, s, window, m, sig, fast, slow);
    if (!run.ok()) return run.failure();
    return series_state(s, b, first_value, second_value, line_valued);
}
Result<float> macd_fast_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int sig, int fast, int slow,
                              int N) {
    KAVO_WINDOW(v, w, window);
    KAVO_SUM16(deeper, long(m) + N);
    const Status run = calc_macd(w, s, window, deeper, sig, fast, slow);
    if (!run.ok()) return run.failure();
    return series_level(v, s, window, m, N, 100);
}

// ---- momentum ----------------------------------------------------------------------------------

namespace {

Status mtm_run(const WindowView& v, IndicatorStores& s, int m, int n, int k) {
    KAVO_SUM16(first, 2L * n + m);
    auto& series = s.series();
    if (n <= 0 || v.count() < first || k <= 0) {
        const float low = -100;
        fill_tail(s, 100, &low);
        return {};
    }
    if (first - n < 0 || first - 1 < 0) return position_error(std::min(first - n, first - 1));
    series[size_t(first - 1)].value1 = 50;
    auto momentum_at = [&](int f) {
        const float x = single(double(v.at(f, kClose)) - v.at(f - n, kClose));
        series[size_t(f)].value1 = x;
        return x;
    };
    // Until k momenta exist the average is 0; then their plain sum, then a running sum.
    const int full = first + k - 1;
    int f = first;
    for (; f < full && f <= kNewestPosition; ++f) {
        momentum_at(f);
        series[size_t(f)].value2 = 0;
    }
    if (f > kNewestPosition) return {};
    momentum_at(f);
    float sum = 0;
    for (int e = first; e <= f; ++e) sum += series[size_t(e)].value1;
    series[size_t(f)].value2 = single(double(sum) / k);
    for (++f; f <= kNewestPosition; ++f) {
        const float x = momentum_at(f);
        sum = raw(double(sum) + x - series[size_t(f - k)].value1);
        series[size_t(f)].value2 = single(double(sum) / k);
    }
    return {};
}

}  // namespace

Status calc_mtm(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int k) {
    KAVO_WINDOW(v, w, window);
    return memoised_series(s, memo_key(kMtm, w, window, {m, n, k, 0}), [&] { return mtm_run(v, s, m, n, k); });
}

Result<bool> mtm_cross(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int k, int b) {
    const Status run = calc_mtm(w, s, window, m, n, k);
    if (!run.ok()) return run.failure();
    return series_cross(s, b, first_value, second_value, line_valued);
}
Result<int16_t> mtm_cross_state(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int k, int b) {
    const Status run = calc_mtm(w, s, window, m, n, k);
    if (!run.ok()) return run.failure();
    return series_state(s, b, first_value, second_value, line_valued);
}
Result<float> mtm_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n, int k, int N) {
    KAVO_WINDOW(v, w, window);
    KAVO_SUM16(deeper, long(m) + N);
    const Status run = calc_mtm(w, s, window, deeper, n, k);
    if (!run.ok()) return run.failure();
    return series_level(v, s, window, m, N, 100);
}

Result<int16_t> gap_type(const PeriodWindows& w, int window, int m) {
    KAVO_WINDOW(v, w, window);
    const int b = 250 - m;
    if (!positions_ok(b - 1, b)) return position_error(b > 250 ? b : b - 1);
    if (v.at(b, kLow) > v.at(b - 1, kHigh)) return int16_t(1);
    if (v.at(b, kHigh) < v.at(b - 1, kLow)) return int16_t(-1);
    return int16_t(0);
}

// ---- RSI ---------------------------------------------------------------------------------------

// Both averages are never negative and never -0, so adding +0 to the side a step leaves alone
// changes nothing: one formula per average, with the change split into its gain and its loss
// (a NaN change counts as a loss, as the falling branch took it).

namespace {

Status rsi_run(const WindowView& v, IndicatorStores& s, int window, int m, int n) {
    KAVO_SUM16(first, long(m) + 2L * n);
    auto& series = s.series();
    if (n <= 0 || v.count() < first) {
        fill_tail(s, -1, nullptr);
        return {};
    }
    if (first - n < 0 || first - 1 < 0) return position_error(std::min(first - n, first - 1));
    const double len = n, rest = double(n) - 1;
    series[size_t(first - 1)].value1 = 50;
    float gains = 0, losses = 0;
    for (int j = first - n + 1; j <= first; ++j) {
        const float d = raw(double(v.at(j, kClose)) - v.at(j - 1, kClose));
        const bool rise = d >= 0;
        gains += rise ? d : 0.0f;
        losses += rise ? 0.0f : -d;
    }
    float up = raw(gains / len), down = raw(losses / len);
    float last = 50;
    const int from = first - n;
    // A start differs from the state of the run before by about 1/n of the averages, and the
    // difference shrinks by (n - 1)/n a step: a recursion too short to take it below half a unit
    // in the last place of a single never meets the trail (RSI 14 over 222 steps meets it after
    // about 197 when at all), so it neither looks for it nor keeps one.
    const bool forgets =
        n == 1 || kNewestPosition - first > std::log(double(n) * 16777216.0) / std::log(double(n) / (double(n) - 1));
    Trail* trail = forgets ? &trail_slot(s, kRsi, window, n) : nullptr;
    const int shift = trail ? trail_shift(*trail, v) : kNoShift;
    TrailState* states = trail ? trail_states(*trail).data() : nullptr;
    auto store = [&](int i) {
        const float total = raw(double(up) + down);
        const float value = raw(double(up) / (double(up) + down) * 100.0);
        last = total != 0 ? value : last;
        series[size_t(i)].value1 = canon(last);
        if (states) states[i] = {up, down, last};
    };
    const auto inputs = [&](int q) {
        if (kNewestPosition - q >= v.count()) return TrailState{0, 0, 0};
        const float* row = v.newest() - std::ptrdiff_t(kNewestPosition - q) * v.stride();
        return TrailState{row[kClose], row[kChange], 0};
    };
    TrailCheck check;
    store(first);
    for (int i = first + 1; i <= kNewestPosition; ++i) {
        const double g = v.at(i, kChange);
        const bool rise = g >= 0;
        const double gain = rise ? g : 0.0, loss = rise ? 0.0 : -g;
        down = held(raw((loss + rest * down) / len));
        up = held(raw((double(up) * rest + gain) / len));
        store(i);
        if (shift == kNoShift) continue;
        // Each later step reads the change of its own position alone.
        const int e = trail_reach(*trail, shift, i, i + 1, states[i], inputs, check);
        if (e == i) continue;
        ++s.trail_hits;
        take_trail(*trail, shift, i, e);
        for (int j = i + 1; j <= e; ++j) series[size_t(j)].value1 = canon(states[j][2]);
        up = states[e][0];
        down = states[e][1];
        last = states[e][2];
        i = e;
    }
    if (trail) keep_trail(*trail, kRsi, window, n, v, from, first, shift, check, inputs);
    return {};
}

// ---- RSI batches: lanes side by side ----------------------------------------------------------
//
// RSI's recursions forget their start too slowly for lanes to join one: each lane runs its own,
// the averages of 16 lanes side by side, and an entry's value is worked out from them when read.

void make_rsi_rows(const FixedRows& fixed, RsiRows& r) {
    const int rows = fixed_row_count(fixed);
    // Lanes past the last row read 0.
    const size_t room = size_t(rows + kBatchLanes);
    r.gain.assign(room, 0);
    r.loss.assign(room, 0);
    r.rise.assign(room, 0);
    r.fall.assign(room, 0);
    r.broken_before.assign(size_t(rows) + 1, 0);
    for (int q = 0; q < rows; ++q) {
        const float close = fixed_at(fixed, q, kClose), change = fixed_at(fixed, q, kChange);
        const double g = change;
        r.gain[size_t(q)] = g >= 0 ? g : 0.0;
        r.loss[size_t(q)] = g >= 0 ? 0.0 : -g;
        if (q > 0) {
            const float d = raw(double(close) - fixed_at(fixed, q - 1, kClose));
            r.rise[size_t(q)] = d >= 0 ? d : 0.0f;
            r.fall[size_t(q)] = d >= 0 ? 0.0f : -d;
        }
        r.broken_before[size_t(q) + 1] = r.broken_before[size_t(q)] + !(std::isfinite(close) && std::isfinite(change));
    }
    r.made = true;
}

// The lanes' averages of rsi_batch from entry `first` on, from their first means at entry
// `first`; entry e of lane l gains gain[l + e - first] and loses loss[l + e - first]. Every sum
// is finite.
// Compiled twice: for the wider vector unit where the machine has one, dividing by the length
// without the division (divide_by_whole), and plainly.
template <bool Fused>
[[gnu::always_inline]] inline void rsi_lanes_body(SeriesBatch& b, const double* gain, const double* loss, int first,
                                                  double len, double rest) {
    constexpr int kGroups = kBatchLanes / kVectorLanes;
    const double inverse = 1.0 / len;
    Float4 up[kGroups], down[kGroups];
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g) {
        up[g] = load4(&b.states[size_t(first)][0][size_t(g * kVectorLanes)]);
        down[g] = load4(&b.states[size_t(first)][1][size_t(g * kVectorLanes)]);
    }
    for (int e = first + 1; e <= kNewestPosition; ++e) {
        auto& out = b.states[size_t(e)];
#pragma GCC unroll 4
        for (int g = 0; g < kGroups; ++g) {
            const int lane = g * kVectorLanes;
            Double4 gn, ls;
            std::memcpy(&gn, &gain[lane + e - first], sizeof gn);
            std::memcpy(&ls, &loss[lane + e - first], sizeof ls);
            if constexpr (Fused) {
                // rest times a single is exact (rest is below 2^16), so the sums round once either way.
                down[g] = narrow_for<Fused>(divide_by_whole(multiply_add(rest, widen_for<Fused>(down[g]), ls), len, inverse));
                up[g] = narrow_for<Fused>(divide_by_whole(multiply_add(rest, widen_for<Fused>(up[g]), gn), len, inverse));
            } else {
                down[g] = narrow_for<Fused>((ls + rest * widen_for<Fused>(down[g])) / len);
                up[g] = narrow_for<Fused>((widen_for<Fused>(up[g]) * rest + gn) / len);
            }
            store4(&out[0][size_t(lane)], up[g]);
            store4(&out[1][size_t(lane)], down[g]);
        }
    }
}
bool wide_lanes(const SeriesBatch& b) {
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return avx2 && !b.plain_lanes;
}
[[gnu::target("avx2,fma"), gnu::flatten]] void rsi_lanes_avx2(SeriesBatch& b, const double* gain, const double* loss,
                                                              int first, double len, double rest) {
    rsi_lanes_body<kFusedLanes>(b, gain, loss, first, len, rest);
}
void rsi_lanes_plain(SeriesBatch& b, const double* gain, const double* loss, int first, double len, double rest) {
    rsi_lanes_body<false>(b, gain, loss, first, len, rest);
}

// An entry as rsi_run stores it: the averages' share, or the entry before's where they add up
// to 0; 50 at the start.
float rsi_value(const IndicatorStores&, const SeriesBatch& b, int lane, int e, int) {
    for (int q = e; q > b.from; --q) {
        const double up = b.states[size_t(q)][0][size_t(lane)], down = b.states[size_t(q)][1][size_t(lane)];
        if (raw(up + down) != 0) return canon(raw(up / (up + down) * 100.0));
    }
    return 50;
}

// rsi_run's output for up to `lanes` views, each one row after the last, all with v's count, all
// of whose rows read finite numbers.
int rsi_batch(const WindowView& v, IndicatorStores& s, SeriesBatch& b, int lanes, int m, int n) {
    const long first_wide = long(m) + 2L * n;
    if (!fits16(first_wide) || n <= 0 || v.count() < first_wide) return 0;
    const int first = int(first_wide);
    const int from = first - n;  // the close before the first difference
    if (from < kPositions - v.count()) return 0;
    const int newest = fixed_row(s.fixed_rows, v.newest());
    const int row0 = newest - kNewestPosition;  // lane 0's entry 0
    if (row0 + from < 0) return 0;
    RsiRows& r = s.rsi_rows;
    if (!r.made) make_rsi_rows(s.fixed_rows, r);
    lanes = unbroken_lanes(r.broken_before, row0 + from, newest, lanes);
    const double len = n, rest = double(n) - 1;
    // The first means, four lanes at a time, each in the order of the per-bar sums (lanes past
    // `lanes` sum rows of no use, never served); a sum beyond the singles ends the lanes there.
    auto& start = b.states[size_t(first)];
    for (int lane = 0; lane < lanes; lane += kVectorLanes) {
        Float4 gains = {}, losses = {};
        for (int e = from + 1; e <= first; ++e) {
            gains += load4(&r.rise[size_t(row0 + lane + e)]);
            losses += load4(&r.fall[size_t(row0 + lane + e)]);
        }
        for (int l = 0; l < kVectorLanes; ++l) {
            start[0][size_t(lane + l)] = raw(gains[l] / len);
            start[1][size_t(lane + l)] = raw(losses[l] / len);
            if (lane + l < lanes && !(std::isfinite(gains[l]) && std::isfinite(losses[l]))) lanes = lane + l;
        }
    }
    if (lanes == 0) return 0;
    const double* gain = &r.gain[size_t(row0 + first)];
    const double* loss = &r.loss[size_t(row0 + first)];
    wide_lanes(b) ? rsi_lanes_avx2(b, gain, loss, first, len, rest) : rsi_lanes_plain(b, gain, loss, first, len, rest);
    b.from = first - 1;
    b.planes = 1;
    b.value_of = rsi_value;
    return lanes;
}

Status wrsi_run(const WindowView& v, IndicatorStores& s, int m, int n) {
    KAVO_SUM16(need, long(m) + 2L * n + 70);
    auto& series = s.series();
    if (n <= 0 || v.count() < need) {
        fill_tail(s, -1, nullptr);
        return {};
    }
    int t = 250 - need;
    if (t == 0) t = 1;
    if (t > kNewestPosition || t + n - 2 < 0) return position_error(t > 250 ? t : t + n - 2);
    const double len = n, rest = double(n) - 1;
    series[size_t(t - 1)].value1 = 50;
    float up = 0.5f, down = 0.5f;
    for (int i = t + n - 1; i <= kNewestPosition; ++i) {
        const float g = raw(double(v.at(i, kClose)) - v.at(i - 1, kClose));
        const bool rise = g >= 0;
        const double gain = rise ? double(g) : 0.0, loss = rise ? 0.0 : -double(g);
        up = raw((rest * up + gain) / len);
        down = raw((loss + rest * down) / len);
        const float value = raw(100.0 - 100.0 / (double(raw(double(up) / down)) + 1.0));
        series[size_t(i)].value1 = down == 0 ? 100.0f : canon(value);
    }
    return {};
}

}  // namespace

Status calc_rsi(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    const CalcMemo key = memo_key(kRsi, w, window, {m, n, 0, 0});
    return memoised_series(s, key, [&]() -> Status {
        const auto fill = [&](SeriesBatch& b, int lanes) { return rsi_batch(v, s, b, lanes, m, n); };
        if (batched_series(s, key, v, kBatchLanes, fill)) return {};
        return rsi_run(v, s, window, m, n);
    });
}

Status calc_wrsi(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    return memoised_series(s, memo_key(kWrsi, w, window, {m, n, 0, 0}), [&] { return wrsi_run(v, s, m, n); });
}

}  // namespace kavo
