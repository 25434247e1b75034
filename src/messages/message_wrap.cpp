/*
 * Cuts one stored message into display lines, by a count of characters for the message window and
 * by code page columns for the main window's panel. Both work on UCS-4 characters, so a surrogate
 * pair is not split between two lines.
 */
#include "messages/message_wrap.h"

#include <algorithm>

namespace kavo {

namespace {

QString message_wrap_header(const MessageRecord& message) {
    return u'#' + QString::number(message.seq) + QStringLiteral("  ") + message.tme;
}

QString message_wrap_text(const QList<uint>& characters, qsizetype from, qsizetype count) {
    QString text;
    for (qsizetype i = from; i < from + count && i < characters.size(); ++i) text += QChar::fromUcs4(characters[i]);
    return text;
}

}  // namespace

QStringList message_window_lines(const MessageRecord& message, int width) {
    // A width of 0 or less becomes 1; with a step of 0 the loop below would not end.
    const qsizetype w = std::max(width, 1);
    const QList<uint> characters = message.msg.toUcs4();
    QStringList lines{message_wrap_header(message) + QStringLiteral("  ") + message_wrap_text(characters, 0, w)};
    // 45 characters at width 20 give three lines, holding 20, 20 and 5.
    for (qsizetype from = w; from < characters.size(); from += w) {
        lines << QStringLiteral("        ") + message_wrap_text(characters, from, w);
    }
    return lines;
}

int code_page_columns(char32_t character, const CodePage& code_page) {
    const Result<QByteArray> bytes = code_page.encode(QStringView(QChar::fromUcs4(character)).toString());
    return bytes && bytes->size() == 2 ? 2 : 1;
}

QStringList message_panel_lines(const MessageRecord& message, const CodePage& code_page) {
    const QString indent = QStringLiteral("      ");
    QStringList lines{message_wrap_header(message)};
    QString line;
    int columns = 0;
    for (const uint c : message.msg.toUcs4()) {
        line += QChar::fromUcs4(c);
        columns += code_page_columns(c, code_page);
        // The test follows the append, so a two-byte character at 37 columns ends the line with
        // 39.
        if (columns < kPanelMessageColumns) continue;
        lines << indent + line;
        line.clear();
        columns = 0;
    }
    lines << indent + line;
    return lines;
}

}  // namespace kavo
