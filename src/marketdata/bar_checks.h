#pragma once
// The checks that every reply of bars passes before it touches the stored bars: its cells form
// whole bars, and each bar's prices are in order. A reply that fails one is refused as a whole,
// since a shifted or damaged group would otherwise be merged as a bar nobody traded.

#include <QString>
#include <QStringList>
#include <optional>

namespace kavo {

// What a bar's prices break, as the end of a message ("最高價 103 低於開盤價 104"): the high
// must be at or above open and close, the low at or below them. Nothing for a sound bar.
std::optional<QString> price_order_fault(float open, float high, float low, float close);

// The number of the page's own cells in a list of read_table_cells: the reader's last one, the
// text after the last cell, counts only when it holds text (a last cell left open).
int page_cell_count(const QStringList& cells);

// Cells `from` to `end` (counting from 1) are left after the page's last whole group: true when
// they cut a bar off, that is when one of them holds text and the page holds bars (`bars_read`,
// or a date cell among cells `first` to `end`). Empty cells and the text of a page without bars
// (an error page) cut nothing.
bool cuts_a_bar(const QStringList& cells, int first, int from, int end, bool bars_read);

}  // namespace kavo
