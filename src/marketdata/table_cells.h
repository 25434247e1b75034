#pragma once
// The one reader of server pages: the texts of an HTML page's table cells, in page order.
// It follows the server's old pages literally (only "<td" and "<TD" open a cell, one- and
// two-letter tags inside a cell are dropped, CR and LF vanish), so that every page the servers
// send reads exactly as it always has.

#include "common/result.h"

#include <QString>
#include <QStringList>

namespace kavo {

inline constexpr int kBarPageCellCapacity = 40000;

// Cells trimmed of spaces (tabs and character references stay). The list always ends with one
// further cell (normally empty) for the text after the last cell; a page without cells gives one
// empty cell. Fails when the page holds more than `capacity` cells, that last one included.
Result<QStringList> read_table_cells(const QString& page, int capacity);

// A reply taken byte by byte, each byte one character, as the file-based readers take it.
QString bytes_as_characters(const QByteArray& bytes);

}  // namespace kavo
