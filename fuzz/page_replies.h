#pragma once
// What the targets of server replies share: an input cut into the replies of one exchange, each
// read into cells as a request reads its reply, and a notifier that only counts its boxes.

#include "fuzz_support.h"

#include "common/code_page.h"
#include "common/notifier.h"
#include "marketdata/page_cells.h"

#include <QList>

namespace kavo_fuzz {

// The input cut at its first count - 1 NUL bytes into `count` replies; missing ones are empty.
inline QList<QByteArray> replies(const uint8_t* data, size_t size, int count) {
    const QByteArray all = bytes(data, size);
    QList<QByteArray> parts;
    qsizetype from = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype nul = i + 1 < count && from <= all.size() ? all.indexOf('\0', from) : -1;
        const qsizetype end = nul < 0 ? all.size() : nul;
        parts.append(from <= all.size() ? all.mid(from, end - from) : QByteArray());
        from = end + 1;
    }
    return parts;
}

inline kavo::PageCells cells_of(const QByteArray& reply, int capacity) {
    static const kavo::CodePage big5 = kavo::CodePage::big5();
    const kavo::PageCells cells = kavo::page_cells_of_reply(reply, big5, capacity);
    KAVO_FUZZ_REQUIRE(cells.outcome != kavo::PageCells::Outcome::Cells ||
                      (!cells.cells.isEmpty() && cells.count() <= capacity));
    return cells;
}

struct CountingNotifier : kavo::Notifier {
    void message(const QString&, const QString&) override { ++boxes; }
    int boxes = 0;
};

}  // namespace kavo_fuzz
