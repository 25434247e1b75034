// Array loads as program lines of the main runner: a 190 line fills arrays on every bar from a
// window its letter asks for, 191 reads cells in conditions and assignments, an array
// assignment copies array_result, and a fresh run starts with empty arrays.

#include "runner_fixture.h"

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

// Catalogue tokens of built-in 190 without blanks, so that they pass as words: the 20
// characters of the block filled with "x" after the sub-code (and the name).
const char* kCloseIntoA1 = "@1900D03xxxxxxxxxxxxxxxxxx01";
const char* kHalfHourVolumeIntoA3 = "@1900H04xxxxxxxxxxxxxxxxxx03";
const char* kHistoryOfVbIntoA4 = "@1900D35Vbxxxxxxxxxxxxxxxx04";

const StrategyArray& array(const RunnerFixture& f, int a) { return f.runner.runtime.variables.strategy_arrays[size_t(a)]; }

TEST(ArrayStatements, ALoadLineFillsArraysThatCellsAndAssignmentsRead) {
    RunnerFixture f;
    f.load(program_of({
        kCloseIntoA1,
        "Va = @19101250",
        "If @19101250 - @19101249 = 1 Then",
        "Vb = Vb + 1",
        "EndIf",
        std::string("@141 = ") + kHalfHourVolumeIntoA3,
        kHistoryOfVbIntoA4,
    }));
    StrategyRuntime& rt = f.runner.runtime;
    rt.array_result.fill(5.5f);
    f.view(61, 120);
    f.run_fresh();
    expect_normal(f);
    EXPECT_EQ(f.runner.bars_run, 60);

    // The closes rise by one a bar: bar 120 closes at 220, and the window reaches back to bar 1.
    EXPECT_EQ(f.var('a'), 220);
    EXPECT_EQ(f.var('b'), 60);
    const StrategyArray& a1 = array(f, 1);
    EXPECT_EQ(a1[250], 220);
    EXPECT_EQ(a1[131], 101);
    EXPECT_EQ(a1[130], 0);
    EXPECT_EQ(a1[0], 0);
    EXPECT_EQ(a1[251], 0);

    // The 30-minute window is built for the 190 line alone.
    EXPECT_TRUE(f.runner.period_mask[4]);
    const WindowView& half_hour = rt.windows.minute[4];
    ASSERT_GT(half_hour.count(), 1);
    for (int k = 1; k <= 250; ++k) ASSERT_EQ(array(f, 3)[size_t(k)], half_hour.at(k, 7)) << k;
    EXPECT_GT(array(f, 3)[250], 0);

    // The assignment copied array_result, which no load writes, cells 1 to 251.
    for (int k = 1; k <= 251; ++k) ASSERT_EQ(array(f, 2)[size_t(k)], 5.5f) << k;
    EXPECT_EQ(array(f, 2)[0], 0);

    // Vb's history as the last bar's line saw it: 60 now, 59 a bar before, 0 before the run.
    EXPECT_EQ(array(f, 4)[250], 60);
    EXPECT_EQ(array(f, 4)[249], 59);
    EXPECT_EQ(array(f, 4)[191], 1);
    EXPECT_EQ(array(f, 4)[190], 0);
}

TEST(ArrayStatements, AFreshRunStartsWithEmptyArrays) {
    RunnerFixture f;
    f.load(program_of({kCloseIntoA1}));
    f.view(61, 120);
    f.run_fresh();
    expect_normal(f);
    ASSERT_EQ(array(f, 1)[250], 220);

    // Another program without going through the load's clearing: a rerun keeps the arrays, a
    // fresh run clears them before its first bar.
    f.runner.load_program(program_of({"Vc = @19101250"}), u("c:\\mirvap\\test.rda"));
    f.run_again();
    expect_normal(f);
    EXPECT_EQ(f.var('c'), 220);
    f.run_fresh();
    expect_normal(f);
    EXPECT_EQ(f.var('c'), 0);
    EXPECT_EQ(array(f, 1)[250], 0);
}

TEST(ArrayStatements, AFaultyLoadEndsTheRun) {
    RunnerFixture f;
    f.load(program_of({"@1900D03xxxxxxxxxxxxxxxxxx11", "Va = 1"}));
    f.view(61, 120);
    f.run_fresh();
    expect_failure(f, RunFault::Subscript);
    EXPECT_EQ(f.var('a'), 0);
}

}  // namespace
}  // namespace kavo::testing
