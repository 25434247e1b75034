#pragma once
// F_input5, Max and Min: seven columns of thirteen check boxes, as many shown as the names fill;
// Enter and Esc act in every box.

#include "common/notifier.h"
#include "dialogs/dialog_model.h"
#include "widgets/dialog_frame.h"

#include <array>

class QCheckBox;

namespace kavo {

class MaxMinDialog : public DialogFrame {
    Q_OBJECT
public:
    MaxMinDialog(DialogExchange& block, Notifier& notifier, QWidget* parent = nullptr);
    const MaxMinModel& model() const { return model_; }
    QCheckBox* box(int k) const { return boxes_[size_t(k)]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    MaxMinModel model_;
    DialogExchange& block_;
    Notifier& notifier_;
    std::array<QCheckBox*, MaxMinModel::kBoxes> boxes_{};
};

}  // namespace kavo
