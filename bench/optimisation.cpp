// The optimisation sweep of a two-parameter program, 16 x 16 = 256 combinations over some 16000
// five-minute bars, with 1, 2, 4 and 8 workers, and one against eight workers in turns. The
// program trades the back-test benchmark's crossing of two averages, a long only on a bar range
// above sys1, a short only with the close sys2 below the longer average.
// The sweep is about cores: it runs on the cores it was given (scripts/bench gives it every core
// it was given itself, the other benchmarks one), as the program does.

#include "backtest/optimisation_sweep.h"
#include "history_installation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>


namespace {

using namespace kavo;

const QList<TokenLine> kProgram = {
    QStringLiteral("114two averages, a cross, a range threshold sys1 for longs and a margin sys2 for shorts"),
    QStringLiteral("100|008|0340D"),                       // Va = close
    QStringLiteral("101|008|0600D020"),                    // Vb = MA(20)
    QStringLiteral("102|008|0600D060"),                    // Vc = MA(60)
    QStringLiteral("017|100|009|101|014|101|009|102|021"), // If Va > Vb And Vb > Vc Then
    QStringLiteral("103|008|103|000|0251"),                //   Vd = Vd + 1
    QStringLiteral("018|100|011|101|021"),                 // ElseIf Va < Vb Then
    QStringLiteral("103|008|0250"),                        //   Vd = 0
    QStringLiteral("020"),                                 // End If
    QStringLiteral("104|008|0250"),                        // Ve = 0
    QStringLiteral("118105" "1/5/1"),                      // For Vf = 1 To 5
    QStringLiteral("104|008|104|000|0340D|002|105"),       //   Ve = Ve + close * Vf
    QStringLiteral("119"),                                 // Next
    QStringLiteral("106|008|104|003|02515"),               // Vg = Ve / 15
    QStringLiteral("107|008|0320D|001|0330D"),             // Vh = high - low
    QStringLiteral("017|0610D005020|021"),                 // If MA(5) crosses above MA(20) Then
    QStringLiteral("2504.空單平倉/1/Va"),                   //   close the short at the close
    QStringLiteral("020"),                                 // End If
    QStringLiteral("017|0610D005020|014|107|009|2541|021"), // If MA(5) crosses above MA(20) And Vh > sys1 Then
    QStringLiteral("2501.多單建倉/1/Va"),                   //   open a long
    QStringLiteral("020"),                                 // End If
    QStringLiteral("017|0610D020005|021"),                 // If MA(20) crosses above MA(5) Then
    QStringLiteral("2503.多單平倉/1/Va"),                   //   close the long
    QStringLiteral("020"),                                 // End If
    QStringLiteral("017|0610D020005|014|100|011|101|001|2542|021"), // If MA(20) crosses above MA(5) And Va < Vb - sys2 Then
    QStringLiteral("2502.空單建倉/1/Va"),                   //   open a short
    QStringLiteral("020"),                                 // End If
};

struct QuietSweepHost : SweepHost {
    void message(const QString&, const QString&) override {}
};

struct Installation : bench::HistoryInstallation {
    SweepRequest request;

    Installation() : HistoryInstallation(QStringLiteral("sweep.rda"), kProgram, true) {
        Result<StatsSettings> settings = StatsSettings::read(QStringLiteral("100000"), QStringLiteral("200"), QStringLiteral("3"));
        if (!settings) failure = settings.error();
        if (!failure.isEmpty()) return;
        auto row = [](const char* start, const char* end) {
            OptimisationRow r;
            r[OptimisationRow::start_value] = QString::fromLatin1(start);
            r[OptimisationRow::end_value] = QString::fromLatin1(end);
            return r;
        };
        request.rows = {row("1", "16"), row("0", "15")};
        request.backtest.program_path = program_path;
        request.backtest.product = QStringLiteral("TX");
        request.backtest.first_date = first_date;
        request.backtest.last_date = last_date;
        request.backtest.quiet_trade_messages = true;
        request.settings = *settings;
        request.program_text = QStringLiteral("sweep.rda");
        request.product_name = QStringLiteral(" 台指期");
        request.cost_text = QStringLiteral("3");
        request.period_text = request.backtest.first_date + QStringLiteral(" ~ ") + request.backtest.last_date;
    }
};

Installation& installation() {
    static Installation i;
    return i;
}

// The installation; none, the benchmark skipped, when it could not be made.
Installation* sweep_installation(benchmark::State& state) {
    Installation& in = installation();
    if (in.failure.isEmpty()) return &in;
    state.SkipWithError(in.failure.toStdString().c_str());
    return nullptr;
}

void BM_OptimisationSweep(benchmark::State& state) {
    Installation* in = sweep_installation(state);
    if (!in) return;
    SweepRequest request = in->request;
    request.workers = int(state.range(0));
    OptimisationSweep sweep(*in->drives, CodePage::big5(), QStringLiteral("c:\\mirvap"));
    QuietSweepHost host;
    SweepOutcome out;
    for (auto _ : state) {
        out = sweep.run(host, request, &*in->history, *in->working);
        if (out.end != SweepEnd::Finished) {
            state.SkipWithError(out.failure.message.toStdString().c_str());
            return;
        }
    }
    state.counters["combinations"] = out.rows_written;
}
BENCHMARK(BM_OptimisationSweep)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// One worker and eight taking turns, five rounds: the eight workers' rate against eight times the
// one worker's, median and best of the rounds, so that a busy moment of the machine shows as a
// spread instead of passing for the program's scaling.
void BM_OptimisationScaling(benchmark::State& state) {
    Installation* in = sweep_installation(state);
    if (!in) return;
    OptimisationSweep sweep(*in->drives, CodePage::big5(), QStringLiteral("c:\\mirvap"));
    QuietSweepHost host;
    auto timed = [&](int workers) {
        SweepRequest request = in->request;
        request.workers = workers;
        const auto start = std::chrono::steady_clock::now();
        const SweepOutcome out = sweep.run(host, request, &*in->history, *in->working);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return out.end == SweepEnd::Finished ? ms : -1.0;
    };
    constexpr int kRounds = 5;
    std::vector<double> one, eight, ratios;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            const double a = timed(1), b = timed(8);
            if (a < 0 || b < 0) {
                state.SkipWithError("a sweep did not finish");
                return;
            }
            one.push_back(a);
            eight.push_back(b);
            ratios.push_back(a / (8 * b));
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["one_worker_med_ms"] = median(one);
    state.counters["eight_workers_med_ms"] = median(eight);
    state.counters["eight_workers_min_ms"] = *std::min_element(eight.begin(), eight.end());
    state.counters["scaling_med_pct"] = 100 * median(ratios);
    state.counters["scaling_best_pct"] = 100 * *std::max_element(ratios.begin(), ratios.end());
}
BENCHMARK(BM_OptimisationScaling)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
