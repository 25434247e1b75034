#include "strategy/runner/period_window_builder.h"

#include "common/basic_number.h"
#include "strategy/program/periods.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace kavo {

namespace {

constexpr int kTimeSlots = 10000;  // every four-digit time

// Entries below which a full build of the main window stops. Slot 0 is not limited.
constexpr std::array<int, kMinuteSlots> kMainFloors = {0, 10, 50, 50, 50, 100, 100, 100, 100, 100};

// The period index of a minute slot: its file number less the base, 5分 2 .. 300分 11.
int period_of(int slot) { return kMinutePeriods[size_t(slot)].file_number - kPeriodFileNumberBase; }

// The bar time as the four-digit text the lists are compared with, read back as a number; -1 when
// that text is not four digits, so that it equals no list row.
int time_key(float time) {
    if (time == std::floor(time) && time >= 0 && time < kTimeSlots) return int(time);
    const QString text = format_number(time, QStringLiteral("0000"));
    if (text.size() != 4) return -1;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return -1;
    }
    return text.toInt();
}

// Volumes add up as whole numbers; one that is none (NaN, out of range) adds nothing.
int64_t whole_volume(float volume) {
    const double v = std::nearbyint(double(volume));
    return std::fabs(v) < 9.0e18 ? int64_t(v) : 0;
}

// Grows by half again so that rows appended one at a time rarely move the storage.
template <class T>
void reserve_for(std::vector<T>& v, size_t need) {
    if (v.capacity() >= need) return;
    v.reserve(std::max(need, std::min(need + need / 2, size_t(kBarCapacity) + 1)));
}

}  // namespace

PeriodWindowBuilder::PeriodWindowBuilder(Kind kind, const BarTable& base_bars) : kind_(kind), base_(base_bars) {}

PeriodWindowBuilder::PeriodWindowBuilder(const BarTable& base_bars, const DayIndex& day_index,
                                         const PeriodBoundaries& boundaries)
    : PeriodWindowBuilder(Kind::Main, base_bars) {
    day_index_ = &day_index;
    boundaries_ = &boundaries;
}

PeriodWindowBuilder::PeriodWindowBuilder(const BarTable& base_bars, const BacktestPeriodStarts& starts)
    : PeriodWindowBuilder(Kind::Backtest, base_bars) {
    for (int p = kFirstPeriod; p <= kLastPeriod; ++p) {
        auto& first = backtest_first_[p];
        first.assign(kTimeSlots, false);
        const auto& list = starts[p];
        for (size_t k = 0; k < list.size() && k < size_t(kBacktestStartRows) && list[k] != 0; ++k) {
            if (list[k] > 0 && list[k] < kTimeSlots) first[list[k]] = true;
        }
    }
}

void PeriodWindowBuilder::base_bars_changed(int first_row) { note_change(std::max(1, first_row)); }

PeriodWindowBuilder::RowIndex PeriodWindowBuilder::take_row_index() {
    RowIndex index;
    const int n = base_.count;
    if (kind_ != Kind::Backtest || rising_valid_ != n || date_runs_stale_) return index;
    index.rows = &base_;
    index.count = n;
    index.rising_from = std::move(rising_from_);
    index.date_runs = std::move(date_runs_);
    rising_valid_ = 0;
    date_runs_stale_ = true;
    return index;
}

void PeriodWindowBuilder::use_row_index(RowIndex&& index) {
    if (kind_ != Kind::Backtest || index.rows != &base_ || index.count != base_.count) return;
    // Everything else is worked out again, as after a change of every row.
    note_change(1);
    known_count_ = index.count;
    rising_from_ = std::move(index.rising_from);
    date_runs_ = std::move(index.date_runs);
    rising_valid_ = index.count;
    date_runs_stale_ = false;
}

void PeriodWindowBuilder::set_boundaries(const PeriodBoundaries& boundaries) {
    boundaries_ = &boundaries;
    for (Series& s : series_) {
        // Labels and first bars of every row may differ: nothing folded stays.
        s.folded = 0;
        s.dirty_from = 1;
        s.cut_bar = -1;
    }
    last_rows_.valid = false;
}

void PeriodWindowBuilder::note_change(int first_row) {
    for (Series& s : series_) s.dirty_from = std::min(s.dirty_from, first_row);
    base_touched_from_ = std::min(base_touched_from_, first_row);
    date_runs_stale_ = true;
    entries_check_ = true;
    rising_valid_ = std::min(rising_valid_, first_row - 1);
    last_rows_.valid = false;
}

