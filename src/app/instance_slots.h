#pragma once
// Which of the rows user1 to user3 a starting copy takes, and which instance number.

#include "common/result.h"
#include "settings/settings.h"

#include <QList>
#include <QString>
#include <array>

namespace kavo {

struct SlotDecision {
    int row = 0;          // 1 to 3, 0 when every row holds a live copy
    QString instance_no;  // "1" to "3", empty when all three numbers are in use
};

// Fails when a slot's handle is empty or not a 32-bit number.
Result<SlotDecision> decide_slot(const SlotRows& rows, const QList<qint64>& live_handles);

}  // namespace kavo
