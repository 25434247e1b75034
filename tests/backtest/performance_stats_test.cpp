/*
 * Checks the 25 performance figures computed from closed trades for all, long and short trades,
 * along with their texts and the list of months. Compact rows become trades, text settings become
 * numbers, and compute_statistics turns both into a table that is compared exactly with values
 * worked out by hand. Later cases isolate one rule each: winning and losing runs, positions open
 * at once, rounding in single precision, the month filter and refused input. The helpers report a
 * failed result as a test failure and go on with default values, so one bad case does not stop the
 * rest.
 */
#include "backtest/performance_stats.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using kavo::BacktestTrade;
using kavo::ErrorKind;
using kavo::PerformanceStats;
using kavo::PerformanceTexts;
using kavo::Result;
using kavo::StatsSettings;
using kavo::all_trades;
using kavo::compute_statistics;
using kavo::figure_table;
using kavo::figure_text;
using kavo::kAllMonths;
using kavo::kStatsFigures;
using kavo::kStatsKinds;
using kavo::long_trades;
using kavo::month_keys;
using kavo::short_trades;
namespace fig = kavo::figure;

namespace {

// The field order is what the brace lists below rely on: side (1 long, -1 short), entry bar, exit
// bar, contracts, profit in points before costs, and exit date.
struct Row {
    int kind;
    double in_k;
    int out_k;
    double qty;
    double profit;
    // Tests that don't care about months leave this out; all their rows then close in month 11503.
    double out_date = 1150310;
};

std::vector<BacktestTrade> trades(std::initializer_list<Row> rows) {
    std::vector<BacktestTrade> out;
    for (const Row& r : rows) {
        BacktestTrade t;
        // Numbering starts at 1 in each call, so rows built singly and appended to another list
        // all carry 1.
        t.seq = int32_t(out.size()) + 1;
        t.kind = int16_t(r.kind);
        t.in_k = float(r.in_k);
        t.out_k = r.out_k;
        t.qty = float(r.qty);
        t.profit = float(r.profit);
        t.out_date = float(r.out_date);
        out.push_back(t);
    }
    return out;
}

// With these defaults a point is worth 200, each contract costs 3 points and the margin is 100000,
// which is the base of the percentage and capital figures.
StatsSettings settings(const char* cost = "3", const char* money_per_point = "200") {
    Result<StatsSettings> s = StatsSettings::read(QStringLiteral("100000"), QString::fromLatin1(money_per_point),
                                                  QString::fromLatin1(cost));
    EXPECT_TRUE(s.ok()) << s.error().toStdString();
    return s.ok() ? *s : StatsSettings{};
}

PerformanceStats compute(const std::vector<BacktestTrade>& rows, const StatsSettings& s,
                         const QString& month = QString::fromUtf16(kAllMonths)) {
    Result<PerformanceStats> stats = compute_statistics(rows, s, month);
    EXPECT_TRUE(stats.ok()) << stats.error().toStdString();
    return stats.ok() ? *stats : PerformanceStats{};
}

using Column = std::array<double, kStatsFigures>;  // figures 1 to 25

void expect_column(const PerformanceStats& stats, int kind, const Column& want) {
    for (int f = 1; f <= kStatsFigures; ++f) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << ", figure " << f);
        // Figures count from 1 and the array from 0. Comparing without tolerance works because the
        // computed figures are cut to a fixed number of decimals and then equal the written
        // literals.
        EXPECT_EQ(stats.at(kind, f), want[f - 1]);
    }
}

// What no trades show: 0 everywhere but the win rate and profit factor (100) and the margin.
constexpr Column kNoTrades{0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100000};

