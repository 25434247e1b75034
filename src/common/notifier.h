#pragma once
// Message boxes, reached through an interface so that logic and tests can answer them.

#include <QString>

namespace kavo {

class Notifier {
public:
    virtual ~Notifier() = default;
    // A message box with an OK button; an empty caption shows the program's name.
    virtual void message(const QString& text, const QString& caption = {}) = 0;
};

}  // namespace kavo
