/*
 * Checks how a BarBook turns five-minute base bars into the display bars of longer periods, with
 * the marks, day index and new-bar signal that go with them. The first tests write the base table
 * by hand, choose a period, build, and compare the display rows. The later ones fill a ts5 table
 * in a temporary data base and let load_bars read, order and fold it. A book carries state from
 * one build to the next, above all fold_incremental and the last bar's date and time, so a test
 * that swaps its bars for unrelated ones clears what would leak into the next build.
 */
#include "marketdata/bar_book.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/qt_printers.h"

using kavo::BarBook;
using kavo::BarTable;

namespace {

// Fields stand in the order of the braces in pattern_bar. They are floats like the table cells,
// and the dates stay exact because a float holds every whole number up to 16777216, well above
// 1150313.
struct Bar {
    float date, time, open, high, low, close, change, volume;
};

// Whole numbers, compared with the float cells by plain equality. That works because every fixture
// price, change and volume is whole and small enough for a float.
struct Expected {
    int date, time, open, high, low, close, change, volume;
};

class BarBookTest : public ::testing::Test {
protected:
    // The book gets the fixture's own runner, so a test can set fresh_run before a build and read
    // new_bar_pending after it.
    BarBook book{kavo::standard_session_times(), kavo::standard_period_steps(), runner};

    // Table rows count from 1, hence the i + 1. Only the count and these eight columns are
    // written: rows beyond the new count keep old values, and fold_incremental stays as the last
    // build left it, so the caller clears it when the new bars do not continue the old ones.
    void set_base(const std::vector<Bar>& bars) {
        book.base_bars.count = int16_t(bars.size());
        for (size_t i = 0; i < bars.size(); ++i) {
            const Bar& b = bars[i];
            auto& row = book.base_bars.row(int(i) + 1);
            row[kavo::kBarDate] = b.date;
            row[kavo::kBarTime] = b.time;
            row[kavo::kBarOpen] = b.open;
            row[kavo::kBarHigh] = b.high;
            row[kavo::kBarLow] = b.low;
            row[kavo::kBarClose] = b.close;
            row[kavo::kBarChange] = b.change;
            row[kavo::kBarVolume] = b.volume;
        }
    }

    // The index and the period boundaries have to change together, since the boundaries are built
    // for one product. Tests that do not call this run on the product the book starts with.
    void use_product(int index) {
        book.product_index = index;
        book.build_period_boundaries(index);
    }

    // The count is asserted first, so that a wrong number of bars stops the comparison before it
    // reads rows that were not built. An ASSERT leaves only this helper; the calling test goes on.
    void expect_display(const std::vector<Expected>& expected) {
        ASSERT_EQ(book.display_bars.count, int(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "display row " << i + 1);
            const auto& row = book.display_bars.row(int(i) + 1);
            const Expected& e = expected[i];
            EXPECT_EQ(row[kavo::kBarDate], e.date);
            EXPECT_EQ(row[kavo::kBarTime], e.time);
            EXPECT_EQ(row[kavo::kBarOpen], e.open);
            EXPECT_EQ(row[kavo::kBarHigh], e.high);
            EXPECT_EQ(row[kavo::kBarLow], e.low);
            EXPECT_EQ(row[kavo::kBarClose], e.close);
            EXPECT_EQ(row[kavo::kBarChange], e.change);
            EXPECT_EQ(row[kavo::kBarVolume], e.volume);
        }
    }

