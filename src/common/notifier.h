#pragma once
// Message boxes, reached through an interface so that logic and tests can answer them.

#include <QString>
#include <cstdint>

namespace kavo {

// The icon of a box; most boxes have none.
enum class NoticeIcon : uint8_t { none, information, exclamation, critical };

class Notifier {
public:
    virtual ~Notifier() = default;
    // A message box with an OK button and no icon; an empty caption shows the program's name.
    virtual void message(const QString& text, const QString& caption = {}) = 0;
    // The same box with an icon. What shows no box (a log, a forward to a host) may drop it.
    virtual void message_with_icon(NoticeIcon icon, const QString& text, const QString& caption = {}) {
        (void)icon;
        message(text, caption);
    }
    // The same box, but nothing waits for its OK: the caller goes on at once and every window
    // still takes the user's clicks. For what a timer's poll tells; where no box is shown, the
    // message itself.
    virtual void notice(NoticeIcon icon, const QString& text, const QString& caption = {}) {
        message_with_icon(icon, text, caption);
    }
};

}  // namespace kavo
