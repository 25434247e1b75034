#include "widgets/message_box_notifier.h"

#include <QApplication>
#include <QMessageBox>

namespace kavo {

void MessageBoxNotifier::message(const QString& text, const QString& caption) {
    QMessageBox::information(parent_, caption.isEmpty() ? QApplication::applicationName() : caption, text);
}

}  // namespace kavo
