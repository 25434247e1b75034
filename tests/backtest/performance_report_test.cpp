/*
 * Checks how backtest figures and trades turn into spreadsheet cells. Statistics and a header go
 * through performance_sheet into a grid of values with number formats, put_performance_sheet
 * copies that grid into a worksheet, and one test writes the workbook to disk and reads it back.
 * The trade list takes a second path: trades_of_month picks rows by closing month and
 * put_trade_list writes them under headings with net points. The helpers at the top build headers,
 * recognisable figures and trades, so a wrong cell can be traced to its source.
 */
#include "backtest/performance_report.h"

#include "support/qt_printers.h"
#include "support/utf8.h"
#include "support/xlsx_reader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <vector>

using kavo::BacktestTrade;
using kavo::FigureForm;
using kavo::FigureInfo;
using kavo::PerformanceSheet;
using kavo::PerformanceStats;
using kavo::ReportCell;
using kavo::ReportHeader;
using kavo::Workbook;
using kavo::Worksheet;
using kavo::all_trades;
using kavo::column_letters;
using kavo::figure_sheet_number;
using kavo::figure_table;
using kavo::figure_text;
using kavo::long_trades;
using kavo::short_trades;
using kavo::kStatsFigures;
using kavo::kStatsKinds;
using kavo::performance_sheet;
using kavo::put_performance_sheet;
using kavo::put_trade_list;
using kavo::trade_net_points;
using kavo::trades_of_month;
using kavo::testing::XlsxSheet;
using kavo::testing::read_xlsx;
namespace figure = kavo::figure;

namespace {

// The default month stands for the whole period; any other key, such as 11503, makes the sheet a
// monthly one with an extra label. The product name starts with a blank on purpose of the expected
// text, which therefore shows two blanks after the colon.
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

// Each figure names its own place, so that a figure in the wrong cell shows.
PerformanceStats placed_stats() {
    PerformanceStats stats;
    for (int kind = 0; kind < kStatsKinds; ++kind) {
        // Figures count from 1 and stay below 100, so no two places share a value: kind 2, figure
        // 25 holds 225 and nothing else does.
        for (int fig = 1; fig <= kStatsFigures; ++fig) stats.at(kind, fig) = 100 * kind + fig;
    }
    return stats;
}

// A text cell carries an empty number format, and the comparisons below check that as well as the
// words.
ReportCell text(const char* t) { return ReportCell{u(t), QString()}; }

// Of the forms' texts: "#,##0", "#,##0.00", "$" before the decimal text, "%" after it.
const std::map<FigureForm, QString> kFormats = {{FigureForm::whole, u("#,##0")},
                                                {FigureForm::decimal, u("#,##0.00")},
                                                {FigureForm::money, u("$#,##0.00")},
                                                {FigureForm::percent, u("0.00%")}};

TEST(PerformanceReportSheet, RowsOfTheHeaderTheHeadsAndTheSixGroupsOfFigures) {
    const PerformanceSheet all = performance_sheet(header(), placed_stats());
    EXPECT_EQ(all[1][0], text("回測程式 : demo_backtest.rda"));
    EXPECT_EQ(all[1][1], text("商品 :  台指期"));
    EXPECT_EQ(all[1][2], text("交易手續費用 : 3 點"));
    EXPECT_EQ(all[1][3], ReportCell{});
    EXPECT_EQ(all[2][0], text("回測期間 : 1150202 ~ 1150313"));
    EXPECT_EQ(all[2][1], ReportCell{});
    EXPECT_EQ(all[3][0], ReportCell{});
    EXPECT_EQ(all[3][1], text("全部"));
    EXPECT_EQ(all[3][2], text("多單"));
    EXPECT_EQ(all[3][3], text("空單"));

    // The first and last figure of each group, and the empty rows between the groups.
    struct Case {
        int row;
        int fig;  // 0: an empty row
    };
    // Every empty row moves the following figures down by one more: figure 1 is in row 4 (3
    // apart), figure 7 in row 11 (4 apart), and figure 25 in row 33 (8 apart). Checking both ends
    // of a group shows a lost or added row at once.
    for (const Case& c : {Case{4, 1}, Case{9, 6}, Case{10, 0}, Case{11, 7}, Case{14, 10}, Case{15, 0}, Case{16, 11},
                          Case{19, 14}, Case{20, 0}, Case{21, 15}, Case{24, 18}, Case{25, 0}, Case{26, 19}, Case{28, 21},
                          Case{29, 0}, Case{30, 22}, Case{33, 25}}) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        const auto& row = all[size_t(c.row)];
        // Figures start at 1, so 0 is free to mark a gap, where the caption cell must be empty
        // along with the three value cells.
        if (c.fig == 0) {
            for (const ReportCell& cell : row) EXPECT_EQ(cell, ReportCell{});
            continue;
        }
        const FigureInfo& info = figure_table()[size_t(c.fig)];
        EXPECT_EQ(row[0], (ReportCell{QString::fromUtf16(info.caption), QString()}));
        for (int kind = 0; kind < kStatsKinds; ++kind) {
            const double placed = 100 * kind + c.fig;
            // Percentages are stored as fractions because the percent format multiplies by 100 for
            // display: kind 2, figure 10 is placed as 210 and expected as 2.1. The other forms
            // keep the value unchanged.
            const ReportCell expected{info.form == FigureForm::percent ? placed / 100 : placed, kFormats.at(info.form)};
            EXPECT_EQ(row[size_t(kind) + 1], expected) << "kind " << kind;
        }
    }

