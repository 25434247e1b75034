/*
 * Drives the chart's cursor tools, which are the cross hair, line drawing, panning and the
 * projection, with synthetic mouse events sent straight to the picture widgets. The fixture fills
 * a bar book, builds the display bars from it and paints a chart once, so that each test starts
 * from a presented picture. Tests then compare the public cursor state, the labels and the pixels
 * of the visible picture. Events are given in pixels, while the chart keeps its positions in
 * twips, 15 to the pixel.
 */
#include "chart/ui/chart_area.h"

#include "pixel_count.h"
#include "support/dialog_host.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"

#include <QColorDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>

namespace {

using kavo::testing::count_pixels;

// The chart of 300 bars with the cursor tools driven by mouse events on its pictures.
class ChartAreaCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        style.fill(QStringLiteral("16777215"));
        bars.base_bars.count = 300;
        for (int i = 1; i <= 300; ++i) {
            auto& r = bars.base_bars.row(i);
            const float open = 17000 + 10 * (i % 7);
            // Sixty bars share a date, so the 300 bars cover five days. The date numbers are small
            // enough for a float to hold exactly.
            r[kavo::kBarDate] = float(1150301 + (i - 1) / 60);
            r[kavo::kBarTime] = float((i - 1) % 60 * 5 / 60 * 100 + (i - 1) % 60 * 5 % 60 + 850);
            r[kavo::kBarOpen] = open;
            r[kavo::kBarClose] = i % 2 == 0 ? open + 8 : open - 8;
            r[kavo::kBarHigh] = open + 12;
            r[kavo::kBarLow] = open - 12;
            r[kavo::kBarVolume] = 100;
        }
        // A failed ASSERT in SetUp makes the framework skip the test body, so no test runs with
        // area still null.
        ASSERT_TRUE(bars.build_display_bars().ok());
        area = std::make_unique<kavo::ChartArea>(bars, runner, style);
        area->resize(1024, 720);
        area->redraw_all();
        area->present_chart();
    }

    const kavo::ChartArea::Tools& tools() const { return area->tools(); }
    kavo::PictureBox* chart() { return area->visible_chart(); }

    // A mouse event at a point in pixels of the picture.
    void send(QWidget* picture, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton,
              Qt::KeyboardModifiers keys = Qt::NoModifier) {
        // Qt reports the buttons still down after the event, so a release carries none. Moves are
        // sent without a button by default, also in the middle of a drag.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), picture->mapToGlobal(QPointF(at)), button, held, keys);
        // sendEvent delivers directly and returns once the handlers have run, so a test can check
        // the result on the next line without an event loop.
        QCoreApplication::sendEvent(picture, &event);
    }
    void click(QWidget* picture, QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        send(picture, QEvent::MouseButtonPress, at, button, keys);
        send(picture, QEvent::MouseButtonRelease, at, button, keys);
    }

    kavo::RunnerFlags runner;
    // The book is constructed with runner, which therefore has to be declared above it. area comes
    // last and so is destroyed first, before the objects it was built on.
    kavo::BarBook bars{kavo::standard_session_times(), kavo::standard_period_steps(), runner};
    std::array<QString, 50> style;
    std::unique_ptr<kavo::ChartArea> area;
};

