/*
 * Marks an outage told on its first failure, notifier or not.
 */
#include "marketdata/outage_notice.h"

namespace kavo {

bool OutageNotice::failed(const QString& text) {
    if (told_) return false;
    told_ = true;
    if (notifier_) notifier_->notice(icon_, text);
    return true;
}

}  // namespace kavo
