#pragma once
// Whether every label of a window shows its whole text: each measured with the face it draws in
// against the room its geometry leaves, on one line or on the lines it wraps to. The window is
// shown first, so that style sheets have chosen the faces they choose.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>

// Teachers' names as long as the name lines must show: Chinese and Latin.
inline QStringList long_teacher_names() {
    return {QString::fromUtf8("歐陽司馬諸葛上官東方西門南宮"), QStringLiteral("Professor Maximilian Wellington-Smythe")};
}

inline void expect_labels_whole(QWidget& window) {
    window.show();
    QApplication::processEvents();
    for (const QLabel* l : window.findChildren<QLabel*>()) {
        if (l->text().isEmpty() || !l->isVisibleTo(&window)) continue;
        SCOPED_TRACE(window.objectName().toStdString() + " " + l->objectName().toStdString() + " \"" +
                     l->text().toStdString() + "\"");
        const QFontMetrics metrics(l->font());
        const int m = l->margin();
        const QRect room = l->contentsRect().adjusted(m, m, -m, -m);
        if (l->wordWrap()) {
            const QRect needed =
                metrics.boundingRect(room, int(l->alignment()) | Qt::TextWordWrap, l->text());
            EXPECT_LE(needed.width(), room.width());
            EXPECT_LE(needed.height(), room.height());
        } else {
            EXPECT_LE(metrics.horizontalAdvance(l->text()), room.width());
            EXPECT_LE(metrics.height(), room.height());
        }
        EXPECT_GE(l->font().pointSize(), 7) << "small enough to fit, not too small to read";
    }
}
