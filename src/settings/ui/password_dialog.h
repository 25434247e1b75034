#pragma once

#include "common/notifier.h"

#include <QString>

class QWidget;

namespace kavo {

// Shows the start-up password prompt modally; true when the right password was entered.
bool ask_startup_password(QWidget* parent, const QString& stored_hash, const QString& hint, Notifier& notifier);

}  // namespace kavo
