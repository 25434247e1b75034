#pragma once
// Bar pages (qupon11.asp, qupon13.asp) and data pages: groups of nine cells per five-minute bar
// (date, time, open, high, low, close, change, volume, sequence), folded into rows, laid under
// the bar backup file when that option is on, and merged into a bar table by date and time.

#include "common/code_page.h"
#include "common/result.h"
#include "marketdata/bar_table.h"
#include "marketdata/slot_bars.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kavo {

class ServerPageClient;

inline constexpr int kPageRowCapacity = 10000;
inline constexpr int kBackupBarCapacity = 10000;
// A bar page is held as at most 500 chunks of 1024 characters.
inline constexpr int kBarPageCharacterLimit = 500 * 1024;
// The only kind of download_history_page: a product's data page.
inline constexpr int kDataPageKind = 10;

struct PageRow {
    float date = 0, time = 0, open = 0, high = 0, low = 0, close = 0, change = 0, volume = 0, sequence = 0;
};

struct BackupBar {
    float date = 0, time = 0, open = 0, high = 0, low = 0, close = 0, change = 0, volume = 0;
};

// Rows from the groups that start at cell `first` (counting from 1), while nine cells are left.
// A group whose first cell is shorter than 6 characters is passed over whole while no bar has
// come (a title row). Groups of one date text and time fold into one row: the higher high, the
// lower low, and close, change and volume of the greater sequence value (the first on a tie).
// Fails, naming the cell, when a date or a number cell does not read, beyond kPageRowCapacity
// rows, and when the cells do not form whole bars (a short group after the first bar, or text
// left after the last whole group of a page that holds bars) or when a bar's prices are out of
// order (price_order_fault): the page is refused as a whole.
Result<QList<PageRow>> build_page_rows(const QStringList& cells, int first);

// The bar backup file ksave5<product>.dat: eight values per bar, newest first; at most the
// first kBackupBarCapacity bars. Fails on a bar cut off by the end of the file or a value that
// does not read.
Result<QList<BackupBar>> read_backup_bars(const QString& host_path, const CodePage& code_page);
// A row present in the backup takes the backup's open, high, low, close, change and volume.
void overlay_backup(QList<PageRow>& rows, const QList<BackupBar>& backup);

// Overwrites the bar of the same date and time, else appends, unless the last bar is of a later
// date (then the row is dropped). A full table gives way at its old end, as a live poll's does.
void merge_page_rows(BarTable& bars, const QList<PageRow>& rows);

// The slot bars a parse seeds while `pending` is set (and then clears).
struct SlotSeeding {
    SlotBarTable* slot_bars = nullptr;
    const SlotOfMinuteTable* slot_of_minute = nullptr;
    int today = 0;            // ROC yyymmdd
    bool* pending = nullptr;  // seed_slot_bars of the window
};

struct BarPageContext {
    BarTable* bars = nullptr;  // merged into
    bool bar_backup_on = false;
    QString backup_file;       // host path of ksave5<product>.dat
    // The system code page: of the backup file and of a bar page's text.
    CodePage code_page = CodePage::big5();
    SlotSeeding seeding;
};

struct PageParse {
    int16_t page_bar_count = 0;  // rows built from the page
    bool seeded = false;
};

// Cells from the page text, groups from cell 1.
Result<PageParse> parse_bar_page(const QString& page, const BarPageContext& context);
// Cells from the bytes, groups from the first of cells 1 to 9 of exactly 6 characters, else 10.
Result<PageParse> parse_data_page(const QByteArray& page, const BarPageContext& context);

// base + page + "?dte=" .. "&tme=" .. "&prod=" .. and the random keys.
QString bar_page_address(const QString& base, const QString& page, const QString& dte, const QString& tme,
                         const QString& product_symbol);

// GET of a bar page, read in the system code page and parsed.
Result<PageParse> download_bar_page(ServerPageClient& client, const QString& address, const BarPageContext& context);
// GET of a data page (kind kDataPageKind), parsed; any other kind is refused.
Result<PageParse> download_history_page(ServerPageClient& client, const QString& address, int kind,
                                        const BarPageContext& context);

}  // namespace kavo
