/*
 * Checks the parameter sweep from its input to its stored rows: the editable list of loop rows,
 * the cursor that turns those rows into numbered combinations, and the sweep that back-tests each
 * combination on several workers and fills table optm. The earlier stages serve as the yardstick
 * for the later ones: enumerate() gives the expected combinations, single_run() the expected
 * figures, and a sweep with one worker the rows that larger worker counts must repeat bit for bit.
 * The last tests stop, fail or kill a sweep midway. They check that a stop keeps the rows written
 * so far, while a kill or a failed write leaves the previous sweep's rows in place.
 */
#include "backtest/optimisation_sweep.h"

#include "install/installation.h"
#include "backtest_fixture.h"
#include "common/basic_number.h"
#include "platform/cores.h"
#include "support/qt_printers.h"
#include "strategy/eval/fundamentals.h"
#include "strategy/runtime/run_error.h"
#include "support/utf8.h"

#include <QDir>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <iomanip>
#include <numeric>
#include <set>

using kavo::BacktestEnd;
using kavo::BacktestEngine;
using kavo::BacktestOutcome;
using kavo::BacktestTrade;
using kavo::CodePage;
using kavo::Combination;
using kavo::CombinationCursor;
using kavo::OptimisationList;
using kavo::OptimisationRow;
using kavo::OptimisationSweep;
using kavo::OptimisationValues;
using kavo::PerformanceStats;
using kavo::ReferenceData;
using kavo::Result;
using kavo::RunFault;
using kavo::StatsSettings;
using kavo::SweepCommit;
using kavo::SweepEnd;
using kavo::SweepHost;
using kavo::SweepOutcome;
using kavo::SweepRequest;
using kavo::TradeList;
using kavo::create_optm_table;
using kavo::first_rejected_field;
using kavo::installed_reference_data;
using kavo::kAllMonths;
using kavo::kCombinationsMax;
using kavo::kOptimisationLevels;
using kavo::kStatsFigures;
using kavo::kStatsKinds;
using kavo::kUnvariedParameter;
using kavo::optimisation_entry_text;
using kavo::optimisation_status_line;
using kavo::read_number;
using kavo::single_text;
using kavo::testing::BacktestFixture;
using kavo::testing::HistoryBar;
using kavo::testing::RecordingHost;
using kavo::testing::history_days;
using kavo::testing::july_days;

namespace {

using F = OptimisationRow::Field;

// A row from its nine texts in the editor's order.
OptimisationRow row_of(std::array<const char*, 9> texts) {
    // The nine texts are three groups of value, operator and operand, for the start, the end and
    // the step in turn.
    OptimisationRow r;
    for (int i = 0; i < OptimisationRow::kFields; ++i) r.fields[size_t(i)] = u(texts[size_t(i)]);
    return r;
}
// start To end Step step, no operations.
OptimisationRow range(const char* start, const char* end, const char* step) {
    // "+" with the operand "0" leaves a value as it is, so these rows loop over the plain numbers.
    return row_of({start, "+", "0", end, "+", "0", step, "+", "0"});
}

// ---- the list ----

TEST(OptimisationList, TheEditorAcceptsNumbersAndTextsBeginningWithTheReferenceCharacter) {
    struct Case {
        F field;
        const char* text;
        std::optional<F> rejected;
    };
    // The editor looks no further than the first character of a reference: 上abc passes here, and a
    // malformed reference such as 上x層 fails only when the loops run. A number may have a leading
    // blank, but an empty text is refused.
    const std::vector<Case> cases = {
        {F::start_value, "上", std::nullopt},     {F::start_value, "上abc", std::nullopt},
        {F::end_value, "-1.5e3", std::nullopt},   {F::step_operand, " 5", std::nullopt},
        {F::end_value, "abc", F::end_value},      {F::step_operand, "", F::step_operand},
        {F::start_value, "x上", F::start_value},   {F::start_operator, "anything", std::nullopt},  // pick-only box
    };
    EXPECT_EQ(first_rejected_field(OptimisationRow{}), std::nullopt);
    for (const Case& c : cases) {
        OptimisationRow r;
        // The other fields keep their defaults, which the line before the loop shows to be
        // acceptable, so a rejection can come only from this one.
        r[c.field] = u(c.text);
        EXPECT_EQ(first_rejected_field(r), c.rejected) << c.text;
    }
    // The values are tested before the operands.
    OptimisationRow both = row_of({"1", "+", "x", "1", "+", "0", "y", "+", "0"});
    // The operand "x" stands earlier in the row than the step "y", yet the step value is reported,
    // since the three values are tested first.
    EXPECT_EQ(first_rejected_field(both), F::step_value);
}

TEST(OptimisationList, EntriesAndTheButtonsChanges) {
    EXPECT_EQ(optimisation_entry_text(1, OptimisationRow{}), u("sys1= 1 To 1 Step 1"));
    // An operation is left out of the text only when its operand is exactly "0". "0.0" here and "
    // 0" below have the same value but are still written.
    EXPECT_EQ(optimisation_entry_text(1, row_of({"10", "+", "0.0", "20", "+", "0", "1", "+", "0"})), u("sys1= 10+0.0 To 20 Step 1"));
    EXPECT_EQ(optimisation_entry_text(2, row_of({"上1層", "+", "5", "上1層", "*", "3", "1", "^", " 0"})),
              u("sys2= 上1層+5 To 上1層*3 Step 1^ 0"));

    OptimisationList list;
    // Six levels fit. After that refuse_add() has the message for the user, and add() itself
    // refuses too, so a caller that skips the question cannot make a seventh.
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(list.refuse_add(), std::nullopt);
        EXPECT_TRUE(list.add(range(std::to_string(i).c_str(), "9", "1")));
    }
    EXPECT_EQ(list.refuse_add(), u("最佳化搜尋迴圈最多為6層!!"));
    EXPECT_FALSE(list.add(OptimisationRow{}));
    EXPECT_EQ(list.count(), 6);

