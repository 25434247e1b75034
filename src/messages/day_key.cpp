/*
 * Formats a day as a key: 15 March 2026 gives "20260315".
 */
#include "messages/day_key.h"

namespace kavo {

QString gregorian_day_key(const QDate& day) { return day.toString(QStringLiteral("yyyyMMdd")); }

}  // namespace kavo
