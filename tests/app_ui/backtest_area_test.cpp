/*
 * Clicks through the back-test area on a real chart and main window, with a recording function in
 * place of the program picker. The area creates its window at the first opening and keeps it, so
 * tests compare pointers to tell showing again from creating anew. Whether the history control is
 * enabled depends on the bar buttons having been started before that opening.
 */
#include "app/ui/backtest_area.h"

#include "backtest/ui/backtest_window.h"
#include "support/area_fixture.h"

#include <QPushButton>
#include <QLineEdit>

namespace {

class BacktestAreaTest : public AreaFixture {
protected:
    kavo::BacktestArea::Run recording_run() {
        // Notes which widget asked and answers at once with a fixed path, so no dialog waits for a
        // user. The second member stays empty.
        return {[this](QWidget* asker) {
                    askers << asker;
                    return QStringLiteral("c:\\mirvap\\backtest.rda");
                },
                {}};
    }
    QList<QWidget*> askers;
};

TEST_F(BacktestAreaTest, TheButtonOpensOneWindowKeptAcrossClosings) {
    // The history pages come with the bar buttons of stage two; a window opened before has none.
    for (bool stage_two : {false, true}) {
        SCOPED_TRACE(stage_two ? "after stage two" : "before stage two");
        kavo::ChartToolsArea tools(*context, *chart, *window);
        tools.make_labels();
        if (stage_two) start_bar_buttons(tools);
        // Tools and area are new in each round, so the second round also begins without a
        // back-test window.
        kavo::BacktestArea area(*context, *chart, *window, tools, recording_run());
        QPushButton* button = chart->tools().backtest;
        ASSERT_TRUE(button->isEnabled());
        ASSERT_EQ(area.backtest_window(), nullptr);
        button->click();
        kavo::BacktestWindow* opened = area.backtest_window();
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(opened->isVisible());
        EXPECT_EQ(opened->parentWidget(), window.get());
        EXPECT_EQ(opened->controls().history->isEnabled(), stage_two);
        opened->close();
        button->click();
        EXPECT_EQ(area.backtest_window(), opened);
        EXPECT_TRUE(opened->isVisible());
    }
}

TEST_F(BacktestAreaTest, TheWindowAsksTheRunForProgramsAndShowsTheMainWindow) {
    kavo::ChartToolsArea tools(*context, *chart, *window);
    kavo::BacktestArea area(*context, *chart, *window, tools, recording_run());
    area.open_backtest_window();
    kavo::BacktestWindow* opened = area.backtest_window();
    ASSERT_NE(opened, nullptr);
    opened->controls().program_open->click();
    EXPECT_EQ(askers, QList<QWidget*>{opened}) << "the picker comes up over the back-test window";
    // Only the file name is shown, without the folder of the path returned by the picker.
    EXPECT_EQ(opened->controls().program->text(), QStringLiteral("backtest.rda"));

    // Makes sure that it is the click that brings the main window up.
    ASSERT_FALSE(window->isVisible());
    opened->controls().main->click();
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
