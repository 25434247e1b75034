// Each indicator calculator evaluated at every bar of 16000 five-minute bars: the window is
// rebuilt as a view for each bar, with a new generation, as the runner does, and the
// calculator runs once on it; the *_twice cases ask the same again at each bar (K, then D).
// The day-window calculators run as often on a day window of 250 days, and the daily quote at
// every row of a bar table of 16000 rows, 60 to a day.

#include "strategy/eval/indicators.h"
#include "strategy/eval/market_levels.h"
#include "strategy/eval/oscillators.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace kavo;

// Measures the calculators by making 16000 calls per iteration on repeatable, computed prices. A
// fixture owns the rows, the windows that point into them and the indicator stores; a template
// builds it once, renews the window or only its generation before each call, and hands the fixture
// to the case's lambda. What the lambda returns is consumed just to keep the call from being
// optimised away, so a call that does not succeed is timed like any other. The daily quote takes
// neither windows nor stores and reads a bar table of its own.
constexpr int kBars = 16000;
constexpr int kBarsPerDay = 60;

// The window points into rows, so rows must not be resized once a view is made, and the cases take
// the fixture by reference: a copy's window would still point at the first one's rows. The stores
// are not told of fixed rows through fix_rows, as the Calculators of indicator_floor.cpp do.
struct Fixture {
    std::vector<std::array<float, kMinutePlanes>> rows;
    PeriodWindows windows;
    IndicatorStores stores;

    Fixture() {
        rows.resize(kBars);
        float close = 100;
        for (int i = 0; i < kBars; ++i) {
            const float before = close;
            // Two sine waves keep the close between 87 and 113 and turn it about every 63 and
            // every 4 bars, so that gains, losses and crosses of the averages all occur.
            close = float(100 + 10 * std::sin(i * 0.05) + 3 * std::sin(i * 0.71));
            auto& r = rows[size_t(i)];
            r[2] = close + 0.5f;
            r[3] = close - 0.5f;
            r[4] = close;
            r[5] = close - before;
            r[7] = float(1000 + i % 97);
            // A running day number, not a calendar date: row 0 gives 1130101, row 60 gives 1130102
            // and the last row 1130367, which a float still holds exactly.
            r[0] = float(1130101 + i / kBarsPerDay);
            // Runs from 900 to 1195 within a day, so each value is unique in its day and comes
            // back exactly 60 rows later, which BM_hist_bar_quote relies on.
            r[6] = float(900 + 5 * (i % kBarsPerDay));
        }
    }
    void at_bar(int i) {
        // The view starts at the newest row and reaches back, so it may not count more rows than
        // there are up to i: 1 at i = 0, then one more per bar up to kNewestPosition.
        const int count = std::min(i + 1, kNewestPosition);
        windows.minute[0] = WindowView(rows[size_t(i)].data(), kMinutePlanes, count);
        // Counts on through all iterations instead of restarting with i, so bar 0 of the second
        // pass has a new number too.
        ++windows.generation;
    }
};

// The rows are made outside the timed loop, but at_bar is inside it, so each time includes
// building the view.
template <class Calc>
void run_all_bars(benchmark::State& state, Calc calc) {
    Fixture f;
    for (auto _ : state) {
        for (int i = 0; i < kBars; ++i) {
            f.at_bar(i);
            benchmark::DoNotOptimize(calc(f));
        }
    }
}

// The window is full from the start and stays on the same rows; run_day_window changes nothing but
// its generation.
struct DayFixture {
    std::vector<std::array<float, kLongPlanes>> rows;
    PeriodWindows windows;
    IndicatorStores stores;

    DayFixture() {
        rows.resize(kNewestPosition);
        for (int i = 0; i < kNewestPosition; ++i) {
            auto& r = rows[size_t(i)];
            const float close = float(100 + 10 * std::sin(i * 0.05) + 3 * std::sin(i * 0.71));
            r[0] = float(1130101 + i);
            r[2] = close + 0.5f;
            r[3] = close - 0.5f;
            r[4] = close;
            r[5] = float(5000 + i % 97);
            // This column and the next repeat after 31 and 37 days, so they drift apart: both are
            // 2030 at i = 30, but 2000 and 2031 at i = 31.
            r[13] = float(2000 + i % 31);
            r[14] = float(2000 + i % 37);
            r[15] = float(30000 + 100 * std::sin(i * 0.1));
            r[17] = float(500 + i % 43);
        }
        windows.long_windows[0] = WindowView::of_rows(rows, kNewestPosition);
    }
};

// As many calls as the minute benchmarks make, each on windows of a new generation.
template <class Calc>
void run_day_window(benchmark::State& state, Calc calc) {
    DayFixture f;
    for (auto _ : state) {
        for (int i = 0; i < kBars; ++i) {
            ++f.windows.generation;
            benchmark::DoNotOptimize(calc(f));
        }
    }
}

