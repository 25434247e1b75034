#include "settings/period_panel.h"
#include "app/strategy_control.h"
#include "app/ui/main_window.h"
#include "settings/ui/period_panel.h"
#include "app/ui/strategy_panel.h"
#include "chart/ui/chart_area.h"
#include "support/main_window_fixture.h"
#include "support/qt_app.h"
#include "strategy/program/program_file.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The open of a period bar is not the open of its last five-minute bar, so a run that kept the
// letter of another period computes another sum.
const QString kSumLine10 = QStringLiteral("100|008|0310E|000|0340E");  // 10 minutes: open + close

class PeriodPanelTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        open_window();
    }
    void open_window() {
        start_window();
        window->strategy_panel()->answer_start_question = [] { return true; };
    }
    kavo::StrategyRunner& runner() { return *window->strategy(); }
    kavo::StrategyControl& control() { return *window->strategy_control(); }
    // The panel is built when first opened: by its button, closed again at once.
    kavo::PeriodPanel& panel() {
        if (!window->period_panel()) {
            c_min()->click();
            c_min()->click();
        }
        return *window->period_panel();
    }
    QPushButton* c_min() { return window->chart().tools().period; }
    QString label() { return window->chart().period_caption()->text(); }
    int period() { return window->bars().period_index; }

    void pick(int button) {
        if (!panel().panel_open()) c_min()->click();
        panel().period_button(button)->click();
    }
    // A program of period 10 minutes, switched on: the chart follows it to 10 minutes.
    void start_ten_minute_program() {
        const kavo::DriveMapper drives(root.path());
        const QString path = QStringLiteral("c:\\mirvap\\p10.rda");
        ASSERT_TRUE(kavo::write_program_file(drives, path, QStringLiteral("t"), QStringLiteral("103"), {kSumLine10},
                                             QString(), kavo::CodePage::big5())
                        .ok());
        control().load_program_file(path);
        window->chart().tools().program_exec->click();
        ASSERT_TRUE(runner().strategy_running);
        ASSERT_EQ(runner().last_end(), kavo::RunEnd::Normal) << runner().last_failure().toStdString();
        ASSERT_EQ(period(), 3);
    }
    // What the last run computed equals open + close of the newest bar shown.
    void expect_run_on_shown_bars() {
        const kavo::BarTable& bars = window->bars().display_bars;
        ASSERT_GT(bars.count, 0);
        EXPECT_EQ(runner().last_end(), kavo::RunEnd::Normal) << runner().last_failure().toStdString();
        EXPECT_EQ(runner().runtime.variables.numeric[0], bars(bars.count, kavo::kBarOpen) + bars(bars.count, kavo::kBarClose));
    }
};

