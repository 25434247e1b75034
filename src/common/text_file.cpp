/*
 * Reads and writes whole text files through a code page, as plain text, as lines or as one value
 * per line. Reading takes the bytes, decodes them and then splits the text. Writing checks and
 * encodes everything in memory first, and only then does write_bytes put the bytes in a temporary
 * file that replaces the target. Any failure comes back as an error, and a failure to decode or
 * encode keeps the kind it was given.
 */
#include "common/text_file.h"

#include "common/basic_text.h"
#include "common/regular_file.h"
#include "common/replace_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kavo {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

Error read_error(const QString& path, const QString& why = {}, ErrorKind kind = ErrorKind::General) {
    if (why.isEmpty()) return fail(QStringLiteral("無法讀取檔案：%1").arg(path), kind);
    return fail(QStringLiteral("無法讀取檔案：%1（%2）").arg(path, why), kind);
}

Error write_error(const QString& path, const QString& why = {}, ErrorKind kind = ErrorKind::General) {
    if (why.isEmpty()) return fail(QStringLiteral("無法寫入檔案：%1").arg(path), kind);
    return fail(QStringLiteral("無法寫入檔案：%1（%2）").arg(path, why), kind);
}

// Only a regular file: a named pipe in its place would wait for a writer for good.
Result<QByteArray> read_bytes(const QString& path) { return read_regular_file(path); }

// Every early return after the temporary file is created leaves its removal to the destructor of
// ReplacementFile, so the target keeps its old contents until commit renames the new file over it.
Status write_bytes(const QString& path, const QByteArray& bytes) {
    // A link's file is replaced, not the link.
    const QFileInfo info(path);
    QString target = path;
    if (info.isSymLink()) {
        // canonicalFilePath follows a chain of links to its end but is empty when the final file
        // does not exist. The link's own target is used then, so that writing through a dangling
        // link creates the file it points to.
        const QString resolved = info.canonicalFilePath();
        target = resolved.isEmpty() ? info.symLinkTarget() : resolved;
    }
    // A file that is there keeps its permissions; a new one is an ordinary file.
    struct stat old {};
    const QByteArray native = QFile::encodeName(target);
    const bool exists = ::stat(native.constData(), &old) == 0;
    // A file made read-only stays as it is.
    if (exists && ::access(native.constData(), W_OK) != 0) return write_error(path);
    // A file that replaces another starts out open to its owner only, and gets the old permissions
    // before any byte is written. A new one takes 0666 less the umask.
    Result<ReplacementFile> file = ReplacementFile::create(target, exists ? 0600 : 0666);
    if (!file) return write_error(path);
    // fchmod is not subject to the umask, so the old bits come back exactly. The mask drops the
    // file type, which st_mode holds as well.
    if (exists && ::fchmod(file->fd(), old.st_mode & 07777) != 0) return write_error(path);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from what was taken. A call
        // interrupted by a signal is repeated, and a result of 0 counts as a failure, which keeps
        // the loop from spinning.
        const ssize_t n = ::write(file->fd(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return write_error(path);
        done += n;
    }
    // The bytes must be on disk before the rename; otherwise a crash could leave the new name in
    // place with incomplete contents.
    if (::fsync(file->fd()) != 0) return write_error(path);
    if (!file->commit()) return write_error(path);
    return {};
}

// Encodes the parts joined; when that fails, encodes them one by one to say which part is at fault.
Result<QByteArray> encode_parts(const QString& path, const QStringList& parts, const QString& joined,
                                const QString& part_label, const CodePage& cp) {
    Result<QByteArray> bytes = cp.encode(joined);
    if (bytes) return bytes;
    // The label still holds its "%1", filled with the position counted from 1: if parts[2] cannot
    // be encoded, the message names number 3.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const Result<QByteArray> part = cp.encode(parts[i]);
        if (!part) return write_error(path, part_label.arg(i + 1) + QStringLiteral("：") + part.error(), part.kind());
    }
    // Reached when each part encodes alone but the joined text does not; the error of the whole is
    // reported then.
    return write_error(path, bytes.error(), bytes.kind());
}

