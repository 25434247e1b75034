#pragma once
// Table msg of the working data base: the instant messages received, one row per author code,
// program, day and message number.

#include "common/result.h"
#include "platform/database.h"

#include <QList>
#include <QString>
#include <cstdint>

namespace kavo {

struct MessageRecord {
    QString auth_str;  // author code of the program; empty when the file carries none
    QString prg;       // program key
    QString dte;       // day of the poll, yyyymmdd
    int16_t seq = 0;   // message number as the server gives it
    QString tme;       // time of the message as the server gives it
    QString msg;
};

// The rows one poll reads and writes.
struct MessageKey {
    QString auth_str;
    QString prg;
    QString dte;
};

// What the server gave for one message, already checked.
struct MessageTriple {
    int16_t seq = 0;
    QString tme;
    QString msg;
};

// The program key of a name: the name, or "-" for none.
QString message_program_key(const QString& program_name);

// The highest seq stored for the key; 0 when none is.
Result<int16_t> highest_message_seq(db::Database& working, const MessageKey& key);

// Stores the triples under the key in one transaction: a seq already stored for the key has its
// tme and msg replaced, any other is added. Nothing is stored when one fails.
Status store_messages(db::Database& working, const MessageKey& key, const QList<MessageTriple>& triples);

// The key's rows, highest seq first.
Result<QList<MessageRecord>> day_messages(db::Database& working, const MessageKey& key);

// The unique key (auth_str, prg, dte, seq) of table msg, for working data bases made before it.
// Rows that repeat a key are reduced to the last one stored. Running it again changes nothing.
Status add_message_key(db::Database& working);

}  // namespace kavo
