#pragma once
// F_input60, the command-file template: field and character buttons that build the template
// shown above the path, and how often a bar may write it; Enter and Esc act in the path box.

#include "common/notifier.h"
#include "dialogs/action_models.h"
#include "widgets/dialog_frame.h"

#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kavo {

class CommandTemplateDialog : public DialogFrame {
    Q_OBJECT
public:
    CommandTemplateDialog(DialogExchange& block, Notifier& notifier, QWidget* parent = nullptr);
    const CommandTemplateModel& model() const { return model_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    CommandTemplateModel model_;
    DialogExchange& block_;
    Notifier& notifier_;
    QPlainTextEdit* format_ = nullptr;
    QLineEdit* path_ = nullptr;
    QComboBox* count_ = nullptr;
};

}  // namespace kavo
