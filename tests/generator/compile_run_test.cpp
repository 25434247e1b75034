// Compiled programs run in the chart's runner over a few explicit bars: what their exits do to
// the position book, and what a rerun over the same bar sends out again.

#include "compile_fixture.h"

#include "strategy/eval/operand_helpers.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

void run_over(RunnerFixture& f, const QList<TokenLine>& lines, int period_index, int last_bar) {
    f.load(program_from(lines, period_index));
    track_bars(f);
    f.view(1, last_bar);
    f.run_fresh();
    expect_normal(f);
}

float reference_price(const RunnerFixture& f) {
    const Result<float> v = find_named_value(f.runner.runtime.variables, u"參考價位#");
    return v ? *v : -1;
}

GeneratorGridLines on_bars(std::initializer_list<std::pair<GeneratorGrid, int>> grids) {
    GeneratorGridLines g;
    for (const auto& [grid, bar] : grids) g[grid] = rows({"If Vx = " + std::to_string(bar) + " Then"});
    return g;
}

// Long at 100 on bar 1 and at 110 on bar 2 (the opens), then a bar closing at `close`: 平均成本
// tests the plain mean 105, 任一筆單 each entry, the worse one at 110.
TEST(CompiledRun, LongStopLossByScopeAtTheClose) {
    const struct {
        const char* scope;
        float close;
        bool fires;
    } cases[] = {
        {"平均成本", 74, true}, {"任一筆單", 74, true},  {"平均成本", 78, false},
        {"任一筆單", 78, true}, {"平均成本", 81, false}, {"任一筆單", 81, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scope) + " " + std::to_string(c.close));
        GeneratorSettings s = plain_settings();
        s.long_side.add_on.max_lots = QStringLiteral("2");
        s.long_side.exit.stop_loss = true;
        s.long_side.exit.stop_loss_scope = QString::fromUtf8(c.scope);
        const QList<TokenLine> lines = compiled(s, on_bars({{LongEntryGrid, 1}, {LongAddOnGrid, 2}}));
        RunnerFixture f(1);
        set_bars(f, {{100, 101, 99, 100}, {110, 111, 109, 110}, {80, 80, c.close, c.close}});
        run_over(f, lines, 2, 3);
        const PositionBook& book = f.runner.runtime.positions;
        if (c.fires) {
            EXPECT_EQ(book.count, 0);
            EXPECT_EQ(reference_price(f), c.close);
            EXPECT_EQ(texts(log_of(f, 3)), (std::vector<std::string>{"1/16777215/D/◎"}));
        } else {
            ASSERT_EQ(book.count, 2);
            EXPECT_EQ(book.entry(1).price, 100);
            EXPECT_EQ(book.entry(2).price, 110);
            EXPECT_TRUE(log_of(f, 3).empty());
        }
    }
}