    // Shared with the book; NewBarSignal drives it.
    kavo::RunnerFlags runner;
};

// Bar n of a fixture: open base + 10n, high +5, low -5, close +2, volume 2^(n-1), so that every
// folded bar shows which bars it took.
Bar pattern_bar(int n, float base, float date, float time) {
    // For n = 3 and base 100 this gives open 130, high 135, low 125, close 132, change 10, volume
    // 4. Closes rise by 10 a bar, which is the change; bar 1 has no bar before it and takes close
    // minus open, 2. As volumes are powers of two, a folded volume names its bars: 24 can only be
    // 8 + 16, bars 4 and 5.
    const float open = base + 10 * n;
    return {date, time, open, open + 5, open - 5, open + 2, n == 1 ? 2.0f : 10.0f, float(1 << (n - 1))};
}

// TX: a day with holes in it, and the start of the next.
std::vector<Bar> tx_fixture() {
    const float d1 = 1150312, d2 = 1150313;
    // One entry for each n of the loop below, so a time added here needs a higher loop limit too.
    const std::pair<float, float> when[] = {{d1, 850}, {d1, 855}, {d1, 900}, {d1, 950}, {d1, 1020}, {d1, 1050},
                                            {d1, 1120}, {d1, 1345}, {d2, 850}, {d2, 905}, {d2, 910}};
    std::vector<Bar> bars;
    for (int n = 1; n <= 11; ++n) bars.push_back(pattern_bar(n, 100, when[n - 1].first, when[n - 1].second));
    return bars;
}

// DJ in summer: across midnight and into the next session.
std::vector<Bar> dj_fixture() {
    const float d1 = 1150312, d2 = 1150313;
    // The date changes at 0, so the bars of one session carry two dates.
    const std::pair<float, float> when[] = {{d1, 2350}, {d1, 2355}, {d2, 0}, {d2, 5}, {d2, 500}, {d2, 605}};
    std::vector<Bar> bars;
    for (int n = 1; n <= 6; ++n) bars.push_back(pattern_bar(n, 200, when[n - 1].first, when[n - 1].second));
    return bars;
}

// The clock time `minutes` after hhmm.
int clock_after(int hhmm, int minutes) {
    // Goes through minutes since midnight because hhmm is not a plain number: 850 plus 30 is 8 *
    // 60 + 50 + 30 = 560 minutes, which is 920, not 880. It does not wrap at midnight: 2355 plus 5
    // gives 2400.
    const int total = (hhmm / 100) * 60 + hhmm % 100 + minutes;
    return (total / 60) * 100 + total % 60;
}

// Read the rows by volume. At period 3 the first bar has 3 = 1 + 2, so it took 0850 and 0855, and
// its change 12 is 2 + 10. In this table the first bar of each day carries the time of the last
// base bar it holds, while a later one can be stamped ahead, as 0910 becomes 0915 at period 3.
// Bars 1120 and 1345 (64 + 128) share the closing bar at every period.
TEST_F(BarBookTest, FoldsTxIntoEveryPeriod) {
    // date, time, open, high, low, close, change, volume of every period bar, oldest first.
    const std::pair<int, std::vector<Expected>> cases[] = {
        {3, {{1150312, 855, 110, 125, 105, 122, 12, 3}, {1150312, 905, 130, 135, 125, 132, 10, 4}, {1150312, 955, 140, 145, 135, 142, 10, 8}, {1150312, 1025, 150, 155, 145, 152, 10, 16}, {1150312, 1055, 160, 165, 155, 162, 10, 32}, {1150312, 1345, 170, 185, 165, 182, 20, 192}, {1150313, 905, 190, 205, 185, 202, 20, 768}, {1150313, 915, 210, 215, 205, 212, 10, 1024}}},
        {4, {{1150312, 900, 110, 135, 105, 132, 22, 7}, {1150312, 1000, 140, 145, 135, 142, 10, 8}, {1150312, 1030, 150, 155, 145, 152, 10, 16}, {1150312, 1100, 160, 165, 155, 162, 10, 32}, {1150312, 1345, 170, 185, 165, 182, 20, 192}, {1150313, 850, 190, 195, 185, 192, 10, 256}, {1150313, 915, 200, 215, 195, 212, 20, 1536}}},
        {5, {{1150312, 900, 110, 135, 105, 132, 22, 7}, {1150312, 1025, 140, 155, 135, 152, 20, 24}, {1150312, 1345, 160, 185, 155, 182, 30, 224}, {1150313, 905, 190, 205, 185, 202, 20, 768}, {1150313, 925, 210, 215, 205, 212, 10, 1024}}},
        {6, {{1150312, 900, 110, 135, 105, 132, 22, 7}, {1150312, 1015, 140, 145, 135, 142, 10, 8}, {1150312, 1045, 150, 155, 145, 152, 10, 16}, {1150312, 1115, 160, 165, 155, 162, 10, 32}, {1150312, 1345, 170, 185, 165, 182, 20, 192}, {1150313, 910, 190, 215, 185, 212, 30, 1792}}},
        {7, {{1150312, 900, 110, 135, 105, 132, 22, 7}, {1150312, 1045, 140, 155, 135, 152, 20, 24}, {1150312, 1345, 160, 185, 155, 182, 30, 224}, {1150313, 910, 190, 215, 185, 212, 30, 1792}}},
        {8, {{1150312, 950, 110, 145, 105, 142, 32, 15}, {1150312, 1345, 150, 185, 145, 182, 40, 240}, {1150313, 910, 190, 215, 185, 212, 30, 1792}}},
        {9, {{1150312, 1020, 110, 155, 105, 152, 42, 31}, {1150312, 1345, 160, 185, 155, 182, 30, 224}, {1150313, 910, 190, 215, 185, 212, 30, 1792}}},
        {10, {{1150312, 1050, 110, 165, 105, 162, 52, 63}, {1150312, 1345, 170, 185, 165, 182, 20, 192}, {1150313, 910, 190, 215, 185, 212, 30, 1792}}},
        {11, {{1150312, 1345, 110, 185, 105, 182, 72, 255}, {1150313, 910, 190, 215, 185, 212, 30, 1792}}},
    };
    for (const auto& [period, expected] : cases) {
        SCOPED_TRACE(testing::Message() << "period " << period);
        // The display build and the fold of the whole table must agree on a table this short. Both
        // start from fresh bars and a cleared fold_incremental, so the second cannot pass on what
        // the first left behind.
        for (bool whole_table : {false, true}) {
            set_base(tx_fixture());
            book.period_index = int16_t(period);
            book.fold_incremental = false;
            ASSERT_TRUE((whole_table ? book.fold_base_bars() : book.build_display_bars()).ok());
            expect_display(expected);
            // A build also moves the view: it ends on the newest display bar and may go back to
            // row 1.
            EXPECT_EQ(book.view.view_last_bar, book.display_bars.count);
            EXPECT_EQ(book.view.view_min_bar, 1);
        }
    }
}

// The oldest base bars drop out when their period is not held from its start. At period 3 the
// first volume is 6 = 2 + 4, so 2350 with volume 1 is left out; from period 5 to 9 the first is 24
// = 8 + 16, without the three bars before; at 10 and 11 only 0605 is left.
TEST_F(BarBookTest, FoldsDjAcrossMidnightIntoEveryPeriod) {
    use_product(6);
    // Later than every date of the fixture, so the build keeps session 6, as checked after the
    // fold, instead of going over to winter hours.
    book.daylight_end = 1151103;  // summer
    const std::pair<int, std::vector<Expected>> cases[] = {
        {3, {{1150313, 0, 220, 235, 215, 232, 20, 6}, {1150313, 500, 240, 255, 235, 252, 20, 24}, {1150313, 605, 260, 265, 255, 262, 10, 32}}},
        {4, {{1150313, 0, 210, 235, 205, 232, 22, 7}, {1150313, 500, 240, 255, 235, 252, 20, 24}, {1150313, 605, 260, 265, 255, 262, 10, 32}}},
        {5, {{1150313, 500, 240, 255, 235, 252, 20, 24}, {1150313, 605, 260, 265, 255, 262, 10, 32}}},
        {6, {{1150313, 500, 240, 255, 235, 252, 20, 24}, {1150313, 605, 260, 265, 255, 262, 10, 32}}},
        {7, {{1150313, 500, 240, 255, 235, 252, 20, 24}, {1150313, 605, 260, 265, 255, 262, 10, 32}}},
        {8, {{1150313, 500, 240, 255, 235, 252, 20, 24}, {1150313, 605, 260, 265, 255, 262, 10, 32}}},
        {9, {{1150313, 500, 240, 255, 235, 252, 20, 24}, {1150313, 605, 260, 265, 255, 262, 10, 32}}},
        {10, {{1150313, 605, 260, 265, 255, 262, 10, 32}}},
        {11, {{1150313, 605, 260, 265, 255, 262, 10, 32}}},
    };
    for (const auto& [period, expected] : cases) {
        SCOPED_TRACE(testing::Message() << "period " << period);
        set_base(dj_fixture());
        book.period_index = int16_t(period);
        book.fold_incremental = false;
        ASSERT_TRUE(book.build_display_bars().ok());
        expect_display(expected);
        EXPECT_EQ(book.boundaries().session_index(), 6);
    }
}

TEST_F(BarBookTest, SessionEdgesOfTx) {
    // The same period serves all three cases below, so a change in stamp or count comes from the
    // bars alone.
    book.period_index = 4;
    // Only 0905 and 0910 of the period 0900-0915: stamped 0915. Only 0850: stamped 0850.
    set_base({pattern_bar(1, 100, 1150312, 905), pattern_bar(2, 100, 1150312, 910)});
    ASSERT_TRUE(book.build_display_bars().ok());
    EXPECT_EQ(book.display_bars.count, 1);
    EXPECT_EQ(book.display_bars(1, kavo::kBarTime), 915);
    EXPECT_EQ(book.display_bars(1, kavo::kBarVolume), 3);

    set_base({pattern_bar(1, 100, 1150312, 850)});
    // A build leaves this flag set. Without clearing it the next build could take the new table
    // for a continuation of the old one and keep bars that no longer exist.
    book.fold_incremental = false;
    ASSERT_TRUE(book.build_display_bars().ok());
    EXPECT_EQ(book.display_bars(1, kavo::kBarTime), 850);
    EXPECT_EQ(book.display_bars(1, kavo::kBarVolume), 1);  // a single bar keeps its own volume

    // A bar off the session joins its neighbours instead of being lost.
    set_base({pattern_bar(1, 100, 1150312, 850), pattern_bar(2, 100, 1150312, 857), pattern_bar(3, 100, 1150312, 905)});
    book.fold_incremental = false;
    ASSERT_TRUE(book.build_display_bars().ok());
    EXPECT_EQ(book.display_bars.count, 2);
    // 0850 and the stray 0857 make 1 + 2 = 3; 0905 starts the second bar.
    EXPECT_EQ(book.display_bars(1, kavo::kBarVolume), 3);
}

// fold_incremental is deliberately left alone between the builds here, unlike in the other fold
// tests: each table continues the one before, which is the case the short way is for.
TEST_F(BarBookTest, IncrementalFoldRebuildsOnlyTheNewestBars) {
    book.period_index = 4;  // 15 minutes
    std::vector<Bar> bars;
    // Steps of five minutes: n = 1 is 0850, n = 7 is 0920.
    for (int n = 1; n <= 7; ++n) bars.push_back(pattern_bar(n, 100, 1150312, float(clock_after(850, 5 * (n - 1)))));
    set_base(bars);  // 0850 .. 0920
    ASSERT_TRUE(book.build_display_bars().ok());
    ASSERT_EQ(book.display_bars.count, 3);  // 0900, 0915, 0930 (holding 0920 only)
    // The first build was a full one and turned the flag on for those that follow.
    ASSERT_TRUE(book.fold_incremental);

    // 0925 lies inside the current period: same count, newest bar rebuilt.
    bars.push_back(pattern_bar(8, 100, 1150312, 925));
    set_base(bars);
    ASSERT_TRUE(book.build_display_bars().ok());
    EXPECT_EQ(book.display_bars.count, 3);
    // 0920 and 0925, bars 7 and 8. A rebuild that added to the old bar instead of starting it
    // again would count 64 twice.
    EXPECT_EQ(book.display_bars(3, kavo::kBarVolume), 64 + 128);
    EXPECT_EQ(book.display_bars(3, kavo::kBarClose), 182);
    // The change is measured from the close of the display bar before: bar 6 at 0915 closed at 100
    // + 60 + 2 = 162, giving 20.
    EXPECT_EQ(book.display_bars(3, kavo::kBarChange), 182 - 162);

    // 0935 begins a new period: one bar more.
    bars.push_back(pattern_bar(9, 100, 1150312, 935));
    set_base(bars);
    ASSERT_TRUE(book.build_display_bars().ok());
    EXPECT_EQ(book.display_bars.count, 4);
    EXPECT_EQ(book.display_bars(4, kavo::kBarTime), 945);

    // Another period afterwards is a full fold of its own, never a mixture.
    book.period_index = 6;
    // Only period_index was changed, so the book has to notice by itself that the rows belong to
    // another period. 0850 to 0915 make the first bar, 0920, 0925 and 0935 the second.
    ASSERT_TRUE(book.build_display_bars().ok());
    ASSERT_EQ(book.display_bars.count, 2);
    EXPECT_EQ(book.display_bars(1, kavo::kBarTime), 915);
    EXPECT_EQ(book.display_bars(2, kavo::kBarTime), 945);
}

// The first field of a trade is its base row and the fourth its signed quantity: above zero counts
// as bought, below zero as sold, and zero as one flatten. Row 2 thus has 2 + 8 = 10 bought and 1
// sold, row 3 two flattens and 11 sold.
TEST_F(BarBookTest, FiveMinuteCopyAndPracticeMarkers) {
    set_base(tx_fixture());
    // Ten bought on one bar, eleven sold beside a flatten on another: each count keeps its own
    // column however large it grows. Row 99 lies past the bars.
    book.practice_trades = {{2, 0, 0, 2, 0},  {2, 0, 0, -1, 0}, {2, 0, 0, 8, 0}, {3, 0, 0, 0, 0},
                            {3, 0, 0, -11, 0}, {3, 0, 0, 0, 0},  {99, 0, 0, 5, 0}};
    struct Marks {
        int row;
        float flattens, bought, sold;
    };
    auto expect_marks = [&](const std::vector<Marks>& table) {
        for (const Marks& m : table) {
            SCOPED_TRACE(m.row);
            EXPECT_EQ(book.display_bars(m.row, kavo::kBarFlattenMarks), m.flattens);
            EXPECT_EQ(book.display_bars(m.row, kavo::kBarBuyMarks), m.bought);
            EXPECT_EQ(book.display_bars(m.row, kavo::kBarSellMarks), m.sold);
        }
    };
    // Period 2 copies the base bars one to one, so marks sit on the same row numbers as the
    // trades.
    book.period_index = 2;
    ASSERT_TRUE(book.build_display_bars().ok());
    EXPECT_EQ(book.display_bars.count, 11);
    expect_marks({{1, 0, 0, 0}, {2, 0, 10, 1}, {3, 2, 0, 11}, {4, 0, 0, 0}});
    EXPECT_EQ(book.display_bars(5, kavo::kBarClose), book.base_bars(5, kavo::kBarClose));

    // Now two base bars can share a display row, and the marks must follow their bar: base row 2
    // moves to display row 1, base row 3 to row 2.
    book.period_index = 3;
    ASSERT_TRUE(book.build_display_bars().ok());
    expect_marks({{1, 0, 10, 1},    // 0850 and 0855
                  {2, 2, 0, 11},    // 0900
                  {3, 0, 0, 0}});

    // Trades gone, the marks go with them.
    book.practice_trades.clear();
    // The marks are made anew by each build, so this one must also wipe those of the earlier
    // period 2 build.
    book.period_index = 2;
    ASSERT_TRUE(book.build_display_bars().ok());
    expect_marks({{2, 0, 0, 0}, {3, 0, 0, 0}});
}

// The steps of one period form a chain: each is judged against the last bar of the step before, so
// their order matters and none can be run alone.
TEST_F(BarBookTest, NewBarSignal) {
    struct Step {
        std::vector<Bar> bars;
        bool fresh_run;
        bool expect_new;
    };
    auto day = [](int days, std::vector<float> times) {
        std::vector<Bar> out;
        int n = 1;
        for (int d = 0; d < days; ++d) {
            // The remainder keeps n between 1 and 8 however many bars are made, so the volume
            // stays at 128 or less. The prices do not matter here.
            for (float t : times) out.push_back(pattern_bar(n++ % 8 + 1, 100, float(1150310 + d), t));
        }
        return out;
    };
    for (int period : {3, 11}) {
        SCOPED_TRACE(period);
        // Zero stands for no bar seen yet. Left from the period before, these would make the first
        // build of the next period flag a new bar.
        book.last_bar_time = 0;  // as after start
        book.last_bar_date = 0;
        book.fold_incremental = false;
        book.period_index = int16_t(period);
        const Step steps[] = {
            {day(1, {850, 855}), false, false},            // the first build after start flags nothing
            {day(1, {850, 855, 900}), true, false},        // nor does a build during a fresh run
            {day(1, {850, 855, 900, 905}), false, false},  // the bar 0900-0905 goes on
            {day(1, {850, 855, 900, 905, 910}), false, period == 3},  // a new 10-minute bar; same day
            // A new day: the 300-minute period looks at the date, the others at the time only.
            {day(2, {850, 855, 900, 905, 910}), false, period == 11},
            {day(3, {850}), false, true},
        };
        for (const Step& step : steps) {
            set_base(step.bars);
            runner.fresh_run = step.fresh_run;
            // Cleared before each build, so a signal from an earlier step cannot pass for one from
            // this step.
            runner.new_bar_pending = false;
            ASSERT_TRUE(book.build_display_bars().ok());
            // At period 3 the last bar goes from 0905 to 0915 in the fourth step, which is new.
            // The fifth step ends at 0915 again on the next day, so the time alone shows no
            // difference there, while period 11 sees the new date.
            EXPECT_EQ(runner.new_bar_pending, step.expect_new);
        }
        if (period == 11) {
            // The last table holds a single 0850 bar for its day, and the unfinished day bar takes
            // that time, not 1345.
            EXPECT_EQ(book.display_bars(book.display_bars.count, kavo::kBarTime), 850);
        }
    }
}

TEST_F(BarBookTest, TxDayBarsAt300Minutes) {
    std::vector<Bar> bars;
    for (int d = 0; d < 3; ++d) {
        // 60 bars of five minutes reach 850 plus 295 minutes, which is 1345. Each has volume 1, so
        // a full day bar must show 60.
        for (int slot = 0; slot < 60; ++slot) {
            bars.push_back(pattern_bar(1, 100, float(1150310 + d), float(clock_after(850, 5 * slot))));
        }
    }
    set_base(bars);
    book.period_index = 11;
    ASSERT_TRUE(book.build_display_bars().ok());
    ASSERT_EQ(book.display_bars.count, 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(book.display_bars(i, kavo::kBarTime), 1345);
        EXPECT_EQ(book.display_bars(i, kavo::kBarVolume), 60);
    }
}

TEST_F(BarBookTest, SessionSwitchesByDate) {
    // A50 bars of 1050714 fold with the old session, those of 1050715 on with the new one.
    use_product(5);
    set_base({pattern_bar(1, 100, 1050714, 1505), pattern_bar(2, 100, 1050714, 1600), pattern_bar(3, 100, 1050715, 905),
              pattern_bar(4, 100, 1050715, 1000)});
    book.period_index = 9;  // 120 minutes: 0905, 1105, 1305, 1505 before; 0605, 0805, 1005 after
    ASSERT_TRUE(book.build_display_bars().ok());
    // Volume 15 = 1 + 2 + 4 + 8: all four bars fold into one across the change of session, stamped
    // with the newest date and time.
    expect_display({{1050715, 1000, 110, 145, 105, 142, 32, 15}});
    EXPECT_EQ(book.boundaries().session_index(), 5);

    // DJ: a newest bar past the end of daylight-saving time folds the whole table in winter hours.
    use_product(6);
    // Falls between the dates of the bars. The newest one, 1071105, decides the session for the
    // older ones too.
    book.daylight_end = 1071103;
    set_base({pattern_bar(1, 200, 1071101, 605), pattern_bar(2, 200, 1071101, 610), pattern_bar(3, 200, 1071105, 705)});
    book.period_index = 7;
    book.fold_incremental = false;
    ASSERT_TRUE(book.build_display_bars().ok());
    EXPECT_EQ(book.boundaries().session_index(), kavo::kUsWinterSession);
    // In winter hours 0605 and 0610 are no first bars: they fall away with the period cut at the old end.
    expect_display({{1071105, 705, 230, 235, 225, 232, 10, 4}});
}

// Entry 0 is a stop entry of date 0 and row 0, there even when the table is empty. With it the
// first row of any day is the last row of the entry before plus 1: 1150311 starts at 2 + 1 = 3.
TEST_F(BarBookTest, DayIndex) {
    book.build_day_index();
    ASSERT_EQ(book.day_index.size(), 1u);
    EXPECT_EQ(book.day_index[0].date, 0);
    set_base({pattern_bar(1, 0, 1150310, 850), pattern_bar(2, 0, 1150310, 855), pattern_bar(3, 0, 1150311, 850)});
    book.build_day_index();
    ASSERT_EQ(book.day_index.size(), 3u);
    const float expected[][2] = {{0, 0}, {1150310, 2}, {1150311, 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(book.day_index[i].date, expected[i][0]);
        EXPECT_EQ(book.day_index[i].last_row, expected[i][1]);
    }
}

TEST_F(BarBookTest, TooLargeAVolumeIsRefused) {
    set_base({pattern_bar(1, 0, 1150310, 850), pattern_bar(2, 0, 1150310, 855)});
    book.base_bars(1, kavo::kBarVolume) = 2.0e9f;
    book.base_bars(2, kavo::kBarVolume) = 2.0e9f;
    book.period_index = 3;
    EXPECT_FALSE(book.build_display_bars().ok());
}

// ---- load_bars on a real working data base ------------------------------------------------------

class LoadBarsTest : public BarBookTest {
protected:
    // The table carries no key or checks, so tests can insert rows in any order and with malformed
    // values. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        auto opened = kavo::db::Database::open(dir.path() + QStringLiteral("/qupon1.fan"), QStringLiteral("k"),
                                                kavo::db::Database::Mode::Create);
        ASSERT_TRUE(opened.ok());
        db.emplace(*opened);
        ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE ts5 (stk_date TEXT, stk_hhmm TEXT, stk_o REAL, stk_h REAL, "
                                            "stk_l REAL, stk_c REAL, stk_diff REAL, stk_qty INTEGER)")).ok());
    }
    void TearDown() override {
        // The handle is let go before the cached connections are closed. Both happen before the
        // fixture is destroyed, which is when the temporary directory with the data base file is
        // removed.
        db.reset();
        kavo::db::Database::close_cached();
    }
    // The stored change is 0 for every row, so any other change seen after loading was worked out
    // by load_bars.
    void insert(const QString& date, const QString& time, double close, double volume = 1) {
        auto st = db->prepare(QStringLiteral("INSERT INTO ts5 VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        st->bind(1, date).bind(2, time).bind(3, close).bind(4, close + 1).bind(5, close - 1).bind(6, close).bind(7, 0.0).bind(8, volume);
        ASSERT_TRUE(st->run().ok());
    }
    void insert_day(int date_number, int bars) {
        // One transaction for the whole day; committing each row by itself would make the test
        // with 16500 rows far slower.
        auto tx = db->begin();
        for (int slot = 0; slot < bars; ++slot) {
            // Pads the time to four digits, so 850 is stored as 0850 like in the rows written by
            // hand.
            insert(QString::number(date_number), QStringLiteral("%1").arg(clock_after(850, 5 * slot), 4, 10, QLatin1Char('0')), 100 + slot);
        }
        ASSERT_TRUE(tx->commit().ok());
    }
    QTemporaryDir dir;
    std::optional<kavo::db::Database> db;
};

// An empty table is a success with no bars, not an error, and the same book must stand it at one
// period after another.
TEST_F(LoadBarsTest, EmptyTableEveryPeriod) {
    for (int period = 2; period <= 11; ++period) {
        book.period_index = int16_t(period);
        ASSERT_TRUE(book.load_bars(*db).ok());
        EXPECT_EQ(book.base_bars.count, 0);
        EXPECT_EQ(book.display_bars.count, 0);
    }
}

// A leading letter stands for two digits, A for 10 and B for 11: A50715 becomes 1050715 and B50314
// becomes 1150314. Rows go in out of order and must come out by date, then by time.
TEST_F(LoadBarsTest, DateFormsAndOrder) {
    insert(QStringLiteral("B50314"), QStringLiteral("0850"), 300);
    insert(QStringLiteral("930127"), QStringLiteral("1345"), 100);
    insert(QStringLiteral("A50715"), QStringLiteral("0855"), 200);
    insert(QStringLiteral("A50715"), QStringLiteral("0850"), 190);
    ASSERT_TRUE(book.load_bars(*db).ok());
    ASSERT_EQ(book.base_bars.count, 4);
    const float dates[] = {930127, 1050715, 1050715, 1150314};
    const float times[] = {1345, 850, 855, 850};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(book.base_bars(i + 1, kavo::kBarDate), dates[i]);
        EXPECT_EQ(book.base_bars(i + 1, kavo::kBarTime), times[i]);
    }
    // change recomputed from the row before, except row 1
    EXPECT_EQ(book.base_bars(1, kavo::kBarChange), 0);
    // Close 200 at 0855 minus 190 at 0850, though the table says 0.
    EXPECT_EQ(book.base_bars(3, kavo::kBarChange), 10);
    EXPECT_EQ(book.display_bars.count, 4);
    EXPECT_EQ(book.view.shown_bar_count, 4);
}

