/*
 * Checks how a table of price bars is carried on from a live source: the feed interval, the bar a
 * request starts from, the copy of the current slot and the dropping of old rows from a full
 * table. Rows count from 1, and count is the row of the newest bar. The bar tests fill a table
 * through add_bar, call one function and compare rows and count; the slot tests add a SlotBarTable
 * with one filled row.
 */
#include "marketdata/live_bars.h"
#include "marketdata/quote_sources.h"

#include <gtest/gtest.h>

#include <functional>

#include <QString>

namespace {

using kavo::BarTable;
using kavo::OnlineStart;

// The 25 passed in comes back only for a button start while running, and there only for sources 9,
// 0, 12, 13 and 15; 4 and 5 stay at 1000, 7 and 10 at 100.
TEST(QuoteSources, FeedIntervalWhenGoingOnline) {
    struct Case {
        int source;
        int button_idle, button_running, auto_idle, auto_running;
    };
    const Case cases[] = {
        {4, 1000, 1000, 3000, 1000}, {5, 1000, 1000, 3000, 1000}, {9, 400, 25, 3000, 1000},
        {7, 100, 100, 100, 100},     {10, 100, 100, 100, 100},    {0, 400, 25, 200, 200},
        {12, 400, 25, 200, 200},     {13, 400, 25, 200, 200},     {15, 400, 25, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(kavo::online_feed_interval(c.source, OnlineStart::Button, false, 25), c.button_idle);
        EXPECT_EQ(kavo::online_feed_interval(c.source, OnlineStart::Button, true, 25), c.button_running);
        EXPECT_EQ(kavo::online_feed_interval(c.source, OnlineStart::Automatic, false, 25), c.auto_idle);
        EXPECT_EQ(kavo::online_feed_interval(c.source, OnlineStart::Automatic, true, 25), c.auto_running);
    }
}

// Intake is whatever the two lists leave over, so a source added to the count is expected to have
// one unless it is listed here too.
TEST(QuoteSources, KindsOfTheSixteen) {
    for (int source = 0; source < kavo::kQuoteSourceCount; ++source) {
        SCOPED_TRACE(source);
        const bool server = source == 4 || source == 5;
        const bool sql = source == 9 || source == 13 || source == 14 || source == 15;
        EXPECT_EQ(kavo::is_server_host(source), server);
        EXPECT_EQ(kavo::is_remote_sql(source), sql);
        EXPECT_EQ(kavo::has_intake(source), !server && !sql);
    }
    EXPECT_EQ(kavo::quote_source(14).host, 2);
    EXPECT_EQ(kavo::quote_source(13).host, 3);
    EXPECT_EQ(QString::fromUtf16(kavo::quote_source(7).caption), QStringLiteral("群益API"));
}

// The count goes up first, so the first bar lands in row 1; the caller must leave room below
// kBarCapacity. A date such as 1151215 is under 2^24 = 16777216, so a float holds it exactly.
void add_bar(BarTable& bars, float date, float time, float close = 100) {
    BarTable::Row& row = bars.row(++bars.count);
    row[kavo::kBarDate] = date;
    row[kavo::kBarTime] = time;
    row[kavo::kBarClose] = close;
}

// Dates are the year less 1911, then month and day: 2026 gives 115, hence 1151215. With two bars
// of one day the request starts at the second newest. A last bar at 1345 of an earlier day moves
// it to 850 of the next calendar day, be it a holiday: 1151231 gives 1160101.
TEST(LiveRequest, AsksFromTheLastStoredBar) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> bars;  // date, time
        int source;
        int shown;
        QDate today;
        const char* d;
        const char* t;
        // The same date with a leading 11 written as B, which keeps it at six characters: 1151215
        // becomes B51215. Six-digit dates stay as they are.
        const char* dte;
    };
    const QDate dec15(2026, 12, 15);
    const Case cases[] = {
        {"the bar before the last comes again", {{1151215, 1335}, {1151215, 1340}}, 4, 50, dec15, "1151215", "1335", "B51215"},
        {"after a day's last bar: next morning", {{1151212, 1340}, {1151212, 1345}}, 5, 50, dec15, "1151213", "850", "B51213"},
        {"across a month's end", {{1151130, 1340}, {1151130, 1345}}, 4, 50, dec15, "1151201", "850", "B51201"},
        {"across a year's end", {{1151231, 1340}, {1151231, 1345}}, 9, 50, QDate(2027, 1, 4), "1160101", "850", "B60101"},
        {"today's last bar itself", {{1151215, 1340}, {1151215, 1345}}, 4, 50, dec15, "1151215", "1345", "B51215"},
        {"a day's first bar itself", {{1151212, 1345}, {1151215, 850}}, 13, 50, dec15, "1151215", "850", "B51215"},
        {"a six-digit date stays as it is", {{991230, 900}, {991230, 905}}, 4, 50, dec15, "991230", "900", "991230"},
        {"no bars shown: all", {{1151215, 1335}, {1151215, 1340}}, 4, 1, dec15, "999999", "0900", "999999"},
        {"an intake source: all", {{1151215, 1335}, {1151215, 1340}}, 0, 50, dec15, "999999", "0900", "999999"},
        {"one bar: all", {{1151215, 1340}}, 4, 50, dec15, "999999", "0900", "999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarTable bars;
        for (auto [date, time] : c.bars) add_bar(bars, date, time);
        const kavo::LiveRequest r = kavo::live_request(bars, c.source, c.shown, c.today);
        EXPECT_EQ(r.d, QLatin1String(c.d));
        EXPECT_EQ(r.t, QLatin1String(c.t));
        EXPECT_EQ(r.dte, QLatin1String(c.dte));
    }
}

TEST(LiveRequest, TimeIsSentWithFourDigits) {
    EXPECT_EQ((kavo::LiveRequest{"1", "850", "1"}.tme()), QStringLiteral("0850"));
    EXPECT_EQ((kavo::LiveRequest{"1", "1340", "1"}.tme()), QStringLiteral("1340"));
}

// Fills time, open, high, low, close, change and volume of row 3. The change is 0, so one found in
// a bar later was worked out by copy_current_slot.
kavo::SlotBarTable slot_with(float time, float open, float high, float low, float close, float volume) {
    kavo::SlotBarTable slot_table;
    slot_table.current_slot = 3;
    const float values[] = {time, open, high, low, close, 0, volume};
    for (int column = 0; column < 7; ++column) slot_table(3, column) = values[column];
    return slot_table;
}

// Each slot breaks one condition only, so the three checks are tested apart. A refused slot must
// not leave a new bar behind.
TEST(CurrentSlot, OnlyAValidSlotIsCopied) {
    const kavo::SlotBarTable invalid[] = {
        slot_with(905, 100, 101, 10, 100, 5),  // low not above 10
        slot_with(905, 100, 101, 99, 0, 5),    // no close
        slot_with(0, 100, 101, 99, 100, 5),    // no end time
    };
    for (const kavo::SlotBarTable& slot_table : invalid) {
        BarTable bars;
        add_bar(bars, 1151215, 900);
        EXPECT_FALSE(kavo::copy_current_slot(bars, slot_table, 1151215));
        EXPECT_EQ(bars.count, 1);
    }
}

// Date and time must both match for a bar to be replaced: row 1 has the time 905 but another date,
// so the slot goes to a new row 3.
TEST(CurrentSlot, ReplacesTodaysBarOfItsTimeElseAppends) {
    BarTable bars;
    add_bar(bars, 1151212, 905, 90);   // another day at the same time
    add_bar(bars, 1151215, 900, 99.5f);
    const kavo::SlotBarTable slot_table = slot_with(905, 100, 102, 98, 101.25f, 7);

    EXPECT_TRUE(kavo::copy_current_slot(bars, slot_table, 1151215));
    ASSERT_EQ(bars.count, 3);
    EXPECT_EQ(bars(3, kavo::kBarDate), 1151215.0f);
    EXPECT_EQ(bars(3, kavo::kBarTime), 905.0f);
    EXPECT_EQ(bars(3, kavo::kBarHigh), 102.0f);
    EXPECT_EQ(bars(3, kavo::kBarLow), 98.0f);
    // The close less that of the bar before: 101.25 - 99.5 = 1.75, exact in binary, so no
    // tolerance is needed.
    EXPECT_EQ(bars(3, kavo::kBarChange), 1.75f);
    EXPECT_EQ(bars(3, kavo::kBarVolume), 7.0f);

    // The next tick of the same slot replaces the bar it made.
    kavo::SlotBarTable later = slot_with(905, 100, 103, 98, 102.5f, 9);
    EXPECT_TRUE(kavo::copy_current_slot(bars, later, 1151215));
    EXPECT_EQ(bars.count, 3);
    EXPECT_EQ(bars(3, kavo::kBarClose), 102.5f);
    EXPECT_EQ(bars(3, kavo::kBarVolume), 9.0f);
}

// Each close equals its old row number and so shows how far the rows moved. kLiveRoomRows bars go
// at once, then the new one is appended, hence the + 1 in the count.
TEST(CurrentSlot, AFullTableGivesWayAtItsOldEnd) {
    auto bars = std::make_unique<BarTable>();
    for (int i = 1; i <= kavo::kBarCapacity; ++i) add_bar(*bars, 1151214, float(i), float(i));
    EXPECT_TRUE(kavo::copy_current_slot(*bars, slot_with(905, 100, 102, 98, 101, 7), 1151215));
    ASSERT_EQ(bars->count, kavo::kBarCapacity - kavo::kLiveRoomRows + 1);
    EXPECT_EQ((*bars)(1, kavo::kBarClose), float(kavo::kLiveRoomRows + 1));
    EXPECT_EQ((*bars)(bars->count, kavo::kBarDate), 1151215.0f);
    EXPECT_EQ((*bars)(bars->count, kavo::kBarClose), 101.0f);
    EXPECT_EQ((*bars)(bars->count, kavo::kBarChange), float(101 - kavo::kBarCapacity));
}

}  // namespace

