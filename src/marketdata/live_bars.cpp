/*
 * Keeps a bar table current between polls: live_request reads its last rows to decide where the
 * server is asked from, copy_current_slot writes the intake's bar, and BarMerge finds or appends
 * bars by date and time. Rows count from 1 to bars.count. When the table is full, make_room shifts
 * the rows toward row 1, so row numbers held outside go stale; anchor_bar before a change and
 * rows_given_way after it tell by how much.
 */
#include "marketdata/live_bars.h"

#include "common/basic_number.h"
#include "common/roc_date.h"

#include <algorithm>

namespace kavo {

namespace {

QString whole_text(float v) { return QString::number(qint64(v)); }

LiveRequest all_bars() { return {QStringLiteral("999999"), QStringLiteral("0900"), QStringLiteral("999999")}; }

bool asks_from_last_bar(int source) { return source == 4 || source == 5 || source == 9 || (source >= 13 && source <= 15); }

}  // namespace

QString LiveRequest::tme() const { return t.rightJustified(4, QLatin1Char('0')); }

LiveRequest live_request(const BarTable& base, int source, int shown_bar_count, const QDate& today) {
    if (!asks_from_last_bar(source) || shown_bar_count <= 1 || base.count < 1) return all_bars();
    LiveRequest r;
    const int last = base.count;
    r.d = whole_text(base(last, kBarDate));
    r.t = whole_text(base(last, kBarTime));
    if (r.t == QLatin1String("1345")) {
        if (r.d.right(2).toInt() != today.day()) {
            // The next calendar day: the last bar's date plus one would be no date at a month's end.
            const std::optional<RocDate> day = roc_date_from_number(r.d.toInt());
            const std::optional<RocDate> next = day ? roc_from_gregorian(roc_to_gregorian(*day).addDays(1)) : std::nullopt;
            r.d = next ? QString::number(roc_date_number(*next)) : QString::number(r.d.toInt() + 1);
            r.t = QStringLiteral("850");
        }
    } else if (r.t != QLatin1String("850")) {
        // A single bar has none before it to start from, so everything is asked for.
        if (last < 2) return all_bars();
        r.d = whole_text(base(last - 1, kBarDate));
        r.t = whole_text(base(last - 1, kBarTime));
    }
    r.dte = r.d;
    if (r.d.size() == 7) {
        if (const std::optional<QString> text = roc_date_text(r.d.toInt())) r.dte = *text;
    }
    return r;
}

int make_room(BarTable& bars, int free_rows) {
    // A full table with free_rows 64 drops 64 bars; one that already has the room gives zero or
    // less and stays untouched.
    const int drop = std::min(int(bars.count), bars.count - (kBarCapacity - free_rows));
    if (drop <= 0) return 0;
    // Ascending order matters: each source row is read before it is overwritten.
    for (int i = 1; i + drop <= bars.count; ++i) bars.row(i) = bars.row(i + drop);
    for (int i = bars.count - drop + 1; i <= bars.count; ++i) bars.row(i) = {};
    bars.count = int16_t(bars.count - drop);
    return drop;
}

bool copy_current_slot(BarTable& base, const SlotBarTable& slot_table, int today_roc) {
    const int s = slot_table.current_slot;
    if (s < 0 || s >= kSlotRowCount) return false;
    const float end = slot_table(s, kSlotTime), close = slot_table(s, kSlotClose), low = slot_table(s, kSlotLow);
    // The negated tests refuse a NaN as well.
    if (!(end > 0) || !(close > 0) || !(low > 10)) return false;
    int row = 0;
    for (int i = 1; i <= base.count; ++i) {
        // Seven-digit ROC dates lie below 2^24, so a float holds them exactly and equality works.
        if (base(i, kBarDate) == float(today_roc) && base(i, kBarTime) == end) {
            row = i;
            break;
        }
    }
    if (row == 0) {
        if (base.count >= kBarCapacity) make_room(base, kLiveRoomRows);
        row = ++base.count;
    }
    BarTable::Row& bar = base.row(row);
    bar[kBarDate] = float(today_roc);
    bar[kBarTime] = end;
    bar[kBarOpen] = slot_table(s, kSlotOpen);
    bar[kBarHigh] = slot_table(s, kSlotHigh);
    bar[kBarLow] = low;
    bar[kBarClose] = close;
    // For row 1 this reads row 0, which must therefore exist.
    bar[kBarChange] = to_single(double(close) - double(base(row - 1, kBarClose)));
    bar[kBarVolume] = slot_table(s, kSlotVolume);
    return true;
}

BarMerge::BarMerge(BarTable& bars) : bars_(bars) { index(); }

void BarMerge::index() {
    rows_.clear();
    rows_.reserve(size_t(bars_.count));
    // emplace leaves an existing key alone, so the lowest row wins among duplicates.
    for (int i = 1; i <= bars_.count; ++i) rows_.emplace(bar_key(bars_(i, kBarDate), bars_(i, kBarTime)), i);
}

int BarMerge::find(float date, float time) const {
    const auto it = rows_.find(bar_key(date, time));
    return it == rows_.end() ? 0 : it->second;
}

int BarMerge::append(float date, float time) {
    if (bars_.count >= kBarCapacity) {
        make_room(bars_, kLiveRoomRows);
        // Each remaining bar has moved, so the map is rebuilt before the new row enters it.
        index();
    }
    const int row = ++bars_.count;
    rows_.emplace(bar_key(date, time), row);
    return row;
}

BarAnchor anchor_bar(const BarTable& bars) {
    if (bars.count < 2) return {};
    const int row = bars.count - 1;
    return {bars(row, kBarDate), bars(row, kBarTime), row};
}

int rows_given_way(const BarTable& bars, const BarAnchor& anchor) {
    if (anchor.row < 1) return 0;
    const uint64_t key = bar_key(anchor.date, anchor.time);
    // Giving way only moves bars toward row 1, so the search starts at the old row: anchored at
    // 500 and found at 436 returns 64.
    for (int i = std::min(anchor.row, int(bars.count)); i >= 1; --i) {
        if (bar_key(bars(i, kBarDate), bars(i, kBarTime)) == key) return anchor.row - i;
    }
    return 0;
}

}  // namespace kavo