TEST_F(LoadBarsTest, KeepsTheNewestCapacityRows) {
    // Adding d gives numbers such as 1140132 that are no calendar days; the test needs only rising
    // dates.
    for (int d = 0; d < 275; ++d) insert_day(1140101 + d, 60);  // 16500 rows
    ASSERT_TRUE(book.load_bars(*db).ok());
    EXPECT_EQ(book.base_bars.count, 16000);
    EXPECT_EQ(book.base_bars(16000, kavo::kBarDate), 1140101 + 274);
    // 500 rows are 8 whole days of 60 plus 20 bars, so the first row kept is slot 20 of day 8, at
    // 1030.
    EXPECT_EQ(book.base_bars(1, kavo::kBarDate), 1140101 + 8);  // the oldest 500 rows stay out
    EXPECT_EQ(book.base_bars(1, kavo::kBarTime), clock_after(850, 5 * 20));

    // load_bars folds every row; a display build folds at most 250.
    book.period_index = 3;
    ASSERT_TRUE(book.load_bars(*db).ok());
    // 16000 base bars, two to each 10-minute bar.
    EXPECT_EQ(book.display_bars.count, 8000);
    ASSERT_TRUE(book.build_display_bars().ok());
    EXPECT_EQ(book.display_bars.count, 250);
}