TEST(PerformanceStats, FiguresOfWinsLossesAndBothSidesByHand) {
    // Net points after 3 points a contract: 10, 20, -5, 0, -10, 35.
    const auto rows = trades({
        {1, 1, 3, 1, 13},
        {-1, 4, 6, 2, 26},
        {1, 7, 9, 1, -2},
        {-1, 8, 12, 1, 3},
        {1, 10, 12, 1, -7},
        {-1, 13, 15, 1, 38},
    });
    // The zero row counts as a trade but as neither win nor loss: 3 wins of 6 give 50 percent.
    // Averages are cut to four decimals, 65 / 3 to 21.6666, and the profit factor 65 / 15 to 4.33.
    // The longest and the largest winning run are found separately: two rows in (10, 20), 35
    // points in the last. Capital is the margin plus the worst losing run in money, 100000 + 15 *
    // 200 = 103000.
    const PerformanceStats s = compute(rows, settings());
    // Runs: (10, 20), then (-5, -10) across the zero row, then (35): the larger winning run is the last.
    expect_column(s, all_trades, {10000, 50, 13000, 65, -3000, -15, 6, 3, 2, 50, 35, -15, 2, 2,
                                  8.3333, 21.6666, -7.5, 2.8888, 10, 13, -3, 2, 7, 4.33, 103000});
    // Cutting goes downward for negative values too: -5 / 3 becomes -1.6667, not -1.6666. The
    // short side's peak position is 1 although one of its trades has 2 contracts, as that figure
    // counts open rows; the total of 4 counts contracts.
    expect_column(s, long_trades, {-1000, -5, 2000, 10, -3000, -15, 3, 1, 2, 33.33, 10, -15, 1, 2,
                                   -1.6667, 10, -7.5, 1.3333, -1, 2, -3, 1, 3, 0.66, 103000});
    // The zero row neither ends nor joins the short winning run: one run of 20 and 35.
    expect_column(s, short_trades, {11000, 55, 11000, 55, 0, 0, 3, 2, 0, 66.66, 55, 0, 2, 0,
                                    18.3333, 27.5, 0, 0, 11, 11, 0, 1, 4, 100, 100000});
}

TEST(PerformanceStats, NoTradesAndOnlyLongTrades) {
    // An empty list is valid input and gives a full table, not an error.
    const PerformanceStats none = compute({}, settings());
    for (int kind = 0; kind < kStatsKinds; ++kind) expect_column(none, kind, kNoTrades);

    // One long trade nets 13 - 3 = 10 points, or 2000 in money and 2 percent of the margin. The
    // side without trades must look just like an empty list, and without a losing run the capital
    // stays at the margin.
    const PerformanceStats only_long = compute(trades({{1, 1, 2, 1, 13}}), settings());
    expect_column(only_long, short_trades, kNoTrades);
    expect_column(only_long, long_trades, {2000, 10, 2000, 10, 0, 0, 1, 1, 0, 100, 10, 0, 1, 0,
                                           10, 10, 0, 0, 2, 2, 0, 1, 1, 100, 100000});
}

TEST(PerformanceStats, CostsTurnWinsIntoLossesAndOnlyLossesRemain) {
    // Profits 2 and 5 before costs; after 3 points a contract: -1, -1, -6.
    const auto rows = trades({{1, 1, 2, 1, 2}, {1, 3, 4, 2, 5}, {-1, 5, 6, 1, -3}});
    // Wins are judged after costs: the second row earns 5 but pays 3 * 2, leaving -1. With losses
    // and no wins the win rate and profit factor are 0, unlike the 100 shown for no trades. The
    // single losing run of -8 raises the capital by 1600.
    const PerformanceStats s = compute(rows, settings());
    expect_column(s, all_trades, {-1600, -8, 0, 0, -1600, -8, 3, 0, 3, 0, 0, -8, 0, 3,
                                  -2.6667, 0, -2.6667, 0, -1.6, 0, -1.6, 1, 4, 0, 101600});
}

// A case names only the figures it is about; the others are not compared.
struct Subset {
    const char* name;
    std::vector<BacktestTrade> rows;
    const char* cost;
    std::vector<std::pair<int, double>> want;  // figure, value of all trades
};

