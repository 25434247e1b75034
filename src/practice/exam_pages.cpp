/*
 * Joins base and page into a request address, with or without the random keys.
 */
#include "practice/exam_pages.h"

namespace kavo {

QString exam_page_address(const QString& base, const QString& page, const QList<QueryKey>& keys, bool random_keys) {
    return random_keys ? page_address(base + page, keys) : plain_page_address(base + page, keys);
}

}  // namespace kavo
