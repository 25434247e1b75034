#pragma once
// Where the system's windows open: centred on the primary screen's free area; a window larger
// than the area keeps its top-left corner on it.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace kavo {

inline void show_centred_on_screen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        QRect frame = window.frameGeometry();
        frame.moveCenter(area.center());
        window.move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
    }
    window.show();
}

}  // namespace kavo
