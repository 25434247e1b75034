// Numbers become text on every Debug line, file line and label: keep it cheap.
#include "common/basic_number.h"
#include "strategy/eval/entry_numbers.h"

#include <benchmark/benchmark.h>

#include <vector>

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

// Averages, a quotient and their sums: the fractions a strategy's variables read back as
// operands several times a bar.
static void BM_OperandReadBack(benchmark::State& state) {
    std::vector<float> values;
    for (int i = 0; i < 4096; ++i) {
        const float average = 17000.0f + float(i % 997) / 7.0f;
        values.insert(values.end(), {average, average * 10.0f, float(i % 89) / 0.89f + 0.013f, 9000.0f + float(i) / 3.0f});
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kavo::operand_read_back_general(values[i]));
        i = (i + 1) % values.size();
    }
}
BENCHMARK(BM_OperandReadBack);