bool PeriodWindowBuilder::is_first_bar(int period, float time) const {
    const int key = time_key(time);
    if (key < 0) return false;
    return kind_ == Kind::Main ? boundaries_->is_first_bar(period, key) : bool(backtest_first_[period][key]);
}

float PeriodWindowBuilder::label_of(int period, float time) const {
    if (kind_ == Kind::Backtest) return time;
    const int key = time_key(time);
    if (key >= 0) return float(boundaries_->period_end(period, key));
    const QString text = boundaries_->period_end(period, format_number(time, QStringLiteral("0000")));
    return to_single(read_number(text).value_or(0));
}

PeriodWindowBuilder::Series& PeriodWindowBuilder::folded_series(int slot) {
    Series& s = series_[slot];
    const int n = base_.count;
    int from = s.dirty_from;
    if (s.folded != n) from = std::min(from, std::min(s.folded, n) + 1);
    if (from <= n || s.folded > n) refold(slot, from);
    return s;
}

void PeriodWindowBuilder::refold(int slot, int from) {
    Series& s = series_[slot];
    const int period = period_of(slot);
    const int n = std::max(0, int(base_.count));

    // Rows before `from` fold as before. Row from - 1 decides where to restart: were `from` a
    // first bar that no longer is, it would now belong to the bar of the row below it.
    const int keep = std::min({from - 1, s.folded, n});
    const int first_bar = keep >= 1 ? s.rows[keep].bar : 0;
    const int restart = keep >= 1 ? s.starts[first_bar] : 1;

    s.starts.resize(first_bar);
    reserve_for(s.rows, size_t(n) + 1);
    reserve_for(s.starts, size_t(n));
    reserve_for(s.bars, size_t(n));
    s.rows.resize(size_t(n) + 1);

    float high = 0, low = 0;
    int64_t volume = 0;
    for (int r = restart; r <= n; ++r) {
        const BarTable::Row& b = base_.row(r);
        if (r == restart || is_first_bar(period, b[kBarTime])) {
            s.starts.push_back(r);
            high = b[kBarHigh];
            low = b[kBarLow];
            volume = whole_volume(b[kBarVolume]);
        } else {
            if (b[kBarHigh] > high) high = b[kBarHigh];
            if (b[kBarLow] < low) low = b[kBarLow];
            volume += whole_volume(b[kBarVolume]);
        }
        s.rows[size_t(r)] = FoldedRow{int32_t(s.starts.size()) - 1, high, low, label_of(period, b[kBarTime]), volume};
    }
    s.folded = n;
    s.dirty_from = INT_MAX;

    s.bars.resize(s.starts.size());
    for (int bar = first_bar; bar < int(s.bars.size()); ++bar) s.bars[size_t(bar)] = cut(s, bar, bar_end(s, bar));
    if (s.cut_bar >= first_bar) s.cut_bar = -1;
    s.touched_from = std::min(s.touched_from, first_bar);
}

int PeriodWindowBuilder::bar_end(const Series& s, int bar) const {
    return bar + 1 < int(s.starts.size()) ? s.starts[size_t(bar) + 1] - 1 : s.folded;
}

std::array<float, kMinutePlanes> PeriodWindowBuilder::cut(const Series& s, int bar, int row) const {
    const BarTable::Row& first = base_.row(s.starts[size_t(bar)]);
    const BarTable::Row& last = base_.row(row);
    const FoldedRow& f = s.rows[size_t(row)];
    return {last[kBarDate],
            first[kBarOpen],
            f.high,
            f.low,
            last[kBarClose],
            to_single(double(last[kBarClose]) - (double(first[kBarClose]) - double(first[kBarChange]))),
            f.label,
            float(f.volume)};
}

void PeriodWindowBuilder::place_cut(Series& s, int bar, int row) {
    if (s.cut_bar == bar && s.cut_row == row) return;
    if (s.cut_bar >= 0 && s.cut_bar != bar) {
        s.bars[size_t(s.cut_bar)] = cut(s, s.cut_bar, bar_end(s, s.cut_bar));
        s.touched_from = std::min(s.touched_from, s.cut_bar);
    }
    const bool whole = row == bar_end(s, bar);
    if (whole && s.cut_bar != bar) {
        s.cut_bar = -1;  // the complete bar is there already
        return;
    }
    s.bars[size_t(bar)] = cut(s, bar, row);
    s.touched_from = std::min(s.touched_from, bar);
    s.cut_bar = whole ? -1 : bar;
    s.cut_row = row;
}

