#pragma once
// The records of the chart-mark log in their text ("1/255/U/◎", "9/255/1/65280/0", "3/0/100/..."),
// so that a test names what a run logged in one line.

#include "strategy/runtime/action_log.h"

#include <QString>
#include <vector>

inline std::vector<QString> action_record_texts(const std::vector<kavo::ActionRecord>& records) {
    std::vector<QString> out;
    out.reserve(records.size());
    for (const kavo::ActionRecord& r : records) out.push_back(kavo::action_record_text(r));
    return out;
}
