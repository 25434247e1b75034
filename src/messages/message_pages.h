#pragma once
// The vendor's message pages: msg_download.asp, the day's new messages of an author's program,
// and msg_upload.asp, which takes a message of the installation's member. Both on server_base1,
// without NoCache and dmp.

#include "marketdata/page_cells.h"
#include "messages/message_store.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace kavo {

// Cells held of a reply.
inline constexpr int kMessageCellCapacity = 5000;
inline constexpr int kSenderCellCapacity = 25000;
// Triples taken of one reply.
inline constexpr int kMaxReplyMessages = 200;
// The seq of a triple that carries no message; first in a reply, nothing is new.
inline constexpr const char16_t* kNoMessageSeq = u"999";

inline constexpr const char16_t* kTooManyMessagesText = u"訊息超過200則，只收取前200則";
inline constexpr const char16_t* kTooManyCellsText = u"訊息資料超過5000格，未收取";

// server_base1 + "msg_download.asp?mem=&prg=&dte=&seq=", each value percent-encoded.
QString message_download_address(const QString& server_base1, const MessageKey& key, int16_t highest_seq);
// server_base1 + "msg_upload.asp?mem=&prg=&dte=&msg=".
QString message_upload_address(const QString& server_base1, const QString& member_code, const QString& program_key,
                               const QString& day, const QString& text);

// A seq cell as a whole number of 16 bits; nothing for any other text.
std::optional<int16_t> message_seq(const QString& cell);

struct MessageReply {
    // Every triple taken, in reply order, "999" ones included (they are never stored).
    QList<QStringList> triples;
    // The triples to store: those with a seq of 16 bits other than "999".
    QList<MessageTriple> messages;
    int refused = 0;     // triples whose seq is no 16-bit whole number
    bool cut = false;    // more than 200 triples came: the first 200 were taken

    // The doorbell: the first triple does not say "999", and a message is there to store.
    bool rings() const {
        return !messages.isEmpty() && triples.first().value(0) != QString::fromUtf16(kNoMessageSeq);
    }
};

// The triples of a reply's cells: cells 1 to 3, 4 to 6, ...; a group of fewer than three at the
// end, and the text after the last table cell, belong to none.
MessageReply read_message_reply(const PageCells& cells);

}  // namespace kavo
