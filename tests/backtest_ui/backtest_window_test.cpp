/*
 * Drives a back-test window through its own controls and checks the state, labels, messages and
 * trade rows that come out. A test chooses a program, sets both dates and calls run_clicked, which
 * comes back once the run it started has ended, so the outcome and the rows in qupon1.fan can be
 * read straight after it. The run still lets Qt events through, and the stop and close tests rely
 * on that by queuing a zero timer beforehand. Messages land in the notifier, so an empty list
 * there means that nothing was refused.
 */
#include "backtest/backtest_window_state.h"
#include "backtest_window_fixture.h"
#include "chart/ui/picture_box.h"
#include "support/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using kavo::BacktestEnd;
using kavo::BacktestTrade;
using kavo::kMonthButtons;
using kavo::roc_today_text;

namespace {

class BacktestWindowTest : public BacktestWindowFixture {
protected:
    // The dates 1150202 to 1150313 are 2 February to 13 March 2026 (115 + 1911); their thirty
    // weekdays at sixty bars each make the 1800.
    int bar_count() const override { return 1800; }  // thirty trading days to 2026-03-13
    // Asks isHidden and not isVisible, because children of a window that was never shown are not
    // visible either way. Button 0 is left out, as it stands for all months.
    QStringList visible_months() const {
        QStringList keys;
        for (int i = 1; i < kMonthButtons; ++i) {
            if (!window->controls().months[size_t(i)]->isHidden()) keys << window->controls().months[size_t(i)]->text();
        }
        return keys;
    }
    void dates(const char* first, const char* last) {
        window->controls().first_date->setText(u(first));
        window->controls().last_date->setText(u(last));
    }
};

const std::vector<std::string>& kTrader = kEveryTenBars;

TEST_F(BacktestWindowTest, OpensWithTodayAndTheFirstOfItsYearAndTheFirstProduct) {
    const auto& c = window->controls();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(c.last_date->text(), roc_today_text(today));
    EXPECT_EQ(c.first_date->text(), QString::number(today.year() - 1911) + u("0101"));
    EXPECT_EQ(c.product->currentText(), u("TX 台指期"));
    EXPECT_EQ(window->state().backtest_product, u("TX"));
    EXPECT_FALSE(c.history_range->text().isEmpty());
    EXPECT_EQ(window->windowTitle(), u("操作策略歷史回測"));

    // Setting the index in code does not emit activated, which Qt keeps for a choice by the user,
    // so the test emits it by hand.
    c.product->setCurrentIndex(3);
    emit c.product->activated(3);
    EXPECT_EQ(window->state().backtest_product, u("MTX"));
    EXPECT_EQ(window->state().backtest_product_name, u(" 小台指期"));

    picked_date = u("1010801");
    c.pick_first->click();
    EXPECT_EQ(c.first_date->text(), u("1010801"));
    // An empty text from a picker means that nothing was chosen: the date before it stays.
    picked_date.clear();
    c.pick_first->click();
    EXPECT_EQ(c.first_date->text(), u("1010801"));
    picked.clear();
    c.program_open->click();
    EXPECT_TRUE(c.program->text().isEmpty());
}

TEST_F(BacktestWindowTest, ARunWritesItsTradesAndShowsItsMonths) {
    choose(kTrader);
    EXPECT_EQ(window->controls().program->text(), u("bt.rda"));
    dates("1150313", "1150202");  // reversed: exchanged before the run
    window->run_clicked();
    EXPECT_EQ(window->controls().first_date->text(), u("1150202"));
    ASSERT_EQ(window->last_outcome().end, BacktestEnd::Finished) << window->last_outcome().failure.message.toStdString();
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'\n').toStdString();
    const auto r = rows();
    ASSERT_GT(r.size(), 50u);
    EXPECT_EQ(visible_months(), (QStringList{u("11502"), u("11503")}));
    EXPECT_EQ(window->controls().status->text(), u("回測完成!!"));
    EXPECT_EQ(window->controls().month->text(), u("全部"));
    EXPECT_TRUE(window->state().run_idle);
    EXPECT_TRUE(window->controls().program_open->isEnabled());

    // A month button shows its month, and only it is yellow.
    const auto& months = window->controls().months;
    // Button 0 is the one for all months and the months follow from 1, so 11502 is button 1 and
    // 11503 button 2.
    EXPECT_TRUE(months[0]->styleSheet().contains(u("255,255,0")));
    months[2]->click();
    EXPECT_EQ(window->state().report_month, u("11503"));
    EXPECT_EQ(window->controls().month->text(), u("11503"));
    EXPECT_TRUE(months[2]->styleSheet().contains(u("255,255,0")));
    EXPECT_FALSE(months[0]->styleSheet().contains(u("255,255,0")));
}

TEST_F(BacktestWindowTest, TheDemoProgramsTradeTheDemoHistoryWithoutRefusals) {
    // Both passes use the same window and data base, so equal tables also show that a run replaces
    // the rows of the one before instead of adding to them.
    std::vector<BacktestTrade> first;
    for (const char* file : {"c:\\mirvap\\demo_backtest.rda", "c:\\mirvap\\demo_sweep.rda"}) {
        SCOPED_TRACE(file);
        picked = u(file);
        window->controls().program_open->click();
        dates("1150202", "1150313");
        window->run_clicked();
        ASSERT_EQ(window->last_outcome().end, BacktestEnd::Finished) << window->last_outcome().failure.message.toStdString();
        EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'\n').toStdString();
        const auto r = rows();
        ASSERT_GT(r.size(), 10u);
        // Every close after the first opens the other side: the kinds alternate.
        for (size_t k = 1; k < r.size(); ++k) EXPECT_EQ(r[k].kind, -r[k - 1].kind) << k;
        // Without a sweep the sweep demo takes the back-test demo's lengths.
        if (first.empty()) first = r;
        else EXPECT_EQ(r, first);
    }
}

