/*
 * Feeds short strategy programs through the whole back-test and checks how the run ended, what the
 * host was told, which rows table perform holds and what state the engine keeps. The engine checks
 * a program, loads bars when asked to, then executes it bar by bar, and closed trades become rows.
 * Engine, request, host and data bases carry over from one run to the next inside a test unless
 * the test replaces them, and several tests use this to show what a run clears, restores or keeps.
 */
#include "backtest_fixture.h"

#include "support/qt_printers.h"
#include "strategy/program/container.h"
#include "support/utf8.h"

#include <QFile>
#include <QRandomGenerator>

using kavo::BacktestEnd;
using kavo::BacktestEngine;
using kavo::BacktestMode;
using kavo::BacktestTrade;
using kavo::CodePage;
using kavo::PerformTable;
using kavo::StrategyRuntime;
using kavo::write_container;
using kavo::testing::BacktestFixture;
using kavo::testing::BarAt;
using kavo::testing::bar_at;
using kavo::testing::history_days;
using kavo::testing::july_days;

namespace {

class BacktestRun : public BacktestFixture {
protected:
    void SetUp() override {
        BacktestFixture::SetUp();
        store_history(history_days(july_days(1, 10)));
    }
};

// Va keeps its value from bar to bar and so numbers the bars run: the trade opens on the first,
// bar 201, and closes on the third, bar 203. Vb is read again on each bar, so both prices are the
// closes of their own bars.
TEST_F(BacktestRun, ALongTradeOpenedAndClosedWritesOneRow) {
    const auto out = run({"Vb = @0340D", "Va = Va + 1", "If Va = 1 Then", "@2501.多單建倉/1/Vb", "EndIf", "If Va = 3 Then",
                          "@2503.多單平倉/1/Vb", "EndIf"});
    ASSERT_EQ(out.end, BacktestEnd::Finished) << out.failure.message.toStdString();
    // The newest 200 bars before the first date are loaded as warm-up and six days of 60 follow,
    // 560 in all. The run starts at 201 and leaves the last five, which gives 555 and 355.
    EXPECT_EQ(out.first_bar, 201);
    EXPECT_EQ(out.last_bar, 555);
    EXPECT_EQ(out.bars_run, 355);
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    const BarAt in = bar_at(*engine, 201), last = bar_at(*engine, 203);
    BacktestTrade expected{1, 1, in.date, in.time, 201, in.close, last.date, last.time, 203, last.close, 1, 2, false};
    EXPECT_EQ(r[0], expected);
    EXPECT_TRUE(host.messages.empty());
}

}  // namespace

namespace {

using Lines = std::vector<std::string>;

// Programs whose checks end the run before the bars: the message and its caption, and the rows
// of the earlier run left in table perform.
TEST_F(BacktestRun, FailedChecksShowTheirMessageAndKeepTheEarlierRows) {
    struct Case {
        const char* name;
        Lines program;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {"no tokens", {"", ""}, "無程式資料，無法執行!!", "錯誤"},
        {"End If first", {"EndIf", "If Va = 1 Then"}, "有EndIf，沒有If!!", "語法錯誤"},
        {"If left open", {"If Va = 1 Then"}, "If與EndIf沒有對應!!", "語法錯誤"},
        {"Next first", {"Next", "For:a:1/2/1"}, "有Next，沒有For!!", "錯誤"},
        {"For left open", {"For:a:1/2/1"}, "For與Next沒有對應!!", "錯誤"},
        {"End Sub first", {"EndSub", "Sub:x"}, "有End Sub，沒有Sub!!", "錯誤"},
        {"Sub left open", {"Sub:x"}, "Sub與End Sub沒有對應!!", "錯誤"},
        {"ElseIf before any If", {"ElseIf Va = 1 Then", "If Va = 2 Then", "EndIf"}, "ElseIf前沒有If!!", "語法錯誤"},
        {"Else before any If", {"Else", "If Va = 2 Then", "EndIf"}, "Else前沒有If!!", "語法錯誤"},
        {"Else after every End If", {"If Va = 2 Then", "EndIf", "Else"}, "Else後沒有End If!!", "語法錯誤"},
        {"Goto past the end", {"Va = 1", "Goto:990"}, "行號20 Goto位址錯誤!!", "語法錯誤"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case keeps the program of the case before from deciding this one.
        engine = std::make_unique<BacktestEngine>(*drives, CodePage::big5(), u("c:\\mirvap"));
        ASSERT_TRUE(working->exec(u("DELETE FROM perform")).ok());
        earlier_rows(2);
        host.messages.clear();
        const auto out = run(c.program);
        // The For and Sub cases carry the same caption, so the name is needed to pick out the one
        // case that expects NoProgram.
        EXPECT_EQ(out.end, c.caption == std::string("錯誤") && std::string(c.name) == "no tokens" ? BacktestEnd::NoProgram
                                                                                                   : BacktestEnd::FailedCheck);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].first, u(c.text));
        EXPECT_EQ(host.messages[0].second, u(c.caption));
        EXPECT_EQ(rows().size(), 2u);
        EXPECT_EQ(out.bars_run, 0);
    }
}

