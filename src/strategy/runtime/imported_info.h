#pragma once
// The items that a running strategy imports from other programs over DDE (fn::Imported): the
// text box of the import panel each item is linked to, the items' values by display bar, and
// their history files, one per item and bar period, from which the next run takes them back.
// Only the main window has one; a back-test imports nothing.

#include "common/code_page.h"
#include "common/result.h"
#include "marketdata/bar_table.h"
#include "platform/virtual_drive.h"

#include <QString>
#include <array>
#include <vector>

namespace kavo {

inline constexpr int kImportBoxCount = 34;
// Every display bar can carry an imported value: a five-minute chart holds up to 16000 bars,
// and its newest bars are the ones a live run reads.
inline constexpr int kImportLastRow = kBarCapacity;
inline constexpr int kImportBoxesPerColumn = 17;

// The import panel P_dde as the table drives it: text boxes T_imp(0..33), each with its label
// L_imp, under the title Label25.
class ImportBoxes {
public:
    virtual ~ImportBoxes() = default;
    virtual void set_caption(int box, const QString& caption) = 0;
    virtual void set_text(int box, const QString& text) = 0;
    // The box's current text, which an open link keeps equal to the item's.
    virtual QString text(int box) const = 0;
    // Link mode none: the conversation ends.
    virtual void unlink(int box) = 0;
    virtual void set_link(int box, const QString& topic, const QString& item) = 0;
    // Automatic link mode: fails when the publishing program does not answer.
    virtual Status link_automatic(int box) = 0;
    // In twips.
    virtual void set_panel_size(int width, int title_width, int height) = 0;
    virtual void show_panel(bool shown) = 0;
};

struct ImportLink {
    QString topic;  // "application|topic"
    QString item;
    QString key;    // the letters and digits of both, naming the history file
};

struct ImportFallback {
    QString topic;
    QString item;
    bool loaded = false;
};

// The letters A to Z, a to z and digits of the topic, then those of the item.
QString import_link_key(const QString& topic, const QString& item);
// The number a box's text stands for: its digits, points and minus signs in their order, "0"
// when none; fails when what is kept is still no number.
Result<float> import_box_number(const QString& text);

class ImportedInfoTable {
public:
    // The chart's display bars and bar period, which the owner keeps current.
    ImportedInfoTable(const BarTable& display_bars, const int16_t& period_index, ImportBoxes& boxes,
                      DriveMapper drives, CodePage code_page, QString base_folder);

    // The item's value n bars before run_bar; the first use of an item registers it. 0 for a row
    // outside the table and whatever the registration could not do.
    float imported_info_value(int n, const QString& topic, const QString& item, const QString& caption, int run_bar);
    void register_import_link(const QString& caption, const QString& topic, const QString& item);
    // Every registered box back to link mode none; the table stays.
    void reset_import_links();

    // A strategy starts: no item is registered, the boxes show nothing; the values stay.
    void reset_for_start();
    // A strategy stops: the links are cut, the panel goes, and every registered item's values go
    // to its history file. Every file is tried; the first failure is told.
    Status stop();
    // The live bar update: every registered box's number at a display-bar row (none beyond the
    // table).
    // A box whose text is no number ends the capture there.
    Status capture_row(int row);

    // `<base_folder>\<key>5<period index>.dat` at the chart's period now.
    QString history_file(const QString& key) const;
    // The link's values from the first non-zero bar to the newest, date, time and value each.
    Status save_history(int link) const;

    int link_count() const { return link_count_; }
    int fallback_count() const { return fallback_count_; }
    const ImportLink& link(int k) const { return links_[size_t(k - 1)]; }          // 1 to link_count
    const ImportFallback& fallback(int j) const { return fallbacks_[size_t(j - 1)]; }  // 1 to fallback_count
    // Column c (0 to 33) at row r (0 to kImportLastRow).
    float value(int column, int row) const { return values_.empty() ? 0.0f : values_[index(column, row)]; }
    float fallback_value(int column, int row) const {
        return fallback_values_.empty() ? 0.0f : fallback_values_[index(column, row)];
    }
    void set_value(int column, int row, float v) { made(values_)[index(column, row)] = v; }
    // The oldest k display bars left the chart: every column's rows follow the bars.
    void drop_oldest_rows(int k);

private:
    static size_t index(int column, int row) { return size_t(column) * (kImportLastRow + 1) + size_t(row); }
    // The table, made with every value 0 the first time one is kept.
    static std::vector<float>& made(std::vector<float>& table);
    int find_link(const QString& topic, const QString& item) const;
    int find_fallback(const QString& topic, const QString& item) const;
    void append_fallback(const QString& topic, const QString& item);
    // The history file's records into one column; a missing file loads nothing.
    Status load_history(const QString& key, std::vector<float>& table, int column);
    void size_panel();

    const BarTable& bars_;
    const int16_t& period_index_;
    ImportBoxes& boxes_;
    DriveMapper drives_;
    CodePage code_page_;
    QString base_folder_;
    std::array<ImportLink, kImportBoxCount> links_;
    int link_count_ = 0;
    std::array<ImportFallback, kImportBoxCount> fallbacks_;
    int fallback_count_ = 0;
    // Column 34 is never used, as the panel has 34 boxes. Each table is made when a value is first
    // kept in it: most programs import nothing, and a start need not clear megabytes. Until then
    // every value reads 0.
    std::vector<float> values_;
    std::vector<float> fallback_values_;
};

}  // namespace kavo
