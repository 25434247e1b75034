#pragma once

#include "common/prompter.h"

class QWidget;

namespace kavo {

// The strategy's input box: a modal text box over the window, titled with the program's name.
class InputBoxPrompter : public Prompter {
public:
    explicit InputBoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    std::optional<QString> ask(const QString& prompt, const QString& initial = {}) override;

private:
    QWidget* parent_;
};

}  // namespace kavo
