#include "common/regular_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavo {

namespace {

Error unopened(const QString& path) { return fail(QStringLiteral("無法開啟檔案：%1").arg(path)); }

Error not_regular(const QString& path) { return fail(QStringLiteral("無法開啟檔案：%1（不是一般檔案）").arg(path)); }

Error unwritten(const QString& path, int error) {
    return fail(QStringLiteral("無法寫入檔案：%1（%2）").arg(path, qt_error_string(error)));
}

// Whether something other than a regular file stands at `path` (followed through links).
bool not_a_regular_file(const QByteArray& native) {
    struct stat info {};
    return ::stat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode);
}

int close_quietly(int fd) {
    const int error = errno;
    const int rc = ::close(fd);
    errno = error;
    return rc;
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close_quietly(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) close_quietly(fd_);
}

Result<FileDescriptor> open_regular_file(const QString& path, FileUse use) {
    if (path.isEmpty()) return unopened(path);
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: the open of a named pipe returns at once (a reader's) or fails with ENXIO (a
    // writer's) instead of waiting for the other end; on a regular file it changes nothing.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    flags |= use == FileUse::Read ? O_RDONLY : (O_WRONLY | O_APPEND | O_CREAT);
    int fd = -1;
    do fd = ::open(native.constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A folder opened for writing (EISDIR) or a pipe without a reader (ENXIO) is told as what it is.
        return not_a_regular_file(native) ? not_regular(path) : unopened(path);
    }
    FileDescriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return unopened(path);
    if (!S_ISREG(info.st_mode)) return not_regular(path);
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return unopened(path);
    return file;
}

Result<QByteArray> read_regular_file(const QString& path) {
    Result<FileDescriptor> file = open_regular_file(path, FileUse::Read);
    if (!file) return file.failure();
    const int fd = file->get();
    struct stat info {};
    QByteArray bytes;
    if (::fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size < (qint64(1) << 30)) bytes.reserve(qsizetype(info.st_size));
    // To the end, which may lie past the size seen when the file was opened.
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(QStringLiteral("無法讀取檔案：%1").arg(path));
        if (n == 0) break;
        bytes.append(chunk, qsizetype(n));
    }
    return bytes;
}

Status append_regular_file(const QString& path, const QByteArray& bytes) {
    Result<FileDescriptor> opened = open_regular_file(path, FileUse::Append);
    if (!opened) return opened.failure();
    FileDescriptor file = std::move(*opened);
    const int fd = file.get();
    // Another copy's append must not fall between the length taken here and a cut back to it.
    // Without locks (some network file systems) the append goes on unguarded.
    int locked;
    do locked = ::flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);

    struct stat info {};
    if (::fstat(fd, &info) != 0) return unwritten(path, errno);
    const off_t before = info.st_size;
    int error = 0;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += qsizetype(n);
    }
    if (error == 0) {
        // The close of a second descriptor flushes what was written (a network file system may
        // report a full disk only then) while this one stays open to cut the file back.
        const int writer = ::dup(fd);
        if (writer < 0) {
            error = errno;
        } else if (::close(writer) != 0) {
            error = errno;
        }
    }
    if (error == 0) return {};
    // Part of the bytes would join the next append: the file goes back to its old length.
    int cut;
    do cut = ::ftruncate(fd, before);
    while (cut != 0 && errno == EINTR);
    if (cut != 0) {
        return fail(QStringLiteral("無法寫入檔案：%1（%2；檔案末端留下不完整的資料）").arg(path, qt_error_string(error)));
    }
    return unwritten(path, error);
}

}  // namespace kavo
