#pragma once
// A left click on a widget handed to its window as the window system hands it on: the window's
// own handling runs, so a window that a modal box blocks does not take it, as it would not take
// the user's. The widget's window must be shown.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

inline void window_click(QWidget& widget) {
    QWidget* top = widget.window();
    QWindow* handle = top->windowHandle();
    if (!handle) {
        ADD_FAILURE() << "the window of " << widget.objectName().toStdString() << " is not shown";
        return;
    }
    const QPointF local = widget.mapTo(top, widget.rect().center());
    const QPointF global = top->mapToGlobal(local.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
}
