/*
 * Writes bars to the ts5 table, reads them back, carries them through the backup file onto a
 * downloaded page, and seeds the day's slots from them. The first part uses the databases of the
 * installation fixture; the seeding tests work in memory. Both build their bars with one helper
 * that derives high, low and change, so expected rows can be worked out from open and close. Dates
 * are numbers in memory and text in the database, and most of the storage cases turn on that
 * conversion or on a write that must succeed as a whole.
 */
#include "marketdata/bar_store.h"

#include "support/slot_of_minute_table.h"
#include "support/installation_fixture.h"
#include "marketdata/bar_backup.h"
#include "marketdata/bar_book.h"
#include "marketdata/bar_page.h"
#include "marketdata/slot_bars.h"

namespace {

using kavo::BarTable;

struct StoredBar {
    float date, time, open, close, volume;
};

// Derives the columns StoredBar lacks: high is close + 1, low is open - 1 and change is 0.5. Open
// 101 and close 102.25 thus give 103.25 and 100.
void set_bars(BarTable& table, const QList<StoredBar>& bars) {
    table.count = int16_t(bars.size());
    for (int i = 0; i < bars.size(); ++i) {
        auto& row = table.row(i + 1);
        row[kavo::kBarDate] = bars[i].date;
        row[kavo::kBarTime] = bars[i].time;
        row[kavo::kBarOpen] = bars[i].open;
        row[kavo::kBarHigh] = bars[i].close + 1;
        row[kavo::kBarLow] = bars[i].open - 1;
        row[kavo::kBarClose] = bars[i].close;
        row[kavo::kBarChange] = 0.5f;
        row[kavo::kBarVolume] = bars[i].volume;
    }
}

class BarStoreTest : public InstallationFixture {
protected:
    // Reads in rowid order, so the result shows the order in which bars were written and not a
    // sorted one.
    QStringList ts5_rows() {
        kavo::db::Database db = open("qupon1.fan");
        auto st = db.prepare(QStringLiteral("SELECT stk_date, stk_hhmm, stk_c, stk_qty FROM ts5 ORDER BY rowid"));
        EXPECT_TRUE(st.ok());
        QStringList rows;
        while (*st->step()) {
            rows << QStringLiteral("%1 %2 %3 %4").arg(st->text(0), st->text(1)).arg(st->real(2)).arg(st->integer(3));
        }
        return rows;
    }
};

// Dates past 991231 are stored in six characters by turning the leading 10 into A and 11 into B:
// 1050715 becomes "A50715". Times get a leading zero, 850 becoming "0850". The volume of 70000
// does not fit in 16 bits, so it also checks the width of that column.
TEST_F(BarStoreTest, WritesTheDateFormAndReadsBackTheSameBars) {
    auto bars = std::make_unique<BarTable>();
    set_bars(*bars, {{990105, 1345, 10, 11, 3}, {1050715, 850, 20, 21.5f, 4}, {1150313, 905, 30, 31, 70000}});
    kavo::db::Database working = open("qupon1.fan");
    ASSERT_TRUE(kavo::store_bars(working, *bars).ok());
    EXPECT_EQ(ts5_rows(), (QStringList{"990105 1345 11 3", "A50715 0850 21.5 4", "B50313 0905 31 70000"}));

    kavo::RunnerFlags runner;
    kavo::BarBook book(kavo::standard_session_times(), kavo::standard_period_steps(), runner);
    ASSERT_TRUE(book.load_bars(working).ok());
    ASSERT_EQ(book.base_bars.count, 3);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        for (int c : {kavo::kBarDate, kavo::kBarTime, kavo::kBarOpen, kavo::kBarHigh, kavo::kBarLow, kavo::kBarClose,
                      kavo::kBarVolume}) {
            EXPECT_EQ(book.base_bars(i, c), (*bars)(i, c));
        }
    }
}

TEST_F(BarStoreTest, NoBarsLeaveTheTableEmpty) {
    kavo::db::Database working = open("qupon1.fan");
    ASSERT_TRUE(kavo::store_bars(working, BarTable()).ok());
    EXPECT_TRUE(ts5_rows().isEmpty());
}

// The first bar is good and the second has a date of zero. Finding the old rows untouched shows
// that the good bar was not written either: storing replaces the whole table or nothing.
TEST_F(BarStoreTest, ABarThatCannotBeWrittenLeavesTheOldRows) {
    const QStringList before = ts5_rows();
    ASSERT_EQ(before.size(), bar_count());
    auto bars = std::make_unique<BarTable>();
    set_bars(*bars, {{1050715, 850, 1, 1, 1}, {0, 850, 1, 1, 1}});
    kavo::db::Database working = open("qupon1.fan");
    const kavo::Status stored = kavo::store_bars(working, *bars);
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error(), QStringLiteral("K線無法存檔：第 2 根 0 850"));
    EXPECT_EQ(ts5_rows(), before);
}

