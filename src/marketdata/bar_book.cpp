/*
 * Keeps the five-minute bars and folds them into the bars of the chosen period. A load fills
 * base_bars and folds all of them, while live updates refold only from the newest bar back to a
 * display bar already known. Both walk base_bars from the newest row to the oldest through a
 * Folder, whereas the tables run oldest first from row 1, so folded bars are stored in reverse.
 * The boundaries in use are shared state that the walk itself may switch, which is why each bar
 * passes the session rule before it is fed.
 */
#include "marketdata/bar_book.h"

#include "common/basic_number.h"

#include <algorithm>
#include <cmath>

namespace kavo {

namespace {

// Not a plain range: 9 lies between these indexes and is left out.
bool is_us_product(int product_index) {
    return product_index == 6 || product_index == 7 || product_index == 8 || product_index == 10 ||
           product_index == 11;
}

// A stored date: a decade letter and five digits ("A50715" is 1050715), or a number.
std::optional<double> stored_date(const QString& text) {
    const QString t = text.trimmed();
    if (!t.isEmpty() && t[0] >= u'A' && t[0] <= u'Z') {
        const QString digits = t.mid(1);
        if (digits.size() != 5) return std::nullopt;
        for (QChar c : digits) {
            if (c < u'0' || c > u'9') return std::nullopt;
        }
        // The letter counts hundred-thousands from 10 upwards: "B00102" gives 11 * 100000 + 102 =
        // 1100102.
        return double((10 + (t[0].unicode() - u'A')) * 100000 + digits.toInt());
    }
    return read_number(t);
}

}  // namespace

// The sign of the lots picks the mark: 2 gives bought 2, -3 gives sold 3, and 0 gives one flatten.
PracticeMarks PracticeMarks::of_trade(float lots) {
    if (lots > 0) return {0, lots, 0};
    if (lots == 0) return {1, 0, 0};
    return {0, 0, -lots};
}

void PracticeMarks::add(const PracticeMarks& other) {
    flattens = to_single(double(flattens) + other.flattens);
    bought = to_single(double(bought) + other.bought);
    sold = to_single(double(sold) + other.sold);
}

void PracticeMarks::store(BarTable::Row& row) const {
    row[kBarFlattenMarks] = flattens;
    row[kBarBuyMarks] = bought;
    row[kBarSellMarks] = sold;
}

// Folds five-minute bars, newest first, into period bars.
class BarBook::Folder {
public:
    // With markers on, fill_marker_sums must have run for the present base_bars, since feed looks
    // up each row's trades through marker_start_.
    Folder(BarBook& book, int period, bool with_markers) : book_(book), period_(period), markers_(with_markers) {}

    // Takes bar `row` of base_bars; `done` receives a period bar when its first bar is met.
    Status feed(const BarTable::Row& b, int row, std::optional<PeriodBar>& done) {
        done.reset();
        const PeriodBoundaries& bounds = *book_.boundaries_;
        // The bar's time as a four-digit text; almost always a plain time, answered by table.
        const double time = b[kBarTime];
        // The range test keeps the table index within 0 to 9999. A fraction, a negative time or a
        // NaN fails it and goes the slower way by text.
        const bool plain = time == std::floor(time) && time >= 0 && time <= 9999;
        const int index = plain ? int(time) : 0;
        const QString text = plain ? QString() : format_number(time, QStringLiteral("0000"));

        // Bars arrive newest first, so the first one fed is the period's last in time: it gives
        // the date, the close and the period's end time, while the open has to wait for the oldest
        // bar.
        if (start_) {
            date_ = b[kBarDate];
            high_ = b[kBarHigh];
            low_ = b[kBarLow];
            close_ = b[kBarClose];
            const auto volume = to_int32(b[kBarVolume]);
            if (!volume) return volume_overflow(b);
            volume_ = *volume;
            marks_ = {};
            first_taken_ = true;
            end_time_ = plain ? double(bounds.period_end(period_, index))
                              : read_number(bounds.period_end(period_, text)).value_or(0);
            start_ = false;
        }
        if (markers_) {
            for (int i = book_.marker_start_[row]; i < book_.marker_start_[row + 1]; ++i) {
                marks_.add(book_.marker_values_[i]);
            }
        }
        high_ = std::max(high_, b[kBarHigh]);
        low_ = std::min(low_, b[kBarLow]);
        // The newest bar's volume was already taken by the start block, so adding it here as well
        // would count it twice.
        if (!first_taken_) {
            const auto volume = to_int32(double(volume_) + double(b[kBarVolume]));
            if (!volume) return volume_overflow(b);
            volume_ = *volume;
        }
        // Tested after the bar has been added, so that a period of a single bar starts and
        // completes within one call.
        const bool first = plain ? bounds.is_first_bar(period_, index) : bounds.is_first_bar(period_, text);
        if (first) {
            // The change is measured from the close before the period, found as the first bar's
            // close less its own change: a period close of 110 and a first bar that closed at 103
            // with change 3 give 110 - 100 = 10. Both folds then recompute changes from row 2 on,
            // so this value lasts only in row 1.
            done = PeriodBar{date_,
                             b[kBarOpen],
                             high_,
                             low_,
                             close_,
                             to_single(double(close_) - (double(b[kBarClose]) - double(b[kBarChange]))),
                             float(end_time_),
                             float(volume_),
                             marks_};
            // Output happens only here. Bars still held when the walk ends, because their period's
            // first bar was not reached, produce no period bar.
            start_ = true;
        } else {
            first_taken_ = false;
        }
        return {};
    }

private:
    Status volume_overflow(const BarTable::Row& b) const {
        return fail(QStringLiteral("成交量超出範圍：%1 %2").arg(double(b[kBarDate]), 0, 'f', 0).arg(double(b[kBarTime])));
    }

