/*
 * Checks how stored five-minute rows become the two tables a back-test reads: the five-minute bars
 * and the bars of the program's period. Each test stores rows in a temporary data base, sets the
 * input and loads into the same output object. The expected values follow from a load that goes
 * from the newest row to the oldest, closes a period bar when it meets one of the period's start
 * times, and stops after 200 warm-up bars, at a full table or at the end of the rows. Row 1 is the
 * oldest bar loaded.
 */
#include "backtest/bar_load.h"

#include "backtest_fixture.h"
#include "install/installation.h"
#include "marketdata/history_tables.h"
#include "platform/database.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

using kavo::BacktestBars;
using kavo::BacktestLoadInput;
using kavo::BacktestLoadReport;
using kavo::BarTable;
using kavo::ErrorKind;
using kavo::Result;
using kavo::create_history_table;
using kavo::kBacktestCapacity;
using kavo::kBarChange;
using kavo::kBarClose;
using kavo::kBarDate;
using kavo::kBarLow;
using kavo::kBarOpen;
using kavo::kBarTime;
using kavo::kBarVolume;
using kavo::testing::july_days;
namespace db = kavo::db;

namespace {

struct StoredBar {
    QString date;
    QString time;
    double open, high, low, close, diff;
    int qty;
};

// The session's five-minute end times 0850 .. 1345.
std::vector<QString> session_times() {
    std::vector<QString> times;
    for (int m = 8 * 60 + 50; m <= 13 * 60 + 45; m += 5) {
        times.push_back(QStringLiteral("%1%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0')));
    }
    return times;
}

// Whole days of bars; each close is one more than the last, the stored change a marker 0.25.
std::vector<StoredBar> days(const std::vector<QString>& dates) {
    // Closes and quantities count on across the days, 1001 and 1 for the first bar, so a value
    // tells which bar it came from. The true change is 1, which sets a computed change apart from
    // the stored 0.25.
    std::vector<StoredBar> bars;
    double close = 1000;
    int qty = 1;
    for (const QString& date : dates) {
        for (const QString& time : session_times()) {
            close += 1;
            bars.push_back({date, time, close - 0.5, close + 2, close - 3, close, 0.25, qty++});
        }
    }
    return bars;
}

// Ten minutes give 30 starts, 0850 to 1340; sixty give five, 0850 to 1250. The list ends with
// 0000, which is no time of the session.
QStringList starts_every(int minutes) {
    QStringList starts;
    for (int m = 8 * 60 + 50; m <= 13 * 60 + 45; m += minutes) {
        starts << QStringLiteral("%1%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
    }
    starts << QStringLiteral("0000");
    return starts;
}

class BarLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        auto opened = db::Database::open(root.path() + QStringLiteral("/qupon.fan"), QStringLiteral("test key"),
                                         db::Database::Mode::Create);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        settings = std::make_unique<db::Database>(*opened);
        ASSERT_TRUE(create_history_table(*settings, QStringLiteral("tx5")).ok());
        input.product = QStringLiteral("TX");
        // The index is the period number the tests put in input.period: 3 for ten minutes, 7 for
        // sixty.
        input.period_starts[3] = starts_every(10);
        input.period_starts[7] = starts_every(60);
    }
    void TearDown() override {
        // The connection is given up before the cached ones are closed, and both happen before the
        // temporary directory is removed with the fixture's members.
        settings.reset();
        db::Database::close_cached();
    }

    // Adds to the rows already there. A failed ASSERT leaves only this helper, and the test that
    // called it goes on.
    void store(const std::vector<StoredBar>& bars) {
        auto st = settings->prepare(QStringLiteral(
            "INSERT INTO tx5 (stk_date, stk_hhmm, stk_o, stk_h, stk_l, stk_c, stk_diff, stk_qty) VALUES (?,?,?,?,?,?,?,?)"));
        ASSERT_TRUE(st.ok()) << st.error().toStdString();
        for (const StoredBar& b : bars) {
            st->bind(1, b.date).bind(2, b.time).bind(3, b.open).bind(4, b.high).bind(5, b.low).bind(6, b.close);
            st->bind(7, b.diff).bind(8, b.qty);
            ASSERT_TRUE(st->run().ok());
            st->reset();
        }
    }

    Result<BacktestLoadReport> load() { return load_backtest_bars(*settings, input, *out); }

    QTemporaryDir root;
    std::unique_ptr<db::Database> settings;
    BacktestLoadInput input;
    std::unique_ptr<BacktestBars> out = std::make_unique<BacktestBars>();
};

struct RangeCase {
    const char* first;
    const char* last;
    int count;
    // Dates of seven digits stay below 2^24 = 16777216, so a float holds them exactly and they can
    // be compared for equality.
    float first_date, first_time, last_date, last_time;
};

TEST_F(BarLoadTest, FiveMinuteTableHoldsTheRangeAndTwoHundredBarsBefore) {
    store(days(july_days(1, 10)));
    const RangeCase cases[] = {
        // 180 bars of three whole days and the newest 20 of 07-04 before the first date.
        {"1050708", "1050709", 320, 1050704, 1210, 1050709, 1345},
        // Every stored day before the first date: the 200 newest of them.
        {"1050720", "1050720", 200, 1050707, 1210, 1050710, 1345},
        // A shorter history loads all it has.
        {"1050702", "1050703", 180, 1050701, 850, 1050703, 1345},
        {"1050703", "A50703", 180, 1050701, 850, 1050703, 1345},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " ~ " + c.last);
        input.first_date = QString::fromLatin1(c.first);
        input.last_date = QString::fromLatin1(c.last);
        auto loaded = load();
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        EXPECT_FALSE(loaded->base_full);
        ASSERT_EQ(out->bars.count, c.count);
        EXPECT_EQ(out->base_bars.count, c.count);
        EXPECT_EQ(out->bars(1, kBarDate), c.first_date);
        EXPECT_EQ(out->bars(1, kBarTime), c.first_time);
        EXPECT_EQ(out->bars(c.count, kBarDate), c.last_date);
        EXPECT_EQ(out->bars(c.count, kBarTime), c.last_time);
        for (int k = 1; k <= c.count; ++k) {
            // At five minutes both tables must hold the same rows.
            ASSERT_EQ(out->base_bars.row(k), out->bars.row(k)) << k;
            if (k > 1) {
                ASSERT_EQ(out->bars(k, kBarChange), 1.0f) << k;  // close minus the close before
            }
        }
        EXPECT_EQ(out->bars(1, kBarChange), 0.25f);  // nothing loaded before it
    }
}

TEST_F(BarLoadTest, NoRowOnOrBeforeTheEndDateGivesEmptyTables) {
    input.first_date = input.last_date = QStringLiteral("1050701");
    auto empty = load();
    ASSERT_TRUE(empty.ok()) << empty.error().toStdString();
    EXPECT_EQ(out->bars.count, 0);

    store(days(july_days(5, 6)));
    // The 7 is a leftover count, so the zeros below can only come from the load clearing both
    // tables.
    out->bars.count = out->base_bars.count = 7;
    input.first_date = input.last_date = QStringLiteral("1050704");
    auto before = load();
    ASSERT_TRUE(before.ok());
    EXPECT_EQ(out->bars.count, 0);
    EXPECT_EQ(out->base_bars.count, 0);
}

// A50715 and 1050715 are the same day. As plain text 1050715 sorts before 980101, so comparing the
// end date as it is written would find no rows. The end date 1050714 leaves out the A50715 day and
// gives two days, 120 bars.
TEST_F(BarLoadTest, DatesOfBothFormsReadAndCompareInTimeOrder) {
    std::vector<StoredBar> bars = days({QStringLiteral("980101"), QStringLiteral("991231")});
    const std::vector<StoredBar> later = days({QStringLiteral("A50715")});
    bars.insert(bars.end(), later.begin(), later.end());
    store(bars);
    input.first_date = QStringLiteral("980101");
    struct {
        const char* last;
        int count;
        float newest;
    } cases[] = {{"1050715", 180, 1050715}, {"A50715", 180, 1050715}, {"991231", 120, 991231}, {"1050714", 120, 991231}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        input.last_date = QString::fromLatin1(c.last);
        ASSERT_TRUE(load().ok());
        ASSERT_EQ(out->bars.count, c.count);
        EXPECT_EQ(out->bars(1, kBarDate), 980101.0f);
        EXPECT_EQ(out->bars(c.count, kBarDate), c.newest);
    }
}

TEST_F(BarLoadTest, AFullTableKeepsItsStoredChangesAndOneLessMovesDown) {
    const std::vector<StoredBar> all = days(july_days(1, 1));  // 60 bars, 1001 .. 1060
    store(all);
    input.first_date = QStringLiteral("1050701");
    input.last_date = QStringLiteral("1050701");
    struct {
        int capacity;
        float second_change;
    } cases[] = {{60, 0.25f}, {61, 1.0f}, {59, 0.25f}};
    // Capacity 60 holds all the rows and still counts as full, so the stored 0.25 stays; 61 leaves
    // room and the change is computed as 1. Capacity 59 drops the oldest bar, so row 1 closes at
    // 1061 - 59 = 1002.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        input.capacity = c.capacity;
        auto loaded = load();
        ASSERT_TRUE(loaded.ok());
        const int count = std::min(c.capacity, 60);
        EXPECT_EQ(loaded->base_full, c.capacity <= 60);
        ASSERT_EQ(out->bars.count, count);
        EXPECT_EQ(out->bars(count, kBarClose), 1060.0f);
        EXPECT_EQ(out->bars(1, kBarClose), float(1061 - count));
        EXPECT_EQ(out->bars(2, kBarChange), c.second_change);
    }
}

