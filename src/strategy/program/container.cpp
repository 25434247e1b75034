/*
 * Turns a list of items into the quoted lines of a container file and back. Encoding checks the
 * texts, builds a 52-character header with a random row digit, then writes each stream character
 * after a run of filler whose length comes from noise_skip_table; the filler spends the author
 * trailer first and random characters after it. Decoding reads the row digit and repeats the same
 * run lengths to find the characters, gathering the trailer from the skipped positions. Both sides
 * must therefore count stream characters alike. The file functions add drive mapping, quoting and
 * the code page.
 */
#include "strategy/program/container.h"

#include "common/text_file.h"
#include "strategy/program/author_code.h"
#include "strategy/program/container_tables.h"
#include "strategy/program/token_payload.h"

#include <vector>

namespace kavo {

namespace {

// The title, its mark and filler take 49 characters, so the row digit lands on the 50th. The
// longest title, 47 characters plus the mark, still leaves room for one character of filler.
constexpr int kHeaderFillTo = kRowDigitColumn - 1;
constexpr int kRunRows = int(noise_skip_table.size());

bool line_break(QChar c) { return c == u'\r' || c == u'\n'; }

Error refused(const QString& what) { return fail(what + QStringLiteral("，無法存檔!!")); }

Error damaged(const QString& what) { return fail(QStringLiteral("程式檔格式錯誤：") + what); }

// Host paths mean nothing to the user: messages name the file as the system does.
Error about_file(const Error& error, const QString& host, const QString& path) {
    QString text = error.message;
    text.replace(host, path);
    // The kind is passed on unchanged, so callers can still tell errors apart; only the text
    // differs.
    return fail(text, error.kind);
}

Status check_title(const QString& title) {
    if (title.size() > kMaxContainerTitle) {
        return refused(QStringLiteral("程式標題最多 %1 個字").arg(kMaxContainerTitle));
    }
    for (QChar c : title) {
        if (c == u'"' || c == kEndMark || line_break(c)) {
            return refused(QStringLiteral("程式標題不可含有「%1」字元").arg(line_break(c) ? QStringLiteral("換行") : QString(c)));
        }
    }
    return {};
}

Status check_items(const QStringList& items) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        for (QChar c : items[i]) {
            if (c == u'"' || c == kItemEnd || c == kEndMark || line_break(c)) {
                return refused(QStringLiteral("第 %1 個項目含有「%2」字元")
                                   .arg(i + 1)
                                   .arg(line_break(c) ? QStringLiteral("換行") : QString(c)));
            }
        }
    }
    return {};
}

Status check_identity(const QString& identity) {
    // The view is given its length, so the literal's closing zero does not count as a symbol.
    const QStringView symbols(kAuthorSymbols, kAuthorSymbolCount);
    for (QChar c : identity) {
        if (!symbols.contains(c)) return refused(QStringLiteral("作者代碼含有不合法的字元「%1」").arg(c));
    }
    return {};
}

// "~", "～", then every character of the items in order of first occurrence.
QString container_alphabet(const QStringList& items) {
    // One flag for each UTF-16 unit, so no QChar can index past the end.
    std::vector<bool> seen(0x10000, false);
    QString alphabet;
    auto add = [&](QChar c) {
        if (seen[c.unicode()]) return;
        seen[c.unicode()] = true;
        alphabet += c;
    };
    // The two marks go in first, so the alphabet is never empty and random.bounded gets at least
    // 2, even without items.
    add(kItemEnd);
    add(kEndMark);
    for (const QString& item : items) {
        for (QChar c : item) add(c);
    }
    return alphabet;
}

// What a file cut off (a full disk, a copy that stopped) is refused with.
const QString kCutOff = QStringLiteral("檔案不完整，可能已被截斷");

// A line is written as a quote, its text and a quote; there is no escaping. A line that opens
// its quote and never closes it was cut inside.
std::optional<QString> between_quotes(const QString& line) {
    // A line without an opening quote passes unchanged.
    if (!line.startsWith(u'"')) return line;
    const qsizetype close = line.indexOf(u'"', 1);
    if (close < 0) return std::nullopt;
    return line.mid(1, close - 1);
}

}  // namespace

