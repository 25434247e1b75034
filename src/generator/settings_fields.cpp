/*
 * Writes condition rows into a settings file's item list and reads them back, checking every count
 * and row on the way in. append_rows and read_rows are mirror images: row count, then token line
 * and text for each row. append_rows puts a "1" item before each line, while read_rows takes lines
 * that no longer carry it.
 */
#include "generator/settings_fields.h"

#include "common/basic_number.h"

#include <cmath>

namespace kavo::settings_file {

QString refused_text(const QString& text) {
    return QStringLiteral("「%1」含有 | ~ ～ 或 \" 字元，無法存檔!!").arg(text);
}

std::optional<QString> rows_refusal(const QList<ConditionRow>& rows, std::optional<QString> (*refusal)(const QString&)) {
    for (const ConditionRow& row : rows) {
        // The token line's "|" separates its tokens; each token and the text stand alone.
        for (const QString& token : row_tokens(row)) {
            // The predicate's own message is dropped; only whether it returned one matters, and
            // the user sees refused_text naming the offending text.
            if (refusal(token)) return refused_text(token);
        }
        if (refusal(row.text)) return refused_text(row.text);
    }
    return std::nullopt;
}

QString damaged(const QString& what) { return QStringLiteral("設定檔格式錯誤：") + what; }

std::optional<double> whole_number(const QString& text) {
    const std::optional<double> value = read_number(text);
    // A NaN never equals its own floor, so it is refused together with fractions such as 1.5.
    if (!value || std::floor(*value) != *value) return std::nullopt;
    return value;
}

std::optional<bool> check_state(const QString& text) {
    const std::optional<double> value = whole_number(text);
    // An empty optional equals neither number, so unreadable text falls through to nullopt.
    if (value == 0.0) return false;
    if (value == 1.0) return true;
    return std::nullopt;
}

void append_text_line(QStringList& items, const QString& line) { items << QStringLiteral("1") << line; }

// Two rows give ten items: two for the count and four for each row.
void append_rows(QStringList& items, const QList<ConditionRow>& rows) {
    append_text_line(items, QString::number(rows.size()));
    for (const ConditionRow& row : rows) {
        append_text_line(items, row.line);
        append_text_line(items, row.text);
    }
}

Result<QList<ConditionRow>> read_rows(const QList<TokenLine>& lines, qsizetype& next, const QString& grid_name,
                                      GridKind kind, bool paired) {
    if (next >= lines.size()) return fail(damaged(grid_name + QStringLiteral("沒有列數")));
    const QString& count_text = lines[next];
    const std::optional<double> count = whole_number(count_text);
    if (!count || *count < 0) return fail(damaged(grid_name + QStringLiteral("的列數「%1」不是數字").arg(count_text)));
    // Checking the capacity before the cast keeps a huge count from overflowing int.
    if (*count > grid_capacity(kind)) return fail(damaged(grid_name + QStringLiteral("超過 %1 列").arg(grid_capacity(kind))));
    const int n = int(*count);
    ++next;
    if (next + 2 * qsizetype(n) > lines.size()) return fail(damaged(grid_name + QStringLiteral("的條件列不完整")));

    QList<ConditionRow> rows;
    rows.reserve(n);
    for (int r = 1; r <= n; ++r, next += 2) {
        ConditionRow row{lines[next], lines[next + 1]};
        const QString where = grid_name + QStringLiteral("第 %1 列").arg(r);
        for (QChar c : row.text) {
            if (c == u'|' || c == u'~' || c == u'～' || c == u'"')
                return fail(damaged(where + QStringLiteral("的文字含有 | ~ ～ 或 \" 字元")));
        }
        // 199 separators make 200 tokens and pass; one more is refused.
        if (row.line.count(u'|') + 1 > kMaxRowTokens) {
            return fail(damaged(where + QStringLiteral("超過 %1 個元素").arg(kMaxRowTokens)));
        }
        if (paired && !row_pairs(row)) return fail(damaged(where + QStringLiteral("的元素與文字數目不符")));
        rows.append(std::move(row));
    }
    return rows;
}

}  // namespace kavo::settings_file
