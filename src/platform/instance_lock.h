#pragma once
// Which copies of the program are alive. Each copy holds an exclusive lock on a file named after
// its handle for as long as it lives, so a copy that ends in any way, a crash included, frees its
// handle. Deciding a slot is serialised between copies by one more lock.

#include "common/result.h"

#include <QList>
#include <QString>

namespace kavo {

class InstanceLocks {
public:
    // Lock files live in <data_root>/run.
    explicit InstanceLocks(QString data_root);
    ~InstanceLocks();
    InstanceLocks(const InstanceLocks&) = delete;
    InstanceLocks& operator=(const InstanceLocks&) = delete;

    // Waits for other copies' decisions; held until end_decision() or destruction.
    Status begin_decision();
    void end_decision();

    // This copy's handle: a new positive 31-bit number whose lock is held from now on.
    // Call inside a decision.
    Result<qint64> claim_handle();
    qint64 handle() const { return handle_; }

    // Handles of the live copies, this one included, at most `limit`. Files of dead copies are
    // removed. Call inside a decision.
    Result<QList<qint64>> live_handles(int limit = 1000);

    // Gives up this copy's handle (a refused copy does not count as running).
    void release_handle();

private:
    QString folder_;
    int decision_fd_ = -1;
    int handle_fd_ = -1;
    qint64 handle_ = 0;
};

}  // namespace kavo
