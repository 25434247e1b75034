#include "strategy/eval/market_levels.h"

#include "strategy/eval/calc_frame.h"

#include "common/basic_number.h"

#include <cmath>
#include <optional>

namespace kavo {

using namespace calc;

namespace {

Status position_at(int p) {
    if (p < 0 || p > kNewestPosition) return position_error(p);
    return {};
}

// Where a scan found its extremes; their date texts are made once, when the scan is done.
struct ExtremeBars {
    int extreme = -1, second = -1, level_max = -1, level_min = -1;  // -1: none ("0")

    static QString text(const WindowView& v, int p) { return date_text(v, p); }
    void write_levels(const WindowView& v, RangeExtremeInfo& info) const {
        info.level_max_date = text(v, level_max);
        info.level_min_date = text(v, level_min);
    }
    void write_all(const WindowView& v, RangeExtremeInfo& info) const {
        info.extreme_date = text(v, extreme);
        info.second_extreme_date = text(v, second);
        write_levels(v, info);
    }
};

// The n bars ending m back, n first cut to the bars held when m + n reaches c.
struct LevelRange {
    int lo = 0, hi = -1;
};
Result<LevelRange> level_range(const WindowView& v, int m, int n) {
    KAVO_SUM16(reach, long(m) + n);
    if (reach >= v.count()) n = v.count() - m;
    const LevelRange r{251 - n - m, 250 - m};
    if (r.lo <= r.hi && !positions_ok(r.lo, r.hi)) return position_error(r.lo < 0 ? r.lo : r.hi);
    return r;
}

// One bar of a volume scan: the largest (a field of the store), the second largest and the
// smallest, with their dates on a long window or their distances on a minute one.
void track_volume(RangeExtremeInfo& info, ExtremeBars& bars, float& largest, float& lowest, int i, float x, bool dated) {
    if (largest >= x) {
        if (x > info.second_extreme_value) {
            info.second_extreme_value = x;
            if (dated) bars.second = i;
        }
    } else {
        info.second_extreme_value = largest;
        largest = x;
        if (dated) {
            bars.second = bars.extreme;
            bars.extreme = bars.level_max = i;
        } else {
            info.max_bars_ago = float(kNewestPosition - i);
        }
    }
    if (x < lowest) {
        lowest = x;
        if (dated) bars.level_min = i;
        else info.min_bars_ago = float(kNewestPosition - i);
    }
}

// The level of `value` within the highest of one plane and the lowest of another over a level
// range (from 0 and `lowest_start`, strict comparisons: ties keep the oldest bar); -1 for a flat
// range. The bars of the extremes go to `bars`.
float scan_level(const WindowView& v, const LevelRange& r, int high_plane, int low_plane, float lowest_start,
                 float value, ExtremeBars& bars) {
    float highest = 0, lowest = lowest_start;
    for (int i = r.lo; i <= r.hi; ++i) {
        const float high = v.at(i, high_plane), low = v.at(i, low_plane);
        if (high > highest) {
            highest = high;
            bars.level_max = i;
        }
        if (low < lowest) {
            lowest = low;
            bars.level_min = i;
        }
    }
    if (single(double(highest) - lowest) > 0) return single((double(value) - lowest) / (double(highest) - lowest) * 100.0);
    return -1.0f;
}

// Level of a day figure within its range; -1 for a current value of 0 or below or a flat range.
Result<float> figure_level(const PeriodWindows& w, IndicatorStores& s, int m, int n, int plane, float lowest_start) {
    const WindowView& day = w.long_window(LongWindow::Day);
    RangeExtremeInfo& info = s.range_extremes;
    info.level_max_date = kNoDate;
    info.level_min_date = kNoDate;
    const int at = kNewestPosition - m;
    if (Status ok = position_at(at); !ok.ok()) return ok.failure();
    const float V = day.at(at, plane);
    if (V <= 0) return -1.0f;
    auto range = level_range(day, m, n);
    if (!range.ok()) return range.failure();
    ExtremeBars bars;
    const float level = scan_level(day, *range, plane, plane, lowest_start, V, bars);
    bars.write_levels(day, info);
    return level;
}

// ---- accumulation and distribution ----

// Bar i has a day value when the close before it is not 0 and it has outer or inner volume.
bool has_prior_close(const WindowView& day, int i) { return day.at(i - 1, kClose) != 0; }
bool has_split(const WindowView& day, int i) {
    return double(day.at(i, kDayAskVolume)) + day.at(i, kDayBidVolume) > 0;
}
// The close's move weighed against how far the outer share strays from an even split; unrounded.
double day_value(const WindowView& day, int i) {
    const float before = day.at(i - 1, kClose);
    const float r = raw((double(day.at(i, kClose)) - before) / before);
    const float out = day.at(i, kDayAskVolume);
    const double t = double(out) + day.at(i, kDayBidVolume);
    const double u = ((out / t) - 0.5) / 0.35 * 0.07;
    return (double(r) * 0.75 - u) * day.at(i, kLongVolume);
}

Status acc_dist_run(const WindowView& day, IndicatorStores& s) {
    auto& series = s.series();
    const int first = kNewestPosition + 1 - day.count();
    double sum = 0;
    float low = 99999;
    for (int i = 2; i <= kNewestPosition; ++i) {
        if (i < first) continue;
        IndicatorPoint& p = series[size_t(i)];
        if (!has_prior_close(day, i)) {
            sum = 0;
            p.value1 = 0;
        } else if (!has_split(day, i)) {
            p.value1 = single(sum);
        } else {
            const double d = day_value(day, i);
            sum += d;
            p.value2 = single(d);
            p.value1 = single(sum);
        }
        const float line = single(sum);
        if (line < low) low = line;
    }
    // Every entry is lowered, written or not, so that the lowest written value ends at 0.
    for (int i = 2; i <= kNewestPosition; ++i) {
        float& line = series[size_t(i)].value1;
        line = single(double(line) - low);
    }
    return {};
}

// The highest and lowest of the line over the last 50 days, the first bar of a tie.
struct LineRange {
    float high = -99999, low = 99999;
    int high_at = -1, low_at = -1;
};
LineRange line_range(const IndicatorStores& s) {
    LineRange r;
    for (int e = 201; e <= kNewestPosition; ++e) {
        const float x = s.point(e).value1;
        if (x > r.high) r.high = x, r.high_at = e;
        if (x < r.low) r.low = x, r.low_at = e;
    }
    return r;
}

Result<float> line_at(const IndicatorStores& s, int e) {
    if (!entry_ok(e)) return entry_error(e);
    return s.point(e).value1;
}

// ---- money flow ----

float typical_price(const WindowView& v, int i) {
    return raw((double(v.at(i, kHigh)) + v.at(i, kLow) + v.at(i, kClose)) / 3.0);
}

}  // namespace

// ---- price and volume levels -------------------------------------------------------------------

Result<float> price_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    RangeExtremeInfo& info = s.range_extremes;
    info.level_max_date = kNoDate;
    info.level_min_date = kNoDate;
    const int at = kNewestPosition - m;
    if (Status ok = position_at(at); !ok.ok()) return ok.failure();
    const float C = v.at(at, kClose);
    auto range = level_range(v, m, n);
    if (!range.ok()) return range.failure();
    ExtremeBars bars;
    const float level = scan_level(v, *range, kHigh, kLow, 9999, C, bars);
    if (window <= 3) bars.write_levels(v, info);
    return level;
}

