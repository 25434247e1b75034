#pragma once
// F_optm, 最佳化搜尋設定: the modal editor of one row of the optimisation list. Start, end and
// step each on a line of three boxes: value, operator and operand.

#include "backtest/optimisation_list.h"
#include "common/notifier.h"
#include "widgets/dialog_frame.h"

#include <array>
#include <optional>

class QComboBox;
class QPushButton;

namespace kavo {

class OptimisationRowDialog : public DialogFrame {
    Q_OBJECT
public:
    // `current` is the row to change; nothing asks for a new row, with the defaults.
    OptimisationRowDialog(const std::optional<OptimisationRow>& current, Notifier& notifier, QWidget* parent = nullptr);

    struct Controls {
        std::array<QComboBox*, 3> values{};     // Cb1(0) to Cb1(2): start, end, step
        std::array<QComboBox*, 3> operators{};  // Cb2(0) to Cb2(2)
        std::array<QComboBox*, 3> operands{};   // Cb3(0) to Cb3(2)
        QPushButton* ok = nullptr;              // C_ok
        QPushButton* cancel = nullptr;          // C_cancle
    };
    const Controls& controls() const { return c_; }

    // The nine box texts in the row's field order, as shown.
    OptimisationRow entered() const;
    // The row after OK; nothing until then, and after Cancel.
    const std::optional<OptimisationRow>& accepted_row() const { return result_; }

private:
    // C_ok, also Enter in a value box: the row, or the message at the first box that is neither a
    // number nor begins with "上"; the dialog then stays open as it was.
    void check_and_accept();

    Notifier& notifier_;
    Controls c_;
    std::optional<OptimisationRow> result_;
};

// Shows the editor modally, centred on the screen: the accepted row, or nothing on Cancel.
std::optional<OptimisationRow> edit_optimisation_row(const std::optional<OptimisationRow>& current, Notifier& notifier,
                                                     QWidget* parent);

}  // namespace kavo
