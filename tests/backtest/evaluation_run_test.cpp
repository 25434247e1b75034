/*
 * Runs small script programs in evaluation mode over a stored history and checks what they leave
 * behind: signal rows in the result table, lines in the debug file, and messages at the host. A
 * Show statement (@024) writes a row and a Debug statement (@258) a line, on the bar where it is
 * executed. Several tests run a program as a back-test as well, to show where the two modes
 * differ. Results are read back after the run through rows() and debug_lines(), the latter giving
 * nullopt when there is no file.
 */
#include "backtest_fixture.h"

#include "common/basic_number.h"
#include "support/qt_printers.h"
#include "support/utf8.h"

using kavo::BacktestEnd;
using kavo::BacktestMode;
using kavo::BacktestOutcome;
using kavo::BacktestTrade;
using kavo::single_text;
using kavo::testing::BacktestFixture;
using kavo::testing::BarAt;
using kavo::testing::bar_at;
using kavo::testing::history_days;
using kavo::testing::july_days;
using kavo::testing::kFirstBar;

namespace {

using Lines = std::vector<std::string>;
using Message = std::pair<QString, QString>;

// Over July 1 to 10 of ROC 105 the history ends at bar 560 (July 10, 13:45).
constexpr int kLastBar = 560;

// Gives the tests the July 1 to 10 history and ways to seed and check the result table. Seeded
// rows carry profit 7 and no signal flag, so rows that survived a run can be told from rows the
// run wrote.
class EvaluationRun : public BacktestFixture {
protected:
    void SetUp() override {
        BacktestFixture::SetUp();
        store_history(history_days(july_days(1, 10)));
    }

    BacktestOutcome evaluate(const Lines& lines) { return run(lines, BacktestMode::Evaluation); }

    void replace_rows_with_earlier(int count) {
        ASSERT_TRUE(working->exec(u("DELETE FROM perform")).ok());
        earlier_rows(count);
    }

    // The rows earlier_rows(count) leaves, in order.
    void expect_earlier_rows(int count) {
        const auto r = rows();
        ASSERT_EQ(r.size(), size_t(count));
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(r[size_t(k)].seq, k + 1);
            EXPECT_EQ(r[size_t(k)].profit, 7.0f);
            EXPECT_FALSE(r[size_t(k)].signal);
        }
    }

    // The row expected from a Show on the given bar, with the bar's own date and time, and its
    // close as the entry price. The values are set by member order, so a change to BacktestTrade's
    // fields must be followed here.
    BacktestTrade signal_row(int seq, int bar, int kind) const {
        const BarAt b = bar_at(*engine, bar);
        return {seq, int16_t(kind), b.date, b.time, float(bar), b.close, 0, 0, 0, 0, 1, 0, true};
    }
};

// A macro and not a function, because ASSERT_EQ returns from the function it stands in; inside a
// helper it would let the test run on after a failed run.
#define ASSERT_RAN(outcome, expected_end) \
    ASSERT_EQ((outcome).end, (expected_end)) << (outcome).failure.message.toStdString()

TEST_F(EvaluationRun, RunsEveryBarToTheLastWhereTheBacktestStopsFiveShort) {
    struct Case {
        const char* first_date;
        BacktestMode mode;
        int first_bar;
        int last_bar;
    };
    const Case cases[] = {
        {"1050705", BacktestMode::Evaluation, kFirstBar, kLastBar},
        {"1050705", BacktestMode::Backtest, kFirstBar, kLastBar - 5},
        // A first date before the history: the whole table runs.
        {"1050601", BacktestMode::Evaluation, 1, 600},
        {"1050601", BacktestMode::Backtest, 1, 595},
    };
    for (const Case& c : cases) {
        const bool evaluation = c.mode == BacktestMode::Evaluation;
        SCOPED_TRACE(std::string(c.first_date) + (evaluation ? " evaluation" : " back-test"));
        request.first_date = u(c.first_date);
        const auto out = run({"Va = @0340D", "@024U▲0", "@258c/&Va"}, c.mode);
        ASSERT_RAN(out, BacktestEnd::Finished);
        EXPECT_EQ(out.first_bar, c.first_bar);
        EXPECT_EQ(out.last_bar, c.last_bar);
        EXPECT_EQ(out.bars_run, c.last_bar - c.first_bar + 1);
        const auto r = rows();
        if (!evaluation) {
            // The same Show that writes a row per bar in an evaluation writes none in a back-test.
            EXPECT_TRUE(r.empty());
            continue;
        }
        ASSERT_EQ(r.size(), size_t(out.bars_run));
        EXPECT_EQ(r.front(), signal_row(1, c.first_bar, 1));
        EXPECT_EQ(r.back(), signal_row(out.bars_run, c.last_bar, 1));
        const auto lines = debug_lines();
        ASSERT_TRUE(lines.has_value());
        ASSERT_EQ(int(lines->size()), out.bars_run);
        // Bar 560 of one table and bar 600 of the other are both July 10 at 13:45, so one date
        // text fits both cases.
        EXPECT_EQ(lines->back(), u("1050710 1345  c --> ") + single_text(bar_at(*engine, c.last_bar).close));
        EXPECT_TRUE(host.messages.empty());
    }
}

