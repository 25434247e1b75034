#pragma once
// 回測績效走勢圖: the running net money of the last back-test, trade by trade, and where its
// curve, gridlines, labels and month marks lie on the picture, in twips. The window only paints
// what this lays out.

#include "backtest/trade_rows.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace kavo {

// The running high and low of the money start here, so a curve that never rises above the one
// or falls below the other keeps it as a bound.
inline constexpr double kEquityHighStart = -99999;
inline constexpr double kEquityLowStart = 99999;

struct EquityTrade {
    double equity = 0;     // the money after this trade, from zero before the first
    bool new_high = false;
    QString month_key;     // of its closing date, yymm or yyymm
};

struct EquitySeries {
    std::vector<EquityTrade> trades;
    double high = kEquityHighStart;
    double low = kEquityLowStart;
};

// The trades of `rows` (in seq order) that close in `report_month`, a month key, or all of them
// for "全部"; each nets (profit - qty x cost_per_lot) x money_per_point. The signal rows of an
// evaluation are no trades.
EquitySeries equity_series(const std::vector<BacktestTrade>& rows, const QString& report_month,
                           float money_per_point, float cost_per_lot);

// The candidate axis steps, 1 to 500000000.
const std::array<double, 35>& equity_step_table();
// The step for a target: the nearer of the two entries around it, a tie to the larger; 1 below
// the table, its last entry above it.
double equity_step(double target);

// "10103" -> "101/03", "9912" -> "99/12".
QString equity_month_label(const QString& key);

struct EquityScale {
    double value_step = 1;
    double count_step = 1;
    double top = 0;      // value at y 500
    double bottom = 0;   // value at y 6500
    int extent = 1;      // trades across the count axis, L

    double y(double value) const { return 6500 - (value - bottom) * 6000 / (top - bottom); }
    double x(double trades) const { return 1500 + trades * 9500 / extent; }
};

struct EquityValueLine {
    double value = 0;
    double y = 0;
    QString label;          // right-aligned to 18 characters
    bool downward = false;  // of the run from zero down, labelled in dark red
};

struct EquityCountLine {
    double trades = 0;
    double x = 0;
    QString label;
};

struct EquityPoint {
    double x = 0;
    double y = 0;
    bool new_high = false;
};

struct EquityMonthMark {
    int trade = 0;  // 1 for the first trade
    double x = 0;
    QString label;
};

struct EquityChart {
    EquityScale scale;
    // The run from zero down, then the one from zero up; zero inside the bounds is in both.
    std::vector<EquityValueLine> value_lines;
    std::vector<EquityCountLine> count_lines;
    // The count labels and the axis titles keep the weight the value labels left: bold when the
    // upward run starts inside or below the top bound.
    bool bold_count_labels = false;
    std::vector<EquityPoint> points;  // trade 1 to n
    std::vector<EquityMonthMark> months;
};

// Nothing for fewer than two trades.
std::optional<EquityChart> lay_out_equity_chart(const EquitySeries& series);

}  // namespace kavo