Result<float> volume_level(const PeriodWindows& w, IndicatorStores& s, int window, int m, int n) {
    KAVO_WINDOW(v, w, window);
    RangeExtremeInfo& info = s.range_extremes;
    info.extreme_date = info.second_extreme_date = info.level_max_date = info.level_min_date = kNoDate;
    info.second_extreme_value = info.range_max_volume = info.range_min_volume = 0;
    const int plane = volume_plane(window);
    const int at = kNewestPosition - m;
    if (Status ok = position_at(at); !ok.ok()) return ok.failure();
    const float V = v.at(at, plane);
    auto range = level_range(v, m, n);
    if (!range.ok()) return range.failure();
    const bool dated = window <= 3;
    float lowest = 9999999;
    ExtremeBars bars;
    for (int i = range->lo; i <= range->hi; ++i) track_volume(info, bars, info.range_max_volume, lowest, i, v.at(i, plane), dated);
    bars.write_all(v, info);
    info.range_min_volume = lowest;
    if (info.range_max_volume > 0) return single(double(V) / info.range_max_volume * 100.0);
    return -1.0f;
}

Result<float> daytrade_volume_level(const PeriodWindows& w, IndicatorStores& s, int m, int n) {
    const WindowView& day = w.long_window(LongWindow::Day);
    const int at = kNewestPosition - m;
    if (!positions_ok(at - 5, at)) return position_error(at > kNewestPosition ? at : at - 5);
    // Read whatever the bar count: a short window adds in what lies before its first bar.
    double six = 0;
    for (int p = at; p >= at - 5; --p) six += day.at(p, kDayTradeVolume);
    const float S = single(six);
    RangeExtremeInfo& info = s.range_extremes;
    info.extreme_date = info.second_extreme_date = info.level_max_date = info.level_min_date = kNoDate;
    info.second_extreme_value = 0;
    info.range_max_daytrade = 0;
    if (S <= 0) return -1.0f;
    float lowest = 9999999;
    auto range = level_range(day, m, n);
    if (!range.ok()) return range.failure();
    ExtremeBars bars;
    for (int i = range->lo; i <= range->hi; ++i)
        track_volume(info, bars, info.range_max_daytrade, lowest, i, day.at(i, kDayTradeVolume), true);
    bars.write_all(day, info);
    // A six-bar sum against single-bar extremes: above 100 is a regular value.
    if (single(double(info.range_max_daytrade) - lowest) > 0)
        return single((double(S) - lowest) / (double(info.range_max_daytrade) - lowest) * 100.0);
    return -1.0f;
}

