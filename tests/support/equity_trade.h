#pragma once
// Trades as the equity curve reads them: profit, exit date and quantity, the rest left empty.

#include "backtest/trade_rows.h"

inline kavo::BacktestTrade trade(float profit, float out_date = 1150105, float qty = 1) {
    kavo::BacktestTrade t;
    t.out_date = out_date;
    t.profit = profit;
    t.qty = qty;
    return t;
}
