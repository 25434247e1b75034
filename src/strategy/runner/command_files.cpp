// The order command files of the position actions and of the command-file statement, and their log.

#include "strategy/runner/strategy_runner.h"

#include "common/roc_date.h"
#include "platform/durable_file.h"
#include "platform/item_file.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

// The order program reads the file while we may write the next one: it sees the old command or
// the new one, never a part.
Status StrategyRunner::write_command_file(const QString& windows_path, const QString& command) {
    if (!drives) return run_error(RunFault::NotAvailable, QStringLiteral("no virtual drives for the command file ") + windows_path);
    auto host = drives->host_path(windows_path);
    if (!host) return run_error(RunFault::InvalidArgument, QStringLiteral("the command file %1: ").arg(windows_path) + host.error());
    auto bytes = code_page.encode(command);
    if (!bytes) return kavo::fail(QStringLiteral("the command file %1: ").arg(windows_path) + bytes.error());
    if (auto written = write_private_file(*host, *bytes); !written)
        return kavo::fail(QStringLiteral("the command file %1: ").arg(windows_path) + written.error());
    return {};
}

Status StrategyRunner::log_command(const QDateTime& stamp, const QString& logged) {
    if (!command_file_log) return {};
    const QString day = roc_emmdd(stamp.date());
    if (day.isEmpty()) return Error{QStringLiteral("the command-file log: today is no ROC date")};
    if (!drives) return run_error(RunFault::NotAvailable, QStringLiteral("no virtual drives for the command-file log"));
    const QString log_path = base_folder + u'\\' + program_name() + u'_' + day + QStringLiteral(".txt");
    const QString entry = stamp.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + QStringLiteral(" --> ") + logged;
    if (auto appended = append_quoted_line(*drives, log_path, entry, code_page); !appended)
        return run_error(RunFault::InvalidArgument, QStringLiteral("the command-file log %1: ").arg(log_path) + appended.error());
    return {};
}

}  // namespace kavo
