/*
 * Keeps the messages of table msg, addressed by author, program, day and seq. A poll takes the
 * highest seq from here, stores the triples that came after it and reads the day's rows back,
 * newest first. Storing and listing work with or without the unique index, which add_message_key
 * puts on an older table after removing its duplicates. Seqs are held in 16 bits, and rows outside
 * that range are passed over when read.
 */
#include "messages/message_store.h"

namespace kavo {

QString message_program_key(const QString& program_name) {
    return program_name.isEmpty() ? QStringLiteral("-") : program_name;
}

namespace {

// Takes three places in a row from first on: with first = 3 the key fills 3, 4 and 5, leaving 6
// for the seq. The statement comes back for further binds.
db::Statement& message_store_bind_key(db::Statement& statement, const MessageKey& key, int first = 1) {
    return statement.bind(first, key.auth_str).bind(first + 1, key.prg).bind(first + 2, key.dte);
}

}  // namespace

Result<int16_t> highest_message_seq(db::Database& working, const MessageKey& key) {
    Result<db::Statement> query =
        working.prepare(QStringLiteral("SELECT max(seq) FROM msg WHERE auth_str = ? AND prg = ? AND dte = ?"));
    if (!query) return query.failure();
    message_store_bind_key(*query, key);
    Result<bool> row = query->step();
    if (!row) return row.failure();
    // max() over no rows still yields one row, holding NULL; a key without messages thus starts at
    // 0.
    if (!*row || query->is_null(0)) return int16_t(0);
    const qint64 seq = query->integer(0);
    // Only 16-bit numbers are stored here; anything else was written by something else.
    if (seq < INT16_MIN || seq > INT16_MAX) return int16_t(0);
    return int16_t(seq);
}

Status store_messages(db::Database& working, const MessageKey& key, const QList<MessageTriple>& triples) {
    // A poll that brought nothing opens no transaction and writes nothing.
    if (triples.isEmpty()) return {};
    Result<db::Transaction> transaction = working.begin();
    if (!transaction) return transaction.failure();
    // Not an upsert on the unique key: a data base the key was not yet added to stores alike.
    Result<db::Statement> update = working.prepare(
        QStringLiteral("UPDATE msg SET tme = ?, msg = ? WHERE auth_str = ? AND prg = ? AND dte = ? AND seq = ?"));
    if (!update) return update.failure();
    Result<db::Statement> insert = working.prepare(
        QStringLiteral("INSERT INTO msg (auth_str, prg, dte, seq, tme, msg) VALUES (?, ?, ?, ?, ?, ?)"));
    if (!insert) return insert.failure();
    for (const MessageTriple& t : triples) {
        // SQLite takes new bindings only on a statement that has been reset after its last run.
        update->reset();
        update->bind(1, t.tme).bind(2, t.msg);
        message_store_bind_key(*update, key, 3).bind(6, int(t.seq));
        if (Status done = update->run(); !done) return done;
        // SQLite counts the rows matched, even if their values stay the same, so a message that
        // comes again is not inserted twice. Of two triples with one seq in a reply, the later one
        // stays.
        if (working.changes() > 0) continue;
        insert->reset();
        message_store_bind_key(*insert, key).bind(4, int(t.seq)).bind(5, t.tme).bind(6, t.msg);
        if (Status done = insert->run(); !done) return done;
    }
    return transaction->commit();
}

Result<QList<MessageRecord>> day_messages(db::Database& working, const MessageKey& key) {
    // Without the unique index a seq may occur twice; rowid then puts the later insert first.
    Result<db::Statement> query = working.prepare(QStringLiteral(
        "SELECT seq, tme, msg FROM msg WHERE auth_str = ? AND prg = ? AND dte = ? ORDER BY seq DESC, rowid DESC"));
    if (!query) return query.failure();
    message_store_bind_key(*query, key);
    QList<MessageRecord> rows;
    for (;;) {
        Result<bool> row = query->step();
        if (!row) return row.failure();
        if (!*row) break;
        MessageRecord r{key.auth_str, key.prg, key.dte, 0, query->text(1), query->text(2)};
        const qint64 seq = query->integer(0);
        if (seq < INT16_MIN || seq > INT16_MAX) continue;
        r.seq = int16_t(seq);
        rows << r;
    }
    return rows;
}

Status add_message_key(db::Database& working) {
    // Looked up first: once the key is there, a start writes nothing.
    Result<db::Statement> found =
        working.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'msg_key'"));
    if (!found) return found.failure();
    Result<bool> keyed = found->step();
    if (!keyed) return keyed.failure();
    if (*keyed) return {};
    Result<db::Transaction> transaction = working.begin();
    if (!transaction) return transaction.failure();
    // Must come before the index, whose creation fails on duplicates. Of rows 4 and 9 with the
    // same four values, 9 stays. Both steps share a transaction, so the deletion is not committed
    // without the index.
    if (Status done = working.exec(QStringLiteral(
            "DELETE FROM msg WHERE rowid NOT IN (SELECT max(rowid) FROM msg GROUP BY auth_str, prg, dte, seq)"));
        !done) {
        return done;
    }
    if (Status done = working.exec(
            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS msg_key ON msg (auth_str, prg, dte, seq)"));
        !done) {
        return done;
    }
    return transaction->commit();
}

}  // namespace kavo
