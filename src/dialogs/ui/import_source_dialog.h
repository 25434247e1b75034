#pragma once
// F_input69, the DDE information source: the bar, the link's topic and item, and the name, which
// offers the remembered sources; Enter and Esc act in the name box.

#include "common/notifier.h"
#include "dialogs/action_models.h"
#include "widgets/dialog_frame.h"

class QComboBox;
class QLineEdit;

namespace kavo {

class ImportSourceDialog : public DialogFrame {
    Q_OBJECT
public:
    ImportSourceDialog(DialogExchange& block, Notifier& notifier, QWidget* parent = nullptr,
                       const DialogEnvironment* environment = nullptr);
    const ImportSourceModel& model() const { return model_; }
    QComboBox* bar_box() const { return bar_; }      // Cb1
    QLineEdit* topic_box() const { return topic_; }  // T_topic
    QLineEdit* item_box() const { return item_; }    // T_item
    QComboBox* name_box() const { return name_; }    // Cb2

protected:
    void showEvent(QShowEvent* event) override;

private:
    ImportSourceModel model_;
    DialogExchange& block_;
    Notifier& notifier_;
    QComboBox* bar_ = nullptr;
    QLineEdit* topic_ = nullptr;
    QLineEdit* item_ = nullptr;
    QComboBox* name_ = nullptr;
};

}  // namespace kavo