    // Positions count from 1, so this leaves the starts 1, 3, 4, 5, 6. The next four calls move an
    // end entry outwards or name a position that does not exist, and none of them changes the
    // list.
    list.remove(2);  // the former sys3 becomes sys2
    list.move_up(1);
    list.move_down(5);
    list.move_down(9);
    list.replace(9, OptimisationRow{});
    EXPECT_EQ(list.entries(), QStringList({u("sys1= 1 To 9 Step 1"), u("sys2= 3 To 9 Step 1"), u("sys3= 4 To 9 Step 1"),
                                           u("sys4= 5 To 9 Step 1"), u("sys5= 6 To 9 Step 1")}));
    // From 3, 4 and so on this runs: down from 1 gives 3, 1, 4, 5, 6; up from 5 gives 3, 1, 4, 6,
    // 5; the replacement then puts 7 in second place.
    list.move_down(1);
    list.move_up(5);
    list.replace(2, range("7", "8", "1"));
    EXPECT_EQ(list.entries(), QStringList({u("sys1= 3 To 9 Step 1"), u("sys2= 7 To 8 Step 1"), u("sys3= 4 To 9 Step 1"),
                                           u("sys4= 6 To 9 Step 1"), u("sys5= 5 To 9 Step 1")}));
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

// ---- the loops ----

struct Enumeration {
    // The combinations are kept beside the way the loops ended, because a fault or a stop does not
    // take back the combinations delivered before it.
    std::vector<Combination> combinations;
    CombinationCursor::Next end;
};

// Runs a cursor to its end and collects what it gives. Loops that would repeat for ever still come
// back, as the cursor gives up with a fault at its combination limit or when it makes no progress.
Enumeration enumerate(std::vector<OptimisationRow> rows, const std::function<bool()>& stop = {}) {
    Enumeration e;
    CombinationCursor cursor(std::move(rows));
    for (;;) {
        CombinationCursor::Next n = cursor.next(stop);
        if (n.step != CombinationCursor::Step::Combination) {
            e.end = n;
            break;
        }
        e.combinations.push_back(n.combination);
    }
    // Whatever ended the loops, be it the end, a stop or a fault, a further call just reports the
    // end and does not start again.
    EXPECT_EQ(cursor.next().step, CombinationCursor::Step::End);
    return e;
}

// Levels count from 1; index 0 of a combination's values is not a level.
std::vector<float> level_values(const Enumeration& e, int level) {
    std::vector<float> v;
    for (const Combination& c : e.combinations) v.push_back(c.levels[size_t(level)]);
    return v;
}

TEST(OptimisationLevels, SinglePrecisionCountsOfAwkwardSteps) {
    struct Case {
        const char *start, *end, *step;
        int count;
        const char* last;  // as the status line writes it
    };
    // The count follows from repeated addition in single precision and not from a division. From 0
    // to 1 in steps of 0.1 there are 10 values, because the eleventh comes to just over 1. From 0
    // to 0.3 the sum meets the end exactly, so the fourth value counts.
    const std::vector<Case> cases = {
        {"0", "1", "0.1", 10, "0.9000001"},   {"0", "0.3", "0.1", 4, "0.3"},      {"1", "2", "0.2", 5, "1.8"},
        {"0", "1", "0.01", 101, "0.9999993"}, {"0", "10", "0.7", 15, "9.799998"}, {"-1", "1", "0.25", 9, "1"},
        {"1", "0", "-0.1", 10, "0.09999993"}, {"0.1", "0.5", "0.1", 5, "0.5"},    {"0", "100", "0.01", 10000, "99.99295"},
        {"10", "1", "-3", 4, "1"},            {"1", "3", "1", 3, "3"},
    };
    for (const Case& c : cases) {
        const Enumeration e = enumerate({range(c.start, c.end, c.step)});
        ASSERT_EQ(int(e.combinations.size()), c.count) << c.start << " To " << c.end << " Step " << c.step;
        EXPECT_EQ(single_text(e.combinations.back().levels[1]), u(c.last)) << c.step;
        EXPECT_EQ(e.end.step, CombinationCursor::Step::End);
        // The step goes through a single too, as the cursor's does. Left as a double, 0.1 would be
        // another number and the sums below would drift away from the cursor's.
        const float step = float(read_number(u(c.step)).value_or(0));
        float v = e.combinations.front().levels[1];
        for (const Combination& comb : e.combinations) {
            EXPECT_EQ(comb.levels[1], v);  // each value the last plus the step, stored in single precision
            // The comparison is exact, so this has to round once per step, just as the loops do.
            v = float(double(v) + double(step));
        }
    }
    EXPECT_EQ(level_values(enumerate({range("10", "1", "-3")}), 1), (std::vector<float>{10, 7, 4, 1}));
    // A start already past the end is an empty loop and not a fault.
    EXPECT_TRUE(enumerate({range("5", "1", "1")}).combinations.empty());
}

TEST(OptimisationLevels, UnusedLevelsAndStatusLines) {
    const Enumeration e = enumerate({range("1", "3", "1")});
    ASSERT_EQ(e.combinations.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Combination& c = e.combinations[size_t(i)];
        EXPECT_EQ(c.number, i + 1);
        // A level without a row is marked -543 here, while values(), which is what a program gets
        // to see, has 0 in its place.
        EXPECT_EQ(c.levels, (OptimisationValues{0, float(i + 1), -543, -543, -543, -543, -543}));
        EXPECT_EQ(c.values(), (OptimisationValues{0, float(i + 1), 0, 0, 0, 0, 0}));
        EXPECT_EQ(optimisation_status_line(c), QStringLiteral("最佳化參數 : %1").arg(i + 1));
    }
    // The line lists the levels in use and stops there, so two rows give two numbers.
    const Enumeration two = enumerate({range("1", "1", "1"), range("0.1", "0.1", "1")});
    EXPECT_EQ(optimisation_status_line(two.combinations.at(0)), u("最佳化參數 : 1 , 0.1"));
}

TEST(OptimisationLevels, OperatorsAndLevelReferences) {
    struct Case {
        std::vector<OptimisationRow> rows;
        std::vector<std::vector<float>> levels;  // per combination, levels 1 to the rows in use
    };
    // Example with a reference in each field: level 2 starts at 上1層 * 10, ends at 21 - 上1層 and
    // steps by 上1層 * 5. With level 1 at 1 that is 10 to 20 by 5, three combinations. With level 1
    // at 2 it is 20 to 19, which is empty.
    const std::vector<Case> cases = {
        // A start of 2 * 3, 2 with the operand "0"; at level 1 the operand "00" applies the operator.
        {{row_of({"2", "*", "3", "6", "+", "0", "1", "+", "0"})}, {{6}}},
        {{row_of({"2", "*", "0", "2", "+", "0", "1", "+", "0"})}, {{2}}},
        {{row_of({"2", "*", "00", "0", "+", "0", "1", "+", "0"})}, {{0}}},
        {{row_of({"2", "^", "3", "10", "/", "1.25", "5", "-", "4"})}, {{8}}},
        // At the inner levels the operand's number decides: "00" and a reference to 0 leave the value.
        {{range("0", "0", "1"), row_of({"2", "*", "00", "2", "*", "上1層", "1", "+", "0"})}, {{0, 2}}},
        // The triangle: level 2 from the value of level 1 to 10.
        {{range("8", "10", "1"), range("上1層", "10", "1")}, {{8, 8}, {8, 9}, {8, 10}, {9, 9}, {9, 10}, {10, 10}}},
        {{range("1", "2", "1"), row_of({"上1層", "*", "10", "21", "-", "上1層", "上1層", "*", "5"})}, {{1, 10}, {1, 15}, {1, 20}}},
        // A reference beyond the outer levels: one pass with -543.
        {{range("1", "2", "1"), range("上2層", "10", "1")}, {{1, -543}, {2, -543}}},
        {{range("1", "1", "1"), range("1", "1", "1"), range("上2層", "上9層", "1")}, {{1, 1, -543}}},
        // Six levels, each reference one level out.
        {{range("1", "2", "1"), range("上1層", "2", "1"), range("上1層", "2", "1"), range("上1層", "2", "1"),
          range("上1層", "2", "1"), range("上1層", "2", "1")},
         {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 2, 2}, {1, 1, 1, 2, 2, 2}, {1, 1, 2, 2, 2, 2},
          {1, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}}},
        // Level 1 takes numbers only: with a reference nothing runs.
        {{range("上1層", "10", "1")}, {}},
        {{row_of({"1", "+", "上1層", "10", "+", "0", "1", "+", "0"})}, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Enumeration e = enumerate(cases[i].rows);
        EXPECT_EQ(e.end.step, CombinationCursor::Step::End) << "case " << i;
        std::vector<std::vector<float>> got;
        for (const Combination& c : e.combinations) {
            // Takes levels 1 to the number of rows; the loop after it checks that the levels
            // beyond them are marked unused.
            got.emplace_back(c.levels.begin() + 1, c.levels.begin() + 1 + c.rows);
            for (int k = c.rows + 1; k <= kOptimisationLevels; ++k) EXPECT_EQ(c.levels[size_t(k)], kUnvariedParameter);
        }
        EXPECT_EQ(got, cases[i].levels) << "case " << i;
    }
}

TEST(OptimisationLevels, FaultsEndTheLoopsAfterTheCombinationsBeforeThem) {
    using Step = CombinationCursor::Step;
    struct Case {
        std::vector<OptimisationRow> rows;
        int combinations;
        RunFault fault;
    };
    // The cases differ in when the fault shows. One in the first values gives no combination at
    // all, while 3e38 is delivered and the fault comes when the step makes it 4e38, too large for
    // a single. In the last case a step of 1 cannot move 16777216 in single precision, and the
    // empty inner level yields nothing.
    const std::vector<Case> cases = {
        // sys1 ^ 20 from sys1 = 1 to 3, then 100 ^ 20 overflows.
        {{range("1", "100", "99"), row_of({"上1層", "^", "20", "3", "+", "0", "1", "+", "0"})}, 3, RunFault::Overflow},
        // Level 1 applies the operator to an operand "00"; the inner levels leave a 0 operand out.
        {{row_of({"5", "/", "00", "10", "+", "0", "1", "+", "0"})}, 0, RunFault::DivisionByZero},
        {{row_of({"0", "^", "-1", "10", "+", "0", "1", "+", "0"})}, 0, RunFault::Overflow},
        {{row_of({"-8", "^", "0.5", "1", "+", "0", "1", "+", "0"})}, 0, RunFault::InvalidArgument},
        {{row_of({"3e38", "*", "10", "1", "+", "0", "1", "+", "0"})}, 0, RunFault::Overflow},
        {{range("1e39", "1", "1")}, 0, RunFault::Overflow},
        {{range("3e38", "3.4e38", "1e38")}, 1, RunFault::Overflow},  // the value after 3e38 overflows
        {{range("1", "2", "1"), range("上x層", "3", "1")}, 0, RunFault::TypeMismatch},
        {{range("1", "2", "1"), range("上", "3", "1")}, 0, RunFault::TypeMismatch},
        {{row_of({"1", "+", "0", "2", "%", "1", "1", "+", "0"})}, 0, RunFault::InvalidArgument},
        // A level that stays where it is without a combination would never end.
        {{range("1", "1", "0"), range("5", "1", "1")}, 0, RunFault::InvalidArgument},
        {{range("16777216", "16777218", "1"), range("上1層", "1", "1")}, 0, RunFault::InvalidArgument},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Enumeration e = enumerate(cases[i].rows);
        // The combinations before the fault have to be delivered first; the sweep relies on this
        // to keep their results.
        EXPECT_EQ(int(e.combinations.size()), cases[i].combinations) << "case " << i;
        ASSERT_EQ(e.end.step, Step::Failed) << "case " << i;
        EXPECT_EQ(e.end.failure.kind, cases[i].fault) << "case " << i << ": " << e.end.failure.message.toStdString();
    }
}

TEST(OptimisationLevels, TheCombinationAfterThe32767thIsARunFault) {
    // Combination numbers stop at 32767. The third case reaches that by rounding: from 16777214
    // the value climbs to 16777216, where adding 1 rounds back to the same single, so it stays
    // there short of the end.
    struct Case {
        OptimisationRow row;
        float last;  // the value of the 32767th
    };
    // A step of 0 repeats its value; so does a step too small to move it.
    for (const Case& c : {Case{range("1", "40000", "1"), 32767}, Case{range("5", "5", "0"), 5},
                          Case{range("16777214", "16777300", "1"), 16777216}}) {
        const Enumeration e = enumerate({c.row});
        ASSERT_EQ(e.combinations.size(), size_t(kCombinationsMax));
        EXPECT_EQ(e.combinations.back().number, 32767);
        EXPECT_EQ(e.combinations.back().levels[1], c.last);
        ASSERT_EQ(e.end.step, CombinationCursor::Step::Failed);
        EXPECT_EQ(e.end.failure.kind, RunFault::Overflow);
        // The failing step still carries the number it would have had, one past the limit.
        EXPECT_EQ(e.end.combination.number, 32768);
    }
    // A loop of exactly 32767 values ends normally, since the fault needs one combination more.
    EXPECT_EQ(enumerate({range("1", "32767", "1")}).end.step, CombinationCursor::Step::End);
    EXPECT_TRUE(enumerate({}).combinations.empty());
}

TEST(OptimisationLevels, TheStopIsAskedWhenALevelRunsOut) {
    // Four levels run out after every combination (6 to 3, each of one pass), level 2 after the
    // third: the thirteenth question comes before level 1 advances.
    int asked = 0;
    // Four questions after each of three combinations make twelve, and level 2 running out makes
    // the thirteenth. All three combinations are therefore out before the stop is heard.
    const Enumeration e = enumerate({range("1", "5", "1"), range("1", "3", "1")}, [&] { return ++asked == 13; });
    EXPECT_EQ(level_values(e, 1), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(level_values(e, 2), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(e.end.step, CombinationCursor::Step::Stopped);

    // A step of 0 over an empty inner level: stopped when asked, a fault when never stopped.
    const std::vector<OptimisationRow> idle = {range("1", "1", "0"), range("上1層", "上1層", "1"), range("5", "1", "1")};
    // The counter starts again for the new loops, where the stop is to come at the third question.
    asked = 0;
    EXPECT_EQ(enumerate(idle, [&] { return ++asked == 3; }).end.step, CombinationCursor::Step::Stopped);
    EXPECT_EQ(enumerate(idle, [] { return false; }).end.step, CombinationCursor::Step::Failed);
}

// ---- the sweep ----

// Table optm as read back, the numbers as their bits.
struct StoredOptmRow {
    // Bits are compared instead of values, which makes the default equality exact: 0 and -0
    // differ, and a NaN equals itself. Rows from different worker counts must match in this sense.
    std::array<uint64_t, 6> par{};
    std::array<uint64_t, 75> fld{};
    QString prg, prod, m1, period;
    friend bool operator==(const StoredOptmRow&, const StoredOptmRow&) = default;
    // The column number counts from 1. The table holds a widened single, so narrowing it gives the
    // original value back.
    float par_value(int k) const { return float(std::bit_cast<double>(par[size_t(k - 1)])); }
    double fld_value(int k) const { return std::bit_cast<double>(fld[size_t(k - 1)]); }
};

// Googletest calls this when a comparison fails. Seventeen digits are enough to tell two different
// doubles apart.
void PrintTo(const StoredOptmRow& r, std::ostream* os) {
    *os << std::setprecision(17) << "{par";
    for (int k = 1; k <= 6; ++k) *os << ' ' << r.par_value(k);
    *os << ", fld";
    for (int k = 1; k <= 75; ++k) *os << ' ' << r.fld_value(k);
    *os << ", " << r.prg.toStdString() << '|' << r.prod.toStdString() << '|' << r.m1.toStdString() << '|'
        << r.period.toStdString() << '}';
}

// Stands in for the window: it records what the sweep reports, and can ask for a stop either after
// a number of rows or at a given question.
struct SweepRecorder : SweepHost {
    std::vector<std::pair<QString, QString>> messages;
    std::vector<int> written;  // combination numbers
    QStringList status_lines;
    // With -1 neither kind of stop happens, as the number of rows and the number of questions
    // never equal it.
    int stop_after_rows = -1;
    int stop_at_check = -1;  // as RecordingHost's
    int checks = 0;
    bool stop = false;

    void message(const QString& text, const QString& caption) override { messages.emplace_back(text, caption); }
    // The count is compared before it goes up, so stop_at_check = 0 means the first question. That
    // stop is answered true once, while the flag stays up once set.
    bool stop_requested() override { return stop || checks++ == stop_at_check; }
    void combination_written(const Combination& c, const PerformanceStats&) override {
        written.push_back(c.number);
        status_lines << optimisation_status_line(c);
        // The row that reaches the number is already recorded when the flag goes up; the sweep
        // learns of it at its next question.
        if (int(written.size()) == stop_after_rows) stop = true;
    }
    QStringList texts() const {
        QStringList t;
        for (const auto& m : messages) t << m.first;
        return t;
    }
};

// Trades on a cycle of sys1 bars, a short side switched by sys3 to sys6, short exits by sys2.
const std::vector<std::string> kProgram = {
    "Vb = @0340D",
    "Va = Va + 1",
    "Vc = @2543 + @2544 + @2545 + @2546",
    "If Va Mod @2541 = 0 Then",
    "@2501.多單建倉/1/Vb",
    "ElseIf Va Mod @2541 = 1 Then",
    "@2503.多單平倉/全數/Vb",
    "EndIf",
    "If Vc > 1 And Va Mod 7 = 0 Then",
    "@2502.空單建倉/1/Vb",
    "EndIf",
    "If Va Mod 11 = @2542 Then",
    "@2504.空單平倉/全數/Vb",
    "EndIf",
};

class OptimisationSweepTest : public BacktestFixture {
protected:
    // The base fixture is set up first, because the lines after it use its data bases and its
    // request.
    void SetUp() override {
        BacktestFixture::SetUp();
        ASSERT_TRUE(create_optm_table(*working).ok());
        store_history(history_days(july_days(1, 10)));
        request.quiet_trade_messages = true;
        request.program_path = write_program(kProgram);
        auto s = StatsSettings::read(u("100000"), u("200"), u("3"));
        ASSERT_TRUE(s.ok());
        settings = *s;
    }

    // A worker count of 0 leaves the choice to the sweep, which takes one per core it may use.
    SweepRequest sweep_request(std::vector<OptimisationRow> rows, int workers) const {
        SweepRequest r;
        r.rows = std::move(rows);
        r.backtest = request;
        r.settings = settings;
        r.program_text = u("test.rda");
        r.product_name = u(" 台指期");
        r.cost_text = u("3");
        r.period_text = u("1050705 ~ 1050710");
        r.workers = workers;
        return r;
    }

    // Each call builds a new OptimisationSweep, so what one sweep leaves to the next lies in the
    // data bases. The committed callback lets a test step in at a chosen commit.
    SweepOutcome sweep(std::vector<OptimisationRow> rows, int workers, SweepRecorder& host,
                       std::function<void(SweepCommit)> committed = {}) {
        OptimisationSweep s(*drives, CodePage::big5(), u("c:\\mirvap"));
        s.committed = std::move(committed);
        return s.run(host, sweep_request(std::move(rows), workers), history.get(), *working);
    }

    // The working data base as the next copy of the program opens it.
    void reopen_working() {
        // The handle and the cached ones are dropped before the file is opened again, so that the
        // test reads what is on the disk and not what an open connection remembers.
        working.reset();
        kavo::db::Database::close_cached();
        auto work = kavo::db::Database::open(host_path(u("c:\\mirvap\\qupon1.fan")), u("test key"));
        ASSERT_TRUE(work.ok()) << work.error().toStdString();
        working = std::make_unique<kavo::db::Database>(*work);
    }

    // Gives -1 when the sweep's own table is missing or cannot be read, which keeps that apart
    // from a table with no rows.
    qint64 staged_rows() {
        auto st = working->prepare(u("SELECT count(*) FROM optm_new"));
        if (!st) return -1;
        Result<bool> row = st->step();
        return row && *row ? st->integer(0) : -1;
    }

    std::vector<StoredOptmRow> optm_rows() {
        // The columns are named in a fixed order, so the indexes below hold whatever the table's
        // own order is: 0 to 5 the parameters, 6 to 80 the figures, 81 to 84 the texts.
        QStringList columns;
        for (int k = 1; k <= 6; ++k) columns << QStringLiteral("par%1").arg(k);
        for (int k = 1; k <= 75; ++k) columns << QStringLiteral("fld%1").arg(k);
        columns << u("prg") << u("prod") << u("m1") << u("period");
        auto st = working->prepare(QStringLiteral("SELECT %1 FROM optm ORDER BY rowid").arg(columns.join(u',')));
        EXPECT_TRUE(st.ok()) << st.error().toStdString();
        std::vector<StoredOptmRow> out;
        if (!st) return out;
        for (;;) {
            Result<bool> more = st->step();
            EXPECT_TRUE(more.ok()) << more.error().toStdString();
            // An error has been recorded by the line above, and the rows read so far are returned.
            if (!more || !*more) break;
            StoredOptmRow r;
            for (int k = 0; k < 6; ++k) r.par[size_t(k)] = std::bit_cast<uint64_t>(st->real(k));
            for (int k = 0; k < 75; ++k) r.fld[size_t(k)] = std::bit_cast<uint64_t>(st->real(6 + k));
            r.prg = st->text(81);
            r.prod = st->text(82);
            r.m1 = st->text(83);
            r.period = st->text(84);
            out.push_back(r);
        }
        return out;
    }

    // A single back-test of the combination's values, as the sweep should have run it.
    PerformanceStats single_run(const OptimisationValues& values, std::vector<BacktestTrade>* trades = nullptr) {
        // The engine is new for each call, so nothing an earlier combination left behind can reach
        // the expected figures.
        BacktestEngine own(*drives, CodePage::big5(), u("c:\\mirvap"));
        // The program reads its sys values from here, so they are set before the run.
        own.runtime.optimisation_values = values;
        RecordingHost quiet;
        TradeList list;
        const BacktestOutcome done = own.run(quiet, request, history.get(), list);
        EXPECT_EQ(done.end, BacktestEnd::Finished) << done.failure.message.toStdString();
        // The trades are handed out for the tests that compare them with table perform.
        if (trades) *trades = list.rows();
        auto stats = compute_statistics(list.rows(), settings, QString::fromUtf16(kAllMonths));
        EXPECT_TRUE(stats.ok());
        return stats ? *stats : PerformanceStats{};
    }

    StatsSettings settings;
};

TEST_F(OptimisationSweepTest, RowsOfSeveralWorkersAreThoseOfOneBitForBit) {
    struct Case {
        const char* name;
        std::vector<OptimisationRow> rows;
        int combinations;
    };
    // Where a level refers to another the counts are sums: sys1 from 2 to 5 with sys2 from sys1 to
    // 6 gives 5 + 4 + 3 + 2 = 14. With six levels, the first four give 16, and the last two give 2
    // + 1 for each, which makes 48.
    const std::vector<Case> cases = {
        {"one combination", {range("2", "2", "1")}, 1},
        {"two combinations", {range("2", "3", "1")}, 2},
        {"one level", {range("2", "6", "1")}, 5},
        {"two levels", {range("2", "5", "1"), range("上1層", "6", "1")}, 14},
        {"six levels",
         {range("2", "3", "1"), range("0", "1", "1"), range("0", "1", "1"), range("0", "1", "1"), range("0", "1", "1"),
          range("上1層", "1", "1")},
         48},
        {"sixteen by sixteen", {range("2", "17", "1"), range("0", "15", "1")}, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepRecorder alone;
        const SweepOutcome one = sweep(c.rows, 1, alone);
        ASSERT_EQ(one.end, SweepEnd::Finished) << one.failure.message.toStdString();
        EXPECT_EQ(one.rows_written, c.combinations);
        const std::vector<StoredOptmRow> one_rows = optm_rows();
        // The loop below takes one combination per row, so the sizes must agree before it starts.
        ASSERT_EQ(int(one_rows.size()), c.combinations);

        // The rows are the combinations in order, each with a single back-test's figures.
        const Enumeration e = enumerate(c.rows);
        std::set<double> net_profits;
        for (size_t i = 0; i < one_rows.size(); ++i) {
            const Combination& comb = e.combinations[i];
            // The table stores the levels, with -543 for the unused ones, while the back-test that
            // follows gets values(), with 0 for them.
            for (int k = 1; k <= 6; ++k) EXPECT_EQ(one_rows[i].par_value(k), comb.levels[size_t(k)]) << "row " << i;
            const PerformanceStats expected = single_run(comb.values());
            for (int kind = 0; kind < kStatsKinds; ++kind)
                for (int fig = 1; fig <= kStatsFigures; ++fig)
                    EXPECT_EQ(std::bit_cast<uint64_t>(expected.at(kind, fig)), one_rows[i].fld[size_t(kind * 25 + fig - 1)])
                        << "row " << i << " fld" << kind * 25 + fig;
            EXPECT_EQ(one_rows[i].prg, u("test.rda"));
            EXPECT_EQ(one_rows[i].prod, u(" 台指期"));
            EXPECT_EQ(one_rows[i].m1, u("3"));
            EXPECT_EQ(one_rows[i].period, u("1050705 ~ 1050710"));
            net_profits.insert(one_rows[i].fld_value(1));
        }
        // If the parameters did not change the trades, the figures would be alike and a row given
        // to the wrong combination would go unseen. A few different profits show that the
        // comparison means something.
        if (c.combinations > 2) { EXPECT_GT(net_profits.size(), 2u) << "the parameters should change the trades"; }
        // The outcome carries the values of the last combination in loop order.
        EXPECT_EQ(one.values, e.combinations.back().values());
        std::vector<int> numbers(size_t(c.combinations));
        std::iota(numbers.begin(), numbers.end(), 1);
        EXPECT_EQ(alone.written, numbers);

        // The counts include more workers than the small cases have combinations, so some workers
        // find nothing to do.
        for (int workers : {2, 3, 4, 7, 8, 16}) {
            SweepRecorder host;
            const SweepOutcome many = sweep(c.rows, workers, host);
            ASSERT_EQ(many.end, SweepEnd::Finished) << many.failure.message.toStdString();
            EXPECT_EQ(optm_rows(), one_rows) << workers << " workers";
            // The order of the reports is checked as well as the rows: combinations may finish in
            // another order on several workers, but the host must hear of them by number.
            EXPECT_EQ(host.written, numbers);
            EXPECT_EQ(host.status_lines, alone.status_lines);
            EXPECT_EQ(many.values, one.values);
            EXPECT_EQ(many.last_stats, one.last_stats);
        }
    }
}

// The threads of this process, by their ids.
std::set<long> process_threads() {
    std::set<long> ids;
    // Linux keeps a directory named by its id for each thread of the process.
    for (const QString& name : QDir(u("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) ids.insert(name.toLong());
    return ids;
}

// Started on fewer cores than the machine has, the sweep runs one worker a core it was given, each
// on those cores alone: it never widens the affinity the program inherited.
TEST_F(OptimisationSweepTest, KeepsToTheCoresItWasGiven) {
    cpu_set_t given;
    ASSERT_EQ(sched_getaffinity(0, sizeof given, &given), 0);
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    int cores = 0;
    // Takes the first two cores the process may use, or one if it has no more, and cores holds the
    // number found.
    for (int c = 0; c < CPU_SETSIZE && cores < 2; ++c) {
        if (CPU_ISSET(c, &given)) CPU_SET(c, &narrow), ++cores;
    }
    // Taken before the sweep, so that threads which were already running are not counted as its
    // workers.
    const std::set<long> before = process_threads();
    // Has to come before the sweep, because new threads inherit the affinity of the thread that
    // starts them.
    ASSERT_EQ(sched_setaffinity(0, sizeof narrow, &narrow), 0);
    struct AffinityRecorder : SweepRecorder {
        const std::set<long>* before = nullptr;
        const cpu_set_t* narrow = nullptr;
        std::set<long> workers;
        bool widened = false;
        void combination_written(const Combination& c, const PerformanceStats& stats) override {
            // The threads are looked up during the sweep's own callback, while its workers exist;
            // after run() they could no longer be asked.
            SweepRecorder::combination_written(c, stats);
            for (long id : process_threads()) {
                cpu_set_t mask;
                // Skips the older threads, and also a thread that ended between the listing and
                // this question.
                if (before->count(id) || sched_getaffinity(pid_t(id), sizeof mask, &mask) != 0) continue;
                workers.insert(id);
                cpu_set_t inside;
                CPU_AND(&inside, &mask, narrow);
                // If cutting the mask down to the allowed cores changes it, the worker may run on
                // a core outside them.
                if (!CPU_EQUAL(&inside, &mask)) widened = true;
            }
        }
    } host;
    host.before = &before;
    host.narrow = &narrow;
    // Read while the narrow affinity still holds, as the full one is put back before the checks.
    const int usable = kavo::usable_cores();
    const SweepOutcome out = sweep({range("2", "25", "1")}, 0, host);
    // The affinity is restored before the outcome is asserted, so that a failure below does not
    // leave the later tests on two cores.
    ASSERT_EQ(sched_setaffinity(0, sizeof given, &given), 0);
    ASSERT_EQ(out.end, SweepEnd::Finished) << out.failure.message.toStdString();
    EXPECT_EQ(usable, cores);
    EXPECT_EQ(int(host.workers.size()), cores) << "one worker a core given";
    EXPECT_FALSE(host.widened);
}

TEST_F(OptimisationSweepTest, EachSweepReplacesTheRowsAndLeavesTheLastCombinationsTrades) {
    SweepRecorder first;
    ASSERT_TRUE(sweep({range("2", "9", "1")}, 3, first).ok());
    // Eight rows here against six in the next sweep, so rows left over from this one would show in
    // the count.
    ASSERT_EQ(optm_rows().size(), 8u);

    SweepRecorder host;
    const SweepOutcome done = sweep({range("4", "2", "-1"), range("1", "2", "1")}, 3, host);
    ASSERT_EQ(done.end, SweepEnd::Finished);
    const std::vector<StoredOptmRow> rows = optm_rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows.front().par_value(1), 4);
    EXPECT_EQ(host.status_lines.back(), u("最佳化參數 : 2 , 2"));
    // The last combination in loop order is sys1 = 2 with sys2 = 2, although sys1 counts down. The
    // levels without a row read 0.
    EXPECT_EQ(done.values, (OptimisationValues{0, 2, 2, 0, 0, 0, 0}));

    std::vector<BacktestTrade> trades;
    EXPECT_EQ(done.last_stats, single_run(*done.values, &trades));
    ASSERT_FALSE(trades.empty());
    // Table perform holds the trades of the last combination alone, the same that a single
    // back-test of its values makes.
    EXPECT_EQ(this->rows(), trades);  // table perform

    // Level 1 with a reference: nothing runs, the table is empty and perform stays.
    SweepRecorder none;
    const SweepOutcome nothing = sweep({range("上1層", "9", "1")}, 3, none);
    EXPECT_EQ(nothing.end, SweepEnd::Finished);
    EXPECT_EQ(nothing.rows_written, 0);
    // No combination ran, so there are no values to report; that is different from values that are
    // zero.
    EXPECT_EQ(nothing.values, std::nullopt);
    EXPECT_TRUE(optm_rows().empty());
    EXPECT_EQ(this->rows(), trades);
}

// A worker sums the closes its averages read once, at its first combination, and every later
// one reads those sums: each row stays a single back-test's, bit for bit. The trades are at the
// averages, over closes that rise and fall inside wide bars.
TEST_F(OptimisationSweepTest, RowsOverAveragesAreThoseOfSingleBacktests) {
    std::vector<HistoryBar> bars = history_days(july_days(1, 10));
    for (size_t k = 0; k < bars.size(); ++k) {
        HistoryBar& b = bars[k];
        // 37 and 61 have no common factor, so the closes pass through 61 different values before
        // they repeat: 1000, 1037, 1013, 1050 and so on.
        b.close = 1000 + double((k * 37) % 61);
        b.open = b.close;
        // The closes lie between 1000 and 1060 and so do their averages. With 100 on either side
        // each bar covers at least 960 or lower up to 1100 or higher, so an average is a price
        // inside the bar.
        b.high = b.close + 100;
        b.low = b.close - 100;
    }
    // The fixture has already stored its own bars, which have to go before the new ones are put
    // in.
    ASSERT_TRUE(history->exec(u("DELETE FROM tx5")).ok());
    store_history(bars);
    request.program_path = write_program({"Vb = @0600D020", "Vc = @0600D005", "Va = Va + 1", "If Va Mod @2541 = 0 Then",
                                          "@2501.多單建倉/1/Vb", "ElseIf Va Mod @2541 = 1 Then", "@2503.多單平倉/全數/Vc", "EndIf"},
                                         2, u("averages.rda"));
    const std::vector<OptimisationRow> levels = {range("2", "11", "1")};
    const Enumeration e = enumerate(levels);
    std::vector<PerformanceStats> expected;
    // Worked out before the sweeps, by engines that each read the history afresh, so both worker
    // counts are held to the same independent figures.
    for (const Combination& c : e.combinations) expected.push_back(single_run(c.values()));
    for (int workers : {1, 3}) {
        SCOPED_TRACE(::testing::Message() << workers << " workers");
        SweepRecorder host;
        ASSERT_EQ(sweep(levels, workers, host).end, SweepEnd::Finished);
        const std::vector<StoredOptmRow> rows = optm_rows();
        ASSERT_EQ(rows.size(), expected.size());
        std::set<uint64_t> net_profits;
        for (size_t i = 0; i < rows.size(); ++i) {
            for (int kind = 0; kind < kStatsKinds; ++kind)
                for (int fig = 1; fig <= kStatsFigures; ++fig)
                    EXPECT_EQ(std::bit_cast<uint64_t>(expected[i].at(kind, fig)), rows[i].fld[size_t(kind * 25 + fig - 1)])
                        << "row " << i << " fld" << kind * 25 + fig;
            net_profits.insert(rows[i].fld[0]);
        }
        EXPECT_GT(net_profits.size(), 2u) << "the parameters should change the trades";
    }
}

TEST_F(OptimisationSweepTest, AStopKeepsTheRowsWrittenBeforeIt) {
    for (int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        SweepRecorder host;
        // Asks for the stop from within the report of the second row, so the sweep is in the
        // middle of its work when it learns of it.
        host.stop_after_rows = 2;
        const SweepOutcome stopped = sweep({range("2", "11", "1")}, workers, host);
        EXPECT_EQ(stopped.end, SweepEnd::Stopped);
        EXPECT_EQ(stopped.rows_written, 2);
        const std::vector<StoredOptmRow> rows = optm_rows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].par_value(1), 2);
        EXPECT_EQ(rows[1].par_value(1), 3);
        ASSERT_TRUE(stopped.values.has_value());
        EXPECT_GE((*stopped.values)[1], 3);  // the last row's, or the combination the stop caught
        EXPECT_LE((*stopped.values)[1], 4);
        // A stop that catches a back-test under way brings the engine's message, and one that
        // falls between combinations brings none.
        EXPECT_LE(host.messages.size(), 1u);
    }

    // A stop during the first combination's first bar: the engine's message, no row.
    SweepRecorder early;
    early.stop_at_check = 0;
    const SweepOutcome first = sweep({range("2", "11", "1")}, 4, early);
    EXPECT_EQ(first.end, SweepEnd::Stopped);
    EXPECT_EQ(early.texts(), QStringList{u("回測處理程序中止!!")});
    EXPECT_TRUE(optm_rows().empty());
    // The values are those of the combination that was interrupted, even though it left no row.
    EXPECT_EQ(first.values, (OptimisationValues{0, 2, 0, 0, 0, 0, 0}));
}

TEST_F(OptimisationSweepTest, AStoppedSweepsRowsAreTheFirstOfAOneThreadSweep) {
    const std::vector<OptimisationRow> levels = {range("2", "17", "1"), range("0", "15", "1")};
    SweepRecorder alone;
    ASSERT_EQ(sweep(levels, 1, alone).end, SweepEnd::Finished);
    const std::vector<StoredOptmRow> all_rows = optm_rows();
    ASSERT_EQ(all_rows.size(), 256u);

    for (int workers : {1, 2, 4, 8}) {
        // The stops fall on the first row, just inside the first run of sys2, one past its
        // sixteenth value, and far into the sweep. All are short of the 256 rows, so the sweep
        // cannot finish first.
        for (int kept : {1, 2, 17, 200}) {
            SCOPED_TRACE(::testing::Message() << workers << " workers, a stop after " << kept << " rows");
            SweepRecorder host;
            host.stop_after_rows = kept;
            const SweepOutcome stopped = sweep(levels, workers, host);
            EXPECT_EQ(stopped.end, SweepEnd::Stopped);
            EXPECT_EQ(stopped.rows_written, kept);
            // The rows kept must be the unbroken start of the full sweep. A later combination that
            // a worker had already finished must not appear.
            EXPECT_EQ(optm_rows(), std::vector<StoredOptmRow>(all_rows.begin(), all_rows.begin() + kept));
            std::vector<int> numbers(size_t(kept), 0);
            std::iota(numbers.begin(), numbers.end(), 1);
            EXPECT_EQ(host.written, numbers);
            EXPECT_EQ(host.status_lines, alone.status_lines.mid(0, kept));
        }
        // Stopped in the first combination's first bar, while the workers run the next ones.
        SCOPED_TRACE(::testing::Message() << workers << " workers, a stop in the first bar");
        // A new recorder with no row limit, so that the stop can come only from the first
        // question.
        SweepRecorder early;
        early.stop_at_check = 0;
        const SweepOutcome first = sweep(levels, workers, early);
        EXPECT_EQ(first.end, SweepEnd::Stopped);
        EXPECT_EQ(first.rows_written, 0);
        EXPECT_TRUE(early.written.empty());
        // The message appears once, however many workers were running.
        EXPECT_EQ(early.texts(), QStringList{u("回測處理程序中止!!")});
        EXPECT_TRUE(optm_rows().empty());
    }
}

TEST_F(OptimisationSweepTest, FailuresNameTheirCombinationAndKeepTheRowsBefore) {
    // From sys1 = 4 on the program opens a long on every bar: the 101st entry is a run fault.
    request.program_path =
        write_program({"Vb = @0340D", "Va = 10 / ( @2541 - 4 )", "If Va > 0 Then", "@2501.多單建倉/1/Vb", "EndIf"}, 2, u("fault.rda"));
    // With sys1 at 2 and 3, Va is -5 and -10, so those two combinations open nothing and succeed;
    // sys1 = 4 is the third. On four workers later combinations may fault as well, and the outcome
    // still has to name the earliest.
    for (int workers : {1, 4}) {
        SweepRecorder host;
        const SweepOutcome failed = sweep({range("2", "9", "1")}, workers, host);
        EXPECT_EQ(failed.end, SweepEnd::CombinationFailed);
        EXPECT_EQ(failed.failed.number, 3);
        EXPECT_EQ(failed.failed.levels[1], 4);
        EXPECT_EQ(failed.run.end, BacktestEnd::RunFault);
        // The sweep's own failure repeats the kind of fault that the back-test reported, and its
        // message adds which combination it was.
        EXPECT_EQ(failed.failure.kind, failed.run.failure.kind);
        EXPECT_TRUE(failed.failure.message.contains(u("combination 3 (sys1=4)"))) << failed.failure.message.toStdString();
        const std::vector<StoredOptmRow> rows = optm_rows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].par_value(1), 3);
        // The values are the failed combination's and not those of the last row kept.
        EXPECT_EQ(failed.values, (OptimisationValues{0, 4, 0, 0, 0, 0, 0}));
    }

    // A file without a program: its message once, and the first combination fails.
    request.program_path = write_program({}, 2, u("empty.rda"));
    // Four workers would meet the same missing program, but the user should see its message once.
    SweepRecorder empty;
    const SweepOutcome no_program = sweep({range("2", "9", "1")}, 4, empty);
    EXPECT_EQ(no_program.end, SweepEnd::CombinationFailed);
    EXPECT_EQ(no_program.failed.number, 1);
    EXPECT_EQ(empty.texts(), QStringList{u("無程式資料，無法執行!!")});
    EXPECT_TRUE(optm_rows().empty());
}

TEST_F(OptimisationSweepTest, TheSweepsOwnEnginesReadItsReferenceData) {
    // No user.fan: every engine that reads the data bases fails at its first bar.
    request.program_path = write_program({"Va = @1590A + @2541"}, 2, u("index.rda"));
    const std::unique_ptr<ReferenceData> reference = installed_reference_data(*drives, u("c:\\mirvap"), u("test key"));
    for (int workers : {1, 3}) {
        SweepRecorder host;
        OptimisationSweep s(*drives, CodePage::big5(), u("c:\\mirvap"));
        // The sweep gets a plain pointer, so reference has to outlive it; it is declared outside
        // the loop and does.
        s.reference_data = reference.get();
        // The window's engine, which has none, runs the first combination; the workers the rest.
        const SweepOutcome out = s.run(host, sweep_request({range("2", "5", "1")}, workers), history.get(), *working, engine.get());
        EXPECT_EQ(out.end, SweepEnd::CombinationFailed);
        // The given engine gets through the first combination, so the second is the earliest that
        // needs the sweep's own engines and their data.
        EXPECT_EQ(out.failed.number, 2);
        EXPECT_EQ(out.run.end, BacktestEnd::RunFault);
        EXPECT_TRUE(out.failure.message.contains(u("user.fan"))) << out.failure.message.toStdString();
        // Without a given engine the first combination runs on the sweep's own.
        const SweepOutcome own = s.run(host, sweep_request({range("2", "5", "1")}, workers), history.get(), *working);
        EXPECT_EQ(own.end, SweepEnd::CombinationFailed);
        EXPECT_EQ(own.failed.number, 1);
    }
}

TEST_F(OptimisationSweepTest, AStepOfZeroOverwritesItsRowUntilTheCombinationLimit) {
    request.program_path = write_program({"Va = @2541"}, 2, u("small.rda"));
    // The later start leaves fewer bars to run, which matters when the program is run 32767 times.
    request.first_date = u("1050710");
    SweepRecorder host;
    const SweepOutcome limit = sweep({range("5", "5", "0")}, 0, host);
    EXPECT_EQ(limit.end, SweepEnd::Failed);
    EXPECT_EQ(limit.failure.kind, RunFault::Overflow);
    // rows_written counts each write, while the table ends with a single row, because a
    // combination with the same parameters replaces the row before it.
    EXPECT_EQ(limit.rows_written, kCombinationsMax);
    EXPECT_EQ(host.written.size(), size_t(kCombinationsMax));
    const std::vector<StoredOptmRow> rows = optm_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].par_value(1), 5);
    EXPECT_EQ(limit.values, (OptimisationValues{0, 5, 0, 0, 0, 0, 0}));
}

