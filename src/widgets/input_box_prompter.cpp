#include "widgets/input_box_prompter.h"

#include <QApplication>
#include <QInputDialog>

namespace kavo {

std::optional<QString> InputBoxPrompter::ask(const QString& prompt, const QString& initial) {
    QInputDialog box(parent_);
    box.setWindowTitle(QApplication::applicationName());
    box.setLabelText(prompt);
    box.setTextValue(initial);
    box.setInputMode(QInputDialog::TextInput);
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.textValue();
}

}  // namespace kavo
