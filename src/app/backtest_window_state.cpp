/*
 * Splits product entries into code and name, writes dates as ROC year, month and day digits, and
 * reduces trades' closing dates to month keys.
 */
#include "app/backtest_window_state.h"

#include "common/basic_number.h"

namespace kavo {

const QStringList& backtest_product_entries() {
    static const QStringList entries{QStringLiteral("TX 台指期"), QStringLiteral("TE 電子期"), QStringLiteral("TF 金融期"),
                                     QStringLiteral("MTX 小台指期")};
    return entries;
}

QString product_stem(const QString& entry) { return entry.left(3).trimmed(); }

// Starts right after the trimmed stem, so "TX 台指期" gives " 台指期", leading space included.
QString product_name(const QString& entry) { return entry.mid(product_stem(entry).size(), 10); }

QString roc_today_text(const QDate& today) {
    return QStringLiteral("%1%2%3").arg(today.year() - 1911).arg(today.month(), 2, 10, QLatin1Char('0')).arg(today.day(), 2, 10, QLatin1Char('0'));
}

QString first_of_year_text(const QDate& today) { return roc_today_text(today).chopped(4) + QStringLiteral("0101"); }

// Seven digits mean a three-digit ROC year: 1050314 gives "10503", while 990314 gives "9903".
QString month_key(float out_date) {
    const QString text = single_text(out_date).trimmed();
    return text.left(text.size() == 7 ? 5 : 4);
}

Result<QStringList> month_keys(const std::vector<BacktestTrade>& rows) {
    QStringList keys;
    QString previous;
    for (const BacktestTrade& row : rows) {
        const QString key = month_key(row.out_date);
        // Only neighbouring rows merge, so a month that returns after another gets a second key
        // and counts again toward the limit.
        if (!keys.isEmpty() && key == previous) continue;
        if (keys.size() == kMonthButtons - 1) return fail(QStringLiteral("trades close in more than %1 month runs").arg(kMonthButtons - 1));
        keys.append(key);
        previous = key;
    }
    return keys;
}

}  // namespace kavo
