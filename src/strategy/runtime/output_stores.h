#pragma once
// What the output statements leave for the window: the Debug rows of every bar and the
// information rows of the main chart and the three panes. Bars grow their lists only when a
// program writes rows, so a program without Debug statements costs no list at all.

#include "marketdata/bar_table.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace kavo {

inline constexpr int kDebugRowsLast = 20;

class DebugRows {
public:
    static bool bar_in_range(int bar) { return bar >= 0 && bar <= kBarCapacity; }
    // Rows 1 to count of the bar, as stored at its latest pass.
    const QStringList& rows(int bar) const {
        static const QStringList none;
        return rows_.empty() ? none : rows_[size_t(bar)];
    }
    int count(int bar) const { return int(rows(bar).size()); }
    // False, storing nothing, once the bar holds its 20 rows.
    bool append(int bar, const QString& row) {
        if (rows_.empty()) rows_.resize(size_t(kBarCapacity) + 1);
        QStringList& list = rows_[size_t(bar)];
        if (list.size() >= kDebugRowsLast) return false;
        list.append(row);
        return true;
    }
    void clear_bar(int bar) {
        if (!rows_.empty()) rows_[size_t(bar)].clear();
    }
    void drop_oldest_bars(int k) { kavo::drop_oldest_bars(rows_, k); }

private:
    std::vector<QStringList> rows_;
};

inline constexpr int kProgramRowSlots = 16;  // area 0 main chart, 1 to 3 panes; 4 rows each
inline constexpr int kProgramRowAreaRows = 4;
inline constexpr int kProgramRowEntriesLast = 1500;

struct ProgramRowEntry {
    QString x;       // horizontal position in its area, twips, as a number in text
    QString text;    // shown after the label and a blank
    QString colour;  // red + 256 green + 65536 blue, in text
};

struct ProgramRowSlot {
    QString label;
    std::vector<ProgramRowEntry> entries;  // 1 to count, one per execution in the run
    int count() const { return int(entries.size()); }
};

class ProgramRowTable {
public:
    static bool slot_in_range(int slot) { return slot >= 0 && slot < kProgramRowSlots; }
    const ProgramRowSlot& slot(int s) const { return slots_[size_t(s)]; }
    // False once the slot holds its 1500 entries; the label is taken either way.
    bool append(int s, const QString& label, ProgramRowEntry entry) {
        ProgramRowSlot& slot = slots_[size_t(s)];
        if (slot.count() >= kProgramRowEntriesLast) return false;
        slot.label = label;
        slot.entries.push_back(std::move(entry));
        return true;
    }
    // The start of every run; labels stay until a statement writes the slot again.
    void reset_counts() {
        for (ProgramRowSlot& slot : slots_) slot.entries.clear();
    }

    // The entry a read-out at `bar` shows, with `last_bar` the run's newest bar: entry
    // count + bar - last_bar; nullptr when the slot has no such entry.
    const ProgramRowEntry* entry_at(int s, int bar, int last_bar) const {
        const ProgramRowSlot& slot = slots_[size_t(s)];
        const long long k = (long long)slot.count() + bar - last_bar;
        if (k < 1 || k > slot.count()) return nullptr;
        return &slot.entries[size_t(k - 1)];
    }
    const ProgramRowEntry* last_entry(int s) const {
        const ProgramRowSlot& slot = slots_[size_t(s)];
        return slot.entries.empty() ? nullptr : &slot.entries.back();
    }

private:
    std::array<ProgramRowSlot, kProgramRowSlots> slots_;
};

}  // namespace kavo
