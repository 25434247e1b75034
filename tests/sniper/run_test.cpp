// Day-trade programs in the chart's runner over a few explicit bars: one entry at a time, every
// exit closing it whole, and a rerun over a bar that repeats only the positions and the mark.

#include "generator/compile_fixture.h"
#include "sniper/sniper_compile.h"
#include "sniper/sniper_settings.h"

#include "strategy/eval/operand_helpers.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

SniperSettings setup(bool is_long) {
    SniperSettings s = loaded_sniper_settings(QStringLiteral("ding.wav"));
    s.long_side = is_long;
    s.short_side = !is_long;
    return s;
}

QList<TokenLine> day_trade(const SniperSettings& s, const std::vector<std::string>& entry,
                          const std::vector<std::string>& exits = {}) {
    const Result<QList<TokenLine>> lines = compile_day_trade(s, rows(entry), rows(exits));
    EXPECT_TRUE(lines.ok()) << lines.error().toStdString();
    return lines ? *lines : QList<TokenLine>{};
}

void run_over(RunnerFixture& f, const QList<TokenLine>& lines, int last_bar) {
    f.load(program_from(lines, 2));
    track_bars(f);
    f.view(1, last_bar);
    f.run_fresh();
    expect_normal(f);
}

std::vector<std::string> marks(const RunnerFixture& f, int last_bar) {
    std::vector<std::string> out;
    for (int b = 1; b <= last_bar; ++b) {
        for (const QString& r : log_of(f, b)) out.push_back(std::to_string(b) + ":" + r.toStdString());
    }
    return out;
}

// An entry condition true on every bar: the program enters from flat only, so the exit of bar 3
// lets the next entry come on bar 4.
TEST(DayTradeRun, OneEntryAtATimeEachExitClosingItWhole) {
    for (const bool is_long : {true, false}) {
        SCOPED_TRACE(is_long ? "long" : "short");
        SniperSettings s = setup(is_long);
        s.lots = QStringLiteral("2");
        RunnerFixture f(1);
        set_bars(f, {{100, 101, 99, 100}, {101, 102, 100, 101}, {102, 103, 101, 102}, {103, 104, 102, 103}});
        run_over(f, day_trade(s, {"If Vx > 0 Then"}, {"If Vx = 3 Then"}), 4);
        const PositionBook& book = f.runner.runtime.positions;
        ASSERT_EQ(book.count, 1);
        EXPECT_EQ(book.entry(1).price, 103);
        EXPECT_EQ(book.entry(1).quantity, 2);
        EXPECT_EQ(book.entry(1).direction, is_long ? 1 : -1);
        const std::string entry = is_long ? "D/▲" : "U/▼";
        const std::string exit = is_long ? "D/◎" : "U/◎";
        EXPECT_EQ(marks(f, 4), (std::vector<std::string>{"1:1/16777215/" + entry, "3:1/16777215/" + exit,
                                                         "4:1/16777215/" + entry}));
    }
}

