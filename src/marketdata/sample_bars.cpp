/*
 * Generates made-up five-minute bars as a random walk over weekdays and copies them into a bar
 * table. One generator feeds every draw, so the same seed, count and valid last day give the same
 * bars with the same standard library; the distributions' algorithms are not fixed by the
 * standard.
 */
#include "marketdata/sample_bars.h"

#include "common/roc_date.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace kavo {

namespace {

// Qt counts Monday as 1 and Sunday as 7; holidays are not considered.
bool weekday(const QDate& d) { return d.dayOfWeek() <= 5; }

// Slot 3 is 545 minutes after midnight, which gives 905.
int bar_end_time(int slot) {  // slot 0 ends 08:50
    const int minutes = 8 * 60 + 50 + 5 * slot;
    return (minutes / 60) * 100 + minutes % 60;
}

// Trading is heavier at the open and the close.
double volume_shape(int slot) {
    // x runs from 0 to 1 over the day: the factor is 3.25 in the first slot, 0.45 at midday and
    // 2.05 in the last.
    const double x = double(slot) / (kSampleBarsPerDay - 1);
    return 0.45 + 1.6 * (x - 0.5) * (x - 0.5) * 4 + (slot == 0 ? 1.2 : 0.0);
}

}  // namespace

QList<SampleBar> generate_sample_bars(const SampleBarPlan& plan) {
    QDate last = plan.last_day.isValid() ? plan.last_day : QDate::currentDate().addDays(-1);
    while (!weekday(last)) last = last.addDays(-1);

    // Rounded up to whole days, so the list can hold more bars than plan.count.
    const int days = (plan.count + kSampleBarsPerDay - 1) / kSampleBarsPerDay;
    QList<QDate> dates;
    for (QDate d = last; dates.size() < days; d = d.addDays(-1)) {
        if (weekday(d)) dates.prepend(d);
    }

    std::mt19937 rng(plan.seed);
    std::normal_distribution<double> step(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    QList<SampleBar> bars;
    bars.reserve(days * kSampleBarsPerDay);
    double price = plan.first_price;
    double drift = 0;
    double previous_day_close = price;
    for (const QDate& date : dates) {
        const int roc = roc_date_number(*roc_from_gregorian(date));
        // Overnight gap and a slowly wandering trend.
        price = std::max(2000.0, price + step(rng) * price * 0.006);
        drift = 0.9 * drift + 0.1 * step(rng) * 1.5;
        double open = std::round(price);
        for (int slot = 0; slot < kSampleBarsPerDay; ++slot) {
            const double volatility = price * 0.0011 * (slot < 3 || slot > kSampleBarsPerDay - 4 ? 1.6 : 1.0);
            double close = std::round(std::max(1000.0, open + drift + step(rng) * volatility));
            // Separate statements fix the order of the draws; swapping them changes the bars of a
            // given seed.
            const double wick_up = std::round(std::abs(step(rng)) * volatility * 0.6);
            const double wick_down = std::round(std::abs(step(rng)) * volatility * 0.6);
            // Wicks are never negative and start from the outer edge of the body, so high and low
            // enclose open and close.
            const double high = std::max(open, close) + wick_up;
            const double low = std::min(open, close) - wick_down;
            const double volume = std::round(2200 * volume_shape(slot) * (0.6 + 0.8 * unit(rng)));
            // The change is measured from the previous day's close, on the first day from
            // plan.first_price, not from the bar before as in merge_remote_rows.
            bars.append({roc, bar_end_time(slot), float(open), float(high), float(low), float(close),
                         float(close - previous_day_close), float(volume)});
            open = close;
            price = close;
        }
        previous_day_close = price;
    }
    return bars;
}

void copy_to_bar_table(const QList<SampleBar>& bars, BarTable& table) {
    const int count = int(std::min<qsizetype>(bars.size(), kBarCapacity));
    // When there are more bars than the table holds, the oldest are left out.
    const qsizetype first = bars.size() - count;
    for (int i = 0; i < count; ++i) {
        const SampleBar& b = bars[first + i];
        auto& row = table.row(i + 1);
        row[kBarDate] = float(b.date);
        row[kBarOpen] = b.open;
        row[kBarHigh] = b.high;
        row[kBarLow] = b.low;
        row[kBarClose] = b.close;
        row[kBarChange] = b.change;
        row[kBarTime] = float(b.time);
        row[kBarVolume] = b.volume;
    }
    table.count = int16_t(count);
}

}  // namespace kavo
