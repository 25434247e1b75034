/*
 * Checks the tools around the chart: the debug panel, which depends on the crosshair, and the
 * history button, which loads a range of dates. The tests build a ChartToolsArea on the fixture's
 * chart, call make_labels() first and then make only the parts they need. Input arrives as signals
 * or clicks on the chart's own widgets. Results are read from the panel, from the bars in the
 * shared context and from the messages the notifier collected.
 */
#include "app/ui/chart_tools_area.h"

#include "app/ui/debug_panel.h"
#include "chart/ui/picture_box.h"
#include "support/area_fixture.h"

#include <QPushButton>
#include <functional>

namespace {

class ChartToolsAreaTest : public AreaFixture {};

// Stands in for the date dialog and returns whatever choice holds at the moment of the click. The
// area is given a pointer to it, so a test can change the range between two clicks.
class FixedRange : public kavo::DateRangePicker {
public:
    kavo::DateRangeChoice pick_date_range() override { return choice; }
    kavo::DateRangeChoice choice;
};

// The panel has two separate states: whether it is switched on, and whether it is visible. It
// starts switched on but hidden. A toggle flips the switch only while the crosshair is on, and
// turning the crosshair off hides the panel without touching the switch.
TEST_F(ChartToolsAreaTest, TheDebugPanelTogglesWhileTheCrosshairIsOnAndHidesWithIt) {
    struct Case {
        const char* way;
        std::function<void(kavo::ChartArea&)> toggle;
    };
    const Case cases[] = {
        {"navigation strip's right button",
         [](kavo::ChartArea& c) { emit c.navigation_strip()->pressed(Qt::RightButton, QPointF(10, 10)); }},
        {"chart's signal", [](kavo::ChartArea& c) { emit c.debug_panel_toggled(); }},
    };
    // Both ways run the same sequence on the same chart. It ends with the crosshair off again,
    // which the next round asserts before it starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        kavo::ChartToolsArea tools(*context, *chart, *window);
        tools.make_labels();
        tools.make_debug_panel();
        kavo::DebugPanel* panel = tools.debug_panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isHidden());
        ASSERT_FALSE(chart->crosshair_on);
        c.toggle(*chart);
        EXPECT_TRUE(panel->isHidden()) << "without the crosshair nothing toggles";
        EXPECT_TRUE(tools.debug_panel_on());

        chart->toggle_crosshair();
        ASSERT_TRUE(chart->crosshair_on);
        c.toggle(*chart);
        EXPECT_FALSE(tools.debug_panel_on());
        EXPECT_TRUE(panel->isHidden());
        c.toggle(*chart);
        EXPECT_TRUE(tools.debug_panel_on());
        EXPECT_FALSE(panel->isHidden());

        chart->toggle_crosshair();
        EXPECT_TRUE(panel->isHidden()) << "switching the crosshair off hides the panel";
        EXPECT_TRUE(tools.debug_panel_on()) << "and leaves it on for the next time";
    }
}

TEST_F(ChartToolsAreaTest, OnlyTheRightButtonOfTheNavigationStripToggles) {
    kavo::ChartToolsArea tools(*context, *chart, *window);
    tools.make_labels();
    tools.make_debug_panel();
    chart->toggle_crosshair();
    // The switch starts on, so a left or middle press that toggled would show up as off.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
        emit chart->navigation_strip()->pressed(button, QPointF(10, 10));
        EXPECT_TRUE(tools.debug_panel_on()) << button;
    }
    emit chart->navigation_strip()->pressed(Qt::RightButton, QPointF(10, 10));
    EXPECT_FALSE(tools.debug_panel_on());
}

TEST_F(ChartToolsAreaTest, HistoryButtonCopiesARangeIntoTheChart) {
    kavo::ChartToolsArea tools(*context, *chart, *window);
    tools.make_labels();
    QPushButton* history = chart->tools().history;
    EXPECT_FALSE(history->isEnabled()) << "no bar buttons before stage two";
    // The history button stays disabled until this second stage has run, and a click on a disabled
    // button does nothing.
    start_bar_buttons(tools);
    ASSERT_TRUE(history->isEnabled());
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(QLatin1Char('|')).toStdString();
    FixedRange range;
    tools.set_date_range_picker(&range);
    // The sample history ends on 1150313 with 60 bars a day.
    range.choice = {QStringLiteral("1150312"), QStringLiteral("1150313")};
    history->click();
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(QLatin1Char('|')).toStdString();
    // Both ends of the range count: two days of 60 bars give 120.
    EXPECT_EQ(context->bars->base_bars.count, 120);
    // A range without history keeps the bars and says so.
    range.choice = {QStringLiteral("1000101"), QStringLiteral("1000105")};
    history->click();
    EXPECT_EQ(context->bars->base_bars.count, 120);
    // Messages add up over the whole test, so a size of 1 means that only the empty range reported
    // something.
    ASSERT_EQ(notifier.messages.size(), 1);
    EXPECT_EQ(notifier.messages[0], QString::fromUtf16(kavo::kNoBarsInRange));
}

}  // namespace
