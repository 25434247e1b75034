#pragma once
// What a poller tells of a failure that lasts. A poll that fails on every tick would otherwise
// stack a box a tick: the first failure is shown as a notice, the failures after it say nothing
// until the thing worked again, and the next failure after that is a new outage, told again.
// Each poller keeps one for each thing that fails on its own (its server, its data base).

#include "common/notifier.h"

#include <QString>

namespace kavo {

class OutageNotice {
public:
    explicit OutageNotice(Notifier* notifier = nullptr, NoticeIcon icon = NoticeIcon::none)
        : notifier_(notifier), icon_(icon) {}

    // Shows `text` unless this outage was told already; false when it said nothing.
    bool failed(const QString& text);
    // It worked again: its next failure is told.
    void worked() { told_ = false; }
    bool told() const { return told_; }

private:
    Notifier* notifier_;
    NoticeIcon icon_;
    bool told_ = false;
};

}  // namespace kavo