TEST(PerformanceStats, RunsZeroRowsAndOpenPositions) {
    std::vector<BacktestTrade> ten_places;
    // Ten exits all still open fill the table; the eleventh (bar 200) goes unrecorded, and the
    // next row, which frees the ten, finds no free place for bar 200 either: only the thirteen
    // rows after it count there.
    for (int i = 0; i < 10; ++i) ten_places.push_back(trades({{1, 1, 100 + i, 1, 13}})[0]);
    // It enters at bar 1, before any of the exits at 100 to 109, so none of the ten places has
    // been freed when it arrives.
    ten_places.push_back(trades({{1, 1, 200, 1, 13}})[0]);
    // Entry at bar 150 lies past all ten earlier exits, which is why the first of these rows
    // clears the table. The order of the three steps matters, since places are freed only as later
    // rows are read.
    for (int i = 0; i < 14; ++i) ten_places.push_back(trades({{1, 150, 200, 1, 13}})[0]);

    std::vector<BacktestTrade> rate_57;  // 57 wins in 100 rows
    // The cost is 0 in this case, so the profits of 1 and -1 remain as they are. The profit factor
    // is 57 / 43 = 1.3255, cut to 1.32.
    for (int i = 0; i < 100; ++i) rate_57.push_back(trades({{1, double(i), i + 1, 1, i < 57 ? 1.0 : -1.0}})[0]);

    // Runs still open at the last row must count: five wins net 1, 2, 3, 4 and 5 make 15. In W W L
    // W the longest run has two rows worth 14, yet the best points are the single 27. Overlap is
    // judged from entry bars even when rows come in closing order: the trade from bar 1 to 10 was
    // already open at exit bar 6, so two are open there.
    const std::vector<Subset> cases = {
        {"one winning row", trades({{1, 1, 2, 1, 13}}), "3",
         {{fig::max_win_streak_points, 10}, {fig::max_win_streak_count, 1}, {fig::max_loss_streak_points, 0},
          {fig::max_loss_streak_count, 0}, {fig::max_position_lots, 1}, {fig::win_loss_ratio, 0},
          {fig::profit_factor, 100}, {fig::win_rate_pct, 100}}},
        {"five wins in a row, no loss after them", trades({{1, 1, 2, 1, 4}, {1, 3, 4, 1, 5}, {1, 5, 6, 1, 6},
                                                            {1, 7, 8, 1, 7}, {1, 9, 10, 1, 8}}),
         "3", {{fig::max_win_streak_count, 5}, {fig::max_win_streak_points, 15}}},
        {"W W L W", trades({{1, 1, 2, 1, 10}, {1, 3, 4, 1, 10}, {1, 5, 6, 1, -10}, {1, 7, 8, 1, 30}}), "3",
         {{fig::max_win_streak_count, 2}, {fig::max_loss_streak_count, 1}, {fig::max_win_streak_points, 27},
          {fig::max_loss_streak_points, -13}}},
        {"two losing runs: the capital follows the worse", trades({{1, 1, 2, 1, -2}, {1, 3, 4, 1, 13}, {1, 5, 6, 1, -4}}),
         "3",
         {{fig::max_loss_streak_points, -7}, {fig::max_loss_streak_count, 1}, {fig::gross_loss_points, -12},
          {fig::capital_required, 101400}}},
        {"a zero row between wins, all open at one exit bar",
         trades({{1, 1, 10, 1, 4}, {1, 2, 10, 1, 0}, {1, 3, 10, 2, 6}}), "0",
         {{fig::max_win_streak_count, 2}, {fig::max_win_streak_points, 10}, {fig::trade_count, 3},
          {fig::winning_trades, 2}, {fig::losing_trades, 0}, {fig::net_profit_points, 10},
          {fig::max_position_lots, 3}, {fig::total_lots, 4}, {fig::avg_trade_points, 3.3333},
          {fig::avg_win_points, 5}, {fig::win_rate_pct, 66.66}}},
        {"overlapping trades, the inner one closes first", trades({{1, 5, 6, 1, 13}, {1, 1, 10, 1, 13}}), "3",
         {{fig::max_position_lots, 2}}},
        {"trades one after another", trades({{1, 1, 3, 1, 13}, {1, 4, 6, 1, 13}, {1, 7, 9, 1, 13}}), "3",
         {{fig::max_position_lots, 1}}},
        {"ten exit bars at most", ten_places, "3", {{fig::max_position_lots, 13}, {fig::trade_count, 25}}},
        // The floors act on the double quotient: 57 / 100 x 10000 is 5699.999...
        {"57 wins in 100", rate_57, "0", {{fig::win_rate_pct, 56.99}, {fig::profit_factor, 1.32}}},
    };
    for (const Subset& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the cost changes from case to case; point value and margin keep their defaults.
        const PerformanceStats s = compute(c.rows, settings(c.cost));
        for (const auto& [f, v] : c.want) EXPECT_EQ(s.at(all_trades, f), v) << "figure " << f;
    }
}

