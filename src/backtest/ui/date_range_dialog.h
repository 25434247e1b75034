#pragma once
// The picker of a history range: two dates from calendars, given back as ROC date texts.

#include "marketdata/pickers.h"
#include "widgets/dialog_frame.h"

#include <QDate>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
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

struct HistoryMonthControls {
    QComboBox* Cb1 = nullptr;   // the year
    QComboBox* Cb2 = nullptr;   // the month
    QCheckBox* Chk1 = nullptr;  // the auto-fill
};

// The window HistoryMonthDialog asks in.
class HistoryMonthWindow : public DialogFrame {
    Q_OBJECT
public:
    explicit HistoryMonthWindow(QWidget* parent);
    const HistoryMonthControls& controls() const { return c_; }

private:
    HistoryMonthControls c_;
};

struct CalendarDateControls {
    QCalendarWidget* MV1 = nullptr;
};

// The window pick_calendar_date asks in; `picked` is the clicked day's ROC date text.
class CalendarDateWindow : public DialogFrame {
    Q_OBJECT
public:
    explicit CalendarDateWindow(QWidget* parent);
    const CalendarDateControls& controls() const { return c_; }
    const QString& picked() const { return picked_; }

private:
    CalendarDateControls c_;
    QString picked_;
};

// F_monview, 選擇日期: a month calendar opened on today; a click on a day closes it with that
// day as ROC date text. Closed without a click: empty.
QString pick_calendar_date(QWidget* parent);

}  // namespace kavo
