/*
 * Checks the two stages that turn back-test trades into a drawn equity curve. equity_series
 * filters the rows by month and sums their net money into running equity, new-high flags and a
 * high and low. lay_out_equity_chart takes that series and gives a scale, gridlines, points and
 * month marks. Small helpers build the rows, run the stages and pull out single columns to
 * compare. The expected positions lie in a plot from x 1500 to 11000 and from y 500 at the top to
 * 6500 at the bottom.
 */
#include "backtest/equity_chart.h"

#include "support/qt_printers.h"
#include "support/equity_trade.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using kavo::BacktestTrade;
using kavo::EquityChart;
using kavo::EquitySeries;

std::vector<BacktestTrade> trades(std::initializer_list<float> profits) {
    std::vector<BacktestTrade> rows;
    for (float p : profits) rows.push_back(trade(p));
    return rows;
}

// Money as the profits say: one money a point, no cost.
EquitySeries plain(const std::vector<BacktestTrade>& rows) { return kavo::equity_series(rows, QStringLiteral("全部"), 1, 0); }

// A missing chart is recorded as a failure, yet the helper still returns: ASSERT_TRUE does not
// compile in a function with a return value, and value_or gives an empty chart where *chart would
// read an empty optional.
EquityChart chart_of(const std::vector<BacktestTrade>& rows) {
    std::optional<EquityChart> chart = kavo::lay_out_equity_chart(plain(rows));
    EXPECT_TRUE(chart.has_value());
    return chart.value_or(EquityChart{});
}

std::vector<double> equities(const EquitySeries& s) {
    std::vector<double> out;
    for (const auto& t : s.trades) out.push_back(t.equity);
    return out;
}

std::vector<bool> highs(const EquitySeries& s) {
    std::vector<bool> out;
    for (const auto& t : s.trades) out.push_back(t.new_high);
    return out;
}

TEST(EquityChart, StepTableAndTheNearerEntry) {
    EXPECT_THAT(kavo::equity_step_table(),
                testing::ElementsAre(1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000, 10000, 20000, 25000,
                                     50000, 100000, 200000, 250000, 500000, 1000000, 2000000, 2500000, 5000000, 10000000,
                                     20000000, 25000000, 50000000, 100000000, 200000000, 250000000, 500000000));
    struct Case {
        double target;
        double step;
    };
    // The step nearer to the target wins: 370000000 is under the midpoint 375000000 of its
    // neighbours and takes 250000000, while 400000000 is over it. Targets 1.5, 3.5, 7.5 and 22.5
    // are exact midpoints and go up. Beyond the table its ends hold, 1 for a target of 0 and
    // 500000000 for 1e20.
    const Case cases[] = {
        {0, 1},     {0.5, 1},  {1, 1},   {1.5, 2},  // halfway: the larger
        {2.4, 2},   {3.5, 5},  {30, 25}, {60, 50},  {7.5, 10},
        {22.5, 25}, {100, 100}, {370000000, 250000000}, {400000000, 500000000},
        {600000000, 500000000}, {1e20, 500000000},
    };
    for (const Case& c : cases) EXPECT_EQ(kavo::equity_step(c.target), c.step) << c.target;
}

TEST(EquityChart, NetMoneyPerTradeAndNewHighs) {
    // (profit - qty x 3) x 200
    const std::vector<BacktestTrade> rows{trade(10), trade(-5), trade(20, 1150105, 2), trade(3, 1150105, 1), trade(12)};
    // Net money is 7 x 200 = 1400, -8 x 200 = -1600, (20 - 2 x 3) x 200 = 2800, 0 and 9 x 200 =
    // 1800. The fourth trade just covers its cost, which leaves the equity at 2600 and makes the
    // tie with the high.
    const EquitySeries s = kavo::equity_series(rows, QStringLiteral("全部"), 200, 3);
    EXPECT_THAT(equities(s), testing::ElementsAre(1400, -200, 2600, 2600, 4400));
    // Equal to the high is no new high.
    EXPECT_THAT(highs(s), testing::ElementsAre(true, false, true, false, true));
    EXPECT_EQ(s.high, 4400);
    EXPECT_EQ(s.low, -200);
}

