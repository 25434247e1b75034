/*
 * Splits the text of item files into items and writes items back in quotes. There are two ways to
 * append: append_file_line reads the whole file, adds the value and replaces the file, which
 * brings foreign layouts into one form, while append_quoted_line leaves the existing content
 * unread and only adds bytes at the end. Both encode before they write, so text the code page
 * cannot hold changes nothing on disk.
 */
#include "platform/item_file.h"

#include "common/basic_text.h"
#include "common/regular_file.h"
#include "platform/durable_file.h"

#include <QFileInfo>

namespace kavo {

namespace {

bool is_line_end(QChar c) { return c == u'\r' || c == u'\n'; }

// Past a comma or one line end (CR LF, CR or LF) at `pos`.
qsizetype skip_separator(QStringView text, qsizetype pos) {
    if (pos >= text.size()) return pos;
    if (text[pos] == u',') return pos + 1;
    // CR LF is passed in one step, so that its LF does not count as a second line end.
    if (text[pos] == u'\r') return pos + 1 < text.size() && text[pos + 1] == u'\n' ? pos + 2 : pos + 1;
    if (text[pos] == u'\n') return pos + 1;
    return pos;
}

}  // namespace

QStringList read_items(QStringView text, int limit) {
    QStringList items;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    // With a limit of 2 up to 3 items come back, which lets a caller tell a fuller text from one
    // of exactly 2. A negative limit reads everything.
    while (pos < n && (limit < 0 || items.size() <= limit)) {
        while (pos < n && is_blank(text[pos])) ++pos;
        if (pos >= n) break;
        if (text[pos] == u'"') {
            // A doubled quote is no escape: "a""b" gives the item a, and the rest is dropped up to
            // the separator.
            const qsizetype close = text.indexOf(u'"', pos + 1);
            if (close < 0) {
                items.append(text.mid(pos + 1).toString());
                break;
            }
            items.append(text.mid(pos + 1, close - pos - 1).toString());
            pos = close + 1;
            while (pos < n && text[pos] != u',' && !is_line_end(text[pos])) ++pos;
        } else {
            qsizetype end = pos;
            while (end < n && text[end] != u',' && !is_line_end(text[end])) ++end;
            qsizetype last = end;
            while (last > pos && is_blank(text[last - 1])) --last;
            items.append(text.mid(pos, last - pos).toString());
            pos = end;
        }
        // Just one separator is passed, so a,,b gives three items with an empty one in the middle,
        // while a trailing comma adds none.
        pos = skip_separator(text, pos);
    }
    return items;
}

Result<QStringList> read_item_file(const QString& host_path, const CodePage& code_page, int limit) {
    const Result<QByteArray> bytes = read_regular_file(host_path);
    if (!bytes) return bytes.failure();
    auto text = code_page.decode(*bytes);
    if (!text) return fail(QStringLiteral("item file %1: ").arg(host_path) + text.error());
    return read_items(*text, limit);
}

Status append_file_line(const QString& host_path, const QString& value, const CodePage& code_page) {
    if (host_path.isEmpty()) return fail(QStringLiteral("an item file without a path"));
    QStringList items;
    // A file that is there but cannot be read is not replaced by one that lost its items.
    if (QFileInfo::exists(host_path)) {
        // The read stops at 2001 items, enough to know that the file is too full. A file of
        // exactly 2000 still takes one more; the append after that is refused.
        Result<QStringList> read = read_item_file(host_path, code_page, kItemFileKeptItems);
        if (!read) return read.failure();
        items = std::move(*read);
        if (items.size() > kItemFileKeptItems)
            return fail(QStringLiteral("item file %1 holds more than %2 items").arg(host_path).arg(kItemFileKeptItems));
    }
    items.append(value);
    QString out;
    // Items that shared a line or had no quotes are written anew: a,b becomes two quoted lines.
    for (const QString& item : items) out += u'"' + item + QStringLiteral("\"\r\n");
    auto bytes = code_page.encode(out);
    if (!bytes) return fail(QStringLiteral("item file %1: ").arg(host_path) + bytes.error());
    return write_private_file(host_path, *bytes);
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
    // Half a line would join the next one: a failed write takes the file back to its old length.
    if (Status appended = append_regular_file(*host, *bytes); !appended) {
        // The caller knows only the Windows path, so the host path is swapped out of the message.
        QString message = appended.error();
        message.replace(*host, windows_path);
        return fail(message, appended.kind());
    }
    return {};
}

}  // namespace kavo
