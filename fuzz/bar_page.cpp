// A bar page (qupon11.asp, qupon13.asp) as a download reads it: the reply in the system code
// page, its cells, the rows of nine cells, the merge into a bar table that already holds bars
// and the seeding of today's slot bars.

#include "fuzz_support.h"
#include "page_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = kavo_fuzz::bytes(data, size);
    const kavo::CodePage big5 = kavo::CodePage::big5();
    const kavo::Result<QString> decoded = big5.decode(input);
    const QString page = decoded ? *decoded : QString::fromUtf8(input);
    if (page.size() > kavo::kBarPageCharacterLimit) return 0;  // the download refuses it before the parse

    kavo_fuzz::PageTables& tables = kavo_fuzz::PageTables::get();
    const kavo::BarPageContext context = tables.fresh_context();
    if (kavo::parse_bar_page(page, context)) tables.check();
    return 0;
}
