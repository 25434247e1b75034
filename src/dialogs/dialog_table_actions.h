#pragma once
// The rows of the chart-object, action and DDE-source dialogs, which the dialog table takes in.

#include "dialogs/dialog_table.h"

#include <vector>

namespace kavo {

const std::vector<DialogName>& action_dialog_names();
std::vector<DialogForm> action_dialog_rows();

// The colours the rows open on, as red + 256 green + 65536 blue.
inline constexpr uint32_t kWhite = 16777215;
inline constexpr uint32_t kRed = 255;
inline constexpr uint32_t kMagenta = 16711935;

// The symbols of the signal marks.
QStringList mark_symbols();

}  // namespace kavo
