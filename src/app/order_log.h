#pragma once
// The order lines of the real-time information area: each gets the time of day in front, goes to
// the order list and, when the user ticked "儲存下單資訊", to the instance's file of the day.

#include "common/code_page.h"
#include "common/result.h"
#include "platform/virtual_drive.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace kavo {

// "hh:mm:ss " (24-hour clock) and the line.
QString stamp_order_line(const QTime& time, const QString& line);

// The order list's top row once it holds `count` entries: from 19 entries on the newest 17 show
// from the top; -1 leaves the list where it is.
int order_list_top_index(int count);

// The ROC year with all its digits, then month and day with two each: 2024-03-14 gives "1130314".
QString order_log_day(const QDate& date);

// <base_folder>\OrderInfo<instance_no>_<day>.txt
QString order_log_file(const QString& base_folder, const QString& instance_no, const QDate& date);

// Appends the line as one quoted text line (the form a Write # statement gives) to the file,
// created when absent, in the code page. Refused, with the file untouched, when the line holds a
// double quote or a line break (it would not read back as one value) or a character the code page
// cannot hold.
Status append_quoted_line(const DriveMapper& drives, const QString& windows_path, const QString& line,
                          const CodePage& code_page);

}  // namespace kavo
