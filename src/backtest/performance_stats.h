#pragma once
// The 25 performance figures of a back-test, over all, long and short trades, from the rows of
// table perform; their texts as the report shows them; the month keys of the month buttons.

#include "backtest/trade_rows.h"
#include "common/result.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace kavo {

// The order of the figures is also the column order fld1 to fld75 of table optm.
namespace figure {
enum : int {
    net_profit_money = 1,
    net_profit_points,
    gross_profit_money,
    gross_profit_points,
    gross_loss_money,
    gross_loss_points,
    trade_count,
    winning_trades,
    losing_trades,
    win_rate_pct,
    max_win_streak_points,
    max_loss_streak_points,
    max_win_streak_count,
    max_loss_streak_count,
    avg_trade_points,
    avg_win_points,
    avg_loss_points,
    win_loss_ratio,
    net_profit_pct,
    gross_profit_pct,
    gross_loss_pct,
    max_position_lots,
    total_lots,
    profit_factor,
    capital_required,
};
}  // namespace figure

inline constexpr int kStatsFigures = 25;
inline constexpr int kStatsKinds = 3;
enum StatsKind : int { all_trades = 0, long_trades = 1, short_trades = 2 };

struct PerformanceStats {
    // [kind][figure]; figure 0 holds nothing.
    std::array<std::array<double, kStatsFigures + 1>, kStatsKinds> values{};

    double at(int kind, int fig) const { return values[kind][fig]; }
    double& at(int kind, int fig) { return values[kind][fig]; }
    friend bool operator==(const PerformanceStats&, const PerformanceStats&) = default;
};

enum class FigureForm { whole, decimal, money, percent };

struct FigureInfo {
    const char16_t* caption;  // "總淨利金額"
    FigureForm form;
};
// By figure number 1 to 25; entry 0 is empty.
const std::array<FigureInfo, kStatsFigures + 1>& figure_table();

// The report's settings boxes T_m1, T_m2 and T_spt, each read as a single-precision number.
struct StatsSettings {
    float margin = 0;           // G, money per contract
    float money_per_point = 0;  // M
    float cost_per_lot = 0;     // C, points per contract

    // A text that is no number, or a margin of 0 (every percentage would divide by it), fails
    // with ErrorKind::InvalidArgument.
    static Result<StatsSettings> read(const QString& margin, const QString& money_per_point,
                                      const QString& cost_per_lot);
};

// The month selector of every trade (report_month's "全部").
inline constexpr char16_t kAllMonths[] = u"全部";

// The rows in seq order, as read_perform_rows gives them. `month` is kAllMonths or a month key:
// then only the rows whose out_date lies from the key followed by "01" to the key followed by
// "31". Signal rows (an evaluation's, with no profit) and a month that is no number fail.
Result<PerformanceStats> compute_statistics(const std::vector<BacktestTrade>& rows, const StatsSettings& settings,
                                            const QString& month);

// [kind][figure], as drawn: whole "###,###,##0", decimal "###,###,##0.00", money "$" before the
// decimal text (a loss "$-12.00"), percent "%" after it.
using PerformanceTexts = std::array<std::array<QString, kStatsFigures + 1>, kStatsKinds>;
QString figure_text(int fig, double value);
PerformanceTexts performance_texts(const PerformanceStats& stats);

// The spreadsheet's format code of a form's texts: "#,##0", "#,##0.00", "$#,##0.00", "0.00%".
QString figure_number_format(FigureForm form);
// Figure `fig` as a spreadsheet reads its text: rounded to the decimals shown, a percentage as
// a fraction of 1.
double figure_sheet_number(int fig, double value);

// yymm of a six-character out_date, yyymm of a seven-character one.
QString month_key(float out_date);
// A key for every run of consecutive rows closing in one month, in row order: the captions of
// month buttons 1 to 19. More keys than those buttons, or a signal row, fail.
inline constexpr int kMonthButtonKeys = 19;
Result<QStringList> month_keys(const std::vector<BacktestTrade>& rows);

}  // namespace kavo