Result<float> short_term_change(const PeriodWindows& w, int m, int n) {
    const WindowView& day = w.long_window(LongWindow::Day);
    const int at = kNewestPosition - m;
    if (Status ok = position_at(at); !ok.ok()) return ok.failure();
    const float C = day.at(at, kClose);
    KAVO_SUM16(reach, long(m) + n);
    KAVO_SUM16(with_tail, long(reach) + 5);
    // Five bars behind the oldest scanned one must be held to confirm a swing there.
    const int e = day.count() < with_tail ? day.count() - 5 : reach;
    float H = C, L = C;
    bool swing = false;
    // A close at or beyond each of the five closes before it confirms the swing.
    auto confirmed = [&](int i, float x, bool high) {
        for (int k = 1; k <= 5; ++k) {
            const float earlier = day.at(i - k, kClose);
            if (!(high ? x >= earlier : x <= earlier)) return false;
        }
        return true;
    };
    for (int i = at - 1; i >= 251 - e; --i) {
        const float x = day.at(i, kClose);
        if (x > C && x > H) {
            H = x;
            if ((swing = confirmed(i, x, true))) break;
        }
        if (x < C && x < L) {
            L = x;
            if ((swing = confirmed(i, x, false))) break;
        }
    }
    const float up = single(double(H) - C), down = single(double(C) - L);
    // Without a confirmed swing one move must dominate the other twice over.
    const double factor = swing ? 1.0 : 2.0;
    if (up > factor * down && H > 0) return single((double(C) - H) / H * 100.0);
    if (down > factor * up && L > 0) return single((double(C) - L) / L * 100.0);
    return 0.0f;
}

// ---- institutional and margin data -------------------------------------------------------------

Result<float> margin_level(const PeriodWindows& w, IndicatorStores& s, int m, int n) {
    return figure_level(w, s, m, n, kDayMarginBalance, 9999999);
}

Result<float> short_level(const PeriodWindows& w, IndicatorStores& s, int m, int n) {
    return figure_level(w, s, m, n, kDayShortBalance, 9999999);
}

Result<float> foreign_holding_level(const PeriodWindows& w, IndicatorStores& s, int m, int n) {
    return figure_level(w, s, m, n, kDayForeignHolding, 100000000);
}

// ---- accumulation and distribution -------------------------------------------------------------

// Entries before the day window's data are lowered again by every run, so only a line that
// covers entries 2 to 250 is the same when run twice and may be reused.
Status calc_acc_dist(const PeriodWindows& w, IndicatorStores& s) {
    const WindowView& day = w.long_window(LongWindow::Day);
    if (day.count() < 249) {
        s.series_changed();
        return acc_dist_run(day, s);
    }
    return memoised_series(s, memo_key(kAccDist, w, 1, {0, 0, 0, 0}), [&] { return acc_dist_run(day, s); });
}

Result<float> acc_dist_volume(const PeriodWindows& w, int n) {
    const WindowView& day = w.long_window(LongWindow::Day);
    const int i = kNewestPosition - n;
    // A bar before the data answers 0 before anything of it is read.
    if (i < kNewestPosition + 1 - day.count()) return 0.0f;
    if (!positions_ok(i - 1, i)) return position_error(i);
    if (!has_prior_close(day, i) || !has_split(day, i)) return 0.0f;
    return single(day_value(day, i));
}

