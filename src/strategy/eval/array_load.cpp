/*
 * Fills strategy arrays from market data by a numeric sub-code, and reads single array cells.
 * load_array finds the period window, reads the token's fields, puts window and outputs into a
 * Load and picks the series in one switch. Plane copies, sums and means are written straight from
 * the window; indicators are first calculated with the stores in rt.indicators and then copied out
 * of the series kept there. A series not offered for the window, an indicator parameter below 3 or
 * an unknown sub-code leaves the arrays as they were and succeeds, while an unreadable field fails
 * the run.
 */
#include "strategy/eval/array_load.h"

#include "common/basic_number.h"
#include "strategy/eval/array_fields.h"
#include "strategy/eval/indicators.h"
#include "strategy/eval/market_levels.h"
#include "strategy/eval/oscillators.h"
#include "strategy/eval/range_functions.h"
#include "strategy/runtime/run_error.h"

#include <array>
#include <optional>

namespace kavo {

namespace {

constexpr int kFirstCell = 1;
constexpr int kLastCell = kNewestPosition;  // cells 1 to 250 follow window positions 1 to 250

// Planes of the windows the loader reads.
constexpr int kOpenPlane = 1;
constexpr int kClosePlane = 4;
constexpr int kLongVolumePlane = 5;
constexpr int kMinuteVolumePlane = 7;
// Plane 7 has two uses: volume in windows above 3, and this one in windows 1 to 3. The window test
// before the reads keeps them apart.
constexpr int kForeignNetPlane = 7, kTrustNetPlane = 8, kDealerNetPlane = 9;
constexpr int kForeignOffsetPlane = 10, kTrustOffsetPlane = 11, kDealerOffsetPlane = 12;
constexpr int kBidVolumePlane = 13, kAskVolumePlane = 14;
constexpr int kMarginPlane = 15, kShortPlane = 16, kDayTradePlane = 17;
constexpr int kLongLargeOrderPlane = 18;  // week and month
constexpr int kForeignHoldingPlane = 20, kForeignRatioPlane = 21;
constexpr int kDayLargeOrderPlane = 23;

constexpr int kDayWindow = 1;
constexpr int kMonthWindow = 3;

// The name of a variable's history is trimmed of spaces only, as the catalogue pads with spaces.
QStringView without_spaces(QStringView s) {
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == u' ') ++from;
    while (to > from && s[to - 1] == u' ') --to;
    return s.mid(from, to - from);
}

// A sub-code or a parameter: a plain 16-bit whole number, rounded half to even.
Result<int> whole_field(QStringView field, const char* what) {
    // Unlike in cell_ref, a number above 900 is taken as it stands and names no variable.
    const std::optional<double> number = read_number(field);
    if (!number)
        return run_error(RunFault::TypeMismatch, QStringLiteral("%1 of an array load that is no number: \"%2\"")
                                                     .arg(QLatin1String(what), field.toString()));
    const std::optional<int16_t> whole = to_int16(*number);
    if (!whole) return run_error(RunFault::Overflow, QStringLiteral("%1 of an array load beyond 16 bits: ").arg(QLatin1String(what)) + field.toString());
    return int(*whole);
}

Error overflow(const char* what) {
    return run_error(RunFault::Overflow, QStringLiteral("%1 of an array load beyond its type").arg(QLatin1String(what)));
}

// The source and targets of one load_array call. It holds references into the runtime and the
// window, so it must not outlive them.
struct Load {
    StrategyRuntime& rt;
    int window;
    const WindowView& view;
    int x, y, z;  // output arrays; 0 or less: none

    // Windows 1 to 3 number their planes differently from the higher ones, so the choice of a
    // plane hangs on this test.
    bool long_window() const { return window <= kMonthWindow; }
    // Indexes without a check: the field readers enforce the upper limit of the array number, and
    // the callers rule out negative ones.
    StrategyArray& array(int a) { return rt.variables.strategy_arrays[size_t(a)]; }

    void copy_plane(int plane) {
        if (x <= 0) return;
        StrategyArray& out = array(x);
        for (int k = kFirstCell; k <= kLastCell; ++k) out[size_t(k)] = view.at(k, plane);
    }
    // Three planes added in the order given, in double, stored as a single.
    Status copy_sum(int first, int second, int third) {
        // With no output array the sum is not formed, so an overflow in it cannot fail the run.
        if (x <= 0) return {};
        StrategyArray& out = array(x);
        for (int k = kFirstCell; k <= kLastCell; ++k) {
            const std::optional<float> sum =
                checked_single(double(view.at(k, first)) + double(view.at(k, second)) + double(view.at(k, third)));
            // A fault leaves the cells filled so far in place.
            if (!sum) return overflow("an institutional sum");
            out[size_t(k)] = *sum;
        }
        return {};
    }

