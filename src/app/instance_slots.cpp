/*
 * Compares the window handles stored in the three rows with the live ones, and picks the first row
 * without a live copy and the lowest number no live copy uses.
 */
#include "app/instance_slots.h"

#include "common/basic_number.h"

namespace kavo {

Result<SlotDecision> decide_slot(const SlotRows& rows, const QList<qint64>& live_handles) {
    std::array<QString, 4> numbers;
    SlotDecision decision;
    for (int k = 1; k <= 3; ++k) {
        const std::optional<double> value = read_number(rows[k].handle);
        const std::optional<int32_t> handle = value ? to_int32(*value) : std::nullopt;
        if (!handle) return fail(QStringLiteral("設定值錯誤：user%1 = \"%2\"").arg(k).arg(rows[k].handle));
        const bool live = live_handles.contains(qint64(*handle));
        // A dead row's number is free again. With only row 1 live under "2", the result is row 2
        // with number "1".
        numbers[k] = live ? rows[k].number : QStringLiteral("0");
        if (!live && decision.row == 0) decision.row = k;
    }
    for (const char* candidate : {"1", "2", "3"}) {
        const QString n = QLatin1String(candidate);
        if (numbers[1] != n && numbers[2] != n && numbers[3] != n) {
            decision.instance_no = n;
            break;
        }
    }
    return decision;
}

}  // namespace kavo
