#pragma once
// The performance report as the spreadsheet exports write it: the report sheet of one month or of
// all trades, and the list of the trades.

#include "backtest/performance_stats.h"
#include "backtest/trade_rows.h"
#include "platform/spreadsheet.h"

#include <QString>
#include <array>
#include <vector>

namespace kavo {

// The head of the report: the boxes T_prg, T_spt, T_dte1 and T_dte2 as they read, the product's
// name and report_month.
struct ReportHeader {
    QString program;
    QString product_name;  // " 台指期"
    QString cost;
    QString first_date;
    QString last_date;
    QString month = QString::fromUtf16(kAllMonths);

    // "1150202 ~ 1150313", and "  (11502月份分報表)" after it when a month is shown.
    QString period() const;
    QString month_suffix() const;
};

// A cell of the report's sheet: a text, or a figure with the format code it shows in.
struct ReportCell {
    Worksheet::Value value = QString();
    QString number_format;
    friend bool operator==(const ReportCell&, const ReportCell&) = default;
};

// performance_sheet: columns A to D by rows 1 to 33 (index 0 holds nothing). The figures are the
// numbers their texts show, in the format of their form, so that the spreadsheet can reckon
// with them.
inline constexpr int kReportSheetRows = 33;
using PerformanceSheet = std::array<std::array<ReportCell, 4>, kReportSheetRows + 1>;
PerformanceSheet performance_sheet(const ReportHeader& header, const PerformanceStats& stats);
// Every cell of rows 1 to 33, columns A to D, then the widths of A to D fitted.
Status put_performance_sheet(Worksheet& sheet, const PerformanceSheet& cells);

// The rows of the trade list: all of them for kAllMonths, else those whose out_date lies from the
// key followed by "01" to the key followed by "31".
std::vector<BacktestTrade> trades_of_month(const std::vector<BacktestTrade>& rows, const QString& month);
// Column J: the net points of a trade after cost_per_lot points a contract, to two decimals,
// halves upward.
double trade_net_points(const BacktestTrade& row, float cost_per_lot);
// The headings in row 1 and one trade a row from row 2, columns A to J; widths as they are.
Status put_trade_list(Worksheet& sheet, const std::vector<BacktestTrade>& rows, float cost_per_lot);

}  // namespace kavo