// In all the minute cases 4 is the window code and must stand for minute[0], the one window at_bar
// fills.
void BM_ma(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_ma(f.windows, 4, 0, 20).ok(); }); }
void BM_avg_volume(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_avg_volume(f.windows, 4, 0, 20).ok(); }); }
void BM_ema(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_ema(f.windows, 4, 0, 20).ok(); }); }
void BM_ma_cross(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return ma_cross(f.windows, f.stores, 4, 0, 5, 20).ok(); }); }
void BM_ema_cross(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return ema_cross(f.windows, f.stores, 4, 0, 5, 20).ok(); }); }
// The Result tells only whether the call worked; K and D themselves are left in the stores, where
// stores.point reads them.
void BM_kd(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_kd(f.windows, f.stores, 4, 0, 9).ok(); }); }
void BM_macd(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_macd(f.windows, f.stores, 4, 0, 9, 12, 26).ok(); }); }
void BM_mtm(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_mtm(f.windows, f.stores, 4, 0, 10, 10).ok(); }); }
void BM_rsi(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_rsi(f.windows, f.stores, 4, 0, 14).ok(); }); }
// A length whose recursion forgets its start well before the newest bar.
void BM_rsi_short(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_rsi(f.windows, f.stores, 4, 0, 6).ok(); }); }
void BM_wrsi(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_wrsi(f.windows, f.stores, 4, 0, 14).ok(); }); }
void BM_williams_r(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_williams_r(f.windows, f.stores, 4, 0, 14).ok(); }); }
void BM_psy(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_psy(f.windows, f.stores, 4, 0, 12).ok(); }); }
void BM_bias(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_bias(f.windows, f.stores, 4, 0, 10).ok(); }); }
void BM_obv(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_obv(f.windows, f.stores, 4).ok(); }); }
void BM_dmi(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_dmi(f.windows, f.stores, 4, 0, 14).ok(); }); }
void BM_cci(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_cci(f.windows, f.stores, 4, 0, 14).ok(); }); }
void BM_sky_earth(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return sky_earth_signal(f.windows, 4, 0); }); }
void BM_sar(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_sar(f.windows, f.stores, 4, 10, 0.02f, 0.2f).ok(); }); }
// Both calls fall between two at_bar calls and so share a generation; the time beyond BM_kd's is
// the price of asking again. The second call is made only if the first succeeded.
void BM_kd_twice(benchmark::State& s) {
    run_all_bars(s, [](Fixture& f) {
        return calc_kd(f.windows, f.stores, 4, 0, 9).ok() && calc_kd(f.windows, f.stores, 4, 0, 9).ok();
    });
}
void BM_ema_cross_twice(benchmark::State& s) {
    run_all_bars(s, [](Fixture& f) {
        return ema_cross(f.windows, f.stores, 4, 0, 5, 20).ok() && ema_cross(f.windows, f.stores, 4, 0, 5, 20).ok();
    });
}

void BM_volume_level(benchmark::State& s) {
    run_all_bars(s, [](Fixture& f) { return volume_level(f.windows, f.stores, 4, 0, 20).ok(); });
}
void BM_mfi(benchmark::State& s) { run_all_bars(s, [](Fixture& f) { return calc_mfi(f.windows, 4, 0, 1, 14).ok(); }); }
// The bar of the same time on the day before: a scan over a day and a bar.
void BM_hist_bar_quote(benchmark::State& s) {
    // The time sought is the newest bar's own. At row 100 it is 1100, last seen at row 40; the
    // first 60 rows have no day before to find.
    run_all_bars(s, [](Fixture& f) {
        return hist_bar_quote(f.windows, 1, 4, f.windows.minute[0].at(kNewestPosition, 6), 4).ok();
    });
}
void BM_margin_level(benchmark::State& s) {
    run_day_window(s, [](DayFixture& f) { return margin_level(f.windows, f.stores, 0, 60).ok(); });
}
void BM_acc_dist_level(benchmark::State& s) {
    run_day_window(s, [](DayFixture& f) { return acc_dist_level(f.windows, f.stores, 0).ok(); });
}
void BM_daily_quote(benchmark::State& state) {
    BarTable bars;
    for (int r = 1; r <= kBarCapacity; ++r) {
        const float close = float(100 + 10 * std::sin(r * 0.05));
        // Rows count from 1, hence r - 1: rows 1 to 60 share the first date and row 61 begins the
        // next. No time is written, so the date alone parts the days.
        bars(r, kBarDate) = float(1130101 + (r - 1) / kBarsPerDay);
        bars(r, kBarOpen) = close;
        bars(r, kBarHigh) = close + 0.5f;
        bars(r, kBarLow) = close - 0.5f;
        bars(r, kBarClose) = close;
        bars(r, kBarVolume) = float(1000 + r % 97);
    }
    bars.count = kBarCapacity;
    for (auto _ : state) {
        for (int r = 1; r <= kBarCapacity; ++r) benchmark::DoNotOptimize(daily_quote(bars, r, 1, 5).ok());
    }
}

}  // namespace

// A reported millisecond covers a whole pass of 16000 bars or calls, so 1 ms means 62.5 ns for
// each. A case without a line here is not run.
BENCHMARK(BM_ma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_avg_volume)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ema)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ma_cross)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ema_cross)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_macd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mtm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rsi_short)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_wrsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_williams_r)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_psy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bias)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_obv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dmi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cci)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sky_earth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kd_twice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ema_cross_twice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_volume_level)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mfi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hist_bar_quote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_margin_level)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_acc_dist_level)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_daily_quote)->Unit(benchmark::kMillisecond);