std::optional<QString> container_title(const QString& header) {
    const qsizetype mark = header.indexOf(kEndMark);
    if (mark < 0) return std::nullopt;
    return header.left(mark);
}

Result<int> container_row_digit(const QString& header) {
    if (header.size() < kRowDigitColumn) return damaged(QStringLiteral("表頭太短，沒有第 50 字的列號"));
    const QChar digit = header[kRowDigitColumn - 1];
    if (digit < u'0' || digit > u'9') return damaged(QStringLiteral("表頭第 50 字不是 0 到 9 的數字"));
    return digit.unicode() - u'0';
}

Result<QStringList> encode_container(const QString& title, const QStringList& items, const QString& author_identity,
                                     QRandomGenerator& random) {
    const QString shown = title.isEmpty() ? QString::fromUtf16(kDefaultContainerTitle) : title;
    if (Status ok = check_title(shown); !ok) return ok.failure();
    if (Status ok = check_items(items); !ok) return ok.failure();
    if (Status ok = check_identity(author_identity); !ok) return ok.failure();

    const QString alphabet = container_alphabet(items);
    auto random_filler = [&] { return alphabet[random.bounded(int(alphabet.size()))]; };

    QString header = shown + kEndMark;
    while (header.size() < kHeaderFillTo) header += random_filler();
    const int row = int(random.bounded(10));
    header += QChar(u'0' + row);
    // Two more characters bring the header to the 52 of a full body line.
    header += random_filler();
    header += random_filler();

    // The closing mark belongs to the trailer and tells decoding where the identity ends. Random
    // filler, which can itself hold that mark, may only follow after it.
    const QString trailer = encode_author_code(author_identity, int(random.bounded(26)) + 1) + kEndMark;
    qsizetype trailer_written = 0;
    auto filler = [&] { return trailer_written < trailer.size() ? trailer[trailer_written++] : random_filler(); };

    QString body;
    unsigned k = 0;
    auto put = [&](QChar c) {
        // With row 0 the first two runs are 4 and 4, so the first stream characters stand at body
        // positions 5 and 10. k counts item ends and the end mark too, and the run pattern repeats
        // after 13 characters.
        for (int run = noise_skip_table[k % kRunRows][row]; run > 0; --run) body += filler();
        body += c;
        ++k;
    };
    for (const QString& item : items) {
        for (QChar c : item) put(c);
        put(kItemEnd);
    }
    put(kEndMark);
    // A trailer longer than the filler before the end mark finishes after it.
    const qsizetype tail = qMax<qsizetype>(kEndFillerCount, trailer.size() - trailer_written);
    for (qsizetype i = 0; i < tail; ++i) body += filler();

    QStringList lines{header};
    lines.reserve(1 + body.size() / kContainerLineWidth + 1);
    // The cut takes no notice of runs or items: a filler run may cross a line end, and the last
    // line may be shorter than 52.
    for (qsizetype at = 0; at < body.size(); at += kContainerLineWidth) lines.append(body.mid(at, kContainerLineWidth));
    return lines;
}