TEST(PerformanceStats, EachPassStartsWithEmptyRuns) {
    // All trades end on a winning run of the short side; the first long row loses.
    const auto rows = trades({{1, 1, 2, 1, -7}, {-1, 3, 4, 1, 13}, {-1, 5, 6, 1, 13}});
    // Nets are -10, 10, 10. A run carried from the pass over all trades into the long pass would
    // show 20 winning points there, and the long loss carried into the short pass would show a
    // losing run of 1.
    const PerformanceStats s = compute(rows, settings());
    EXPECT_EQ(s.at(all_trades, fig::max_win_streak_points), 20);
    EXPECT_EQ(s.at(long_trades, fig::max_win_streak_points), 0);
    EXPECT_EQ(s.at(long_trades, fig::max_loss_streak_count), 1);
    EXPECT_EQ(s.at(short_trades, fig::max_loss_streak_count), 0);
}

TEST(PerformanceStats, SinglePrecisionNetPointsAndRuns) {
    // Neither 0.1 nor 0.3 is exact in binary, so the result depends on where values are narrowed
    // to float.
    const StatsSettings s = settings("0.1", "0.3");
    const auto rows = trades({{1, 1, 2, 3, 1.7}, {1, 3, 4, 1, 2.3}, {1, 5, 6, 1, 0.7}});
    const PerformanceStats stats = compute(rows, s);

    const float c = 0.1f;
    // Profit and cost are floats widened to double for the subtraction; the net is then narrowed
    // to float once. The same order must be kept here for the bits to match.
    const float n1 = float(double(1.7f) - 3 * double(c));
    const float n2 = float(double(2.3f) - double(c));
    const float n3 = float(double(0.7f) - double(c));
    // Totals add the float nets in double, without narrowing in between.
    const double sum = double(n1) + double(n2) + double(n3);
    // A run is narrowed to float after every addition, so it can drift from the total of the same
    // three rows.
    const float run = float(double(float(double(n1) + double(n2))) + double(n3));
    ASSERT_NE(sum, double(run));  // the case tells the two sums apart
    EXPECT_EQ(stats.at(all_trades, fig::net_profit_points), sum);
    EXPECT_EQ(stats.at(all_trades, fig::gross_profit_points), sum);
    EXPECT_EQ(stats.at(all_trades, fig::max_win_streak_points), double(run));
    // The point value is kept as a float, hence the factor double(0.3f), which differs from 0.3.
    EXPECT_EQ(stats.at(all_trades, fig::net_profit_money), sum * double(0.3f));
}