    // A monthly sheet still shows the header's full date range; only the second cell of that row
    // tells the month.
    const PerformanceSheet month = performance_sheet(header("11503"), placed_stats());
    EXPECT_EQ(month[2][0], text("回測期間 : 1150202 ~ 1150313"));
    EXPECT_EQ(month[2][1], text("  (11503月份分報表)"));
}

// What a spreadsheet program reads from a figure's text: "$" and thousands separators dropped,
// a percentage the decimal number of its hundredths ("42.37%" is 0.4237, not 42.37 / 100).
double read_as_spreadsheet(QString shown) {
    const bool percent = shown.endsWith(u'%');
    shown.remove(u'$').remove(u',').remove(u'%');
    // Appending the exponent lets one decimal conversion round the number once. Dividing a parsed
    // 42.37 by 100 would round a second time and could differ in the last bit, which the exact
    // comparison below would report.
    return (percent ? shown + u("E-2") : shown).toDouble();
}

TEST(PerformanceReportSheet, EachFigureIsTheNumberItsTextShows) {
    // Halves and near halves such as 2.5, -2.5, 12.345 and -2.005 are where a number rounded apart
    // from its text would differ from it. Each value passes through all the figures, so each form
    // rounds it in its own way.
    for (double value : {0.0, 36000.0, -1200.004, 12.345, -2.005, 2.5, -2.5, 33.333, 42.37, 1234567.891, 0.125, 99.995}) {
        for (int fig = 1; fig <= kStatsFigures; ++fig) {
            const QString shown = figure_text(fig, value);
            EXPECT_EQ(figure_sheet_number(fig, value), read_as_spreadsheet(shown)) << value << " as " << shown.toStdString();
        }
    }
}

TEST(PerformanceReportSheet, EveryCellGoesToItsAddressAndColumnsAToDAreFitted) {
    Workbook book;
    // The first star takes the value out of the result, the second follows the pointer in it to
    // the worksheet.
    Worksheet& sheet = **book.add_sheet(u("全部"));
    ASSERT_TRUE(put_performance_sheet(sheet, performance_sheet(header(), placed_stats())).ok());
    ASSERT_NE(sheet.cell(u"D33"), nullptr);
    // Column D is the third kind, short trades, and row 33 the last figure: 100 * 2 + 25 = 225.
    EXPECT_EQ(std::get<double>(sheet.cell(u"D33")->value), 225);
    EXPECT_EQ(sheet.cell(u"D33")->number_format, u("$#,##0.00"));
    EXPECT_EQ(std::get<double>(sheet.cell(u"B4")->value), 1);
    EXPECT_EQ(std::get<QString>(sheet.cell(u"A33")->value), u("資金需求量"));
    // Empty grid cells are not created in the worksheet at all, so a gap row and the row after the
    // last figure both give a null pointer.
    EXPECT_EQ(sheet.cell(u"A10"), nullptr);
    EXPECT_EQ(sheet.cell(u"A34"), nullptr);
    EXPECT_EQ(sheet.widths().size(), 4u);
    // Widths are keyed by column counted from 0, so 0 is A and 3 is D.
    EXPECT_GT(sheet.widths().at(0), sheet.widths().at(3));  // the program's name is the longest text
}