Result<ContainerContent> decode_container(const QStringList& lines) {
    if (lines.isEmpty()) return damaged(QStringLiteral("檔案是空的"));
    ContainerContent content;
    content.header = lines[0];
    Result<int> row = container_row_digit(content.header);
    if (!row) return row.failure();
    content.title = container_title(content.header);

    // True until the trailer's closing mark is met; later marks in the filler are random and must
    // not be gathered.
    bool collecting = true;
    auto collect = [&](const QString& line, qsizetype from, qsizetype to) {
        // A short line just yields less filler here; what refuses the file is a missing stream
        // character or too little filler at the end.
        to = qMin(to, line.size());
        for (qsizetype p = from; collecting && p <= to; ++p) {
            const QChar c = line[p - 1];
            if (c == kEndMark) {
                collecting = false;
            } else {
                content.trailer += c;
            }
        }
    };

    QString item;
    qsizetype pos = 0;  // last position used of the current line
    unsigned k = 0;
    bool carried = false;
    bool ended = false;
    qsizetype li = 1;
    for (; li < lines.size(); ++li) {
        const QString& line = lines[li];
        // The part of a filler run that crossed the line end still carries the trailer.
        if (carried) collect(line, 1, pos - 1);
        while (pos <= kContainerLineWidth) {
            if (!carried) {
                const int run = noise_skip_table[k % kRunRows][*row];
                ++k;
                collect(line, pos + 1, qMin<qsizetype>(pos + run, kContainerLineWidth));
                pos += run + 1;
                // The character lies on the next line: pos 50 with a run of 4 gives 55, which
                // becomes 3 there, with filler at 1 and 2. k has already moved on, so carried
                // keeps the next line from taking a second run for the same character.
                if (pos > kContainerLineWidth) break;
            }
            carried = false;
            // A stream character past the end of a shorter line is missing, and with it a part
            // of the program.
            if (pos > line.size()) return damaged(kCutOff);
            const QChar c = line[pos - 1];
            // Marks count only at stream positions; the same characters inside filler are skipped
            // over.
            if (c == kItemEnd) {
                if (content.items.size() >= kMaxContainerItems) {
                    return damaged(QStringLiteral("超過 %1 個項目").arg(kMaxContainerItems));
                }
                // An item is stored at its end mark even when it is empty, so two item ends in a
                // row keep an empty item in its place.
                content.items.append(item);
                item.clear();
            } else if (c == kEndMark) {
                ended = true;
                // Leaves li and pos on the end mark, from where the end filler is counted and the
                // rest of the trailer is gathered.
                break;
            } else {
                item += c;
            }
        }
        if (ended) break;
        pos -= kContainerLineWidth;
        carried = true;
    }
    // A file cut off is refused as a whole: the items before the cut would run as a shorter
    // program without a word.
    if (!ended) return damaged(kCutOff);
    // Every writer puts at least 50 filler characters after the end mark: fewer, and the file
    // lost its end.
    qsizetype after = qMax<qsizetype>(0, lines[li].size() - pos);
    for (qsizetype rest = li + 1; rest < lines.size(); ++rest) after += lines[rest].size();
    if (after < kEndFillerCount) return damaged(kCutOff);
    // After the end mark there is only filler; a trailer not yet closed goes on in it.
    if (collecting) {
        collect(lines[li], pos + 1, lines[li].size());
        for (++li; collecting && li < lines.size(); ++li) collect(lines[li], 1, lines[li].size());
    }
    return content;
}

Status write_container(const DriveMapper& drives, const QString& path, const QString& title, const QStringList& items,
                       const QString& author_identity, const CodePage& code_page, QRandomGenerator& random) {
    if (items.size() > kMaxContainerItems) {
        return refused(QStringLiteral("程式資料超過 %1 個項目").arg(kMaxContainerItems));
    }
    const Result<QStringList> lines = encode_container(title, items, author_identity, random);
    if (!lines) return lines.failure();
    return write_container_lines(drives, path, *lines, code_page);
}

Status write_container_lines(const DriveMapper& drives, const QString& path, const QStringList& lines,
                             const CodePage& code_page) {
    // The header is not a body line, hence the 1 taken off.
    if (lines.size() - 1 > kMaxContainerBodyLines) {
        return refused(QStringLiteral("程式資料超過檔案容量（%1 行）").arg(kMaxContainerBodyLines));
    }
    QStringList quoted = lines;
    for (QString& line : quoted) line = u'"' + line + u'"';

    const Result<QString> host = drives.host_path(path);
    if (!host) return host.failure();
    if (Status written = write_lines(*host, quoted, code_page); !written) return about_file(written.failure(), *host, path);
    return {};
}

Result<QStringList> read_container_lines(const DriveMapper& drives, const QString& path, const CodePage& code_page) {
    const Result<QString> host = drives.host_path(path);
    if (!host) return host.failure();
    Result<QStringList> lines = read_lines(*host, code_page);
    if (!lines) return about_file(lines.failure(), *host, path);
    for (QString& line : *lines) {
        std::optional<QString> text = between_quotes(line);
        if (!text) return damaged(kCutOff);
        line = std::move(*text);
    }
    return lines;
}

Result<ContainerContent> read_container(const DriveMapper& drives, const QString& path, const CodePage& code_page) {
    const Result<QStringList> lines = read_container_lines(drives, path, code_page);
    if (!lines) return lines.failure();
    return decode_container(*lines);
}

}  // namespace kavo
