/*
 * Pure tests that change nothing: one looks at a single bar's prices, the others at how the cells
 * of a page add up to whole bars.
 */
#include "marketdata/bar_checks.h"

#include "common/basic_number.h"
#include "common/roc_date.h"

#include <algorithm>

namespace kavo {

std::optional<QString> price_order_fault(float open, float high, float low, float close) {
    // Written as "not at or above", so that a NaN breaks the order too.
    auto fault = [](const char16_t* what, float a, const char16_t* than, float b) {
        return QString::fromUtf16(what) + u' ' + single_text(a) + u' ' + QString::fromUtf16(than) + u' ' + single_text(b);
    };
    if (!(high >= open)) return fault(u"最高價", high, u"低於開盤價", open);
    if (!(high >= close)) return fault(u"最高價", high, u"低於收盤價", close);
    if (!(low <= open)) return fault(u"最低價", low, u"高於開盤價", open);
    if (!(low <= close)) return fault(u"最低價", low, u"高於收盤價", close);
    return std::nullopt;
}

int page_cell_count(const QStringList& cells) {
    const int n = int(cells.size());
    return n > 0 && cells.last().isEmpty() ? n - 1 : n;
}

// Cells count from 1, hence the i - 1, and `end` must not exceed the list's size. Leftover text is
// looked for first, because without it nothing can have been cut.
bool cuts_a_bar(const QStringList& cells, int first, int from, int end, bool bars_read) {
    bool text_left = false;
    for (int i = from; i <= end && !text_left; ++i) text_left = !cells[i - 1].isEmpty();
    if (!text_left) return false;
    if (bars_read) return true;
    // No whole bar was read, so a date anywhere shows that the page's very first bar is the
    // incomplete one.
    for (int i = std::max(first, 1); i <= end; ++i) {
        if (roc_date_from_text(cells[i - 1])) return true;
    }
    return false;
}

}  // namespace kavo
