// A fresh run of a 30-line program over 16000 five-minute bars: If blocks, a For loop,
// assignments, named variables and moving-average calls, windows built before every bar; and a
// shorter one whose time goes to KD, RSI and averages.

#include "bench_support.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kavo;


void fresh_runs(benchmark::State& state, const QList<kavo::TokenLine>& lines) {
    bench::SampleRunner run(lines, QStringLiteral("c:\\mirvap\\bench.rda"));
    const StrategyRunner& runner = run.runner;
    for (auto _ : state) {
        run.run();
        if (runner.last_end() != RunEnd::Normal) {
            state.SkipWithError(runner.last_failure().toStdString().c_str());
            return;
        }
    }
    benchmark::DoNotOptimize(runner.runtime.variables.numeric[3]);
    state.counters["bars"] = runner.bars_run;
    state.counters["lines"] = double(lines.size());
}
void BM_FreshRunOver16000Bars(benchmark::State& state) { fresh_runs(state, bench::thirty_line_program()); }
BENCHMARK(BM_FreshRunOver16000Bars)->Unit(benchmark::kMillisecond);

void BM_IndicatorRunOver16000Bars(benchmark::State& state) { fresh_runs(state, bench::indicator_program()); }
BENCHMARK(BM_IndicatorRunOver16000Bars)->Unit(benchmark::kMillisecond);

}  // namespace
