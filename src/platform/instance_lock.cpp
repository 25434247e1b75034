/*
 * Tracks live copies through flock locks on files in the "run" folder under the data root. The
 * kernel drops such a lock when its descriptor closes, however the process ends, so a locked copy
 * file means a running copy and an unlocked one a leftover. A caller begins a decision, claims a
 * handle or lists the live ones, then ends the decision. That order matters: a new copy file
 * exists for a moment before it is locked, and a listing at that moment would take it for dead and
 * unlink it.
 */
#include "platform/instance_lock.h"

#include "platform/native_path.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kavo {

namespace {

QString handle_file(const QString& folder, qint64 handle) {
    return folder + QStringLiteral("/copy-%1.lock").arg(handle);
}

}  // namespace

InstanceLocks::InstanceLocks(QString data_root) : folder_(std::move(data_root) + QStringLiteral("/run")) {}

InstanceLocks::~InstanceLocks() {
    // The handle's lock file stays: the next copy to look finds it unlocked and removes it.
    if (handle_fd_ >= 0) ::close(handle_fd_);
    end_decision();
}

Status InstanceLocks::begin_decision() {
    if (decision_fd_ >= 0) return {};
    if (!QDir().mkpath(folder_)) return fail(QStringLiteral("無法建立資料夾：%1").arg(folder_));
    const QString path = folder_ + QStringLiteral("/slots.lock");
    // O_CLOEXEC keeps a started program from inheriting the descriptor, which would hold the lock
    // on after this copy ended.
    const int fd = ::open(native_path(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return fail(QStringLiteral("無法開啟檔案：%1").arg(path));
    int rc;
    // Without LOCK_NB this blocks until the holder lets go; a signal breaks the wait with EINTR,
    // and it is taken up again.
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return fail(QStringLiteral("無法鎖定檔案：%1").arg(path));
    }
    decision_fd_ = fd;
    return {};
}

void InstanceLocks::end_decision() {
    if (decision_fd_ < 0) return;
    ::close(decision_fd_);  // closing drops the lock
    decision_fd_ = -1;
}

Result<qint64> InstanceLocks::claim_handle() {
    if (handle_fd_ >= 0) return handle_;
    if (!QDir().mkpath(folder_)) return fail(QStringLiteral("無法建立資料夾：%1").arg(folder_));
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The draw runs from 0 to 0x7ffffffd, so handles run from 1 to 0x7ffffffe and 0 stays free
        // to mean no handle.
        const qint64 handle = 1 + QRandomGenerator::global()->bounded(0x7ffffffe);
        const QString path = handle_file(folder_, handle);
        const int fd = ::open(native_path(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // O_EXCL refuses a name already there, live or left over, and another number is drawn.
            if (errno == EEXIST) continue;
            return fail(QStringLiteral("無法建立檔案：%1").arg(path));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        handle_fd_ = fd;
        handle_ = handle;
        return handle;
    }
    return fail(QStringLiteral("無法取得程式代號：%1").arg(folder_));
}

void InstanceLocks::release_handle() {
    if (handle_fd_ < 0) return;
    // The name goes while the lock is still held, so a later listing never meets this file
    // unlocked.
    QFile::remove(handle_file(folder_, handle_));
    ::close(handle_fd_);
    handle_fd_ = -1;
    handle_ = 0;
}

Result<QList<qint64>> InstanceLocks::live_handles(int limit) {
    static const QRegularExpression name(QStringLiteral("^copy-(\\d+)\\.lock$"));
    QList<qint64> live;
    const QStringList files = QDir(folder_).entryList({QStringLiteral("copy-*.lock")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const auto match = name.match(file);
        if (!match.hasMatch()) continue;
        const qint64 handle = match.captured(1).toLongLong();
        if (handle == handle_ && handle_fd_ >= 0) {
            if (live.size() < limit) live.append(handle);
            continue;
        }
        const QString path = folder_ + QLatin1Char('/') + file;
        const int fd = ::open(native_path(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(native_path(path).constData());  // its copy is gone
        } else if (live.size() < limit) {
            // Past the limit the loop still goes on, so leftovers further down the list are
            // removed too.
            live.append(handle);
        }
        ::close(fd);
    }
    return live;
}

}  // namespace kavo
