#pragma once
// The picker of a history range: two dates from calendars, given back as ROC date texts.

#include "marketdata/pickers.h"

#include <QDate>

class QWidget;

namespace kavo {

class DateRangeDialog : public DateRangePicker {
public:
    explicit DateRangeDialog(QWidget* parent) : parent_(parent) {}
    DateRangeChoice pick_date_range() override;

private:
    QWidget* parent_;
};

// F_inp1, 新增歷史資料: a year from 95 to this year and a month, greyed while the auto-fill box is
// ticked (as it is when the picker opens). Cancel and the close box give empty texts.
class HistoryMonthDialog : public HistoryMonthPicker {
public:
    explicit HistoryMonthDialog(QWidget* parent) : parent_(parent) {}
    HistoryMonthChoice pick_history_month() override;

private:
    QWidget* parent_;
};

// F_monview, 選擇日期: a month calendar opened on today; a click on a day closes it with that
// day as ROC date text. Closed without a click: empty.
QString pick_calendar_date(QWidget* parent);

}  // namespace kavo