TEST_F(OptimisationSweepTest, FaultsOfTheLoopsAndOfTheTableEndTheSweep) {
    // sys2 from 2 ^ 20 in steps of a million with sys1 = 2 (two rows), then 100 ^ 20 overflows.
    SweepRecorder host;
    // With sys1 = 2, sys2 starts at 2 ^ 20 = 1048576 and goes on to 2048576; the next value,
    // 3048576, is past 3e6. The reference 上3層 points outside the loops, so sys3 makes one pass at
    // -543.
    const SweepOutcome loops = sweep({range("2", "100", "98"), row_of({"上1層", "^", "20", "3e6", "+", "0", "1e6", "+", "0"}),
                                      range("上3層", "1", "1")},
                                     4, host);
    EXPECT_EQ(loops.end, SweepEnd::Failed);
    EXPECT_EQ(loops.failure.kind, RunFault::Overflow);
    EXPECT_EQ(optm_rows().size(), 2u);
    // These are the values of the last combination that ran. A level that has a row but no valid
    // reference keeps its -543, while a level without a row reads 0.
    EXPECT_EQ(loops.values, (OptimisationValues{0, 2, 2048576, -543, 0, 0, 0}));

    ASSERT_TRUE(working->exec(u("DROP TABLE optm")).ok());
    SweepRecorder missing;
    const SweepOutcome no_table = sweep({range("2", "9", "1")}, 4, missing);
    EXPECT_EQ(no_table.end, SweepEnd::Failed);
    // Without its table the sweep fails before the first combination, so it has no values to give.
    EXPECT_EQ(no_table.values, std::nullopt);
    EXPECT_TRUE(missing.written.empty());
}

