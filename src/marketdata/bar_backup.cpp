/*
 * Gathers every row of ts5 into one flat list and calls write_values only after the last row has
 * been read, so a query that fails midway leaves the file as it was.
 */
#include "marketdata/bar_backup.h"

#include "common/basic_number.h"
#include "common/text_file.h"

namespace kavo {

Status write_bar_backup(db::Database& working, const QString& host_path, const CodePage& code_page) {
    Result<db::Statement> st = working.prepare(QStringLiteral(
        "SELECT stk_date, stk_hhmm, stk_o, stk_h, stk_l, stk_c, stk_diff, stk_qty FROM ts5 "
        "ORDER BY stk_date DESC, stk_hhmm DESC"));
    if (!st) return st.failure();
    QList<FileValue> values;
    for (;;) {
        Result<bool> row = st->step();
        if (!row) return row.failure();
        if (!*row) break;
        values << FileValue::text_value(st->text(0)) << FileValue::text_value(st->text(1));
        for (int column = 2; column < 8; ++column) {
            // A column that yields no number is written as 0 instead of ending the backup.
            values << FileValue::number(single_text(to_single(st->number(column).value_or(0))));
        }
    }
    return write_values(host_path, values, code_page);
}

}  // namespace kavo
