#pragma once
// F_input7, the indicator dialog: bar position, K-line kind, the preset's parameter rows and the
// "EMA" box in place of the fourth row. Enter and Esc act in the K-line box only.

#include "common/notifier.h"
#include "dialogs/dialog_model.h"
#include "widgets/dialog_frame.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;

namespace kavo {

class IndicatorDialog : public DialogFrame {
    Q_OBJECT
public:
    IndicatorDialog(DialogExchange& block, Notifier& notifier, QWidget* parent = nullptr);
    const IndicatorModel& model() const { return model_; }
    void reject() override;

    QComboBox* position_box() const { return position_; }
    QComboBox* kind_box() const { return kind_; }
    QComboBox* parameter_box(int row) const { return parameters_[size_t(row)]; }
    QCheckBox* ema_box() const { return ema_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    IndicatorModel model_;
    DialogExchange& block_;
    Notifier& notifier_;
    QComboBox* position_ = nullptr;
    QComboBox* kind_ = nullptr;
    std::array<QComboBox*, IndicatorModel::kRows> parameters_{};
    QCheckBox* ema_ = nullptr;
};

}  // namespace kavo
