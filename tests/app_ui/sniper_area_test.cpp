// The chart's 當沖狙擊 shows the one sniper window: a second press keeps it as it is, and after it
// was closed the next press loads a new one with the defaults.
#include "app/ui/main_window.h"
#include "app/ui/sniper_area.h"
#include "chart/ui/chart_area.h"
#include "sniper/ui/sniper_window.h"

#include "support/main_window_fixture.h"
#include "support/pump.h"
#include "support/qt_app.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

class SniperAreaTest : public MainWindowFixture {};

TEST_F(SniperAreaTest, ChartButtonShowsTheOneSniperWindow) {
    start_window();
    QPushButton* sniper = window->chart().tools().sniper;
    ASSERT_TRUE(sniper->isEnabled());
    EXPECT_EQ(sniper->text(), QStringLiteral("當沖狙擊"));
    EXPECT_EQ(window->sniper_area().sniper_window(), nullptr);
    sniper->click();
    QPointer<kavo::SniperWindow> shown = window->sniper_area().sniper_window();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->isWindow());
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("當沖狙擊手"));
    // The installation's sounds are the window's list.
    EXPECT_TRUE(shown->model().sound_files().contains(QStringLiteral("ding.wav")));

    shown->controls().T_qty1->setText(QStringLiteral("4"));
    sniper->click();
    EXPECT_EQ(window->sniper_area().sniper_window(), shown.data());
    EXPECT_EQ(shown->controls().T_qty1->text(), QStringLiteral("4"));

    shown->close();
    ASSERT_TRUE(pump_until([&] { return shown.isNull(); }));
    sniper->click();
    kavo::SniperWindow* again = window->sniper_area().sniper_window();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->controls().T_qty1->text(), QStringLiteral("1"));
}

}  // namespace