    static Status check_length(int n) {
        // A length of 0 divides the empty sum by 0; above 250 it reaches past the window.
        if (n == 0) return run_error(RunFault::DivisionByZero, QStringLiteral("a running mean over 0 bars"));
        if (n < 0 || n > kLastCell)
            return run_error(RunFault::Subscript, QStringLiteral("a running mean over %1 bars, outside 1 to 250").arg(n));
        return {};
    }

    // The running sum is a whole number after every step.
    Status mean_volume(int n) {
        if (x <= 0) return {};
        // The length is checked after the output test, so a length of 0 with no output array is no
        // fault.
        if (Status ok = check_length(n); !ok) return ok;
        const int plane = long_window() ? kLongVolumePlane : kMinuteVolumePlane;
        StrategyArray& out = array(x);
        int32_t t = 0;
        for (int k = 1; k <= n; ++k) {
            const std::optional<int32_t> sum = to_int32(double(t) + double(view.at(k, plane)));
            if (!sum) return overflow("a volume sum");
            t = *sum;
        }
        // Cell n is the first with n bars to average; cells 1 to n - 1 keep what they held.
        out[size_t(n)] = to_single(double(t) / double(n));
        // The sum slides by one bar: with n = 5, cell 6 takes bar 1 out and adds bar 6, so a mean
        // costs one step whatever the length.
        for (int k = n + 1; k <= kLastCell; ++k) {
            const std::optional<int32_t> sum =
                to_int32((double(t) - double(view.at(k - n, plane))) + double(view.at(k, plane)));
            if (!sum) return overflow("a volume sum");
            t = *sum;
            out[size_t(k)] = to_single(double(t) / double(n));
        }
        return {};
    }

    // The running sum is a single after every step; each step is one formula, carried in double.
    Status mean_close(int n) {
        if (x <= 0) return {};
        if (Status ok = check_length(n); !ok) return ok;
        StrategyArray& out = array(x);
        const double divisor = double(float(n));
        float t = 0;
        for (int k = 1; k <= n; ++k) {
            const std::optional<float> sum = checked_single(double(t) + double(view.at(k, kClosePlane)));
            if (!sum) return overflow("a close sum");
            t = *sum;
        }
        out[size_t(n)] = to_single(double(t) / divisor);
        for (int k = n + 1; k <= kLastCell; ++k) {
            // The rounding of earlier steps stays in t, so a later mean can differ in its last
            // digits from one summed afresh. Changing the order of these operations can change the
            // results.
            const std::optional<float> sum =
                checked_single((double(t) - double(view.at(k - n, kClosePlane))) + double(view.at(k, kClosePlane)));
            if (!sum) return overflow("a close sum");
            t = *sum;
            out[size_t(k)] = to_single(double(t) / divisor);
        }
        return {};
    }

    // Entries 1 to 250 of value1, value2 and value3 into the outputs given (0: none).
    void copy_series(int to1, int to2, int to3) {
        const IndicatorStores::Series& series = rt.indicators.series();
        for (int k = kFirstCell; k <= kLastCell; ++k) {
            const IndicatorPoint& p = series[size_t(k)];
            // When two outputs name the same array the later write stays: value3 replaces value2,
            // and value2 replaces value1.
            if (to1 > 0) array(to1)[size_t(k)] = p.value1;
            if (to2 > 0) array(to2)[size_t(k)] = p.value2;
            if (to3 > 0) array(to3)[size_t(k)] = p.value3;
        }
    }
    // The calc_ call is the argument and so has finished before this body reads the series. If it
    // failed, its fault is passed on and the output arrays are not touched.
    Status series_into(const Status& ran, int to1, int to2, int to3) {
        if (!ran) return ran;
        copy_series(to1, to2, to3);
        return {};
    }

