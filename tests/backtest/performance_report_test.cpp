#include "backtest/performance_report.h"

#include "qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <vector>

using kavo::BacktestTrade;
using kavo::PerformanceSheet;
using kavo::PerformanceTexts;
using kavo::ReportHeader;
using kavo::Workbook;
using kavo::Worksheet;
using kavo::column_letters;
using kavo::figure_table;
using kavo::kStatsFigures;
using kavo::kStatsKinds;
using kavo::performance_sheet;
using kavo::put_performance_sheet;
using kavo::put_trade_list;
using kavo::trade_net_points;
using kavo::trades_of_month;

namespace {

ReportHeader header(const char* month = "全部") {
    ReportHeader h;
    h.program = u("demo_backtest.rda");
    h.product_name = u(" 台指期");
    h.cost = u("3");
    h.first_date = u("1150202");
    h.last_date = u("1150313");
    h.month = u(month);
    return h;
}

// Each text names its own place, so that a text in the wrong cell shows.
PerformanceTexts placed_texts() {
    PerformanceTexts texts;
    for (int kind = 0; kind < kStatsKinds; ++kind) {
        for (int fig = 1; fig <= kStatsFigures; ++fig) texts[kind][fig] = QStringLiteral("k%1f%2").arg(kind).arg(fig);
    }
    return texts;
}

TEST(PerformanceReportSheet, RowsOfTheHeaderTheHeadsAndTheSixGroupsOfFigures) {
    const PerformanceSheet all = performance_sheet(header(), placed_texts());
    EXPECT_EQ(all[1][0], u("回測程式 : demo_backtest.rda"));
    EXPECT_EQ(all[1][1], u("商品 :  台指期"));
    EXPECT_EQ(all[1][2], u("交易手續費用 : 3 點"));
    EXPECT_EQ(all[1][3], QString());
    EXPECT_EQ(all[2][0], u("回測期間 : 1150202 ~ 1150313"));
    EXPECT_EQ(all[2][1], QString());
    EXPECT_EQ(all[3][0], QString());
    EXPECT_EQ(all[3][1], u("全部"));
    EXPECT_EQ(all[3][2], u("多單"));
    EXPECT_EQ(all[3][3], u("空單"));

    // The first and last figure of each group, and the empty rows between the groups.
    struct Case {
        int row;
        int fig;  // 0: an empty row
    };
    for (const Case& c : {Case{4, 1}, Case{9, 6}, Case{10, 0}, Case{11, 7}, Case{14, 10}, Case{15, 0}, Case{16, 11},
                          Case{19, 14}, Case{20, 0}, Case{21, 15}, Case{24, 18}, Case{25, 0}, Case{26, 19}, Case{28, 21},
                          Case{29, 0}, Case{30, 22}, Case{33, 25}}) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        const auto& row = all[size_t(c.row)];
        if (c.fig == 0) {
            for (const QString& cell : row) EXPECT_EQ(cell, QString());
            continue;
        }
        EXPECT_EQ(row[0], QString::fromUtf16(figure_table()[size_t(c.fig)].caption));
        for (int kind = 0; kind < kStatsKinds; ++kind) EXPECT_EQ(row[size_t(kind) + 1], QStringLiteral("k%1f%2").arg(kind).arg(c.fig));
    }

    const PerformanceSheet month = performance_sheet(header("11503"), placed_texts());
    EXPECT_EQ(month[2][0], u("回測期間 : 1150202 ~ 1150313"));
    EXPECT_EQ(month[2][1], u("  (11503月份分報表)"));
}

TEST(PerformanceReportSheet, EveryCellGoesToItsAddressAndColumnsAToDAreFitted) {
    Workbook book;
    Worksheet& sheet = **book.add_sheet(u("全部"));
    ASSERT_TRUE(put_performance_sheet(sheet, performance_sheet(header(), placed_texts())).ok());
    ASSERT_NE(sheet.cell(u"D33"), nullptr);
    EXPECT_EQ(std::get<QString>(*sheet.cell(u"D33")), u("k2f25"));
    EXPECT_EQ(std::get<QString>(*sheet.cell(u"B4")), u("k0f1"));
    EXPECT_EQ(sheet.cell(u"A10"), nullptr);
    EXPECT_EQ(sheet.cell(u"A34"), nullptr);
    EXPECT_EQ(sheet.widths().size(), 4u);
    EXPECT_GT(sheet.widths().at(0), sheet.widths().at(3));  // the program's name is the longest text
}