Result<float> acc_dist_level(const PeriodWindows& w, IndicatorStores& s, int n) {
    if (Status run = calc_acc_dist(w, s); !run.ok()) return run.failure();
    RangeExtremeInfo& info = s.range_extremes;
    info.level_max_date = kNoDate;
    info.level_min_date = kNoDate;
    const auto v = line_at(s, kNewestPosition - n);
    if (!v.ok()) return v.failure();
    if (*v < 0) return -1.0f;
    const LineRange r = line_range(s);
    const WindowView& day = w.long_window(LongWindow::Day);
    if (r.high_at >= 0) info.level_max_date = date_text(day, r.high_at);
    if (r.low_at >= 0) info.level_min_date = date_text(day, r.low_at);
    if (r.high == r.low) return -1.0f;
    return single((double(*v) - r.low) / (double(r.high) - r.low) * 100.0);
}

Result<float> acc_dist_change(const PeriodWindows& w, IndicatorStores& s, int n) {
    if (Status run = calc_acc_dist(w, s); !run.ok()) return run.failure();
    const auto v = line_at(s, kNewestPosition - n);
    if (!v.ok()) return v.failure();
    if (*v < 0) return 0.0f;
    const LineRange r = line_range(s);
    if (r.high == r.low) return 0.0f;
    const auto before = line_at(s, kNewestPosition - 1 - n);
    if (!before.ok()) return before.failure();
    return single((double(*v) - *before) / (double(r.high) - r.low) * 100.0);
}

Result<float> range_max_acc_dist(const PeriodWindows& w, IndicatorStores& s, int m, int n, int mode) {
    const WindowView& day = w.long_window(LongWindow::Day);
    RangeExtremeInfo& info = s.range_extremes;
    info.extreme_date = info.second_extreme_date = kNoDate;
    info.second_extreme_value = 0;
    const bool accumulation = mode == 1;
    float best = accumulation ? -99999.0f : 99999.0f;
    KAVO_SUM16(reach, long(n) + m);
    const int first = kNewestPosition + 1 - day.count();
    ExtremeBars bars;
    for (int i = 251 - reach; i <= kNewestPosition - m; ++i) {
        // Bars before the data are skipped unread, so a range reaching below bar 0 is no error.
        if (i < first) continue;
        if (i > kNewestPosition) {
            // What was found until then stays, as with any failure inside a calculator.
            info.extreme_date = ExtremeBars::text(day, bars.extreme);
            info.second_extreme_date = ExtremeBars::text(day, bars.second);
            return position_error(i);
        }
        if (!has_prior_close(day, i) || !has_split(day, i)) continue;
        const float d = single(day_value(day, i));
        const bool beats = accumulation ? d > best : d < best;
        if (beats) {
            info.second_extreme_value = best;
            bars.second = bars.extreme;
            best = d;
            bars.extreme = i;
        } else if (accumulation ? d > info.second_extreme_value : d < info.second_extreme_value) {
            info.second_extreme_value = d;
            bars.second = i;
        }
    }
    info.extreme_date = ExtremeBars::text(day, bars.extreme);
    info.second_extreme_date = ExtremeBars::text(day, bars.second);
    return best;
}

// ---- money flow --------------------------------------------------------------------------------

Result<float> calc_mfi(const PeriodWindows& w, int window, int m, int variant, int n) {
    KAVO_WINDOW(v, w, window);
    KAVO_SUM16(reach, long(m) + n);
    if (v.count() < reach || n < 2) return 0.0f;
    const int lo = 251 - reach, hi = kNewestPosition - m;
    const bool index = variant == 1;
    // The index compares the first bar with the one before the range.
    const int read_from = index ? lo - 1 : lo;
    if (!positions_ok(read_from, hi)) return position_error(read_from < 0 ? read_from : hi);
    if (index) {
        float positive = 0, negative = 0;
        float before = typical_price(v, lo - 1);
        for (int i = lo; i <= hi; ++i) {
            const float tp = typical_price(v, i);
            const double flow = double(tp) * v.at(i, volume_plane(window));
            if (tp > before) positive = raw(flow + positive);
            if (tp < before) negative = raw(flow + negative);
            before = tp;
        }
        if (single(double(positive) + negative) == 0) return 0.0f;
        const float mfi = raw(100.0 - double(negative) * 100.0 / (double(positive) + negative));
        return single(std::floor(double(mfi) * 100.0) / 100.0);
    }
    float flow = 0, volume = 0;
    for (int i = lo; i <= hi; ++i) {
        const double high = v.at(i, kHigh), low = v.at(i, kLow);
        const float vol = v.at(i, volume_plane(window));
        if (high != low) flow = raw(double(flow) + (double(v.at(i, kClose)) * 2.0 - high - low) / (high - low) * vol);
        volume = raw(double(volume) + vol);
    }
    if (volume > 0) return single(std::floor(double(flow) / volume * 1000.0) / 1000.0);
    return 0.0f;
}

