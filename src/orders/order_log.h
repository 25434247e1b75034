#pragma once
// The order lines of the real-time information area: each gets the time of day in front, goes to
// the order list and, when the user ticked "儲存下單資訊", to the instance's file of the day.

#include <QDate>
#include <QString>
#include <QTime>

namespace kavo {

// "hh:mm:ss " (24-hour clock) and the line.
QString stamp_order_line(const QTime& time, const QString& line);

// The order list's top row once it holds `count` entries: from 19 entries on the newest 17 show
// from the top; -1 leaves the list where it is.
int order_list_top_index(int count);

// <base_folder>\OrderInfo<instance_no>_<day>.txt
QString order_log_file(const QString& base_folder, const QString& instance_no, const QDate& date);

}  // namespace kavo
