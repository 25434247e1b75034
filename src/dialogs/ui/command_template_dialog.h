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
    // C_op(index); nullptr for a piece without a button of its own.
    QPushButton* op_button(int index) const { return op_buttons_[size_t(index)]; }
    QPlainTextEdit* format_box() const { return format_; }                           // L_format
    QLineEdit* path_box() const { return path_; }                                    // T_path
    QComboBox* count_box() const { return count_; }                                  // Cb1

protected:
    void showEvent(QShowEvent* event) override;

private:
    CommandTemplateModel model_;
    DialogExchange& block_;
    Notifier& notifier_;
    std::vector<QPushButton*> op_buttons_;
    QPlainTextEdit* format_ = nullptr;
    QLineEdit* path_ = nullptr;
    QComboBox* count_ = nullptr;
};

}  // namespace kavo