// Every failed load must leave both tables with the one good bar, never half replaced.
TEST_F(LoadBarsTest, BadRowsLeaveTheTablesAsTheyWere) {
    insert(QStringLiteral("1150313"), QStringLiteral("0850"), 100);
    ASSERT_TRUE(book.load_bars(*db).ok());
    ASSERT_EQ(book.base_bars.count, 1);
    // A date without digits, a time without digits, and a letter date one digit short.
    const char* bad[][2] = {{"abc", "0855"}, {"1150313", "x"}, {"A5071", "0855"}};
    for (const auto& row : bad) {
        SCOPED_TRACE(row[0]);
        insert(QLatin1String(row[0]), QLatin1String(row[1]), 100);
        const auto loaded = book.load_bars(*db);
        EXPECT_FALSE(loaded.ok());
        EXPECT_EQ(book.base_bars.count, 1);
        EXPECT_EQ(book.display_bars.count, 1);
        // Takes the bad row out again, so each round fails through its own row and not one left
        // from before.
        ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM ts5 WHERE stk_date <> '1150313' OR stk_hhmm <> '0850'")).ok());
    }
    // The REAL column accepts this text, as the insert is asserted to succeed, so load_bars itself
    // has to refuse a price that is not a number.
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO ts5 VALUES ('1150313', '0855', 'high', 1, 1, 1, 0, 1)")).ok());
    EXPECT_FALSE(book.load_bars(*db).ok());
    EXPECT_EQ(book.base_bars.count, 1);
}

}  // namespace