TEST_F(ChartAreaCursorTest, TheCrossHairFollowsTheMouseOverTheChartAndThePanes) {
    for (QPushButton* b : {tools().crosshair, tools().line, tools().unlock}) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    tools().crosshair->click();
    EXPECT_TRUE(area->crosshair_on);
    EXPECT_EQ(area->tip_label(0)->text(), QStringLiteral("可按住CTRL,再點"));
    // The area is never shown here, so isVisible would be false throughout. isVisibleTo tells
    // whether a child would appear if the area were shown.
    for (int a = 0; a < 4; ++a) {
        EXPECT_TRUE(area->cross_line_x(a)->isVisibleTo(area.get())) << a;
        EXPECT_TRUE(area->cross_line_y(a)->isVisibleTo(area.get())) << a;
    }
    QImage before = chart()->image();
    send(chart(), QEvent::MouseMove, QPoint(300, 200));
    // The lines are moved over the picture, nothing is drawn into it.
    EXPECT_EQ(chart()->image(), before);
    const int column = area->crosshair_x;
    EXPECT_GT(column, 0);
    EXPECT_EQ(area->cross_line_x(0)->x(), kavo::to_pixels(column));
    EXPECT_EQ(area->cross_line_x(2)->x(), kavo::to_pixels(column));
    EXPECT_EQ(area->cross_line_y(0)->y(), 200);
    // 200 pixels are 3000 twips; the line's own position is in pixels again.
    EXPECT_EQ(area->crosshair_y[0], 3000);
    EXPECT_TRUE(area->cross_label(0)->isVisibleTo(area.get()));
    EXPECT_FALSE(area->cross_label(0)->text().isEmpty());

    // The picture of pane 1 belongs to cursor entry 2, as entry 0 is the chart. The 40 pixels are
    // 600 twips, and the stored value is 20 less. Entry 0 gets -80, a place outside the picture,
    // and its label goes.
    send(area->pane_picture(1), QEvent::MouseMove, QPoint(300, 40));
    EXPECT_EQ(area->crosshair_y[0], -80);
    EXPECT_EQ(area->crosshair_y[2], 600 - 20);
    EXPECT_FALSE(area->cross_label(0)->isVisibleTo(area.get()));
    EXPECT_TRUE(area->cross_label(2)->isVisibleTo(area.get()));

    tools().crosshair->click();
    EXPECT_FALSE(area->crosshair_on);
    EXPECT_EQ(area->tip_label(0)->text(), QStringLiteral("取消十字線"));
    EXPECT_EQ(area->crosshair_x, -80);
    for (int a = 0; a < 4; ++a) {
        EXPECT_FALSE(area->cross_line_x(a)->isVisibleTo(area.get())) << a;
        EXPECT_FALSE(area->cross_label(a)->isVisibleTo(area.get())) << a;
    }
}

TEST_F(ChartAreaCursorTest, ThePreviewLineIsErasedByDrawingItAgain) {
    tools().line->click();
    // Taken after the tool is switched on and before the first move, so the final comparison
    // covers all that the preview did.
    const QImage clean = chart()->image();
    send(chart(), QEvent::MouseMove, QPoint(200, 100));
    click(chart(), QPoint(200, 100));
    EXPECT_EQ(area->tip_label(1)->text(), QStringLiteral("點1"));
    send(chart(), QEvent::MouseMove, QPoint(500, 150));
    const QImage previewed = chart()->image();
    EXPECT_NE(previewed, clean);
    EXPECT_GT(count_pixels(previewed, Qt::white), 0);  // over the black back: white
    // A second move to the same point has to erase the line and draw it again. Drawing it just
    // once more would wipe it out and leave the clean picture.
    send(chart(), QEvent::MouseMove, QPoint(500, 150));
    EXPECT_EQ(chart()->image(), previewed);
    // The right click takes the preview away and leaves the picture as it was.
    click(chart(), QPoint(500, 150), Qt::RightButton);
    EXPECT_EQ(area->tip_label(0)->text(), QStringLiteral("取消畫線"));
    EXPECT_EQ(chart()->image(), clean);
    EXPECT_EQ(area->drawn_lines().count, 0);
}

