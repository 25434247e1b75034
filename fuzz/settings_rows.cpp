// The rows of table "url" as start-up reads them into the settings, then the slot decision on
// rows user1 to user3; and the fixed-width rows of the panes and averages, which must read back
// as they are written.
//
// Input: UTF-8 lines of a key and its columns separated by tabs: key, url, password, port,
// username; a column left out is NULL. Rows are added as they come, a key twice included.

#include "fuzz_support.h"

#include "app/instance_slots.h"
#include "platform/database.h"
#include "platform/install_config.h"
#include "settings/display_settings.h"
#include "settings/settings.h"

namespace {

// A raw key of 64 hex digits needs no key derivation.
const QString kKey = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

kavo::db::Database& settings() {
    static kavo::db::Database db = [] {
        kavo::Result<kavo::db::Database> opened = kavo::db::Database::open(
            kavo_fuzz::scratch() + QStringLiteral("/qupon.fan"), kKey, kavo::db::Database::Mode::Create);
        KAVO_FUZZ_REQUIRE(opened.ok());
        // A scratch file of one process: no journal on disk, no waiting for the disk.
        KAVO_FUZZ_REQUIRE(opened->exec(QStringLiteral("PRAGMA journal_mode = MEMORY")).ok());
        KAVO_FUZZ_REQUIRE(opened->exec(QStringLiteral("PRAGMA synchronous = OFF")).ok());
        KAVO_FUZZ_REQUIRE(kavo::SettingsTable::create(*opened).ok());
        return *opened;
    }();
    return db;
}

void check_fixed_rows(const QString& value) {
    if (const auto codes = kavo::parse_pane_row(value)) {
        KAVO_FUZZ_REQUIRE(kavo::parse_pane_row(kavo::format_pane_row(*codes)) == codes);
    }
    for (int fields = 1; fields <= 3; ++fields) (void)kavo::parse_param_row(value, fields);
    if (const auto ma = kavo::parse_ma_row(value)) {
        const QString row = kavo::format_ma_row(*ma);
        const auto again = kavo::parse_ma_row(row);
        KAVO_FUZZ_REQUIRE(again.has_value() && kavo::format_ma_row(*again) == row);
    }
}

// A row saved under the first line's key reads back as saved; a port not given stays as it was.
void check_save(kavo::SettingsTable& table, const QStringList& columns) {
    const QString& key = columns[0];
    const kavo::Result<std::optional<kavo::SettingRow>> before = table.read(key);
    KAVO_FUZZ_REQUIRE(before.ok());
    bool is_number = false;
    const int port = columns.value(3).toInt(&is_number);
    const kavo::SettingWrite write{columns.value(1), columns.value(2),
                                   is_number ? std::optional<int>(port) : std::nullopt, columns.value(4)};
    KAVO_FUZZ_REQUIRE(table.save(key, write).ok());
    const kavo::Result<std::optional<kavo::SettingRow>> after = table.read(key);
    KAVO_FUZZ_REQUIRE(after.ok() && after->has_value());
    const kavo::SettingRow& row = **after;
    KAVO_FUZZ_REQUIRE(row.url == write.url && row.password == *write.password && row.username == *write.username);
    KAVO_FUZZ_REQUIRE(row.port == (write.port ? write.port : before->has_value() ? (*before)->port : std::nullopt));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kavo::db::Database& db = settings();
    KAVO_FUZZ_REQUIRE(db.exec(QStringLiteral("DELETE FROM url")).ok());
    const QStringList lines = QString::fromUtf8(kavo_fuzz::bytes(data, size)).split(u'\n');
    if (lines.size() > 200) return 0;
    for (const QString& line : lines) {
        const QStringList columns = line.split(u'\t');
        kavo::Result<kavo::db::Statement> insert = db.prepare(
            QStringLiteral("INSERT INTO url (site_no, url, password, port, username) VALUES (?, ?, ?, ?, ?)"));
        KAVO_FUZZ_REQUIRE(insert.ok());
        for (int c = 0; c < 5; ++c) {
            // The port column takes the text as a damaged table could hold it.
            c < columns.size() ? insert->bind(c + 1, columns[c]) : insert->bind_null(c + 1);
        }
        KAVO_FUZZ_REQUIRE(insert->run().ok());
        if (columns.size() > 1) check_fixed_rows(columns[1]);
    }

    kavo::SettingsTable table(db);
    check_save(table, lines[0].split(u'\t'));

    const kavo::InstallConfig config;
    kavo::Settings loaded;
    QString step;
    if (kavo::load_settings(table, config, QStringLiteral("c:\\"), loaded, &step)) {
        (void)kavo::decide_slot(loaded.slot_rows, {});
    }
    return 0;
}
