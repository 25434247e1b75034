#include "widgets/message_box_notifier.h"

#include <QApplication>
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

}  // namespace

void MessageBoxNotifier::message(const QString& text, const QString& caption) {
    message_with_icon(NoticeIcon::none, text, caption);
}

void MessageBoxNotifier::message_with_icon(NoticeIcon icon, const QString& text, const QString& caption) {
    QMessageBox box(box_icon(icon), caption.isEmpty() ? QApplication::applicationName() : caption, text,
                    QMessageBox::Ok, parent_);
    box.exec();
}

}  // namespace kavo