    // Cell 250 the current value, cell 1 the value 249 bars back; array 0 is written too.
    template <class Entry>
    Status history_into(Entry entry) {
        // Unlike in copy_plane, an output of 0 or less is not skipped: 0 is written, and a
        // negative number fails this check.
        if (Status ok = check_array_cell(x, kLastCell); !ok) return ok;
        StrategyArray& out = array(x);
        for (int j = 0; j < kLastCell; ++j) {
            const Result<float> v = entry(j);
            if (!v) return v.failure();
            // j counts back from the newest value: j = 0 goes to cell 250 and j = 249 to cell 1.
            // An entry that fails stops the loop with the newer cells already written.
            out[size_t(kLastCell - j)] = *v;
        }
        return {};
    }
    Status history(QStringView name) {
        // The back-test window keeps no history the loader may read.
        if (rt.kind == RuntimeKind::Backtest) return {};
        const VariableStore& vars = rt.variables;
        // The '#' ending is tested before the leading V, so a name such as "Vol#" is looked up
        // among the named variables.
        if (name.endsWith(u'#')) {
            const QStringView wanted = name.chopped(1);
            // Names count from 1, and the limit kMaxNamedVariables holds even if named_count were
            // larger. The first match is used; with none, nothing is written and the call
            // succeeds.
            for (int k = 1; k <= vars.named_count && k <= kMaxNamedVariables; ++k) {
                if (QStringView(vars.named_names[size_t(k)]) != wanted) continue;
                return history_into([&](int j) { return rt.history.named(k, j); });
            }
            return {};
        }
        if (name.startsWith(u'V')) {
            if (name.size() < 2)
                return run_error(RunFault::InvalidArgument, QStringLiteral("an array load of the variable \"V\" without its letter"));
            // "Va" is slot 0 and "Vc" slot 2. The characters after 'z' continue the count up to
            // slot 30, a capital letter gives a negative slot and fails, and whatever follows the
            // second character is ignored.
            const int slot = int(name[1].unicode()) - int(u'a');
            if (slot < 0 || slot >= kNumericSlots)
                return run_error(RunFault::Subscript, QStringLiteral("an array load of \"%1\", no numeric slot 0 to 30").arg(name.toString()));
            return history_into([&](int j) { return rt.history.numeric(slot, j); });
        }
        return {};
    }
};

}  // namespace