namespace {

// make_room returns the number of bars dropped. Bars 1 to 64 go, bar 65 becomes row 1, and the row
// after the new last one reads 0.
TEST(LiveRoom, AFullTableDropsItsOldestBars) {
    auto bars = std::make_unique<BarTable>();
    for (int i = 1; i <= kavo::kBarCapacity; ++i) add_bar(*bars, float(1000000 + i), 900, float(i));
    EXPECT_EQ(kavo::make_room(*bars, 64), 64);
    EXPECT_EQ(bars->count, kavo::kBarCapacity - 64);
    EXPECT_EQ((*bars)(1, kavo::kBarClose), 65.0f);
    EXPECT_EQ((*bars)(bars->count, kavo::kBarClose), float(kavo::kBarCapacity));
    EXPECT_EQ((*bars)(bars->count + 1, kavo::kBarClose), 0.0f);
    EXPECT_EQ(kavo::make_room(*bars, 64), 0);  // room enough: nothing moves
    EXPECT_EQ(bars->count, kavo::kBarCapacity - 64);
    const int all = bars->count;
    EXPECT_EQ(kavo::make_room(*bars, kavo::kBarCapacity + 5), all);  // more room than bars: all go
    EXPECT_EQ(bars->count, 0);
}

// The second newest bar is the anchor: the newest may still be replaced by the next poll.
TEST(LiveRoom, TheRowsATableGaveWayByAreFoundFromItsAnchor) {
    auto bars = std::make_unique<BarTable>();
    for (int i = 1; i <= 100; ++i) add_bar(*bars, 1151215, float(i), float(i));
    const kavo::BarAnchor anchor = kavo::anchor_bar(*bars);
    EXPECT_EQ(anchor.row, 99);
    const struct {
        const char* name;
        std::function<void(BarTable&)> change;
        int given_way;
    } cases[] = {
        {"nothing", [](BarTable&) {}, 0},
        {"a new bar", [](BarTable& b) { add_bar(b, 1151215, 101, 101); }, 0},
        {"room made", [](BarTable& b) {
             // Runs upward so that each row is read before it is overwritten. The anchor goes from
             // row 99 to 96, which makes 3.
             for (int i = 1; i + 3 <= b.count; ++i) b.row(i) = b.row(i + 3);
             b.count = int16_t(b.count - 3);
         }, 3},
        {"the anchor gone", [](BarTable& b) { b.count = 10; }, 0},
        {"bars before it came", [](BarTable& b) {
             // Runs downward, again to read each row before it is overwritten. The anchor ends at
             // row 101, and that counts as 0, not -2.
             for (int i = b.count; i >= 1; --i) b.row(i + 2) = b.row(i);
             b.count = int16_t(b.count + 2);
         }, 0},
    };
    // With count cut to 10 the anchor's values still lie in row 99, but rows past count are no
    // bars and must not be found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto changed = std::make_unique<BarTable>(*bars);
        c.change(*changed);
        EXPECT_EQ(kavo::rows_given_way(*changed, anchor), c.given_way);
    }
    // One bar has no second newest, so the anchor row is 0, meaning no anchor, and no rows are
    // reported.
    auto one = std::make_unique<BarTable>();
    add_bar(*one, 1151215, 900, 1);
    EXPECT_EQ(kavo::anchor_bar(*one).row, 0);
    EXPECT_EQ(kavo::rows_given_way(*one, kavo::anchor_bar(*one)), 0);
}

}  // namespace
