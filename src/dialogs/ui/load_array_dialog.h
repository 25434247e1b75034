#pragma once
// F_input53, the load-array dialog: the one F_input window with a frame, its own caption and the
// system's colours; the kind and the output arrays on top, the 36 series in four columns, and
// Enter and Esc in the kind box only.

#include "common/notifier.h"
#include "dialogs/load_array_model.h"
#include "widgets/dialog_frame.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kavo {

class LoadArrayDialog : public DialogFrame {
    Q_OBJECT
public:
    LoadArrayDialog(DialogExchange& block, Notifier& notifier, QWidget* parent = nullptr);
    const LoadArrayModel& model() const { return model_; }

    QComboBox* kind_box() const { return kind_; }
    QRadioButton* series_option(int i) const { return options_[size_t(i)]; }
    QLineEdit* parameter_box(int series, int k) const { return parameters_[size_t(series)][size_t(k)]; }
    QComboBox* output_box(int k) const { return outputs_[size_t(k)]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    LoadArrayModel model_;
    DialogExchange& block_;
    Notifier& notifier_;
    QComboBox* kind_ = nullptr;
    QComboBox* variables_ = nullptr;
    std::array<QRadioButton*, LoadArrayModel::kSeries> options_{};
    std::array<std::array<QLineEdit*, LoadArrayModel::kMaxParameters>, LoadArrayModel::kSeries> parameters_{};
    std::array<std::array<QLabel*, LoadArrayModel::kMaxParameters>, LoadArrayModel::kSeries> parameter_labels_{};
    std::array<QLabel*, LoadArrayModel::kOutputs> output_labels_{};
    std::array<QComboBox*, LoadArrayModel::kOutputs> outputs_{};
};

}  // namespace kavo
