/*
 * Runs small strategy programs on a runner over made-up price bars and checks how each run ends
 * and what it leaves behind. A test loads program lines into the fixture, sets the visible bars,
 * then starts a fresh run or a rerun. It reads the result from the variables, their history per
 * bar, the flags, and the calls recorded by the fixture's host. Order matters: a fresh run starts
 * over and makes the structure checks, while a rerun goes on from the state the last run left. The
 * closing tests run one program twice with different calculation paths and compare the results bit
 * by bit.
 */
#include "runner_fixture.h"

#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <bit>
#include <map>

namespace kavo::testing {
namespace {

// ---- the bar loop, history and reruns ----

TEST(BarLoop, FreshRunRerunAndNewBar) {
    RunnerFixture f;
    // Va counts passes over the program, so its value shows how many bars ran and its history
    // shows which bar each value belongs to.
    f.load(program_of({"Va = Va + 1"}));
    // The first visible bar is the third of day 2: the run starts at the day's first bar.
    const int day2 = f.first_bar_of_day(2);
    // Eight bars are visible, day2 + 2 to day2 + 9. The run adds the two earlier bars of the day,
    // which gives the ten bars expected below.
    f.view(day2 + 2, day2 + 9);
    f.run_fresh();
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    EXPECT_EQ(f.runner.bars_run, 10);
    EXPECT_EQ(f.var('a'), 10);
    // Index 0 is the newest bar and higher indexes go back in time: back 0 holds 10 and back 9
    // holds 1, the value after the first bar.
    for (int back = 0; back < 10; ++back) EXPECT_EQ(f.history('a', back), 10 - back) << back;
    EXPECT_FALSE(f.flags.fresh_run);
    EXPECT_EQ(f.host.finished, 1);

    // A rerun repeats the newest bar: the variables go on, index 1 keeps the bar before.
    f.run_again();
    EXPECT_EQ(f.runner.bars_run, 1);
    EXPECT_EQ(f.var('a'), 11);
    EXPECT_EQ(f.history('a', 0), 11);
    // The rerun adds to the 10 already reached and does not roll the bar back first, so index 0
    // becomes 11. The bar before had ended at 9, and index 1 must still hold that, because a rerun
    // moves no history.
    EXPECT_EQ(f.history('a', 1), 9);
    f.run_again();
    EXPECT_EQ(f.var('a'), 12);
    EXPECT_EQ(f.history('a', 1), 9);

    // A new bar: the former newest runs once more and moves to index 1, then the new one runs.
    f.view(day2 + 3, day2 + 10);
    // The flag tells the next run that a bar was added. That run handles it and clears it, as the
    // last check of this test shows.
    f.flags.new_bar_pending = true;
    f.run_again();
    EXPECT_EQ(f.runner.bars_run, 2);
    // Va stood at 12. The former newest bar runs once more and makes it 13, which moves to index
    // 1; the new bar then makes it 14. The 9 that was at index 1 moves on to index 2.
    EXPECT_EQ(f.var('a'), 14);
    EXPECT_EQ(f.history('a', 0), 14);
    EXPECT_EQ(f.history('a', 1), 13);
    EXPECT_EQ(f.history('a', 2), 9);
    EXPECT_FALSE(f.flags.new_bar_pending);
}

TEST(BarLoop, StartBarAndItsLimit) {
    struct Case {
        const char* what;
        bool one_long_day;  // every bar on one date
        int first_visible, last;
        int expected_start_bar;  // run_start_bar: the first bar of the day
        int expected_bars;
    };
    // The look-back before the first visible bar is capped at 100 bars. In the last case the loop
    // begins at bar 150 - 100 = 50, and bars 50 to 155 make 106, yet run_start_bar still names the
    // day's first bar, 1. In the case before it the day began 99 bars back, which is within the
    // cap, so bars 1 to 100 all run.
    const Case cases[] = {
        {"first bar of a day", false, 121, 128, 121, 8},
        {"third bar of the day", false, 123, 128, 121, 8},
        {"the day began 99 bars before", true, 100, 100, 1, 100},
        {"the day began 149 bars before: 100 bars before", true, 150, 155, 1, 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f(5);
        if (c.one_long_day) {
            // With one date on all bars, the day's first bar is bar 1, which puts it far enough
            // back to reach the cap.
            for (int b = 1; b <= f.book.display_bars.count; ++b) f.book.display_bars(b, kBarDate) = 1150302;
        }
        f.load(program_of({"Va = Va + 1"}));
        f.view(c.first_visible, c.last);
        f.run_fresh();
        ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
        EXPECT_EQ(f.runner.runtime.run_start_bar, c.expected_start_bar);
        EXPECT_EQ(f.runner.bars_run, c.expected_bars);
    }
}

TEST(BarLoop, AFreshRunStartsWithoutTheHistoryOfTheLastRun) {
    RunnerFixture f;
    f.load(program_of({"Va = 5", "Vb = 1"}));
    f.view(1, 20);
    f.run_fresh();
    f.load(program_of({"Vb = 2"}));
    // The second run covers three bars, so indexes 0 to 2 are its own. Index 3 would show Vb = 1
    // from the first run if the old history had been kept.
    f.view(f.first_bar_of_day(2), f.first_bar_of_day(2) + 2);
    f.run_fresh();
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal);
    EXPECT_EQ(f.history('b', 2), 2);
    EXPECT_EQ(f.history('b', 3), 0);
    // The second program does not assign Va, so a 5 found here could come only from the first run.
    EXPECT_EQ(f.history('a', 5), 0);
}

TEST(BarLoop, AFreshRunDrawsTheSameRandomNumbersAgain) {
    RunnerFixture f;
    // Vb adds up the draws of all bars. Comparing it after the second fresh run therefore covers
    // the whole sequence and not just the draw of the newest bar.
    f.load(program_of({"Va = @189", "Vb = Vb + Va"}));
    f.view(1, 20);
    f.run_fresh();
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    const float a = f.var('a'), b = f.var('b');
    // A rerun of the newest bar draws on.
    f.run_again();
    EXPECT_NE(f.var('a'), a);
    f.run_fresh();
    EXPECT_EQ(f.var('a'), a);
    EXPECT_EQ(f.var('b'), b);
}

TEST(BarLoop, EmptyChartRunsNoBar) {
    RunnerFixture f;
    f.load(program_of({"Va = Va + 1"}));
    // A last bar of 0, below the first visible bar 1, stands for a chart without bars. The run
    // must still end normally and release run_in_progress.
    f.view(1, 0);
    f.run_fresh();
    EXPECT_EQ(f.runner.last_end(), RunEnd::Normal);
    EXPECT_EQ(f.runner.bars_run, 0);
    EXPECT_FALSE(f.runner.run_in_progress);
}

// One letter step per period index between the program's and the chart's, clamped at D and M.
TEST(BarLoop, TheProgramFollowsTheChartsPeriod) {
    // Both letters move by to - from. From 2 to 11 is nine steps: D becomes M, and F would pass M
    // and is held there. From 4 to 3 is one step back: D is held at D, while F becomes E.
    const struct {
        int from, to;
        const char* letters;  // of "@0340D" and "@0600F005" after the shift
    } cases[] = {
        {2, 6, "HJ"}, {2, 11, "MM"}, {6, 2, "DD"}, {11, 2, "DD"}, {4, 3, "DE"}, {5, 5, "DF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
        RunnerFixture f;
        f.load(program_of({"Va = @0340D + @0600F005"}, c.from));
        f.runner.shift_program_period(c.to);
        EXPECT_EQ(f.runner.program.program_period, c.to);
        const QString expected = line(std::string("Va = @0340") + c.letters[0] + " + @0600" + c.letters[1] + "005");
        EXPECT_EQ(f.runner.program.line(1), expected);
    }
}

// ---- assignments and the statements run on one bar ----

struct PassCase {
    const char* what;
    Lines program;
    // Just the letters listed are compared, so a case has to name a variable with the value 0 to
    // prove that a line was not reached.
    std::map<char, float> expected;
    // Blocks the structure checks refuse: run as a rerun, which checks nothing.
    bool unchecked = false;
};

// GoogleTest finds this function by its name and argument type and prints the case's text in a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.what; }

class OnePass : public ::testing::TestWithParam<PassCase> {};

TEST_P(OnePass, GivesTheVariables) {
    const PassCase& c = GetParam();
    RunnerFixture f;
    f.load(program_of(c.program));
    // First and last bar are the same and begin a day, so exactly one bar runs and the expected
    // values are those of a single pass.
    f.view(f.first_bar_of_day(2), f.first_bar_of_day(2));
    if (c.unchecked) {
        // The fresh run has to be refused first, which proves that the case belongs among the
        // unchecked ones. Its message is then cleared, since the common check below expects none,
        // and the rerun executes the same program without the checks.
        f.run_fresh();
        ASSERT_EQ(f.runner.last_end(), RunEnd::FailedCheck);
        f.host.messages.clear();
        f.run_again();
    } else {
        f.run_fresh();
    }
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    EXPECT_TRUE(f.host.messages.empty());
    for (const auto& [letter, value] : c.expected) EXPECT_EQ(f.var(letter), value) << "V" << letter;
}

// Line numbers in a Goto are ten times the line's position, so Goto:20 on the second line names
// itself. A loop variable ends one step past its bound: For 1 to 3 leaves Va at 4, with Vb = 1 + 2
// + 3 = 6. Where the body adds 4, Va goes 1 to 5, then 6 to 10, and the next step to 11 ends the
// loop after two rounds. A bare EndIf or Next ends the pass, which several cases use to show the
// depth that was left.
const PassCase kPasses[] = {
    {"arithmetic and the slots after Vl", {"Va = 2 + 3 * 4", "Vz = Va - 1", "Vm = Vz / 2"}, {{'a', 14}, {'z', 13}, {'m', 6.5f}}},
    {"If true and Else", {"Va = 1", "If Va > 0 Then", "Vb = 1", "Else", "Vb = 2", "EndIf"}, {{'b', 1}}},
    {"If false and Else", {"If Va > 0 Then", "Vb = 1", "Else", "Vb = 2", "EndIf", "Vc = 3"}, {{'b', 2}, {'c', 3}}},
    {"an If takes a condition of 2", {"Va = 2", "If Va Then", "Vb = 1", "EndIf"}, {{'b', 1}}},
    {"an ElseIf of 2 is passed over to the Else",
     {"Va = 2", "If 0 Then", "Vb = 1", "ElseIf Va Then", "Vb = 2", "Else", "Vb = 3", "EndIf"},
     {{'b', 3}}},
    {"an ElseIf of exactly 1", {"If 0 Then", "ElseIf 1 Then", "Vb = 5", "ElseIf 1 Then", "Vb = 6", "EndIf"}, {{'b', 5}}},
    {"after a taken branch ElseIf and Else skip nested blocks",
     {"If 1 Then", "Vb = 1", "ElseIf 1 Then", "If 1 Then", "Vb = 9", "EndIf", "Vb = 8", "Else", "Vb = 7", "EndIf",
      "Vc = 3"},
     {{'b', 1}, {'c', 3}}},
    {"a false If passes over a nested block's Else",
     {"If 0 Then", "If 1 Then", "Vb = 1", "Else", "Vb = 2", "EndIf", "Else", "Vc = 4", "EndIf"},
     {{'b', 0}, {'c', 4}}},
    {"an empty line inside an If block", {"If 1 Then", "", "Vb = 1", "EndIf", "Vc = 2"}, {{'b', 1}, {'c', 2}}},
    {"End If below depth 0 ends the pass", {"EndIf", "Va = 1"}, {{'a', 0}}, true},
    {"For 1 to 3", {"For:a:1/3/1", "Vb = Vb + Va", "Next"}, {{'a', 4}, {'b', 6}}},
    {"For 3 to 1 step -1", {"For:a:3/1/-1", "Vb = Vb + 1", "Next"}, {{'a', 0}, {'b', 3}}},
    {"For 1 to 0 runs nothing", {"Va = 9", "For:a:1/0/1", "Vb = 1", "Next"}, {{'a', 9}, {'b', 0}}},
    {"a step of 0 runs nothing", {"For:a:1/3/0", "Vb = 1", "Next", "Vc = 1"}, {{'a', 0}, {'b', 0}, {'c', 1}}},
    {"a loop not run continues after the first Next",
     {"For:a:1/0/1", "For:b:1/2/1", "Vc = Vc + 1", "Next", "Vd = 1", "Next", "Ve = 5"},
     {{'c', 0}, {'d', 1}, {'e', 0}}},
    {"For bounds from variables", {"Vc = 2", "Vd = 4", "#n = 1", "For:a:Vc/Vd/n#", "Vb = Vb + 1", "Next"},
     {{'a', 5}, {'b', 3}}},
    {"the body changes the loop variable", {"For:a:1/10/1", "Va = Va + 4", "Vb = Vb + 1", "Next"}, {{'b', 2}}},
    {"Exit For lowers the If depth it leaves",
     {"For:a:1/5/1", "If Va = 3 Then", "ExitFor", "EndIf", "Vb = Vb + 1", "Next", "Vc = 1"},
     {{'a', 3}, {'b', 2}, {'c', 1}}},
    {"Next without a loop ends the pass", {"Next", "Va = 1"}, {{'a', 0}}, true},
    {"Goto to its own line ends the pass", {"Va = 1", "Goto:20", "Vb = 1"}, {{'a', 1}, {'b', 0}}},
    {"Goto forward", {"Goto:30", "Va = 1", "Vb = 1"}, {{'a', 0}, {'b', 1}}},
    {"Goto past the last line ends the pass", {"Goto:190", "Va = 1"}, {{'a', 0}}, true},
    // Leaving forward across the End If lowers the depth once, so the second End If ends the pass.
    {"Goto forward out of an If", {"If 1 Then", "Goto:40", "EndIf", "Va = 1", "EndIf", "Vb = 1"}, {{'a', 1}, {'b', 0}}, true},
    // Three times back across the If line: the depth stays 1 at most, so the extra End If ends the pass.
    {"Goto back out of an If",
     {"Va = Va + 1", "If Va < 3 Then", "Goto:10", "EndIf", "Vb = 1", "EndIf", "Vc = 1"},
     {{'a', 3}, {'b', 1}, {'c', 0}},
     true},
    {"Exit ends the pass", {"Va = 1", "Exit", "Vb = 1"}, {{'a', 1}, {'b', 0}}},
    {"GoSub and End Sub", {"GoSub:x", "Va = Va + 10", "Exit", "Sub:x", "Vb = 1", "EndSub"}, {{'a', 10}, {'b', 1}}},
    {"GoSub of an unknown name ends the pass", {"GoSub:y", "Va = 1", "Sub:x", "EndSub"}, {{'a', 0}}},
    {"a Sub reached in sequence is passed over; End Sub without a call ends the pass",
     {"Sub:x", "Va = 1", "EndSub", "Vb = 1", "EndSub", "Vc = 1"},
     {{'a', 0}, {'b', 1}, {'c', 0}},
     true},
    {"Exit Sub returns and lowers the If depth",
     {"GoSub:x", "Va = 1", "Exit", "Sub:x", "If 1 Then", "ExitSub", "EndIf", "Vb = 1", "EndSub"},
     {{'a', 1}, {'b', 0}}},
    {"Exit Sub without a call is Exit", {"ExitSub", "Va = 1"}, {{'a', 0}}},
    {"named variables", {"#x = 5", "Va = #x + 1", "#x = #x * 2", "Vb = #x"}, {{'a', 6}, {'b', 10}}},
    {"a name is read to twenty characters by its assignment and by its reads alike",
     {"#abcdefghijklmnopqrstuvw = 5", "Va = #abcdefghijklmnopqrstxyz"}, {{'a', 5}}},
    {"GoSub calls the Sub of its whole name, not one its name begins",
     {"GoSub:ab", "Va = Va + 1", "Exit", "Sub:abc", "Vb = 1", "EndSub", "Sub:ab", "Vc = 1", "EndSub"},
     {{'a', 1}, {'b', 0}, {'c', 1}}},
    {"a GoSub name is read to fifty characters: a Sub of a longer name is never called",
     {"GoSub:" + std::string(55, 'x'), "Va = 1", "Exit", "Sub:" + std::string(55, 'x'), "Vb = 1", "EndSub"},
     {{'a', 0}, {'b', 0}}},
    {"a GoSub name of more than fifty characters calls the Sub of its first fifty",
     {"GoSub:" + std::string(55, 'x'), "Va = 1", "Exit", "Sub:" + std::string(50, 'x'), "Vb = 1", "EndSub"},
     {{'a', 1}, {'b', 1}}},
    {"comments, declarations, block ends and orders do nothing", {"@114note", "@030", "@278", "@268x", "Va = 1"}, {{'a', 1}}},
};

// Each row of the table becomes a test of its own, numbered by its position, so adding a row is
// enough to add a case.
INSTANTIATE_TEST_SUITE_P(Programs, OnePass, ::testing::ValuesIn(kPasses));

TEST(Assignments, TextVariables) {
    RunnerFixture f;
    f.run_once(program_of({"S1$ = 5", "S2$ = \"a^b\"", "S3$ = \"x\""}));
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    EXPECT_EQ(f.runner.runtime.variables.text[0], QString());
    // The mark ^ in the literal is dropped when the text is stored. S1$, S2$ and S3$ lie in slots
    // 0, 1 and 2.
    EXPECT_EQ(f.runner.runtime.variables.text[1], u("ab"));
    EXPECT_EQ(f.runner.runtime.variables.text[2], u("x"));
    // The history takes the slot first and the number of bars back second, so this reads S3$ on
    // the newest bar.
    EXPECT_EQ(*f.runner.runtime.history.text(2, 0), u("x"));
}

// A text variable that takes the same characters again, marked or not, and then others: every
// bar's history holds the text of that bar.
TEST(Assignments, TextVariablesOverBars) {
    RunnerFixture f;
    // Two of the branches store the same characters, once from a literal with the mark and once
    // without. Bars 1, 2 and 3 give ab, abc and ab, so the text stays the same from bar 3 to bar 4
    // although its literal changes.
    f.load(program_of({"Va = Va + 1", "If Va Mod 3 = 0 Then", "S1$ = \"a^b\"", "ElseIf Va Mod 3 = 1 Then", "S1$ = \"ab\"",
                       "Else", "S1$ = \"a^bc\"", "EndIf"}));
    const int day2 = f.first_bar_of_day(2);
    f.view(day2, day2 + 9);
    f.run_fresh();
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    ASSERT_EQ(f.runner.bars_run, 10);
    // Va equals 10 - back on the bar being read, and a remainder of 2 leads to the Else branch
    // with abc. On bar 10 the remainder is 1, hence the final ab.
    for (int back = 0; back < 10; ++back)
        EXPECT_EQ(*f.runner.runtime.history.text(0, back), (10 - back) % 3 == 2 ? u("abc") : u("ab")) << back;
    EXPECT_EQ(f.runner.runtime.variables.text[0], u("ab"));
}

TEST(Assignments, The256thNameEndsTheRun) {
    for (int names : {255, 256}) {
        Lines program;
        for (int i = 1; i <= names; ++i) program.push_back("#n" + std::to_string(i) + " = 1");
        RunnerFixture f;
        f.run_once(program_of(program));
        EXPECT_EQ(f.runner.last_end(), names == 255 ? RunEnd::Normal : RunEnd::RunFailure) << names;
        // The count is 255 in both rounds: the name that does not fit ends the run before it is
        // counted.
        EXPECT_EQ(f.runner.runtime.variables.named_count, 255);
    }
}

// ---- run-time failures ----

TEST(RunFailures, EndTheRunWithoutAMessage) {
    struct Case {
        const char* what;
        Lines program;
        RunFault fault;
    };
    // Opens and closes in equal number, so that the program passes the structure checks and the
    // nesting limit is met only while it runs.
    auto nested = [](const std::string& open, const std::string& close, int depth) {
        Lines p;
        for (int i = 0; i < depth; ++i) p.push_back(open);
        for (int i = 0; i < depth; ++i) p.push_back(close);
        return p;
    };
    // The GoSub case needs no 21 lines: the Sub calls itself before reaching its EndSub, so each
    // call stays open until the 21st fails. The price-marker line fails here because the line is
    // reached on the last bar; on an earlier bar it would do nothing.
    const Case cases[] = {
        {"a 21st nested If", nested("If 1 Then", "EndIf", 21), RunFault::Subscript},
        {"a 21st nested For", nested("For:a:1/1/1", "Next", 21), RunFault::Subscript},
        {"a 21st open GoSub", {"GoSub:x", "Sub:x", "GoSub:x", "EndSub"}, RunFault::Subscript},
        {"a For argument that is no number", {"For:a:1/x/1", "Next"}, RunFault::Subscript},
        {"a For argument naming a slot beyond the 31st", {"@118100VA/2/1", "Next"}, RunFault::Subscript},
        {"a loop variable beyond the 31st slot", {"@118140/2/1", "Next"}, RunFault::Subscript},
        {"a For line of 20 arguments", {"@1181001/2/1/4/5/6/7/8/9/10/11/12/13/14/15/16/17/18/19/20", "Next"},
         RunFault::Subscript},
        {"division by zero", {"Va = 1 \\ 0"}, RunFault::DivisionByZero},
        {"a position signal whose kind is no digit", {"@250x/1/100"}, RunFault::TypeMismatch},
        {"a price-marker line on the last bar whose price is no number", {"@2750/1/1/255/x"}, RunFault::TypeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f;
        f.run_once(program_of(c.program));
        EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
        EXPECT_TRUE(f.runner.run_failed);
        EXPECT_FALSE(f.runner.run_in_progress);
        // A normal run clears this flag. After a failure it stays set, so the next run starts over
        // and does not go on from half-finished variables.
        EXPECT_TRUE(f.flags.fresh_run) << "a failed run leaves the next one fresh";
        EXPECT_TRUE(f.host.messages.empty());
        // A failure is recorded once on its own channel. It raises no message for the user and
        // does not count as a finished run.
        EXPECT_EQ(f.host.failures.size(), 1u);
        EXPECT_EQ(f.host.finished, 0);
        // The kind comes through the evaluator and the runner; the logged text keeps its form.
        EXPECT_EQ(f.runner.last_failure_kind(), c.fault) << f.runner.last_failure().toStdString();
        EXPECT_TRUE(f.runner.last_failure().contains(QStringLiteral(": ") + run_fault_name(c.fault) + QStringLiteral(": ")))
            << f.runner.last_failure().toStdString();
    }
}

TEST(RunFailures, TwentyNestedLoopsRun) {
    Lines p;
    // The loops use the letters a to t, one for each level, which leaves Vz free as the counter.
    // Every loop makes one round, so the innermost line runs once. Together with the failing 21st
    // level this fixes the limit at twenty.
    for (int i = 0; i < 20; ++i) p.push_back("For:" + std::string(1, char('a' + i)) + ":1/1/1");
    p.push_back("Vz = Vz + 1");
    for (int i = 0; i < 20; ++i) p.push_back("Next");
    RunnerFixture f;
    f.run_once(program_of(p));
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    EXPECT_EQ(f.var('z'), 1);
}

TEST(RunFailures, PriceMarkerActsOnlyOnTheLastBar) {
    RunnerFixture f;
    // Va is 1 on the first bar, so only that bar passes the If and reaches the marker line. On
    // bars 2 and 3 the Exit comes first. The same malformed line would fail the run if it were
    // evaluated on the last bar.
    f.load(program_of({"Va = Va + 1", "If Va > 1 Then", "Exit", "EndIf", "@275x"}));
    f.host.run_view.view_bar_scale = 1.25f;
    f.view(1, 3);
    f.run_fresh();
    // Bar 1 reaches the line and is not the last: nothing; bar 3 never reaches it.
    EXPECT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    EXPECT_TRUE(f.runner.price_markers.empty());
    // One margin is set for the whole run of three bars, not one for each bar.
    ASSERT_EQ(f.host.margins.size(), 1u);
    EXPECT_EQ(f.host.margins[0], 7);  // 1000 / 140
}

TEST(RunFailures, AnEndlessGotoYieldsAndCanBeStopped) {
    RunnerFixture f;
    f.load(program_of({"Va = Va + 1", "Goto:10"}));
    f.view(1, 1);
    // The program cannot end by itself, so the stop is requested from inside the yield. If the
    // runner did not yield within a bar, this test would hang and not fail.
    f.host.on_yield = [&] { f.host.stop_after_yield = true; };
    f.run_fresh();
    EXPECT_EQ(f.runner.last_end(), RunEnd::Stopped);
    EXPECT_GE(f.host.yields, 1);
    EXPECT_FALSE(f.runner.run_in_progress);
    EXPECT_TRUE(f.host.failures.empty()) << "a stop is no calculation failure";
}

// ---- preparation and the structure checks ----

TEST(Preparation, StructureChecks) {
    struct Case {
        const char* what;
        Lines program;
        const char* text;
        const char* caption;
    };
    Lines nineteen(19, "Va = 1");
    // Takes the lines by value, so the caller's list stays as it was.
    auto with = [](Lines p, size_t at, const std::string& l) {
        p[at] = l;
        return p;
    };
    const Case cases[] = {
        {"End If before If stops the checks", {"EndIf", "Next", "If 1 Then"}, "有EndIf，沒有If!!", "語法錯誤"},
        {"two If, one End If", {"If 1 Then", "If 1 Then", "EndIf"}, "If與EndIf沒有對應!!", "語法錯誤"},
        {"Next before For", {"Next", "For:a:1/2/1"}, "有Next，沒有For!!", "錯誤"},
        {"For without Next", {"For:a:1/2/1"}, "For與Next沒有對應!!", "錯誤"},
        {"End Sub before Sub", {"EndSub", "Sub:x"}, "有End Sub，沒有Sub!!", "錯誤"},
        {"Sub without End Sub", {"Sub:x"}, "Sub與End Sub沒有對應!!", "錯誤"},
        {"ElseIf before any If", {"ElseIf 1 Then", "If 1 Then", "EndIf"}, "ElseIf前沒有If!!", "語法錯誤"},
        {"Else before any If", {"Else", "If 1 Then", "EndIf"}, "Else前沒有If!!", "語法錯誤"},
        {"Else without a later End If", {"If 1 Then", "EndIf", "If 1 Then", "Else", "EndIf", "Else"}, "Else後沒有End If!!",
         "語法錯誤"},
        {"a Goto past the last line names its own line", with(nineteen, 11, "Goto:200"), "行號120 Goto位址錯誤!!",
         "語法錯誤"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f;
        f.run_once(program_of(c.program));
        EXPECT_EQ(f.runner.last_end(), RunEnd::FailedCheck);
        // Exactly one message, even where a program breaks several rules. The first case also has
        // a Next without a For, but the checks stop at the EndIf before it.
        ASSERT_EQ(f.host.messages.size(), 1u);
        EXPECT_EQ(f.host.messages[0].first, u(c.text));
        EXPECT_EQ(f.host.messages[0].second, u(c.caption));
        EXPECT_EQ(f.runner.bars_run, 0);
        EXPECT_FALSE(f.runner.run_in_progress);

        // A run that is not fresh checks nothing.
        f.host.messages.clear();
        f.run_again();
        EXPECT_TRUE(f.host.messages.empty());
    }
}

TEST(Preparation, GotoTargetsThatPass) {
    struct Case {
        const char* target;
        float expected_a;
    };
    // 190 is the last line; 5 is line 0, the empty line before line 1; 125 rounds to line 12.
    const Case cases[] = {{"Goto:190", 0}, {"Goto:5", 3}, {"Goto:125", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // The filler lines are Exit, so a jump that lands on one of them ends the pass normally.
        Lines p(19, "Exit");
        p[0] = "Va = Va + 1";
        p[1] = "If Va < 3 Then";
        p[2] = c.target;
        p[3] = "EndIf";
        p[4] = "Vc = 1";
        // The jump back needs the counter, or it would loop without end: Va reaches 1 and 2, jumps
        // each time, and leaves the If at 3. With a forward target Va stays 0, which makes the
        // condition true, so the jump is taken on the first pass.
        if (std::string(c.target) != "Goto:5") p[0] = "Vb = 1";
        RunnerFixture f;
        f.run_once(program_of(p));
        ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
        EXPECT_EQ(f.var('a'), c.expected_a);
    }
}

TEST(Preparation, GotoNumberThatIsNoNumberFailsTheRun) {
    RunnerFixture f;
    f.run_once(program_of({"@022abc"}));
    // A target that cannot be read as a number ends as a run failure, not as a failed check, and
    // so shows no message, unlike a readable target that lies out of range.
    EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
    EXPECT_TRUE(f.host.messages.empty());
}

TEST(Preparation, NoProgram) {
    struct Case {
        const char* what;
        QString path;
        Lines program;
    };
    const Case cases[] = {
        {"no path", QString(), {"Va = 1"}},
        {"lines without a token", u("c:\\mirvap\\empty.rda"), {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f;
        // Loads through the runner directly, because the path is part of the case here.
        f.runner.load_program(program_of(c.program), c.path);
        // Set beforehand so that the check below shows the run switching it off when there is no
        // program.
        f.runner.strategy_running = true;
        f.view(1, 1);
        f.run_fresh();
        EXPECT_EQ(f.runner.last_end(), RunEnd::NoProgram);
        ASSERT_EQ(f.host.messages.size(), 1u);
        EXPECT_EQ(f.host.messages[0].first, u("無程式資料，無法執行!!"));
        EXPECT_EQ(f.host.messages[0].second, u("錯誤"));
        EXPECT_FALSE(f.runner.strategy_running);
        EXPECT_FALSE(f.runner.run_in_progress);

        // The end left the runner free: a loaded program now runs.
        f.runner.load_program(program_of({"Va = 1"}), u("c:\\mirvap\\good.rda"));
        f.run_fresh();
        EXPECT_EQ(f.runner.last_end(), RunEnd::Normal);
    }
}

TEST(Preparation, TradeConcentrationIsRefusedSilently) {
    RunnerFixture f;
    f.run_once(program_of({"Va = @1560D"}));
    EXPECT_EQ(f.runner.last_end(), RunEnd::Refused);
    // A refusal sets run_failed just as a run-time failure does, but last_end keeps the two apart.
    EXPECT_TRUE(f.runner.run_failed);
    EXPECT_TRUE(f.host.messages.empty());
}

TEST(Preparation, ParameterPrompt) {
    RunnerFixture f;
    f.load(program_of({"@3262Length = 5", "@3265Stop = 12.5", "Va = 1"}));
    // Answers are keyed by index, one less than the digit in the declaration: @3262 is index 1 and
    // @3265 is index 4.
    f.host.answers[1] = u("7");
    f.host.answers[4] = u("3");
    f.view(1, 1);
    f.run_fresh();
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    ASSERT_EQ(f.host.prompts.size(), 1u);
    const auto& d = f.host.prompts[0];
    for (int n = 0; n < 8; ++n) EXPECT_EQ(d[size_t(n)].declared, n == 1 || n == 4) << n;
    EXPECT_EQ(d[1].label, u("Length"));
    EXPECT_EQ(d[1].default_value, u("5"));
    EXPECT_EQ(d[4].default_value, u("12.5"));
    // The answers 7 and 3 take the place of the declared defaults 5 and 12.5.
    EXPECT_EQ(f.runner.runtime.variables.parameters[1], u("7"));
    EXPECT_EQ(f.runner.runtime.variables.parameters[4], u("3"));
    // The run clears this flag once it has asked, which is why the second fresh run below does not
    // prompt again.
    EXPECT_FALSE(f.runner.ask_parameters);

    f.run_fresh();
    EXPECT_EQ(f.host.prompts.size(), 1u) << "asked once per start";
}

TEST(Preparation, ParameterDeclarationsReadTheirDigitPromptAndDefault) {
    // A quoted default keeps a leading ^ in the prompt, so the abc case expects ^abc. In the last
    // case the digit is a full-width 2, which counts as 2 and gives index 1.
    const struct {
        const char* line;
        int index;
        const char* label;
        const char* default_value;
    } cases[] = {
        {"@3261ABCDEFGHIJKL = 123456789012", 0, "ABCDEFGHIJ", "1234567890"},  // both to ten characters
        {"@3263Stop = Va", 2, "Stop", ""},                                    // the default of any token
        {"@3264Name = \"abc\"", 3, "Name", "^abc"},
        {"@326２Wide = 5", 1, "Wide", "5"},  // any digit numbers a declaration
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RunnerFixture f;
        f.load(program_of({c.line, "Va = 1"}));
        f.view(1, 1);
        f.run_fresh();
        ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
        ASSERT_EQ(f.host.prompts.size(), 1u);
        const auto& d = f.host.prompts[0];
        for (int n = 0; n < 8; ++n) EXPECT_EQ(d[size_t(n)].declared, n == c.index) << n;
        EXPECT_EQ(d[size_t(c.index)].label, u(c.label));
        EXPECT_EQ(d[size_t(c.index)].default_value, u(c.default_value));
    }
}

TEST(Preparation, ParameterNumberedNineFails) {
    RunnerFixture f;
    // The digit 9 would give index 8, while the prompts read in the tests above have indexes 0 to
    // 7.
    f.run_once(program_of({"@3269x = 0251"}));
    EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
}

TEST(Preparation, PeriodOfTheProgramAndTheMask) {
    RunnerFixture f;
    f.run_once(program_of({"Va = @0340F + @0340I", "Vb = @0340A"}, 4));
    EXPECT_EQ(f.host.period_switches, std::vector<int>{4});
    const std::array<bool, 10> expected{false, false, true, false, false, true, false, false, false, false};
    EXPECT_EQ(f.runner.period_mask, expected);

    // A run that is not fresh leaves the chart's period alone.
    f.run_again();
    EXPECT_EQ(f.host.period_switches.size(), 1u);
}

TEST(Preparation, PeriodLetterAfterMFails) {
    RunnerFixture f;
    f.run_once(program_of({"Va = @0340N"}));
    EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
}

TEST(Preparation, AFaultyLineIsReportedOncePerProgram) {
    RunnerFixture f;
    f.run_once(program_of({"Va = ( 1"}));
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].first, u("行號10 左括弧數不等於右括弧數!!"));
    // Neither another fresh run nor a rerun repeats the message. Loading makes the report possible
    // again, even when the text of the program is the same.
    f.run_fresh();
    f.run_again();
    EXPECT_EQ(f.host.messages.size(), 1u);
    f.load(program_of({"Va = ( 1"}));
    f.run_fresh();
    EXPECT_EQ(f.host.messages.size(), 2u);
}

TEST(Preparation, FreshRunClearsTheStores) {
    RunnerFixture f;
    f.load(program_of({"Vb = Vb + 1"}));
    // The program does not touch Va or S1$, so the values planted here can disappear only through
    // the clearing at the start of a fresh run.
    f.runner.runtime.variables.numeric[0] = 5;
    f.runner.runtime.variables.text[0] = u("x");
    // Slot 3 at bar 10. The run covers bar 1 alone, so no pass of the program could change this
    // entry.
    f.runner.runtime.bar_slots.at(3, 10) = 4;
    f.runner.clear_bar_slots_pending = false;
    f.view(1, 1);
    f.run_fresh();
    EXPECT_EQ(f.var('a'), 0);
    EXPECT_EQ(f.runner.runtime.variables.text[0], QString());
    EXPECT_EQ(f.runner.runtime.bar_slots.at(3, 10), 4) << "bar slots stay unless their clearing is pending";
    f.runner.clear_bar_slots_pending = true;
    f.run_fresh();
    EXPECT_EQ(f.runner.runtime.bar_slots.at(3, 10), 0);
}

// ---- a host of the four interfaces every host serves ----

TEST(Hosts, TheOutputsAHostLeavesOutGoNowhere) {
    struct Case {
        const char* what;
        Lines program;
        const char* failure;  // the unserved interface's answer; none: the run ends normally
    };
    const Case cases[] = {
        {"a background colour", {"@24416711680"}, nullptr},
        {"an information row", {"@2203/inp2/12/1/0/hello/f/255/16777215/2/1"}, nullptr},
        {"the program's own indicator", {"@2212mine"}, nullptr},
        {"a system indicator", {"@2221/1.KD/9/3/3"}, nullptr},
        {"a refused position signal", {"@2502/1/99.5"}, nullptr},
        {"a command file's order line", {"@259xzc:\\cmd.txt"}, nullptr},
        {"a sound", {"@125tick.wav"}, nullptr},
        {"keys, which leave no note", {"@233CTRL/C/c"}, nullptr},
        {"an SMS, as when offline", {"@2670912345678/hello/不限"}, nullptr},
        {"another program", {"@126c:\\tools\\report.exe"}, "no program can be started here"},
        {"a shared value", {"@281k = 1"}, "no shared values here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f;
        f.use_drives();
        // Everything an SMS waits for but online mode.
        f.runner.strategy_running = true;
        // A fixed clock, so that the result does not depend on the time of day at which the test
        // runs.
        f.runner.clock = [] { return QDateTime(QDate(2026, 3, 2), QTime(13, 1, 2)); };
        f.load(program_of(c.program));
        f.view(1, 1);
        // Set by hand because run() is called directly here and not through the fixture's
        // run_fresh().
        f.flags.fresh_run = true;
        // The fixture's host could record all the outputs, but only four interfaces are handed
        // over. Its other records must therefore stay empty, and an entry in one of them would
        // mean that the runner reached the host by another way.
        f.runner.run({.chart_view = f.host, .loop = f.host, .notifier = f.host, .parameters = f.host});
        if (c.failure) {
            EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
            EXPECT_TRUE(f.runner.last_failure().contains(QLatin1String(c.failure))) << f.runner.last_failure().toStdString();
        } else {
            expect_normal(f);
        }
        // All the records are checked for every case, so an output that ends up in the wrong place
        // is noticed too.
        EXPECT_TRUE(f.host.back_colours.empty());
        EXPECT_TRUE(f.host.info_rows.empty());
        EXPECT_TRUE(f.host.pane_calls.empty());
        EXPECT_TRUE(f.host.refusals.empty());
        EXPECT_TRUE(f.host.orders.empty());
        EXPECT_TRUE(f.host.sounds.empty());
        EXPECT_TRUE(f.host.sent_keys.empty());
        EXPECT_TRUE(f.host.debug_notes.empty());
        EXPECT_TRUE(f.host.sms.empty());
        EXPECT_TRUE(f.host.started_programs.empty());
        EXPECT_TRUE(f.host.shared.empty());
    }
}

// ---- saved counters ----

TEST(SavedCounters, PutBackByDateAndTimeWithinTheRun) {
    RunnerFixture f;
    f.load(program_of({"Va = 1"}));
    f.runner.bar_slot_file_enabled = true;
    const int day2 = f.first_bar_of_day(2);
    // Gives the date and time of a bar, the pair by which a saved row finds its bar again.
    auto at = [&](int bar) { return std::pair{f.book.display_bars(bar, kBarDate), f.book.display_bars(bar, kBarTime)}; };
    const auto [d1, t1] = at(day2 + 3);
    const auto [d0, t0] = at(day2 - 2);  // before the run's first bar
    // A row holds the slot, the date, the time and the value. The first belongs to a bar inside
    // the run and is put back. The second belongs to a bar two before the start, so its entry
    // stays 0.
    f.runner.loaded_slot_rows = {{3, d1, t1, 5}, {4, d0, t0, 6}};
    f.view(day2, day2 + 5);
    f.run_fresh();
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal);
    EXPECT_EQ(f.runner.runtime.bar_slots.at(3, day2 + 3), 5);
    EXPECT_EQ(f.runner.runtime.bar_slots.at(4, day2 - 2), 0);

    // Same date, time and value as the row that was accepted; only the slot number, 51, differs,
    // and it ends the run in a failure.
    f.runner.loaded_slot_rows = {{51, d1, t1, 5}};
    f.run_fresh();
    EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
}

}  // namespace
}  // namespace kavo::testing

namespace kavo::testing {
namespace {

// Noisy bars with a flat stretch, so that KD and RSI take every branch of their recursions.
void noisy_bars(RunnerFixture& f) {
    // The seed is fixed, so each fixture gets identical bars and two runs can be compared value by
    // value.
    uint32_t seed = 12345;
    float close = 500;
    for (int row = 1; row <= f.book.base_bars.count; ++row) {
        // Unsigned arithmetic wraps at 32 bits by definition, which keeps the sequence the same on
        // every platform.
        seed = seed * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, so a step lies between -8 and 7. The cast to int comes
        // before the subtraction, since an unsigned 3 - 8 would wrap to a huge number. Rows 201 to
        // 239 keep the close unchanged.
        const float step = row > 200 && row < 240 ? 0.0f : float(int(seed >> 28) - 8);
        const float before = close;
        close += step;
        auto& r = f.book.base_bars.row(row);
        r[kBarOpen] = before;
        // The high lies 0 to 2 above the larger of open and close, and the low 0 to 2 below the
        // smaller, so a bar keeps its proper shape. All prices are whole numbers. The bars have to
        // be folded after the last row is written.
        r[kBarHigh] = std::max(before, close) + float((seed >> 8) % 3);
        r[kBarLow] = std::min(before, close) - float((seed >> 12) % 3);
        r[kBarClose] = close;
        r[kBarChange] = close - before;
    }
    (void)f.book.fold_base_bars();
}

TEST(BarLoop, AFreshRunGivesTheSameWithAndWithoutBatchesAndReusedMeans) {
    // Vh, Vi, Vj and Vm add up indicator values over the bars, so a small difference on one bar is
    // carried on to the later ones.
    const std::vector<std::string> program = {
        "Va = @0690D009", "Vb = @0700D009", "If @0710D009 Then", "Vc = Vc + 1", "EndIf",
        "Vd = @0800D014", "Ve = @0691D005", "Vf = @0800F014", "Vg = @0690F009",
        "Vh = Vh + Va", "Vi = Vi + Vd", "Vj = Vj + Vb + Ve",
        "Vk = @0600D010", "If @0610D005010 Then", "Vl = Vl + 1", "EndIf", "Vm = Vm + Vk + @0601D005",
    };
    // Both fixtures stay alive until the end, because the comparison reads the history of one
    // against the other.
    std::array<std::unique_ptr<RunnerFixture>, 2> runs;
    for (int k = 0; k < 2; ++k) {
        runs[size_t(k)] = std::make_unique<RunnerFixture>(10);
        RunnerFixture& f = *runs[size_t(k)];
        noisy_bars(f);
        // The first run calculates in batches and the second does not; everything else about the
        // two is the same.
        f.runner.runtime.indicators.batching = k == 0;
        f.load(program_of(program));
        f.view(1, f.book.display_bars.count);
        f.run_fresh();
        expect_normal(f);
    }
    const RunnerFixture& batched = *runs[0];
    const RunnerFixture& plain = *runs[1];
    // Without a cross both counters would stay 0 in both runs, and their agreement would prove
    // nothing.
    EXPECT_GT(batched.var('c'), 0) << "the bars hold no KD cross";
    EXPECT_GT(batched.var('l'), 0) << "the bars hold no average cross";
    for (char letter = 'a'; letter <= 'm'; ++letter) {
        // The bits are compared, not the numbers: this tells 0 from -0 and lets identical NaN
        // values match, which == would not do.
        EXPECT_EQ(std::bit_cast<uint32_t>(batched.var(letter)), std::bit_cast<uint32_t>(plain.var(letter))) << letter;
        for (int back = 0; back <= 250; ++back)
            ASSERT_EQ(std::bit_cast<uint32_t>(batched.history(letter, back)), std::bit_cast<uint32_t>(plain.history(letter, back)))
                << letter << " " << back;
    }
}

// The averages over the rows a run fixed come from prefix sums only where the single sum is
// exact; closes that are halves, fractions or too large for an exact sum take the plain one.
TEST(BarLoop, AFreshRunGivesTheSameAveragesWithAndWithoutPrefixSums) {
    const std::vector<std::string> program = {
        "Va = @0600D010", "Vb = @0600D020", "If @0610D005020 Then", "Vc = Vc + 1", "EndIf", "Vd = Vd + Va + Vb",
    };
    struct Shape {
        const char* what;
        float scale, offset;
    };
    // A float holds whole numbers exactly up to 2^24 = 16777216. Twenty closes of 838400 add up to
    // 16768000, which leaves 9216, or about 461 for each bar. Closes that start near 500 thus
    // bring the sum of 20 bars close to the limit, on either side of it. Halves still add exactly
    // at this size, while tenths have no exact binary form.
    for (const Shape& shape : std::vector<Shape>{{"halves", 0.5f, 0}, {"fractions", 0.1f, 0}, {"near 2^24 in 20 bars", 1, 838400}}) {
        std::array<std::unique_ptr<RunnerFixture>, 2> runs;
        for (int k = 0; k < 2; ++k) {
            runs[size_t(k)] = std::make_unique<RunnerFixture>(10);
            RunnerFixture& f = *runs[size_t(k)];
            noisy_bars(f);
            for (int row = 1; row <= f.book.base_bars.count; ++row) {
                float& close = f.book.base_bars.row(row)[kBarClose];
                // Only the close is reshaped; open, high and low keep the values from noisy_bars.
                // The bars are folded again afterwards, as the display bars would otherwise still
                // show the old closes.
                close = close * shape.scale + shape.offset;
            }
            (void)f.book.fold_base_bars();
            f.runner.runtime.indicators.batching = k == 0;
            f.load(program_of(program));
            f.view(1, f.book.display_bars.count);
            f.run_fresh();
            expect_normal(f);
        }
        // The same guard as above, for each shape: the crossing counter has to move before equal
        // results mean anything.
        EXPECT_GT(runs[0]->var('c'), 0) << shape.what << ": the bars hold no average cross";
        for (char letter = 'a'; letter <= 'd'; ++letter) {
            for (int back = 0; back <= 250; ++back)
                ASSERT_EQ(std::bit_cast<uint32_t>(runs[0]->history(letter, back)), std::bit_cast<uint32_t>(runs[1]->history(letter, back)))
                    << shape.what << " " << letter << " " << back;
        }
    }
}

}  // namespace
}  // namespace kavo::testing