TEST_F(BarLoadTest, TenMinuteBarJoinsTheBarsOfItsStartAndTheOneAfter) {
    store({{"A50715", "1335", 0, 0, 0, 90, 1, 1},
           {"A50715", "1340", 95, 110, 80, 100, 10, 4},
           {"A50715", "1345", 101, 105, 70, 103, 3, 6}});
    input.period = 3;
    input.first_date = input.last_date = QStringLiteral("1050715");
    ASSERT_TRUE(load().ok());
    EXPECT_EQ(out->base_bars.count, 3);  // the 1335 group is never completed
    ASSERT_EQ(out->bars.count, 1);
    // Open 95 comes from the start bar, high 110 and low 70 from both bars, close 103 and time
    // 1345 from the newer. The change is 10 + 3 = 13 and the volume 4 + 6 = 10.
    const BarTable::Row expected{1050715, 95, 110, 70, 103, 13, 1345, 10};
    EXPECT_EQ(out->bars.row(1), expected);
}

TEST_F(BarLoadTest, AStartBarNewestMakesABarOfItsOwn) {
    const std::vector<StoredBar> day = days(july_days(1, 1));
    std::vector<StoredBar> to_1050(day.begin(), day.begin() + 25);  // 0850 .. 1050
    ASSERT_EQ(to_1050.back().time, QStringLiteral("1050"));
    store(to_1050);
    input.period = 7;
    input.first_date = input.last_date = QStringLiteral("1050701");
    ASSERT_TRUE(load().ok());
    EXPECT_EQ(out->base_bars.count, 25);
    // The 1050 bar is a start time, so it completes a group at once although no later bar has
    // joined it.
    ASSERT_EQ(out->bars.count, 3);  // 0850 .. 0945, 0950 .. 1045, 1050
    EXPECT_EQ(out->bars(3, kBarTime), 1050.0f);
    EXPECT_EQ(out->bars(3, kBarVolume), float(to_1050.back().qty));
    EXPECT_EQ(out->bars(3, kBarOpen), float(to_1050.back().open));
    EXPECT_EQ(out->bars(2, kBarTime), 1045.0f);
    EXPECT_EQ(out->bars(2, kBarOpen), float(to_1050[12].open));  // the 0950 bar
    int volume = 0;
    for (int k = 12; k < 24; ++k) volume += to_1050[k].qty;
    EXPECT_EQ(out->bars(2, kBarVolume), float(volume));
    // The change runs from close to close of the period bars, 1024 - 1012 = 12; adding the twelve
    // stored changes would give 3.
    EXPECT_EQ(out->bars(2, kBarChange), float(to_1050[23].close - to_1050[11].close));
}

