/*
 * Draws lines on the chart with synthetic mouse events and checks that a running strategy sees
 * them. The chart owns the lines, and the runtime gets its own copy at each run, so the two may
 * differ between runs and must agree after one. Stepping the chart back or forward causes the next
 * run. The dialogs of the strategy panel are answered by functions set in SetUp().
 */
#include "app/chart_drawn_lines.h"

#include "app/strategy_control.h"
#include "app/ui/main_window.h"
#include "app/ui/strategy_panel.h"
#include "chart/ui/chart_area.h"
#include "support/main_window_fixture.h"
#include "support/qt_app.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// The main window of a fresh installation whose demo program runs over the chart.
class ChartDrawnLinesTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        start_window();
        // A failed ASSERT in start_window() returns only from there, and the window might not be
        // usable below.
        if (HasFatalFailure()) return;
        // Both answers stand in for questions to the user, which would otherwise hold up the
        // program's start.
        window->strategy_panel()->answer_start_question = [] { return true; };
        window->strategy_panel()->answer_prompt = [](std::array<QLineEdit*, 8>& boxes) { boxes[0]->setText(QStringLiteral("10")); };
    }
    kavo::ChartArea& chart() { return window->chart(); }
    kavo::StrategyRunner& runner() { return *window->strategy(); }

    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QWidget* picture = chart().visible_chart();
        // Qt reports the buttons held after the event: a press includes its own button, a release
        // no longer does.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), picture->mapToGlobal(QPointF(at)), button, held, keys);
        // sendEvent delivers at once, so the effect of a click can be checked right after the
        // call.
        QCoreApplication::sendEvent(picture, &event);
    }
    // Two clicks of line-drawing mode on the chart picture, in pixels.
    void draw_line(QPoint from, QPoint to, Qt::KeyboardModifiers second_keys = Qt::NoModifier) {
        // The extra keys go with the press and release of the second click; the first click has
        // none.
        for (const auto& [at, keys] : {std::pair{from, Qt::KeyboardModifiers(Qt::NoModifier)}, std::pair{to, second_keys}}) {
            send(QEvent::MouseMove, at, Qt::NoButton);
            send(QEvent::MouseButtonPress, at, Qt::LeftButton, keys);
            send(QEvent::MouseButtonRelease, at, Qt::LeftButton, keys);
        }
    }

};

void expect_same(const kavo::DrawnLines& run, const kavo::ChartDrawnLines& drawn) {
    // Fatal on purpose: with unequal counts the loop could read a line the strategy does not have.
    ASSERT_EQ(run.count, drawn.count);
    // Lines are counted from 1 on both sides.
    for (int n = 1; n <= drawn.count; ++n) {
        const kavo::ChartDrawnLine& d = drawn.rows[size_t(n)];
        const kavo::DrawnLine& r = run.line(n);
        EXPECT_EQ(r.kind, d.kind) << n;
        EXPECT_EQ(r.bar1, d.bar1) << n;
        EXPECT_EQ(r.price1, d.price1) << n;
        EXPECT_EQ(r.bar2, d.bar2) << n;
        EXPECT_EQ(r.price2, d.price2) << n;
    }
}

}  // namespace

TEST_F(ChartDrawnLinesTest, LinesDrawnOnTheChartReachTheStrategyAtEachRun) {
    chart().tools().line->click();
    // Pixel rows count downwards, so y 100 lies above y 150 and stands for the higher price.
    draw_line(QPoint(200, 100), QPoint(500, 150));
    ASSERT_EQ(chart().drawn_lines().count, 1);
    const kavo::ChartDrawnLine& first = chart().drawn_lines().rows[1];
    EXPECT_EQ(first.kind, 1);
    // Both points lie on bars in view, the second one later.
    EXPECT_GT(first.bar2, first.bar1);
    EXPECT_LE(first.bar2, chart().bars().view.view_last_bar);
    EXPECT_GT(first.price1, first.price2);  // the first point is higher on the picture

    window->strategy_control()->load_program_file(QStringLiteral("c:\\mirvap\\demo"));
    chart().tools().program_exec->click();
    ASSERT_EQ(runner().last_end(), kavo::RunEnd::Normal) << runner().last_failure().toStdString();
    expect_same(runner().runtime.drawn_lines, chart().drawn_lines());

    // A line drawn while the strategy runs is there at its next run; the clear button empties them.
    draw_line(QPoint(300, 250), QPoint(350, 60), Qt::ShiftModifier);
    ASSERT_EQ(chart().drawn_lines().count, 2);
    // Shift at the second click gives kind 0, where the plain line above has kind 1.
    EXPECT_EQ(chart().drawn_lines().rows[2].kind, 0);
    // The strategy still has the copy from its last run, so the new line is missing until the step
    // back.
    EXPECT_EQ(runner().runtime.drawn_lines.count, 1);
    chart().back_one();
    ASSERT_EQ(runner().last_end(), kavo::RunEnd::Normal);
    expect_same(runner().runtime.drawn_lines, chart().drawn_lines());

    chart().tools().clear->click();
    // Clearing empties the chart's lines; the step forward causes the run that passes the empty
    // list on.
    chart().forward_one();
    EXPECT_EQ(runner().runtime.drawn_lines.count, 0);
}
