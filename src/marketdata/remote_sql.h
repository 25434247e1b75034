#pragma once
// Remote SQL hosts that serve the five-minute bars of all products while online (quote sources
// 9, 14, 13, 15). A host is reached through ODBC with the installation's connection string; the
// system only reads the tables dbo.min5 and dbo.min5s there.

#include "common/result.h"
#include "marketdata/bar_table.h"

#include <QString>
#include <functional>
#include <vector>

namespace kavo {

struct InstallConfig;

// One row of a poll, converted: the date a ROC number yyymmdd, the time hhmm.
struct RemoteBarRow {
    int date = 0;
    int time = 0;
    float open = 0, high = 0, low = 0, close = 0, volume = 0;
};

// A poll takes at most this many rows, the newest.
inline constexpr int kRemotePollRowLimit = 1500;

class RemoteBarSource {
public:
    virtual ~RemoteBarSource() = default;
    // Opens a connection to the host and closes it again: true when it opened.
    virtual bool test_connection(const QString& host_address) = 0;
    // The rows of `product_query` (the product's "select * from dbo.min5 where stk_no = 'TX'")
    // from the bar at (last_date, last_time) on, newest first, at most kRemotePollRowLimit;
    // `pump` runs after every row. Fails when the connection does not open or the query or a
    // value fails.
    virtual Result<std::vector<RemoteBarRow>> poll(const QString& host_address, const QString& product_query,
                                                   int last_date, int last_time,
                                                   const std::function<void()>& pump) = 0;
};

// The hosts reached through unixODBC with the installation's connection string pattern, whose
// "{host}" and "{password}" take the host address and `remote_sql_password`. Each call opens its
// own connection and closes it before it returns.
class OdbcRemoteBarSource : public RemoteBarSource {
public:
    explicit OdbcRemoteBarSource(const InstallConfig& config);

    bool test_connection(const QString& host_address) override;
    // Fails on the first value that does not convert; the message names the column and never
    // holds the password.
    Result<std::vector<RemoteBarRow>> poll(const QString& host_address, const QString& product_query, int last_date,
                                           int last_time, const std::function<void()>& pump) override;

private:
    QString connection_string(const QString& host_address) const;

    QString pattern_;
    QString password_;  // secret
};

// Merges poll rows (newest first) into `bars`, oldest first: a bar of the same date and time is
// overwritten, else the row is appended; change = close minus the close of the bar before,
// rounded to four decimals. A row whose prices are out of order (price_order_fault) refuses the
// whole poll before anything is merged. A full table gives way at its old end.
Status merge_remote_rows(BarTable& bars, const std::vector<RemoteBarRow>& rows);

}  // namespace kavo