// Short at 100 on bar 1; bar 2 reaches its high or low: the short side reads the bar's extremes.
TEST(CompiledRun, ShortStopLossAndTakeProfitReadTheBarsExtremes) {
    const struct {
        const char* what;
        bool take_profit;
        Prices bar;
        bool fires;
    } cases[] = {
        {"stop-loss at a high of 131, close 110", false, {110, 131, 105, 110}, true},
        {"stop-loss at a high of 130", false, {110, 130, 105, 110}, false},
        {"take-profit at a low of 69", true, {80, 85, 69, 80}, true},
        {"take-profit at a low of 70", true, {80, 85, 70, 80}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GeneratorSettings s = plain_settings();
        (c.take_profit ? s.short_side.exit.take_profit : s.short_side.exit.stop_loss) = true;
        const QList<TokenLine> lines = compiled(s, on_bars({{ShortEntryGrid, 1}}));
        RunnerFixture f(1);
        set_bars(f, {{100, 101, 99, 100}, c.bar});
        run_over(f, lines, 2, 2);
        EXPECT_EQ(f.runner.runtime.positions.count, c.fires ? 0 : 1);
        if (c.fires) { EXPECT_EQ(reference_price(f), c.bar.close); }
    }
}

// Long at 100 on bar 1, whose high of 140 lies outside every window: the bars since the entry
// start after it.
TEST(CompiledRun, TrailingStopLooksAtTheBarsAfterTheEntryOnly) {
    const struct {
        const char* what;
        int last_bar;
        float close3;
        bool held;
    } cases[] = {
        {"never on the entry bar", 1, 104, true},
        {"bar 2 alone: 135 - 30 is below its close", 2, 104, true},
        {"bars 2 and 3: 105 above a close of 104", 3, 104, false},
        {"bars 2 and 3: 105 below a close of 106, which bar 1's high would have stopped", 3, 106, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GeneratorSettings s = plain_settings();
        s.long_side.exit.trailing = true;
        const QList<TokenLine> lines = compiled(s, on_bars({{LongEntryGrid, 1}}));
        RunnerFixture f(1);
        set_bars(f, {{100, 140, 99, 100}, {120, 135, 118, 120}, {110, 121, 100, c.close3}});
        run_over(f, lines, 2, c.last_bar);
        EXPECT_EQ(f.runner.runtime.positions.count, c.held ? 1 : 0);
    }
}

QString bars_time_text(float time) { return QString::number(int(time)); }

// 15-minute bars end at 1345; the exit closes at that bar's open, and a time no bar carries
// never comes.
TEST(CompiledRun, EndOfDayClosesOnTheBarOfItsTimeAtTheOpen) {
    for (const QString& time : {QStringLiteral("1345"), QStringLiteral("1347")}) {
        SCOPED_TRACE(time.toStdString());
        GeneratorSettings s = plain_settings();
        s.general.period = QStringLiteral("15分線");
        s.long_side.exit.end_of_day = true;
        s.long_side.exit.end_of_day_time = time;
        const QList<TokenLine> lines = compiled(s, on_bars({{LongEntryGrid, 1}}));
        RunnerFixture f(1);
        f.book.period_index = 4;
        ASSERT_TRUE(f.book.fold_base_bars().ok());
        const BarTable& bars = f.book.display_bars;
        ASSERT_EQ(bars.count, 20);
        ASSERT_EQ(bars(20, kBarTime), 1345);
        run_over(f, lines, 4, 20);
        const bool closes = time == bars_time_text(bars(20, kBarTime));
        EXPECT_EQ(f.runner.runtime.positions.count, closes ? 0 : 1);
        if (closes) {
            EXPECT_EQ(reference_price(f), bars(20, kBarOpen));
            EXPECT_EQ(log_of(f, 20).size(), 1u);
            for (int b = 2; b < 20; ++b) EXPECT_TRUE(log_of(f, b).empty()) << b;
        }
    }
}

// A variable reference price of 0 would leave the latch at 0: a rerun over the bar fires the
// section again. The SMS and the sound hold to once a bar by themselves and the position guards
// pass again (the book is back where the bar began), but the command file may be written twice a
// bar; the compiled latch keeps the slot off 0.
TEST(CompiledRun, AReferencePriceOfZeroSendsNothingTwiceOnARerun) {
    const QString kept = QStringLiteral("|000|0250|003|270參考價位");
    struct Case {
        const char* what;
        GeneratorGrid grid;       // the section that fires on bar 3
        bool as_compiled;         // else the latch set of the plain reference price
        int command_files;        // after the run and the rerun
    };
    const Case cases[] = {
        {"entry, as compiled", LongEntryGrid, true, 1},
        {"entry, the plain latch", LongEntryGrid, false, 2},
        {"conditional exit, as compiled", LongExitGrid, true, 1},
        {"conditional exit, the plain latch", LongExitGrid, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GeneratorSettings s = plain_settings();
        s.general.system_route = false;
        s.general.sms = true;
        s.long_side.entry.sound = s.long_side.exit.sound = true;
        GeneratorGridLines g;
        g[PrefixGrid] = rows({"Va = 0"});
        if (c.grid == LongEntryGrid) {
            s.long_side.entry.reference_price = QStringLiteral("Va");
            g[LongEntryGrid] = rows({"If Vx = 3 Then"});
        } else {
            s.long_side.exit.reference_price = QStringLiteral("Va");
            g[LongEntryGrid] = rows({"If Vx = 1 Then"});
            g[LongExitGrid] = rows({"If Vx = 3 Then"});
        }
        QList<TokenLine> lines = compiled(s, g);
        int kept_lines = 0;
        for (TokenLine& l : lines) {
            if (!l.endsWith(kept)) continue;
            ++kept_lines;
            if (!c.as_compiled) l.chop(kept.size());
        }
        EXPECT_EQ(kept_lines, 1);

        RunnerFixture f(1);
        f.use_drives();
        f.runner.strategy_running = true;
        f.runner.clock = [] { return QDateTime(QDate(2026, 3, 2), QTime(13, 0)); };
        set_bars(f, {{100, 101, 99, 100}, {100, 101, 99, 100}, {100, 101, 99, 100}});
        run_over(f, lines, 2, 3);
        ASSERT_EQ(f.host.orders.size(), 1u);
        ASSERT_EQ(f.host.sms.size(), 1u);
        ASSERT_EQ(f.host.sounds.size(), 1u);
        const int held = f.runner.runtime.positions.count;
        f.run_again();
        expect_normal(f);
        EXPECT_EQ(int(f.host.orders.size()), c.command_files);
        EXPECT_EQ(f.host.sms.size(), 1u);
        EXPECT_EQ(f.host.sounds.size(), 1u);
        EXPECT_EQ(f.runner.runtime.positions.count, held);
    }
}

// An entry grid of more If rows than the runner nests, then a statement: the long entry comes
// only when every row holds, whichever does not, and the statement runs once with it and once
// more on the rerun's replay, as with a grid the runner nests as it stands.
TEST(CompiledRun, EveryRowOfAGridPastTheLevelsHasToHold) {
    for (const int n : {10, 30}) {
        for (const int failing : {0, 1, 18, 19, n}) {
            if (failing > n) continue;
            SCOPED_TRACE(std::to_string(n) + " rows, row " + std::to_string(failing) + " false");
            std::vector<std::string> words(size_t(n), "If Vx = 1 Then");  // Vx is the bar
            if (failing > 0) words[size_t(failing - 1)] = "If Vx = 2 Then";
            words.push_back("Vb = Vb + 1");
            const QList<TokenLine> lines = compiled(plain_settings(), [&] {
                GeneratorGridLines g;
                g[LongEntryGrid] = rows(words);
                return g;
            }());
            RunnerFixture f(1);
            set_bars(f, {{100, 101, 99, 100}});
            run_over(f, lines, 2, 1);
            const bool enters = failing == 0;
            EXPECT_EQ(f.runner.runtime.positions.count, enters ? 1 : 0);
            EXPECT_EQ(f.runner.runtime.variables.numeric[1], enters ? 1 : 0);
            f.run_again();
            expect_normal(f);
            EXPECT_EQ(f.runner.runtime.positions.count, enters ? 1 : 0);
            EXPECT_EQ(f.runner.runtime.variables.numeric[1], enters ? 2 : 0);
        }
    }
}

}  // namespace
}  // namespace kavo::testing