TEST_F(EvaluationRun, EveryShowExecutedWritesASignalRowOfItsBar) {
    struct Signal {
        int seq;
        int run_bar;  // 1 = the run's first bar
        int kind;
    };
    struct Case {
        const char* name;
        Lines program;
        std::vector<Signal> expected;
    };
    // Va starts at 0 and keeps its value from bar to bar, so Va = Va + 1 makes it the number of
    // the run's bar. The marks ▲ and ▼ give kind 1 and -1; ◎, a bare Show and the other marks
    // listed here give 0. The loop counts in b and so leaves Va alone.
    const Case cases[] = {
        {"▲ then ◎ on one bar", {"Va = Va + 1", "If Va = 7 Then", "@024U▲0", "@024D◎255", "EndIf"}, {{1, 7, 1}, {2, 7, 0}}},
        {"▼ on two bars", {"Va = Va + 1", "If Va <= 2 Then", "@024D▼0", "EndIf"}, {{1, 1, -1}, {2, 2, -1}}},
        {"a bare Show", {"Va = Va + 1", "If Va = 3 Then", "@024", "EndIf"}, {{1, 3, 0}}},
        {"other marks",
         {"Va = Va + 1", "If Va = 1 Then", "@024U多0", "@024U空0", "@024U△0", "@024D▽0", "EndIf"},
         {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}}},
        {"a Show in a loop of three",
         {"Va = Va + 1", "If Va = 2 Then", "For:b:1/3/1", "@024U▲0", "Next", "EndIf"},
         {{1, 2, 1}, {2, 2, 1}, {3, 2, 1}}},
        {"no Show", {"Va = Va + 1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The four earlier rows show that a run clears the table: numbering must begin at 1 again,
        // and without a Show nothing may remain.
        replace_rows_with_earlier(4);
        const auto out = evaluate(c.program);
        ASSERT_RAN(out, BacktestEnd::Finished);
        std::vector<BacktestTrade> expected;
        for (const Signal& s : c.expected) expected.push_back(signal_row(s.seq, kFirstBar + s.run_bar - 1, s.kind));
        EXPECT_EQ(rows(), expected);
        EXPECT_EQ(out.rows, int(expected.size()));
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(EvaluationRun, ADebugLineGivesTheBarTheLabelAndTheResolvedValue) {
    struct Case {
        const char* name;
        Lines setup;
        const char* debug;
        const char* written;  // after "<date> <time>  "
    };
    const Lines texts = {"S1$ = \"one\"", "S3$ = \"three\"", "S10$ = \"ten\""};
    // A value that begins with & is looked up; one without it is written as it stands, and so is a
    // name that matches nothing, with its &. Letter case counts, so &VA passes over Va. Named
    // variables are compared by their first 20 characters: the two long names share a to t and
    // differ only after that. Text after a second slash is dropped.
    const Case cases[] = {
        {"a numeric variable", {"Va = 12.5"}, "@258x/&Va", "x --> 12.5"},
        {"a variable past Vl", {"Vm = 7.25"}, "@258m/&Vm", "m --> 7.25"},
        {"the last letter", {}, "@258z/&Vz", "z --> 4"},
        {"S1$", texts, "@258s/&S1$", "s --> one"},
        {"S3$", texts, "@258s/&S3$", "s --> three"},
        {"S10$", texts, "@258s/&S10$", "s --> ten"},
        {"&S1 is short: S10$", texts, "@258s/&S1", "s --> ten"},
        {"&VA names a named variable", {"Va = 5", "#VA = 3"}, "@258n/&VA", "n --> 3"},
        {"&VA absent", {"Va = 5"}, "@258n/&VA", "n --> &VA"},
        {"a named variable", {"#price = 1.25"}, "@258p/&price", "p --> 1.25"},
        {"a name compared whole", {"#price = 1.25"}, "@258p/&pric", "p --> &pric"},
        {"a long name by its first 20 characters", {"#abcdefghijklmnopqrstuv = 2"}, "@258p/&abcdefghijklmnopqrstxy", "p --> 2"},
        {"a plain value", {"Va = 12.5"}, "@258p/Va", "p --> Va"},
        {"no slash", {"Va = 12.5"}, "@258alone", "alone --> "},
        {"a third argument", {}, "@258a/b/c", "a --> b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Vz counts the bars; the Debug runs on the fourth, July 5 at 09:05.
        Lines program = {"Vz = Vz + 1"};
        // The set-up lines run on every bar ahead of the If, so the values are in place when the
        // Debug reads them.
        program.insert(program.end(), c.setup.begin(), c.setup.end());
        program.insert(program.end(), {"If Vz = 4 Then", c.debug, "EndIf"});
        const auto out = evaluate(program);
        ASSERT_RAN(out, BacktestEnd::Finished);
        // The whole file is compared, so this also shows that no other bar wrote a line.
        EXPECT_EQ(debug_lines(), QStringList{u("1050705 905  ") + u(c.written)});
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(EvaluationRun, ADebugInALoopOfAHundredTurnsWritesAHundredLines) {
    // For:a counts in Va, which the Debug reads anew at each turn, so the single bar at 08:50
    // gives 1 to 100.
    const auto out = evaluate({"Vz = Vz + 1", "If Vz = 1 Then", "For:a:1/100/1", "@258i/&Va", "Next", "EndIf"});
    ASSERT_RAN(out, BacktestEnd::Finished);
    QStringList expected;
    for (int k = 1; k <= 100; ++k) expected << u("1050705 850  i --> ") + QString::number(k);
    EXPECT_EQ(debug_lines(), expected);
}

TEST_F(EvaluationRun, TheDebugFileGoesAtTheStartEvenWhenTheProgramFailsItsChecks) {
    struct Case {
        const char* name;
        Lines program;
        std::vector<Message> messages;
        BacktestEnd end;
    };
    // These programs end before a bar is run. The trade concentration one is refused without a
    // message, the others say why. The Goto error gives 20 as the number of the program's second
    // line.
    const Case cases[] = {
        {"no tokens", {""}, {{u("無程式資料，無法執行!!"), u("錯誤")}}, BacktestEnd::NoProgram},
        {"trade concentration", {"Va = @1560D", "@258x/&Va"}, {}, BacktestEnd::Refused},
        {"an If without EndIf", {"If Va = 0 Then", "@258x/&Va"}, {{u("If與EndIf沒有對應!!"), u("語法錯誤")}}, BacktestEnd::FailedCheck},
        {"a Next without For", {"@258x/&Va", "Next"}, {{u("有Next，沒有For!!"), u("錯誤")}}, BacktestEnd::FailedCheck},
        {"a Goto past the end", {"@258x/&Va", "Goto:100"}, {{u("行號20 Goto位址錯誤!!"), u("語法錯誤")}}, BacktestEnd::FailedCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_RAN(evaluate({"@258x/&Va"}), BacktestEnd::Finished);
        // Without a file at this point, the nullopt expected after the next run would prove
        // nothing.
        ASSERT_TRUE(debug_lines().has_value());
        replace_rows_with_earlier(3);
        host.messages.clear();

        const auto out = evaluate(c.program);
        EXPECT_EQ(out.end, c.end);
        EXPECT_EQ(host.messages, c.messages);
        EXPECT_EQ(debug_lines(), std::nullopt);
        // The debug file goes before the checks, the old rows only after them: a program that
        // fails leaves the result table as it was.
        expect_earlier_rows(3);
    }
}

TEST_F(EvaluationRun, TheBacktestNeitherDeletesNorWritesTheDebugFile) {
    ASSERT_RAN(evaluate({"Va = Va + 1", "@258x/&Va"}), BacktestEnd::Finished);
    const auto written = debug_lines();
    ASSERT_TRUE(written.has_value());
    ASSERT_EQ(int(written->size()), kLastBar - kFirstBar + 1);

    // Label and variable differ from those of the evaluation, so a line added or a file rewritten
    // by the back-test would show in the comparison.
    ASSERT_RAN(run({"Vb = Vb + 1", "@258y/&Vb"}, BacktestMode::Backtest), BacktestEnd::Finished);
    EXPECT_EQ(debug_lines(), written);

    // The next evaluation starts the file afresh, and without a Debug leaves none.
    ASSERT_RAN(evaluate({"Va = Va + 1"}), BacktestEnd::Finished);
    EXPECT_EQ(debug_lines(), std::nullopt);
}

TEST_F(EvaluationRun, PositionStatementsDoNothingAndNoPositionIsEverHeld) {
    // Bar 1 a long entry outside the bar's range (refused), bar 2 a long entry at the close, bar 4
    // a short opening that closes the long first.
    const Lines program = {"Vb = @0340D",
                           "Va = Va + 1",
                           "If Va = 1 Then",
                           "@2501.多單建倉/1/1",
                           "EndIf",
                           "If Va = 2 Then",
                           "@2501.多單建倉/1/Vb",
                           "EndIf",
                           "If Va = 4 Then",
                           "@2761/2/1/Vb/M/255/0/c:\\cmd.txt/0/s1.wav",
                           "EndIf",
                           "Vc = @2423口數/1",
                           "@258lots/&Vc"};

    // The same program trades in a back-test, so the statements above do act there.
    ASSERT_RAN(run(program, BacktestMode::Backtest), BacktestEnd::Finished);
    EXPECT_EQ(host.messages.size(), 1u);
    // The one row is the long, closed on bar 4; the short opened there is still held at the end
    // and is the one position counted below.
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].out_k, kFirstBar + 3);
    EXPECT_EQ(engine->runtime.positions.count, 1);

    host.messages.clear();
    // Takes away the back-test's row and puts earlier ones in, so that the empty table expected
    // below is the evaluation's own doing.
    replace_rows_with_earlier(2);
    const auto out = evaluate(program);
    ASSERT_RAN(out, BacktestEnd::Finished);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(engine->runtime.positions.count, 0);
    const auto lines = debug_lines();
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(int(lines->size()), out.bars_run);
    // The lots are asked for on every bar, also after the entries of bars 2 and 4, and stay 0.
    for (const QString& l : *lines) EXPECT_TRUE(l.endsWith(u("  lots --> 0"))) << l.toStdString();
}

TEST_F(EvaluationRun, AStopKeepsTheRowsAndLinesSoFarAndSaysSoOnce) {
    // The stops come in mid-run, before the first bar, and before the last one, as kLastBar -
    // kFirstBar bars leave just one to run.
    for (int stop_at : {3, 0, kLastBar - kFirstBar}) {
        SCOPED_TRACE(stop_at);
        replace_rows_with_earlier(2);
        host.messages.clear();
        host.checks = 0;
        host.stop_at_check = stop_at;
        const auto out = evaluate({"Va = @0340D", "@024U▼0", "@258c/&Va"});
        ASSERT_RAN(out, BacktestEnd::Stopped);
        // The host is asked once a bar, before the bar runs. A stop at check n, counted from 0,
        // therefore leaves n whole bars and no half-finished one.
        EXPECT_EQ(out.bars_run, stop_at);
        EXPECT_EQ(host.messages, (std::vector<Message>{{u("回測處理程序中止!!"), QString()}}));
        std::vector<BacktestTrade> expected;
        QStringList lines;
        for (int k = 1; k <= stop_at; ++k) {
            const int bar = kFirstBar + k - 1;
            expected.push_back(signal_row(k, bar, -1));
            const BarAt b = bar_at(*engine, bar);
            lines << single_text(b.date) + u' ' + single_text(b.time) + u("  c --> ") + single_text(b.close);
        }
        // Finished bars keep their rows, while the two earlier rows are gone even when the stop
        // comes before the first bar.
        EXPECT_EQ(rows(), expected);
        // No Debug ran before a stop at the first bar: the last run's file is gone, none is new.
        EXPECT_EQ(debug_lines(), lines.isEmpty() ? std::nullopt : std::optional(lines));
    }
}

}  // namespace

// Kept from the sources a unity build batches after this one.
#undef ASSERT_RAN