void PeriodWindowBuilder::extend_rising() {
    const int n = base_.count;
    reserve_for(rising_from_, size_t(n) + 1);
    rising_from_.resize(size_t(n) + 1);
    for (int r = std::max(1, rising_valid_ + 1); r <= n; ++r) {
        const bool rises = r > 1 && base_(r, kBarTime) >= base_(r - 1, kBarTime);
        rising_from_[size_t(r)] = rises ? rising_from_[size_t(r) - 1] : r;
    }
    rising_valid_ = n;
}

int PeriodWindowBuilder::scan_down(int top, int bottom, float bar_time) const {
    if (top < bottom) return 0;
    if (rising_from_[size_t(top)] <= bottom) {
        // Times that never fall: the first row a scan down meets is found by halving.
        int low = bottom, high = top + 1;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (base_(mid, kBarTime) <= bar_time) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        return low > bottom ? low - 1 : 0;
    }
    for (int r = top; r >= bottom; --r) {
        if (base_(r, kBarTime) <= bar_time) return r;
    }
    return 0;
}

// Where times never fall the row a scan down meets is the one whose next row is later than the
// bar: the row found last time or the one after it is checked so before any search.
[[gnu::always_inline]] inline int PeriodWindowBuilder::scan_down_near(int top, int bottom, float bar_time, int near) const {
    if (top >= bottom && rising_from_[size_t(top)] <= bottom) {
        for (const int r : {near + 1, near}) {
            if (r < bottom || r > top) continue;
            if (base_(r, kBarTime) <= bar_time && (r == top || !(base_(r + 1, kBarTime) <= bar_time))) return r;
        }
    }
    return scan_down(top, bottom, bar_time);
}

// The rows of the date a scan down searches, from `top` down to `bottom`; false when none.
bool PeriodWindowBuilder::main_rows(float bar_date, int& top, int& bottom) const {
    const int n = base_.count;
    const DayIndex& index = *day_index_;
    const auto last_row = [&](int k) { return k >= 0 ? std::clamp(int(index[size_t(k)].last_row), 0, n) : 0; };
    int k = int(index.size()) - 1;
    const int covered = last_row(k);

    // Rows the index does not cover yet are looked up as the entries that updating it would make.
    for (int r = n; r > covered;) {
        const float date = base_(r, kBarDate);
        int low = r;
        while (low > covered + 1 && base_(low - 1, kBarDate) == date) --low;
        int rows_bottom = low;
        if (low == covered + 1 && k >= 0 && index[size_t(k)].date == date) {
            rows_bottom = last_row(k - 1) + 1;  // they extend the newest entry
            --k;
        }
        if (date == bar_date) {
            top = r;
            bottom = rows_bottom;
            return true;
        }
        r = low - 1;
    }
    // The newest entry of the date; an entry merged above is done with.
    auto it = std::lower_bound(entries_by_date_.begin(), entries_by_date_.end(), bar_date,
                               [](const std::pair<float, int32_t>& e, float date) { return e.first < date; });
    if (it == entries_by_date_.end() || it->first != bar_date || it->second > k) return false;
    top = last_row(it->second);
    bottom = last_row(it->second - 1) + 1;
    return true;
}

