#pragma once
// The reference data bases that the fundamentals built-ins read (the trade concentration of a
// price level, the weighted index's daily change, a stock's share capital and monthly revenues).
// The runtime's owner supplies them; a runtime without them finds no rows.

#include "common/result.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace kavo {

// The figures of one month of a stock's revenue report, as the table holds them: the revenue,
// the revenue of the year so far, and the changes in % to the month before, to the same month of
// the year before and of the year so far. A cell that is no number is none.
enum class RevenueItem { Revenue, YearTotal, MonthChange, YearChange, YearTotalChange };
inline constexpr int kRevenueItems = 5;
struct RevenueMonth {
    std::array<std::optional<double>, kRevenueItems> items;
};

class ReferenceData {
public:
    virtual ~ReferenceData() = default;
    // The weight of the first row for the stock at the price (two decimals); none without a row.
    virtual Result<std::optional<float>> trade_concentration(const QString& stock_symbol, double price) const = 0;
    // The index changes of the days dated at or before `date_bound` (a date text as the date
    // column writes it), newest first, at most `rows` of them; all of them when `rows` < 0.
    virtual Result<std::vector<float>> index_changes(const QString& date_bound, int rows) const = 0;
    // The share capital of the stock's row; none without a row.
    virtual Result<std::optional<float>> share_capital(const QString& stock_symbol) const = 0;
    // The stock's months up to `month_bound` (ROC year * 100 + month), newest first, at most
    // `rows` of them.
    virtual Result<std::vector<RevenueMonth>> revenue_months(const QString& stock_symbol, int month_bound, int rows) const = 0;
};

}  // namespace kavo
