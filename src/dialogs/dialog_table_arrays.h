#pragma once
// The rows of the price-level, strategy-array and loader dialogs, kept apart from the other rows
// of the one table, which takes them in.

#include "dialogs/dialog_table.h"

#include <vector>

namespace kavo {

std::vector<DialogName> array_dialog_names();
void add_array_dialog_rows(std::vector<DialogForm>& table);

// The 級距 the divergence dialog offers: the reach of the peak and trough tests that the array
// divergence reads from the token's last field.
inline constexpr char16_t kDivergenceReach[] = u"5";

}  // namespace kavo