// The stored bars are 08:50 and 08:55, the page's 08:55 and 09:00. Only 08:55 is in both and takes
// the backup's values; 08:50 is not added, and 09:00 keeps the page's close of 2.
TEST_F(BarStoreTest, TheBackupWrittenAtShutDownOverlaysADownloadedPage) {
    auto stored = std::make_unique<BarTable>();
    set_bars(*stored, {{1150313, 850, 100, 101.5f, 12}, {1150313, 855, 101, 102.25f, 9}});
    kavo::db::Database working = open("qupon1.fan");
    ASSERT_TRUE(kavo::store_bars(working, *stored).ok());
    const QString backup = folder() + QStringLiteral("/ksave5TX.dat");
    ASSERT_TRUE(kavo::write_bar_backup(working, backup, kavo::CodePage::big5()).ok());

    auto bars = std::make_unique<BarTable>();
    kavo::BarPageContext context;
    context.bars = bars.get();
    context.bar_backup_on = true;
    context.backup_file = backup;
    const QString page = QStringLiteral(
        "<tr><td>B50313</td><td>0855</td><td>1</td><td>1</td><td>1</td><td>1</td><td>0</td><td>1</td><td>1</td></tr>"
        "<tr><td>B50313</td><td>0900</td><td>2</td><td>2</td><td>2</td><td>2</td><td>0</td><td>2</td><td>1</td></tr>");
    const kavo::Result<kavo::PageParse> parse = kavo::parse_bar_page(page, context);
    ASSERT_TRUE(parse.ok()) << parse.error().toStdString();
    ASSERT_EQ(bars->count, 2);
    // Columns in order: date, open, high, low, close, change, time, volume. The page's bar had 1
    // in every price, so 101, 103.25, 100 and 102.25 can only come from the backup.
    EXPECT_EQ(bars->row(1), (BarTable::Row{1150313, 101, 103.25f, 100, 102.25f, 0.5f, 855, 9, 0, 0, 0, 0, 0}));
    EXPECT_EQ((*bars)(2, kavo::kBarClose), 2);
}

// ---- slot bars seeded from the day's bars --------------------------------------------------------

TEST(SlotSeeding, FillsTodaysRowsAndCarriesTheCloseThroughTheRest) {
    const kavo::SlotOfMinuteTable& slot_of_minute = kavo::testing::slot_of_minute_table();
    auto bars = std::make_unique<BarTable>();
    set_bars(*bars, {{1150312, 850, 90, 91, 5},  // an earlier day at the same time of day
                     {1150312, 1345, 99, 100, 6},
                     {1150313, 850, 100, 101, 7},
                     {1150313, 855, 101, 102, 8},
                     {1150313, 905, 103, 104, 9}});
    kavo::SlotBarTable slot_bars;
    // Leftovers in a row that gets no bar and in one that does. Both must be gone afterwards, so
    // seeding has to overwrite rows completely.
    slot_bars(5, kavo::kSlotOpen) = 7;
    slot_bars(106, kavo::kSlotDayVolume) = 99;
    kavo::seed_slot_bars(slot_bars, *bars, slot_of_minute, 1150313);

    struct Expected {
        int row;
        kavo::SlotBarTable::Row values;
    };
    // Slots are five minutes long: 08:50 is minute 530 and 530 / 5 = 106, 09:05 gives 109, and 288
    // ends the day. Rows before the first bar carry 100, the last close of the day before; the gap
    // at 108 carries 102 from row 107.
    const Expected rows[] = {
        {0, {0, 0, 0, 0, 100, 0, 0, 0}},
        {5, {0, 0, 0, 0, 100, 0, 0, 0}},
        {105, {0, 0, 0, 0, 100, 0, 0, 0}},
        {106, {850, 100, 102, 99, 101, 0.5f, 7, 0}},  // the bar ending 08:50 holds the quotes of 08:45
        {107, {855, 101, 103, 100, 102, 0.5f, 8, 0}},
        {108, {0, 0, 0, 0, 102, 0, 0, 0}},             // no bar ending 09:00
        {109, {905, 103, 105, 102, 104, 0.5f, 9, 0}},
        {288, {0, 0, 0, 0, 104, 0, 0, 0}},
    };
    for (const Expected& e : rows) {
        SCOPED_TRACE(e.row);
        EXPECT_EQ(slot_bars.row(e.row), e.values);
    }
    // The current slot is that of the day's last bar, 09:05, not the end of the table.
    EXPECT_EQ(slot_bars.current_slot, 109);
}

TEST(SlotSeeding, WithoutBarsOfTodayOnlyTheCloseIsCarried) {
    const kavo::SlotOfMinuteTable& slot_of_minute = kavo::testing::slot_of_minute_table();
    auto bars = std::make_unique<BarTable>();
    set_bars(*bars, {{1150312, 1345, 99, 100, 6}});
    kavo::SlotBarTable slot_bars;
    slot_bars.current_slot = 50;
    kavo::seed_slot_bars(slot_bars, *bars, slot_of_minute, 1150313);
    EXPECT_EQ(slot_bars.row(200), (kavo::SlotBarTable::Row{0, 0, 0, 0, 100, 0, 0, 0}));
    // With no bar for the day the slot goes back to 1; the 50 set above must not survive.
    EXPECT_EQ(slot_bars.current_slot, 1);
}

}  // namespace
