// The run's initial bar as programs see it: the first bar of the first visible day, also when the
// run starts from a number of bars before the newest.

#include "runner_fixture.h"

#include "support/program_words.h"

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

TEST(InitialBar, IsTheFirstBarOfTheFirstVisibleDay) {
    // Va counts the bars that are the initial bar; Vb keeps the close of the last one.
    const StrategyProgram program = program_of({"If @255 = 1 Then", "Va = Va + 1", "Vb = @0340D", "EndIf"});
    RunnerFixture f;
    f.load(program);
    f.view(f.first_bar_of_day(2) + 10, f.first_bar_of_day(3) + 5);
    f.run_fresh();
    expect_normal(f);
    EXPECT_EQ(f.var('a'), 1);
    EXPECT_EQ(f.var('b'), 100 + f.first_bar_of_day(2));  // bar k closes at 100 + k

    // Run from 20 bars before the newest: those bars come after the initial bar, so none is it.
    f.load(program);
    f.view(f.first_bar_of_day(2) + 10, f.first_bar_of_day(3) + 5);
    f.flags.fresh_run = true;
    f.runner.run(f.host.hosts(), 20);
    expect_normal(f);
    EXPECT_EQ(f.runner.runtime.run_start_bar, f.first_bar_of_day(2));
    EXPECT_EQ(f.var('a'), 0);
}

}  // namespace
}  // namespace kavo::testing
