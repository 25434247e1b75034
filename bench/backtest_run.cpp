// Back-tests of the strategy benchmark's 30-line program, trading long and short on a crossing of
// two averages, over some 16000 five-minute bars of a history table in qupon.fan.
// Goal: a run without loading under 20 ms on one core.

#include "app/installation.h"
#include "backtest/backtest_run.h"
#include "marketdata/sample_bars.h"
#include "platform/database.h"
#include "platform/virtual_drive.h"
#include "strategy/program/program_file.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace {

using namespace kavo;

// The program of strategy_run.cpp, then a long position on MA(5) crossing above MA(20) and a
// short one on the crossing below, each closing the other side first.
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
    QStringLiteral("017|0610D005020|021"),                 // If MA(5) crosses above MA(20) Then
    QStringLiteral("2504.空單平倉/1/Va"),                   //   close the short at the close
    QStringLiteral("2501.多單建倉/1/Va"),                   //   open a long
    QStringLiteral("020"),                                 // End If
    QStringLiteral("017|0610D020005|021"),                 // If MA(20) crosses above MA(5) Then
    QStringLiteral("2503.多單平倉/1/Va"),                   //   close the long
    QStringLiteral("2502.空單建倉/1/Va"),                   //   open a short
    QStringLiteral("020"),                                 // End If
};

constexpr int kHistoryBars = 16320;  // 272 whole days
constexpr int kWarmupDays = 4;       // before the first date: 240 bars, of which the loader takes 200

struct QuietBacktestHost : BacktestHost {
    void message(const QString&, const QString&) override {}
};

// The install folder, written once: the history, a working data base and the program.
struct Installation {
    QTemporaryDir root;
    std::unique_ptr<DriveMapper> drives;
    std::optional<db::Database> history;
    std::optional<db::Database> working;
    BacktestRequest request;
    QString failure;

    Installation() {
        drives = std::make_unique<DriveMapper>(root.path());
        const QString folder = *drives->host_path(QStringLiteral("c:\\mirvap"));
        if (!QDir().mkpath(folder)) {
            failure = QStringLiteral("no install folder");
            return;
        }
        SampleBarPlan plan;
        plan.count = kHistoryBars;
        plan.last_day = QDate(2026, 3, 13);
        const QList<SampleBar> bars = generate_sample_bars(plan);

        auto h = db::Database::open(folder + QStringLiteral("/qupon.fan"), QStringLiteral("bench key"), db::Database::Mode::Create);
        auto w = db::Database::open(folder + QStringLiteral("/qupon1.fan"), QStringLiteral("bench key"), db::Database::Mode::Create);
        if (!h || !w) {
            failure = !h ? h.error() : w.error();
            return;
        }
        history.emplace(*h);
        working.emplace(*w);
        Status made = create_history_table(*history, QStringLiteral("tx5"));
        if (made) made = insert_bars(*history, QStringLiteral("tx5"), bars);
        if (made) made = create_perform_table(*working);
        if (made) {
            made = write_program_file(*drives, QStringLiteral("c:\\mirvap\\bench.rda"), QStringLiteral("bench"),
                                      QStringLiteral("102"), kProgram, QString(), CodePage::big5());
        }
        if (!made) {
            failure = made.error();
            return;
        }
        request.program_path = QStringLiteral("c:\\mirvap\\bench.rda");
        request.product = QStringLiteral("TX");
        request.first_date = QString::number(bars[kWarmupDays * kSampleBarsPerDay].date);
        request.last_date = QString::number(bars.back().date);
    }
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
    QuietBacktestHost host;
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
