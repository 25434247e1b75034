/*
 * Runs small programs through the back-test window and checks when the equity chart can be opened.
 * A finished run with trades enables the button, whose click creates the chart as a child of the
 * window; a run without trades disables it again.
 */
#include "backtest/ui/equity_chart_window.h"
#include "backtest_window_fixture.h"
#include "chart/ui/picture_box.h"
#include "support/utf8.h"

#include <QLabel>
#include <QPushButton>

namespace {

class EquityButtonTest : public BacktestWindowFixture {
protected:
    void run(const std::vector<std::string>& lines) {
        choose(lines, "test.rda");
        window->run_clicked();
    }
    const QStringList& messages = notifier.messages;
};

TEST_F(EquityButtonTest, AFinishedRunWithTradesOpensTheChart) {
    QPushButton* equity = window->controls().equity;
    EXPECT_FALSE(equity->isEnabled());
    // Va counts bars: odd ones open a long contract and even ones close it, so a trade ends on
    // every second bar.
    run({"Vb = @0340D", "Va = Va + 1", "If Va Mod 2 = 1 Then", "@2501.多單建倉/1/Vb", "Else", "@2503.多單平倉/1/Vb",
         "EndIf"});
    ASSERT_EQ(window->last_outcome().end, kavo::BacktestEnd::Finished) << window->controls().status->text().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u' ').toStdString();
    ASSERT_GT(window->last_outcome().rows, 1);
    ASSERT_TRUE(equity->isEnabled());

    equity->click();
    auto* chart = window->findChild<kavo::EquityChartWindow*>(u("F_fig"));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    chart->draw();
    EXPECT_TRUE(chart->isVisible());  // drawn, no message and no closing
    // Kept for comparison, since the second click must neither add a window nor alter the drawn
    // picture.
    const QImage drawn = chart->picture()->image();
    // A second click brings the same chart forward.
    equity->click();
    EXPECT_EQ(window->findChildren<kavo::EquityChartWindow*>().size(), 1);
    EXPECT_EQ(chart->picture()->image(), drawn);

    // A run without trades leaves nothing to chart.
    run({"Va = Va + 1"});
    EXPECT_EQ(window->last_outcome().rows, 0);
    EXPECT_FALSE(equity->isEnabled());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u' ').toStdString();
}

}  // namespace
