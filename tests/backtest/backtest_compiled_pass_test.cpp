// The back-test and the evaluation on the compiled pass against the line-by-line pass, on
// generated programs and at the edges: the outcome, the rows with the report and the equity curve
// they make, the messages, every variable and its history, the bar counters, the book and the
// Debug file, bit for bit.

#include "backtest_fixture.h"

#include "backtest/equity_chart.h"
#include "backtest/performance_stats.h"
#include "support/generated_programs.h"
#include "support/qt_printers.h"

#include <bit>
#include <limits>
#include <string>
#include <vector>

using kavo::BacktestEnd;
using kavo::BacktestEngine;
using kavo::BacktestMode;
using kavo::BacktestTrade;
using kavo::CodePage;
using kavo::TradeList;
using kavo::testing::BacktestFixture;
using kavo::testing::HistoryBar;
using kavo::testing::history_days;
using kavo::testing::july_days;
using kavo::testing::ProgramMaker;
using kavo::testing::RecordingHost;

namespace {

using Lines = std::vector<std::string>;

// A generated program after a prologue that keeps Vp at the close, opens a long position every
// fourth bar and closes it two bars later, between the program's own signals. A back-test looks for a
// stop between bars only, so every pass must end: a Goto that would pass over a For or Next
// line, into a loop or out of one, lands on that line instead.
Lines backtest_program(const Lines& generated) {
    Lines lines{"Vp = @0340D", "Vz = Vz + 1",         "If Vz Mod 4 = 0 Then", "@2501.多單建倉/1/Vp",
                "ElseIf Vz Mod 4 = 2 Then", "@2503.多單平倉/全數/Vp", "EndIf"};
    const size_t prologue = lines.size();
    for (size_t i = 0; i < generated.size(); ++i) {
        std::string line = generated[i];
        if (line.rfind("Goto:", 0) == 0) {
            // Line numbers from 1 in the generated program.
            const size_t target = std::stoul(line.substr(5)) / 10;
            size_t land = target;
            for (size_t k = i + 2; k < target && k <= generated.size(); ++k) {
                const std::string& passed = generated[k - 1];
                if (passed.rfind("For:", 0) == 0 || passed == "Next") {
                    land = k;
                    break;
                }
            }
            line = "Goto:" + std::to_string(10 * (land + prologue));
        }
        lines.push_back(line);
    }
    return lines;
}

// Closes with fractions, beyond seven digits and near the top of the singles, each bar's range
// around its close.
std::vector<HistoryBar> awkward_history() {
    std::vector<HistoryBar> bars = history_days(july_days(1, 10));
    for (size_t k = 0; k < bars.size(); ++k) {
        const int row = int(k) + 1;
        HistoryBar& b = bars[k];
        double close = b.close;
        if (row % 7 == 0) close = double(row) / 8 + 0.1;
        if (row % 11 == 0) close = 16777217.0 + row;
        if (row % 23 == 0) close = 3e38;
        b.close = close;
        b.open = close - 0.5;
        b.high = close + 1.5;
        b.low = close - 3;
    }
    return bars;
}

struct Outcome {
    BacktestEnd end = BacktestEnd::Finished;
    std::string failure;
    kavo::ErrorKind kind{};
    int bars_run = 0;
    int rows_written = 0;
    std::vector<BacktestTrade> rows;
    std::vector<std::string> messages;
    int yields = 0;
    std::vector<uint32_t> bits;  // variables, named values, histories, counters, book, report, equity
    std::vector<QString> names;
    std::vector<QString> texts;  // the texts and their history, the equity's month keys
    std::vector<QString> debug;  // Debug_perform.txt
};

void add(std::vector<uint32_t>& bits, float v) { bits.push_back(std::bit_cast<uint32_t>(v)); }
void add(std::vector<uint32_t>& bits, double v) {
    const auto b = std::bit_cast<uint64_t>(v);
    bits.push_back(uint32_t(b));
    bits.push_back(uint32_t(b >> 32));
}

class BacktestCompiledPass : public BacktestFixture {
protected:
    void SetUp() override {
        BacktestFixture::SetUp();
        plain = std::make_unique<BacktestEngine>(*drives, CodePage::big5(), u("c:\\mirvap"));
        plain->compiled_pass = false;
    }
    void TearDown() override {
        plain.reset();
        BacktestFixture::TearDown();
    }

