#pragma once
// The back-test window's state beside its widgets: the run control, the chosen program and
// product, the month list of the last run, and the rules that derive them.

#include "backtest/performance_stats.h"
#include "common/result.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace kavo {

inline constexpr int kMonthButtons = kMonthButtonKeys + 1;  // 全部 and the months

struct BacktestWindowState {
    bool run_idle = true;  // false while a run is under way; a stop request sets it again
    QString backtest_program_path;
    QString backtest_product = QStringLiteral("TX");
    QString backtest_product_name = QStringLiteral(" 台指期");
    QString report_month = QStringLiteral("全部");
    QStringList month_keys;  // of the last finished run
    int evaluation_row_count = 0;  // rows of the evaluation report; 0 while P_rep holds the back-test's
};

// The entries of 操作商品, in order.
const QStringList& backtest_product_entries();
// "MTX 小台指期" -> stem "MTX" (history table mtx5) and name " 小台指期".
QString product_stem(const QString& entry);
QString product_name(const QString& entry);

// The start dates of the window: today as ROC date text, and the first of January of its year.
QString roc_today_text(const QDate& today);
QString first_of_year_text(const QDate& today);

}  // namespace kavo