    BarBook& book_;
    int period_;
    bool markers_;
    bool start_ = true;
    bool first_taken_ = false;
    float date_ = 0, high_ = 0, low_ = 0, close_ = 0;
    PracticeMarks marks_;
    int32_t volume_ = 0;
    double end_time_ = 0;
};

// Selects the session row of the default product at once, so boundaries_ is not null when a fold
// or boundaries() uses it. The runner flags are held by reference and must outlive the book.
BarBook::BarBook(const SessionTimes& sessions, const PeriodSteps& steps, RunnerFlags& runner)
    : cache_(sessions, steps), runner_(runner) {
    build_period_boundaries(product_index);
    day_index.assign(1, DayIndexEntry{});
}

void BarBook::build_period_boundaries(int session_index) { boundaries_ = &cache_.get(session_index); }

// Goes by the newest bar, before the walk begins, and only moves on to the later session row; the
// way back for product 5 is apply_a50_rule. A daylight_end left at 0 puts the US products on the
// winter row for any date.
void BarBook::apply_session_switches(float newest_date) {
    if (product_index == 5 && newest_date >= kA50SessionSwitchDate) build_period_boundaries(10);
    if (is_us_product(product_index) && newest_date >= daylight_end) build_period_boundaries(kUsWinterSession);
}

// The walk runs back in time, so meeting the 16:00 bar of 1050714 means that this bar and the
// older ones belong to session row 5. It must therefore be called before that bar is fed.
void BarBook::apply_a50_rule(const BarTable::Row& bar) {
    if (product_index == 5 && bar[kBarDate] == kA50SessionSwitchDate - 1 && bar[kBarTime] == 1600) {
        build_period_boundaries(5);
    }
}

// Row 1 has no bar before it and keeps the change it came with, even when a lower `from` is
// passed.
void BarBook::recompute_changes(BarTable& table, int from, int to) {
    for (int i = std::max(from, 2); i <= to; ++i) {
        table(i, kBarChange) = to_single(double(table(i, kBarClose)) - double(table(i - 1, kBarClose)));
    }
}

// Counts each row's trades one slot ahead, then sums the counts into offsets. With 3 rows and
// trades on rows 2, 2 and 3, marker_start_ becomes 0, 0, 0, 2, 3: row 2 owns values 0 and 1, row 3
// owns value 2. Trades outside the table are skipped in both passes, which have to agree.
void BarBook::fill_marker_sums() {
    const int rows = base_bars.count;
    marker_start_.assign(rows + 2, 0);
    marker_values_.clear();
    // Grouped by row in list order, so that sums add up in the same order as a scan of the list.
    for (const PracticeTrade& trade : practice_trades) {
        if (trade.row >= 1 && trade.row <= rows) ++marker_start_[trade.row + 1];
    }
    for (int r = 1; r <= rows + 1; ++r) marker_start_[r] += marker_start_[r - 1];
    marker_values_.resize(marker_start_[rows + 1]);
    // A separate write position per row; advancing marker_start_ itself would destroy the offsets
    // that the folds read later.
    std::vector<int> next(marker_start_.begin(), marker_start_.end());
    for (const PracticeTrade& trade : practice_trades) {
        if (trade.row >= 1 && trade.row <= rows) marker_values_[next[trade.row]++] = PracticeMarks::of_trade(trade.lots);
    }
}

Status BarBook::load_bars(db::Database& working) {
    Result<db::Statement> st = working.prepare(QStringLiteral(
        "SELECT stk_date, stk_hhmm, stk_o, stk_h, stk_l, stk_c, stk_diff, stk_qty FROM ts5 "
        "ORDER BY stk_date DESC, stk_hhmm DESC LIMIT ?"));
    if (!st) return st.failure();
    // Together with the descending order, the limit keeps the newest bars and leaves out the
    // oldest.
    st->bind(1, int(bar_capacity));

    // Newest first, as read.
    std::vector<BarTable::Row> rows;
    rows.reserve(bar_capacity);
    for (;;) {
        Result<bool> more = st->step();
        if (!more) return more.failure();
        if (!*more) break;
        BarTable::Row bar{};
        const std::optional<double> date = stored_date(st->text(0));
        const std::optional<double> time = read_number(st->text(1));
        if (!date || !time) {
            return fail(QStringLiteral("ts5 資料錯誤：日期 \"%1\" 時間 \"%2\"").arg(st->text(0), st->text(1)));
        }
        bar[kBarDate] = to_single(*date);
        bar[kBarTime] = to_single(*time);
        const BarColumn columns[] = {kBarOpen, kBarHigh, kBarLow, kBarClose, kBarChange, kBarVolume};
        for (int i = 0; i < 6; ++i) {
            const std::optional<double> value = st->number(2 + i);
            if (!value) {
                return fail(QStringLiteral("ts5 資料錯誤：%1 %2 第 %3 欄不是數字").arg(st->text(0), st->text(1)).arg(3 + i));
            }
            bar[columns[i]] = to_single(*value);
        }
        rows.push_back(bar);
    }

    // Replace the tables only once every row has been read.
    auto base = std::make_unique<BarTable>();
    const int n = int(rows.size());
    // The newest row read, rows[0], lands in row n, and the oldest in row 1.
    for (int i = 0; i < n; ++i) base->row(n - i) = rows[i];
    base->count = int16_t(n);
    // After the swap `base` holds the former bars, so a failed fold can put them back. The display
    // bars need no such step, as fold_base_bars replaces them only on success.
    std::swap(base_bars, *base);
    if (Status folded = fold_base_bars(); !folded) {
        std::swap(base_bars, *base);
        return folded;
    }
    return {};
}

// Builds the result in a table of its own: a plain copy for period 2, a fold for the periods in
// range, and the display bars unchanged for any other period.
Status BarBook::fold_base_bars() {
    const int n = base_bars.count;
    auto display = std::make_unique<BarTable>();
    if (period_index == 2) {
        for (int i = 1; i <= n; ++i) display->row(i) = base_bars.row(i);
        display->count = int16_t(n);
    } else if (period_index >= kFirstPeriod && period_index <= kLastPeriod) {
        if (n > 0) apply_session_switches(base_bars(n, kBarDate));
        Folder folder(*this, period_index, false);
        std::vector<PeriodBar> folded;
        folded.reserve(n / 2 + 1);
        std::optional<PeriodBar> done;
        // Starting at the newest bar means that, when the capacity is reached, it is the oldest
        // periods that are missing.
        for (int i = n; i >= 1 && int(folded.size()) < bar_capacity; --i) {
            apply_a50_rule(base_bars.row(i));
            if (Status fed = folder.feed(base_bars.row(i), i, done); !fed) return fed;
            if (done) folded.push_back(*done);
        }
        const int m = int(folded.size());
        for (int i = 0; i < m; ++i) store(display->row(m - i), folded[i], false);
        display->count = int16_t(m);
    } else {
        *display = display_bars;
    }
    // Kept behind the last failing return, so that a fold that fails has not altered base_bars.
    recompute_changes(base_bars, 2, n);
    if (period_index >= 2 && period_index <= kLastPeriod) recompute_changes(*display, 2, display->count);
    std::swap(display_bars, *display);
    view = {display_bars.count, 1, display_bars.count};
    return {};
}

void BarBook::store(BarTable::Row& row, const PeriodBar& bar, bool with_markers) {
    row[kBarDate] = bar.date;
    row[kBarOpen] = bar.open;
    row[kBarHigh] = bar.high;
    row[kBarLow] = bar.low;
    row[kBarClose] = bar.close;
    row[kBarChange] = bar.change;
    row[kBarTime] = bar.time;
    row[kBarVolume] = bar.volume;
    if (with_markers) bar.marks.store(row);
}

Status BarBook::build_display_bars() {
    // Has to come before the folder is fed, because trades or base rows may have changed since the
    // offsets were last built.
    fill_marker_sums();
    const int base_count = base_bars.count;
    if (period_index == 2) {
        for (int i = 1; i <= base_count; ++i) {
            BarTable::Row& d = display_bars.row(i);
            std::copy_n(base_bars.row(i).begin(), kBarVolume + 1, d.begin());
            PracticeMarks sum;
            for (int k = marker_start_[i]; k < marker_start_[i + 1]; ++k) sum.add(marker_values_[k]);
            sum.store(d);
        }
        display_bars.count = int16_t(base_count);
    } else if (period_index >= kFirstPeriod && period_index <= kLastPeriod) {
        apply_session_switches(base_bars(base_count, kBarDate));
        // The last display bar may still be growing, so the one before it is the newest that can
        // be expected to come out the same again.
        const int r = display_bars.count - 1;
        // A fold of another period never continues this one: that would mix periods.
        const bool incremental = fold_incremental && folded_period_ == period_index && r >= 1;
        Folder folder(*this, period_index, true);
        std::vector<PeriodBar> folded;  // newest first
        folded.reserve(kMaxFoldedBars);
        std::optional<PeriodBar> done;
        bool matched = false;
        for (int i = base_count; i >= 1 && int(folded.size()) < kMaxFoldedBars; --i) {
            apply_a50_rule(base_bars.row(i));
            if (Status fed = folder.feed(base_bars.row(i), i, done); !fed) return fed;
            if (!done) continue;
            folded.push_back(*done);
            // Once the refold reproduces row r, older rows can stay. With 100 display bars r is
            // 99: the growing bar and the match make two folded bars, written to rows 99 and 100.
            // If a new period has begun there are three, and the count becomes 99 + 3 - 1 = 101.
            if (incremental && done->open == display_bars(r, kBarOpen) && done->close == display_bars(r, kBarClose) &&
                done->volume == display_bars(r, kBarVolume)) {
                matched = true;
                break;
            }
        }
        // Without a match the table is rewritten from row 1 with whatever was folded, at most
        // kMaxFoldedBars bars.
        const int first_row = matched ? r : 1;
        const int m = int(folded.size());
        for (int i = 0; i < m; ++i) store(display_bars.row(first_row + i), folded[m - 1 - i], true);
        display_bars.count = int16_t(first_row + m - 1);
        recompute_changes(display_bars, first_row, display_bars.count);
        fold_incremental = true;
        folded_period_ = period_index;
    }
    view = {display_bars.count, 1, display_bars.count};

    const float t = display_bars(display_bars.count, kBarTime);
    const float d = display_bars(display_bars.count, kBarDate);
    // The first build has no earlier bar to compare with and only records one. The last period is
    // told apart by date, the shorter ones by time.
    if (last_bar_time > 0 && last_bar_date > 0 && !runner_.fresh_run &&
        ((period_index < kLastPeriod && t != last_bar_time) || (period_index == kLastPeriod && d != last_bar_date))) {
        runner_.new_bar_pending = true;
    }
    last_bar_time = to_int16(t).value_or(last_bar_time);
    last_bar_date = d;
    return {};
}

// Each entry pairs a date with its last row, after a leading entry for row 0. If day D1 fills rows
// 1 to 60 and D2 rows 61 to 100, the index is {0, 0}, {D1, 60}, {D2, 100}; an empty table gives
// {0, 0} alone.
void BarBook::build_day_index() {
    day_index.clear();
    float current = 0;  // row 0 holds no bar
    for (int i = 1; i <= base_bars.count; ++i) {
        if (base_bars(i, kBarDate) != current) {
            day_index.push_back({current, float(i - 1)});
            current = base_bars(i, kBarDate);
        }
    }
    day_index.push_back({current, float(base_bars.count)});
}

// Call it after the rows have left base_bars, since the day index is rebuilt from what remains.
// With k = 3 a trade on row 5 moves to row 2, and trades on rows 1 to 3 are dropped with their
// bars.
void BarBook::base_rows_dropped(int k) {
    if (k <= 0) return;
    build_day_index();
    QList<PracticeTrade> kept;
    for (PracticeTrade trade : practice_trades) {
        if (trade.row <= k) continue;
        trade.row = int16_t(trade.row - k);
        kept.append(trade);
    }
    practice_trades = std::move(kept);
}

}  // namespace kavo
