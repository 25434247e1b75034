#pragma once
// The modal pickers the bar store and the history download ask, reached through interfaces so
// that logic and tests can answer them.

#include <QString>

namespace kavo {

inline constexpr const char16_t* kDateRangePickerCaption = u"歷史資料查詢";
inline constexpr const char16_t* kHistoryMonthPickerCaption = u"新增歷史資料";
inline constexpr const char16_t* kHistoryAutofillText = u"自動補齊短缺之歷史K線資料";

// F_inp2: two ROC dates as the calendar writes them (year without leading zeros, month and day
// two digits each: 6 or 7 characters); both empty when the user cancelled.
struct DateRangeChoice {
    QString query_date_from;
    QString query_date_to;
};

class DateRangePicker {
public:
    virtual ~DateRangePicker() = default;
    virtual DateRangeChoice pick_date_range() = 0;
};

// F_inp1: the ROC year as plain decimal text ("95", "108"), the month "01" to "12", and the
// auto-fill box (ticked when the picker opens). An empty year or month means cancelled.
struct HistoryMonthChoice {
    QString history_year;
    QString history_month;
    bool history_autofill = true;
};

class HistoryMonthPicker {
public:
    virtual ~HistoryMonthPicker() = default;
    virtual HistoryMonthChoice pick_history_month() = 0;
};

}  // namespace kavo