Result<QString> read_decoded(const QString& path, const CodePage& cp) {
    Result<QByteArray> bytes = read_bytes(path);
    if (!bytes) return bytes.failure();
    Result<QString> text = cp.decode(*bytes);
    if (!text) return read_error(path, text.error(), text.kind());
    return text;
}

// An ending closes the line before it, and only text after the last ending adds another:
// "a\r\n\nb" gives "a", "" and "b", while "a\r\n" gives just "a".
QStringList split_lines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        lines.append(text.mid(start, i - start));
        // CR LF is one ending. Without this step the LF would be read as the end of a further,
        // empty line.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        start = ++i;
    }
    if (start < text.size()) lines.append(text.mid(start));
    return lines;
}

QString value_of_line(const QString& line) {
    qsizetype first = 0;
    while (first < line.size() && is_blank(line.at(first))) ++first;
    if (first < line.size() && line.at(first) == u'"') {
        // Blanks inside the quotes are kept and whatever follows the closing quote is dropped: a
        // line holding " x " in quotes and then ,5 gives the three characters between the quotes.
        const qsizetype close = line.indexOf(u'"', first + 1);
        return close < 0 ? line.mid(first + 1) : line.mid(first + 1, close - first - 1);
    }
    qsizetype last = line.size();
    while (last > first && is_blank(line.at(last - 1))) --last;
    return line.mid(first, last - first);
}

bool has_line_break(const QString& text) { return text.contains(u'\r') || text.contains(u'\n'); }

}  // namespace

Result<QString> read_text_file(const QString& path, const CodePage& cp) { return read_decoded(path, cp); }

Status write_text_file(const QString& path, const QString& text, const CodePage& cp) {
    const Result<QByteArray> bytes = cp.encode(text);
    if (!bytes) return write_error(path, bytes.error(), bytes.kind());
    return write_bytes(path, *bytes);
}

Result<QStringList> read_lines(const QString& path, const CodePage& cp) {
    const Result<QString> text = read_decoded(path, cp);
    if (!text) return text.failure();
    return split_lines(*text);
}

Status write_lines(const QString& path, const QStringList& lines, const CodePage& cp) {
    QString joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A break is looked for in each line before joining, since afterwards it could not be told
        // from the endings added here.
        if (has_line_break(lines[i]))
            return write_error(path, QStringLiteral("第 %1 行含有換行字元").arg(i + 1));
        joined += lines[i];
        joined += kCrLf;
    }
    const Result<QByteArray> bytes = encode_parts(path, lines, joined, QStringLiteral("第 %1 行"), cp);
    if (!bytes) return bytes.failure();
    return write_bytes(path, *bytes);
}

Status write_values(const QString& path, const QList<FileValue>& values, const CodePage& cp) {
    QString joined;
    QStringList parts;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const FileValue& value = values[i];
        // A quote would end a text early and turn a bare number into text.
        if (value.text.contains(u'"'))
            return write_error(path, QStringLiteral("第 %1 個值含有雙引號，無法以這種格式儲存").arg(i + 1));
        if (has_line_break(value.text))
            return write_error(path, QStringLiteral("第 %1 個值含有換行，無法以這種格式儲存").arg(i + 1));
        if (value.quoted) {
            joined += u'"';
            joined += value.text;
            joined += u'"';
        } else {
            joined += value.text;
        }
        joined += kCrLf;
        // The parts hold the values without quotes or endings, one for each value, so the position
        // that encode_parts reports is that of the value.
        parts.append(value.text);
    }
    const Result<QByteArray> bytes = encode_parts(path, parts, joined, QStringLiteral("第 %1 個值"), cp);
    if (!bytes) return bytes.failure();
    return write_bytes(path, *bytes);
}

Result<QStringList> read_values(const QString& path, const CodePage& cp) {
    const Result<QString> text = read_decoded(path, cp);
    if (!text) return text.failure();
    QStringList values;
    // Whether a value was quoted is not passed on: 5 and "5" both come back as the text 5.
    for (const QString& line : split_lines(*text)) values.append(value_of_line(line));
    return values;
}

}  // namespace kavo
