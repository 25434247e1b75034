#pragma once
// The day as the message and report pages key it.

#include <QDate>
#include <QString>

namespace kavo {

// Eight digits yyyymmdd of the Western calendar.
QString gregorian_day_key(const QDate& day);

}  // namespace kavo
