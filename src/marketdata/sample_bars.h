#pragma once
// Sample five-minute bars for a new installation: a price walk over TX's day session
// (bars ending 08:50 to 13:45, weekdays), reproducible from its seed.

#include "marketdata/bar_table.h"

#include <QDate>
#include <QList>
#include <cstdint>

namespace kavo {

struct SampleBar {
    int date;        // ROC yyymmdd
    int time;        // hhmm, end of the bar
    float open, high, low, close;
    float change;    // close against the previous day's last close
    float volume;
};

// Bars of one sample day, ending 08:50 to 13:45.
inline constexpr int kSampleBarsPerDay = 60;
// The demo installation's bars: whole days well below kBarCapacity, so that sixteen days of live
// bars (some two and a half hours of the demo quote server) come in before the oldest give way.
inline constexpr int kDemoBarCount = 250 * kSampleBarsPerDay;

struct SampleBarPlan {
    int count = kDemoBarCount;  // at least this many bars, in whole days
    QDate last_day;            // the bars end on this day's close (moved back to a weekday)
    uint32_t seed = 20260315;
    float first_price = 17000;
};

QList<SampleBar> generate_sample_bars(const SampleBarPlan& plan);

// The newest bars that fit, as rows 1.. of a bar table.
void copy_to_bar_table(const QList<SampleBar>& bars, BarTable& table);

}  // namespace kavo