    Outcome run_on(BacktestEngine& e, const Lines& program, BacktestMode mode) {
        request.mode = mode;
        request.program_path = write_program(program);
        // The bars are loaded by each engine's first run only.
        request.load_bars = e.bars.bars.count == 0;
        RecordingHost run_host;
        TradeList list;
        const kavo::BacktestOutcome out = e.run(run_host, request, history.get(), list);
        Outcome o;
        o.end = out.end;
        o.failure = out.failure.message.toStdString();
        o.kind = out.failure.kind;
        o.bars_run = out.bars_run;
        o.rows_written = out.rows;
        o.rows = list.rows();
        for (const auto& m : run_host.messages) o.messages.push_back((m.first + u'|' + m.second).toStdString());
        o.yields = run_host.yields;

        const kavo::StrategyRuntime& rt = e.runtime;
        const kavo::VariableStore& v = rt.variables;
        const kavo::VariableHistory& h = rt.history;
        for (float x : v.numeric) add(o.bits, x);
        for (int n = 0; n <= v.named_count; ++n) {
            o.names.push_back(v.named_names[size_t(n)]);
            add(o.bits, v.named_values[size_t(n)]);
        }
        for (int back = 0; back <= h.last_index(); ++back) {
            for (int s = 0; s < kavo::kNumericSlots; ++s) add(o.bits, *h.numeric(s, back));
            for (int n = 0; n <= v.named_count; ++n) add(o.bits, *h.named(n, back));
        }
        o.texts.assign(v.text.begin(), v.text.end());
        for (int back = 0; back <= h.last_index(); ++back) {
            for (int s = 0; s < kavo::kTextSlots; ++s) o.texts.push_back(*h.text(s, back));
        }
        for (int s = 0; s <= rt.bar_slots.last_slot(); ++s) {
            for (int b = 0; b <= e.bars.bars.count; ++b) add(o.bits, rt.bar_slots.at(s, b));
        }
        o.bits.push_back(uint32_t(rt.positions.count));
        for (int n = 1; n <= rt.positions.count; ++n) {
            const kavo::PositionEntry& p = rt.positions.entry(n);
            for (float x : {p.date, p.time, p.bar, p.direction, p.price, p.quantity}) add(o.bits, x);
        }
        if (mode == BacktestMode::Backtest) {
            // The report and the equity curve of the rows.
            const auto settings = kavo::StatsSettings::read(u("100000"), u("200"), u("1"));
            const auto stats = kavo::compute_statistics(o.rows, *settings, QString::fromUtf16(kavo::kAllMonths));
            o.bits.push_back(stats.ok());
            if (stats) {
                for (const auto& kind : stats->values) {
                    for (double x : kind) add(o.bits, x);
                }
            }
            const kavo::EquitySeries equity = kavo::equity_series(o.rows, QString::fromUtf16(kavo::kAllMonths), 200, 1);
            add(o.bits, equity.high);
            add(o.bits, equity.low);
            for (const kavo::EquityTrade& t : equity.trades) {
                add(o.bits, t.equity);
                o.bits.push_back(t.new_high);
                o.texts.push_back(t.month_key);
            }
        }
        if (mode == BacktestMode::Evaluation) {
            if (const auto lines = debug_lines()) o.debug.assign(lines->begin(), lines->end());
        }
        return o;
    }

