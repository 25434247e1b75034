/*
 * Fetches bars from a remote SQL host over ODBC and folds them into the local bar table. A poll
 * fills the connection pattern, binds the last known bar to a fixed condition, then converts the
 * answer row by row into RemoteBarRow, giving up on the first value that does not convert. The
 * merge is a separate step without database access: it takes the rows newest first, as the poll
 * returns them, and walks them backwards. The two halves share no state but that row order.
 */
#include "marketdata/remote_sql.h"

#include "common/basic_number.h"
#include "common/roc_date.h"
#include "marketdata/bar_checks.h"
#include "marketdata/live_bars.h"
#include "platform/install_config.h"
#include "platform/odbc.h"

#include <array>

namespace kavo {

namespace {

// Starts with "and", so the product query must already end in a where clause. The test on the time
// is >= so that the last known bar is read again and the merge can overwrite it with newer values.
// Descending order makes the row limit drop the oldest rows, not the newest.
const QString kPollCondition = QStringLiteral(
    " and (stk_date > ? or (stk_date = ? and stk_hhmm >= ?)) order by stk_date desc, stk_hhmm desc");

// Two decimals cut, not rounded; the small lift keeps a value whose binary form lies just below
// a cent (45.67 is 45.669999...) on that cent.
double cut_to_cents(double v) { return basic_int((v + 0.0001) * 100) / 100; }

// Takes one to four plain digits, so "0845" gives 845, while a sign, a colon or an inner blank
// gives nullopt. The length cap also keeps the sum from overflowing.
std::optional<int> whole_time(const QString& text) {
    if (text.isEmpty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Puts the host into the message but passes the error's kind on unchanged, so a caller can still
// tell the kinds apart.
Error host_error(const QString& host, const Error& error) {
    return fail(QStringLiteral("遠端 SQL 主機 %1：%2").arg(host, error.message), error.kind);
}

// The pattern's placeholders filled in one pass, so that a value never has its own text replaced.
QString fill_pattern(const QString& pattern, const QString& host, const QString& password) {
    const QString host_key = QStringLiteral("{host}");
    const QString password_key = QStringLiteral("{password}");
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        if (QStringView(pattern).mid(i).startsWith(host_key)) {
            out += odbc::connection_value(host);
            i += host_key.size();
        } else if (QStringView(pattern).mid(i).startsWith(password_key)) {
            out += odbc::connection_value(password);
            i += password_key.size();
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

}  // namespace

OdbcRemoteBarSource::OdbcRemoteBarSource(const InstallConfig& config)
    : pattern_(config.remote_sql_connection), password_(config.remote_sql_password) {}

QString OdbcRemoteBarSource::connection_string(const QString& host_address) const {
    return fill_pattern(pattern_, host_address, password_);
}

bool OdbcRemoteBarSource::test_connection(const QString& host_address) {
    return odbc::Connection::open(connection_string(host_address)).ok();
}

Result<std::vector<RemoteBarRow>> OdbcRemoteBarSource::poll(const QString& host_address, const QString& product_query,
                                                            int last_date, int last_time,
                                                            const std::function<void()>& pump) {
    // Without a last bar every row is newer: "" sorts before every date text.
    QString date_text;
    if (last_date != 0) {
        const std::optional<QString> text = roc_date_text(last_date);
        if (!text) return fail(QStringLiteral("最後一根K棒的日期不正確：%1").arg(last_date));
        date_text = *text;
    }
    if (last_time < 0 || last_time > 9999) return fail(QStringLiteral("最後一根K棒的時間不正確：%1").arg(last_time));
    // Padded to four digits because the condition compares text: "845" would sort after "1330",
    // but "0845" sorts before it.
    const QString time_text = QStringLiteral("%1").arg(last_time, 4, 10, QChar(u'0'));

    Result<odbc::Connection> connection = odbc::Connection::open(connection_string(host_address));
    if (!connection) return host_error(host_address, connection.failure());
    Result<odbc::Statement> query = connection->prepare(product_query + kPollCondition);
    if (!query) return host_error(host_address, query.failure());
    odbc::Statement& st = *query;
    // ODBC placeholders are positional, so the date is bound twice, once for each question mark
    // that compares stk_date.
    st.bind(1, date_text).bind(2, date_text).bind(3, time_text);
    if (const Status run = st.execute(); !run) return host_error(host_address, run.failure());

    // The product query selects every column, so positions are looked up by name instead of
    // relying on the host's column order. The order of this list must match the structured binding
    // below, which gives each position its name.
    static const char* const kColumns[] = {"stk_date", "stk_hhmm", "stk_o", "stk_h", "stk_l", "stk_c", "stk_qty"};
    std::array<int, std::size(kColumns)> at{};
    for (size_t k = 0; k < at.size(); ++k) {
        const Result<int> column = st.column(QLatin1String(kColumns[k]));
        if (!column) return host_error(host_address, column.failure());
        at[k] = *column;
    }
    const auto [date_at, time_at, open_at, high_at, low_at, close_at, volume_at] = at;

    std::vector<RemoteBarRow> rows;
    // The limit works by no longer fetching; the query text itself carries none.
    while (rows.size() < size_t(kRemotePollRowLimit)) {
        const Result<bool> fetched = st.fetch();
        if (!fetched) return host_error(host_address, fetched.failure());
        if (!*fetched) break;
        // Counted before the row is stored, so the first row is 1 and a message names the row
        // being read.
        const int row_number = int(rows.size()) + 1;
        auto bad = [&](int column) {
            const QString value = st.is_null(column) ? QStringLiteral("（空值）") : st.text(column);
            return fail(QStringLiteral("遠端 SQL 主機 %1 第 %2 列的 %3 無法轉換：%4")
                            .arg(host_address)
                            .arg(row_number)
                            .arg(st.column_name(column), value));
        };

        RemoteBarRow row;
        const std::optional<int> date_number = roc_date_from_text(st.text(date_at, odbc::Trim::Yes));
        if (!date_number) return bad(date_at);
        row.date = *date_number;
        const std::optional<int> time_number = whole_time(st.text(time_at, odbc::Trim::Yes));
        if (!time_number) return bad(time_at);
        row.time = *time_number;

        const std::pair<int, float*> prices[] = {
            {open_at, &row.open}, {high_at, &row.high}, {low_at, &row.low}, {close_at, &row.close}};
        // Prices are cut while still double and only then narrowed to float: 45.678 becomes 45.67.
        // A value that checked_single refuses fails the whole poll, and the rows read so far are
        // dropped. The volume below takes the same check but is not cut.
        for (const auto& [column, target] : prices) {
            const Result<double> value = st.number(column);
            if (!value) return bad(column);
            const std::optional<float> single = checked_single(cut_to_cents(*value));
            if (!single) return bad(column);
            *target = *single;
        }
        const Result<double> volume = st.number(volume_at);
        if (!volume) return bad(volume_at);
        const std::optional<float> volume_single = checked_single(*volume);
        if (!volume_single) return bad(volume_at);
        row.volume = *volume_single;

        rows.push_back(row);
        // Calling an empty std::function would throw, so a caller without a pump may pass an empty
        // one.
        if (pump) pump();
    }
    return rows;
}

Status merge_remote_rows(BarTable& bars, const std::vector<RemoteBarRow>& rows) {
    if (rows.empty()) return {};
    // Checked in a pass of its own because the loop below writes straight into the table and has
    // no way to undo a half-finished merge.
    for (const RemoteBarRow& row : rows) {
        if (const std::optional<QString> fault = price_order_fault(row.open, row.high, row.low, row.close)) {
            return fail(QStringLiteral("遠端 SQL 的K線資料錯誤：%1 %2 %3")
                            .arg(row.date)
                            .arg(row.time, 4, 10, QChar(u'0'))
                            .arg(*fault));
        }
    }
    BarMerge merge(bars);
    // Backwards means oldest first: appended bars then stand in time order, and the bar before
    // already holds its new close when a change is worked out from it.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const RemoteBarRow& row = *it;
        const float date = to_single(row.date);
        const float time = to_single(row.time);
        // Table rows count from 1, which leaves 0 free to mean that no bar has this date and time.
        int target = merge.find(date, time);
        if (target == 0) target = merge.append(date, time);
        BarTable::Row& bar = bars.row(target);
        bar[kBarDate] = date;
        bar[kBarTime] = time;
        bar[kBarOpen] = row.open;
        bar[kBarHigh] = row.high;
        bar[kBarLow] = row.low;
        bar[kBarClose] = row.close;
        bar[kBarVolume] = row.volume;
        // Row 1 has no bar before it, so its change equals its own close.
        const double before = target > 1 ? double(bars(target - 1, kBarClose)) : 0.0;
        // The subtraction runs in double on closes stored as float and picks up their noise: 45.67
        // after 45.5 gives about 0.169998, which becomes 1700 ten-thousandths and so 0.17.
        const double change = double(row.close) - before;
        // Beyond the 32-bit range a float's step is far coarser than four decimals.
        const std::optional<int32_t> ten_thousandths = to_int32(change * 10000);
        bar[kBarChange] = to_single(ten_thousandths ? double(*ten_thousandths) / 10000 : change);
    }
    return {};
}

}  // namespace kavo