TEST_F(PeriodPanelTest, EveryButtonSetsItsPeriodAndLabelAndRebuildsTheBars) {
    struct Case {
        int button;
        const char16_t* caption;
        int period;
        const char16_t* label;
    };
    const Case cases[] = {{0, u"5", 2, u"5分鐘線"},       {1, u"10", 3, u"10分鐘線"},   {2, u"15", 4, u"15分鐘線"},
                          {3, u"20", 5, u"20分鐘線"},     {4, u"30", 6, u"30分鐘線"},   {5, u"60", 7, u"60分鐘線"},
                          {6, u"90", 8, u"90分鐘線"},     {7, u"120", 9, u"120分鐘線"}, {8, u"150", 10, u"150分鐘線"},
                          {9, u"300", 11, u"300分鐘線"},  {0, u"5", 2, u"5分鐘線"}};
    EXPECT_EQ(label(), QStringLiteral("5分鐘線"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(panel().period_button(c.button)->text(), QString::fromUtf16(c.caption));
        EXPECT_EQ(panel().period_button(c.button)->objectName(), QStringLiteral("C_m%1").arg(c.button));
        window->bars().display_bars.count = 0;  // only a rebuild brings the bars back
        pick(c.button);
        EXPECT_FALSE(panel().panel_open());
        EXPECT_TRUE(panel().isHidden());
        EXPECT_EQ(period(), c.period);
        EXPECT_EQ(label(), QString::fromUtf16(c.label));
        EXPECT_GT(window->bars().display_bars.count, 0);
    }
    // 120 five-minute bars fold into 20 bars of 30 minutes.
    pick(4);
    EXPECT_EQ(window->bars().display_bars.count, 20);
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(PeriodPanelTest, TheToolButtonOpensAndClosesThePanel) {
    ASSERT_TRUE(c_min()->isEnabled());
    EXPECT_FALSE(panel().panel_open());
    EXPECT_TRUE(panel().isHidden());
    c_min()->click();
    EXPECT_TRUE(panel().panel_open());
    EXPECT_FALSE(panel().isHidden());
    c_min()->click();
    EXPECT_FALSE(panel().panel_open());
    EXPECT_TRUE(panel().isHidden());
    EXPECT_EQ(period(), 2);  // a toggle picks nothing
}

TEST_F(PeriodPanelTest, OnlyAnotherPeriodMakesTheNextFoldAFullOne) {
    struct Case {
        int shown_button;
        int picked_button;
        bool fold_incremental_after;
    };
    // A five-minute rebuild leaves the flag alone, so what it holds afterwards is the pick's doing.
    const Case cases[] = {{0, 0, true}, {1, 0, false}, {5, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown_button);
        pick(c.shown_button);
        window->bars().fold_incremental = true;
        pick(c.picked_button);
        EXPECT_EQ(window->bars().fold_incremental, c.fold_incremental_after);
    }
}

TEST_F(PeriodPanelTest, ARunningProgramStepsItsLettersToThePickAndRunsAfresh) {
    start_ten_minute_program();
    struct Case {
        int button;
        const char* line;  // the loaded program's line after the pick
        int program_period;
    };
    const Case cases[] = {
        {5, "100|008|0310I|000|0340I", 7},  // 10 to 60 minutes: four steps up
        {0, "100|008|0310D|000|0340D", 2},  // 60 to 5 minutes: five steps down
        {1, "100|008|0310E|000|0340E", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        runner().clear_bar_slots_pending = false;
        runner().runtime.bar_slots.at(10, 1) = 7;
        pick(c.button);
        EXPECT_EQ(runner().program.line(1), QLatin1String(c.line));
        EXPECT_EQ(runner().program.program_period, c.program_period);
        EXPECT_EQ(period(), c.program_period);
        EXPECT_TRUE(runner().clear_bar_slots_pending);
        EXPECT_EQ(runner().runtime.bar_slots.at(10, 1), 0.0f);  // the full run began on empty slots
        expect_run_on_shown_bars();
    }
    // The file keeps its own letters.
    control().load_program_file(QStringLiteral("c:\\mirvap\\p10.rda"));
    EXPECT_EQ(runner().program.line(1), kSumLine10);
}

TEST_F(PeriodPanelTest, WithTheStrategyOffOrOnItsOwnPeriodTheProgramAndFlagsStay) {
    start_ten_minute_program();
    // The runner's call with the program's own period, while the strategy is on.
    runner().clear_bar_slots_pending = false;
    runner().flags().fresh_run = false;
    window->strategy_panel()->switch_period(3);
    EXPECT_EQ(runner().program.line(1), kSumLine10);
    EXPECT_FALSE(runner().clear_bar_slots_pending);
    EXPECT_FALSE(runner().flags().fresh_run);
    EXPECT_EQ(period(), 3);

    window->chart().tools().program_exec->click();  // off
    ASSERT_FALSE(runner().strategy_running);
    pick(5);
    EXPECT_EQ(period(), 7);
    EXPECT_EQ(label(), QStringLiteral("60分鐘線"));
    EXPECT_EQ(runner().program.line(1), kSumLine10);
    EXPECT_EQ(runner().program.program_period, 3);
    EXPECT_FALSE(runner().clear_bar_slots_pending);
    EXPECT_FALSE(runner().flags().fresh_run);

    // Switched on again, the first full run brings the chart back to the program's period.
    window->chart().tools().program_exec->click();
    EXPECT_EQ(period(), 3);
    EXPECT_EQ(label(), QStringLiteral("10分鐘線"));
    EXPECT_EQ(runner().program.line(1), kSumLine10);
    expect_run_on_shown_bars();
}

TEST_F(PeriodPanelTest, APeriodWithoutButtonLeavesTheChartAsItIs) {
    pick(2);
    for (int week_or_month : {12, 13, 1}) {
        SCOPED_TRACE(week_or_month);
        window->strategy_panel()->switch_period(week_or_month);
        EXPECT_EQ(period(), 4);
        EXPECT_EQ(label(), QStringLiteral("15分鐘線"));
    }
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(PeriodPanelTest, APickDuringAPassWaitsForItsEnd) {
    start_ten_minute_program();
    runner().run_in_progress = true;  // as while the runner yields to the window after a bar
    pick(5);
    EXPECT_FALSE(panel().panel_open());
    EXPECT_EQ(period(), 3);
    EXPECT_EQ(runner().program.line(1), kSumLine10);
    runner().run_in_progress = false;
    control().rerun();
    EXPECT_EQ(period(), 7);
    EXPECT_EQ(runner().program.line(1), QStringLiteral("100|008|0310I|000|0340I"));
    expect_run_on_shown_bars();
    // Taken once: a later pass leaves a later pick in place.
    pick(0);
    control().rerun();
    EXPECT_EQ(period(), 2);
    EXPECT_EQ(runner().program.program_period, 2);
}

TEST_F(PeriodPanelTest, EveryStartBeginsWithFiveMinuteBars) {
    pick(9);
    ASSERT_EQ(label(), QStringLiteral("300分鐘線"));
    window.reset();
    open_window();
    EXPECT_EQ(period(), 2);
    EXPECT_EQ(label(), QStringLiteral("5分鐘線"));
    EXPECT_FALSE(panel().panel_open());
}

}  // namespace
