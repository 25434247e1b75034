// A product's data page as download_history_page reads it: the bytes taken one by one, the cell
// groups from the first date-like cell, the merge and the seeding of today's slot bars.

#include "fuzz_support.h"
#include "page_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kavo_fuzz::PageTables& tables = kavo_fuzz::PageTables::get();
    const kavo::BarPageContext context = tables.fresh_context();
    if (kavo::parse_data_page(kavo_fuzz::bytes(data, size), context)) tables.check();
    return 0;
}
