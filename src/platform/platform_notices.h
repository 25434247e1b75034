#pragma once
// Lines that the libraries write about the machine at start-up and at the first sound (no
// runtime folder of the user's session, no sound server or device). The program copes without
// them and a user cannot act on them, so they stay off the terminal; every other line passes.

#include <QString>

namespace kavo {

bool is_platform_notice(const QString& message);

// Installs the filter in front of the message handler in place; call it before QApplication.
void filter_platform_notices();

}  // namespace kavo