TEST(EquityChart, MonthFilterStartsFromZeroAndSignalsAreNoTrades) {
    // A month's key is the exit date without its day: 1150102 gives 11501, the six-digit 991215
    // gives 9912. The last two rows are out of date order, and the 5, 11 expected for 9912 shows
    // that rows are summed as they stand, not sorted.
    std::vector<BacktestTrade> rows{trade(100, 1141231), trade(50, 1150102), trade(-20, 1150131), trade(70, 1150201),
                                    trade(5, 991215), trade(6, 991201)};
    BacktestTrade signal;
    signal.signal = true;
    signal.out_date = 1150110;
    // The signal's exit date falls in January, so only its signal flag can keep it out of that
    // month.
    rows.insert(rows.begin() + 2, signal);

    const EquitySeries january = kavo::equity_series(rows, QStringLiteral("11501"), 1, 0);
    EXPECT_THAT(equities(january), testing::ElementsAre(50, 30));
    EXPECT_THAT(highs(january), testing::ElementsAre(true, false));
    EXPECT_EQ(january.trades[0].month_key, QStringLiteral("11501"));

    const EquitySeries old = kavo::equity_series(rows, QStringLiteral("9912"), 1, 0);
    EXPECT_THAT(equities(old), testing::ElementsAre(5, 11));
    EXPECT_EQ(old.trades[0].month_key, QStringLiteral("9912"));

    EXPECT_EQ(plain(rows).trades.size(), 6u);
    EXPECT_TRUE(kavo::equity_series(rows, QStringLiteral("11503"), 1, 0).trades.empty());
}

TEST(EquityChart, FewerThanTwoTradesMakeNoChart) {
    EXPECT_FALSE(kavo::lay_out_equity_chart(plain({})).has_value());
    EXPECT_FALSE(kavo::lay_out_equity_chart(plain(trades({100}))).has_value());
    EXPECT_TRUE(kavo::lay_out_equity_chart(plain(trades({100, 100}))).has_value());
}

TEST(EquityChart, WinsAndLossesScaleAroundZero) {
    // E: 100, -200, 300. Step for 500 / 9 is 50, margin 50.
    const EquityChart c = chart_of(trades({100, -300, 500}));
    // 500 / 9 is about 55.6, nearer to 50 than to 100. The margin is a tenth of the range, so the
    // bounds are 300 + 50 and -200 - 50.
    EXPECT_EQ(c.scale.value_step, 50);
    EXPECT_EQ(c.scale.top, 350);
    EXPECT_EQ(c.scale.bottom, -250);
    // y grows downward: the 600 between the bounds fill 6000 units, ten for each unit of money.
    EXPECT_EQ(c.scale.y(350), 500);
    EXPECT_EQ(c.scale.y(-250), 6500);

    std::vector<double> values;
    for (const auto& line : c.value_lines) {
        values.push_back(line.value);
        // The value was pushed just before, so a size of 1 means the first line drawn: that zero
        // opens the downward run, the second one the upward run.
        EXPECT_EQ(line.downward, line.value < 0 || (line.value == 0 && values.size() == 1)) << line.value;
        EXPECT_EQ(line.y, c.scale.y(line.value));
    }
    // Down from zero first, then up from zero: zero is drawn twice, the upward one last.
    EXPECT_THAT(values, testing::ElementsAre(0, -50, -100, -150, -200, -250, 0, 50, 100, 150, 200, 250, 300, 350));
    EXPECT_EQ(c.value_lines[5].label, QStringLiteral("           -250.00"));
    EXPECT_EQ(c.value_lines[6].label, QStringLiteral("              0.00"));
    EXPECT_TRUE(c.bold_count_labels);

    // Trade 1 and 3 are new highs, the last one at the end of the count axis (L = 3).
    ASSERT_EQ(c.points.size(), 3u);
    EXPECT_TRUE(c.points[0].new_high);
    EXPECT_FALSE(c.points[1].new_high);
    EXPECT_TRUE(c.points[2].new_high);
    EXPECT_EQ(c.points[1].y, c.scale.y(-200));
    EXPECT_EQ(c.points[2].x, 11000);
}