// Va is 1, so the block holding @1560D would not be entered. The refusal therefore comes from
// looking through the program beforehand and not from reaching the token.
TEST_F(BacktestRun, ConcentrationAnywhereEndsTheRunSilentlyBeforeTheTableIsTouched) {
    earlier_rows(3);
    const auto out = run({"Va = 1", "If Va = 2 Then", "Vb = @1560D", "EndIf"});
    EXPECT_EQ(out.end, BacktestEnd::Refused);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(rows().size(), 3u);
}

// Faults end the run without a message; the earlier run's rows stay, as after a failed run.
TEST_F(BacktestRun, RunFaultsEndSilentlyAndLeaveTheEarlierRows) {
    // Each of the 21 blocks has its own EndIf, so the pairing check passes and only the depth
    // reached while running is at fault.
    Lines deep_ifs(21, "If 1 = 1 Then");
    deep_ifs.insert(deep_ifs.end(), 21, "EndIf");
    Lines names;
    for (int n = 1; n <= 256; ++n) names.push_back("#n" + std::to_string(n) + " = 1");
    struct Case {
        const char* name;
        Lines program;
    };
    // These programs pass the checks made before the bars and fail while executing. Goto:0 shows
    // the difference: the check that refuses Goto:990 above lets it through.
    const Case cases[] = {
        {"a 21st If level", deep_ifs},
        {"a 256th named variable", names},
        {"an array cell beyond 251", {"@24101252000000000005"}},
        {"an array number beyond 10", {"@24111001000000000005"}},
        {"a counter slot beyond the back-test's ten", {"@2380/0/10/1 = 5"}},
        {"a file path that leaves its drive", {"@129c:\\..\\..\\x.txt"}},
        {"a token without its period letter", {"Va = @0340Z"}},
        {"a Goto to line 0", {"Va = 1", "Goto:0"}},
        {"a text read as a number that is none", {"@2501.多單建倉/x/1000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(working->exec(u("DELETE FROM perform")).ok());
        earlier_rows(2);
        host.messages.clear();
        const auto out = run(c.program);
        EXPECT_EQ(out.end, BacktestEnd::RunFault) << out.failure.message.toStdString();
        EXPECT_FALSE(out.failure.message.isEmpty());
        EXPECT_TRUE(host.messages.empty()) << host.texts().join(u'\n').toStdString();
        EXPECT_EQ(rows().size(), 2u);
    }
}

// Program files hold any number of tokens a line; a run holds 200.
TEST_F(BacktestRun, ALineOfMoreThanTwoHundredTokensIsARunFault) {
    // Four leading items and 199 more make 203, just over what a run holds.
    QStringList items{u("102"), u("201"), u("100"), u("008")};
    for (int k = 0; k < 199; ++k) items << (k % 2 ? u("000") : u("0251"));
    QRandomGenerator random(3);
    ASSERT_TRUE(write_container(*drives, u("c:\\mirvap\\long.rda"), u("長"), items, QString(), CodePage::big5(), random).ok());
    earlier_rows(2);
    const auto out = run_file(u("c:\\mirvap\\long.rda"));
    EXPECT_EQ(out.end, BacktestEnd::RunFault) << out.failure.message.toStdString();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(rows().size(), 2u);
}

// RAISE(ABORT) undoes only the failing insert, so the row of the first trade would stay if the run
// did not take it back. The earlier rows go in before the trigger exists, so it cannot stop them.
TEST_F(BacktestRun, AFailedRowWriteEndsTheRunAndRestoresTheEarlierRows) {
    earlier_rows(4);
    ASSERT_TRUE(working->exec(u("CREATE TRIGGER second_row BEFORE INSERT ON perform WHEN NEW.seq = 2 "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END"))
                    .ok());
    // A one-bar trade on every second bar.
    const auto out = run({"Vb = @0340D", "Va = Va + 1", "If Va Mod 2 = 1 Then", "@2501.多單建倉/1/Vb", "Else",
                          "@2503.多單平倉/1/Vb", "EndIf"});
    EXPECT_EQ(out.end, BacktestEnd::RunFault);
    EXPECT_TRUE(out.failure.message.contains(u("disk full"))) << out.failure.message.toStdString();
    EXPECT_EQ(out.bars_run, 3);  // the fourth bar's close fails
    ASSERT_EQ(rows().size(), 4u);
    EXPECT_EQ(rows()[0].profit, 7);
}

// The first run leaves a working program in the engine. A missing file must not cause that program
// to be executed again, which bars_run 0 shows.
TEST_F(BacktestRun, AProgramFileThatDoesNotReadRunsNothing) {
    earlier_rows(1);
    ASSERT_EQ(run({"Va = Va + 1"}).end, BacktestEnd::Finished);
    earlier_rows(1);
    const auto out = run_file(u("c:\\mirvap\\missing.rda"));
    EXPECT_EQ(out.end, BacktestEnd::Unreadable);
    EXPECT_EQ(out.bars_run, 0);
    EXPECT_EQ(rows().size(), 1u);
}

// A program file cut off (a full disk, a copy that stopped) would run as a shorter program: it
// is refused like an unreadable one, and the program the engine held stays as it was.
TEST_F(BacktestRun, AProgramFileCutOffRunsNothingAndTheEarlierProgramStays) {
    ASSERT_EQ(run({"Va = Va + 1", "Vb = Vb + 2", "Vc = Vc + 3"}).end, BacktestEnd::Finished);
    const kavo::StrategyProgram before = engine->program;
    const int period_before = engine->backtest_period;
    // The fourth line and period 3 both differ from the held program, so a read that stored even
    // part of this file would show in the comparisons at the end.
    const QString path = write_program({"Va = Va + 1", "Vb = Vb + 2", "Vc = Vc + 3", "Vd = Vd + 4"}, 3, u("cut.rda"));
    QFile file(host_path(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    // Cut at the end of the line before the last: the end mark and the last items are gone.
    const qsizetype last_line = whole.lastIndexOf("\r\n", whole.size() - 3) + 2;
    // A line break that ends the file sits at size - 2, so the search from size - 3 finds the one
    // before the last line; adding 2 keeps that break in the file.
    ASSERT_TRUE(file.resize(last_line));
    file.close();

    const auto out = run_file(path);
    EXPECT_EQ(out.end, BacktestEnd::Unreadable);
    EXPECT_EQ(out.bars_run, 0);
    EXPECT_EQ(engine->program.line_count, before.line_count);
    EXPECT_EQ(engine->program.program_lines, before.program_lines);
    EXPECT_EQ(engine->program.program_period, before.program_period);
    EXPECT_EQ(engine->backtest_period, period_before);
}

TEST_F(BacktestRun, ControlFlowOfTheBarLoop) {
    struct Case {
        const char* name;
        Lines program;
        // Expected Va and Vb after the last bar; they are numeric variables 0 and 1.
        float a, b;
    };
    const Case cases[] = {
        {"an If takes any value but 0", {"If 1 + 1 Then", "Va = 1", "EndIf"}, 1, 0},
        {"an ElseIf takes 1 alone", {"If 0 Then", "ElseIf 1 + 1 Then", "Va = 1", "Else", "Vb = 1", "EndIf"}, 0, 1},
        {"Else after a taken branch skips", {"If 1 Then", "Va = 1", "Else", "Vb = 1", "EndIf"}, 1, 0},
        {"a For of three turns leaves its variable at 4", {"For:a:1/3/1", "Vb = Vb + 1", "Next", "Vb = Vb - 3"}, 4, 0},
        {"a For from 1 to 0 is skipped", {"Va = 9", "For:a:1/0/1", "Vb = 1", "Next"}, 9, 0},
        {"a For of step 0 is skipped", {"Va = 9", "For:a:1/5/0", "Vb = 1", "Next"}, 9, 0},
        {"a Goto to its own line ends the bar", {"Va = Va + 1", "Goto:20", "Vb = 1"}, 355, 0},
        {"GoSub returns after the call", {"GoSub:x", "Vb = Va", "Exit", "Sub:x", "Va = 5", "EndSub"}, 5, 5},
        // Loop and block depths start fresh on every bar: leaving a For with Exit on every bar is
        // no fault after twenty bars.
        {"Exit inside a For on every bar", {"Va = Va + 1", "For:b:1/3/1", "Exit", "Next"}, 355, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = run(c.program);
        ASSERT_EQ(out.end, BacktestEnd::Finished) << out.failure.message.toStdString();
        EXPECT_EQ(engine->runtime.variables.numeric[0], c.a);
        EXPECT_EQ(engine->runtime.variables.numeric[1], c.b);
    }
}

// The trades run from 201 to 202 and from 203 to 204, so two rows are complete when the stop
// comes. Unlike a fault, a stop keeps the new rows, and the five earlier ones are gone.
TEST_F(BacktestRun, AStopRequestKeepsTheRowsSoFarAndSaysSoOnce) {
    earlier_rows(5);
    host.stop_at_check = 4;  // bars 201 to 204 run
    const auto out = run({"Vb = @0340D", "Va = Va + 1", "If Va Mod 2 = 1 Then", "@2501.多單建倉/1/Vb", "Else",
                          "@2503.多單平倉/1/Vb", "EndIf"});
    EXPECT_EQ(out.end, BacktestEnd::Stopped);
    EXPECT_EQ(out.bars_run, 4);
    EXPECT_EQ(host.texts(), QStringList{u("回測處理程序中止!!")});
    EXPECT_EQ(host.messages[0].second, QString());
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].seq, 2);
    EXPECT_EQ(r[1].out_k, 204);
}

TEST_F(BacktestRun, ProgressIsShownOnlyWhenAskedFor) {
    host.show_progress = true;
    ASSERT_EQ(run({"Va = 1"}).end, BacktestEnd::Finished);
    // One line for the preparation and one for each of the 355 bars, so index 4 below is the
    // fourth bar: 850, 855, 900, 905.
    ASSERT_EQ(host.progress_lines.size(), 356u);
    EXPECT_EQ(host.progress_lines[0], u("初始資料處理中..."));
    EXPECT_EQ(host.progress_lines[1], u("計算 1050705 850"));
    EXPECT_EQ(host.progress_lines[4], u("計算 1050705 905"));
    host.show_progress = false;
    host.progress_lines.clear();
    ASSERT_EQ(run({"Va = 1"}).end, BacktestEnd::Finished);
    EXPECT_TRUE(host.progress_lines.empty());
}

TEST_F(BacktestRun, TheRunStartsAtTheFirstDateAndLeavesTheLastFiveBars) {
    struct Case {
        const char* first;
        const char* last;
        int first_bar, bars_run;
    };
    // Bars in range less five are run: six days give 360 - 5 = 355, one day 60 - 5 = 55. With no
    // bar in range the first bar is still one past those loaded, 200 + 1 or 0 + 1.
    const Case cases[] = {
        {"1050705", "1050710", 201, 355},
        {"1050701", "1050701", 1, 55},    // no warm-up before the first day
        {"1050720", "1050730", 201, 0},   // after every bar: 200 warm-up bars and nothing runs
        {"1050601", "1050630", 1, 0},     // before every bar: nothing loaded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        request.first_date = u(c.first);
        request.last_date = u(c.last);
        const auto out = run({"Va = Va + 1"});
        ASSERT_EQ(out.end, BacktestEnd::Finished) << out.failure.message.toStdString();
        EXPECT_EQ(out.first_bar, c.first_bar);
        EXPECT_EQ(out.bars_run, c.bars_run);
        EXPECT_EQ(engine->runtime.variables.numeric[0], float(c.bars_run));
        EXPECT_TRUE(rows().empty());
    }
}

TEST_F(BacktestRun, EachRunStartsWithEmptyStoresAndHistory) {
    ASSERT_EQ(run({"Va = 7", "#n = 3", "@2380/0/2/1 = 4"}).end, BacktestEnd::Finished);
    EXPECT_EQ(engine->runtime.bar_slots.at(2, 300), 4);
    // This run loads 200 + 60 = 260 bars and executes 55. Bar 300 and a history entry 100 back lie
    // outside what it writes, so a value left from the first run would still be found there.
    request.first_date = u("1050710");  // fewer bars than the history keeps
    ASSERT_EQ(run({"Vb = 1"}).end, BacktestEnd::Finished);
    const StrategyRuntime& rt = engine->runtime;
    EXPECT_EQ(rt.variables.numeric[0], 0);
    EXPECT_EQ(rt.variables.named_count, 0);
    EXPECT_EQ(rt.bar_slots.at(2, 300), 0);
    EXPECT_EQ(*rt.history.numeric(0, 100), 0);
    EXPECT_EQ(*rt.history.numeric(1, 1), 1);
}

TEST_F(BacktestRun, ASecondRunCanUseTheBarsOfTheFirst) {
    ASSERT_EQ(run({"Va = Va + 1"}).end, BacktestEnd::Finished);
    // With the table emptied, only bars kept in memory can supply the next 355. The load after
    // that runs 0 bars, which confirms that the rows were gone.
    ASSERT_TRUE(history->exec(u("DELETE FROM tx5")).ok());
    request.load_bars = false;
    const auto out = run({"Va = Va + 1"});
    ASSERT_EQ(out.end, BacktestEnd::Finished);
    EXPECT_EQ(out.bars_run, 355);
    request.load_bars = true;
    EXPECT_EQ(run({"Va = Va + 1"}).bars_run, 0);
}

// An engine over another's bars runs on them without copying them, and a load of its own makes
// its own tables, leaving the other's as they were.
TEST_F(BacktestRun, AnEngineOverSharedBarsReadsThemUntilItLoadsItsOwn) {
    request.program_path = write_program({"Va = Va + @0340D"});
    ASSERT_EQ(run_file(request.program_path).end, BacktestEnd::Finished);
    const float owner_sum = engine->runtime.variables.numeric[0];
    // This engine reads the tables of the fixture's engine, which has to outlive it. The smaller
    // capacity shows that it has set up no full tables of its own.
    BacktestEngine over(*drives, CodePage::big5(), u("c:\\mirvap"), engine->bars);
    EXPECT_LT(over.bars.bars.capacity(), engine->bars.bars.capacity());
    PerformTable table(*working);
    request.load_bars = false;
    const auto shared = over.run(host, request, history.get(), table);
    ASSERT_EQ(shared.end, BacktestEnd::Finished);
    EXPECT_EQ(shared.bars_run, 355);
    EXPECT_EQ(over.runtime.variables.numeric[0], owner_sum);

    // Ten more days make the range 16 days: 960 - 5 = 955 bars run, and 200 + 960 = 1160 loaded
    // against the owner's 560.
    store_history(history_days(july_days(11, 20)));
    request.last_date = u("1050720");
    request.load_bars = true;
    const auto loaded = over.run(host, request, history.get(), table);
    ASSERT_EQ(loaded.end, BacktestEnd::Finished);
    EXPECT_EQ(loaded.bars_run, 355 + 10 * 60);
    EXPECT_EQ(over.bars.bars.count, engine->bars.bars.count + 10 * 60);
    EXPECT_EQ(bar_at(over, engine->bars.bars.count).close, bar_at(*engine, engine->bars.bars.count).close);
    EXPECT_GT(over.runtime.variables.numeric[0], owner_sum);
}

// Each entry is the number of checks the host had counted when it heard of the load, so 0 means
// before the first bar. The second run reuses the bars and adds no entry.
TEST_F(BacktestRun, TheHostHearsOfLoadedBarsBeforeTheFirstBar) {
    ASSERT_EQ(run({"Va = Va + 1"}).end, BacktestEnd::Finished);
    EXPECT_EQ(host.loaded_after_checks, std::vector<int>{0});
    request.load_bars = false;
    ASSERT_EQ(run({"Va = Va + 1"}).end, BacktestEnd::Finished);
    EXPECT_EQ(host.loaded_after_checks, std::vector<int>{0});
    // A program that ends the run before the load: nothing to hear.
    request.load_bars = true;
    host.loaded_after_checks.clear();
    EXPECT_EQ(run({}).end, BacktestEnd::NoProgram);
    EXPECT_TRUE(host.loaded_after_checks.empty());
}

// A ten-minute program runs on folded bars and still reads the five-minute ones.
TEST_F(BacktestRun, AFoldedProgramRunsOnItsPeriodsBars) {
    request.program_path = write_program({"Va = @0340E", "Vb = @0340D", "Vc = Vc + 1"}, 3);
    request.mode = BacktestMode::Backtest;
    PerformTable table(*working);
    const auto out = engine->run(host, request, history.get(), table);
    ASSERT_EQ(out.end, BacktestEnd::Finished) << out.failure.message.toStdString();
    EXPECT_EQ(engine->backtest_period, 3);
    // Four days before the first date hold 120 ten-minute bars, fewer than the warm-up asks.
    EXPECT_EQ(engine->bars.bars.count, 4 * 30 + 6 * 30);
    EXPECT_EQ(engine->bars.base_bars.count, 10 * 60);
    // The 120 warm-up bars put the first at 121; six days of 30 less five leave 175, so the last
    // bar run is 295.
    EXPECT_EQ(out.first_bar, 121);
    EXPECT_EQ(out.bars_run, 6 * 30 - 5);
    // Each bar carries the time of its newest five-minute bar: 1345, 1335 .. 1305 are not run.
    const BarAt last = bar_at(*engine, out.last_bar);
    EXPECT_EQ(last.time, 1255);
    // Both reads give the same price because a ten-minute bar closes with its newest five-minute
    // bar.
    EXPECT_EQ(engine->runtime.variables.numeric[0], last.close);
    EXPECT_EQ(engine->runtime.variables.numeric[1], last.close);
    EXPECT_EQ(engine->runtime.variables.numeric[2], float(out.bars_run));
}

}  // namespace
