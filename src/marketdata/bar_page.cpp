/*
 * Turns a downloaded page into rows and merges them into the bar table. The download functions
 * fetch the reply, the parse functions split it into cells and choose the first one, and both ways
 * meet in run_row_steps. There the page and the backup file are read in full before the bar table
 * is touched, so bad data in either leaves the stored bars alone. Cell numbers count from 1, as
 * the error messages show them.
 */
#include "marketdata/bar_page.h"

#include "common/basic_number.h"
#include "common/roc_date.h"
#include "common/text_file.h"
#include "marketdata/bar_checks.h"
#include "marketdata/live_bars.h"
#include "marketdata/server_page.h"
#include "marketdata/table_cells.h"
#include "platform/virtual_drive.h"

#include <QFileInfo>
#include <QHash>
#include <unordered_map>

namespace kavo {

namespace {

QString cell_error(int cell, const QString& text, const char16_t* what) {
    return QStringLiteral("K線網頁資料錯誤：第 %1 格 \"%2\" %3").arg(cell).arg(text, QString::fromUtf16(what));
}

Result<PageParse> run_row_steps(const QStringList& cells, int first, const BarPageContext& context) {
    Result<QList<PageRow>> rows = build_page_rows(cells, first);
    if (!rows) return rows.failure();
    PageParse parse;
    parse.page_bar_count = int16_t(rows->size());
    // A backup that does not exist is simply skipped, but one that cannot be read fails the whole
    // page.
    if (context.bar_backup_on && file_exists(context.backup_file)) {
        Result<QList<BackupBar>> backup = read_backup_bars(context.backup_file, context.code_page);
        if (!backup) return backup.failure();
        // Must precede the merge: the backup's prices replace the page's in the rows, and the
        // merge then carries them into the table.
        overlay_backup(*rows, *backup);
    }
    merge_page_rows(*context.bars, *rows);
    const SlotSeeding& seed = context.seeding;
    // Runs after the merge because the slots are seeded from the merged bars. Clearing the flag
    // makes it happen once, until someone sets it again.
    if (seed.pending && *seed.pending && seed.slot_bars && seed.slot_of_minute) {
        seed_slot_bars(*seed.slot_bars, *context.bars, *seed.slot_of_minute, seed.today);
        *seed.pending = false;
        parse.seeded = true;
    }
    return parse;
}

}  // namespace

Result<QList<PageRow>> build_page_rows(const QStringList& cells, int first) {
    QList<PageRow> rows;
    // (date text as the row writes it, time) -> row
    QHash<QPair<QString, quint32>, int> found;
    const int end = page_cell_count(cells);
    bool bars_begun = false;
    int i = first;
    // Nine cells make a bar: date, time, open, high, low, close, change, volume and sequence. With
    // cells 1 to 20, groups start at 1 and 10, and the loop ends with i at 19 and two cells left
    // over.
    for (; i + 8 <= end; i += 9) {
        const QString& date_cell = cells[i - 1];
        if (date_cell.size() < 6) {
            // Before the bars a title row; among them a group shifted by a missing or extra cell.
            if (bars_begun) return fail(cell_error(i, date_cell, u"應是日期，K線的格數不對"));
            continue;
        }
        bars_begun = true;
        float v[8];  // cells i+1 .. i+7, then the sequence value
        for (int k = 1; k <= 7; ++k) {
            const std::optional<double> number = read_number(cells[i - 1 + k]);
            const std::optional<float> single = number ? checked_single(*number) : std::nullopt;
            if (!single) return fail(cell_error(i + k, cells[i - 1 + k], u"不是數字"));
            v[k - 1] = *single;
        }
        // The ninth cell is optional: an unreadable sequence counts as 0, where any of the seven
        // numbers before it would fail the page.
        const std::optional<double> sequence = read_number(cells[i + 7]);
        v[7] = sequence ? checked_single(*sequence).value_or(0) : 0;
        const float time = v[0];
        if (const std::optional<QString> fault = price_order_fault(v[1], v[2], v[3], v[4])) {
            return fail(QStringLiteral("K線網頁資料錯誤：第 %1 格起的K線 %2 %3 %4").arg(i).arg(date_cell, cells[i], *fault));
        }

        // A repeated date and time widens the high and low of the row already built. Its close,
        // change and volume follow the higher sequence: 7 after 5 replaces them, 5 after 7 or an
        // equal one does not. The open stays that of the first.
        if (auto it = found.constFind({date_cell, bar_field_key(time)}); it != found.constEnd()) {
            PageRow& row = rows[*it];
            if (v[2] > row.high) row.high = v[2];
            if (v[3] < row.low) row.low = v[3];
            if (v[7] > row.sequence) {
                row.close = v[4];
                row.change = v[5];
                row.volume = v[6];
                row.sequence = v[7];
            }
            continue;
        }
        const std::optional<int> date = roc_date_from_text(date_cell);
        if (!date) return fail(cell_error(i, date_cell, u"不是日期"));
        // Checked only for a new row, so repeats are still folded in when the list is full.
        if (rows.size() >= kPageRowCapacity) {
            return fail(QStringLiteral("K線網頁超過 %1 筆").arg(kPageRowCapacity));
        }
        rows.append(PageRow{float(*date), time, v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
        // A date text of another form than the row writes (seven digits) finds no row.
        if (const std::optional<QString> text = roc_date_text(*date)) {
            const QPair<QString, quint32> key{*text, bar_field_key(time)};
            if (!found.contains(key)) found.insert(key, int(rows.size()) - 1);
        }
    }
    if (i <= end && cuts_a_bar(cells, first, i, end, bars_begun)) {
        return fail(QStringLiteral("K線網頁資料錯誤：第 %1 格起只剩 %2 格，不足一根K線").arg(i).arg(end - i + 1));
    }
    return rows;
}

Result<QList<BackupBar>> read_backup_bars(const QString& host_path, const CodePage& code_page) {
    Result<QStringList> values = read_values(host_path, code_page);
    if (!values) return values.failure();
    const QString name = QFileInfo(host_path).fileName();
    QList<BackupBar> bars;
    const int n = int(values->size());
    // Stops quietly at kBackupBarCapacity bars. The file is written newest first, so the bars left
    // unread are the oldest.
    for (int line = 0; line < n && bars.size() < kBackupBarCapacity; line += 8) {
        if (line + 8 > n) return fail(QStringLiteral("K線備份檔不完整：%1 第 %2 行").arg(name).arg(n + 1));
        float v[8];
        const std::optional<int> date = roc_date_from_text(values->at(line));
        if (!date) return fail(QStringLiteral("K線備份檔資料錯誤：%1 第 %2 行").arg(name).arg(line + 1));
        v[0] = float(*date);
        for (int k = 1; k < 8; ++k) {
            const std::optional<double> number = read_number(values->at(line + k));
            const std::optional<float> single = number ? checked_single(*number) : std::nullopt;
            if (!single) return fail(QStringLiteral("K線備份檔資料錯誤：%1 第 %2 行").arg(name).arg(line + k + 1));
            v[k] = *single;
        }
        bars.append(BackupBar{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
    }
    return bars;
}

void overlay_backup(QList<PageRow>& rows, const QList<BackupBar>& backup) {
    std::unordered_map<quint64, int> first;
    // emplace does not overwrite, so of several backup bars with the same date and time the first
    // in the file counts.
    for (int i = 0; i < backup.size(); ++i) first.emplace(bar_key(backup[i].date, backup[i].time), i);
    for (PageRow& row : rows) {
        const auto it = first.find(bar_key(row.date, row.time));
        if (it == first.end()) continue;
        const BackupBar& b = backup[it->second];
        row.open = b.open;
        row.high = b.high;
        row.low = b.low;
        row.close = b.close;
        row.change = b.change;
        row.volume = b.volume;
    }
}

void merge_page_rows(BarTable& bars, const QList<PageRow>& rows) {
    BarMerge merge(bars);
    for (const PageRow& row : rows) {
        int target = merge.find(row.date, row.time);
        if (target == 0) {
            // A bar unknown to the table and older than its last date is left out, since append
            // puts bars at the end and would break the date order. Known bars are updated whatever
            // their date.
            if (bars.count > 0 && bars(bars.count, kBarDate) > row.date) continue;
            target = merge.append(row.date, row.time);
        }
        BarTable::Row& bar = bars.row(target);
        bar[kBarDate] = row.date;
        bar[kBarTime] = row.time;
        bar[kBarOpen] = row.open;
        bar[kBarHigh] = row.high;
        bar[kBarLow] = row.low;
        bar[kBarClose] = row.close;
        bar[kBarChange] = row.change;
        bar[kBarVolume] = row.volume;
    }
}

Result<PageParse> parse_bar_page(const QString& page, const BarPageContext& context) {
    Result<QStringList> cells = read_table_cells(page, kBarPageCellCapacity);
    if (!cells) return cells.failure();
    return run_row_steps(*cells, 1, context);
}

Result<PageParse> parse_data_page(const QByteArray& page, const BarPageContext& context) {
    Result<QStringList> cells = read_table_cells(bytes_as_characters(page), kBarPageCellCapacity);
    if (!cells) return cells.failure();
    // The bars begin at the first six-character cell, taken for a date, among the first nine
    // cells. When there is none, that whole group is passed over and reading starts at cell 10.
    int first = 10;
    for (int i = 1; i <= 9 && i <= cells->size(); ++i) {
        if (cells->at(i - 1).size() == 6) {
            first = i;
            break;
        }
    }
    return run_row_steps(*cells, first, context);
}

QString bar_page_address(const QString& base, const QString& page, const QString& dte, const QString& tme,
                         const QString& product_symbol) {
    return page_address(base + page, {{QStringLiteral("dte"), dte},
                                      {QStringLiteral("tme"), tme},
                                      {QStringLiteral("prod"), product_symbol}});
}

Result<PageParse> download_bar_page(ServerPageClient& client, const QString& address, const BarPageContext& context) {
    Result<QByteArray> reply = client.get(address);
    if (!reply) return reply.failure();
    Result<QString> text = context.code_page.decode(*reply);
    if (!text) return text.failure();
    // The limit applies to decoded characters, not to the bytes received.
    if (text->size() > kBarPageCharacterLimit) {
        return fail(QStringLiteral("網頁回應超過 %1 字元").arg(kBarPageCharacterLimit));
    }
    return parse_bar_page(*text, context);
}

Result<PageParse> download_history_page(ServerPageClient& client, const QString& address, int kind,
                                        const BarPageContext& context) {
    // An unsupported kind is refused before any request goes out.
    if (kind != kDataPageKind) return fail(QStringLiteral("不支援的下載種類：%1").arg(kind));
    Result<QByteArray> reply = client.get(address);
    if (!reply) return reply.failure();
    // The bytes are parsed without decoding; on this path the context's code page serves only the
    // backup file.
    return parse_data_page(*reply, context);
}

}  // namespace kavo
