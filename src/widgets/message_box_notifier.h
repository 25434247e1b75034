#pragma once
// The message box of the system: a text and an OK button, over the window that tells.

#include "common/notifier.h"

class QWidget;

namespace kavo {

class MessageBoxNotifier : public Notifier {
public:
    explicit MessageBoxNotifier(QWidget* parent = nullptr) : parent_(parent) {}
    void message(const QString& text, const QString& caption = {}) override;
    void message_with_icon(NoticeIcon icon, const QString& text, const QString& caption = {}) override;
    // Modeless and shown without taking the focus: the user's clicks and typing go on where they
    // were. Without a window of its own it stands over the program's main window.
    void notice(NoticeIcon icon, const QString& text, const QString& caption = {}) override;

private:
    QWidget* parent_;
};

}  // namespace kavo