TEST(EquityChart, LabelsGroupThousands) {
    // E: -1,234,567.5 and 2,500,000: step 500000 for 3734567.5 / 9.
    const EquityChart c = chart_of(trades({-1234567.5f, 3734567.5f}));
    // The target, about 414952, is above the midpoint 375000 between 250000 and 500000. With the
    // margin the bounds are near -1608024 and 2873457, so the two labels below belong to the
    // outermost lines.
    EXPECT_EQ(c.scale.value_step, 500000);
    QStringList labels;
    for (const auto& line : c.value_lines) labels << line.label;
    EXPECT_THAT(labels, testing::Contains(QStringLiteral("     -1,500,000.00")));
    EXPECT_THAT(labels, testing::Contains(QStringLiteral("      2,500,000.00")));
}

TEST(EquityChart, CountAxis) {
    struct Case {
        int trades;
        int extent;
        double step;
        std::vector<double> lines;
    };
    // The extent fits the trade count plus five percent, rounded: 15 x 1.05 = 15.75 gives 16. The
    // step comes from a tenth of the trade count, so 40 / 10 = 4 lies nearer to 5 than to 2. Lines
    // go up to the last multiple of the step within the extent: 16 for 15 trades, 40 for an extent
    // of 42.
    const Case cases[] = {
        {2, 2, 1, {0, 1, 2}},
        {15, 16, 2, {0, 2, 4, 6, 8, 10, 12, 14, 16}},  // target 1.5 halfway between 1 and 2
        {40, 42, 5, {0, 5, 10, 15, 20, 25, 30, 35, 40}},
        {10, 10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},  // 10.5 rounds to even
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.trades);
        std::vector<BacktestTrade> rows;
        for (int i = 0; i < k.trades; ++i) rows.push_back(trade(float(i % 3) - 1));
        const EquityChart c = chart_of(rows);
        EXPECT_EQ(c.scale.extent, k.extent);
        EXPECT_EQ(c.scale.count_step, k.step);
        std::vector<double> at;
        for (const auto& line : c.count_lines) {
            at.push_back(line.trades);
            EXPECT_EQ(line.x, 1500 + line.trades * 9500 / k.extent);
        }
        EXPECT_EQ(at, k.lines);
        EXPECT_EQ(c.points.back().x, 1500 + k.trades * 9500.0 / k.extent);
    }
    const EquityChart two = chart_of(trades({5, 5}));
    EXPECT_EQ(two.points[1].x, 11000);
    EXPECT_EQ(two.count_lines[1].label, QStringLiteral("1"));
}

TEST(EquityChart, BoundsStayAtTheStartOfTheHighAndLow) {
    // Every value above 99999: the low stays 99999 and the range reaches down to it.
    const EquitySeries up = plain(trades({100000, 50000}));
    EXPECT_EQ(up.low, 99999);
    EXPECT_EQ(up.high, 150000);
    const EquityChart c = *kavo::lay_out_equity_chart(up);
    EXPECT_DOUBLE_EQ(c.scale.bottom, 99999 - 50001 * 0.1);

    // Every value below -99999: the high stays -99999, and no trade is a new high.
    const EquitySeries down = plain(trades({-100000, -1}));
    EXPECT_EQ(down.high, -99999);
    EXPECT_EQ(down.low, -100001);
    // The running high starts at -99999, which neither -100000 nor -100001 passes.
    EXPECT_THAT(highs(down), testing::ElementsAre(false, false));
    const EquityChart d = *kavo::lay_out_equity_chart(down);
    EXPECT_FALSE(d.bold_count_labels);  // the upward run starts above the top bound
    for (const auto& line : d.value_lines) EXPECT_TRUE(line.downward);
    for (const auto& p : d.points) EXPECT_FALSE(p.new_high);
}