TEST_F(BarLoadTest, AMissingFirstBarRunsTheGroupIntoTheDayBefore) {
    std::vector<StoredBar> bars = days(july_days(1, 2));
    // Copied before the erase, which moves every later bar down by one.
    const StoredBar day1_1340 = bars[58], day1_1345 = bars[59], day2_0855 = bars[61];
    ASSERT_EQ(bars[60].time, QStringLiteral("0850"));
    bars.erase(bars.begin() + 60);
    store(bars);
    input.period = 3;
    input.first_date = QStringLiteral("1050701");
    input.last_date = QStringLiteral("1050702");
    ASSERT_TRUE(load().ok());
    EXPECT_EQ(out->base_bars.count, 119);
    // Day one: 30 bars; day two: the joined bar and 29 more.
    ASSERT_EQ(out->bars.count, 59);
    // Going back from 0855, the group finds no 0850 to close it and runs on to 1340 of the day
    // before. Three bars join, with the date and time of the newest and the open of the oldest;
    // the volume is 59 + 60 + 62 = 181.
    const BarTable::Row& joined = out->bars.row(30);
    EXPECT_EQ(joined[kBarDate], 1050702.0f);
    EXPECT_EQ(joined[kBarTime], 855.0f);
    EXPECT_EQ(joined[kBarOpen], float(day1_1340.open));
    EXPECT_EQ(joined[kBarClose], float(day2_0855.close));
    EXPECT_EQ(joined[kBarLow], float(day1_1340.low));
    EXPECT_EQ(joined[kBarVolume], float(day1_1340.qty + day1_1345.qty + day2_0855.qty));
    EXPECT_EQ(out->bars(29, kBarTime), 1335.0f);
}

