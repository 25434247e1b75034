#pragma once
// F_input54, the position item: twelve options, seven of them with an occurrence box laid over
// the blank run of their caption; Enter and Esc act on every option.

#include "common/notifier.h"
#include "dialogs/action_models.h"
#include "widgets/dialog_frame.h"

#include <array>

class QComboBox;
class QRadioButton;

namespace kavo {

class PositionItemDialog : public DialogFrame {
    Q_OBJECT
public:
    PositionItemDialog(DialogExchange& block, Notifier& notifier, QWidget* parent = nullptr);
    const PositionItemModel& model() const { return model_; }
    QRadioButton* option(int item) const { return options_[size_t(item)]; }
    QComboBox* box(int box) const { return boxes_[size_t(box)]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    PositionItemModel model_;
    DialogExchange& block_;
    Notifier& notifier_;
    std::array<QRadioButton*, PositionItemModel::kItems> options_{};
    std::array<QComboBox*, PositionItemModel::kBoxes> boxes_{};
};

}  // namespace kavo
