#pragma once
// A server page's reply as the windows that talk to the vendor's pages read it: its table cells,
// or none when the request failed.

#include "common/code_page.h"
#include "marketdata/server_page.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace kavo {

// Cells held of a page's reply unless a page says otherwise.
inline constexpr int kPageCellCapacity = 2000;

// What a request brought: the reply's cells (read_table_cells: the text after the last cell is
// one further cell), none when it failed. More cells than the capacity are refused as TooMany.
struct PageCells {
    enum class Outcome : uint8_t { Cells, Failed, TooMany };
    Outcome outcome = Outcome::Failed;
    QStringList cells;

    int count() const { return int(cells.size()); }
    // Cell n counted from 1; empty past the end.
    QString cell(int n) const { return n >= 1 && n <= cells.size() ? cells[n - 1] : QString(); }
};

PageCells request_page_cells(ServerPageClient& client, const CodePage& code_page, const QString& address,
                             int capacity = kPageCellCapacity);
// The cells of a reply that came: one that does not decode brings none, as a failed request.
PageCells page_cells_of_reply(const QByteArray& reply, const CodePage& code_page, int capacity = kPageCellCapacity);

// base + page + "?" + the keys, each value percent-encoded, without NoCache and dmp.
QString plain_page_address(const QString& page_url, const QList<QueryKey>& keys);

}  // namespace kavo