// ---- quotes --------------------------------------------------------------------------------------

namespace {

Result<float> quote_field(float open, float high, float low, float close, float volume, float change, int field) {
    switch (field) {
    case 1: return canon(open);
    case 2: return canon(high);
    case 3: return canon(low);
    case 4: return canon(close);
    case 5: return canon(volume);
    case 6: return canon(change);
    default: return -1.0f;
    }
}

Error row_error(int row) {
    return run_error(RunFault::Subscript, QStringLiteral("bar %1 outside the bar table").arg(row));
}

}  // namespace

Result<float> hist_bar_quote(const PeriodWindows& w, int days_back, int window, float bar_time, int field) {
    if (window >= 1 && window <= 3)
        return run_error(RunFault::Subscript, QStringLiteral("window code %1 is no minute window").arg(window));
    KAVO_WINDOW(v, w, window);
    float reference = v.at(kNewestPosition, kDate);
    int day = 0;
    // Down to position 1 whatever the count: the day counter ends the scan.
    for (int j = kNewestPosition - 1; j >= 1; --j) {
        const float date = v.at(j, kDate);
        if (date != reference) {
            ++day;
            reference = date;
        }
        if (day > days_back) return -1.0f;
        if (day == days_back && v.at(j, kMinuteTime) == bar_time)
            return quote_field(v.at(j, kOpen), v.at(j, kHigh), v.at(j, kLow), v.at(j, kClose), v.at(j, kMinuteVolume),
                               v.at(j, kChange), field);
    }
    return -1.0f;
}

Result<float> daily_quote(const BarTable& bars, int run_bar, int days_back, int field) {
    const int c = run_bar;
    if (c < 0 || c > bars.capacity()) return row_error(c);
    int first = 0, last = 0, day = 0;
    float reference = bars(c, kBarDate);
    if (days_back == 0) last = c;
    bool bounded = false;
    for (int i = c; i >= 1; --i) {
        const float date = bars(i, kBarDate);
        if (date == reference) continue;
        if (days_back == 0) {
            first = i + 1;
            bounded = true;
            break;
        }
        ++day;
        if (day == days_back) last = i;
        if (day > days_back) {
            first = i + 1;
            bounded = true;
            break;
        }
        reference = date;
    }
    // The oldest day in the table has no earlier day to bound its start.
    if (!bounded) return -1.0f;
    if (first > bars.capacity()) return row_error(first);
    float high = 0, low = 99999, volume = 0;
    for (int k = first; k <= last; ++k) {
        if (bars(k, kBarHigh) > high) high = bars(k, kBarHigh);
        if (bars(k, kBarLow) < low) low = bars(k, kBarLow);
        volume = raw(double(volume) + bars(k, kBarVolume));
    }
    return quote_field(bars(first, kBarOpen), high, low, bars(last, kBarClose), volume,
                       single(double(bars(last, kBarClose)) - bars(first - 1, kBarClose)), field);
}

// The running sum is taken to a whole number after every addition.
Result<int32_t> institutional_net_sum(const PeriodWindows& w, bool foreign, int n) {
    const WindowView& day = w.long_window(LongWindow::Day);
    if (day.count() < n) n = day.count();
    const int plane = foreign ? kDayForeignNet : kDayTrustNet;
    int32_t sum = 0;
    for (int p = kNewestPosition + 1 - n; p <= kNewestPosition; ++p) {
        const std::optional<int32_t> whole = to_int32(double(sum) + double(day.at(p, plane)));
        if (!whole) return run_error(RunFault::Overflow, QStringLiteral("institutional sum"));
        sum = *whole;
    }
    return sum;
}

}  // namespace kavo
