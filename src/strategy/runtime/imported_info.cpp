/*
 * Links imported items to panel boxes and keeps their numbers in one column per item and one row
 * per display bar. The first request for an item registers it: it gets the next box and its saved
 * history, or goes to a fallback list with a value table of its own. While the strategy runs,
 * capture_row copies the box texts into the linked columns, and imported_info_value reads them
 * back. stop cuts the links and writes the columns to history files, which needs the link list
 * that reset_for_start empties.
 */
#include "strategy/runtime/imported_info.h"

#include "common/basic_number.h"
#include "common/text_file.h"

#include <algorithm>

namespace kavo {

namespace {

constexpr int kColumns = kImportBoxCount + 1;

bool key_character(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool row_in_table(int row) { return row >= 0 && row <= kImportLastRow; }

}  // namespace

// With topic "App|Feed" and item "TX-1" the key is "AppFeedTX1"; dropping all but ASCII letters
// and digits lets it serve as part of a file name.
QString import_link_key(const QString& topic, const QString& item) {
    QString key;
    for (const QString* text : {&topic, &item})
        for (QChar c : *text)
            if (key_character(c)) key += c;
    return key;
}

// Keeping only number characters lets a formatted text through: "1,234.5" is read as 1234.5. A
// text with none of them, an empty one included, gives 0 and no failure.
Result<float> import_box_number(const QString& text) {
    QString kept;
    for (QChar c : text)
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-') kept += c;
    if (kept.isEmpty()) return 0.0f;
    const std::optional<double> number = read_number(kept);
    if (!number) return fail(QStringLiteral("引入資訊 \"%1\" 不是數字").arg(text), ErrorKind::TypeMismatch);
    return to_single(*number);
}

// The bars, the period index and the boxes are held by reference, so they must outlive the table,
// and each use sees their current state.
ImportedInfoTable::ImportedInfoTable(const BarTable& display_bars, const int16_t& period_index, ImportBoxes& boxes,
                                     DriveMapper drives, CodePage code_page, QString base_folder)
    : bars_(display_bars),
      period_index_(period_index),
      boxes_(boxes),
      drives_(std::move(drives)),
      code_page_(std::move(code_page)),
      base_folder_(std::move(base_folder)) {}

// The answer counts from 1, so that 0 can mean not found; the box and the column of link k are k -
// 1.
int ImportedInfoTable::find_link(const QString& topic, const QString& item) const {
    for (int k = 1; k <= link_count_; ++k)
        if (links_[size_t(k - 1)].item == item && links_[size_t(k - 1)].topic == topic) return k;
    return 0;
}

int ImportedInfoTable::find_fallback(const QString& topic, const QString& item) const {
    for (int j = 1; j <= fallback_count_; ++j)
        if (fallbacks_[size_t(j - 1)].item == item && fallbacks_[size_t(j - 1)].topic == topic) return j;
    return 0;
}

void ImportedInfoTable::append_fallback(const QString& topic, const QString& item) {
    if (fallback_count_ >= kImportBoxCount) return;
    ImportFallback& entry = fallbacks_[size_t(fallback_count_++)];
    // A reused entry keeps its mark, as only the start of a strategy clears the marks.
    entry.topic = topic;
    entry.item = item;
}

float ImportedInfoTable::imported_info_value(int n, const QString& topic, const QString& item, const QString& caption,
                                             int run_bar) {
    const int row = run_bar - n;
    int k = find_link(topic, item);
    if (k == 0) {
        // Registration returns nothing, so a grown link count is the sign that the item got a box.
        const int before = link_count_;
        register_import_link(caption, topic, item);
        if (link_count_ > before) k = link_count_;
    }
    // Tested only after registration, so a request for a row outside the table still links the
    // item.
    if (!row_in_table(row)) return 0.0f;
    float value = 0.0f;
    // A linked item's own column replaces the fallback value, even when it holds 0.
    if (const int j = find_fallback(topic, item); j > 0) value = fallback_value(j - 1, row);
    if (k > 0) value = this->value(k - 1, row);
    return value;
}

void ImportedInfoTable::register_import_link(const QString& caption, const QString& topic, const QString& item) {
    const int j = find_fallback(topic, item);
    if (j == 0) {
        const int b = link_count_;
        // An item that gets no box is only listed here; its next request finds the entry and loads
        // the history below.
        if (b >= kImportBoxCount) return append_fallback(topic, item);
        boxes_.set_caption(b, caption);
        boxes_.unlink(b);
        boxes_.set_link(b, topic, item);
        if (!boxes_.link_automatic(b)) return append_fallback(topic, item);
        // Counted only once the link has answered, so a box that failed is tried again for the
        // next new item. The link stays counted if its history then fails to load.
        link_count_ = b + 1;
        links_[size_t(b)] = {topic, item, import_link_key(topic, item)};
        if (!load_history(links_[size_t(b)].key, values_, b)) return append_fallback(topic, item);
        size_panel();
        return;
    }
    ImportFallback& entry = fallbacks_[size_t(j - 1)];
    if (entry.loaded) return;
    if (!load_history(import_link_key(topic, item), fallback_values_, j - 1)) return append_fallback(topic, item);
    // A missing file also counts as loaded, so it is not looked for again until reset_for_start
    // clears the mark.
    entry.loaded = true;
}

void ImportedInfoTable::size_panel() {
    const bool two_columns = link_count_ > kImportBoxesPerColumn - 1;
    // Both columns are as tall as the first, which holds 17 boxes once the second is used.
    const int rows = std::min(link_count_, kImportBoxesPerColumn);
    // Three links give a height of 1350 and the narrow width; twenty give 17 rows, so 5550, and
    // the wide one.
    boxes_.set_panel_size(two_columns ? 4395 : 2300, two_columns ? 4275 : 2200, 300 * rows + 450);
    boxes_.show_panel(link_count_ > 0);
}

void ImportedInfoTable::reset_import_links() {
    for (int k = 1; k <= link_count_; ++k) boxes_.unlink(k - 1);
}

void ImportedInfoTable::reset_for_start() {
    link_count_ = 0;
    fallback_count_ = 0;
    for (ImportFallback& entry : fallbacks_) entry.loaded = false;
    for (int b = 0; b < kImportBoxCount; ++b) {
        boxes_.set_caption(b, QString());
        boxes_.set_text(b, QStringLiteral("0"));
    }
}

Status ImportedInfoTable::stop() {
    reset_import_links();
    boxes_.show_panel(false);
    Status first;
    for (int k = 1; k <= link_count_; ++k) {
        Status saved = save_history(k);
        // The status starts as success and turns false with the first failure, so later ones do
        // not replace it.
        if (!saved && first) first = saved;
    }
    return first;
}

Status ImportedInfoTable::capture_row(int row) {
    for (int k = 1; k <= link_count_; ++k) {
        const Result<float> number = import_box_number(boxes_.text(k - 1));
        if (!number) return number.failure();
        // A row outside the table stores nothing, but the boxes' texts are still checked.
        if (row_in_table(row)) set_value(k - 1, row, *number);
    }
    return {};
}

QString ImportedInfoTable::history_file(const QString& key) const {
    // Key "ABC" at period index 3 gives "ABC53.dat". The index is read at each call, so a save
    // after a period change goes to the new period's file.
    return base_folder_ + u'\\' + key + u'5' + QString::number(period_index_) + QStringLiteral(".dat");
}

std::vector<float>& ImportedInfoTable::made(std::vector<float>& table) {
    if (table.empty()) table.assign(size_t(kColumns) * (kImportLastRow + 1), 0.0f);
    return table;
}

Status ImportedInfoTable::load_history(const QString& key, std::vector<float>& table, int column) {
    const Result<QString> path = drives_.host_path(history_file(key));
    if (!path) return path.failure();
    if (!file_exists(*path)) return {};
    const Result<QStringList> items = read_values(*path, code_page_);
    if (!items) return items.failure();
    const BarTable& bars = bars_;
    int start = 1;
    // Values come in threes: date, time and value. One or two left over at the end are ignored.
    for (qsizetype i = 0; i + 2 < items->size(); i += 3) {
        float record[3];
        for (int f = 0; f < 3; ++f) {
            const std::optional<double> number = read_number((*items)[i + f]);
            if (!number)
                return fail(QStringLiteral("%1: 第 %2 行不是數字").arg(history_file(key)).arg(i + f + 1), ErrorKind::TypeMismatch);
            record[f] = to_single(*number);
        }
        for (int b = start; b <= bars.count; ++b) {
            if (bars(b, kBarDate) != record[0] || bars(b, kBarTime) != record[1]) continue;
            if (b <= kImportLastRow) made(table)[index(column, b)] = record[2];
            // The next search starts at this bar, so records must be in bar order: one for an
            // earlier bar finds no match and is skipped. A second record for the same bar replaces
            // the first.
            start = b;
            break;
        }
    }
    return {};
}

Status ImportedInfoTable::save_history(int link) const {
    const BarTable& bars = bars_;
    const int column = link - 1;
    // Bars above the table's last row hold no value, so the file ends there.
    const int last = std::min<int>(bars.count, kImportLastRow);
    // Only leading zeros are skipped: for values 0, 0, 7, 0, 8 the file starts at bar 3 and keeps
    // the later 0. If all are 0, an empty list is written.
    int first = 1;
    while (first <= last && value(column, first) == 0.0f) ++first;
    QList<FileValue> values;
    for (int b = first; b <= last; ++b)
        for (float v : {bars(b, kBarDate), bars(b, kBarTime), value(column, b)}) values.append(FileValue::number(single_text(v)));
    const Result<QString> path = drives_.host_path(history_file(links_[size_t(column)].key));
    if (!path) return path.failure();
    return write_values(*path, values, code_page_);
}

void ImportedInfoTable::drop_oldest_rows(int k) {
    const auto column = std::ptrdiff_t(kImportLastRow + 1);
    for (std::vector<float>* table : {&values_, &fallback_values_}) {
        // Each column is shifted on its own, so no row moves into its neighbour's; a table not yet
        // made is passed over.
        for (auto at = table->begin(); table->end() - at >= column; at += column) drop_oldest_bars(at, at + column, k, 0.0f);
    }
}

}  // namespace kavo
