#pragma once
// The built-ins that read reference data instead of the chart's prices: the trade
// concentration n ticks from the day window's newest close, the weighted index's change
// points n rows back, and the stock's share capital and monthly revenue figures. A data base
// that cannot be read fails through the run's failure path.

#include "common/result.h"
#include "strategy/runtime/reference_data.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QString>
#include <memory>
#include <optional>

namespace kavo {

class DriveMapper;

// The price n ticks above (n < 0) or below (n > 0) `price` on the stock tick ladder, cut to two
// decimals after every tick.
double concentration_price(double price, int n);

// The weight of the price level n ticks from the newest daily close for the runtime's stock
// code; 0 without a row.
Result<float> read_trade_concentration(const StrategyRuntime& rt, int n);
// The change points of row n (0 the newest) of the days up to the date of the bar under
// evaluation; the oldest row's when there are fewer or n is -1, 0 without rows.
Result<float> read_index_change(const StrategyRuntime& rt, int n);

// The share capital of the runtime's stock symbol; 0 without a row.
Result<float> read_share_capital(const StrategyRuntime& rt);
// The last month whose revenue a bar of `bar_date` (ROC yyymmdd or yymmdd) may read, as ROC
// year * 100 + month: the month before from day 21 on, two months back before it.
int revenue_month_bound(int bar_date);
// The item of the month `months_back` back (1 the newest up to the bar's bound month), in
// hundred thousands for the revenue and the year's revenue; the oldest month's when there are
// fewer. 0 for no month, months_back below 1 (nothing is looked up) and no item (a name that is
// none of the five).
Result<float> read_monthly_revenue(const StrategyRuntime& rt, int months_back, std::optional<RevenueItem> item);

// comb.fan and user.fan of the install folder (Windows form, e.g. "c:\mirvap"), opened with the
// installation's data-base key for each lookup.
std::unique_ptr<ReferenceData> installed_reference_data(const DriveMapper& drives, QString base_folder, QString db_key);

}  // namespace kavo