TEST(EquityChart, GridlinesOutsideTheBoundsAreLeftOut) {
    // Zero far below the range; 20000 to 30000, step 1000, bounds 19000 and 31000.
    const EquityChart c = chart_of(trades({20000, 5000, 5000}));
    // The range 10000 / 9 is about 1111, hence step 1000. Lines exactly on the bounds are kept:
    // 19000 to 31000 makes 13.
    EXPECT_EQ(c.scale.value_step, 1000);
    ASSERT_FALSE(c.value_lines.empty());
    EXPECT_EQ(c.value_lines.front().value, 19000);
    EXPECT_EQ(c.value_lines.back().value, 31000);
    EXPECT_EQ(c.value_lines.size(), 13u);
    EXPECT_TRUE(c.bold_count_labels);
    for (const auto& line : c.value_lines) {
        EXPECT_GE(line.y, 500);
        EXPECT_LE(line.y, 6500);
        EXPECT_FALSE(line.downward);
    }
}

TEST(EquityChart, RangesBeyondTheStepTable) {
    // A target far above the last step keeps that step; the gridlines are thinned by tens so
    // that the plot does not fill with them.
    const EquityChart c = chart_of(trades({1e12f, -1e12f, 4e12f}));
    EXPECT_EQ(c.scale.value_step, 500000000);
    ASSERT_GE(c.value_lines.size(), 2u);
    // The bounds span about 4.8e12, or 9600 steps. One thinning by ten would still leave about 960
    // lines, so it takes at least two to get under this limit.
    EXPECT_LE(c.value_lines.size(), 102u);
    const double spacing = std::abs(c.value_lines[1].value - c.value_lines[0].value);
    EXPECT_EQ(std::fmod(spacing, 500000000), 0);
    for (const auto& line : c.value_lines) {
        EXPECT_GE(line.y, 500);
        EXPECT_LE(line.y, 6500);
    }
    for (const auto& p : c.points) EXPECT_TRUE(std::isfinite(p.y));
}

TEST(EquityChart, AFlatCurveRunsThroughTheMiddle) {
    // The zeros keep the equity where the first trade put it, so high equals low and there is no
    // range to divide by. The values -99999 and 99999 are also where the high and low start. The
    // curve must then sit at 3500, halfway between 500 and 6500.
    for (float at : {0.f, 5000.f, -99999.f, 99999.f}) {
        SCOPED_TRACE(at);
        const EquityChart c = chart_of(trades({at, 0, 0}));
        EXPECT_GT(c.scale.top, c.scale.bottom);
        for (const auto& p : c.points) EXPECT_EQ(p.y, 3500);
        for (const auto& line : c.value_lines) EXPECT_TRUE(std::isfinite(line.y));
    }
}

TEST(EquityChart, MonthMarksWhereTheExitMonthChanges) {
    const std::vector<BacktestTrade> rows{trade(1, 991220), trade(1, 991228), trade(1, 1000103), trade(1, 1010305),
                                          trade(1, 1010306), trade(1, 1000110)};
    const EquityChart c = chart_of(rows);
    // The exit months run 99/12, 99/12, 100/01, 101/03, 101/03, 100/01, so the changes are at
    // trades 3, 4 and 6, counted from 1.
    ASSERT_EQ(c.months.size(), 3u);  // none for the first trade's month
    EXPECT_EQ(c.months[0].trade, 3);
    EXPECT_EQ(c.months[0].label, QStringLiteral("100/01"));
    EXPECT_EQ(c.months[0].x, c.scale.x(3));
    EXPECT_EQ(c.months[1].label, QStringLiteral("101/03"));
    EXPECT_EQ(c.months[2].trade, 6);  // back to an earlier month is a change too
    EXPECT_EQ(c.months[2].label, QStringLiteral("100/01"));
    EXPECT_EQ(kavo::equity_month_label(QStringLiteral("9912")), QStringLiteral("99/12"));
}

}  // namespace
