// The period windows of a five-minute program using D, F and I, built before every bar of 16000
// five-minute bars, as a run does: moving on bar by bar, and in full at every bar.

#include "marketdata/bar_book.h"
#include "marketdata/sample_bars.h"
#include "strategy/runner/period_window_builder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kavo;

const PeriodMask kDFI = {true, false, true, false, false, true, false, false, false, false};

struct Fixture {
    RunnerFlags runner;
    BarBook book{standard_session_times(), standard_period_steps(), runner};
    BacktestPeriodStarts starts;
    PeriodWindows windows;

    Fixture() {
        SampleBarPlan plan;
        plan.count = 16000;
        plan.last_day = QDate(2026, 3, 13);
        copy_to_bar_table(generate_sample_bars(plan), book.base_bars);
        book.build_day_index();
        for (int p = kFirstPeriod; p <= kLastPeriod; ++p) {
            const auto& first = book.boundaries().first_bar_times(p);
            for (int k = 1; k <= kBacktestStartRows && first[k] != kNoTime; ++k) starts[p].push_back(first[k]);
        }
    }
    PeriodWindowBuilder main_builder() { return {book.base_bars, book.day_index, book.boundaries()}; }
    float date(int row) const { return book.base_bars(row, kBarDate); }
    float time(int row) const { return book.base_bars(row, kBarTime); }
};

// Every bar of the table, `first_bar_every_call` making each call a full build.
void run_all_bars(benchmark::State& state, Fixture& f, PeriodWindowBuilder& builder, bool first_bar_every_call) {
    const int bars = f.book.base_bars.count;
    for (auto _ : state) {
        for (int r = 1; r <= bars; ++r) {
            builder.build(f.windows, kDFI, f.date(r), f.time(r), first_bar_every_call ? 1 : r, 2);
            benchmark::DoNotOptimize(f.windows.generation);
        }
    }
    state.counters["bars"] = bars;
}

void BM_RunMovingOn(benchmark::State& state) {
    Fixture f;
    PeriodWindowBuilder builder = f.main_builder();
    run_all_bars(state, f, builder, false);
}
BENCHMARK(BM_RunMovingOn)->Unit(benchmark::kMillisecond);

void BM_RunFullEveryBar(benchmark::State& state) {
    Fixture f;
    PeriodWindowBuilder builder = f.main_builder();
    run_all_bars(state, f, builder, true);
}
BENCHMARK(BM_RunFullEveryBar)->Unit(benchmark::kMillisecond);

void BM_BacktestRun(benchmark::State& state) {
    Fixture f;
    PeriodWindowBuilder builder(f.book.base_bars, f.starts);
    run_all_bars(state, f, builder, false);
}
BENCHMARK(BM_BacktestRun)->Unit(benchmark::kMillisecond);

// After a load: D, F and I folded from all 16000 bars, then the first window.
void BM_FoldAfterLoad(benchmark::State& state) {
    Fixture f;
    PeriodWindowBuilder builder = f.main_builder();
    const int last = f.book.base_bars.count;
    for (auto _ : state) {
        builder.base_bars_changed(1);
        builder.build(f.windows, kDFI, f.date(last), f.time(last), 1, 2);
        benchmark::DoNotOptimize(f.windows.generation);
    }
}
BENCHMARK(BM_FoldAfterLoad)->Unit(benchmark::kMicrosecond);

// A live tick: the newest bar changes and its windows are built again.
void BM_LiveTick(benchmark::State& state) {
    Fixture f;
    PeriodWindowBuilder builder = f.main_builder();
    const int last = f.book.base_bars.count;
    builder.build(f.windows, kDFI, f.date(last), f.time(last), 1, 2);
    float close = f.book.base_bars(last, kBarClose);
    int run_bar = 1;
    for (auto _ : state) {
        close += 1;
        f.book.base_bars(last, kBarClose) = close;
        builder.base_bars_changed(last);
        builder.build(f.windows, kDFI, f.date(last), f.time(last), ++run_bar, 2);
        benchmark::DoNotOptimize(f.windows.generation);
    }
}
BENCHMARK(BM_LiveTick)->Unit(benchmark::kMicrosecond);

}  // namespace
