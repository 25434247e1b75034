/*
 * Lays out the figures and trades of a back-test as spreadsheet cells. The report takes two steps:
 * performance_sheet builds a grid in memory from the header and the computed figures, and
 * put_performance_sheet writes that grid to a worksheet. The trade list is written straight from
 * its rows, which trades_of_month can first narrow to one month. Both writers stop at the first
 * cell that fails and return its status; nothing here undoes the cells written before it.
 */
#include "backtest/performance_report.h"

#include "common/basic_number.h"

#include <cmath>
#include <optional>

namespace kavo {

namespace {

// The sheet's rows of figures 1 to 25: groups of 6, 4, 4, 4, 3 and 4 with an empty row between.
int sheet_row(int fig) {
    // Rows 1 to 3 are the head, so figure 1 lands on row 4, and a comparison adds 1 for a group
    // already passed. Figure 7 gives 7 + 3 + 1 = 11, leaving row 10 empty; figure 25 gives 25 + 3
    // + 5 = 33, the last row of the grid, so one more figure needs a larger kReportSheetRows.
    return fig + 3 + (fig > 6) + (fig > 10) + (fig > 14) + (fig > 18) + (fig > 21);
}

// A single-precision column as the report shows it, not its binary expansion.
double shown(float v) { return read_number(single_text(v)).value_or(double(v)); }

// Columns count from 0 for A. The format code goes with numbers alone; for a text it is dropped.
Status put(Worksheet& sheet, int column, int row, const Worksheet::Value& value, const QString& number_format = {}) {
    const QString address = column_letters(column) + QString::number(row);
    if (const QString* text = std::get_if<QString>(&value)) return sheet.set(address, *text);
    return sheet.set(address, std::get<double>(value), number_format);
}

ReportCell text_cell(QString text) { return ReportCell{std::move(text), QString()}; }

}  // namespace

QString ReportHeader::period() const { return first_date + QStringLiteral(" ~ ") + last_date; }

QString ReportHeader::month_suffix() const {
    if (month == QStringView(kAllMonths)) return {};
    return QStringLiteral("  (") + month + QStringLiteral("月份分報表)");
}

PerformanceSheet performance_sheet(const ReportHeader& header, const PerformanceStats& stats) {
    PerformanceSheet cells;
    cells[1] = {text_cell(QStringLiteral("回測程式 : ") + header.program),
                text_cell(QStringLiteral("商品 : ") + header.product_name),
                text_cell(QStringLiteral("交易手續費用 : ") + header.cost + QStringLiteral(" 點")), ReportCell{}};
    cells[2] = {text_cell(QStringLiteral("回測期間 : ") + header.period()), text_cell(header.month_suffix()), ReportCell{},
                ReportCell{}};
    cells[3] = {ReportCell{}, text_cell(QStringLiteral("全部")), text_cell(QStringLiteral("多單")),
                text_cell(QStringLiteral("空單"))};
    for (int fig = 1; fig <= kStatsFigures; ++fig) {
        auto& row = cells[size_t(sheet_row(fig))];
        const FigureInfo& info = figure_table()[size_t(fig)];
        // The caption takes column A and the kinds B to D in the order of StatsKind, which must
        // agree with the headings of row 3.
        row[0] = text_cell(QString::fromUtf16(info.caption));
        for (int kind = 0; kind < kStatsKinds; ++kind)
            row[size_t(kind) + 1] = ReportCell{figure_sheet_number(fig, stats.at(kind, fig)), figure_number_format(info.form)};
    }
    return cells;
}

Status put_performance_sheet(Worksheet& sheet, const PerformanceSheet& cells) {
    for (int row = 1; row <= kReportSheetRows; ++row) {
        for (int column = 0; column < 4; ++column) {
            const ReportCell& cell = cells[size_t(row)][size_t(column)];
            if (Status ok = put(sheet, column, row, cell.value, cell.number_format); !ok) return ok;
        }
    }
    return sheet.fit_columns(u"A:D");
}

// A range of numbers, not a calendar test: key 11502 takes out_date 1150201 to 1150231. A key that
// is no number gives an empty list here, where compute_statistics fails.
std::vector<BacktestTrade> trades_of_month(const std::vector<BacktestTrade>& rows, const QString& month) {
    if (month == QStringView(kAllMonths)) return rows;
    const std::optional<double> first = read_number(month + QStringLiteral("01"));
    const std::optional<double> last = read_number(month + QStringLiteral("31"));
    std::vector<BacktestTrade> chosen;
    if (!first || !last) return chosen;
    for (const BacktestTrade& r : rows) {
        if (double(r.out_date) >= *first && double(r.out_date) <= *last) chosen.push_back(r);
    }
    return chosen;
}

// Adding 0.005 before the floor rounds to the nearest hundredth on both sides of zero: 7.996 gives
// floor(800.1) / 100 = 8.00, and -7.996 gives floor(-799.1) / 100 = -8.00. run_pass adds up net
// points without this rounding, so the sum of the column can differ slightly from figure 2.
double trade_net_points(const BacktestTrade& row, float cost_per_lot) {
    const float net = to_single(double(row.profit) - double(row.qty) * double(cost_per_lot));
    return std::floor((double(net) + 0.005) * 100) / 100;
}

Status put_trade_list(Worksheet& sheet, const std::vector<BacktestTrade>& rows, float cost_per_lot) {
    static const char16_t* const kHeadings[] = {u"序號",     u"建倉日期", u"建倉時間", u"平倉日期", u"平倉時間",
                                                u"多空",     u"建倉價位", u"平倉價位", u"口數",     u"績效"};
    for (int column = 0; column < 10; ++column) {
        if (Status ok = put(sheet, column, 1, QString::fromUtf16(kHeadings[column])); !ok) return ok;
    }
    int row_no = 2;
    for (const BacktestTrade& r : rows) {
        // A kind other than 1 or -1 leaves the side blank.
        const QString side = r.kind == 1 ? QStringLiteral("多") : r.kind == -1 ? QStringLiteral("空") : QString();
        // A signal row has no close: its columns stay blank.
        const Worksheet::Value none = QString();
        // The order must match kHeadings, as both are indexed by the same column number.
        const Worksheet::Value values[] = {
            double(r.seq),
            shown(r.in_date),
            shown(r.in_tme),
            r.signal ? none : Worksheet::Value(shown(r.out_date)),
            r.signal ? none : Worksheet::Value(shown(r.out_tme)),
            side,
            shown(r.in_prc),
            r.signal ? none : Worksheet::Value(shown(r.out_prc)),
            shown(r.qty),
            r.signal ? none : Worksheet::Value(trade_net_points(r, cost_per_lot)),
        };
        // Dates, times and prices stay plain numbers; the net points show their two decimals.
        for (int column = 0; column < 10; ++column) {
            const QString format = column == 9 ? QStringLiteral("#,##0.00") : QString();
            if (Status ok = put(sheet, column, row_no, values[column], format); !ok) return ok;
        }
        ++row_no;
    }
    return {};
}

}  // namespace kavo
