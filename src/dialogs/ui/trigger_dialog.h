#pragma once
// F_input64, the trigger: four rows that read as sentences, each chosen by the option at its
// left, which enables only that row's boxes; Enter and Esc act in the first row's scope list.

#include "common/notifier.h"
#include "dialogs/action_models.h"
#include "widgets/dialog_frame.h"

#include <array>

class QComboBox;
class QRadioButton;

namespace kavo {

class TriggerDialog : public DialogFrame {
    Q_OBJECT
public:
    TriggerDialog(DialogExchange& block, Notifier& notifier, QWidget* parent = nullptr);
    const TriggerModel& model() const { return model_; }
    QRadioButton* row_option(int row) const { return rows_[size_t(row)]; }  // Opt1(row)
    QComboBox* box(int b) const { return boxes_[size_t(b)]; }               // Cb1 to Cb10

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh_enabled();

    TriggerModel model_;
    DialogExchange& block_;
    Notifier& notifier_;
    std::array<QRadioButton*, TriggerModel::kRows> rows_{};
    std::array<QComboBox*, TriggerModel::kBoxes> boxes_{};
};

}  // namespace kavo
