/*
 * Checks where windows are put: centred over a parent or the screen, pulled back where they would
 * leave the free area, or at a given point on top of others.
 */
#include "widgets/placement.h"

#include "support/qt_app.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

QRect free_area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

TEST(Placement, CentredOverTheParentAndKeptOnTheScreen) {
    const QRect area = free_area();
    struct Case {
        const char* name;
        QRect parent;
        QPoint expected;
    };
    // The window is 200 x 150 over a 400 x 300 parent, so centring adds (400 - 200) / 2 = 100 and
    // (300 - 150) / 2 = 75: from left + 100, top + 100 to left + 200, top + 175. QRect's right()
    // is left + width - 1, hence the + 1 where the window is pulled back to the edge.
    const Case cases[] = {
        {"over the parent", QRect(area.left() + 100, area.top() + 100, 400, 300), QPoint(area.left() + 200, area.top() + 175)},
        {"past the right and bottom edges", QRect(area.right() - 250, area.bottom() - 100, 400, 300),
         QPoint(area.right() + 1 - 200, area.bottom() + 1 - 150)},
        {"past the top-left corner", QRect(area.left() - 300, area.top() - 250, 400, 300), area.topLeft()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.setGeometry(c.parent);
        QWidget window(&parent, Qt::Dialog);
        window.resize(200, 150);
        kavo::centre_on_parent(window, &parent);
        EXPECT_EQ(window.pos(), c.expected);
    }
}

TEST(Placement, AWindowLargerThanTheScreenKeepsItsCornerOnIt) {
    const QRect area = free_area();
    QWidget small, large;
    small.resize(100, 80);
    large.resize(area.width() + 300, area.height() + 100);
    kavo::centre_on_screen(small);
    kavo::centre_on_screen(large);
    EXPECT_EQ(QRect(small.pos(), small.size()).center(), area.center());
    // Too large to fit either way, so the top-left corner wins over centring.
    EXPECT_EQ(large.pos(), area.topLeft());
}

TEST(Placement, OnTopAtAScreenPointKeepsTheSizeAndSaysNothingWhereItCanPlace) {
    QWidget window;
    window.resize(473, 217);
    QStringList said;
    EXPECT_TRUE(kavo::place_on_top_at(window, QPoint(105, 450), [&](const QString& why) { said << why; }));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.pos(), QPoint(105, 450));
    EXPECT_EQ(window.size(), QSize(473, 217));
    EXPECT_TRUE(said.isEmpty());
}

}  // namespace