TEST_F(ChartAreaCursorTest, ADrawnLineStaysThroughRepaintsUntilTheClearButton) {
    const QColor green(0, 255, 0);
    {
        // The answer must be in place before the click that opens the dialog. The block ends the
        // host before the drawing starts.
        DialogHost dialogs;
        dialogs.answer([&](QColorDialog& d) {
            d.setCurrentColor(green);
            d.accept();
        });
        tools().line_colour->click();
    }
    // With no pixel of this green beforehand, the later counts can come only from the line and its
    // number.
    ASSERT_EQ(count_pixels(area->back_buffer(), green), 0);
    tools().line->click();
    send(chart(), QEvent::MouseMove, QPoint(200, 100));
    click(chart(), QPoint(200, 100));
    send(chart(), QEvent::MouseMove, QPoint(500, 150));
    click(chart(), QPoint(500, 150), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(area->drawn_lines().count, 1);
    EXPECT_EQ(area->drawn_lines().rows[1].kind, 0);
    EXPECT_EQ(area->drawn_lines().rows[1].colour, 0x00ff00);
    // The line is first counted on the visible picture, straight after the second click. The
    // repaint below must then draw it into the back buffer from the stored row, and presenting
    // must bring the same number of pixels to the screen.
    const int on_screen = count_pixels(chart()->image(), green);
    EXPECT_GT(on_screen, 250);  // the 300-pixel segment and its number

    area->redraw_all();
    const int painted = count_pixels(area->back_buffer(), green);
    EXPECT_GT(painted, 250);
    area->present_chart();
    EXPECT_EQ(count_pixels(chart()->image(), green), painted);

    tools().clear->click();
    EXPECT_EQ(area->drawn_lines().count, 0);
    EXPECT_EQ(area->tip_label(0)->text(), QStringLiteral("清除畫面"));
    EXPECT_EQ(count_pixels(chart()->image(), green), 0);
}

TEST_F(ChartAreaCursorTest, ADoubleClickPlacesBothPointsOfALine) {
    tools().line->click();
    send(chart(), QEvent::MouseMove, QPoint(300, 120));
    click(chart(), QPoint(300, 120));
    // In Qt a double click arrives as press, release, double click, release: the second press
    // comes as its own event type. The line needs its second point from that event, and both
    // points fall on the same bar.
    send(chart(), QEvent::MouseButtonDblClick, QPoint(300, 120), Qt::LeftButton);
    send(chart(), QEvent::MouseButtonRelease, QPoint(300, 120), Qt::LeftButton);
    ASSERT_EQ(area->drawn_lines().count, 1);
    EXPECT_EQ(area->drawn_lines().rows[1].bar1, area->drawn_lines().rows[1].bar2);
    EXPECT_EQ(area->tip_label(1)->text(), QString());
}

TEST_F(ChartAreaCursorTest, ADragPansTheChartAndTheBandGoesWithTheRelease) {
    // Paging back first leaves newer bars to the right of the view. The margin is then set to 4,
    // so that the drag has to use it up before the last bar moves.
    area->back_page();
    area->view().view_right_margin = 4;  // eaten first
    const int last = bars.view.view_last_bar;
    const QImage clean = chart()->image();
    runner.fresh_run = false;
    send(chart(), QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton);
    EXPECT_EQ(area->tip_label(0)->text(), QStringLiteral("畫面平移"));
    send(chart(), QEvent::MouseMove, QPoint(450, 300));
    EXPECT_NE(chart()->image(), clean);
    // 94 pixels are 1410 twips, ten pitches of 140: ten bars back, four of them from the margin.
    send(chart(), QEvent::MouseButtonRelease, QPoint(494, 300), Qt::LeftButton);
    EXPECT_TRUE(runner.fresh_run);
    EXPECT_EQ(area->view().view_right_margin, 0);
    EXPECT_EQ(bars.view.view_last_bar, last - 6);
    // Equal pictures show that the band drawn during the drag is gone and that the moved chart has
    // been presented.
    EXPECT_EQ(chart()->image(), area->back_buffer());

    // A drag shorter than a pitch moves nothing, and the band goes.
    const QImage shown = chart()->image();
    send(chart(), QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton);
    send(chart(), QEvent::MouseMove, QPoint(405, 300));
    // 5 pixels are 75 twips, less than the pitch of 140, so the drag counts as no bars at all.
    send(chart(), QEvent::MouseButtonRelease, QPoint(405, 300), Qt::LeftButton);
    EXPECT_EQ(bars.view.view_last_bar, last - 6);
    EXPECT_EQ(chart()->image(), shown);
}

TEST_F(ChartAreaCursorTest, AShiftClickShowsTheProjectionUntilTheCrossHairGoes) {
    tools().crosshair->click();
    send(chart(), QEvent::MouseMove, QPoint(500, 150));
    click(chart(), QPoint(500, 150), Qt::LeftButton, Qt::ShiftModifier);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(area->projection_line(i)->isVisibleTo(area.get())) << i;
        const QString text = area->projection_label(i)->text();
        // Only the form of the price is checked, digits with one decimal, not its value.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d$")).match(text).hasMatch()) << text.toStdString();
    }
    tools().crosshair->click();
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(area->projection_line(i)->isVisibleTo(area.get())) << i;
}

}  // namespace