TEST_F(BarLoadTest, FoldedLoadStopsWhenTheFiveMinuteTableIsFull) {
    store(days(july_days(1, 2)));
    input.period = 3;
    input.capacity = 50;
    input.first_date = QStringLiteral("1050701");
    input.last_date = QStringLiteral("1050702");
    auto loaded = load();
    ASSERT_TRUE(loaded.ok());
    EXPECT_TRUE(loaded->base_full);
    // The newest 50 of the 120 rows begin at 0940 of the second day. That is a start time, so they
    // pair into 25 bars with none left over, and the first carries the time 945.
    EXPECT_EQ(out->base_bars.count, 50);
    EXPECT_EQ(out->bars.count, 25);
    EXPECT_EQ(out->base_bars(1, kBarTime), 940.0f);
    EXPECT_EQ(out->bars(1, kBarTime), 945.0f);
}

TEST_F(BarLoadTest, FoldedWarmUpCountsPeriodBars) {
    store(days(july_days(1, 10)));
    input.period = 7;  // five bars a day: 0850, 0950, 1050, 1150, 1250 start them
    input.first_date = QStringLiteral("1050710");
    input.last_date = QStringLiteral("1050710");
    ASSERT_TRUE(load().ok());
    EXPECT_EQ(out->bars.count, 50);  // fewer than 200 before: all nine days and the range day
    EXPECT_EQ(out->bars(1, kBarTime), 945.0f);
    EXPECT_EQ(out->base_bars.count, 600);
}

