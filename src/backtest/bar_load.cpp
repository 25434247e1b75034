/*
 * Fills the period table and the five-minute table from a product's history, reading newest first
 * so that the load can stop once enough warm-up is in. Rows go into the slots from the capacity
 * downwards, and for the longer periods they are also gathered into a group that becomes one bar
 * when its opening row turns up. At the end move_down shifts the filled slots to 1 and up, which
 * leaves them oldest first. The arguments are checked before the tables are touched.
 */
#include "backtest/bar_load.h"

#include "common/basic_number.h"
#include "common/roc_date.h"
#include "marketdata/products.h"

#include <optional>

namespace kavo {

namespace {

// `time_text` points into the caller's RowTexts, so a Row is to be used before the next read_row
// with the same buffers.
struct Row {
    BarTable::Row values{};
    QStringView time_text;  // in the reader's buffer
};

// The date's and time's texts of a row, read without strings of their own.
struct RowTexts {
    db::Statement::TextBuffer date, time;
};

Result<Row> read_row(const QString& table, db::Statement& st, RowTexts& texts) {
    Row row;
    row.time_text = st.text_view(1, texts.time);
    const std::optional<int> date = roc_date_from_text(st.text_view(0, texts.date));
    const std::optional<double> time = read_number(row.time_text);
    if (!date || !time) {
        return fail(QStringLiteral("%1 資料錯誤：日期 \"%2\" 時間 \"%3\"").arg(table, st.text(0), row.time_text.toString()));
    }
    row.values[kBarDate] = to_single(*date);
    row.values[kBarTime] = to_single(*time);
    const BarColumn columns[] = {kBarOpen, kBarHigh, kBarLow, kBarClose, kBarChange, kBarVolume};
    // `columns` must keep the order of the SELECT, whose prices start at index 2 after date and
    // time. The message counts columns from one, hence 3 + c.
    for (int c = 0; c < 6; ++c) {
        const std::optional<double> value = st.number(2 + c);
        if (!value) {
            return fail(QStringLiteral("%1 資料錯誤：%2 %3 第 %4 欄不是數字").arg(table, st.text(0), row.time_text.toString()).arg(3 + c));
        }
        row.values[columns[c]] = to_single(*value);
    }
    return row;
}

bool is_period_start(const QStringList& starts, QStringView time_text) {
    for (int r = 0; r < starts.size() && r < kPeriodStartRows; ++r) {
        if (starts[r] == QLatin1String("0000")) break;
        // The times are compared as text, so "850" would not match an entry "0850".
        if (starts[r] == time_text) return true;
    }
    return false;
}

// Moves the bars at lowest..capacity down to 1.. and returns their count. A table filled to
// slot 1 keeps its loaded changes; otherwise each change but the first becomes the close minus
// the close before, and the first keeps the change it was loaded with.
int16_t move_down(BarTable& table, int lowest, int capacity) {
    if (lowest == 1) return int16_t(capacity);
    const int count = capacity + 1 - lowest;
    // Copying upwards from slot 1 overwrites only rows already moved. With lowest 48 and capacity
    // 50, rows 48, 49 and 50 become 1, 2 and 3; when nothing was read, lowest is capacity + 1 and
    // the count is 0.
    for (int k = 1; k <= count; ++k) table.row(k) = table.row(lowest + k - 1);
    for (int k = 2; k <= count; ++k) {
        table(k, kBarChange) = to_single(double(table(k, kBarClose)) - double(table(k - 1, kBarClose)));
    }
    return int16_t(count);
}

// A period bar in the making. As rows come newest first, date, time and close are those of the
// first row put in, while high, low and volume grow with each further one. The volume is summed in
// double and rounded to single once, when the bar is written.
struct Group {
    bool open = false;
    float date = 0, high = 0, low = 0, close = 0, time = 0;
    double volume = 0;
};

}  // namespace

Result<BacktestLoadReport> load_backtest_bars(db::Database& settings, const BacktestLoadInput& input,
                                              BacktestBars& out) {
    const std::optional<QString> table = history_table_of(input.product.trimmed());
    if (!table) return fail(QStringLiteral("沒有 %1 的歷史資料表").arg(input.product), ErrorKind::InvalidArgument);
    const bool folded = input.period >= 3 && input.period <= 11;
    if (input.period != kBacktestFiveMinutes && !folded) {
        return fail(QStringLiteral("回測不支援這個K線週期"), ErrorKind::InvalidArgument);
    }
    if (input.capacity < 1 || input.capacity > kBacktestCapacity) {
        return fail(QStringLiteral("回測K線容量不對"), ErrorKind::InvalidArgument);
    }
    const std::optional<int> first = roc_date_from_text(input.first_date);
    const std::optional<int> last = roc_date_from_text(input.last_date);
    const std::optional<QString> end_key = last ? roc_date_text(*last) : std::nullopt;
    if (!first || !end_key) {
        return fail(QStringLiteral("回測日期不對：%1 ~ %2").arg(input.first_date, input.last_date),
                    ErrorKind::InvalidArgument);
    }

    // A failure part-way leaves no counts to run on.
    out.bars.count = 0;
    out.base_bars.count = 0;
    out.base_is_bars = false;
    // A table name cannot be a bound parameter, so it is quoted into the statement; the date is
    // bound.
    Result<QString> quoted = db::quoted_identifier(*table);
    if (!quoted) return quoted.failure();
    Result<db::Statement> st = settings.prepare(
        QStringLiteral("SELECT stk_date, stk_hhmm, stk_o, stk_h, stk_l, stk_c, stk_diff, stk_qty FROM %1 "
                       "WHERE stk_date <= ? ORDER BY stk_date DESC, stk_hhmm DESC")
            .arg(*quoted));
    if (!st) return st.failure();
    st->bind(1, *end_key);

    const int capacity = input.capacity;
    const QStringList& starts = input.period_starts[folded ? input.period : 0];
    // Both indexes name the next free slot, so the lowest filled one is a step above, and 0 means
    // the table is full.
    int i = capacity;  // the period table; for five minutes both
    int j = capacity;  // the five-minute table of a folded program
    int warmup = kBacktestWarmupBars;
    Group group;
    BacktestLoadReport report;
    RowTexts texts;
    for (;;) {
        Result<bool> more = st->step();
        if (!more) return more.failure();
        if (!*more) break;
        Result<Row> row = read_row(*table, *st, texts);
        if (!row) return row.failure();
        const BarTable::Row& v = row->values;

        if (!folded) {
            out.bars.row(i) = v;
            out.base_bars.row(i) = v;
            --i;
            if (i == 0) {
                report.base_full = true;
                break;
            }
            // Only bars dated before the first date use up the warm-up. The row is already stored
            // here, so the 200th warm-up bar is part of the load.
            if (double(*first) > v[kBarDate] && --warmup == 0) break;
            continue;
        }

        out.base_bars.row(j) = v;
        --j;
        if (!group.open) {
            group = {true, v[kBarDate], v[kBarHigh], v[kBarLow], v[kBarClose], v[kBarTime], double(v[kBarVolume])};
        } else {
            if (v[kBarHigh] > group.high) group.high = v[kBarHigh];
            if (v[kBarLow] < group.low) group.low = v[kBarLow];
            group.volume += v[kBarVolume];
        }
        // Reading backwards, the row that opens a period is the last of its group, and it has been
        // added above. With starts 0850 and 0900, rows 0855 and 0850 fold into one bar with the
        // open of 0850 and the close and time of 0855. A group still open when the loop ends
        // writes no bar, though its rows stay in the five-minute table.
        if (is_period_start(starts, row->time_text)) {
            BarTable::Row& bar = out.bars.row(i);
            bar[kBarDate] = group.date;
            bar[kBarOpen] = v[kBarOpen];
            bar[kBarHigh] = group.high;
            bar[kBarLow] = group.low;
            bar[kBarClose] = group.close;
            // The opening row's close less its change is the close before the period. With a group
            // close of 7520 and an opening row closing at 7510, up 5, that is 7505 and the change
            // 15. move_down keeps this figure for the oldest bar, or for every bar when slot 1 was
            // filled.
            bar[kBarChange] = to_single(double(group.close) - (double(v[kBarClose]) - double(v[kBarChange])));
            bar[kBarTime] = group.time;
            bar[kBarVolume] = to_single(group.volume);
            group.open = false;
            --i;
            if (i == 0) break;
            if (double(*first) > group.date && --warmup == 0) break;
        }
        if (j == 0) {
            report.base_full = true;
            break;
        }
    }

    out.bars.count = move_down(out.bars, i + 1, capacity);
    // A five-minute load moves only `i`, so its base table takes its lowest slot from there and
    // both tables end up with equal rows and counts.
    out.base_bars.count = folded ? move_down(out.base_bars, j + 1, capacity) : move_down(out.base_bars, i + 1, capacity);
    out.base_is_bars = !folded;
    return report;
}

}  // namespace kavo
