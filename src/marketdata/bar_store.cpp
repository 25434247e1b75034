/*
 * Replaces the rows of ts5 with the bars of a table held in memory. The two text functions turn a
 * bar's date and time into the stored form and refuse what does not convert exactly. The store
 * empties ts5 and inserts the bars oldest first in one transaction, so a refused bar ends the run
 * before the commit.
 */
#include "marketdata/bar_store.h"

#include "common/basic_number.h"
#include "common/roc_date.h"

namespace kavo {

std::optional<QString> stored_date_text(float date) {
    const std::optional<int32_t> n = to_int32(date);
    if (!n || float(*n) != date) return std::nullopt;
    return roc_date_text(*n);
}

std::optional<QString> stored_time_text(float time) {
    const std::optional<int16_t> n = to_int16(time);
    // The comparison with the float refuses a fraction instead of rounding it: 905 gives "0905",
    // while 905.5 and 12000 give nothing.
    if (!n || float(*n) != time || *n < 0 || *n > 9999) return std::nullopt;
    return QStringLiteral("%1").arg(*n, 4, 10, QLatin1Char('0'));
}

Status store_bars(db::Database& working, const BarTable& bars) {
    Result<db::Transaction> tx = working.begin();
    if (!tx) return tx.failure();
    if (Status done = working.exec(QStringLiteral("DELETE FROM ts5")); !done) return done;
    Result<db::Statement> insert = working.prepare(QStringLiteral(
        "INSERT INTO ts5 (stk_date, stk_hhmm, stk_o, stk_h, stk_l, stk_c, stk_diff, stk_qty) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!insert) return insert.failure();
    for (int i = 1; i <= bars.count; ++i) {
        const BarTable::Row& bar = bars.row(i);
        const std::optional<QString> date = stored_date_text(bar[kBarDate]);
        const std::optional<QString> time = stored_time_text(bar[kBarTime]);
        const std::optional<int32_t> volume = to_int32(bar[kBarVolume]);
        if (!date || !time || !volume) {
            return fail(QStringLiteral("K線無法存檔：第 %1 根 %2 %3")
                            .arg(i)
                            .arg(double(bar[kBarDate]), 0, 'f', 0)
                            .arg(double(bar[kBarTime])));
        }
        // One prepared statement serves the whole loop, so it is reset before the next bar's
        // values are bound.
        insert->reset();
        insert->bind(1, *date)
            .bind(2, *time)
            .bind(3, double(bar[kBarOpen]))
            .bind(4, double(bar[kBarHigh]))
            .bind(5, double(bar[kBarLow]))
            .bind(6, double(bar[kBarClose]))
            .bind(7, double(bar[kBarChange]))
            .bind(8, qint64(*volume));
        if (Status done = insert->run(); !done) return done;
    }
    return tx->commit();
}

}  // namespace kavo
