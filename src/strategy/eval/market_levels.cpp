#include "strategy/eval/market_levels.h"

#include "strategy/eval/calc_frame.h"

#include "common/basic_number.h"

#include <optional>

namespace kavo {

using namespace calc;

namespace {
Error not_yet(const char* name) { return run_error(RunFault::NotAvailable, QString::fromLatin1(name) + QStringLiteral(" has no calculator yet")); }
}  // namespace

Result<float> price_level(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n) {
    return not_yet("price_level");
}

Result<float> volume_level(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n) {
    return not_yet("volume_level");
}

Result<float> daytrade_volume_level(const PeriodWindows& w, IndicatorStores& s, int m, int n) {
    return not_yet("daytrade_volume_level");
}

Result<float> short_term_change(const PeriodWindows& w, int m, int n) {
    return not_yet("short_term_change");
}

Result<float> margin_level(const PeriodWindows& w, IndicatorStores& s, int m, int n) {
    return not_yet("margin_level");
}

Result<float> short_level(const PeriodWindows& w, IndicatorStores& s, int m, int n) {
    return not_yet("short_level");
}

Result<float> foreign_holding_level(const PeriodWindows& w, IndicatorStores& s, int m, int n) {
    return not_yet("foreign_holding_level");
}

Status calc_acc_dist(const PeriodWindows& w, IndicatorStores& s) {
    return not_yet("calc_acc_dist");
}

Result<float> acc_dist_volume(const PeriodWindows& w, int n) {
    return not_yet("acc_dist_volume");
}

Result<float> acc_dist_level(const PeriodWindows& w, IndicatorStores& s, int n) {
    return not_yet("acc_dist_level");
}

Result<float> acc_dist_change(const PeriodWindows& w, IndicatorStores& s, int n) {
    return not_yet("acc_dist_change");
}

Result<float> range_max_acc_dist(const PeriodWindows& w, IndicatorStores& s, int m, int n, int mode) {
    return not_yet("range_max_acc_dist");
}

Result<float> calc_mfi(const PeriodWindows& w, int code, int m, int variant, int n) {
    return not_yet("calc_mfi");
}

Result<float> hist_bar_quote(const PeriodWindows& w, int days_back, int code, float bar_time, int field) {
    return not_yet("hist_bar_quote");
}

Result<float> daily_quote(const BarTable& bars, int run_bar, int days_back, int field) {
    return not_yet("daily_quote");
}

// The running sum is taken to a whole number after every addition.
Result<int32_t> institutional_net_sum(const PeriodWindows& w, bool foreign, int n) {
    const WindowView& day = w.long_window(LongWindow::Day);
    if (day.count() < n) n = day.count();
    const int plane = foreign ? kDayForeignNet : kDayTrustNet;
    int32_t sum = 0;
    for (int p = kNewestPosition + 1 - n; p <= kNewestPosition; ++p) {
        const std::optional<int32_t> whole = to_int32(double(sum) + double(day.at(p, plane)));
        if (!whole) return run_error(RunFault::Overflow, QStringLiteral("institutional sum"));
        sum = *whole;
    }
    return sum;
}

}  // namespace kavo