    // Gives the compiled pass's outcome.
    Outcome expect_same(const Lines& program, BacktestMode mode) {
        std::string listing = mode == BacktestMode::Evaluation ? "evaluation\n" : "back-test\n";
        for (const std::string& l : program) listing += l + "\n";
        SCOPED_TRACE(listing);
        const Outcome compiled = run_on(*engine, program, mode);
        const Outcome line_by_line = run_on(*plain, program, mode);
        EXPECT_EQ(compiled.end, line_by_line.end);
        EXPECT_EQ(compiled.failure, line_by_line.failure);
        EXPECT_EQ(compiled.kind, line_by_line.kind);
        EXPECT_EQ(compiled.bars_run, line_by_line.bars_run);
        EXPECT_EQ(compiled.rows_written, line_by_line.rows_written);
        EXPECT_EQ(compiled.rows, line_by_line.rows);
        EXPECT_EQ(compiled.messages, line_by_line.messages);
        EXPECT_EQ(compiled.yields, line_by_line.yields);
        EXPECT_EQ(compiled.names, line_by_line.names);
        EXPECT_EQ(compiled.texts, line_by_line.texts);
        EXPECT_EQ(compiled.debug, line_by_line.debug);
        EXPECT_EQ(compiled.bits.size(), line_by_line.bits.size());
        if (compiled.bits.size() != line_by_line.bits.size()) return compiled;
        for (size_t i = 0; i < compiled.bits.size(); ++i) {
            EXPECT_EQ(compiled.bits[i], line_by_line.bits[i]) << "value " << i;
            if (compiled.bits[i] != line_by_line.bits[i]) break;
        }
        return compiled;
    }

    // Both modes over generated programs; `values` puts value functions among the operands.
    void expect_same_on_generated(uint32_t seeds, bool values) {
        int finished = 0;
        int faults = 0;
        int traded = 0;
        int marked = 0;
        for (uint32_t seed = 1; seed <= seeds; ++seed) {
            const Lines program = backtest_program(ProgramMaker(seed, values, true).make());
            const Outcome backtest = expect_same(program, BacktestMode::Backtest);
            const Outcome evaluation = expect_same(program, BacktestMode::Evaluation);
            if (HasFailure()) return;
            for (const Outcome* o : {&backtest, &evaluation}) {
                finished += o->end == BacktestEnd::Finished;
                faults += o->end == BacktestEnd::RunFault;
            }
            traded += !backtest.rows.empty();
            marked += !evaluation.rows.empty() || !evaluation.debug.empty();
        }
        // Runs that end either way, trade and mark are common enough to be compared.
        EXPECT_GT(finished, int(seeds) / 4);
        EXPECT_GT(faults, int(seeds) / 20);
        EXPECT_GT(traded, int(seeds) / 10);
        EXPECT_GT(marked, int(seeds) / 10);
    }