Status load_array(StrategyRuntime& rt, int window, const payload::ArrayLoad& p) {
    const Result<const WindowView*> found = indicator_window(rt.windows, window);
    if (!found) return found.failure();

    const Result<int> sub_code = whole_field(p.series, "the sub-code");
    if (!sub_code) return sub_code.failure();
    const int s = *sub_code;
    // The parameters the series takes; 0 for the others.
    std::array<int, 3> parameters{};
    static constexpr const char* kParameterNames[] = {"the first parameter", "the second parameter", "the third parameter"};
    // Parameters that the token lacks stay 0, which the indicator cases below treat as too short.
    // One that is present must be a number even if the series makes no use of it.
    for (size_t i = 0; i < parameters.size() && qsizetype(i) < p.parameters.size(); ++i) {
        const Result<int> r = whole_field(p.parameters[qsizetype(i)], kParameterNames[i]);
        if (!r) return r.failure();
        parameters[i] = *r;
    }
    const auto [p1, p2, p3] = parameters;
    const QStringView name = s == 35 ? without_spaces(p.name) : QStringView();
    // The first output has to be a number, though "00" is accepted; the other two may be missing
    // or blank.
    const Result<int> x = array_number_field(p.outputs.value(0));
    if (!x) return x.failure();
    const Result<int> y = optional_array_field(p.outputs.value(1));
    if (!y) return y.failure();
    const Result<int> z = optional_array_field(p.outputs.value(2));
    if (!z) return z.failure();

    Load load{rt, window, **found, *x, *y, *z};
    const bool is_long = load.long_window();
    const bool is_day = window == kDayWindow;
    const PeriodWindows& w = rt.windows;
    IndicatorStores& st = rt.indicators;
    // The flags build on one another, so an indicator is calculated when at least one of the
    // outputs it can fill is a real array.
    const bool has_x = *x > 0, has_xy = has_x || *y > 0, has_xyz = has_xy || *z > 0;
    switch (s) {
        // Sub-codes 0 to 3 become planes 1 to 4 by addition, so those planes have to stay
        // consecutive and in this order.
        case 0:
        case 1:
        case 2:
        case 3: load.copy_plane(kOpenPlane + s); return {};
        case 4: load.copy_plane(is_long ? kLongVolumePlane : kMinuteVolumePlane); return {};
        case 5: if (is_long) load.copy_plane(kBidVolumePlane); return {};
        case 6: if (is_long) load.copy_plane(kAskVolumePlane); return {};
        case 7: if (is_day) load.copy_plane(kMarginPlane); return {};
        case 8: if (is_day) load.copy_plane(kShortPlane); return {};
        case 9: if (is_long) load.copy_plane(kDayTradePlane); return {};
        case 10: if (is_long) load.copy_plane(kForeignNetPlane); return {};
        case 11: if (is_long) load.copy_plane(kTrustNetPlane); return {};
        case 12: if (is_long) load.copy_plane(kDealerNetPlane); return {};
        // The order of the planes is part of the result, as a sum in double can round differently
        // in another order.
        case 13: return is_long ? load.copy_sum(kTrustNetPlane, kForeignNetPlane, kDealerNetPlane) : Status{};
        // The week and month windows have no foreign holdings: nothing, not a fault.
        case 14: if (is_day) load.copy_plane(kForeignHoldingPlane); return {};
        case 15: if (is_day) load.copy_plane(kForeignRatioPlane); return {};
        case 16: if (is_long) load.copy_plane(kForeignOffsetPlane); return {};
        case 17: if (is_long) load.copy_plane(kTrustOffsetPlane); return {};
        case 18: if (is_long) load.copy_plane(kDealerOffsetPlane); return {};
        case 19: return is_long ? load.copy_sum(kTrustOffsetPlane, kForeignOffsetPlane, kDealerOffsetPlane) : Status{};
        case 20: return load.mean_volume(p1);
        case 21: return load.mean_close(p1);
        case 22:
            // A period below 3, which includes a missing one, ends the case without a fault and
            // without touching the arrays.
            if (p1 < 3 || !has_xyz) return {};
            return load.series_into(calc_kd(w, st, window, 0, p1), *x, *y, *z);
        case 23:
            if (p1 < 3 || p2 < 3 || p3 < 3 || !has_xy) return {};
            // Two outputs are served here: a third array is not written even if the token names
            // one.
            return load.series_into(calc_macd(w, st, window, 0, p1, p2, p3), *x, *y, 0);
        case 24:
            if (p1 < 3 || p2 < 3 || !has_xy) return {};
            return load.series_into(calc_mtm(w, st, window, 0, p1, p2), *x, *y, 0);
        case 25:
            if (p1 < 3 || !has_x) return {};
            // Just value1 is copied, so y and z are ignored, and naming them without x calculates
            // nothing.
            return load.series_into(calc_rsi(w, st, window, 0, p1), *x, 0, 0);
        case 26:
            if (p1 < 3 || !has_x) return {};
            return load.series_into(calc_wrsi(w, st, window, 0, p1), *x, 0, 0);
        case 27:
            if (p1 < 3 || !has_x) return {};
            return load.series_into(calc_psy(w, st, window, 0, p1), *x, 0, 0);
        case 28:
            if (p1 < 3 || !has_x) return {};
            return load.series_into(calc_bias(w, st, window, 0, p1), *x, 0, 0);
        case 29:
            if (p1 < 3 || !has_xyz) return {};
            return load.series_into(calc_dmi(w, st, window, 0, p1), *x, *y, *z);
        case 30:
            if (p1 < 3 || !has_x) return {};
            return load.series_into(calc_cci(w, st, window, 0, p1), *x, 0, 0);
        case 31:
            // The day window whatever the letter; the day values, not the line.
            if (!has_x) return {};
            // x stands in the second place and so receives value2 of the series.
            return load.series_into(calc_acc_dist(w, st), 0, *x, 0);
        case 32:
            if (p1 < 3 || !has_x) return {};
            return load.series_into(calc_williams_r(w, st, window, 0, p1), *x, 0, 0);
        case 33:
            if (p1 < 3 || !has_xy) return {};
            return load.series_into(calc_bollinger(w, st, window, 0, p1), *x, *y, 0);
        case 34:
            // The plane depends on the window: 23 in window 1 and 18 in windows 2 and 3. Higher
            // windows leave the array alone.
            if (is_day) load.copy_plane(kDayLargeOrderPlane);
            else if (is_long) load.copy_plane(kLongLargeOrderPlane);
            return {};
        // The history does not depend on the window, yet the window lookup at the top has to
        // succeed before this is reached.
        case 35: return load.history(name);
        default: return {};
    }
}

Result<float> array_cell_value(const StrategyRuntime& rt, const payload::ArrayCell& p) {
    const Result<int> array = array_number_field(p.array);
    if (!array) return array.failure();
    const Result<int> cell = cell_ref(rt.variables, p.cell);
    if (!cell) return cell.failure();
    // The readers let a negative array number and a cell outside the array through, so both are
    // tested before indexing. Array 0 can be read.
    if (Status ok = check_array_cell(*array, *cell); !ok) return ok.failure();
    return rt.variables.strategy_arrays[size_t(*array)][size_t(*cell)];
}

}  // namespace kavo
