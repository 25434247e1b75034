/*
 * Runs small strategy programs through the backtest window and checks when its equity button is
 * enabled and what it opens. run() writes a program to disk, loads it by the window's own button
 * and starts the run. Message boxes raised on the way are collected in `messages`, which the test
 * expects to stay empty.
 */
#include "app/ui/backtest_window.h"

#include "app/ui/equity_chart_window.h"
#include "chart/ui/picture_box.h"
#include "installation_fixture.h"
#include "program_words.h"
#include "qt_app.h"
#include "strategy/program/program_file.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

using kavo::testing::u;

class EquityButtonTest : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        drives = std::make_unique<kavo::DriveMapper>(root.path());
        kavo::BacktestWindowSetup setup;
        setup.drives = drives.get();
        setup.base_folder = u("c:\\mirvap");
        setup.instance_no = u("1");
        setup.db_key = config.db_key;
        // Read when the window asks, not here: run() sets `program` before it clicks program_open.
        setup.pick_program = [this] { return program; };
        window = std::make_unique<kavo::BacktestWindow>(std::move(setup));
        // The window tells its failures in message boxes: each is answered and kept, so that a
        // failing run shows in the test instead of waiting for a click.
        auto* boxes = new QTimer(window.get());
        // A modal box runs its own event loop, in which this timer still fires; the window owns
        // the timer, so the ticks end with it.
        QObject::connect(boxes, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messages << box->text();
                box->accept();
            }
        });
        boxes->start(100);
    }

    void run(const std::vector<std::string>& lines) {
        const kavo::StrategyProgram p = kavo::testing::program_of(lines);
        QList<kavo::TokenLine> body;
        for (int i = 1; i <= p.line_count; ++i) body << p.line(i);
        program = u("c:\\mirvap\\test.rda");
        ASSERT_TRUE(kavo::write_program_file(*drives, program, u("回測"), u("102"), body, QString(), kavo::CodePage::big5()).ok());
        window->controls().program_open->click();
        window->run_clicked();
    }

    // Declared before `window`, whose setup holds a pointer to it, and so destroyed after it.
    std::unique_ptr<kavo::DriveMapper> drives;
    std::unique_ptr<kavo::BacktestWindow> window;
    QString program;
    QStringList messages;
};

TEST_F(EquityButtonTest, AFinishedRunWithTradesOpensTheChart) {
    QPushButton* equity = window->controls().equity;
    EXPECT_FALSE(equity->isEnabled());
    // The remainder of Va picks the branch: 1 and 3 take the opening order, 2 and 4 the closing
    // one, so that the run has trades to chart.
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
    // Kept to compare after the second click, which must neither add a window nor change the
    // picture.
    const QImage drawn = chart->picture()->image();
    // A second click brings the same chart forward.
    equity->click();
    EXPECT_EQ(window->findChildren<kavo::EquityChartWindow*>().size(), 1);
    EXPECT_EQ(chart->picture()->image(), drawn);

    // A run without trades leaves nothing to chart.
    run({"Va = Va + 1"});
    // The first run left the button enabled, so this also checks that a later run disables it.
    EXPECT_EQ(window->last_outcome().rows, 0);
    EXPECT_FALSE(equity->isEnabled());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u' ').toStdString();
}

}  // namespace
