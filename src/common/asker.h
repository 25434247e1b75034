#pragma once
// Question boxes, reached through an interface so that logic and tests can answer them.

#include <QString>

namespace kavo {

class Asker {
public:
    enum class Answer { yes, no, cancel };
    virtual ~Asker() = default;
    // A question box with the buttons 是 and 否: true for 是; Esc answers 否. An empty caption
    // shows the program's name.
    virtual bool ask_yes_no(const QString& text, const QString& caption = {}) = 0;
    // The same question in a box without the question icon.
    virtual bool ask_yes_no_without_icon(const QString& text, const QString& caption = {}) {
        return ask_yes_no(text, caption);
    }
    // The buttons 是, 否 and 取消; Esc and the close box answer 取消.
    virtual Answer ask_yes_no_cancel(const QString& text, const QString& caption = {}) = 0;
};

}  // namespace kavo
