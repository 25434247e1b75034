// A static history page (hst<stem><yyy><mm>.htm) as the back-test window's download stores it:
// the bytes taken one by one, the groups of eight cells, the bars stored into tx5, the range row
// moved on, and the range caption read back.

#include "fuzz_support.h"

#include "marketdata/history_tables.h"
#include "platform/database.h"
#include "platform/settings_table.h"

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
        KAVO_FUZZ_REQUIRE(kavo::ensure_history_tables(*opened).ok());
        return *opened;
    }();
    return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kavo::db::Database& db = settings();
    // Every input starts from the same stored state: no bars, a range row of March 2016.
    KAVO_FUZZ_REQUIRE(db.exec(QStringLiteral("DELETE FROM tx5")).ok());
    KAVO_FUZZ_REQUIRE(db.exec(QStringLiteral("DELETE FROM url")).ok());
    kavo::SettingsTable url(db);
    KAVO_FUZZ_REQUIRE(url.save(QStringLiteral("TX5"), {QString(), QStringLiteral("1050311"), {}, QStringLiteral("1050301")}).ok());

    const kavo::Result<kavo::HistoryPageResult> parsed = kavo::parse_history_page(db, QStringLiteral("tx"), kavo_fuzz::bytes(data, size));
    if (parsed) KAVO_FUZZ_REQUIRE(parsed->stored >= 0 && (parsed->stored == 0) == (parsed->newest_date == 0));
    KAVO_FUZZ_REQUIRE(kavo::show_history_range(db, QStringLiteral("TX")).ok());
    return 0;
}
