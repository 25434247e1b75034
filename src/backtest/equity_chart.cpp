#include "backtest/equity_chart.h"

#include "backtest/backtest_window_state.h"
#include "common/basic_number.h"

#include <cmath>

namespace kavo {

namespace {

// More gridlines than this only happen past the step table's end; there every tenth (hundredth,
// ...) of them is kept so that the plot stays readable and the drawing short.
constexpr double kMostValueLines = 100;

QString value_label(double v) { return QStringLiteral("%1").arg(format_number(v, QStringLiteral("###,###,##0.00")), 18); }

// One run from zero, k x step for k = 0, 1, 2, ... away from it, as far as it lies in the bounds;
// multiples outside them are left out.
void add_value_lines(std::vector<EquityValueLine>& lines, const EquityScale& s, double step, bool downward) {
    const double sign = downward ? -1 : 1;
    auto inside = [&](double k) { return sign * k * step >= s.bottom && sign * k * step <= s.top; };
    // The quotients may round across a whole number; the checks on each end settle it.
    double first = std::max(0.0, std::ceil((downward ? -s.top : s.bottom) / step));
    double last = std::floor((downward ? -s.bottom : s.top) / step);
    if (first > 0 && inside(first - 1)) --first;
    if (!inside(first)) ++first;
    if (inside(last + 1)) ++last;
    if (last >= first && !inside(last)) --last;
    for (double k = first; k <= last; ++k) {
        const double v = sign * k * step;
        lines.push_back({v, s.y(v), value_label(v), downward});
    }
}

}  // namespace

EquitySeries equity_series(const std::vector<BacktestTrade>& rows, const QString& report_month,
                           float money_per_point, float cost_per_lot) {
    const bool all = report_month == QStringLiteral("全部");
    const double first_day = read_number(report_month + QStringLiteral("01")).value_or(0);
    const double last_day = read_number(report_month + QStringLiteral("31")).value_or(-1);
    EquitySeries series;
    double equity = 0;
    for (const BacktestTrade& row : rows) {
        if (row.signal) continue;
        if (!all && !(row.out_date >= first_day && row.out_date <= last_day)) continue;
        equity += (double(row.profit) - double(row.qty) * double(cost_per_lot)) * double(money_per_point);
        EquityTrade trade{equity, false, month_key(row.out_date)};
        if (equity > series.high) {
            series.high = equity;
            trade.new_high = true;
        }
        if (equity < series.low) series.low = equity;
        series.trades.push_back(std::move(trade));
    }
    return series;
}

const std::array<double, 35>& equity_step_table() {
    static const std::array<double, 35> table = [] {
        std::array<double, 35> t{1, 2, 5};
        size_t i = 3;
        for (double power = 10; power <= 100000000; power *= 10) {
            for (double m : {1.0, 2.0, 2.5, 5.0}) t[i++] = m * power;
        }
        return t;
    }();
    return table;
}

double equity_step(double target) {
    const auto& t = equity_step_table();
    size_t k = 0;
    while (k < t.size() && t[k] < target) ++k;
    if (k == t.size()) return t.back();
    if (k == 0) return t[0];
    return target - t[k - 1] < t[k] - target ? t[k - 1] : t[k];
}

QString equity_month_label(const QString& key) {
    return key.left(key.size() == 5 ? 3 : 2) + u'/' + key.right(2);
}

std::optional<EquityChart> lay_out_equity_chart(const EquitySeries& series) {
    const int n = int(series.trades.size());
    if (n < 2) return std::nullopt;
    const double high = series.high;
    const double low = series.low;

    EquityChart chart;
    EquityScale& s = chart.scale;
    s.value_step = equity_step((high - low) / 9);
    s.count_step = equity_step(double(to_single(n / 10.0)));
    const double margin = (high - low) * 0.1;
    s.top = high + margin;
    s.bottom = low - margin;
    // A flat curve has no range to scale: it runs through the middle, one step from each bound.
    if (s.top == s.bottom) {
        s.top += s.value_step;
        s.bottom -= s.value_step;
    }
    s.extent = std::max(1, to_int32(n * 1.05).value_or(n));

    double grid_step = s.value_step;
    while ((s.top - s.bottom) / grid_step > kMostValueLines) grid_step *= 10;
    add_value_lines(chart.value_lines, s, grid_step, true);
    add_value_lines(chart.value_lines, s, grid_step, false);
    chart.bold_count_labels = s.top >= 0;

    for (double t = 0; t <= s.extent; t += s.count_step) {
        chart.count_lines.push_back({t, s.x(t), format_number(t, QStringLiteral("###,##0"))});
    }

    QString month = series.trades.front().month_key;
    for (int i = 1; i <= n; ++i) {
        const EquityTrade& trade = series.trades[size_t(i - 1)];
        const double x = s.x(i);
        chart.points.push_back({x, s.y(trade.equity), trade.new_high});
        if (trade.month_key != month) {
            month = trade.month_key;
            chart.months.push_back({i, x, equity_month_label(month)});
        }
    }
    return chart;
}

}  // namespace kavo
