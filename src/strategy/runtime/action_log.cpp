#include "strategy/runtime/action_log.h"

#include "strategy/runtime/run_error.h"

#include <algorithm>

namespace kavo {

bool ActionLog::find(int bar, const QString& record) const {
    if (!bar_in_range(bar)) return false;
    const auto& r = records_[size_t(bar)];
    return std::find(r.begin(), r.end(), record) != r.end();
}

Status ActionLog::append(int bar, const QString& record) {
    if (!bar_in_range(bar)) return run_error(RunFault::Subscript, QStringLiteral("a chart mark at bar %1, outside the bar table").arg(bar));
    auto& r = records_[size_t(bar)];
    if (std::find(r.begin(), r.end(), record) != r.end()) return {};
    if (int(r.size()) >= kActionRecordsLast)
        return run_error(RunFault::Subscript, QStringLiteral("a 51st chart mark on bar %1: ").arg(bar) + record);
    r.push_back(record);
    return {};
}

void ActionLog::clear() {
    for (auto& r : records_) r.clear();
}

}  // namespace kavo