namespace {

bool same_entry(const DayIndexEntry& a, const DayIndexEntry& b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Two loads each instead of a call to compare ten bytes.
bool same_mask(const PeriodMask& a, const PeriodMask& b) {
    static_assert(sizeof(PeriodMask) == 10);
    uint64_t a8, b8;
    uint16_t a2, b2;
    std::memcpy(&a8, a.data(), 8);
    std::memcpy(&b8, b.data(), 8);
    std::memcpy(&a2, a.data() + 8, 2);
    std::memcpy(&b2, b.data() + 8, 2);
    return a8 == b8 && a2 == b2;
}

}  // namespace

// Asked before every scan: the index mostly is the one seen, with no change of the base bars since.
[[gnu::always_inline]] inline bool PeriodWindowBuilder::entries_seen() const {
    const DayIndex& index = *day_index_;
    return !entries_check_ && index.size() == entries_seen_.size() && (index.empty() || same_entry(index.back(), entries_seen_.back()));
}

void PeriodWindowBuilder::update_entries_by_date() {
    const DayIndex& index = *day_index_;
    const auto same = same_entry;
    if (index.size() == entries_seen_.size() && (index.empty() || same(index.back(), entries_seen_.back()))) {
        if (!entries_check_) return;
        entries_check_ = false;
        if (std::equal(index.begin(), index.end(), entries_seen_.begin(), same)) return;
    }
    entries_seen_.assign(index.begin(), index.end());
    entries_check_ = false;
    last_rows_.valid = false;
    entries_by_date_.clear();
    for (size_t k = 0; k < index.size(); ++k) {
        if (!std::isnan(index[k].date)) entries_by_date_.emplace_back(index[k].date, int32_t(k));
    }
    std::sort(entries_by_date_.begin(), entries_by_date_.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
}

int PeriodWindowBuilder::find_backtest(float bar_date, float bar_time) {
    if (date_runs_stale_) {
        date_runs_.clear();
        for (int r = 1; r <= base_.count;) {
            const float date = base_(r, kBarDate);
            int last = r;
            while (last < base_.count && base_(last + 1, kBarDate) == date) ++last;
            if (!std::isnan(date)) date_runs_.push_back({date, r, last});
            r = last + 1;
        }
        std::sort(date_runs_.begin(), date_runs_.end(), [](const DateRun& a, const DateRun& b) {
            return a.date != b.date ? a.date < b.date : a.last > b.last;
        });
        date_runs_stale_ = false;
    }
    // The bar after the last one asked mostly lies in the same run of its date, a row on.
    LastRows& last = last_rows_;
    if (last.valid && last.date == bar_date && last.found) {
        if (const int r = scan_down_near(last.top, last.bottom, bar_time, last.row)) {
            last.row = r;
            return r;
        }
    }
    // The newest run of the date first: the same row a scan down from the newest bar meets first.
    auto it = std::lower_bound(date_runs_.begin(), date_runs_.end(), bar_date,
                               [](const DateRun& run, float date) { return run.date < date; });
    last = {true, bar_date, it != date_runs_.end() && it->date == bar_date, 0, 0, 0};
    if (last.found) {
        last.top = it->last;
        last.bottom = it->first;
    }
    for (; it != date_runs_.end() && it->date == bar_date; ++it) {
        if (const int r = scan_down(it->last, it->first, bar_time)) {
            if (it->last == last.top && it->first == last.bottom) last.row = r;
            return r;
        }
    }
    return 0;
}

int PeriodWindowBuilder::find_current(float bar_date, float bar_time) {
    update_rising();
    if (kind_ == Kind::Backtest) return find_backtest(bar_date, bar_time);
    if (!entries_seen()) update_entries_by_date();
    LastRows& last = last_rows_;
    if (!last.valid || last.date != bar_date) {
        last.valid = true;
        last.date = bar_date;
        last.found = main_rows(bar_date, last.top, last.bottom);
    }
    if (!last.found) return 0;
    last.row = scan_down_near(last.top, last.bottom, bar_time, last.row);
    return last.row;
}

// The main window's next bar when the run asks for the base rows alone, the same way into the same
// windows, and the bar is the row after the last one found among the rows of the same date: the
// one view moves a row on. False for anything else, which the full build works out.
[[gnu::always_inline]] inline bool PeriodWindowBuilder::next_base_row(PeriodWindows& windows, const PeriodMask& mask,
                                                                     float bar_date, float bar_time, int run_bar_number,
                                                                     int program_period) {
    const UsedSlots& used = used_slots_;
    LastRows& last = last_rows_;
    const int n = base_.count;
    // A change of the base bars since the last build leaves last_rows_ invalid.
    if (!used.base_only || !last.valid || !last.found || last.date != bar_date || n != known_count_ ||
        rising_valid_ < n || last_windows_ != &windows || windows.generation != last_generation_ ||
        used.program_period != program_period || !same_mask(used.mask, mask) || !entries_seen())
        return false;
    const int r = last.row + 1;
    if (r < last.bottom || r > last.top || rising_from_[size_t(last.top)] > last.bottom || !(base_(r, kBarTime) <= bar_time) ||
        (r < last.top && base_(r + 1, kBarTime) <= bar_time))
        return false;
    last.row = r;
    anchor_ = r;
    const WindowView& previous = windows.minute[0];
    const int limit = run_bar_number == 1 ? kNewestPosition - kMainFloors[0] : std::min(previous.count() + 1, kNewestPosition);
    const WindowView view(base_.row(r).data(), kBarColumnCount, std::min(limit, r));
    if (!(view == previous)) {
        uint32_t next = last_generation_ + 1;
        if (next == 0) next = 1;
        windows.generation = last_generation_ = next;
    }
    windows.minute[0] = view;
    return true;
}

void PeriodWindowBuilder::build(PeriodWindows& windows, const PeriodMask& mask, float bar_date, float bar_time,
                                int run_bar_number, int program_period) {
    if (!next_base_row(windows, mask, bar_date, bar_time, run_bar_number, program_period))
        build_full(windows, mask, bar_date, bar_time, run_bar_number, program_period);
}

void PeriodWindowBuilder::build_full(PeriodWindows& windows, const PeriodMask& mask, float bar_date, float bar_time,
                                     int run_bar_number, int program_period) {
    const int n = base_.count;
    if (n != known_count_) {
        note_change(std::min(n, known_count_) + 1);
        known_count_ = n;
    }

    // A run asks with one mask on every bar: its slots are worked out once.
    UsedSlots& used = used_slots_;
    const bool same_ask = used.valid && same_mask(used.mask, mask) && used.program_period == program_period;
    if (!same_ask) {
        used = UsedSlots{true, mask, program_period, {}, 0, false, false};
        for (int s = 0; s < kMinuteSlots; ++s) {
            if (!mask[s]) continue;
            used.list[size_t(used.count++)] = s;
            used.shorter = used.shorter || period_of(s) < program_period;
        }
        used.base_only = kind_ == Kind::Main && used.count == 1 && used.list[0] == 0 && !used.shorter;
    }
    const bool full = kind_ == Kind::Backtest || run_bar_number == 1 || used.shorter;

    int current = used.count > 0 ? find_current(bar_date, bar_time) : 0;
    if (current > 0) {
        anchor_ = current;
    } else if (!full && anchor_ <= n) {
        // Nothing is copied: the windows stay at the last bar while their counts go on.
        current = anchor_;
    }

    bool changed = windows.generation == 0;
    // The other slots were emptied by the last build into the same windows unless the mask or the
    // windows changed since, or someone set views by hand (generation 0).
    if (!same_ask || last_windows_ != &windows || windows.generation != last_generation_ || windows.generation == 0) {
        for (int s = 0; s < kMinuteSlots; ++s) {
            if (mask[s]) continue;
            changed = changed || !(WindowView() == windows.minute[s]);
            windows.minute[s] = WindowView();
        }
    }
    for (int k = 0; k < used.count; ++k) {
        const int s = used.list[size_t(k)];
        WindowView view;
        if (current > 0) {
            const float* newest;
            int stride, available;
            bool touched;
            if (s == 0) {
                newest = base_.row(current).data();
                stride = kBarColumnCount;
                available = current;
                touched = base_touched_from_ <= current;
            } else {
                Series& series = folded_series(s);
                const int bar = series.rows[size_t(current)].bar;
                place_cut(series, bar, current);
                newest = series.bars[size_t(bar)].data();
                stride = kMinutePlanes;
                available = bar + 1;
                touched = series.touched_from <= bar;
                // Only a series of a used slot is folded or cut, so only those need a reset.
                series.touched_from = INT_MAX;
            }
            const int floor = kind_ == Kind::Main ? kMainFloors[s] : 0;
            const int limit = full ? kNewestPosition - floor : std::min(windows.minute[s].count() + 1, kNewestPosition);
            view = WindowView(newest, stride, std::min(limit, available));
            changed = changed || touched;
        }
        changed = changed || !(view == windows.minute[s]);
        windows.minute[s] = view;
    }

    base_touched_from_ = INT_MAX;
    if (changed) {
        uint32_t next = std::max(windows.generation, last_generation_) + 1;
        if (next == 0) next = 1;  // 0 stands for views set by hand
        windows.generation = last_generation_ = next;
    }
    last_windows_ = &windows;
}

}  // namespace kavo