TEST(PerformanceStats, MonthFilterTakesTheRowsClosedInThatMonth) {
    // The month is the exit date without its last two digits, so 991215 belongs to 9912 and
    // 1150131 to 11501. January 31 and February 1 stand next to each other to test the border.
    const auto rows = trades({
        {1, 1, 2, 1, 4, 991215},
        {1, 3, 4, 1, 13, 1141225},
        {-1, 5, 6, 1, -2, 1150105},
        {1, 7, 8, 1, 23, 1150131},
        {1, 9, 10, 1, 10, 1150201},
    });
    struct Case {
        const char* month;
        double all_count, all_net, long_count, long_net, short_count, short_net;
    };
    // Month 11501 holds a short row of -2 - 3 = -5 and a long row of 23 - 3 = 20, together 15.
    const Case cases[] = {
        {"11501", 2, 15, 1, 20, 1, -5},
        {"9912", 1, 1, 1, 1, 0, 0},
        {"11412", 1, 10, 1, 10, 0, 0},
        {"11503", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        const PerformanceStats s = compute(rows, settings(), QString::fromLatin1(c.month));
        EXPECT_EQ(s.at(all_trades, fig::trade_count), c.all_count);
        EXPECT_EQ(s.at(all_trades, fig::net_profit_points), c.all_net);
        EXPECT_EQ(s.at(long_trades, fig::trade_count), c.long_count);
        EXPECT_EQ(s.at(long_trades, fig::net_profit_points), c.long_net);
        EXPECT_EQ(s.at(short_trades, fig::trade_count), c.short_count);
        EXPECT_EQ(s.at(short_trades, fig::net_profit_points), c.short_net);
    }
    // A month without trades is no error; it gives the same columns as an empty list.
    const PerformanceStats none = compute(rows, settings(), QStringLiteral("11503"));
    for (int kind = 0; kind < kStatsKinds; ++kind) expect_column(none, kind, kNoTrades);
    EXPECT_EQ(compute(rows, settings()).at(all_trades, fig::trade_count), 5);
}

TEST(PerformanceStats, RefusedSettingsRowsAndMonths) {
    struct Case {
        const char* margin;
        const char* money;
        const char* cost;
    };
    // One field is bad in each case: no number, an empty text, a number followed by other text, a
    // zero margin, by which the percentages would be divided, and 1e40, which fits a double but
    // exceeds the range of a float.
    const Case refused[] = {
        {"abc", "200", "3"}, {"100000", "", "3"}, {"100000", "200", "3點"}, {"0", "200", "3"}, {"1e40", "200", "3"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << c.margin << " / " << c.money << " / " << c.cost);
        Result<StatsSettings> s = StatsSettings::read(QString::fromUtf8(c.margin), QString::fromUtf8(c.money),
                                                      QString::fromUtf8(c.cost));
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.kind(), ErrorKind::InvalidArgument);
        EXPECT_FALSE(s.error().isEmpty());
    }
    // Blanks around a number are accepted. The three values are exact in single precision, so they
    // can be compared directly.
    Result<StatsSettings> read = StatsSettings::read(QStringLiteral(" 50000 "), QStringLiteral("50"), QStringLiteral("0.5"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->margin, 50000.0f);
    EXPECT_EQ(read->money_per_point, 50.0f);
    EXPECT_EQ(read->cost_per_lot, 0.5f);

    // An evaluation's signal rows carry no profit: no statistics from them, whatever the month.
    auto signal_rows = trades({{1, 1, 2, 1, 13}});
    signal_rows[0].signal = true;
    EXPECT_FALSE(compute_statistics(signal_rows, settings(), QString::fromUtf16(kAllMonths)).ok());
    // The row closes in 11503, so this month does select it.
    EXPECT_FALSE(compute_statistics(signal_rows, settings(), QStringLiteral("11503")).ok());
    // The row and settings are valid here, which leaves the unreadable month as the only cause of
    // the refusal.
    EXPECT_FALSE(compute_statistics(trades({{1, 1, 2, 1, 13}}), settings(), QStringLiteral("abc")).ok());
}

TEST(PerformanceStats, TextsAsTheReportDrawsThem) {
    struct Case {
        int figure;
        double value;
        const char* text;
    };
    // Texts round to the nearest value where the statistics cut downward: 2.8888 shows as 2.89,
    // and -99999.996 carries over to -100,000.00. The minus sign stands after the dollar sign, and
    // counts show no decimals.
    const Case cases[] = {
        {fig::net_profit_money, 1234567.5, "$1,234,567.50"},
        {fig::net_profit_money, -1234.5, "$-1,234.50"},
        {fig::gross_loss_points, -99999.996, "-100,000.00"},
        {fig::avg_trade_points, 8.3333, "8.33"},
        {fig::win_loss_ratio, 2.8888, "2.89"},
        {fig::profit_factor, 4.33, "4.33"},
        {fig::trade_count, 123456, "123,456"},
        {fig::max_position_lots, 0, "0"},
        {fig::win_rate_pct, 56.99, "56.99%"},
        {fig::net_profit_pct, -1.6, "-1.60%"},
        {fig::capital_required, 103000, "$103,000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "figure " << c.figure << ", " << c.value);
        EXPECT_EQ(figure_text(c.figure, c.value), QString::fromUtf8(c.text));
    }

    // No trades show every figure's form, in each of the three columns.
    const PerformanceTexts texts = performance_texts(compute({}, settings()));
    // Listed from figure 1, so the index is one less than the figure. The two values of 100 differ
    // in form: the win rate has a percent sign, the profit factor has none.
    const char* want[kStatsFigures] = {
        "$0.00", "0.00", "$0.00", "0.00", "$0.00", "0.00", "0", "0", "0", "100.00%", "0.00", "0.00", "0",
        "0",     "0.00", "0.00",  "0.00", "0.00",  "0.00%", "0.00%", "0.00%", "0", "0", "100.00", "$100,000.00",
    };
    for (int kind = 0; kind < kStatsKinds; ++kind) {
        for (int f = 1; f <= kStatsFigures; ++f) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", figure " << f);
            EXPECT_EQ(texts[kind][f], QString::fromUtf8(want[f - 1]));
        }
    }
    // Captions are zero-terminated UTF-16 texts; the first and the last figure are checked, so a
    // shifted table would show.
    EXPECT_EQ(QString::fromUtf16(figure_table()[fig::net_profit_money].caption), QStringLiteral("總淨利金額"));
    EXPECT_EQ(QString::fromUtf16(figure_table()[fig::capital_required].caption), QStringLiteral("資金需求量"));
}

