#pragma once
// The pieces of one live poll that need no window: where the server pages are asked from, and
// the copy of the intake's current slot bar into the bars.

#include "common/result.h"
#include "marketdata/bar_table.h"
#include "marketdata/slot_bars.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <unordered_map>

namespace kavo {

// The bar from which a poll asks the server: d and t as decimal texts ("1151215", "850"), and
// d as sent (seven-digit dates in their text form, "999999" as it is).
struct LiveRequest {
    QString d;
    QString t;
    QString dte;
    bool all_bars() const { return d == QLatin1String("999999"); }
    // t with four digits, as the page wants it ("0850").
    QString tme() const;
};

// Sources 4, 5, 9, 13, 14, 15 with more than one bar shown ask from the last stored bar: after a
// day's last bar (13:45) from 08:50 of the next day unless that bar is today's, from the first bar
// of a day (08:50) from that bar, otherwise from the bar before the last, so the last comes again.
// Everything else asks for all bars.
LiveRequest live_request(const BarTable& base, int source, int shown_bar_count, const QDate& today);

// The slot bar of the intake becomes today's bar of its end time (appended when there is none):
// only a slot with an end time, a close and a low above 10. False when nothing was written.
// A full table gives way at its old end.
bool copy_current_slot(BarTable& base, const SlotBarTable& slot_table, int today_roc);

// A day of five-minute bars and then some: the room a live poll keeps at the table's end.
inline constexpr int kLiveRoomRows = 64;

// Drops the oldest bars so that `free_rows` rows are left below kBarCapacity, as a load keeps the
// newest bars; the number of bars dropped.
int make_room(BarTable& bars, int free_rows);

// The rows of a table by date and time, for a merge that overwrites the bar it finds and appends
// the others. A bar appended to a full table makes the table give way at its old end
// (kLiveRoomRows at a time), as a live poll's does; the rows found since follow.
class BarMerge {
public:
    explicit BarMerge(BarTable& bars);
    // The row of the bar of that date and time, the first as a scan from row 1 finds it; 0: none.
    int find(float date, float time) const;
    // A new last row for the bar of that date and time.
    int append(float date, float time);

private:
    void index();
    BarTable& bars_;
    std::unordered_map<uint64_t, int> rows_;
};

// Where a bar stood in a table, so that after a poll the rows the table gave way by are known.
struct BarAnchor {
    float date = 0;
    float time = 0;
    int row = 0;  // 0: no anchor
};
// The second newest bar, which a poll no longer changes (the newest may still take ticks).
BarAnchor anchor_bar(const BarTable& bars);
// How many rows toward row 1 the anchored bar has moved since; 0 when it stands where it stood,
// or cannot be found, or moved the other way.
int rows_given_way(const BarTable& bars, const BarAnchor& anchor);

}  // namespace kavo