TEST_F(BarLoadTest, FoldedWarmUpStopsAfterTwoHundredPeriodBars) {
    store(days(july_days(1, 10)));
    input.period = 3;  // 30 bars a day
    input.first_date = QStringLiteral("1050710");
    input.last_date = QStringLiteral("1050710");
    ASSERT_TRUE(load().ok());
    // Six whole days and the newest 20 bars of 07-03 before the range day.
    ASSERT_EQ(out->bars.count, 230);
    EXPECT_EQ(out->bars(1, kBarDate), 1050703.0f);
    EXPECT_EQ(out->bars(1, kBarTime), 1035.0f);
    // The five-minute bars read up to the start bar that completed the last of them.
    ASSERT_EQ(out->base_bars.count, 460);
    EXPECT_EQ(out->base_bars(1, kBarTime), 1030.0f);
    EXPECT_EQ(out->bars(1, kBarOpen), out->base_bars(1, kBarOpen));
}

// A run reads the base rows from the period table only where a load filled both alike.
TEST_F(BarLoadTest, TheBaseRowsAreThePeriodTableOnlyForFiveMinutes) {
    store(days(july_days(1, 3)));
    input.first_date = QStringLiteral("1050702");
    input.last_date = QStringLiteral("1050703");
    const struct {
        const char* product;
        int period;
        bool loads;
        bool base_is_bars;
    } cases[] = {{"TX", 2, true, true}, {"TX", 3, true, false}, {"TX", 2, true, true},
                 {"TE", 2, false, false},  // a failed load leaves no rows to read in either
                 {"TX", 7, true, false}};
    // The same output object goes from period 2 to 3 and back, so each load has to set the flag
    // anew; one left from the load before would point base() at the wrong table.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.product << " period " << c.period);
        input.product = QString::fromLatin1(c.product);
        input.period = c.period;
        ASSERT_EQ(load().ok(), c.loads);
        EXPECT_EQ(out->base_is_bars, c.base_is_bars);
        EXPECT_EQ(&out->base(), c.base_is_bars ? &out->bars : &out->base_bars);
        EXPECT_EQ(out->base().count, c.loads ? out->base_bars.count : 0);
    }
}

TEST_F(BarLoadTest, RefusedInputsLeaveTheTablesAsTheyWere) {
    store(days(july_days(1, 1)));
    input.first_date = input.last_date = QStringLiteral("1050701");
    struct {
        const char* product;
        int period;
        const char* last;
        int capacity;
    } cases[] = {{"XX", 2, "1050701", kBacktestCapacity},
                 {"TX", 12, "1050701", kBacktestCapacity},
                 {"TX", 1, "1050701", kBacktestCapacity},
                 {"TX", 2, "10507", kBacktestCapacity},
                 {"TX", 2, "1050701", kBacktestCapacity + 1}};
    // Each case sets all four inputs and spoils one of them. The count of 7 survives because a
    // refusal comes before the tables are cleared, unlike the data base failures in the next test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        out->bars.count = out->base_bars.count = 7;
        input.product = QString::fromLatin1(c.product);
        input.period = c.period;
        input.last_date = QString::fromLatin1(c.last);
        input.capacity = c.capacity;
        auto loaded = load();
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.kind(), ErrorKind::InvalidArgument);
        EXPECT_EQ(out->bars.count, 7);
        EXPECT_EQ(out->base_bars.count, 7);
    }
}

TEST_F(BarLoadTest, DataBaseFailuresEndTheLoadWithNoBars) {
    input.first_date = input.last_date = QStringLiteral("1050701");
    out->bars.count = out->base_bars.count = 7;
    input.product = QStringLiteral("TE");  // no te5 in this data base
    auto missing = load();
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(out->bars.count, 0);
    EXPECT_EQ(out->base_bars.count, 0);

    store({{"A50701", "0850", 1, 1, 1, 1, 0, 1}, {"A50700", "0855", 1, 1, 1, 1, 0, 1}});
    input.product = QStringLiteral("TX");
    input.last_date = QStringLiteral("1050731");
    // Set again so that a count of 0 proves the failed load cleared the table, even with a good
    // row read before the bad one.
    out->bars.count = 7;
    auto bad = load();
    ASSERT_FALSE(bad.ok());  // "A50700" is read after a good row and is not a date
    EXPECT_EQ(out->bars.count, 0);
}

}  // namespace