TEST(PerformanceStats, MonthKeysFollowTheRunsOfMonths) {
    auto rows = trades({
        {1, 1, 2, 1, 13, 981231},
        {1, 1, 2, 1, 13, 990105},
        {1, 1, 2, 1, 13, 990120},
        {1, 1, 2, 1, 13, 1091231},
        {1, 1, 2, 1, 13, 1100101},
        {1, 1, 2, 1, 13, 1091231},
    });
    // A key is added whenever the month differs from that of the row before. The two rows of 9901
    // share one key, while 10912 appears again when the rows return to it; the list is neither
    // sorted nor freed of repeats.
    Result<QStringList> keys = month_keys(rows);
    ASSERT_TRUE(keys.ok());
    EXPECT_EQ(*keys, (QStringList{"9812", "9901", "10912", "11001", "10912"}));
    EXPECT_EQ(*month_keys({}), QStringList{});

    std::vector<BacktestTrade> months;
    // Steps one month at a time and rolls the year over after twelve: i = 18 gives 1130105 + 600 +
    // 10000 = 1140705, which is month 11407.
    for (int i = 0; i < 19; ++i) months.push_back(trades({{1, 1, 2, 1, 13, double(1130105 + 100 * (i % 12) + 10000 * (i / 12))}})[0]);
    Result<QStringList> nineteen = month_keys(months);
    ASSERT_TRUE(nineteen.ok());
    EXPECT_EQ(nineteen->size(), 19);
    EXPECT_EQ(nineteen->back(), QStringLiteral("11407"));
    // Nineteen keys are the most that fit; the twentieth makes the whole call fail instead of
    // shortening the list.
    months.push_back(trades({{1, 1, 2, 1, 13, 1140805}})[0]);
    EXPECT_FALSE(month_keys(months).ok());

    // These rows gave keys above, so the signal flag alone causes the refusal, even on a single
    // row.
    rows[0].signal = true;
    EXPECT_FALSE(month_keys(rows).ok());
}

}  // namespace
