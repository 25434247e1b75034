// The one reader of server pages' table cells, on a reply taken byte by byte (as the data and
// history pages are) and on UTF-8 text, with the bar pages' capacity and a small one; and
// cells the fuzzer chose, written as a page, read back as they were.

#include "fuzz_support.h"

#include "marketdata/table_cells.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = kavo_fuzz::bytes(data, size);
    const kavo::Result<QStringList> cells = kavo::read_table_cells(kavo::bytes_as_characters(input), kavo::kBarPageCellCapacity);
    // A page always gives at least the cell after the last one.
    if (cells) KAVO_FUZZ_REQUIRE(!cells->isEmpty());
    const QString text = QString::fromUtf8(input);
    const kavo::Result<QStringList> few = kavo::read_table_cells(text, 16);
    if (few) KAVO_FUZZ_REQUIRE(!few->isEmpty() && few->size() <= 16);

    // Texts cut at "|", without tags or line breaks, written as cells of a table, read back as
    // they are, trimmed of spaces.
    QStringList texts = text.split(u'|');
    QString page = QStringLiteral("<html><table><tr>\r\n");
    for (QString& cell : texts) {
        cell.remove(u'<').remove(u'\r').remove(u'\n');
        page += QStringLiteral("<td align=right>") + cell + QStringLiteral("</td>");
        while (cell.startsWith(u' ')) cell.remove(0, 1);
        while (cell.endsWith(u' ')) cell.chop(1);
    }
    page += QStringLiteral("</tr>\r\n</table></html>");
    const kavo::Result<QStringList> back = kavo::read_table_cells(page, kavo::kBarPageCellCapacity);
    if (texts.size() < kavo::kBarPageCellCapacity) {
        KAVO_FUZZ_REQUIRE(back.ok() && back->mid(0, back->size() - 1) == texts);
    }
    return 0;
}
