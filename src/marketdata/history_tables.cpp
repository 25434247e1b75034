/*
 * Downloads monthly pages of five-minute bars, checks them and stores them in one table per
 * product, and keeps a range row from which the window's caption is made. A click goes through the
 * month picker to one page request per product and month; each reply is cut into cells, read into
 * bars as a whole and only then written in one transaction. Page failures are collected and
 * reported together at the end. Requests, picker and pauses can outlive the downloader, so a
 * shared flag tells the running click whether its object still exists.
 */
#include "marketdata/history_tables.h"

#include "common/basic_number.h"
#include "common/roc_date.h"
#include "marketdata/bar_checks.h"
#include "marketdata/bar_store.h"
#include "marketdata/server_page.h"
#include "marketdata/table_cells.h"
#include "platform/settings_table.h"

#include <QEventLoop>
#include <QTimer>

namespace kavo {

namespace {

// Range rows keep plain ROC numbers, six digits at least.
QString range_text(int date) { return QStringLiteral("%1").arg(date, 6, 10, QLatin1Char('0')); }

// The key is upper case whatever the stem's case, so "tx" from a download and "TX" from the window
// reach the same row, TX5.
QString range_key(const QString& product_code) { return product_code.toUpper() + QLatin1Char('5'); }

// A date of a range row or a table in any of its forms; nothing for other text.
std::optional<int> any_date(const QString& text) { return roc_date_from_text(text.trimmed()); }

// Text that does not read as a date is shown trimmed but otherwise as it stands, so a damaged
// range row still gives a caption instead of a failure.
QString gregorian_text(const QString& text) {
    const std::optional<int> n = any_date(text);
    const std::optional<RocDate> d = n ? roc_date_from_number(*n) : std::nullopt;
    if (!d) return text.trimmed();
    return roc_to_gregorian(*d).toString(QStringLiteral("yyyy/MM/dd"));
}

// Cell numbers in messages count from 1, one more than the index into the cell list.
QString history_cell_error(int cell, const QString& text) {
    return QStringLiteral("歷史資料錯誤：第 %1 格 \"%2\"").arg(cell).arg(text);
}

// One checked bar, ready to be bound to the SQL. The date is kept twice: as the text that forms
// the row's key and as the number that is compared with the range row.
struct HistoryBar {
    QString date;
    QString time;
    double values[5];  // open, high, low, close, change, in single precision
    int32_t volume;
    int date_number;
};

// Reads the page in groups of eight cells and returns either all its bars or a failure. Nothing is
// written here, so a fault in the last group also keeps the earlier ones out of the table. j is
// the 1-based number of the group's first cell: the date is cells[j - 1] and the volume cells[j +
// 6].
Result<QList<HistoryBar>> history_bars(const QStringList& cells) {
    QList<HistoryBar> bars;
    const int end = page_cell_count(cells);
    int j = 1;
    for (; j + 7 <= end; j += 8) {
        const QString& date_cell = cells[j - 1];
        // A short first cell skips its whole group of eight, but only until the first bar has been
        // read.
        if (date_cell.size() <= 5) {
            // Before the bars a heading row; among them a group shifted by a missing or extra cell.
            if (!bars.isEmpty()) return fail(history_cell_error(j, date_cell) + QStringLiteral(" 應是日期，K線的格數不對"));
            continue;
        }
        HistoryBar bar{};
        // The date is read in whatever form the page has and written back in one form, because the
        // row is later looked up by this text; two spellings of a day would otherwise become two
        // bars.
        const std::optional<int> date = any_date(date_cell);
        const std::optional<QString> date_text = date ? roc_date_text(*date) : std::nullopt;
        if (!date_text) return fail(history_cell_error(j, date_cell));
        const std::optional<double> time = read_number(cells[j]);
        const std::optional<QString> time_text = time ? stored_time_text(float(*time)) : std::nullopt;
        // The time is read as a number, so 2400 is the last value accepted.
        if (!time_text || *time > 2400) return fail(history_cell_error(j + 1, cells[j]));
        for (int k = 0; k < 5; ++k) {
            const std::optional<double> v = read_number(cells[j + 1 + k]);
            const std::optional<float> single = v ? checked_single(*v) : std::nullopt;
            // The value at index j + 1 + k is cell j + 2 + k in the message: for the first group,
            // the open price (k = 0) is cell 3.
            if (!single) return fail(history_cell_error(j + 2 + k, cells[j + 1 + k]));
            bar.values[k] = *single;
        }
        const std::optional<double> volume = read_number(cells[j + 6]);
        const std::optional<int32_t> whole = volume ? to_int32(*volume) : std::nullopt;
        if (!whole) return fail(history_cell_error(j + 7, cells[j + 6]));
        bar.volume = *whole;
        // The prices are compared in single precision, the same values that go to the table.
        if (const std::optional<QString> fault = price_order_fault(float(bar.values[0]), float(bar.values[1]),
                                                                   float(bar.values[2]), float(bar.values[3]))) {
            return fail(QStringLiteral("歷史資料錯誤：第 %1 格起的K線 %2 %3 %4").arg(j).arg(date_cell, cells[j], *fault));
        }
        bar.date = *date_text;
        bar.time = *time_text;
        bar.date_number = *date;
        bars.append(bar);
    }
    // The loop stops with j on the first cell not consumed, so one to seven cells may remain. With
    // end = 20 and no group refused, j ends at 17 and the message reports 4 cells.
    if (j <= end && cuts_a_bar(cells, 1, j, end, !bars.isEmpty())) {
        return fail(QStringLiteral("歷史資料錯誤：第 %1 格起只剩 %2 格，不足一根K線").arg(j).arg(end - j + 1));
    }
    return bars;
}

// Writes all bars in one transaction that is committed only after the last one; each early return
// leaves before the commit. A bar is first tried as an update and inserted only when no row has
// its date and time, so when a page repeats a key the later bar wins.
Status store_history_bars(db::Database& settings, const QString& table, const QList<HistoryBar>& bars) {
    Result<QString> name = db::quoted_identifier(table);
    if (!name) return name.failure();
    Result<db::Transaction> tx = settings.begin();
    if (!tx) return tx.failure();
    Result<db::Statement> update = settings.prepare(
        QStringLiteral("UPDATE %1 SET stk_o = ?, stk_h = ?, stk_l = ?, stk_c = ?, stk_diff = ?, stk_qty = ? "
                       "WHERE stk_date = ? AND stk_hhmm = ?")
            .arg(*name));
    if (!update) return update.failure();
    Result<db::Statement> insert = settings.prepare(
        QStringLiteral("INSERT INTO %1 (stk_date, stk_hhmm, stk_o, stk_h, stk_l, stk_c, stk_diff, stk_qty) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(*name));
    if (!insert) return insert.failure();
    for (const HistoryBar& bar : bars) {
        // Both statements are prepared once and reset for each bar. The bind numbers follow the
        // order of the question marks in the SQL, which differs: the update has its key last (7
        // and 8), the insert first (1 and 2).
        update->reset();
        for (int k = 0; k < 5; ++k) update->bind(1 + k, bar.values[k]);
        update->bind(6, qint64(bar.volume)).bind(7, bar.date).bind(8, bar.time);
        if (Status done = update->run(); !done) return done;
        // The count belongs to the update just run, so it has to be read before any other
        // statement changes rows.
        if (settings.changes() > 0) continue;
        insert->reset();
        insert->bind(1, bar.date).bind(2, bar.time);
        for (int k = 0; k < 5; ++k) insert->bind(3 + k, bar.values[k]);
        insert->bind(8, qint64(bar.volume));
        if (Status done = insert->run(); !done) return done;
    }
    return tx->commit();
}

}  // namespace

// The SQL in this file spells these column names out, so a renamed column has to be changed there
// as well.
QList<db::ColumnDef> bar_table_columns() {
    const QString text = QStringLiteral("TEXT"), single = QStringLiteral("REAL"), zero = QStringLiteral("0");
    return {{QStringLiteral("stk_date"), text, {}}, {QStringLiteral("stk_hhmm"), text, {}},
            {QStringLiteral("stk_o"), single, zero},    {QStringLiteral("stk_h"), single, zero},
            {QStringLiteral("stk_l"), single, zero},    {QStringLiteral("stk_c"), single, zero},
            {QStringLiteral("stk_diff"), single, zero}, {QStringLiteral("stk_qty"), QStringLiteral("INTEGER"), zero}};
}

Status create_history_table(db::Database& database, const QString& table) {
    return database.create_table(table, bar_table_columns(), QStringLiteral("stk_date, stk_hhmm"),
                                 QStringLiteral("PrimaryKey"));
}

Status ensure_history_tables(db::Database& settings) {
    for (const char* stem : kHistoryStems) {
        const QString table = QLatin1String(stem) + QLatin1Char('5');
        Result<bool> exists = settings.table_exists(table);
        if (!exists) return exists.failure();
        if (*exists) continue;
        if (Status made = create_history_table(settings, table); !made) return made;
    }
    return {};
}

// The dates are compared as numbers here rather than with MIN and MAX in SQL, since text order
// fails once the year has three digits: "1000101" sorts before "991231" although it is the later
// day. DISTINCT spares reading the same date again for each bar of a day.
Result<std::optional<std::pair<int, int>>> stored_date_range(db::Database& database, const QString& table) {
    Result<QString> name = db::quoted_identifier(table);
    if (!name) return name.failure();
    Result<db::Statement> st = database.prepare(QStringLiteral("SELECT DISTINCT stk_date FROM %1").arg(*name));
    if (!st) return st.failure();
    std::optional<std::pair<int, int>> range;
    for (;;) {
        Result<bool> row = st->step();
        if (!row) return row.failure();
        if (!*row) return range;
        const std::optional<int> date = any_date(st->text(0));
        // A row whose date does not read is passed over, so it neither fails the query nor moves
        // the range.
        if (!date) continue;
        if (!range) range = std::pair{*date, *date};
        range->first = std::min(range->first, *date);
        range->second = std::max(range->second, *date);
    }
}

// The base is joined without a separator, so it has to end with its own. Stem te, year 99 and
// month 3 give "hstte9903.htm"; tx, 112 and 3 give "hst11203.htm".
QString history_page_address(const QString& server_base1, const QString& stem, int roc_year, int month) {
    const QString name = stem.compare(QLatin1String("tx"), Qt::CaseInsensitive) == 0 ? QString() : stem.toLower();
    return server_base1 + QStringLiteral("hst") + name + QString::number(roc_year) +
           QStringLiteral("%1.htm").arg(month, 2, 10, QLatin1Char('0'));
}

// Runs in a fixed order: find the table, cut the cells, check all bars, store them, then move the
// range row. A page too small to hold a month, or one with no bars, returns zero counts and is no
// failure.
Result<HistoryPageResult> parse_history_page(db::Database& settings, const QString& stem, const QByteArray& page) {
    const std::optional<QString> table = history_table_of(stem);
    if (!table) return fail(QStringLiteral("沒有此商品的歷史資料表：%1").arg(stem));
    Result<QStringList> cells = read_table_cells(bytes_as_characters(page), kHistoryCellCapacity);
    if (!cells) return cells.failure();
    HistoryPageResult result;
    if (cells->size() <= kHistoryMinimumCells) return result;

    Result<QList<HistoryBar>> bars = history_bars(*cells);
    if (!bars) return bars.failure();
    if (bars->isEmpty()) return result;
    if (Status stored = store_history_bars(settings, *table, *bars); !stored) return stored.failure();
    result.stored = int(bars->size());
    result.newest_date = bars->last().date_number;

    SettingsTable url(settings);
    const QString key = range_key(stem);
    Result<std::optional<SettingRow>> range = url.read(key);
    if (!range) return range.failure();
    // A missing range row is not made here; show_history_range builds it from the table. A newest
    // date that does not read counts as 0, so the page's date replaces it. The bars are already
    // committed at this point, so a failure to save the row does not undo them.
    if (range->has_value() && result.newest_date > any_date((*range)->password).value_or(0)) {
        if (Status saved = url.save(key, {(*range)->url, range_text(result.newest_date), {}, {}}); !saved) {
            return saved.failure();
        }
    }
    return result;
}

// An existing range row is taken at its word and the table is not read; only a missing row costs a
// scan, whose result is saved for the next call.
Result<QString> show_history_range(db::Database& settings, const QString& backtest_product) {
    SettingsTable url(settings);
    const QString key = range_key(backtest_product);
    Result<std::optional<SettingRow>> range = url.read(key);
    if (!range) return range.failure();
    QString oldest;
    QString newest;
    if (range->has_value()) {
        oldest = (*range)->username;
        newest = (*range)->password;
    } else {
        const std::optional<QString> table = history_table_of(backtest_product);
        if (!table) return fail(QStringLiteral("沒有此商品的歷史資料表：%1").arg(backtest_product));
        Result<std::optional<std::pair<int, int>>> stored = stored_date_range(settings, *table);
        if (!stored) return stored.failure();
        // A table without a readable date gets the empty-history date at both ends, which the
        // check below turns into the no-history text.
        const auto [first, last] = stored->value_or(std::pair{kEmptyHistoryDate, kEmptyHistoryDate});
        oldest = range_text(first);
        newest = range_text(last);
        if (Status saved = url.save(key, {QString(), newest, {}, oldest}); !saved) return saved.failure();
    }
    // Both ends have to be the empty date. Text that does not read is not equal to it and goes on
    // to the caption.
    if (any_date(oldest) == kEmptyHistoryDate && any_date(newest) == kEmptyHistoryDate) {
        return QString::fromUtf16(kNoHistoryText);
    }
    return gregorian_text(oldest) + QStringLiteral(" ~ ") + gregorian_text(newest);
}

// ---- HistoryDownloader ------------------------------------------------------------------------

HistoryDownloader::HistoryDownloader(db::Database settings, ServerPageClient& pages, QString server_base1,
                                     HistoryMonthPicker& picker, HistoryWindow& window, Notifier& notifier)
    : settings_(std::move(settings)),
      pages_(pages),
      server_base1_(std::move(server_base1)),
      picker_(picker),
      window_(window),
      notifier_(notifier) {}

// The flag is shared, so a click still on the stack can read it through its own copy after the
// members are gone.
HistoryDownloader::~HistoryDownloader() { *alive_ = false; }

// Fetches and stores one page. Failures are added to the list under the page's file name and the
// caller carries on, so one bad month does not stop the others. The two texts serve only the
// status line; the numbers make the address.
void HistoryDownloader::download_month(const QString& stem, int year, int month, const QString& year_text,
                                       const QString& month_text) {
    window_.show_download_status(QStringLiteral("下載%1%2%3歷史資料...").arg(stem.toUpper(), year_text, month_text));
    const QString address = history_page_address(server_base1_, stem, year, month);
    const QString page = address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
    Result<QByteArray> reply = pages_.get(address);
    if (!reply) {
        // A month the server does not have is no failure: there is nothing to store.
        if (reply.kind() != ErrorKind::NotFound) failures_ << page + QLatin1Char(' ') + reply.error();
        return;
    }
    Result<HistoryPageResult> parsed = parse_history_page(settings_, stem, *reply);
    if (!parsed) failures_ << page + QLatin1Char(' ') + parsed.error();
}

// Waits in a local event loop, so the window keeps responding. The downloader can be destroyed
// during the wait, which is why no member is used after it and the caller checks the flag next.
void HistoryDownloader::pause() {
    if (pause_ms <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(pause_ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Its own failure also goes into the list, so c_hist_click calls it before deciding between
// success and failure.
void HistoryDownloader::finish() {
    window_.hide_download_status();
    Result<QString> caption = show_history_range(settings_, backtest_product);
    window_.show_history_range(caption ? *caption : QString());
    if (!caption) failures_ << caption.error();
}

// Runs the whole download within the click. After each step that may let events run, the local
// flag is checked before any member is used; when the object is gone the method returns at once,
// without resetting busy_ or calling finish.
Status HistoryDownloader::c_hist_click(const QDate& today) {
    if (busy_) return fail(QString::fromUtf16(kPageBusyMessage));
    busy_ = true;
    failures_.clear();
    const std::shared_ptr<bool> alive = alive_;

    window_.show_download_status(QString());
    const HistoryMonthChoice choice = picker_.pick_history_month();
    if (!*alive) return fail(QString::fromUtf16(kPageCancelledText), ErrorKind::Cancelled);
    // An empty year or month means that nothing was picked, also with auto-fill on. That ends the
    // click without a message and is no failure.
    if (choice.history_year.isEmpty() || choice.history_month.isEmpty()) {
        finish();
        busy_ = false;
        return {};
    }

    QString stopped;  // a failure that ends the whole download
    if (Status tables = ensure_history_tables(settings_); !tables) {
        stopped = tables.error();
    } else if (!choice.history_autofill) {
        const std::optional<double> year = read_number(choice.history_year);
        const std::optional<double> month = read_number(choice.history_month);
        if (!year || !month || *month < 1 || *month > 12 || *year < 1) {
            stopped = QStringLiteral("年月錯誤：%1 %2").arg(choice.history_year, choice.history_month);
        }
        for (const char* stem : kHistoryStems) {
            // This check comes before year and month are used: when either did not read, stopped
            // is set and the loop ends in its first round.
            if (!stopped.isEmpty()) break;
            download_month(QLatin1String(stem), int(*year), int(*month), choice.history_year, choice.history_month);
            if (!*alive) return fail(QString::fromUtf16(kPageCancelledText), ErrorKind::Cancelled);
        }
    } else {
        const int current_year = roc_year(today);
        const int current_month = today.month();
        for (const char* stem : kHistoryStems) {
            // A table that cannot be read ends the auto-fill for the remaining products too, while
            // pages stored before it stay.
            Result<std::optional<std::pair<int, int>>> stored =
                stored_date_range(settings_, QLatin1String(stem) + QLatin1Char('5'));
            if (!stored) {
                stopped = stored.error();
                break;
            }
            // The newest stored month is fetched again, since it may have been incomplete; its
            // known bars are overwritten by key. An empty table starts at 930127, which gives year
            // 93 and month 1.
            const int newest = *stored ? (*stored)->second : kHistoryStartDate;
            const int start_year = newest / 10000;
            const int start_month = newest / 100 % 100;
            for (int year = start_year; year <= current_year; ++year) {
                for (int month = 1; month <= 12; ++month) {
                    // Only the first year starts late and only the current one ends early. With
                    // 1121115 as the newest date and today in February 2024 (year 113), the months
                    // are 112/11, 112/12, 113/1 and 113/2.
                    if (year == start_year && month < start_month) continue;
                    if (year == current_year && month > current_month) break;
                    const QString month_text = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
                    download_month(QLatin1String(stem), year, month, QString::number(year), month_text);
                    if (!*alive) return fail(QString::fromUtf16(kPageCancelledText), ErrorKind::Cancelled);
                    pause();
                    if (!*alive) return fail(QString::fromUtf16(kPageCancelledText), ErrorKind::Cancelled);
                }
            }
        }
    }
    // The failure that ended the download goes first, ahead of the single pages.
    if (!stopped.isEmpty()) failures_.prepend(stopped);
    finish();
    busy_ = false;
    if (failures_.isEmpty()) {
        notifier_.message(QString::fromUtf16(kHistoryDoneMessage));
        return {};
    }
    // The text is built in a local before it is shown, so the returned failure needs no member
    // after the message call.
    const QString message = QStringLiteral("歷史資料下載失敗：\n") + failures_.join(QLatin1Char('\n'));
    notifier_.message(message);
    return fail(message);
}

}  // namespace kavo
