#pragma once
// F_input40 "複製列": the first and last line numbers of a copy, and 剪下.

#include "common/notifier.h"
#include "editor/editor_model.h"

class QWidget;

namespace kavo {

inline constexpr const char16_t* kLineNumberMessage = u"行號必須是數字!!";

// Both boxes start with `preset`; 確定 with a box that is no number tells and stays open.
// Nothing when 取消 closed it.
std::optional<CopyRange> ask_copy_range(QWidget* parent, const QString& preset, Notifier& notifier);

}  // namespace kavo
