/*
 * Builds a page address, fetches it and turns the reply into table cells. A failed request and a
 * reply that does not decode both come back as Failed with no cells, while a refusal by
 * read_table_cells becomes TooMany.
 */
#include "marketdata/page_cells.h"

#include "marketdata/table_cells.h"

#include <QUrl>

namespace kavo {

QString plain_page_address(const QString& page_url, const QList<QueryKey>& keys) {
    QString address = page_url;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Only the value is percent-encoded; the key goes in as it stands, so it must already be
        // fit for an address.
        address += (i == 0 ? u'?' : u'&') + keys[i].key + u'=' +
                   QString::fromLatin1(QUrl::toPercentEncoding(keys[i].value));
    }
    return address;
}

PageCells request_page_cells(ServerPageClient& client, const CodePage& code_page, const QString& address,
                             int capacity) {
    const Result<QByteArray> reply = client.get(address);
    if (!reply) return {};
    return page_cells_of_reply(*reply, code_page, capacity);
}

PageCells page_cells_of_reply(const QByteArray& reply, const CodePage& code_page, int capacity) {
    PageCells got;
    const Result<QString> text = code_page.decode(reply);
    if (!text) return got;
    Result<QStringList> cells = read_table_cells(*text, capacity);
    if (!cells) {
        got.outcome = PageCells::Outcome::TooMany;
        return got;
    }
    got.outcome = PageCells::Outcome::Cells;
    got.cells = std::move(*cells);
    return got;
}

}  // namespace kavo