// Long at 100 on bar 1; 20 points either way.
TEST(DayTradeRun, StopLossAndTakeProfitCloseAtTheClose) {
    const struct {
        const char* what;
        bool stop_loss;
        Prices bar2;
        bool fires;
    } cases[] = {
        {"stop-loss at a close of 79", true, {90, 91, 79, 79}, true},
        {"stop-loss not at 81", true, {90, 91, 81, 81}, false},
        {"take-profit at a close of 121", false, {110, 121, 109, 121}, true},
        {"take-profit not at 119", false, {110, 119, 109, 119}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SniperSettings s = setup(true);
        (c.stop_loss ? s.stop_loss : s.take_profit) = true;
        RunnerFixture f(1);
        set_bars(f, {{100, 101, 99, 100}, c.bar2});
        run_over(f, day_trade(s, {"If Vx = 1 Then"}), 2);
        EXPECT_EQ(f.runner.runtime.positions.count, c.fires ? 0 : 1);
        const Result<float> price = find_named_value(f.runner.runtime.variables, u"參考價位#");
        ASSERT_TRUE(price.ok());
        EXPECT_EQ(*price, c.fires ? c.bar2.close : 100);
    }
}

// Five-minute bars: 1345 is the day's last bar and closes the short at its open; 1347 is no bar.
TEST(DayTradeRun, TheTailExitActsOnTheBarOfItsTime) {
    for (const QString& time : {QStringLiteral("1345"), QStringLiteral("1347")}) {
        SCOPED_TRACE(time.toStdString());
        SniperSettings s = setup(false);
        s.tail_exit = true;
        s.tail_exit_time = time;
        RunnerFixture f(1);
        ASSERT_TRUE(f.book.fold_base_bars().ok());
        const BarTable& bars = f.book.display_bars;
        ASSERT_EQ(bars(kBarsPerDay, kBarTime), 1345);
        run_over(f, day_trade(s, {"If Vx = 1 Then"}), kBarsPerDay);
        const bool closes = time == QStringLiteral("1345");
        EXPECT_EQ(f.runner.runtime.positions.count, closes ? 0 : 1);
        EXPECT_EQ(log_of(f, kBarsPerDay).size(), closes ? 1u : 0u);
    }
}

// However long the list, the entry comes only on a bar on which every row holds, whichever row
// does not; and it is put back on a rerun over that bar.
TEST(DayTradeRun, EveryRowOfALongListHasToHold) {
    for (const int n : {18, 19, 40, 100}) {
        for (const int failing : {0, 1, 17, 18, 19, n}) {
            if (failing > n) continue;
            SCOPED_TRACE(std::to_string(n) + " rows, row " + std::to_string(failing) + " false");
            std::vector<std::string> entry(size_t(n), "If Vx = 1 Then");  // Vx is the bar
            if (failing > 0) entry[size_t(failing - 1)] = "If Vx = 2 Then";
            RunnerFixture f(1);
            set_bars(f, {{100, 101, 99, 100}});
            run_over(f, day_trade(setup(true), entry), 1);
            EXPECT_EQ(f.runner.runtime.positions.count, failing == 0 ? 1 : 0);
            f.run_again();
            expect_normal(f);
            EXPECT_EQ(f.runner.runtime.positions.count, failing == 0 ? 1 : 0);
            EXPECT_EQ(log_of(f, 1).size(), failing == 0 ? 1u : 0u);
        }
    }
}

// The bar that fired is run again as the quotes come in: the position and the mark are put back,
// the order, the message and the sound are not sent again.
TEST(DayTradeRun, ARerunOverTheBarSendsNothingTwice) {
    for (const bool system_route : {true, false}) {
        SCOPED_TRACE(system_route ? "system" : "command file");
        SniperSettings s = setup(true);
        s.system_route = system_route;
        s.sms = true;
        s.entry_sound = true;
        RunnerFixture f(1);
        f.use_drives();
        f.runner.strategy_running = true;
        f.runner.clock = [] { return QDateTime(QDate(2026, 3, 2), QTime(9, 0)); };
        run_over(f, day_trade(s, {"If Vx = 1 Then"}), 1);
        ASSERT_EQ(f.runner.runtime.positions.count, 1);
        const size_t orders = f.host.orders.size();
        EXPECT_EQ(orders, system_route ? 0u : 1u);  // the system route's order line does nothing in the runner
        EXPECT_EQ(f.host.sms.size(), 1u);
        EXPECT_EQ(f.host.sounds, (std::vector<QString>{QStringLiteral("ding.wav")}));
        f.run_again();
        expect_normal(f);
        EXPECT_EQ(f.runner.runtime.positions.count, 1);
        EXPECT_EQ(f.host.orders.size(), orders);
        EXPECT_EQ(f.host.sms.size(), 1u);
        EXPECT_EQ(f.host.sounds.size(), 1u);
        EXPECT_EQ(log_of(f, 1).size(), 1u);
    }
}

}  // namespace
}  // namespace kavo::testing
