#pragma once
// Every lasting setting is one row of table "url" in qupon.fan: key in site_no, value in url, and
// for a few keys further values in password, port and username. All running copies share it.

#include "common/result.h"
#include "platform/database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace kavo {

struct SettingRow {
    QString url;
    QString password;
    std::optional<int> port;  // empty when NULL
    QString username;
};

// What a save writes: url always, the other columns only where the key uses them.
struct SettingWrite {
    QString url;
    std::optional<QString> password;
    std::optional<int> port;
    std::optional<QString> username;
};

class SettingsTable {
public:
    explicit SettingsTable(db::Database database) : db_(std::move(database)) {}

    // The first row of the key, or nothing.
    Result<std::optional<SettingRow>> read(const QString& key);
    // The row of the key; a missing row is added with `fallback` first.
    Result<SettingRow> read_or_add(const QString& key, const SettingWrite& fallback);
    // Writes the row of the key, adding it when missing.
    Status save(const QString& key, const SettingWrite& value);
    // Every row whose key sorts at or after `from`, in key order.
    Result<QList<QPair<QString, SettingRow>>> read_from(const QString& from);

    static Status create(db::Database& database);
    db::Database& database() { return db_; }

private:
    db::Database db_;
};

}  // namespace kavo
