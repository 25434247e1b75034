#pragma once
// Input boxes, reached through an interface so that logic and tests can answer them.

#include <QString>
#include <optional>

namespace kavo {

class Prompter {
public:
    virtual ~Prompter() = default;
    // A modal input box showing `prompt`, with its answer field holding `initial`, OK and Cancel:
    // the answer as typed, or none on Cancel.
    virtual std::optional<QString> ask(const QString& prompt, const QString& initial = {}) = 0;
};

}  // namespace kavo