// How the sweep of a child process ended.
enum class ChildEnd { Killed, Ended, Failed, Crashed };

TEST_F(OptimisationSweepTest, AKillAtAnyCommitLeavesTheLastSweepOrTheNewOneWhole) {
    const std::vector<OptimisationRow> old_levels = {range("2", "9", "1")};
    const std::vector<OptimisationRow> new_levels = {range("4", "2", "-1"), range("1", "2", "1")};
    SweepRecorder quiet;
    // The new sweep runs once in full to get its rows, and then the old one runs, so that optm
    // holds the old rows before the first kill. Their sizes, 6 and 8, keep the two from being
    // mistaken for each other.
    ASSERT_EQ(sweep(new_levels, 2, quiet).end, SweepEnd::Finished);
    const std::vector<StoredOptmRow> new_rows = optm_rows();
    ASSERT_EQ(sweep(old_levels, 2, quiet).end, SweepEnd::Finished);
    const std::vector<StoredOptmRow> old_rows = optm_rows();
    ASSERT_EQ(old_rows.size(), 8u);
    ASSERT_EQ(new_rows.size(), 6u);

    // The new sweep in a child that ends at once after the nth commit of the kind, as a kill
    // would: no destructor, no rollback, nothing of its memory left.
    auto swept_until = [&](SweepCommit kind, int nth) {
        // The sweep runs in a copy of the process, so ending it leaves the test alive to look at
        // the file.
        const pid_t child = fork();
        if (child == 0) {
            SweepRecorder host;
            int seen = 0;
            const SweepOutcome out = sweep(new_levels, 2, host, [&](SweepCommit what) {
                // _exit() skips destructors and exit handlers, so the file stays as the nth commit
                // left it.
                if (what == kind && ++seen == nth) _exit(int(ChildEnd::Killed));
            });
            // The child must leave here as well; if it returned, a second process would run the
            // rest of the tests.
            _exit(int(out.ok() ? ChildEnd::Ended : ChildEnd::Failed));
        }
        int status = 0;
        // A child that could not be started, or that died from a signal, has no exit code to turn
        // into a ChildEnd.
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return ChildEnd::Crashed;
        return ChildEnd(WEXITSTATUS(status));
    };

    struct Point {
        const char* name;
        SweepCommit kind;
        int nth;  // 0: every batch of rows, until the sweep ends before the next
    };
    const std::vector<Point> points = {{"the empty table", SweepCommit::Staged, 1},
                                       {"rows", SweepCommit::Rows, 0},
                                       {"the replacement", SweepCommit::Replaced, 1}};
    for (const Point& point : points) {
        // Where nth is 0 the kill moves one batch further each time round. The bound of 1000 only
        // keeps a child that never finishes its rows from holding the test for ever.
        for (int nth = std::max(point.nth, 1); nth <= 1000; ++nth) {
            SCOPED_TRACE(::testing::Message() << "a kill after " << point.name << " #" << nth);
            const ChildEnd end = swept_until(point.kind, nth);
            // The parent's connection was open while the child wrote, so it is opened anew before
            // the tables are read.
            reopen_working();
            // Asking for nth > 1 makes sure that at least one kill between batches was tested
            // before a finished sweep may end the loop.
            if (point.nth == 0 && nth > 1 && end == ChildEnd::Ended) {
                // The sweep cleared what the last kill left in its table before it wrote its own.
                EXPECT_EQ(optm_rows(), new_rows);
                EXPECT_FALSE(*working->table_exists(u("optm_new")));
                // The finished child has replaced the rows, so the old sweep is run again to give
                // the next point its starting state.
                ASSERT_EQ(sweep(old_levels, 2, quiet).end, SweepEnd::Finished);
                break;
            }
            ASSERT_EQ(end, ChildEnd::Killed);
            // Once the replacement is committed the new rows are complete and the sweep's own
            // table is gone. Before that commit, optm still shows the old rows, however many new
            // ones are waiting.
            if (point.kind == SweepCommit::Replaced) {
                EXPECT_EQ(optm_rows(), new_rows);
                EXPECT_FALSE(*working->table_exists(u("optm_new")));
            } else {
                EXPECT_EQ(optm_rows(), old_rows);
                // The rows so far are in the sweep's own table, which nothing reads.
                if (point.kind == SweepCommit::Rows) {
                    EXPECT_GT(staged_rows(), 0);
                }
            }
            if (point.nth != 0) break;
        }
    }
}

