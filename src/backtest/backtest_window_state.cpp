/*
 * Builds the back-test window's product list, splits a list entry into stem and name, and derives
 * its two start dates from a given day.
 */
#include "backtest/backtest_window_state.h"

#include "common/roc_date.h"

namespace kavo {

const QStringList& backtest_product_entries() {
    static const QStringList entries{QStringLiteral("TX 台指期"), QStringLiteral("TE 電子期"), QStringLiteral("TF 金融期"),
                                     QStringLiteral("MTX 小台指期")};
    return entries;
}

QString product_stem(const QString& entry) { return entry.left(3).trimmed(); }

// Starting right after the trimmed stem keeps the blank: "TX 台指期" gives " 台指期".
QString product_name(const QString& entry) { return entry.mid(product_stem(entry).size(), 10); }

QString roc_today_text(const QDate& today) { return roc_calendar_text(today); }

QString first_of_year_text(const QDate& today) { return roc_today_text(today).chopped(4) + QStringLiteral("0101"); }

}  // namespace kavo
