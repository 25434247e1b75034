/*
 * Builds the time-stamped order lines and the name of the day's file, and appends lines to such a
 * file. Checking, encoding and path mapping come before the file is opened, so a refused line
 * neither creates nor changes it.
 */
#include "app/order_log.h"

#include <QFile>

namespace kavo {

QString stamp_order_line(const QTime& time, const QString& line) {
    return time.toString(QStringLiteral("HH:mm:ss")) + u' ' + line;
}

// Counted from 0, 19 entries give top row 2, which leaves rows 2 to 18, the newest 17; 18 entries
// still give -1.
int order_list_top_index(int count) { return count > 18 ? count - 17 : -1; }

QString order_log_day(const QDate& date) {
    return QString::number(date.year() - 1911) + QStringLiteral("%1%2").arg(date.month(), 2, 10, QChar(u'0')).arg(date.day(), 2, 10, QChar(u'0'));
}

QString order_log_file(const QString& base_folder, const QString& instance_no, const QDate& date) {
    return base_folder + QStringLiteral("\\OrderInfo") + instance_no + u'_' + order_log_day(date) + QStringLiteral(".txt");
}

Status append_quoted_line(const DriveMapper& drives, const QString& windows_path, const QString& line,
                          const CodePage& code_page) {
    if (line.contains(u'"') || line.contains(u'\r') || line.contains(u'\n')) {
        return fail(QStringLiteral("含有引號或換行，無法寫入檔案：%1").arg(line));
    }
    Result<QByteArray> bytes = code_page.encode(u'"' + line + QStringLiteral("\"\r\n"));
    if (!bytes) return bytes.failure();
    Result<QString> host = drives.host_path(windows_path);
    if (!host) return host.failure();
    QFile file(*host);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return fail(QStringLiteral("無法開啟檔案：%1").arg(windows_path));
    }
    // The size is taken before writing, as it is the point to cut back to if the write or the
    // flush fails.
    const qint64 before = file.size();
    if (file.write(*bytes) != bytes->size() || !file.flush()) {
        // Half a line would join the next one; the file goes back to its last whole line.
        file.resize(before);
        return fail(QStringLiteral("無法寫入檔案：%1").arg(windows_path));
    }
    return {};
}

}  // namespace kavo
