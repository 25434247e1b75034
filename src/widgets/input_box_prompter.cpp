#include "widgets/input_box_prompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

namespace kavo {

std::optional<QString> InputBoxPrompter::ask(const QString& prompt, const QString& initial) {
    QInputDialog box(parent_);
    box.setWindowTitle(QApplication::applicationName());
    box.setLabelText(prompt);
    box.setTextValue(initial);
    box.setInputMode(QInputDialog::TextInput);
    // A text handed back for correcting opens with the caret after it, not selected to be typed over.
    if (!initial.isEmpty()) {
        QTimer::singleShot(0, &box, [&box] {
            if (auto* line = box.findChild<QLineEdit*>()) {
                line->deselect();
                line->end(false);
            }
        });
    }
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.textValue();
}

}  // namespace kavo
