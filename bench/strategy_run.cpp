// A fresh run of a 30-line program over 16000 five-minute bars: If blocks, a For loop,
// assignments, named variables and moving-average calls, windows built before every bar.

#include "bench_support.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kavo;

// Va close, Vb and Vc averages, Vd a count of rising closes, Ve the loop's sum, #up a named count.
const QList<TokenLine> kProgram = {
    QStringLiteral("114close, two averages, a cross and a few counts"),
    QStringLiteral("100|008|0340D"),                       // Va = close
    QStringLiteral("101|008|0600D020"),                    // Vb = MA(20)
    QStringLiteral("102|008|0600D060"),                    // Vc = MA(60)
    QStringLiteral("017|100|009|101|014|101|009|102|021"), // If Va > Vb And Vb > Vc Then
    QStringLiteral("103|008|103|000|0251"),                //   Vd = Vd + 1
    QStringLiteral("018|100|011|101|021"),                 // ElseIf Va < Vb Then
    QStringLiteral("103|008|0250"),                        //   Vd = 0
    QStringLiteral("019"),                                 // Else
    QStringLiteral("103|008|103|003|0252"),                //   Vd = Vd / 2
    QStringLiteral("020"),                                 // End If
    QStringLiteral("104|008|0250"),                        // Ve = 0
    QStringLiteral("118105" "1/5/1"),                      // For Vf = 1 To 5
    QStringLiteral("104|008|104|000|0340D|002|105"),       //   Ve = Ve + close * Vf
    QStringLiteral("119"),                                 // Next
    QStringLiteral("106|008|104|003|02515"),               // Vg = Ve / 15
    QStringLiteral("017|0610D005020|021"),                 // If MA(5) crosses MA(20) Then
    QStringLiteral("270up|008|270up|000|0251"),            //   #up = #up + 1
    QStringLiteral("020"),                                 // End If
    QStringLiteral("107|008|0320D|001|0330D"),             // Vh = high - low
    QStringLiteral("017|107|009|0255|021"),                // If Vh > 5 Then
    QStringLiteral("108|008|108|000|107"),                 //   Vi = Vi + Vh
    QStringLiteral("017|108|009|025100000|021"),           //   If Vi > 100000 Then
    QStringLiteral("108|008|0250"),                        //     Vi = 0
    QStringLiteral("020"),                                 //   End If
    QStringLiteral("020"),                                 // End If
    QStringLiteral("109|008|006|100|001|101|007|002|0252"), // Vj = (Va - Vb) * 2
    QStringLiteral("300|008|223^ok"),                      // S1$ = "ok"
    QStringLiteral("110|008|109|000|106"),                 // Vk = Vj + Vg
    QStringLiteral("111|008|110|005|0257"),                // Vl = Vk Mod 7
};

void BM_FreshRunOver16000Bars(benchmark::State& state) {
    RunnerFlags flags;
    BarBook book(standard_session_times(), standard_period_steps(), flags);
    bench::load_sample_bars(book);

    StrategyRunner runner(book, flags);
    runner.load_program(bench::program_of(kProgram), QStringLiteral("c:\\mirvap\\bench.rda"));

    bench::QuietHost host;
    host.v.view_first_bar = 101;
    host.v.view_last_bar = book.display_bars.count;
    host.v.picture_width = 12000;
    for (auto _ : state) {
        flags.fresh_run = true;
        runner.run(host);
        if (runner.last_end() != RunEnd::Normal) {
            state.SkipWithError(runner.last_failure().toStdString().c_str());
            return;
        }
    }
    benchmark::DoNotOptimize(runner.runtime.variables.numeric[3]);
    state.counters["bars"] = runner.bars_run;
    state.counters["lines"] = double(kProgram.size());
}
BENCHMARK(BM_FreshRunOver16000Bars)->Unit(benchmark::kMillisecond);

}  // namespace
