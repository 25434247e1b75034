/*
 * Builds the addresses for fetching and sending messages and sorts a download's cells into
 * messages. read_message_reply groups the cells in threes and has message_seq check each number,
 * so that one bad triple is counted and passed over without losing the others.
 */
#include "messages/message_pages.h"

namespace kavo {

QString message_download_address(const QString& server_base1, const MessageKey& key, int16_t highest_seq) {
    return plain_page_address(server_base1 + QStringLiteral("msg_download.asp"),
                              {{QStringLiteral("mem"), key.auth_str},
                               {QStringLiteral("prg"), key.prg},
                               {QStringLiteral("dte"), key.dte},
                               {QStringLiteral("seq"), QString::number(highest_seq)}});
}

QString message_upload_address(const QString& server_base1, const QString& member_code, const QString& program_key,
                               const QString& day, const QString& text) {
    return plain_page_address(server_base1 + QStringLiteral("msg_upload.asp"), {{QStringLiteral("mem"), member_code},
                                                                                 {QStringLiteral("prg"), program_key},
                                                                                 {QStringLiteral("dte"), day},
                                                                                 {QStringLiteral("msg"), text}});
}

std::optional<int16_t> message_seq(const QString& cell) {
    const QString text = cell.trimmed();
    // Twelve characters always fit a 64-bit integer, so the conversion cannot overflow and the
    // range check below decides.
    if (text.isEmpty() || text.size() > 12) return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Compares code units because QChar::isDigit would also accept digits of other scripts.
        if (c.unicode() >= u'0' && c.unicode() <= u'9') continue;
        // A sign counts only in front and with something after it: "+7" gives 7, a lone "-"
        // nothing.
        if (i == 0 && (c == u'-' || c == u'+') && text.size() > 1) continue;
        return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < INT16_MIN || value > INT16_MAX) return std::nullopt;
    return int16_t(value);
}

MessageReply read_message_reply(const PageCells& cells) {
    MessageReply reply;
    if (cells.outcome != PageCells::Outcome::Cells) return reply;
    // The reader's last cell is the text after the page's last table cell.
    const int real = std::max(0, cells.count() - 1);
    const int groups = real / 3;
    // Groups beyond the limit are not read, and cut tells the caller that some were left.
    reply.cut = groups > kMaxReplyMessages;
    const int taken = std::min(groups, kMaxReplyMessages);
    for (int k = 0; k < taken; ++k) {
        // Cells are counted from 1 here, so group 0 is cells 1 to 3 and group 1 is cells 4 to 6.
        const QStringList triple{cells.cell(3 * k + 1), cells.cell(3 * k + 2), cells.cell(3 * k + 3)};
        reply.triples << triple;
        // The marker for no message stays in triples but counts neither as a message nor as
        // refused.
        if (triple[0] == QString::fromUtf16(kNoMessageSeq)) continue;
        const std::optional<int16_t> seq = message_seq(triple[0]);
        if (!seq) {
            ++reply.refused;
            continue;
        }
        reply.messages << MessageTriple{*seq, triple[1], triple[2]};
    }
    return reply;
}

}  // namespace kavo
