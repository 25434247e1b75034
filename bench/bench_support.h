#pragma once
// What the strategy benchmarks share: a host that answers nothing and 16000 sample bars.

#include "marketdata/bar_book.h"
#include "marketdata/live_bars.h"
#include "marketdata/sample_bars.h"
#include "strategy/runner/strategy_runner.h"

namespace bench {

struct QuietHost : kavo::RunHost {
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

inline kavo::StrategyProgram program_of(const QList<kavo::TokenLine>& lines) {
    kavo::StrategyProgram program;
    for (qsizetype i = 0; i < lines.size(); ++i) program.program_lines[i] = lines[i];
    program.line_count = int(lines.size());
    program.program_period = 2;
    return program;
}

}  // namespace bench
