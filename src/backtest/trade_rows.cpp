/*
 * Collects the trades of a run, either in table perform or in memory, and reads the table back.
 * Both collectors need the same order of calls: start, then add for one row at a time, then
 * finish; add and finish fail outside a run. The rows of a finished run replace those of the run
 * before.
 */
#include "backtest/trade_rows.h"

namespace kavo {

Status PerformTable::start() {
    abandon();
    if (own_) {
        Result<db::Transaction> t = db_.begin();
        if (!t) return t.failure();
        transaction_.emplace(std::move(*t));
    }
    // With own_ set this lies inside the transaction begun above, so the old rows are gone for
    // good only at the commit in finish; otherwise nothing is begun or committed here.
    if (Status cleared = db_.exec(QStringLiteral("DELETE FROM perform")); !cleared) {
        abandon();
        return cleared;
    }
    started_ = true;
    return {};
}

Status PerformTable::add(const BacktestTrade& row) {
    if (!started_) return fail(QStringLiteral("table perform written outside a run"));
    if (row.signal) {
        // The close and the profit are left out, and a null out_date is how read_perform_rows
        // knows a signal. The two statements order their columns differently: qty is parameter 6
        // here and 11 below.
        Result<db::Statement> st = db_.prepare(QStringLiteral(
            "INSERT INTO perform (seq, in_date, in_tme, in_k, kind, qty, in_prc) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        if (!st) return st.failure();
        st->bind(1, qint64(row.seq)).bind(2, double(row.in_date)).bind(3, double(row.in_tme)).bind(4, double(row.in_k));
        st->bind(5, qint64(row.kind)).bind(6, double(row.qty)).bind(7, double(row.in_prc));
        return st->run();
    }
    Result<db::Statement> st = db_.prepare(QStringLiteral(
        "INSERT INTO perform (seq, kind, in_date, in_tme, in_k, in_prc, out_date, out_tme, out_k, out_prc, qty, profit) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!st) return st.failure();
    st->bind(1, qint64(row.seq)).bind(2, qint64(row.kind)).bind(3, double(row.in_date)).bind(4, double(row.in_tme));
    st->bind(5, double(row.in_k)).bind(6, double(row.in_prc)).bind(7, double(row.out_date)).bind(8, double(row.out_tme));
    st->bind(9, qint64(row.out_k)).bind(10, double(row.out_prc)).bind(11, double(row.qty)).bind(12, double(row.profit));
    return st->run();
}

Status PerformTable::finish() {
    if (!started_) return fail(QStringLiteral("table perform finished outside a run"));
    // The result is kept first because abandon runs whether or not the commit succeeded.
    Status committed = transaction_ ? transaction_->commit() : Status{};
    abandon();
    return committed;
}

Status TradeList::start() {
    pending_.clear();
    running_ = true;
    return {};
}

Status TradeList::add(const BacktestTrade& row) {
    if (!running_) return fail(QStringLiteral("trade rows written outside a run"));
    pending_.push_back(row);
    return {};
}

Status TradeList::finish() {
    if (!running_) return fail(QStringLiteral("trade rows finished outside a run"));
    // rows_ keeps the last finished run until this swap, so a run abandoned or started anew leaves
    // it untouched. The clear then drops the older rows that the swap moved into pending_.
    rows_.swap(pending_);
    pending_.clear();
    running_ = false;
    return {};
}

void TradeList::abandon() {
    pending_.clear();
    running_ = false;
}

Result<std::vector<BacktestTrade>> read_perform_rows(db::Database& working) {
    Result<db::Statement> st = working.prepare(QStringLiteral(
        "SELECT seq, kind, in_date, in_tme, in_k, in_prc, out_date, out_tme, out_k, out_prc, qty, profit, "
        "out_date IS NULL FROM perform ORDER BY seq"));
    if (!st) return st.failure();
    std::vector<BacktestTrade> rows;
    for (;;) {
        Result<bool> more = st->step();
        if (!more) return more.failure();
        if (!*more) break;
        // A null reads as 0, so a signal comes back with zeros for its close and profit, and the
        // signal flag alone tells it from a trade with such values. Columns count from 0 here, the
        // parameters of bind from 1.
        auto number = [&](int c) { return st->number(c).value_or(0.0); };
        BacktestTrade r;
        r.seq = int32_t(number(0));
        r.kind = int16_t(number(1));
        r.in_date = float(number(2));
        r.in_tme = float(number(3));
        r.in_k = float(number(4));
        r.in_prc = float(number(5));
        r.out_date = float(number(6));
        r.out_tme = float(number(7));
        r.out_k = int32_t(number(8));
        r.out_prc = float(number(9));
        r.qty = float(number(10));
        r.profit = float(number(11));
        r.signal = st->integer(12) != 0;
        rows.push_back(r);
    }
    return rows;
}

}  // namespace kavo
