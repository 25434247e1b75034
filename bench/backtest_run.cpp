// Back-tests of the strategy benchmark's 30-line program, trading long and short on a crossing of
// two averages, over some 16000 five-minute bars of a history table in qupon.fan.
// Goal: a run without loading under 20 ms on one core.

#include "backtest/backtest_run.h"
#include "bench_support.h"
#include "history_installation.h"

#include <benchmark/benchmark.h>


namespace {

using namespace kavo;

// The program of strategy_run.cpp, then a long position on MA(5) crossing above MA(20) and a
// short one on the crossing below, each closing the other side first.
QList<TokenLine> program() {
    QList<TokenLine> lines = bench::thirty_line_program();
    lines += {
        QStringLiteral("017|0610D005020|021"),  // If MA(5) crosses above MA(20) Then
        QStringLiteral("2504.空單平倉/1/Va"),    //   close the short at the close
        QStringLiteral("2501.多單建倉/1/Va"),    //   open a long
        QStringLiteral("020"),                  // End If
        QStringLiteral("017|0610D020005|021"),  // If MA(20) crosses above MA(5) Then
        QStringLiteral("2503.多單平倉/1/Va"),    //   close the long
        QStringLiteral("2502.空單建倉/1/Va"),    //   open a short
        QStringLiteral("020"),                  // End If
    };
    return lines;
}

struct Installation : bench::BacktestInstallation {
    Installation() : BacktestInstallation(QStringLiteral("bench.rda"), program()) {}
};

Installation& installation() {
    static Installation i;
    return i;
}

// Runs until the state ends; `loading` loads the bars in every run, otherwise once before.
void backtest_runs(benchmark::State& state, bool loading, bool into_table) {
    Installation& in = installation();
    if (!in.failure.isEmpty()) {
        state.SkipWithError(in.failure.toStdString().c_str());
        return;
    }
    BacktestEngine engine(*in.drives, CodePage::big5(), QStringLiteral("c:\\mirvap"));
    bench::QuietBacktestHost host;
    TradeList list;
    PerformTable table(*in.working);
    TradeRows& rows = into_table ? static_cast<TradeRows&>(table) : list;
    BacktestRequest request = in.request;

    BacktestOutcome out = engine.run(host, request, &*in.history, rows);
    request.load_bars = loading;
    for (auto _ : state) {
        if (!out.ok()) {
            state.SkipWithError(out.failure.message.toStdString().c_str());
            break;
        }
        out = engine.run(host, request, &*in.history, rows);
    }
    if (!out.ok()) return;
    state.counters["bars"] = out.bars_run;
    state.counters["rows"] = out.rows;
}

void BM_BacktestRunOfLoadedBars(benchmark::State& state) { backtest_runs(state, false, false); }
BENCHMARK(BM_BacktestRunOfLoadedBars)->Unit(benchmark::kMillisecond);

void BM_BacktestRunOfLoadedBarsIntoTablePerform(benchmark::State& state) { backtest_runs(state, false, true); }
BENCHMARK(BM_BacktestRunOfLoadedBarsIntoTablePerform)->Unit(benchmark::kMillisecond);

void BM_BacktestRunLoadingItsBars(benchmark::State& state) { backtest_runs(state, true, false); }
BENCHMARK(BM_BacktestRunLoadingItsBars)->Unit(benchmark::kMillisecond);

}  // namespace
