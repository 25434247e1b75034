// One live tick over 16000 five-minute bars: the intake's slot bar copied into the bars, the
// display bars rebuilt, the 30-line strategy run again over the newest bars, the chart redrawn.

#include "bench_support.h"
#include "chart/ui/chart_area.h"
#include "marketdata/live_bars.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace kavo;

// The averages, a cross, If blocks and a loop: the shape of the strategy-run benchmark's program.
const QList<TokenLine> kProgram = {
    QStringLiteral("114live tick"),
    QStringLiteral("100|008|0340D"),                       // Va = close
    QStringLiteral("101|008|0600D020"),                    // Vb = MA(20)
    QStringLiteral("102|008|0600D060"),                    // Vc = MA(60)
    QStringLiteral("017|100|009|101|014|101|009|102|021"), // If Va > Vb And Vb > Vc Then
    QStringLiteral("103|008|103|000|0251"),                //   Vd = Vd + 1
    QStringLiteral("019"),                                 // Else
    QStringLiteral("103|008|0250"),                        //   Vd = 0
    QStringLiteral("020"),                                 // End If
    QStringLiteral("118105" "1/5/1"),                      // For Vf = 1 To 5
    QStringLiteral("104|008|104|000|0340D|002|105"),       //   Ve = Ve + close * Vf
    QStringLiteral("119"),                                 // Next
    QStringLiteral("017|0610D005020|021"),                 // If MA(5) crosses MA(20) Then
    QStringLiteral("270up|008|270up|000|0251"),            //   #up = #up + 1
    QStringLiteral("020"),                                 // End If
};

void BM_LiveTick(benchmark::State& state) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);

    RunnerFlags flags;
    BarBook book(standard_session_times(), standard_period_steps(), flags);
    bench::load_sample_bars(book, kLiveRoomRows);

    StrategyRunner runner(book, flags);
    runner.load_program(bench::program_of(kProgram), QStringLiteral("c:\\mirvap\\bench.rda"));
    runner.strategy_running = true;

    std::array<QString, 50> style;
    style.fill(QStringLiteral("255"));
    ChartArea area(book, flags, style);
    area.resize(1024, 720);

    bench::QuietHost host;
    host.v.view_first_bar = 101;
    host.v.view_last_bar = book.display_bars.count;
    host.v.picture_width = 12000;
    flags.fresh_run = true;
    runner.run(host.hosts());

    // Today's bar at 08:55, its close moving with every tick.
    const int today = int(book.base_bars(book.base_bars.count, kBarDate)) + 3;
    SlotBarTable slot_bars;
    slot_bars.current_slot = 2;
    const float start = book.base_bars(book.base_bars.count, kBarClose);
    const float slot[] = {855, start, start + 20, start - 20, start, 0, 100};
    for (int column = 0; column < 7; ++column) slot_bars(2, column) = slot[column];
    int tick = 0;
    for (auto _ : state) {
        slot_bars(2, kSlotClose) = start + float(tick++ % 40 - 20);
        (void)copy_current_slot(book.base_bars, slot_bars, today);
        (void)book.build_display_bars();
        area.redraw_all();
        runner.run(host.hosts());
        area.present_chart();
    }
    benchmark::DoNotOptimize(runner.runtime.variables.numeric[3]);
    state.counters["bars"] = runner.bars_run;
}
BENCHMARK(BM_LiveTick)->Unit(benchmark::kMillisecond);

}  // namespace
