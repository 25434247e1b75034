#pragma once
// The five-minute history of TX, TE, TF and MTX in qupon.fan (tables tx5, te5, tf5, mtx5), its
// range rows TX5 .. MTX5 of table "url" (username = oldest date, password = newest date, as plain
// ROC numbers; "800101" for an empty table), and the month-by-month download of the static
// history pages hst<stem><yyy><mm>.htm of server host 1.

#include "common/notifier.h"
#include "common/result.h"
#include "marketdata/pickers.h"
#include "marketdata/products.h"
#include "platform/database.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

namespace kavo {

class ServerPageClient;

inline constexpr int kHistoryCellCapacity = 20000;
// A page of this many cells or fewer holds no month (a missing month, an error page).
inline constexpr int kHistoryMinimumCells = 100;
inline constexpr int kEmptyHistoryDate = 800101;
// The newest date an empty table counts as when the download fills it: its history begins after.
inline constexpr int kHistoryStartDate = 930127;

inline constexpr const char16_t* kNoHistoryText = u"無歷史資料";
inline constexpr const char16_t* kHistoryDoneMessage = u"下載完成!!";

// Columns shared by the chart's bar table ts5 and the history tables tx5, te5, tf5, mtx5.
QList<db::ColumnDef> bar_table_columns();
// Creates a history table with its key "PrimaryKey" on (stk_date, stk_hhmm).
Status create_history_table(db::Database& database, const QString& table);

// Creates those of tx5, te5, tf5 and mtx5 that are missing.
Status ensure_history_tables(db::Database& settings);

// The oldest and newest date of a history table, compared as dates whatever form each row's text
// has; nothing for a table without a readable date.
Result<std::optional<std::pair<int, int>>> stored_date_range(db::Database& database, const QString& table);

// server_base1 + "hst" + stem (none for tx) + year + two-digit month + ".htm".
QString history_page_address(const QString& server_base1, const QString& stem, int roc_year, int month);

struct HistoryPageResult {
    int stored = 0;       // bars added or overwritten
    int newest_date = 0;  // the last stored bar's date, 0 when none
};

// Stores the groups of 8 cells (date, time, open, high, low, close, change, volume) of a page
// whose first cell is longer than 5 characters into <stem>5, each bar under its key (date, time):
// a page delivered twice stores each bar once. Dates are stored in the date form, times as four
// digits. A page of kHistoryMinimumCells cells or fewer stores nothing; a page with a group that
// does not read, whose cells do not form whole bars or whose bar has its prices out of order
// (bar_checks.h), or beyond kHistoryCellCapacity cells, stores nothing and fails. The newest date
// of the range row moves on when the page brought a later one.
Result<HistoryPageResult> parse_history_page(db::Database& settings, const QString& stem, const QByteArray& page);

// The caption of L_dur for a product: "oldest ~ newest" as Gregorian yyyy/mm/dd, or "無歷史資料".
// A missing range row is made from the table's stored dates.
Result<QString> show_history_range(db::Database& settings, const QString& backtest_product);

// The back-test window's side of a download.
class HistoryWindow {
public:
    virtual ~HistoryWindow() = default;
    // L_down shown with the text; an empty text keeps its own caption.
    virtual void show_download_status(const QString& text) = 0;
    virtual void hide_download_status() = 0;
    // L_dur
    virtual void show_history_range(const QString& caption) = 0;
};

// F_perform.C_hist "新增歷史資料": one month of the four products, or every month from each
// table's newest stored month up to the current month.
class HistoryDownloader {
public:
    HistoryDownloader(db::Database settings, ServerPageClient& pages, QString server_base1, HistoryMonthPicker& picker,
                      HistoryWindow& window, Notifier& notifier);
    ~HistoryDownloader();

    QString backtest_product = QStringLiteral("TX");
    // The pause between two months of the auto-fill, which spares the server; events run meanwhile.
    int pause_ms = 1000;

    // "下載完成!!" when every page came (a missing month counts as come); otherwise the pages that
    // failed are shown and returned as the failure. A second click while one runs is refused.
    Status c_hist_click(const QDate& today);
    bool busy() const { return busy_; }

private:
    void download_month(const QString& stem, int year, int month, const QString& year_text, const QString& month_text);
    void pause();
    void finish();

    db::Database settings_;
    ServerPageClient& pages_;
    QString server_base1_;
    HistoryMonthPicker& picker_;
    HistoryWindow& window_;
    Notifier& notifier_;
    bool busy_ = false;
    QStringList failures_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kavo
