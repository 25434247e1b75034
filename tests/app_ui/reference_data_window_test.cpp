// The main window's and the back-test window's runs read the installation's reference data
// bases: the demo's index change of the newest bar's day, and a run failure once the data base
// is gone.

#include "app/ui/main_window.h"
#include "backtest_ui/backtest_window_fixture.h"
#include "app/ui/strategy_panel.h"
#include "support/main_window_fixture.h"
#include "marketdata/sample_bars.h"
#include "support/qt_app.h"

#include <QFile>
#include <QLineEdit>

namespace {

// The demo's index change of the newest day and of the day before, of the installation's
// sample bars.
std::pair<float, float> demo_changes(int bar_count) {
    kavo::SampleBarPlan plan;
    plan.count = bar_count;
    plan.last_day = QDate(2026, 3, 13);
    const QList<kavo::SampleBar> bars = kavo::generate_sample_bars(plan);
    return {bars.back().change, bars[bars.size() - 1 - kavo::kSampleBarsPerDay].change};
}

class ReferenceDataWindowTest : public MainWindowFixture {
protected:
    void start() { start_window(); }
    kavo::RunEnd run(const QStringList& lines) {
        kavo::StrategyProgram program;
        program.line_count = int(lines.size());
        for (int i = 0; i < lines.size(); ++i) program.program_lines[i] = lines[i];
        program.program_period = window->bars().period_index;
        kavo::StrategyRunner& runner = *window->strategy();
        runner.load_program(program, QStringLiteral("c:\\mirvap\\index.rda"));
        runner.flags().fresh_run = true;
        runner.run(window->strategy_panel()->run_hosts());
        return runner.last_end();
    }

};

TEST_F(ReferenceDataWindowTest, TheDemoRunReadsTheIndexChangeOfTheBarsDay) {
    start();
    const auto [newest_day, day_before] = demo_changes(bar_count());
    ASSERT_NE(newest_day, day_before);

    // Va = the newest bar's day's change, Vb = the day before's.
    ASSERT_EQ(run({QStringLiteral("100|008|1590A"), QStringLiteral("101|008|1591A")}), kavo::RunEnd::Normal)
        << window->strategy()->last_failure().toStdString();
    EXPECT_EQ(window->strategy()->runtime.variables.numeric[0], newest_day);
    EXPECT_EQ(window->strategy()->runtime.variables.numeric[1], day_before);

    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("/user.fan")));
    EXPECT_EQ(run({QStringLiteral("100|008|1590A")}), kavo::RunEnd::RunFailure);
    EXPECT_TRUE(window->strategy()->last_failure().contains(QStringLiteral("user.fan")))
        << window->strategy()->last_failure().toStdString();
}

class ReferenceDataBacktestTest : public BacktestWindowFixture {
protected:
    int bar_count() const override { return 600; }  // ten trading days to 2026-03-13
};

TEST_F(ReferenceDataBacktestTest, TheBacktestReadsTheIndexChangeOfTheBarsDay) {
    const auto [newest_day, day_before] = demo_changes(bar_count());
    choose({"Va = @1590A", "Vb = @1591A"});
    window->controls().first_date->setText(QStringLiteral("1150302"));
    window->controls().last_date->setText(QStringLiteral("1150313"));
    window->run_clicked();
    ASSERT_EQ(window->last_outcome().end, kavo::BacktestEnd::Finished) << window->last_outcome().failure.message.toStdString();
    // The run ends five bars before the newest, on the same day.
    EXPECT_EQ(window->engine().runtime.variables.numeric[0], newest_day);
    EXPECT_EQ(window->engine().runtime.variables.numeric[1], day_before);

    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("/user.fan")));
    window->run_clicked();
    EXPECT_EQ(window->last_outcome().end, kavo::BacktestEnd::RunFault);
    EXPECT_TRUE(window->last_outcome().failure.message.contains(QStringLiteral("user.fan")))
        << window->last_outcome().failure.message.toStdString();
}

}  // namespace
