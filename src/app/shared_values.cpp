/*
 * Keeps key and value pairs in the table shared_info, where msg_date holds the key and msg_txt the
 * value. Storing creates the table when it is absent; reading leaves the database as it is.
 */
#include "app/shared_values.h"

namespace kavo {

namespace {

const QString kTable = QStringLiteral("shared_info");

Status ensure_table(db::Database& db) {
    auto exists = db.table_exists(kTable);
    if (!exists) return exists.failure();
    if (*exists) return {};
    // INSERT OR REPLACE in store replaces a row only if msg_date is unique; otherwise a second
    // value for a key would become a second row.
    return db.create_table(kTable, {{QStringLiteral("msg_date"), QStringLiteral("TEXT"), {}},
                                    {QStringLiteral("msg_txt"), QStringLiteral("TEXT"), {}}},
                           QStringLiteral("msg_date"));
}

}  // namespace

Status SharedValues::store(const QString& key, const QString& value) {
    if (Status made = ensure_table(db_); !made) return made;
    // The key is the whole row's identity, so replacing the row is setting its value.
    auto st = db_.prepare(QStringLiteral("INSERT OR REPLACE INTO shared_info (msg_date, msg_txt) VALUES (?, ?)"));
    if (!st) return st.failure();
    return st->bind(1, key).bind(2, value).run();
}

Result<std::optional<QString>> SharedValues::read(const QString& key) {
    auto exists = db_.table_exists(kTable);
    if (!exists) return exists.failure();
    // A table not yet created reads like a key without a row: an empty optional, not a failure.
    if (!*exists) return std::optional<QString>();
    auto st = db_.prepare(QStringLiteral("SELECT msg_txt FROM shared_info WHERE msg_date = ?"));
    if (!st) return st.failure();
    st->bind(1, key);
    auto row = st->step();
    if (!row) return row.failure();
    if (!*row) return std::optional<QString>();
    return std::optional<QString>(st->text(0));
}

Result<std::optional<QString>> SettingsSharedValues::read_shared_value(const QString& key) const {
    Result<db::Database> db = open_();
    if (!db) return db.failure();
    // The connection opened for this read moves into the temporary SharedValues, which lives until
    // the read has returned.
    return SharedValues(std::move(*db)).read(key);
}

}  // namespace kavo