TEST_F(OptimisationSweepTest, AWriteThatFailsKeepsTheLastSweepAndIsAFailure) {
    const std::vector<OptimisationRow> levels = {range("2", "6", "1")};
    SweepRecorder first;
    ASSERT_EQ(sweep({range("4", "2", "-1")}, 2, first).end, SweepEnd::Finished);
    const std::vector<StoredOptmRow> old_rows = optm_rows();
    const std::vector<BacktestTrade> old_trades = this->rows();
    ASSERT_EQ(old_rows.size(), 3u);

    struct Case {
        const char* name;
        const char* before;  // SQL run before the sweep
        const char* staged;  // SQL run once the sweep's table is there
    };
    // Triggers make a chosen write fail with a known message. In the second case two rows are
    // already in optm_new when the insert of the third is refused.
    const std::vector<Case> cases = {
        {"the replacement", "CREATE TRIGGER refuse BEFORE INSERT ON optm BEGIN SELECT RAISE(ABORT, 'disk full'); END",
         ""},
        {"the third row", "",
         "CREATE TRIGGER refuse BEFORE INSERT ON optm_new WHEN (SELECT count(*) FROM optm_new) >= 2 "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END"},
        // Written in the replacement's transaction: optm keeps the last sweep's rows with them.
        {"the last combination's trades",
         "CREATE TRIGGER refuse BEFORE INSERT ON perform BEGIN SELECT RAISE(ABORT, 'disk full'); END", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.before) {
            ASSERT_TRUE(working->exec(u(c.before)).ok());
        }
        SweepRecorder host;
        const SweepOutcome out = sweep(levels, 2, host, [&](SweepCommit what) {
            // The trigger of the second case needs optm_new, which exists only once this commit is
            // done, so it cannot be created before the sweep.
            if (what == SweepCommit::Staged && *c.staged) {
                ASSERT_TRUE(working->exec(u(c.staged)).ok());
            }
        });
        EXPECT_EQ(out.end, SweepEnd::Failed);
        EXPECT_TRUE(out.failure.message.contains(u("disk full"))) << out.failure.message.toStdString();
        // The host has been told of two rows or more, yet the outcome counts none, because none of
        // them reached table optm.
        EXPECT_EQ(out.rows_written, 0);
        EXPECT_GE(host.written.size(), 2u);
        EXPECT_EQ(optm_rows(), old_rows);
        // The trades are checked along with the rows, as both tables must still belong to the same
        // sweep.
        EXPECT_EQ(this->rows(), old_trades);
        // The trigger must not outlive its case. IF EXISTS is needed because SQLite drops a
        // trigger together with its table, so one on optm_new may already be gone.
        ASSERT_TRUE(working->exec(u("DROP TRIGGER IF EXISTS refuse")).ok());
    }
    SweepRecorder again;
    // With the triggers removed the same sweep goes through and leaves its five rows, so what the
    // failures left behind does not hinder the next one.
    ASSERT_EQ(sweep(levels, 2, again).end, SweepEnd::Finished);
    EXPECT_EQ(optm_rows().size(), 5u);
}

}  // namespace
