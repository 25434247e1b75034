#pragma once
// Day-window rows with their figures named, for the calculators that read the day window.

#include "indicator_window.h"
#include "strategy/eval/calc_frame.h"

#include <QString>
#include <string>
#include <vector>

namespace kavo::testing {

struct DayBar {
    float close = 0;
    float volume = 0;
    float ask = 0;  // outer volume
    float bid = 0;  // inner volume
    float high = 0;
    float low = 0;
    float margin = 0;
    float short_balance = 0;
    float daytrade = 0;
    float foreign_holding = 0;
    float foreign_net = 0;
    float trust_net = 0;
};

// Dates count up by one from this, oldest first, so that a date names its bar.
inline constexpr float kFirstDay = 1130101;

inline LongBar day_row(const DayBar& b, float date) {
    LongBar r{};
    r[calc::kDate] = date;
    r[calc::kHigh] = b.high;
    r[calc::kLow] = b.low;
    r[calc::kClose] = b.close;
    r[calc::kLongVolume] = b.volume;
    r[calc::kDayForeignNet] = b.foreign_net;
    r[calc::kDayTrustNet] = b.trust_net;
    r[calc::kDayBidVolume] = b.bid;
    r[calc::kDayAskVolume] = b.ask;
    r[calc::kDayMarginBalance] = b.margin;
    r[calc::kDayShortBalance] = b.short_balance;
    r[calc::kDayTradeVolume] = b.daytrade;
    r[calc::kDayForeignHolding] = b.foreign_holding;
    return r;
}

// The day window of t holds the bars, the newest at position 250.
inline void set_days(TestWindows& t, const std::vector<DayBar>& bars) {
    std::vector<LongBar> rows;
    for (size_t i = 0; i < bars.size(); ++i) rows.push_back(day_row(bars[i], kFirstDay + float(i)));
    t.set_long(LongWindow::Day, rows);
}

// The date text of the k-th bar given (0 the oldest), as the range stores keep it.
inline std::string day_text(int k) { return std::to_string(int(kFirstDay) + k); }
inline std::string text(const QString& s) { return s.toStdString(); }

}  // namespace kavo::testing
