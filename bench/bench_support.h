#pragma once
// What the strategy benchmarks share: a host that answers nothing and 16000 sample bars.

#include "marketdata/bar_book.h"
#include "marketdata/live_bars.h"
#include "marketdata/sample_bars.h"
#include "strategy/runner/strategy_runner.h"

namespace bench {

struct QuietHost : kavo::RunChartView, kavo::RunLoopHost, kavo::Notifier, kavo::ParameterPrompt {
    // The statements' outputs are not served.
    kavo::RunHosts hosts() { return {.chart_view = *this, .loop = *this, .notifier = *this, .parameters = *this}; }
    kavo::RunView v;
    kavo::RunView view() override { return v; }
    void message(const QString&, const QString&) override {}
    std::array<QString, 8> ask_parameters(const std::array<kavo::ParameterDeclaration, 8>&) override { return {}; }
    void switch_period(int) override {}
    void set_right_margin(int) override {}
    void yield() override {}
    bool stop_requested() override { return false; }
    void run_failed(const QString& detail) override { failure = detail; }
    void run_finished() override {}
    QString failure;
};

// TX's five-minute sample bars, folded for the five-minute period.
inline void load_sample_bars(kavo::BarBook& book, int free_rows = 0) {
    book.product_index = 1;
    book.build_period_boundaries(1);
    kavo::SampleBarPlan plan;
    plan.count = 16000;
    plan.last_day = QDate(2026, 3, 13);
    kavo::copy_to_bar_table(kavo::generate_sample_bars(plan), book.base_bars);
    kavo::make_room(book.base_bars, free_rows);
    book.period_index = 2;
    book.build_day_index();
    (void)book.fold_base_bars();
}

// The strategy benchmarks' 30-line program: Va close, Vb and Vc averages, Vd a count of rising
// closes, Ve the loop's sum, #up a named count.
inline const QList<kavo::TokenLine>& thirty_line_program() {
    static const QList<kavo::TokenLine> program = {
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
    return program;
}

// The indicator benchmark's program: KD(9) with its cross, RSI(14), and the 10- and 20-bar
// averages with their cross.
inline const QList<kavo::TokenLine>& indicator_program() {
    static const QList<kavo::TokenLine> program = {
        QStringLiteral("114KD, RSI and two averages with their crosses"),
        QStringLiteral("100|008|0690D009"),                     // Va = KD_k(9)
        QStringLiteral("101|008|0700D009"),                     // Vb = KD_d(9)
        QStringLiteral("017|0710D009|021"),                     // If KD crosses Then
        QStringLiteral("102|008|102|000|0251"),                 //   Vc = Vc + 1
        QStringLiteral("020"),                                  // End If
        QStringLiteral("103|008|0800D014"),                     // Vd = RSI(14)
        QStringLiteral("104|008|0600D010"),                     // Ve = MA(10)
        QStringLiteral("105|008|0600D020"),                     // Vf = MA(20)
        QStringLiteral("017|0610D010020|021"),                  // If MA(10) crosses MA(20) Then
        QStringLiteral("106|008|106|000|0251"),                 //   Vg = Vg + 1
        QStringLiteral("020"),                                  // End If
    };
    return program;
}

inline kavo::StrategyProgram program_of(const QList<kavo::TokenLine>& lines) {
    kavo::StrategyProgram program;
    for (qsizetype i = 0; i < lines.size(); ++i) program.program_lines[i] = lines[i];
    program.line_count = int(lines.size());
    program.program_period = 2;
    return program;
}

// A chart's runner with `lines` loaded over the sample bars, its view the bars after the first 100.
struct SampleRunner {
    kavo::RunnerFlags flags;
    kavo::BarBook book{kavo::standard_session_times(), kavo::standard_period_steps(), flags};
    kavo::StrategyRunner runner{(load_sample_bars(book), book), flags};  // made over the loaded bars
    QuietHost host;
    SampleRunner(const QList<kavo::TokenLine>& lines, const QString& path) {
        runner.load_program(program_of(lines), path);
        host.v.view_first_bar = 101;
        host.v.view_last_bar = book.display_bars.count;
        host.v.picture_width = 12000;
    }
    // A fresh run over every bar.
    void run() {
        flags.fresh_run = true;
        runner.run(host.hosts());
    }
};

}  // namespace bench
