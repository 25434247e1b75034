#pragma once
// Input boxes, reached through an interface so that logic and tests can answer them.

#include <QString>
#include <optional>

namespace kavo {

class Prompter {
public:
    virtual ~Prompter() = default;
    // A modal input box showing `prompt`, with an empty answer field, OK and Cancel: the answer
    // as typed, or none on Cancel.
    virtual std::optional<QString> ask(const QString& prompt) = 0;
};

}  // namespace kavo
