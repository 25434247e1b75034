#pragma once
// The marks a run drew on the main chart, as short text records per bar, so that a later run
// that executes only the newest bars can draw the earlier bars' marks again. A bar holds at most
// 50 records and keeps only those of its latest execution.

#include "common/result.h"
#include "marketdata/bar_table.h"

#include <QString>
#include <vector>

namespace kavo {

inline constexpr int kActionRecordsLast = 50;

// A text field of a record (a shown text, a font name) with its "/" and "%" written as "%2F" and
// "%25", so that the record still splits into its fields; and back.
QString escape_record_text(const QString& text);
QString unescape_record_text(const QString& field);

class ActionLog {
public:
    // As many bars as the bar table holds.
    ActionLog() : records_(size_t(kBarCapacity) + 1) {}

    static bool bar_in_range(int bar) { return bar >= 0 && bar <= kBarCapacity; }
    int count(int bar) const { return int(records_[size_t(bar)].size()); }
    // Record k, 1 to count(bar).
    const QString& record(int bar, int k) const { return records_[size_t(bar)][size_t(k - 1)]; }
    const std::vector<QString>& records(int bar) const { return records_[size_t(bar)]; }
    // Whether the bar already holds exactly this record.
    bool find(int bar, const QString& record) const;
    // Stores the record unless the bar holds it already; a 51st different record fails, as does
    // a bar outside the table.
    Status append(int bar, const QString& record);
    void clear_bar(int bar) { records_[size_t(bar)].clear(); }
    void clear();
    void drop_oldest_bars(int k) { kavo::drop_oldest_bars(records_, k); }

private:
    std::vector<std::vector<QString>> records_;
};

}  // namespace kavo
