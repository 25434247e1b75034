#include "widgets/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace kavo {

namespace {

// The frame a window will have. Before it is first shown it has none yet; the window it opens
// over tells how thick the window manager draws one.
QSize frame_size(const QWidget& window, const QWidget* over) {
    const QSize frame = window.frameGeometry().size();
    if (!over || window.testAttribute(Qt::WA_WState_Created) || frame != window.size()) return frame;
    return frame + over->frameGeometry().size() - over->size();
}

// The frame's centre at `centre`, then moved onto the area; a frame larger than the area keeps its
// top-left corner on it.
void centre_at(QWidget& window, QPoint centre, const QRect& area, QSize frame) {
    QRect r(QPoint(0, 0), frame);
    r.moveCenter(centre);
    const int left = std::min(r.left(), area.right() + 1 - frame.width());
    const int top = std::min(r.top(), area.bottom() + 1 - frame.height());
    window.move(std::max(left, area.left()), std::max(top, area.top()));
}

}  // namespace

void centre_on_screen(QWidget& window, const QWidget* near) {
    const QScreen* screen = near ? near->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    centre_at(window, area.center(), area, frame_size(window, nullptr));
}

void centre_on_parent(QWidget& window, const QWidget* parent) {
    if (!parent) return centre_on_screen(window);
    const QWidget* over = parent->window();
    const QScreen* screen = over->screen();
    if (!screen) return;
    centre_at(window, over->frameGeometry().center(), screen->availableGeometry(), frame_size(window, over));
}

void show_centred_on_screen(QWidget& window) {
    centre_on_screen(window);
    window.show();
}

void place_on_screen(QWidget& window, QPoint top_left) { window.move(top_left); }

void keep_on_top(QWidget& window) { window.setWindowFlag(Qt::WindowStaysOnTopHint); }

bool place_on_top_at(QWidget& window, QPoint top_left, const std::function<void(const QString&)>& refused) {
    keep_on_top(window);
    // Wayland gives a client no say over where its windows go.
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) {
        if (refused)
            refused(QStringLiteral("the display (%1) places windows itself: %2 stays where it puts it, not at %3, %4")
                        .arg(platform, window.objectName())
                        .arg(top_left.x())
                        .arg(top_left.y()));
        return false;
    }
    place_on_screen(window, top_left);
    return true;
}

}  // namespace kavo
