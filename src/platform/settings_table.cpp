#include "platform/settings_table.h"

namespace kavo {

namespace {

const QString kSettingsSelect = QStringLiteral(
    "SELECT url, password, port, username FROM url WHERE site_no = ? ORDER BY rowid LIMIT 1");

}  // namespace

Status SettingsTable::create(db::Database& database) {
    return database.create_table(QStringLiteral("url"), {
                                                            {QStringLiteral("site_no"), QStringLiteral("TEXT"), {}},
                                                            {QStringLiteral("url"), QStringLiteral("TEXT"), {}},
                                                            {QStringLiteral("password"), QStringLiteral("TEXT"), {}},
                                                            {QStringLiteral("port"), QStringLiteral("SMALLINT"), {}},
                                                            {QStringLiteral("username"), QStringLiteral("TEXT"), {}},
                                                        });
}

Result<std::optional<SettingRow>> SettingsTable::read(const QString& key) {
    Result<db::Statement> st = db_.prepare(kSettingsSelect);
    if (!st) return st.failure();
    st->bind(1, key);
    Result<bool> row = st->step();
    if (!row) return row.failure();
    if (!*row) return std::optional<SettingRow>{};
    SettingRow value{st->text(0), st->text(1), {}, st->text(3)};
    if (!st->is_null(2)) value.port = int(st->integer(2));
    return std::optional<SettingRow>(value);
}

Result<QList<QPair<QString, SettingRow>>> SettingsTable::read_from(const QString& from) {
    Result<db::Statement> st = db_.prepare(QStringLiteral(
        "SELECT site_no, url, password, port, username FROM url WHERE site_no >= ? ORDER BY site_no, rowid"));
    if (!st) return st.failure();
    st->bind(1, from);
    QList<QPair<QString, SettingRow>> rows;
    for (;;) {
        Result<bool> row = st->step();
        if (!row) return row.failure();
        if (!*row) return rows;
        SettingRow value{st->text(1), st->text(2), {}, st->text(4)};
        if (!st->is_null(3)) value.port = int(st->integer(3));
        rows.append({st->text(0), value});
    }
}

Result<SettingRow> SettingsTable::read_or_add(const QString& key, const SettingWrite& fallback) {
    Result<std::optional<SettingRow>> found = read(key);
    if (!found) return found.failure();
    if (found->has_value()) return **found;
    Status saved = save(key, fallback);
    if (!saved) return saved.failure();
    return SettingRow{fallback.url, fallback.password.value_or(QString()), fallback.port,
                      fallback.username.value_or(QString())};
}

Status SettingsTable::save(const QString& key, const SettingWrite& value) {
    Result<db::Transaction> tx = db_.begin();
    if (!tx) return tx.failure();
    // COALESCE keeps the columns this key does not use.
    Result<db::Statement> update = db_.prepare(QStringLiteral(
        "UPDATE url SET url = ?, password = CASE WHEN ? THEN ? ELSE password END, "
        "port = CASE WHEN ? THEN ? ELSE port END, username = CASE WHEN ? THEN ? ELSE username END "
        "WHERE rowid = (SELECT rowid FROM url WHERE site_no = ? ORDER BY rowid LIMIT 1)"));
    if (!update) return update.failure();
    update->bind(1, value.url)
        .bind(2, int(value.password.has_value()))
        .bind(3, value.password.value_or(QString()))
        .bind(4, int(value.port.has_value()))
        .bind(5, value.port.value_or(0))
        .bind(6, int(value.username.has_value()))
        .bind(7, value.username.value_or(QString()))
        .bind(8, key);
    if (Status done = update->run(); !done) return done;
    if (db_.changes() == 0) {
        Result<db::Statement> insert = db_.prepare(
            QStringLiteral("INSERT INTO url (site_no, url, password, port, username) VALUES (?, ?, ?, ?, ?)"));
        if (!insert) return insert.failure();
        insert->bind(1, key).bind(2, value.url);
        value.password ? insert->bind(3, *value.password) : insert->bind_null(3);
        value.port ? insert->bind(4, *value.port) : insert->bind_null(4);
        value.username ? insert->bind(5, *value.username) : insert->bind_null(5);
        if (Status done = insert->run(); !done) return done;
    }
    return tx->commit();
}

}  // namespace kavo
