#pragma once
// Where the system's windows open.

#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

namespace kavo {

// Centred on the free area of the screen `near` lies on, the primary screen without one; a window
// larger than the area keeps its top-left corner on it.
void centre_on_screen(QWidget& window, const QWidget* near = nullptr);
// Centred over the window of `parent`, and kept on that screen's free area; on the screen without
// a parent.
void centre_on_parent(QWidget& window, const QWidget* parent);
void show_centred_on_screen(QWidget& window);
// The window's frame at a point of the screen.
void place_on_screen(QWidget& window, QPoint top_left);
// Over every other window, also when another is active.
void keep_on_top(QWidget& window);
// Over every other window with its frame at a point of the screen, its size kept; call it before
// the window shows. A display that places windows itself (Wayland) leaves it where it puts it, and
// `refused`, when given, hears why; the result tells whether the window was placed.
bool place_on_top_at(QWidget& window, QPoint top_left, const std::function<void(const QString&)>& refused = {});

}  // namespace kavo
