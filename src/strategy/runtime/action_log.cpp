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

QString escape_record_text(const QString& text) {
    QString out = text;
    out.replace(u'%', QStringLiteral("%25"));
    out.replace(u'/', QStringLiteral("%2F"));
    return out;
}

QString unescape_record_text(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == u'%' && field.mid(i, 3) == u"%2F") {
            out += u'/';
            i += 2;
        } else if (field[i] == u'%' && field.mid(i, 3) == u"%25") {
            out += u'%';
            i += 2;
        } else {
            out += field[i];
        }
    }
    return out;
}

void ActionLog::clear() {
    for (auto& r : records_) r.clear();
}

}  // namespace kavo
