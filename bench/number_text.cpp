// Numbers become text on every Debug line, file line and label: keep it cheap.
#include "common/basic_number.h"

#include <benchmark/benchmark.h>

static void BM_SingleText(benchmark::State& state) {
    float v = 17234.5f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kavo::single_text(v));
        v += 0.25f;
    }
}
BENCHMARK(BM_SingleText);

static void BM_ReadNumber(benchmark::State& state) {
    const QString text = QStringLiteral(" -17234.25 ");
    for (auto _ : state) benchmark::DoNotOptimize(kavo::read_number(text));
}
BENCHMARK(BM_ReadNumber);
