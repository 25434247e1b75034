/*
 * Shows messages in two ways: message and message_with_icon block in exec() until the box is
 * closed, while notice shows its box and returns at once. Both ways take icon and caption from the
 * same helpers, an empty caption becoming the application's name.
 */
#include "widgets/message_box_notifier.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

namespace kavo {

namespace {

QMessageBox::Icon box_icon(NoticeIcon icon) {
    switch (icon) {
    case NoticeIcon::none: break;
    case NoticeIcon::information: return QMessageBox::Information;
    case NoticeIcon::exclamation: return QMessageBox::Warning;
    case NoticeIcon::critical: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QString box_caption(const QString& caption) { return caption.isEmpty() ? QApplication::applicationName() : caption; }

QWidget* main_window() {
    // Hidden main windows are passed over; with none visible the notice gets no parent.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
    return nullptr;
}

}  // namespace

void MessageBoxNotifier::message(const QString& text, const QString& caption) {
    message_with_icon(NoticeIcon::none, text, caption);
}

void MessageBoxNotifier::message_with_icon(NoticeIcon icon, const QString& text, const QString& caption) {
    QMessageBox box(box_icon(icon), box_caption(caption), text, QMessageBox::Ok, parent_);
    box.exec();
}

void MessageBoxNotifier::notice(NoticeIcon icon, const QString& text, const QString& caption) {
    // On the heap because the box must outlive this call: WA_DeleteOnClose frees it when the user
    // closes it, and a parent destroyed earlier takes it along.
    auto* box = new QMessageBox(box_icon(icon), box_caption(caption), text, QMessageBox::Ok,
                                parent_ ? parent_ : main_window());
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    // A notice left up does not keep the program running once its windows have closed.
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->show();
}

}  // namespace kavo