    std::unique_ptr<BacktestEngine> plain;
};

class BacktestCompiledPassOnSteadyBars : public BacktestCompiledPass {
protected:
    void SetUp() override {
        BacktestCompiledPass::SetUp();
        store_history(history_days(july_days(1, 10)));
    }
};

class BacktestCompiledPassOnAwkwardBars : public BacktestCompiledPass {
protected:
    void SetUp() override {
        BacktestCompiledPass::SetUp();
        store_history(awkward_history());
    }
};

TEST_F(BacktestCompiledPassOnSteadyBars, GivesWhatTheLineByLinePassGivesOnGeneratedPrograms) {
    expect_same_on_generated(150, false);
}

TEST_F(BacktestCompiledPassOnSteadyBars, GivesWhatTheLineByLinePassGivesOnValueFunctionPrograms) {
    expect_same_on_generated(100, true);
}

TEST_F(BacktestCompiledPassOnAwkwardBars, GivesWhatTheLineByLinePassGivesOnGeneratedPrograms) {
    expect_same_on_generated(100, false);
}

TEST_F(BacktestCompiledPassOnAwkwardBars, GivesWhatTheLineByLinePassGivesOnValueFunctionPrograms) {
    expect_same_on_generated(100, true);
}

// Positions on the crosses of two averages either way, which these closes make often, with the
// direction each cross leaves, and averages of other offsets.
TEST_F(BacktestCompiledPassOnAwkwardBars, GivesWhatTheLineByLinePassGivesOnAverageCrosses) {
    const Lines program = {"Va = @0340D", "If @0610D003005 Then", "@2501.多單建倉/1/Va", "EndIf", "Vd = @177",
                           "If @0610D005003 Then", "@2503.多單平倉/全數/Va", "EndIf", "Ve = @177",
                           "Vb = @0600D005 + @0602D003 * 2", "Vc = Vc + @0612D002004"};
    for (BacktestMode mode : {BacktestMode::Backtest, BacktestMode::Evaluation}) {
        const Outcome compiled = expect_same(program, mode);
        EXPECT_FALSE(compiled.rows.empty() && mode == BacktestMode::Backtest);
    }
}

// What a back-test does differently from the chart's runs, in both modes.
TEST_F(BacktestCompiledPassOnSteadyBars, GivesWhatTheLineByLinePassGivesOnTheBacktestsDifferences) {
    const Lines cases[] = {
        // Statements a back-test leaves undone: sounds, programs, drawings, labels, bar colours,
        // command files, price markers and action blocks, between lines that count.
        {"Va = Va + 1", "@125tick.wav", "@126/bin/sh", "@2100/100/0/1/100/0/1/0/255/0", "Vb = Vb + 2",
         "@2203/inp2/12/1/0/hello/標楷體/255/16777215/2/1", "@243255/1/0", "@259xzc:\\cmd.txt", "Vc = Va + Vb"},
        {"@277", "Va = Va + 1", "@278", "Vb = Va"},
        // A Goto to line 0, which only the chart's runs keep, and one rounded down to it.
        {"Va = 1", "Goto:0"},
        {"Va = 1", "If Va = 1 Then", "Goto:4", "EndIf"},
        // Signals and changes in loops, an ElseIf and after an Exit; marks and Debug rows.
        {"Va = @0340D", "For:f:1/3/1", "If Vf = 2 Then", "@2501.多單建倉/1/Va", "ElseIf Vf = 3 Then", "@2503.多單平倉/1/Va",
         "EndIf", "Next", "@024U▲0", "@258c/&Va"},
        {"Vz = Vz + 1", "If Vz Mod 5 = 0 Then", "@27699/2.空單建倉/1/收盤價/M/255/0/c:\\cmd.txt/0/s.wav", "Exit", "EndIf",
         "@27699/6.空單平倉/全數/收盤價/M/255/0/c:\\cmd.txt/0/s.wav", "@024D▼0"},
        // A refused signal and a faulty one: a price off the bar, a quantity beyond 16 bits.
        {"@2501.多單建倉/1/Va", "Vb = 99999", "@2503.多單平倉/Vb/收盤價"},
        // Counters in slots the back-test keeps and one beyond them.
        {"Va = Va + 1", "@238x/y/3/1 = Va * 10", "@238x/y/9/1 = Va", "If Va = 40 Then", "@238x/y/10/1 = 1", "EndIf"},
        // A file line and a file deleted.
        {"Va = Va + 1", "@127x/c:\\mirvap\\i.txt", "If Va = 3 Then", "@129c:\\mirvap\\i.txt", "EndIf"},
    };
    for (const Lines& program : cases) {
        expect_same(program, BacktestMode::Backtest);
        expect_same(program, BacktestMode::Evaluation);
    }
    // The faulty cases do fail.
    EXPECT_EQ(run_on(*engine, {"Va = 1", "Goto:0"}, BacktestMode::Backtest).end, BacktestEnd::RunFault);
    EXPECT_EQ(run_on(*engine, {"@2501.多單建倉/1/Va", "Vb = 99999", "@2503.多單平倉/Vb/收盤價"}, BacktestMode::Backtest).end,
              BacktestEnd::RunFault);
}

// The compiled pass stops now and then in a long pass for the chart's events; a back-test goes
// on with the pass, which must come out as the line-by-line one.
TEST_F(BacktestCompiledPassOnSteadyBars, GivesWhatTheLineByLinePassGivesOnPassesLongEnoughToYield) {
    request.first_date = u("1050710");
    const Lines cases[] = {
        {"Vp = @0340D", "For:f:1/40000/1", "Va = Va + 1", "If Va Mod 9999 = 0 Then", "@2501.多單建倉/1/Vp", "@024U▲0", "EndIf",
         "Next", "@2503.多單平倉/全數/Vp", "Vb = Va"},
        {"Vp = @0340D", "For:f:1/70000/1", "@114", "Next", "@2501.多單建倉/1/Vp", "Vz = Vz + 1", "If Vz Mod 2 = 0 Then",
         "@2503.多單平倉/1/Vp", "EndIf"},
    };
    for (const Lines& program : cases) {
        const Outcome o = expect_same(program, BacktestMode::Backtest);
        EXPECT_EQ(o.end, BacktestEnd::Finished) << o.failure;
        EXPECT_FALSE(o.rows.empty());
        expect_same(program, BacktestMode::Evaluation);
    }
}

}  // namespace