TEST(PerformanceReportSheet, AWorkbookReadBackHoldsTheFiguresAsFormattedNumbers) {
    PerformanceStats stats;
    stats.at(all_trades, figure::net_profit_money) = 36000;
    // The sheet stores the number as shown and not the raw one: 180.004 comes back from B5 as 180.
    stats.at(all_trades, figure::net_profit_points) = 180.004;
    stats.at(long_trades, figure::trade_count) = 1234;
    // Given as 55 and read back from D14 as 0.55 with a percent format.
    stats.at(short_trades, figure::win_rate_pct) = 55;
    stats.at(all_trades, figure::gross_loss_money) = -1200.5;
    QTemporaryDir dir;
    Workbook book;
    ASSERT_TRUE(put_performance_sheet(**book.add_sheet(u("全部")), performance_sheet(header("11503"), stats)).ok());
    const QString path = dir.filePath(u("report.xlsx"));
    ASSERT_TRUE(book.write(path).ok());
    const XlsxSheet sheet = read_xlsx(path).at(0);

    struct Case {
        const char* address;
        const char* type;
        const char* value;
        const char* format;  // "" for the general format of a text
    };
    // Type s is a text and n a number. D33 was never set, so its 0 shows that an untouched figure
    // is still written, with its format.
    for (const Case& c : {Case{"A1", "s", "回測程式 : demo_backtest.rda", ""}, Case{"B2", "s", "  (11503月份分報表)", ""},
                          Case{"C3", "s", "多單", ""}, Case{"A4", "s", "總淨利金額", ""},
                          Case{"B4", "n", "36000", "$#,##0.00"}, Case{"B5", "n", "180", "#,##0.00"},
                          Case{"B8", "n", "-1200.5", "$#,##0.00"}, Case{"C11", "n", "1234", "#,##0"},
                          Case{"D14", "n", "0.55", "0.00%"}, Case{"D33", "n", "0", "$#,##0.00"}}) {
        SCOPED_TRACE(c.address);
        const QString at = u(c.address);
        // Stops here when the address is missing, since at() on the next lines would throw.
        ASSERT_EQ(sheet.types.count(at), 1u);
        EXPECT_EQ(sheet.types.at(at), u(c.type));
        EXPECT_EQ(sheet.cells.at(at), u(c.value));
        EXPECT_EQ(sheet.formats.count(at) ? sheet.formats.at(at) : QString(), u(c.format));
    }
}

// The entry date is the same for all trades, so only the exit date can decide the month.
// Seven-digit dates lie below 2^24 and survive the conversion to float exactly.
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
    // Net is profit less cost times quantity: 10 - 0.25 * 2 = 9.5. In the first case 6.125 - 3 =
    // 3.125 is exact in binary, a true half, and goes up to 3.13.
    for (const Case& c : {Case{1, 6.125, 3, 3.13}, Case{1, 0.5, 3, -2.5}, Case{2, 10, 0.25, 9.5}, Case{1, -1.004, 0, -1.0},
                          Case{1, -1.006, 0, -1.01}, Case{3, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.qty << " " << c.profit << " " << c.cost);
        EXPECT_DOUBLE_EQ(trade_net_points(trade(1, 1, 1150305, c.qty, c.profit), c.cost), c.net);
    }
}

TEST(PerformanceReportTradeList, TheMonthsRowsWithHeadingsSidesAndNetPoints) {
    // The exit dates sit on both sides of March's borders: February 27 and April 1 must drop out,
    // March 2 and March 31 must stay, in their given order.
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
        EXPECT_EQ(std::get<QString>(sheet.cell(column_letters(column) + u("1"))->value), headings[column]);
    // std::get throws when the cell holds a text, so each use also checks that the value was
    // written as a number.
    auto number = [&](const char* address) { return std::get<double>(sheet.cell(u(address))->value); };
    // The sequence number is the trade's own and is not counted anew in the filtered list.
    EXPECT_EQ(number("A2"), 2);
    EXPECT_EQ(number("B2"), 1150202);
    EXPECT_EQ(number("C2"), 905);
    EXPECT_EQ(number("D2"), 1150302);
    EXPECT_EQ(number("E2"), 1330);
    EXPECT_EQ(std::get<QString>(sheet.cell(u"F2")->value), u("空"));
    EXPECT_EQ(number("G2"), 17825.5);
    EXPECT_EQ(number("H2"), 17830);
    EXPECT_EQ(number("I2"), 2);
    // -4 less 3 points for each of 2 contracts is -10.
    EXPECT_DOUBLE_EQ(number("J2"), -10);
    EXPECT_EQ(sheet.cell(u"F3"), nullptr);  // neither long nor short
    EXPECT_DOUBLE_EQ(number("J3"), 3.13);
    // Only the net points show a format; dates, times and prices stay plain numbers.
    for (int column = 0; column < 10; ++column) {
        const QString address = column_letters(column) + u("2");
        EXPECT_EQ(sheet.cell(address)->number_format, column == 9 ? u("#,##0.00") : QString()) << address.toStdString();
    }
    // Two trades fill rows 2 and 3 and nothing follows them. Unlike the performance sheet, the
    // list sets no column widths.
    EXPECT_EQ(sheet.cell(u"A4"), nullptr);
    EXPECT_TRUE(sheet.widths().empty());
}

}  // namespace