TEST_F(BacktestWindowTest, TheGeneratorDemoEntersAndLeavesOverTheDemoHistory) {
    picked = u("c:\\mirvap\\demo_generator.rda");
    window->controls().program_open->click();
    dates("1150202", "1150313");
    window->run_clicked();
    ASSERT_EQ(window->last_outcome().end, BacktestEnd::Finished) << window->last_outcome().failure.message.toStdString();
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'\n').toStdString();
    // A run without a single trade would also end as Finished and without messages; only the row
    // count shows that the program's conditions are ever met.
    EXPECT_GT(rows().size(), 2u) << "the compiled crosses and exits never trade";
}

// run_clicked both starts and stops: called during a run, it ends that run as Stopped. The first,
// complete run is there so that the stopped one has months to keep.
TEST_F(BacktestWindowTest, ASecondClickStopsTheRunAndKeepsTheMonthsOfTheLastOne) {
    choose(kTrader);
    dates("1150202", "1150313");
    window->run_clicked();
    ASSERT_EQ(visible_months().size(), 2);
    // The click arrives while the run lets events through.
    QTimer::singleShot(0, window.get(), [this] { window->run_clicked(); });
    // This call starts the run, and the queued one is reached inside it. If the run handled no
    // events, the timer would fire too late and the outcome would be Finished.
    window->run_clicked();
    EXPECT_EQ(window->last_outcome().end, BacktestEnd::Stopped);
    EXPECT_EQ(notifier.messages, QStringList{u("回測處理程序中止!!")});
    EXPECT_EQ(visible_months().size(), 2);
    EXPECT_EQ(window->controls().status->text(), u("回測完成!!"));
    EXPECT_TRUE(window->state().run_idle);
}

TEST_F(BacktestWindowTest, BadDatesAndFaultsEndWithTheFailureMessage) {
    choose(kTrader);
    dates("115/02/02", "1150313");
    window->run_clicked();
    EXPECT_EQ(notifier.messages, QStringList{u("回測處理失敗!!")});
    EXPECT_TRUE(window->state().run_idle);
    // The second fault gives the same text, so the list has to be empty before it for the
    // comparison to prove anything.
    notifier.clear();
    choose({"Va = @0340Z"});
    dates("1150202", "1150313");
    window->run_clicked();
    EXPECT_EQ(window->last_outcome().end, BacktestEnd::RunFault);
    EXPECT_EQ(notifier.messages, QStringList{u("回測處理失敗!!")});
    EXPECT_FALSE(window->controls().status->text().isEmpty());
}

TEST_F(BacktestWindowTest, AnEvaluationFillsTheGridWithItsSignals) {
    // A long signal on every twentieth bar and a short one on every thirtieth.
    choose({"Va = Va + 1", "If Va Mod 20 = 0 Then", "@024U▲0", "EndIf", "If Va Mod 30 = 0 Then", "@024D▼0", "EndIf"});
    // Ten weekdays of sixty bars are 600 bars, which allow up to 30 long signals and 20 short
    // ones, well over the ten asked for below.
    dates("1150302", "1150313");
    const auto& c = window->controls();
    c.evaluate->click();
    ASSERT_EQ(window->last_outcome().end, BacktestEnd::Finished) << window->last_outcome().failure.message.toStdString();
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'\n').toStdString();
    ASSERT_FALSE(c.evaluation->isHidden());
    const int n = window->state().evaluation_row_count;
    EXPECT_EQ(n, int(rows().size()));
    ASSERT_GT(n, 10);
    // Row 0 holds the headings, so signal k stands in row k. The first is a long one, as bar 20
    // comes before bar 30.
    EXPECT_EQ(c.evaluation->rowCount(), n + 1);
    EXPECT_EQ(c.evaluation->item(0, 5)->text(), u("後1K線績效"));
    EXPECT_EQ(c.evaluation->item(1, 0)->text(), u("1"));
    EXPECT_EQ(c.evaluation->item(1, 3)->text(), u("多"));
    EXPECT_EQ(c.evaluation->item(1, 3)->foreground().color(), QColor(255, 0, 0));
    EXPECT_FALSE(c.evaluation->item(1, 9)->text().isEmpty());
    EXPECT_EQ(c.status->text(), u("評估完成!!"));
    EXPECT_TRUE(c.evaluate->styleSheet().contains(u("255,168,120")));
    EXPECT_FALSE(c.print->isEnabled());
    EXPECT_TRUE(c.run->isEnabled());
    EXPECT_TRUE(window->state().run_idle);

    // A back-test puts the report in view again.
    choose(kTrader);
    window->run_clicked();
    EXPECT_TRUE(c.evaluation->isHidden());
    EXPECT_EQ(window->state().evaluation_row_count, 0);
}

TEST_F(BacktestWindowTest, ClosingDuringARunStopsItFirst) {
    choose(kTrader);
    dates("1150202", "1150313");
    // Shown first, since a window that was never visible would pass the last check without being
    // closed. The fixture owns the window, so its outcome can still be read after the close.
    window->show();
    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    window->run_clicked();
    EXPECT_EQ(window->last_outcome().end, BacktestEnd::Stopped);
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
