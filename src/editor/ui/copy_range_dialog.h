#pragma once
// F_input40 "複製列": the first and last line numbers of a copy, and 剪下.

#include "common/notifier.h"
#include "editor/editor_model.h"
#include "widgets/dialog_frame.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kavo {

inline constexpr const char16_t* kLineNumberMessage = u"行號必須是數字!!";

struct CopyRangeControls {
    QLabel* L_title = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QCheckBox* Chk_cut = nullptr;
    QPushButton* C_ok = nullptr;
    QPushButton* C_cancle = nullptr;
};

class CopyRangeWindow : public DialogFrame {
    Q_OBJECT
public:
    CopyRangeWindow(QWidget* parent, const QString& preset, Notifier& notifier);
    const CopyRangeControls& controls() const { return c_; }
    // What 確定 took; nothing before it or after 取消.
    const std::optional<CopyRange>& answer() const { return answer_; }

private:
    Notifier& notifier_;
    CopyRangeControls c_;
    std::optional<CopyRange> answer_;
};

// Both boxes start with `preset`; 確定 with a box that is no number tells and stays open.
// Nothing when 取消 closed it.
std::optional<CopyRange> ask_copy_range(QWidget* parent, const QString& preset, Notifier& notifier);

}  // namespace kavo