BacktestTrade trade(int seq, int kind, double out_date, double qty, double profit) {
    BacktestTrade t;
    t.seq = seq;
    t.kind = int16_t(kind);
    t.in_date = 1150202;
    t.in_tme = 905;
    t.in_prc = 17825.5f;
    t.out_date = float(out_date);
    t.out_tme = 1330;
    t.out_prc = 17830;
    t.qty = float(qty);
    t.profit = float(profit);
    return t;
}

TEST(PerformanceReportTradeList, NetPointsRoundToTwoDecimalsHalvesUpward) {
    struct Case {
        double qty;
        double profit;
        float cost;
        double net;
    };
    for (const Case& c : {Case{1, 6.125, 3, 3.13}, Case{1, 0.5, 3, -2.5}, Case{2, 10, 0.25, 9.5}, Case{1, -1.004, 0, -1.0},
                          Case{1, -1.006, 0, -1.01}, Case{3, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.qty << " " << c.profit << " " << c.cost);
        EXPECT_DOUBLE_EQ(trade_net_points(trade(1, 1, 1150305, c.qty, c.profit), c.cost), c.net);
    }
}

TEST(PerformanceReportTradeList, TheMonthsRowsWithHeadingsSidesAndNetPoints) {
    const std::vector<BacktestTrade> rows = {trade(1, 1, 1150227, 1, 10), trade(2, -1, 1150302, 2, -4),
                                             trade(3, 0, 1150331, 1, 6.125), trade(4, 1, 1150401, 1, 1)};
    EXPECT_EQ(trades_of_month(rows, u("全部")).size(), 4u);
    const std::vector<BacktestTrade> march = trades_of_month(rows, u("11503"));
    ASSERT_EQ(march.size(), 2u);
    EXPECT_EQ(march[0].seq, 2);
    EXPECT_EQ(march[1].seq, 3);
    EXPECT_TRUE(trades_of_month(rows, u("9912")).empty());

    Workbook book;
    Worksheet& sheet = **book.add_sheet(u("交易明細"));
    ASSERT_TRUE(put_trade_list(sheet, march, 3).ok());
    const QStringList headings = {u("序號"),     u("建倉日期"), u("建倉時間"), u("平倉日期"), u("平倉時間"),
                                  u("多空"),     u("建倉價位"), u("平倉價位"), u("口數"),     u("績效")};
    for (int column = 0; column < 10; ++column)
        EXPECT_EQ(std::get<QString>(*sheet.cell(column_letters(column) + u("1"))), headings[column]);
    auto number = [&](const char* address) { return std::get<double>(*sheet.cell(u(address))); };
    EXPECT_EQ(number("A2"), 2);
    EXPECT_EQ(number("B2"), 1150202);
    EXPECT_EQ(number("C2"), 905);
    EXPECT_EQ(number("D2"), 1150302);
    EXPECT_EQ(number("E2"), 1330);
    EXPECT_EQ(std::get<QString>(*sheet.cell(u"F2")), u("空"));
    EXPECT_EQ(number("G2"), 17825.5);
    EXPECT_EQ(number("H2"), 17830);
    EXPECT_EQ(number("I2"), 2);
    EXPECT_DOUBLE_EQ(number("J2"), -10);
    EXPECT_EQ(sheet.cell(u"F3"), nullptr);  // neither long nor short
    EXPECT_DOUBLE_EQ(number("J3"), 3.13);
    EXPECT_EQ(sheet.cell(u"A4"), nullptr);
    EXPECT_TRUE(sheet.widths().empty());
}

}  // namespace
