/*
 * Shapes order lines and builds the log file's path; the functions share no state and write
 * nothing themselves.
 */
#include "orders/order_log.h"

#include "common/roc_date.h"

namespace kavo {

QString stamp_order_line(const QTime& time, const QString& line) {
    return time.toString(QStringLiteral("HH:mm:ss")) + u' ' + line;
}

// 19 entries give 2: rows 2 to 18 are the newest 17.
int order_list_top_index(int count) { return count > 18 ? count - 17 : -1; }

QString order_log_file(const QString& base_folder, const QString& instance_no, const QDate& date) {
    return base_folder + QStringLiteral("\\OrderInfo") + instance_no + u'_' + roc_emmdd(date) + QStringLiteral(".txt");
}

}  // namespace kavo
